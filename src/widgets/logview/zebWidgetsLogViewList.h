#pragma once

#include "zebWidgetsExport.h"

#include <QListView>
#include <QRegExp>

class zebWidgetsLogViewListPrivate;

// The line list of the log view: the running log (a log model attached to the
// logger for the list's whole life) or the lines of one log file, through a
// filtering proxy.
class ZEBWIDGETS_EXPORT zebWidgetsLogViewList : public QListView
{
    Q_OBJECT

public:
    explicit zebWidgetsLogViewList(QWidget *parent = nullptr);
    ~zebWidgetsLogViewList() override;

    // Hides QAbstractItemView::setAutoScroll: here it means following new log lines.
    void setAutoScroll(bool autoScroll);
    void setFilter(const QRegExp &expression);

public slots:
    void setRuntime();
    void setFile(const QString &path);

private:
    zebWidgetsLogViewListPrivate *d;
};
