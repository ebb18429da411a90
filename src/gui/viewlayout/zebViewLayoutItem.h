#pragma once

#include "zebGuiExport.h"

#include <QFrame>
#include <QList>

class zebAbstractView;
class zebViewLayout;
class zebViewLayoutItemPrivate;
class zebViewLayoutItemProxy;

// A node of the view layout's splitter tree: either a leaf that shows at most
// one view in its proxy, with a footer of title and buttons, or a split node
// whose splitter holds exactly two child items. Views arrive by drops of
// their factory names or through the proxy; they are never owned here.
//
// parent(), layout(), setLayout() and close() are the tree's own and hide
// QObject's and QWidget's members of those names.
class ZEBGUI_EXPORT zebViewLayoutItem : public QFrame
{
    Q_OBJECT

public:
    // A null parent makes a root.
    explicit zebViewLayoutItem(zebViewLayoutItem *parent = nullptr);
    ~zebViewLayoutItem() override;

    // The proxy's view; null when split or empty.
    zebAbstractView *view();
    zebViewLayoutItemProxy *proxy();
    zebViewLayoutItem *parent();
    zebViewLayoutItem *first();
    zebViewLayoutItem *second();
    zebViewLayout *layout();
    void setLayout(zebViewLayout *layout);

    void setOrientation(Qt::Orientation orientation);
    void setSizes(QList<int> sizes);

    int canvasHeight();
    int footerHeight();
    // Assumed splitter handle sizes of the automatic arrangements.
    int handleHeight();
    int handleWidth();

    // Collapses this item into one empty leaf.
    void clear();
    // Turns a leaf showing a view into a split item: the first child takes
    // the view, the second is empty. A leaf without view stays as it is.
    void split();
    // On the parent of the leaf that is current: that leaf goes and its
    // sibling takes its place.
    void unsplit();
    // Lets this leaf's view fill the whole layout; every other leaf goes.
    void maximize();

    void notify(zebAbstractView *view);

public slots:
    void close();
    void horzt();
    void vertc();
    void maxmz();
    void onFocusedIn();
    void onFocusedOut();

signals:
    void focused(zebAbstractView *view);
    void unfocused(zebAbstractView *view);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class zebViewLayoutItemPrivate;
    friend class zebViewLayoutItemProxy;

    zebViewLayoutItemPrivate *d;
};
