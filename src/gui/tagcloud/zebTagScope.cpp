/*
 * Turns typing, button clicks and chip clicks into signals, and shows whatever filters its owner
 * hands back. A redraw goes through clear(), one addTag() per filter and then render(), which
 * replaces the chips; until render() runs the old chips stay visible. No click changes the filter
 * list here: a chip disappears only when the owner answers the signal with a new redraw.
 */
#include "zebTagScope.h"
#include "zebFlowLayout.h"
#include "zebSwitch.h"
#include "zebTagScopeTag.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// Resources in a static library may stay unregistered unless initialised explicitly.
// Q_INIT_RESOURCE cannot be used inside a namespace, so this stays a free function at file level.
static void initGuiResources()
{
    Q_INIT_RESOURCE(zebGui);
}

class zebTagScopePrivate
{
public:
    QStringList filters;
    QLineEdit *edit = nullptr;
    QToolButton *clear = nullptr;
    zebSwitch *toggle = nullptr;
    // The chips of the last render, kept so that the next one can remove them.
    QList<zebTagScopeTag *> chips;
    // Keyed by tag text, so two filters with the same text share one count, the last one given.
    QHash<QString, int> counts;
    QCompleter *completer = nullptr;
    QStringListModel *model = nullptr;
    zebFlowLayout *layout = nullptr;
    // Light unless setBlue() or setDark() clears it; dark matters only once light is false.
    bool light = true;
    bool dark = false;
};

zebTagScope::zebTagScope(QWidget *parent) : QFrame(parent), d(new zebTagScopePrivate)
{
    initGuiResources();

    d->model = new QStringListModel(this);
    d->completer = new QCompleter(this);
    d->completer->setModel(d->model);
    // This promises the completer a sorted model, which it then searches by bisection. setTags()
    // has to keep the promise, or completions would be missed.
    d->completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);

    d->edit = new QLineEdit(this);
    d->edit->setFixedHeight(21);
    d->edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    d->edit->setCompleter(d->completer);

    d->clear = new QToolButton(this);
    d->clear->setFixedHeight(21);
    d->clear->setAttribute(Qt::WA_MacShowFocusRect, false);

    // A window of its own, never shown by the scope: union mode then changes
    // through toggle() unless the application shows it.
    d->toggle = new zebSwitch;
    d->toggle->setMinimumHeight(21);
    d->toggle->setMaximumHeight(21);
    d->toggle->setMinimumWidth(39);
    d->toggle->setMaximumWidth(39);

    auto *headerLayout = new QHBoxLayout;
    headerLayout->setContentsMargins(5, 5, 5, 5);
    headerLayout->addWidget(d->edit, 0);
    headerLayout->addWidget(d->clear, 0);

    d->layout = new zebFlowLayout(-1, -1, -1);
    d->layout->setContentsMargins(5, 5, 5, 5);
    d->layout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("zebTagScopeHeader"));
    header->setLayout(headerLayout);

    auto *well = new QFrame(this);
    well->setObjectName(QStringLiteral("zebTagScopeWell"));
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
    // The button and the switch are passed straight on as signals, without changing anything here.
    connect(d->clear, SIGNAL(clicked()), this, SIGNAL(cleared()));
    connect(d->toggle, SIGNAL(toggled(bool)), this, SIGNAL(unionMode(bool)));
}

zebTagScope::~zebTagScope()
{
    // The switch has no parent to delete it; the other widgets are children of the scope.
    delete d->toggle;
    delete d;
}

QSize zebTagScope::sizeHint() const
{
    return QSize(100, 24);
}

// Also wipes the text in the line edit, so a redraw by the owner discards a half-typed tag. It
// does not emit cleared(), which would send the owner round again.
void zebTagScope::clear()
{
    d->filters.clear();
    d->counts.clear();
    d->edit->clear();
}

void zebTagScope::setTags(const QStringList &tags)
{
    QStringList sorted = tags;
    // The order must be case-sensitive to match the completer's setting: "Z" comes before "a".
    std::sort(sorted.begin(), sorted.end());
    d->model->setStringList(sorted);
}

void zebTagScope::addTag(QString tag)
{
    d->filters.append(std::move(tag));
}

void zebTagScope::addTag(QString tag, int count)
{
    // The count is stored first, because the next line moves the text out of tag.
    d->counts.insert(tag, count);
    d->filters.append(std::move(tag));
}

void zebTagScope::render()
{
    // A render may run inside a chip's own click: the old chips leave the
    // well at once but are deleted only once control is back in the loop.
    for (zebTagScopeTag *chip : qAsConst(d->chips)) {
        d->layout->removeWidget(chip);
        chip->hide();
        // A chip waiting for deletion must not report another removal.
        chip->disconnect(this);
        chip->deleteLater();
    }
    d->chips.clear();

    for (const QString &filter : qAsConst(d->filters)) {
        auto *chip = new zebTagScopeTag;
        if (!d->light && !d->dark)
            chip->setBlue();
        if (!d->light && d->dark)
            chip->setDark();
        chip->setText(filter);
        // Tags added without a count have no entry here, and their chips are given none.
        const auto count = d->counts.constFind(filter);
        if (count != d->counts.constEnd())
            chip->setCount(count.value());
        d->chips.append(chip);
        d->layout->addWidget(chip);
        connect(chip, SIGNAL(clicked()), this, SLOT(onTagRemoved()));
    }
    update();
}

void zebTagScope::toggle()
{
    d->toggle->toggle();
}

// Takes effect on chips made by the next render(); existing ones keep their look.
void zebTagScope::setBlue()
{
    d->light = false;
    d->dark = false;
}

void zebTagScope::setDark()
{
    d->light = false;
    d->dark = true;
}

void zebTagScope::onTagAdded()
{
    // An empty filter would match no item and empty the list.
    const QString text = d->edit->text();
    // The text was copied before this emit because a listener may redraw the scope, and that
    // clears the edit.
    if (!text.isEmpty())
        emit tagAdded(text);
    d->edit->clear();
}

void zebTagScope::onTagRemoved()
{
    // sender() is null when the slot is called directly; the cast then fails and nothing is
    // emitted.
    if (auto *chip = qobject_cast<zebTagScopeTag *>(sender()))
        emit tagRemoved(chip->text());
}
