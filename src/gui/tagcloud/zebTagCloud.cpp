#include "zebTagCloud.h"

#include <QColor>
#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <utility>

class zebTagCloudPrivate
{
public:
    QList<zebTag> tags;
    int averageFontSize = 0;
    int fontSizeRange = 0;
    int minCount = 0;
    int maxCount = 0;
    zebTagCloud::SortingType sortingType = zebTagCloud::Alpha;
    zebTagCloud::SortingOrder sortingOrder = zebTagCloud::Asc;
    QString html;
};

namespace {

const char *const opening = "<div align=\"justify\">\n";
const char *const closing = "</div>\n";
const char *const scheme = "tag://";

// A text that QUrl keeps unchanged as a host goes into the link as one
// ("tag://physics"); any other (upper case, spaces, non-ASCII, "C++") would
// be rewritten or dropped by QUrl's host rules, so it travels percent-encoded
// in the path ("tag:///C%2B%2B") and comes back intact.
QString linkFor(const QString &text)
{
    const QUrl asHost(QLatin1String(scheme) + text);
    if (!text.isEmpty() && asHost.isValid() && asHost.host() == text && asHost.path().isEmpty()
        && !asHost.hasQuery() && !asHost.hasFragment() && asHost.port() == -1 && asHost.userInfo().isEmpty())
        return QLatin1String(scheme) + text;
    return QLatin1String(scheme) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The colour is written into the anchor's style, where anything after a
// semicolon would be more style: "fff;background-image:url(/dev/zero)" made
// the browser read that file. So only a colour goes in, and it goes in as the
// colour parsed from it, never as the text given (a name that QColor accepts
// may still carry characters it does not look at).
QString colorStyle(const QString &color, const QString &text)
{
    const QString fallback = QStringLiteral("color: #6a769d;");
    if (color.isEmpty())
        return fallback;
    // Blanks around a colour come from how it was typed or read, and the
    // browser's style parser skips them: "#abc " is #aabbcc to it, where
    // QColor refuses the text as it stands.
    const QString given = color.trimmed();
    const QString hex = given.startsWith(QLatin1Char('#')) ? given : QLatin1Char('#') + given;
    const QString valid = QColor::isValidColor(hex) ? hex : QColor::isValidColor(given) ? given : QString();
    if (valid.isEmpty()) {
        qDebug() << "zebTagCloud::render: refused the colour" << color << "of the tag" << text
                 << "as it is not a colour";
        return fallback;
    }
    const QColor parsed(valid);
    return QStringLiteral("color: ") + parsed.name(parsed.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb)
        + QLatin1Char(';');
}

} // namespace

zebTagCloud::zebTagCloud(QWidget *parent) : QTextBrowser(parent), d(new zebTagCloudPrivate)
{
    setFrameShape(QFrame::NoFrame);
    // A click only reports the tag: following the link would make the browser
    // try to load "tag://..." as a document and blank the cloud.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, SIGNAL(anchorClicked(const QUrl &)), this, SLOT(onLinkClicked(const QUrl &)));
}

zebTagCloud::~zebTagCloud()
{
    delete d;
}

void zebTagCloud::addTag(QString text, int count)
{
    d->tags.append(zebTag(std::move(text), count));
}

void zebTagCloud::addTag(QString text, int count, QStringList items)
{
    d->tags.append(zebTag(std::move(text), count, std::move(items)));
}

void zebTagCloud::addTag(QString text, int count, QStringList items, QString color)
{
    d->tags.append(zebTag(std::move(text), count, std::move(items), std::move(color)));
}

void zebTagCloud::addTag(zebTag tag)
{
    d->tags.append(tag);
}

void zebTagCloud::setFontSize(int size)
{
    d->averageFontSize = qMax(0, size);
}

void zebTagCloud::setFontRange(int range)
{
    d->fontSizeRange = qMax(0, range);
}

void zebTagCloud::setSortingType(SortingType type)
{
    d->sortingType = type;
}

void zebTagCloud::setSortingOrder(SortingOrder order)
{
    d->sortingOrder = order;
}

QList<zebTag> zebTagCloud::tags() const
{
    return d->tags;
}

QString zebTagCloud::html() const
{
    return d->html;
}

void zebTagCloud::sort()
{
    // The descending orderings answer true for equal keys; a standard sort
    // needs a strict ordering, so they are applied as the reversed strict
    // "less than", which gives the same order.
    auto &tags = d->tags;
    if (d->sortingType == Alpha && d->sortingOrder == Asc)
        std::stable_sort(tags.begin(), tags.end(), zebTagAlphaLessThan);
    else if (d->sortingType == Alpha && d->sortingOrder == Desc)
        std::stable_sort(tags.begin(), tags.end(),
                         [](const zebTag &a, const zebTag &b) { return zebTagAlphaLessThan(b, a); });
    else if (d->sortingType == Num && d->sortingOrder == Asc)
        std::stable_sort(tags.begin(), tags.end(), zebTagNumLessThan);
    else if (d->sortingType == Num && d->sortingOrder == Desc)
        std::stable_sort(tags.begin(), tags.end(),
                         [](const zebTag &a, const zebTag &b) { return zebTagNumLessThan(b, a); });
}

void zebTagCloud::clear()
{
    d->tags.clear();
    render();
}

void zebTagCloud::render()
{
    if (d->averageFontSize < 1)
        qDebug().noquote() << "AverageFontSize must be non-zero and non-negative.";
    if (d->fontSizeRange < 1)
        qDebug().noquote() << "FontSizeRange must be non-zero and non-negative.";

    if (d->tags.isEmpty()) {
        d->html = QLatin1String(opening) + QLatin1String(closing);
        setHtml(d->html);
        return;
    }

    d->minCount = 100000000;
    d->maxCount = 0;
    for (const zebTag &tag : qAsConst(d->tags)) {
        d->minCount = qMin(d->minCount, tag.count());
        d->maxCount = qMax(d->maxCount, tag.count());
    }

    const int buckets = d->fontSizeRange;
    if (buckets < 1)
        qDebug().noquote() << "zebTagCloudHasher: Must have at least one bucket.";

    // Differences of counts are taken in 64 bits: counts at both ends of the
    // int range must not overflow.
    const int base = int(double(d->averageFontSize) + double(qint64(buckets) - 1) * -0.5);
    const float width = float(double(qint64(d->maxCount) - d->minCount + 1) / double(buckets));

    QString html = QLatin1String(opening);
    for (const zebTag &tag : qAsConst(d->tags)) {
        const int count = tag.count();
        const qint64 size = qint64(float(qint64(count) - d->minCount) / width) + base;
        const QStringList items = tag.items();
        const QString text = tag.text().toHtmlEscaped();
        // Each piece goes in once, escaped: a text holding "%2" or markup is
        // shown as typed.
        html += QStringLiteral("<a href=\"") + linkFor(tag.text()).toHtmlEscaped()
            + QStringLiteral("\" title=\"") + QString::number(count) + QStringLiteral(" item")
            + (count == 1 ? QString() : QStringLiteral("s"))
            + QStringLiteral("\" style=\"font-size: ") + QString::number(size)
            + QStringLiteral("px; text-decoration: none; ") + colorStyle(tag.color(), tag.text()).toHtmlEscaped()
            + QStringLiteral("\" item=\"") + (items.isEmpty() ? QString() : items.first().toHtmlEscaped())
            + QStringLiteral("\">") + text + QStringLiteral("</a> ");
    }
    html += QLatin1String(closing);
    d->html = html;
    setHtml(html);
}

void zebTagCloud::onLinkClicked(const QUrl &url)
{
    // A host is the text itself (written only when it survives QUrl); an
    // empty host means the text is the percent-encoded path.
    const QString host = url.host();
    if (!host.isEmpty() || url.path().isEmpty()) {
        emit tagClicked(host);
        return;
    }
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1().mid(1);
    emit tagClicked(QUrl::fromPercentEncoding(encoded));
}
