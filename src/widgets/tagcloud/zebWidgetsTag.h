#pragma once

#include "zebWidgetsExport.h"

#include <QString>
#include <QStringList>

class zebWidgetsTagPrivate;

// One weighted word of a tag cloud: its text, its count, an optional link
// colour and the names of the items that carry it. A plain value: copies
// never share their record.
class ZEBWIDGETS_EXPORT zebWidgetsTag
{
public:
    zebWidgetsTag();
    zebWidgetsTag(QString text, int count);
    zebWidgetsTag(QString text, int count, QStringList items);
    zebWidgetsTag(QString text, int count, QStringList items, QString color);
    zebWidgetsTag(const zebWidgetsTag &other);
    ~zebWidgetsTag();

    zebWidgetsTag &operator=(const zebWidgetsTag &other);

    int count() const;
    QString text() const;
    QString color() const;
    QStringList items() const;

    void setCount(int count);
    void setText(QString text);
    void setColor(QString color);
    void setItems(QStringList items);

private:
    zebWidgetsTagPrivate *d;
};

// Orderings for sorting a cloud. The two "more than" forms answer true for
// equal keys as well, so they are not strict orderings.
ZEBWIDGETS_EXPORT bool zebWidgetsTagAlphaLessThan(const zebWidgetsTag &a, const zebWidgetsTag &b);
ZEBWIDGETS_EXPORT bool zebWidgetsTagAlphaMoreThan(const zebWidgetsTag &a, const zebWidgetsTag &b);
ZEBWIDGETS_EXPORT bool zebWidgetsTagNumLessThan(const zebWidgetsTag &a, const zebWidgetsTag &b);
ZEBWIDGETS_EXPORT bool zebWidgetsTagNumMoreThan(const zebWidgetsTag &a, const zebWidgetsTag &b);
