#pragma once

#include "zebWidgetsExport.h"

#include <QTreeWidget>

// The source chooser of the log view: the running log, or the default log
// file listed under "File log".
class ZEBWIDGETS_EXPORT zebWidgetsLogViewTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit zebWidgetsLogViewTree(QWidget *parent = nullptr);
    ~zebWidgetsLogViewTree() override;

signals:
    void runtimeClicked();
    void fileClicked(const QString &path);

public slots:
    void onItemClicked(QTreeWidgetItem *item, int column);

private:
    QTreeWidgetItem *m_runtime;
    QTreeWidgetItem *m_file;
};
