/*
 * Maps object addresses to widgets and variants in two hashes that add() fills and the removing
 * methods empty in step. It owns neither objects nor widgets: dropping an entry, or the manager
 * itself, deletes no widget. Since raw pointers are kept, an entry has to be removed before its
 * widget is destroyed, as description() dereferences it.
 */
#include "zebCorePluginWidgetManager.h"

#include <zebLog.h>

#include <QHash>
#include <QWidget>

class zebCorePluginWidgetManagerPrivate
{
public:
    // Both tables always hold the same keys.
    QHash<const void *, QWidget *> widgets;
    QHash<const void *, QVariant> variants;
};

zebCorePluginWidgetManager *zebCorePluginWidgetManager::s_instance = nullptr;

zebCorePluginWidgetManager::zebCorePluginWidgetManager(QObject *parent)
    : QObject(parent), d(new zebCorePluginWidgetManagerPrivate)
{
}

zebCorePluginWidgetManager::~zebCorePluginWidgetManager()
{
    delete d;
}

zebCorePluginWidgetManager *zebCorePluginWidgetManager::instance()
{
    if (!s_instance)
        s_instance = new zebCorePluginWidgetManager;
    return s_instance;
}

// Adding a known address replaces its entry and leaves the former widget alive. The signal comes
// last, so a directly connected slot already finds the entry through widget().
void zebCorePluginWidgetManager::add(const void *object, const QVariant &variant, QWidget *widget)
{
    d->widgets.insert(object, widget);
    d->variants.insert(object, variant);
    emit added(variant, widget);
}

// Returns 1 for a known address and 0 otherwise, since a key has one value; differing counts would
// mean the tables had lost step.
int zebCorePluginWidgetManager::remove(const void *object)
{
    const int widgets = d->widgets.remove(object);
    const int variants = d->variants.remove(object);
    if (widgets != variants)
        zebLogWarn() << "int zebCorePluginWidgetManager::remove(const void *)"
                     << "Not the same number of variants and objects removed from tables !" << widgets << variants;
    return variants;
}

int zebCorePluginWidgetManager::remove(QWidget *widget)
{
    // A widget may be filed under several addresses, and two of them make this return 2. The keys
    // are gathered first because removing during the walk would invalidate the iterator.
    QList<const void *> keys;
    for (auto it = d->widgets.cbegin(), end = d->widgets.cend(); it != end; ++it)
        if (it.value() == widget)
            keys.append(it.key());
    for (const void *key : qAsConst(keys)) {
        d->widgets.remove(key);
        d->variants.remove(key);
    }
    return keys.size();
}

void zebCorePluginWidgetManager::clear()
{
    d->widgets.clear();
    d->variants.clear();
}

QWidget *zebCorePluginWidgetManager::widget(const void *object) const
{
    return d->widgets.value(object, nullptr);
}

// Can be const because only the pointer d is const here, not the tables behind it.
QWidget *zebCorePluginWidgetManager::take(const void *object) const
{
    d->variants.remove(object);
    return d->widgets.take(object);
}

QString zebCorePluginWidgetManager::description() const
{
    QString text = QStringLiteral("zebCorePluginWidgetManager contains : \n");
    text += QStringLiteral("[ ");
    bool first = true;
    for (auto it = d->widgets.cbegin(), end = d->widgets.cend(); it != end; ++it) {
        if (!first)
            text += QLatin1Char('\n');
        first = false;
        // The type name may be null for an invalid variant, which fromUtf8() turns into an empty
        // string.
        text += QString::fromUtf8(d->variants.value(it.key()).typeName());
        text += QStringLiteral(" : ");
        if (it.value())
            text += it.value()->objectName();
    }
    text += QStringLiteral(" ]");
    return text;
}

QDebug operator<<(QDebug debug, zebCorePluginWidgetManager &manager)
{
    debug.nospace() << manager.description();
    return debug.space();
}
