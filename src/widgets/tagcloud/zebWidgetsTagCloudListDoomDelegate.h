/*
 * Declares a row delegate with the same interface as the dark one, so the list can switch between
 * them through setItemDelegate() alone.
 */
#pragma once

#include "zebWidgetsExport.h"

#include <QStyledItemDelegate>

class QListWidget;

// The slate ("doom") painter of the item list's rows.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudListDoomDelegate : public QStyledItemDelegate
{
public:
    explicit zebWidgetsTagCloudListDoomDelegate(QListWidget *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The list handed to the constructor, kept as a plain pointer.
    QListWidget *m_list;
};
