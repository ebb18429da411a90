#pragma once

#include "zebCoreExport.h"

#include <QDebug>
#include <QObject>
#include <QVariant>

class QWidget;
class zebCorePluginWidgetManagerPrivate;

// The process-wide registry tying an object, by address, to the widget that
// shows it and to the object's variant; views learn of new widgets by added().
class ZEBCORE_EXPORT zebCorePluginWidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit zebCorePluginWidgetManager(QObject *parent = nullptr);
    ~zebCorePluginWidgetManager() override;

    static zebCorePluginWidgetManager *instance();

    void add(const void *object, const QVariant &variant, QWidget *widget);
    int remove(const void *object);
    int remove(QWidget *widget);
    void clear();

    QWidget *widget(const void *object) const;
    // Removes the entry of object and hands its widget over (null when there is none).
    QWidget *take(const void *object) const;

    QString description() const;

signals:
    void added(const QVariant &variant, QWidget *widget) const;

private:
    static zebCorePluginWidgetManager *s_instance;
    zebCorePluginWidgetManagerPrivate *d;
};

ZEBCORE_EXPORT QDebug operator<<(QDebug debug, zebCorePluginWidgetManager &manager);
