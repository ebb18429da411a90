#pragma once

#include "zebWidgetsExport.h"

#include <QWidget>

class zebWidgetsTagCloudScopeItemPrivate;

// A filter chip of the tag scope: the filter's text on a rounded label, with
// the number of items carrying it sliding out from behind while the pointer
// is over it. Any mouse-button release on it asks for its removal.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudScopeItem : public QWidget
{
    Q_OBJECT

public:
    explicit zebWidgetsTagCloudScopeItem(QWidget *parent = nullptr);
    ~zebWidgetsTagCloudScopeItem() override;

    QSize sizeHint() const override;

    void setText(const QString &text);
    QString text() const;
    void setCount(int count);

    void setDark();
    void setDoom();

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void slideCount(const QPoint &from, const QPoint &to);

    zebWidgetsTagCloudScopeItemPrivate *d;
};
