#include "zebCorePluginManagerBase.h"

#include <QHash>

#include <mutex>

namespace {

// The first three dot-separated parts of a version read as numbers (a part
// that is not a number, or is missing, counts as 0) and how many parts it has.
struct versionParts
{
    explicit versionParts(const QString &version)
    {
        int begin = 0;
        for (;;) {
            const int dot = version.indexOf(QLatin1Char('.'), begin);
            if (count < 3)
                numbers[count] = version.midRef(begin, dot < 0 ? -1 : dot - begin).toInt(nullptr, 10);
            ++count;
            if (dot < 0)
                break;
            begin = dot + 1;
        }
    }
    int numbers[3] = {0, 0, 0};
    int count = 0;
};

struct libraryHolds
{
    std::mutex mutex;
    QHash<const void *, int> counts;
};

// Never destroyed: managers are often static objects of other libraries.
libraryHolds &holds()
{
    static libraryHolds *const instance = new libraryHolds;
    return *instance;
}

} // namespace

bool checkVersion(const QString &ref, const QString &target)
{
    const versionParts r(ref);
    const versionParts t(target);
    if (r.numbers[0] != t.numbers[0])
        return false;
    if (r.numbers[1] < t.numbers[1])
        return false;
    if (r.count >= 3 && t.count >= 3 && r.numbers[1] == t.numbers[1] && r.numbers[2] < t.numbers[2])
        return false;
    return true;
}

zebCorePluginManagerBase::zebCorePluginManagerBase()
    : QObject(nullptr)
{
}

zebCorePluginManagerBase::~zebCorePluginManagerBase() = default;

void zebCorePluginManagerBase::holdLibrary(const void *library)
{
    if (!library)
        return;
    libraryHolds &h = holds();
    std::lock_guard<std::mutex> locker(h.mutex);
    ++h.counts[library];
}

bool zebCorePluginManagerBase::releaseLibrary(const void *library)
{
    if (!library)
        return false;
    libraryHolds &h = holds();
    std::lock_guard<std::mutex> locker(h.mutex);
    const auto count = h.counts.find(library);
    if (count == h.counts.end())
        return false;
    if (--count.value() > 0)
        return false;
    h.counts.erase(count);
    return true;
}
