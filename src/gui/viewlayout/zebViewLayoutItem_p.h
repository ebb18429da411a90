/*
 * Keeps the tree links, widgets and footer controls of one zebViewLayoutItem;
 * zebViewLayoutItemProxy writes to the label and buttons here directly when its view changes.
 */
#pragma once

#include <QPointer>

class QFrame;
class QLineEdit;
class QPushButton;
class QSplitter;
class zebViewLayout;
class zebViewLayoutItem;
class zebViewLayoutItemProxy;

class zebViewLayoutItemPrivate
{
public:
    // The proxy of the first leaf going down, first children first.
    static zebViewLayoutItemProxy *firstViewChild(zebViewLayoutItem *item);

    zebViewLayoutItem *root = nullptr;
    zebViewLayoutItem *parent = nullptr;
    zebViewLayoutItem *first = nullptr;
    zebViewLayoutItem *second = nullptr;
    zebViewLayout *layout = nullptr;
    zebViewLayoutItemProxy *proxy = nullptr;
    QSplitter *splitter = nullptr;
    QPushButton *close = nullptr;
    QPushButton *horzt = nullptr;
    QPushButton *vertc = nullptr;
    QPushButton *maxmz = nullptr;
    // Cleared when the view moves to another proxy, and filled by the proxy's updateLabel() with
    // the view's object name and, if it has one, its title.
    QLineEdit *label = nullptr;
    QFrame *footer = nullptr;
    zebViewLayoutItem *owner = nullptr;

    void connectProxy(zebViewLayoutItemProxy *proxy);
    void setFooterName(const char *name);
    void setButtonsEnabled(bool enabled);
};
