#include "zebWidgetsLogViewList.h"

#include <zebLog.h>
#include <zebLogModel.h>

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QStyledItemDelegate>

#include <algorithm>

// Characters of a line that a row shows: far more than any screen is wide,
// yet little to lay out on every paint. A line of megabytes (a document
// logged whole) would otherwise be laid out in full for each paint and freeze
// the list for seconds.
static const int displayedCharacters = 4096;

// A log file larger than this shows only its end: the last lines are the
// ones looked for, and reading gigabytes would hold the GUI thread and the
// memory (a QByteArray holds less than 2 GiB anyway). The logs users open
// every day, tens of megabytes, stay well below it and are shown whole.
static const qint64 fileReadLimit = qint64(128) << 20;

// Where a row shows less than its line, this ellipsis stands for the rest.
static const QChar cutMark(0x2026);

static QString cut(const QString &text, int characters)
{
    return text.size() > characters ? text.left(characters) + cutMark : text;
}

// Shows a long line cut short with an ellipsis; the models keep the whole
// line, so data(), drag and drop and edits see all of it.
class zebWidgetsLogViewLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.userType() == QMetaType::QString)
            return QStyledItemDelegate::displayText(cut(value.toString(), displayedCharacters), locale);
        return QStyledItemDelegate::displayText(value, locale);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // Only what reaches the view's right edge can show; printed
        // characters are at least a pixel wide, so that many from the row's
        // left edge (left of the view when scrolled) fill it, and a screen of
        // long rows stays cheap to paint.
        const QWidget *widget = option.widget;
        const int reach = (widget ? widget->width() : item.rect.right()) - item.rect.left();
        item.text = cut(item.text, qMax(reach, 1));
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }
};

class zebWidgetsLogViewListPrivate
{
public:
    zebLogModel *runtime = nullptr;
    QHash<QString, QStringListModel *> files;
    QSortFilterProxyModel *proxy = nullptr;
    QMetaObject::Connection scroll;
};

zebWidgetsLogViewList::zebWidgetsLogViewList(QWidget *parent) : QListView(parent), d(new zebWidgetsLogViewListPrivate)
{
    setAlternatingRowColors(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    // Every row is one line of text: laying out 10^5 rows must not measure each.
    setUniformItemSizes(true);
    setItemDelegate(new zebWidgetsLogViewLineDelegate(this));

    d->runtime = new zebLogModel(this);
    // Each inserted row costs the proxy and the list work in proportion to
    // all rows: lines logged on the GUI thread, too, must arrive once per
    // event-loop turn, together, and auto scroll then scrolls once per turn.
    d->runtime->setBatched(true);
    d->proxy = new QSortFilterProxyModel(this);
    d->proxy->setFilterKeyColumn(0);
    setModel(d->proxy);
    zebLogger::instance().attachModel(d->runtime);
    d->proxy->setSourceModel(d->runtime);
}

zebWidgetsLogViewList::~zebWidgetsLogViewList()
{
    // Stop the logger before anything of the list goes: lines written by other
    // threads from now on never reach a model that is being destroyed.
    zebLogger::instance().detachModel(d->runtime);
    setModel(nullptr);
    d->proxy->setSourceModel(nullptr);
    qDeleteAll(d->files);
    delete d;
}

void zebWidgetsLogViewList::setAutoScroll(bool autoScroll)
{
    disconnect(d->scroll);
    d->scroll = QMetaObject::Connection();
    if (autoScroll)
        d->scroll = connect(d->runtime, SIGNAL(rowsInserted(const QModelIndex&, int, int)), this, SLOT(scrollToBottom()));
}

void zebWidgetsLogViewList::setFilter(const QRegExp &expression)
{
    d->proxy->setFilterRegExp(expression);
}

// A new source connects the proxy to it anew; the scroll must still run after
// the proxy has taken in the rows, or the list stops one row short.
static void reconnectScroll(zebWidgetsLogViewList *list, bool on)
{
    if (on) {
        list->setAutoScroll(false);
        list->setAutoScroll(true);
    }
}

void zebWidgetsLogViewList::setRuntime()
{
    zebLogger::instance().attachModel(d->runtime);
    d->proxy->setSourceModel(d->runtime);
    reconnectScroll(this, bool(d->scroll));
}

// Why a path must not be read as a log file, or an empty string. A FIFO
// would block the GUI thread until some writer opens it, a device never
// ends. A missing file is not refused: opening it fails and says so.
static QString refusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("a folder") : QStringLiteral("not a regular file");
}

