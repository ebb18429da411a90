#pragma once

#include "zebGuiExport.h"

#include <QMessageBox>

// A message box with the toolkit's logo as its icon; the application fills in the text.
class ZEBGUI_EXPORT zebAboutBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit zebAboutBox(QWidget *parent = nullptr);
    ~zebAboutBox() override;
};
