/*
 * Gives a process its default behaviour, so that a subclass overrides only the hooks it needs. A
 * run goes from run() into the virtual update(), and the number that comes back picks the signal;
 * a cancel goes through the virtual onCanceled() before its own signal. The other hooks are inert:
 * setters drop their arguments, readers and writers return false, and getters return null or zero.
 */
#include "zebAbstractProcess.h"

#include "zebAbstractObject_p.h"

// Adds no fields of its own. The second constructor copies another process's private part for a
// new owner, which the copy constructor below depends on.
class zebAbstractProcessPrivate : public zebAbstractObjectPrivate
{
public:
    explicit zebAbstractProcessPrivate(zebAbstractObject *owner) : zebAbstractObjectPrivate(owner) {}
    zebAbstractProcessPrivate(const zebAbstractProcessPrivate &other, zebAbstractObject *owner)
        : zebAbstractObjectPrivate(other, owner)
    {
    }
};

zebAbstractProcess::zebAbstractProcess(zebAbstractProcess *parent)
    : zebAbstractObject(*new zebAbstractProcessPrivate(this), parent)
{
}

// The static_cast holds because both constructors install a zebAbstractProcessPrivate; a
// constructor that handed the base another private type would break it. The copy is given the same
// parent as other.
zebAbstractProcess::zebAbstractProcess(const zebAbstractProcess &other)
    : zebAbstractObject(*new zebAbstractProcessPrivate(
                                *static_cast<const zebAbstractProcessPrivate *>(other.zebAbstractObject::d), this),
                        other.parent())
{
}

zebAbstractProcess::~zebAbstractProcess() = default;

zebAbstractProcess &zebAbstractProcess::operator=(const zebAbstractProcess &other)
{
    // copy() is virtual, so an assignment through a base reference still runs the subclass's
    // override.
    copy(other);
    return *this;
}

zebAbstractProcess *zebAbstractProcess::clone()
{
    // Makes a plain zebAbstractProcess: a subclass that does not override clone() loses its own
    // part in the clone.
    return new zebAbstractProcess(*this);
}

void zebAbstractProcess::copy(const zebAbstractObject &other)
{
    zebAbstractObject::copy(other);
}

int zebAbstractProcess::run()
{
    // update() runs on the calling thread, and the signal goes out before run() returns. An
    // update() that returns -1, for example, emits failure(), and the caller gets -1.
    const int result = update();
    if (result == 0)
        emit success();
    else
        emit failure();
    return result;
}

void zebAbstractProcess::cancel()
{
    // The hook comes first, so update() has been told to stop before the slots of canceled() run.
    // Nothing checks for a run in progress: an idle process emits canceled() too.
    onCanceled();
    emit canceled();
}

int zebAbstractProcess::update()
{
    // Not zero, so that a process without an update() of its own reports failure() instead of a
    // success that did nothing.
    return 1;
}

void zebAbstractProcess::onCanceled() {}

bool zebAbstractProcess::read(const QString &)
{
    return false;
}

bool zebAbstractProcess::read(const QStringList &)
{
    return false;
}

bool zebAbstractProcess::write(const QString &)
{
    return false;
}

bool zebAbstractProcess::write(const QStringList &)
{
    return false;
}

// In C++, a subclass that overrides one of these overloads hides the others from calls made
// through the subclass's type, unless it adds a using-declaration.
void zebAbstractProcess::setParameter(int) {}
void zebAbstractProcess::setParameter(int, int) {}
void zebAbstractProcess::setParameter(int, int, int) {}
void zebAbstractProcess::setParameter(int *) {}
void zebAbstractProcess::setParameter(int *, int) {}
void zebAbstractProcess::setParameter(int *, int, int) {}
void zebAbstractProcess::setParameter(qlonglong) {}
void zebAbstractProcess::setParameter(qlonglong, int) {}
void zebAbstractProcess::setParameter(qlonglong, int, int) {}
void zebAbstractProcess::setParameter(qlonglong *) {}
void zebAbstractProcess::setParameter(qlonglong *, int) {}
void zebAbstractProcess::setParameter(qlonglong *, int, int) {}
void zebAbstractProcess::setParameter(double) {}
void zebAbstractProcess::setParameter(double, int) {}
void zebAbstractProcess::setParameter(double, int, int) {}
// After a double pointer the first int is the number of values, not an index as it is after the
// other pointers.
void zebAbstractProcess::setParameter(double *, int) {}
void zebAbstractProcess::setParameter(double *, int, int) {}
void zebAbstractProcess::setParameter(double *, int, int, int) {}
void zebAbstractProcess::setParameter(zebAbstractObject *) {}
void zebAbstractProcess::setParameter(zebAbstractObject *, int) {}
void zebAbstractProcess::setParameter(zebAbstractObject *, int, int) {}

void zebAbstractProcess::setInput(zebAbstractData *) {}
void zebAbstractProcess::setInput(zebAbstractData *, int) {}
void zebAbstractProcess::setInput(zebAbstractData *, int, int) {}
void zebAbstractProcess::setData(void *) {}
void zebAbstractProcess::setData(void *, int) {}
void zebAbstractProcess::setData(void *, int, int) {}

zebAbstractData *zebAbstractProcess::output()
{
    return nullptr;
}

zebAbstractData *zebAbstractProcess::output(int)
{
    return nullptr;
}

zebAbstractData *zebAbstractProcess::output(int, int)
{
    return nullptr;
}

void *zebAbstractProcess::data()
{
    return nullptr;
}

void *zebAbstractProcess::data(int)
{
    return nullptr;
}

void *zebAbstractProcess::data(int, int)
{
    return nullptr;
}

int zebAbstractProcess::channelCount()
{
    return 0;
}

QDebug operator<<(QDebug debug, const zebAbstractProcess &process)
{
    debug.nospace() << process.identifier();
    return debug.space();
}

QDebug operator<<(QDebug debug, zebAbstractProcess *process)
{
    // Tested before the reference overload is used, since dereferencing a null pointer is
    // undefined.
    if (!process) {
        debug.nospace() << "zebAbstractProcess(nullptr)";
        return debug.space();
    }
    return debug << *process;
}
