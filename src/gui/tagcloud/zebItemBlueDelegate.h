/*
 * Declares a row painter that finds the item to draw through the list it was built for.
 */
#pragma once

#include "zebGuiExport.h"

#include <QStyledItemDelegate>

class QListWidget;

// The blue-grey painter of the item list's rows.
class ZEBGUI_EXPORT zebItemBlueDelegate : public QStyledItemDelegate
{
public:
    explicit zebItemBlueDelegate(QListWidget *list);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Also the delegate's QObject parent, which deletes it, so the pointer is not freed here.
    QListWidget *m_list;
};
