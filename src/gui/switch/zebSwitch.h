#pragma once

#include "zebGuiExport.h"

#include <QQuickView>

class zebSwitchPrivate;

// An on/off toggle drawn by a QML scene. The scene reads its images and
// labels from this object, published to it as "wrapper", and keeps the
// on/off state itself: listeners learn it only from toggled(bool).
class ZEBGUI_EXPORT zebSwitch : public QQuickView
{
    Q_OBJECT
    // The scene's bindings are refreshed by publishing the switch again,
    // not by change signals of these properties.
    Q_PROPERTY(QString foreground READ foreground CONSTANT)
    Q_PROPERTY(QString background READ background CONSTANT)
    Q_PROPERTY(QString leftLabel READ leftLabel CONSTANT)
    Q_PROPERTY(QString rightLabel READ rightLabel CONSTANT)

public:
    explicit zebSwitch(QWindow *parent = nullptr);
    ~zebSwitch() override;

    QString foreground() const;
    QString background() const;
    QString leftLabel() const;
    QString rightLabel() const;

    void setForeground(const QString &foreground);
    void setBackground(const QString &background);
    void setLeftLabel(const QString &label);
    void setRightLabel(const QString &label);

public slots:
    void toggle();

signals:
    void toggled(bool on);

private:
    friend class zebSwitchPrivate;
    zebSwitchPrivate *d;
};
