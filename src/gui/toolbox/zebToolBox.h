#pragma once

#include "zebGuiExport.h"

#include <QScrollArea>

class zebToolBoxItem;
class zebToolBoxPrivate;

// A vertical, scrollable stack of collapsible items, ordered by insertion,
// reversed insertion or name; items open and close independently, are all
// held open, or open one at a time.
class ZEBGUI_EXPORT zebToolBox : public QScrollArea
{
    Q_OBJECT

public:
    enum Order { InsertionOrder = 0, ReverseInsertionOrder = 1, AlphabeticalOrder = 2 };
    Q_ENUM(Order)
    enum DisplayMode { Independent = 0, AllExpanded = 1, OneAtATime = 2 };
    Q_ENUM(DisplayMode)

    explicit zebToolBox(QWidget *parent = nullptr);
    ~zebToolBox() override;

    int count() const;
    // Null outside 0 to count() - 1.
    zebToolBoxItem *itemAt(int index) const;
    zebToolBoxItem *currentItem() const;

    Order order() const;
    DisplayMode displayMode() const;

    // index runs from 0 to count(); the item becomes a child of the tool box.
    void insertItem(int index, zebToolBoxItem *item);
    // Takes the item out; it is neither deleted nor hidden.
    void removeItem(int index);
    void removeItem(zebToolBoxItem *item);
    // Deletes every item.
    void clear();

    void setOrder(Order order);
    void setDisplayMode(DisplayMode mode);
    void setCurrentItem(zebToolBoxItem *item);

private:
    friend class zebToolBoxPrivate;
    zebToolBoxPrivate *d;
};
