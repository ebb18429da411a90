#pragma once

#include "zebGuiExport.h"
#include "zebFinderPathBarItem.h"

#include <QFrame>
#include <QList>

class zebFinderPathBarPrivate;

// A painted breadcrumb of a directory, from the root of the file system down;
// a press on a segment shows that directory and announces it.
class ZEBGUI_EXPORT zebFinderPathBar : public QFrame
{
    Q_OBJECT

public:
    explicit zebFinderPathBar(QWidget *parent = nullptr);
    ~zebFinderPathBar() override;

    QSize sizeHint() const override;

    // The segments as last built and painted, root first.
    QList<zebFinderPathBarItem> items() const;

public slots:
    void setPath(const QString &path);

signals:
    void changed(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    zebFinderPathBarPrivate *d;
};
