#pragma once

#include "zebWidgetsExport.h"

#include <QStyledItemDelegate>

class QListWidget;

// The default, light painter of the item list's rows: name, plain
// description, tags and the two pictures on a flat light grey.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudListLightDelegate : public QStyledItemDelegate
{
public:
    explicit zebWidgetsTagCloudListLightDelegate(QListWidget *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QListWidget *m_list;
};
