#pragma once

#include "zebGuiExport.h"
#include "zebNotifiable.h"

#include <QFrame>

class zebNotificationDisplayPrivate;

// A slim status-area frame showing the notification on show, the counts of
// persistent and waiting timed notifications, and buttons to step through
// the persistent ones and dismiss a timed one.
class ZEBGUI_EXPORT zebNotificationDisplay : public QFrame, public zebNotifiable
{
    Q_OBJECT

public:
    explicit zebNotificationDisplay(QWidget *parent = nullptr);
    ~zebNotificationDisplay() override;

    void clear() override;
    void dismissible(bool dismissible) override;
    void setPersistentCount(int count) override;
    void setNonPersistentCount(int count) override;
    void display(const QString &message) override;

    QSize sizeHint() const override;

public slots:
    void next() override;
    void previous() override;
    void dismiss() override;

private:
    QString read(const QString &path);
    zebNotificationDisplayPrivate *d;
};
