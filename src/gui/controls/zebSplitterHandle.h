#pragma once

#include "zebGuiExport.h"

#include <QSplitterHandle>

// The handle of a zebSplitter: a one-pixel grey line, or between stacked
// widgets, when not slim, a bar with a light vertical gradient.
class ZEBGUI_EXPORT zebSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    zebSplitterHandle(Qt::Orientation orientation, bool slim, QSplitter *parent);
    ~zebSplitterHandle() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_slim;
};
