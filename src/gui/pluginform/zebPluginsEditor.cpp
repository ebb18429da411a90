/*
 * Fills the widget edge to edge with a tree, which is its child and is destroyed by Qt; the
 * destructor frees only the private block.
 */
#include "zebPluginsEditor.h"

#include <QTreeWidget>
#include <QVBoxLayout>

class zebPluginsEditorPrivate
{
public:
    QTreeWidget *tree = nullptr;
};

zebPluginsEditor::zebPluginsEditor(QWidget *parent) : QWidget(parent), d(new zebPluginsEditorPrivate)
{
    d->tree = new QTreeWidget(this);
    d->tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(d->tree);
}

zebPluginsEditor::~zebPluginsEditor()
{
    delete d;
}
