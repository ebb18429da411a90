/*
 * Hosts a QML scene and links it to C++ callers by name. A setter stores its text and publishes
 * the switch again through update(), so that the scene's bindings read the getters anew. toggle()
 * only forwards the request; the scene's own toggled(bool) comes back out as this object's signal.
 */
#include "zebSwitch.h"

#include <QDebug>
#include <QQmlContext>
#include <QQuickItem>

class zebSwitchPrivate
{
public:
    void update();

    QQuickItem *root = nullptr;
    QQmlContext *context = nullptr;
    QString foreground = QStringLiteral("pixmaps/zebSwitch-knob.png");
    QString background = QStringLiteral("pixmaps/zebSwitch-groove.png");
    QString leftLabel;
    QString rightLabel;
    zebSwitch *owner = nullptr;
};

void zebSwitchPrivate::update()
{
    context->setContextProperty(QStringLiteral("wrapper"), static_cast<QObject *>(owner));
}

zebSwitch::zebSwitch(QWindow *parent) : QQuickView(parent), d(new zebSwitchPrivate)
{
    d->owner = this;
    d->context = rootContext();
    // Must precede setSource(): bindings are evaluated while the scene loads and need "wrapper" by
    // then.
    d->update();
    setSource(QUrl(QStringLiteral("qrc:zebGui/zebSwitch.qml")));
    setResizeMode(QQuickView::SizeViewToRootObject);
    d->root = qobject_cast<QQuickItem *>(rootObject());
    // After a failed load root stays null, which toggle() checks; the setters touch only the
    // context and still work.
    if (!d->root) {
        qDebug().noquote() << "zebSwitch: the scene qrc:zebGui/zebSwitch.qml did not load, the switch does nothing:"
                           << errors();
        return;
    }
    QMetaObject::invokeMethod(d->root, "init");
    // Connected by signature string because the scene's signal is declared in QML and has no C++
    // member pointer.
    connect(d->root, SIGNAL(toggled(bool)), this, SIGNAL(toggled(bool)));
}

zebSwitch::~zebSwitch()
{
    delete d;
}

QString zebSwitch::foreground() const
{
    return d->foreground;
}

QString zebSwitch::background() const
{
    return d->background;
}

QString zebSwitch::leftLabel() const
{
    return d->leftLabel;
}

QString zebSwitch::rightLabel() const
{
    return d->rightLabel;
}

void zebSwitch::setForeground(const QString &foreground)
{
    d->foreground = foreground;
    d->update();
}

void zebSwitch::setBackground(const QString &background)
{
    d->background = background;
    d->update();
}

void zebSwitch::setLeftLabel(const QString &label)
{
    d->leftLabel = label;
    d->update();
}

void zebSwitch::setRightLabel(const QString &label)
{
    d->rightLabel = label;
    d->update();
}

void zebSwitch::toggle()
{
    if (d->root)
        QMetaObject::invokeMethod(d->root, "toggle");
}
