#pragma once

#include "zebGuiExport.h"

#include <QToolBar>

class zebFinderToolBarPrivate;

// Back and next over the history of shown directories, the choice between the
// finder's icon and list views, and the hidden-files switch.
class ZEBGUI_EXPORT zebFinderToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit zebFinderToolBar(QWidget *parent = nullptr);
    ~zebFinderToolBar() override;

    QSize sizeHint() const override;

public slots:
    void setPath(const QString &path);
    void onPrev();
    void onNext();
    void onListView();
    void onTreeView();
    void onShowHiddenFiles(bool show);

signals:
    void changed(const QString &path);
    void listView();
    void treeView();
    void showHiddenFiles(bool show);

private:
    zebFinderToolBarPrivate *d;
};
