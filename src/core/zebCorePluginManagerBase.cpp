/*
 * Compares dotted versions number by number, so "1.10" satisfies "1.9", which a text comparison
 * would deny.
 */
#include "zebCorePluginManagerBase.h"

#include <QVector>

namespace {

QVector<int> versionParts(const QString &version)
{
    // Empty parts are kept to hold positions: "1..2" reads as 1, 0, 2.
    const QVector<QStringRef> parts = version.splitRef(QLatin1Char('.'), Qt::KeepEmptyParts);
    QVector<int> numbers;
    numbers.reserve(parts.size());
    for (const QStringRef &part : parts)
        numbers.append(part.toInt(nullptr, 10));
    return numbers;
}

} // namespace

bool checkVersion(const QString &ref, const QString &target)
{
    const QVector<int> r = versionParts(ref);
    const QVector<int> t = versionParts(target);
    // A part a version does not give counts as 0.
    const auto part = [](const QVector<int> &v, int i) { return i < v.size() ? v.at(i) : 0; };

    if (part(r, 0) != part(t, 0))
        return false;
    if (part(r, 1) < part(t, 1))
        return false;
    // "2.3" satisfies "2.3.5" because one side gives no patch, whereas "2.3.4" does not.
    if (r.size() >= 3 && t.size() >= 3 && part(r, 1) == part(t, 1) && part(r, 2) < part(t, 2))
        return false;
    return true;
}

zebCorePluginManagerBase::zebCorePluginManagerBase()
    : QObject(nullptr)
{
}

zebCorePluginManagerBase::~zebCorePluginManagerBase() = default;
