#pragma once

#include "zebGuiExport.h"

#include <QString>
#include <QStringList>

class zebTagPrivate;

// One weighted word of a tag cloud: its text, its count, an optional link
// colour and the names of the items that carry it. A plain value: copies
// never share their record.
class ZEBGUI_EXPORT zebTag
{
public:
    zebTag();
    zebTag(QString text, int count);
    zebTag(QString text, int count, QStringList items);
    zebTag(QString text, int count, QStringList items, QString color);
    zebTag(const zebTag &other);
    ~zebTag();

    zebTag &operator=(const zebTag &other);

    int count() const;
    QString text() const;
    QString color() const;
    QStringList items() const;

    void setCount(int count);
    void setText(QString text);
    void setColor(QString color);
    void setItems(QStringList items);

private:
    zebTagPrivate *d;
};

// Orderings for sorting a cloud. The two "more than" forms answer true for
// equal keys as well, so they are not strict orderings.
ZEBGUI_EXPORT bool zebTagAlphaLessThan(const zebTag &a, const zebTag &b);
ZEBGUI_EXPORT bool zebTagAlphaMoreThan(const zebTag &a, const zebTag &b);
ZEBGUI_EXPORT bool zebTagNumLessThan(const zebTag &a, const zebTag &b);
ZEBGUI_EXPORT bool zebTagNumMoreThan(const zebTag &a, const zebTag &b);
