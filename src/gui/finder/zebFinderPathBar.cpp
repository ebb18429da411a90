/*
 * Splits a directory path into segments and paints them as a row of icons and names. setPath()
 * builds the segments, paintEvent() records where each one lands, and mousePressEvent() looks the
 * press up in those places. Hit testing therefore depends on the last painting: a new segment has
 * an empty rectangle and cannot be hit until it is drawn.
 */
#include "zebFinderPathBar.h"

#include <QFileIconProvider>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

class zebFinderPathBarPrivate
{
public:
    // The list owns its segments; setPath() deletes the old ones likewise.
    ~zebFinderPathBarPrivate() { qDeleteAll(segments); }

    QString path;
    QList<zebFinderPathBarItem *> segments;
};

zebFinderPathBar::zebFinderPathBar(QWidget *parent) : QFrame(parent), d(new zebFinderPathBarPrivate)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

zebFinderPathBar::~zebFinderPathBar()
{
    delete d;
}

QSize zebFinderPathBar::sizeHint() const
{
    return QSize(-1, 23);
}

QList<zebFinderPathBarItem> zebFinderPathBar::items() const
{
    QList<zebFinderPathBarItem> out;
    // Callers get copies, which stay valid when setPath() deletes the segments.
    for (const zebFinderPathBarItem *segment : qAsConst(d->segments))
        out << *segment;
    return out;
}

void zebFinderPathBar::setPath(const QString &path)
{
    d->path = path;
    qDeleteAll(d->segments);
    d->segments.clear();

    QFileIconProvider provider;
    QDir dir(path);
    // Walks from the directory up to the root, prepending, so /usr/lib yields "/", "usr", "lib".
    // The root has no directory name and shows its absolute path. The body runs before the first
    // cdUp(), so the root alone still gives one segment.
    do {
        zebFinderPathBarItem *segment = new zebFinderPathBarItem;
        const QString name = dir.dirName();
        segment->setText(name.isEmpty() ? dir.absolutePath() : name);
        // The "." entry stands for the directory itself.
        const QFileInfoList self = dir.entryInfoList(QStringList(QStringLiteral(".")), QDir::NoFilter, QDir::NoSort);
        if (!self.isEmpty())
            segment->setIcon(provider.icon(self.first()));
        segment->setDir(dir);
        d->segments.prepend(segment);
    } while (dir.cdUp());
    update();
}

void zebFinderPathBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int bottom = height() - 1;
    const int iconTop = (bottom - 15) / 2;
    const int baseline = iconTop + 14;
    const QFontMetrics metrics = painter.fontMetrics();

    int x = 10;
    for (zebFinderPathBarItem *segment : qAsConst(d->segments)) {
        painter.drawPixmap(x, iconTop, segment->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off));
        painter.drawText(QPoint(x + 20, baseline), segment->text());
        const int w = metrics.horizontalAdvance(segment->text());
        // The extra 30 pixels hold the icon, its gap and the space before the next segment: a 40
        // pixel name at x = 10 fills 10 to 79, and the next starts at 80.
        segment->setRect(QRect(x, 0, w + 30, height()));
        x += w + 30;
    }

    // Has to follow the loop, as it paints over the cut-off end of the row.
    if (!d->segments.isEmpty() && d->segments.last()->rect().right() >= width()) {
        painter.fillRect(QRect(width() - 30, 0, 30, height()), palette().brush(QPalette::Window));
        painter.drawText(QPoint(width() - 30, baseline), QStringLiteral("..."));
    }
}

void zebFinderPathBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    for (const zebFinderPathBarItem *segment : qAsConst(d->segments)) {
        if (segment->rect().contains(pos)) {
            // setPath deletes the segments: keep the path before it runs.
            const QString path = segment->dir().absolutePath();
            setPath(path);
            emit changed(path);
            // setPath() has replaced the list being iterated, so the loop must not go on.
            return;
        }
    }
}
