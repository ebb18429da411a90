#pragma once

#include "zebGuiExport.h"

#include <QSplitter>

class zebSplitterPrivate;

// A splitter whose handles are thin painted lines (slim) or a slim bevelled bar.
class ZEBGUI_EXPORT zebSplitter : public QSplitter
{
    Q_OBJECT

public:
    zebSplitter(QWidget *parent = nullptr, bool slim = true);
    ~zebSplitter() override;

protected:
    QSplitterHandle *createHandle() override;

private:
    zebSplitterPrivate *d;
};