// At most fileReadLimit bytes from the end of an open file, cut to whole
// lines when the file is longer; *whole says whether it was read whole.
// The last line is kept even when it starts before the part read: it then
// begins with the ellipsis the rows mark a cut with.
static QByteArray readEnd(QFile &file, bool *whole)
{
    const qint64 size = file.size();
    // One byte more than the limit: when it is a line feed, the part shown
    // starts with a whole line and nothing of it is dropped.
    *whole = !(size > fileReadLimit && file.seek(size - fileReadLimit - 1));
    const qint64 wanted = *whole ? fileReadLimit : fileReadLimit + 1;
    const QByteArray mark = QString(cutMark).toUtf8();
    // Room for the mark as well: prepending it then moves the bytes in
    // place instead of copying up to the whole limit.
    QByteArray bytes;
    bytes.reserve(int(qBound<qint64>(0, size, wanted) + mark.size()));
    // Read piecewise: a file that grows meanwhile, or reports no size (as
    // files of /proc do), still stops at the limit.
    while (bytes.size() < wanted) {
        const QByteArray piece = file.read(qMin<qint64>(wanted - bytes.size(), qint64(1) << 20));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (!*whole) {
        const int end = bytes.indexOf('\n');
        if (end >= 0 && end < bytes.size() - 1) {
            bytes.remove(0, end + 1);
        } else {
            // No line starts in what was read: all of it is the end of the
            // last line, the one most looked for. The rest of a character cut
            // in two is skipped, so that the row does not start with a
            // replacement character.
            int first = 0;
            while (first < 3 && first < bytes.size() && (uchar(bytes.at(first)) & 0xc0) == 0x80)
                ++first;
            bytes.remove(0, first);
            bytes.prepend(mark);
        }
    }
    return bytes;
}

void zebWidgetsLogViewList::setFile(const QString &path)
{
    const bool scrolling = bool(d->scroll);
    QStringListModel *previous = d->files.take(path);

    QStringList lines;
    const QString refused = refusal(path);
    if (!refused.isEmpty()) {
        zebLogWarn() << "void zebWidgetsLogViewList::setFile(const QString&)"
                     << "not reading" << path << qPrintable(QStringLiteral("as a log file: it is %1").arg(refused));
        // What happened first: a long path is what the row elides.
        lines << QStringLiteral("Not read (%1): \"%2\"").arg(refused, path);
    } else {
        QByteArray bytes;
        bool whole = true;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes = readEnd(file, &whole);
            if (!whole)
                lines << QStringLiteral("Only the last %1 of %2 are shown: \"%3\"")
                             .arg(QLocale::c().formattedDataSize(fileReadLimit, 1),
                                  QLocale::c().formattedDataSize(file.size(), 1), path);
            file.close();
        } else {
            qDebug() << "Unable to read file" << path;
        }
        // A crashed run can leave a zeroed block in the middle of its log: the
        // lines after it are what the user is looking for, so the block is
        // dropped instead of ending the text there. In one pass: such a block
        // can fill all that is read, and removing its bytes one by one costs
        // seconds.
        bytes.truncate(int(std::remove(bytes.begin(), bytes.end(), '\0') - bytes.begin()));
        const QString text = QString::fromUtf8(bytes.constData(), bytes.size());
        // Freed before the lines are made: the bytes, the text and the lines
        // at once would hold the window's size five times over.
        bytes = QByteArray();
        lines += text.split(QLatin1Char('\n'));
    }

    QStringListModel *model = new QStringListModel(lines);
    d->proxy->setSourceModel(model);
    d->files.insert(path, model);
    delete previous;
    reconnectScroll(this, scrolling);
}
