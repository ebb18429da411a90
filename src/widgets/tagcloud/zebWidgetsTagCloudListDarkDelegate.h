/*
 * Declares a delegate that supplies both the painting and the size of a row, working with the
 * QListWidget it is given at construction.
 */
#pragma once

#include "zebWidgetsExport.h"

#include <QStyledItemDelegate>

class QListWidget;

// The dark painter of the item list's rows.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudListDarkDelegate : public QStyledItemDelegate
{
public:
    explicit zebWidgetsTagCloudListDarkDelegate(QListWidget *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Set by the constructor; no member offers to change it later.
    QListWidget *m_list;
};
