/*
 * Builds a bar for a list of tag filters and shows each filter as a chip. clear() and addTag()
 * change the stored list but leave the chips alone; render() replaces the chips with new ones made
 * from that list, so it has to follow such changes. User actions travel the other way, as signals:
 * adding or removing a filter here is only a request, and the receiver has to update the filters
 * and render again.
 */
#include "zebWidgetsTagCloudScope.h"
#include "zebWidgetsTagCloudLayout.h"
#include "zebWidgetsTagCloudScopeItem.h"

#include <QCheckBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

class zebWidgetsTagCloudScopePrivate
{
public:
    QStringList filters;
    QLineEdit *edit = nullptr;
    QToolButton *clear = nullptr;
    QCheckBox *toggle = nullptr;
    QList<zebWidgetsTagCloudScopeItem *> chips;
    // Keyed by filter text; a filter without an entry gets a chip without a number.
    QHash<QString, int> counts;
    QCompleter *completer = nullptr;
    QStringListModel *model = nullptr;
    zebWidgetsTagCloudLayout *layout = nullptr;
    bool light = true;
    bool doom = false;
};

zebWidgetsTagCloudScope::zebWidgetsTagCloudScope(QWidget *parent) : QFrame(parent), d(new zebWidgetsTagCloudScopePrivate)
{
    d->model = new QStringListModel(this);
    d->completer = new QCompleter(this);
    d->completer->setModel(d->model);
    // With this promise the completer can search by bisection, so the model must stay in
    // case-sensitive order; setTags() sorts for that reason.
    d->completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);

    d->edit = new QLineEdit(this);
    d->edit->setFixedHeight(21);
    d->edit->setCompleter(d->completer);

    d->clear = new QToolButton(this);
    d->clear->setFixedHeight(21);

    d->toggle = new QCheckBox(this);

    auto *headerLayout = new QHBoxLayout;
    headerLayout->setContentsMargins(5, 5, 5, 5);
    headerLayout->addWidget(d->edit, 0);
    headerLayout->addWidget(d->clear, 0);
    headerLayout->addWidget(d->toggle, 0);

    d->layout = new zebWidgetsTagCloudLayout(-1, -1, -1);
    d->layout->setContentsMargins(5, 5, 5, 5);
    d->layout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("zebWidgetsTagCloudScopeHeader"));
    header->setLayout(headerLayout);

    auto *well = new QFrame(this);
    well->setObjectName(QStringLiteral("zebWidgetsTagCloudScopeWell"));
    well->setLayout(d->layout);
    well->setMinimumHeight(50);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(header);
    main->addWidget(well);

    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    connect(d->edit, SIGNAL(returnPressed()), this, SLOT(onTagAdded()));
    connect(d->clear, SIGNAL(clicked()), this, SIGNAL(cleared()));
    connect(d->toggle, SIGNAL(toggled(bool)), this, SIGNAL(unionMode(bool)));
}

zebWidgetsTagCloudScope::~zebWidgetsTagCloudScope()
{
    delete d;
}

QSize zebWidgetsTagCloudScope::sizeHint() const
{
    // Replaces the layout's own hint. Because the vertical policy is Minimum, a parent layout
    // still gives the bar the larger minimum height of its contents.
    return QSize(100, 24);
}

void zebWidgetsTagCloudScope::clear()
{
    d->filters.clear();
    d->counts.clear();
    d->edit->clear();
}

void zebWidgetsTagCloudScope::setTags(const QStringList &tags)
{
    QStringList sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    d->model->setStringList(sorted);
}

void zebWidgetsTagCloudScope::addTag(QString tag)
{
    d->filters.append(std::move(tag));
}

void zebWidgetsTagCloudScope::addTag(QString tag, int count)
{
    // The count is stored first, since the move below leaves tag without a dependable value.
    d->counts.insert(tag, count);
    d->filters.append(std::move(tag));
}

void zebWidgetsTagCloudScope::render()
{
    // A render may run inside a chip's own click: the old chips leave the
    // well at once but are deleted only once control is back in the loop.
    for (zebWidgetsTagCloudScopeItem *chip : qAsConst(d->chips)) {
        d->layout->removeWidget(chip);
        chip->hide();
        // A chip that waits for its deletion must no longer report clicks as removals.
        chip->disconnect(this);
        chip->deleteLater();
    }
    d->chips.clear();

    for (const QString &filter : qAsConst(d->filters)) {
        auto *chip = new zebWidgetsTagCloudScopeItem;
        // The theme flags are read here, so setDark() and setDoom() reach the chips only at the
        // next render().
        if (!d->light)
            chip->setDark();
        if (d->doom)
            chip->setDoom();
        chip->setText(filter);
        const auto count = d->counts.constFind(filter);
        if (count != d->counts.constEnd())
            chip->setCount(count.value());
        d->chips.append(chip);
        d->layout->addWidget(chip);
        connect(chip, SIGNAL(clicked()), this, SLOT(onTagRemoved()));
    }
    update();
}

void zebWidgetsTagCloudScope::toggle()
{
    // Also emits unionMode() through the check box's toggled signal, just as a click would.
    d->toggle->toggle();
}

void zebWidgetsTagCloudScope::setDark()
{
    d->light = false;
}

void zebWidgetsTagCloudScope::setDoom()
{
    d->doom = true;
}

void zebWidgetsTagCloudScope::onTagAdded()
{
    // An empty filter would match no item and empty the list.
    const QString text = d->edit->text();
    if (!text.isEmpty())
        emit tagAdded(text);
    d->edit->clear();
}

void zebWidgetsTagCloudScope::onTagRemoved()
{
    // One slot serves all chips, and sender() tells which was clicked; a call that did not come
    // from a chip emits nothing.
    if (auto *chip = qobject_cast<zebWidgetsTagCloudScopeItem *>(sender()))
        emit tagRemoved(chip->text());
}
