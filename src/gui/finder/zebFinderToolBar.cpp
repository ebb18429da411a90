/*
 * Keeps a browser-style history of directory paths and turns button presses into signals.
 * setPath() records a newly shown path, while Back and Next only move an index over the same list
 * and emit changed() with the path found there. The view and hidden-files buttons are relayed as
 * signals, and matching slots set their checked state from outside.
 */
#include "zebFinderToolBar.h"

#include <QButtonGroup>
#include <QIcon>
#include <QStringList>
#include <QToolButton>

class zebFinderToolBarPrivate
{
public:
    QToolButton *back = nullptr;
    QToolButton *next = nullptr;
    QToolButton *iconView = nullptr;
    QToolButton *listView = nullptr;
    QToolButton *hiddenFiles = nullptr;
    QStringList history; // newest first
    int position = -1;   // index into history, -1 before the first path
};

zebFinderToolBar::zebFinderToolBar(QWidget *parent) : QToolBar(parent), d(new zebFinderToolBarPrivate)
{
    auto button = [this](const QString &tip) {
        QToolButton *b = new QToolButton(this);
        b->setIconSize(QSize(16, 16));
        b->setToolTip(tip);
        return b;
    };
    d->back = button(tr("Back"));
    d->back->setArrowType(Qt::LeftArrow);
    d->back->setEnabled(false);
    d->next = button(tr("Next"));
    d->next->setArrowType(Qt::RightArrow);
    d->next->setEnabled(false);
    d->iconView = button(tr("Icon view"));
    d->iconView->setCheckable(true);
    d->iconView->setChecked(true);
    d->iconView->setIcon(QIcon(QStringLiteral(":zebGui/pixmaps/zeb-view-list.png")));
    d->listView = button(tr("List view"));
    d->listView->setCheckable(true);
    d->listView->setChecked(false);
    d->listView->setIcon(QIcon(QStringLiteral(":zebGui/pixmaps/zeb-view-tree.png")));
    d->hiddenFiles = button(tr("Show/Hide hidden files"));
    d->hiddenFiles->setCheckable(true);
    d->hiddenFiles->setChecked(true);
    d->hiddenFiles->setIcon(QIcon(QStringLiteral(":zebGui/pixmaps/hidden-folder.png")));

    QButtonGroup *views = new QButtonGroup(this);
    views->setExclusive(true);
    views->addButton(d->iconView);
    views->addButton(d->listView);

    addWidget(d->back);
    addWidget(d->next);
    addWidget(d->listView);
    addWidget(d->iconView);
    addWidget(d->hiddenFiles);

    connect(d->back, SIGNAL(clicked()), this, SLOT(onPrev()));
    connect(d->next, SIGNAL(clicked()), this, SLOT(onNext()));
    // clicked() follows a press but not setChecked(), so onListView() and onTreeView() can update
    // these buttons without emitting the signals again. The hidden-files switch uses toggled(),
    // which also fires when code changes its state.
    connect(d->iconView, SIGNAL(clicked()), this, SIGNAL(listView()));
    connect(d->listView, SIGNAL(clicked()), this, SIGNAL(treeView()));
    connect(d->hiddenFiles, SIGNAL(toggled(bool)), this, SIGNAL(showHiddenFiles(bool)));
}

zebFinderToolBar::~zebFinderToolBar()
{
    delete d;
}

QSize zebFinderToolBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), 23);
}

// Drops the entries newer than the one on show, then puts the path in front. With history C, B, A
// and position 1 (B), setPath(D) removes C and leaves D, B, A at position 0. A repeated path is
// stored again.
void zebFinderToolBar::setPath(const QString &path)
{
    // An empty history has position -1, which would put the end of the erased range before its
    // start.
    if (!d->history.isEmpty())
        d->history.erase(d->history.begin(), d->history.begin() + d->position);
    d->history.prepend(path);
    d->position = 0;
    d->back->setEnabled(d->history.size() > 1);
    d->next->setEnabled(false);
}

void zebFinderToolBar::onPrev()
{
    if (d->history.isEmpty())
        return;
    const int oldest = d->history.size() - 1;
    if (d->position == oldest) {
        d->back->setEnabled(false);
        return;
    }
    // A higher index is an older path, since the newest sits at 0.
    ++d->position;
    emit changed(d->history.at(d->position));
    d->next->setEnabled(true);
    if (d->position == oldest)
        d->back->setEnabled(false);
}

void zebFinderToolBar::onNext()
{
    if (d->history.isEmpty())
        return;
    if (d->position == 0) {
        d->next->setEnabled(false);
        return;
    }
    --d->position;
    emit changed(d->history.at(d->position));
    d->back->setEnabled(true);
    if (d->position == 0)
        d->next->setEnabled(false);
}

void zebFinderToolBar::onListView()
{
    // Checking one button of the exclusive group unchecks the other, so this call must come first:
    // the group refuses to uncheck its checked button.
    d->iconView->setChecked(true);
    d->listView->setChecked(false);
}

void zebFinderToolBar::onTreeView()
{
    d->listView->setChecked(true);
    d->iconView->setChecked(false);
}

void zebFinderToolBar::onShowHiddenFiles(bool show)
{
    // Setting the state it already has emits nothing, which ends a round trip through
    // showHiddenFiles().
    d->hiddenFiles->setChecked(show);
}
