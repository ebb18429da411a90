#pragma once

#include "zebGuiExport.h"

#include <QFrame>

class zebAbstractView;
class zebViewLayoutItem;
class zebViewLayoutPrivate;

// The frame that owns the root of a view layout tree and remembers the
// current item, the leaf that last had the focus. It empties itself when the
// view factory clears its views.
class ZEBGUI_EXPORT zebViewLayout : public QFrame
{
    Q_OBJECT

public:
    explicit zebViewLayout(QWidget *parent = nullptr);
    ~zebViewLayout() override;

    zebViewLayoutItem *root();
    // Null once the current item has been destroyed.
    zebViewLayoutItem *current();
    void setCurrent(zebViewLayoutItem *item);

public slots:
    void clear();

signals:
    void focused(zebAbstractView *view);
    void unfocused(zebAbstractView *view);

private:
    zebViewLayoutPrivate *d;
};
