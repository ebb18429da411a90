/*
 * Builds a fixed three-row tree and turns a click into one of two signals, telling rows apart by
 * the item pointers kept from construction.
 */
#include "zebWidgetsLogViewTree.h"

#include <zebLogPath.h>

#include <QCoreApplication>

zebWidgetsLogViewTree::zebWidgetsLogViewTree(QWidget *parent) : QTreeWidget(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::HLine);
    setHeaderHidden(true);

    m_runtime = new QTreeWidgetItem(this, QStringList(QStringLiteral("Runtime log")));
    m_file = new QTreeWidgetItem(this, QStringList(QStringLiteral("File log")));
    new QTreeWidgetItem(m_file, QStringList(zebLogPath(QCoreApplication::instance())));

    connect(this, SIGNAL(itemClicked(QTreeWidgetItem*, int)), this, SLOT(onItemClicked(QTreeWidgetItem*, int)));
}

zebWidgetsLogViewTree::~zebWidgetsLogViewTree() = default;

void zebWidgetsLogViewTree::onItemClicked(QTreeWidgetItem *item, int)
{
    // The "File log" row is only a heading. A row that is neither stored item counts as a file,
    // and its column 0 text is the path.
    if (!item || item == m_file)
        return;
    if (item == m_runtime)
        emit runtimeClicked();
    else
        emit fileClicked(item->text(0));
}
