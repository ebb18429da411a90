/*
 * Assembles the log reader and turns its controls into calls on the line list. Level buttons
 * change the set of excluded levels, from which a new filter expression is built and handed to the
 * list. The tree chooses the list's source directly, without passing through this class. The auto
 * scroll box and the list's own scrolling are kept in step by a pair of slots that set both.
 */
#include "zebWidgetsLogView.h"
#include "zebWidgetsLogView_p.h"

#include "zebWidgetsLogViewBar.h"
#include "zebWidgetsLogViewList.h"
#include "zebWidgetsLogViewTree.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Builds a negative lookahead that rejects lines starting with an excluded level. With TRACE and
// DEBUG excluded, names grows to "TRACE|DEBUG|", loses its last bar, and the pattern becomes
// "^(?!TRACE|DEBUG).*".
QRegExp zebWidgetsLogViewPrivate::expression() const
{
    // An empty expression lets every row through, whereas an empty negative lookahead would reject
    // them all.
    if (excluded.isEmpty())
        return QRegExp();
    QString names;
    for (const QString &name : excluded)
        names += QStringLiteral("%1|").arg(name);
    names.chop(1);
    return QRegExp(QStringLiteral("^(?!%1).*").arg(names), Qt::CaseSensitive, QRegExp::RegExp2);
}

zebWidgetsLogView::zebWidgetsLogView(QWidget *parent) : QWidget(parent), d(new zebWidgetsLogViewPrivate)
{
    d->bar = new zebWidgetsLogViewBar(this);
    d->tree = new zebWidgetsLogViewTree(this);
    d->tree->setMaximumWidth(200);
    d->list = new zebWidgetsLogViewList(this);
    d->autoScroll = new QCheckBox(QStringLiteral("Auto scroll"), this);
    d->autoScroll->setTristate(false);

    QVBoxLayout *column = new QVBoxLayout;
    column->addWidget(d->autoScroll);
    column->addWidget(d->list);

    QHBoxLayout *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(d->tree);
    row->addLayout(column);

    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->bar);
    layout->addLayout(row);

    connect(d->tree, SIGNAL(runtimeClicked()), d->list, SLOT(setRuntime()));
    connect(d->tree, SIGNAL(fileClicked(const QString&)), d->list, SLOT(setFile(const QString&)));
    connect(d->autoScroll, SIGNAL(stateChanged(int)), this, SLOT(autoScrollChecked(int)));
    // Clicking a row stops the scrolling, so that new lines do not carry it away.
    connect(d->list, SIGNAL(clicked(const QModelIndex&)), this, SLOT(disableAutoScroll()));
    connect(d->bar, SIGNAL(displayTrace(bool)), this, SLOT(displayTrace(bool)));
    connect(d->bar, SIGNAL(displayDebug(bool)), this, SLOT(displayDebug(bool)));
    connect(d->bar, SIGNAL(displayInfo(bool)), this, SLOT(displayInfo(bool)));
    connect(d->bar, SIGNAL(displayWarn(bool)), this, SLOT(displayWarn(bool)));
    connect(d->bar, SIGNAL(displayError(bool)), this, SLOT(displayError(bool)));
    connect(d->bar, SIGNAL(displayFatal(bool)), this, SLOT(displayFatal(bool)));

    // Must follow the connections: the box starts unchecked, and this change of state is what
    // switches on the list's scrolling.
    d->autoScroll->setChecked(true);
}

zebWidgetsLogView::~zebWidgetsLogView()
{
    delete d;
}

void zebWidgetsLogView::display(const QString &level, bool shown)
{
    // Removing all equal entries means one show undoes any number of hides.
    if (shown)
        d->excluded.removeAll(level);
    else
        d->excluded.append(level);
    d->list->setFilter(d->expression());
}

// These words are matched case-sensitively against the start of a line, so they must be spelled as
// the log writes them.
void zebWidgetsLogView::displayTrace(bool on) { display(QStringLiteral("TRACE"), on); }
void zebWidgetsLogView::displayDebug(bool on) { display(QStringLiteral("DEBUG"), on); }
void zebWidgetsLogView::displayInfo(bool on) { display(QStringLiteral("INFO"), on); }
void zebWidgetsLogView::displayWarn(bool on) { display(QStringLiteral("WARN"), on); }
void zebWidgetsLogView::displayError(bool on) { display(QStringLiteral("ERROR"), on); }
void zebWidgetsLogView::displayFatal(bool on) { display(QStringLiteral("FATAL"), on); }

void zebWidgetsLogView::autoScrollChecked(int state)
{
    if (state == Qt::Unchecked)
        disableAutoScroll();
    else
        enableAutoScroll();
}

// Changing the box calls autoScrollChecked() and so this slot once more; the second setChecked()
// changes nothing and emits nothing, which ends the loop.
void zebWidgetsLogView::disableAutoScroll()
{
    d->list->setAutoScroll(false);
    d->autoScroll->setChecked(false);
}

void zebWidgetsLogView::enableAutoScroll()
{
    d->list->setAutoScroll(true);
    d->autoScroll->setChecked(true);
}
