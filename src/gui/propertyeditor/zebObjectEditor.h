#pragma once

#include "zebGuiExport.h"

#include <QFrame>

// Lists every property of an object, each as a label above the editor the
// property editor factory makes for it, base classes' properties first.
class ZEBGUI_EXPORT zebObjectEditor : public QFrame
{
    Q_OBJECT

public:
    zebObjectEditor(QObject *object, QWidget *parent = nullptr);
    ~zebObjectEditor() override;
};
