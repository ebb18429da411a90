#pragma once

#include "zebGuiExport.h"
#include "zebTag.h"

#include <QTextBrowser>

class zebTagCloudPrivate;

// A read-only browser that draws its tags as links whose font size grows with
// their count; clicking one reports the tag's text.
class ZEBGUI_EXPORT zebTagCloud : public QTextBrowser
{
    Q_OBJECT

public:
    // A fixed underlying type: any int stored here is a valid value, and
    // one outside the table makes sort() do nothing.
    enum SortingType : int { Alpha = 0, Num = 1 };
    enum SortingOrder : int { Asc = 0, Desc = 1 };
    Q_ENUM(SortingType)
    Q_ENUM(SortingOrder)

    explicit zebTagCloud(QWidget *parent = nullptr);
    ~zebTagCloud() override;

    void addTag(QString text, int count);
    void addTag(QString text, int count, QStringList items);
    void addTag(QString text, int count, QStringList items, QString color);
    void addTag(zebTag tag);

    void setFontSize(int size);
    void setFontRange(int range);
    void setSortingType(SortingType type);
    void setSortingOrder(SortingOrder order);

    // The tags in their current order, and the HTML source of the last render.
    QList<zebTag> tags() const;
    QString html() const;

    void sort();
    void clear();
    void render();

signals:
    void tagClicked(QString tag);

public slots:
    void onLinkClicked(const QUrl &url);

private:
    zebTagCloudPrivate *d;
};
