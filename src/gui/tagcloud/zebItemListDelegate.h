#pragma once

#include "zebGuiExport.h"

#include <QStyledItemDelegate>

class QListWidget;

// The default, light painter of the item list's rows: name, plain
// description, tags and the two pictures on a grey gradient.
class ZEBGUI_EXPORT zebItemListDelegate : public QStyledItemDelegate
{
public:
    explicit zebItemListDelegate(QListWidget *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QListWidget *m_list;
};
