#pragma once

#include "zebWidgetsExport.h"
#include "zebWidgetsTag.h"

#include <QTextBrowser>

class zebWidgetsTagCloudPrivate;

// A read-only browser that draws its tags as links whose font size grows with
// their count; clicking one reports the tag's text.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloud : public QTextBrowser
{
    Q_OBJECT

public:
    // A fixed underlying type: any int stored here is a valid value, and
    // one outside the table makes sort() do nothing.
    enum SortingType : int { Alpha = 0, Num = 1 };
    enum SortingOrder : int { Asc = 0, Desc = 1 };
    Q_ENUM(SortingType)
    Q_ENUM(SortingOrder)

    explicit zebWidgetsTagCloud(QWidget *parent = nullptr);
    ~zebWidgetsTagCloud() override;

    void addTag(QString text, int count);
    void addTag(QString text, int count, QStringList items);
    void addTag(QString text, int count, QStringList items, QString color);
    void addTag(zebWidgetsTag tag);

    void setFontSize(int size);
    void setFontRange(int range);
    void setSortingType(SortingType type);
    void setSortingOrder(SortingOrder order);

    // The tags in their current order, and the HTML source of the last render.
    QList<zebWidgetsTag> tags() const;
    QString html() const;

    void sort();
    void clear();
    void render();

signals:
    void tagClicked(QString tag);

public slots:
    void onLinkClicked(const QUrl &url);

private:
    zebWidgetsTagCloudPrivate *d;
};
