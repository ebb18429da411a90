/*
 * Implements a collection of data object pointers over one of four container forms, with a kind
 * tag that says which of them holds the data. The private object keeps a pointer for each form:
 * the constructor fills the one that matches its argument, and the others get empty containers
 * allocated on the spot. Queries and edits switch on the tag and work directly on the active
 * container, so edits to one given by reference show up in the caller's own. The vector and list
 * accessors use the spare mutable containers as conversion buffers, so a later call overwrites
 * what an earlier one returned.
 */
#include "zebAbstractDataComposite.h"
#include "zebAbstractData_p.h"

#include <QDebug>


class zebAbstractDataCompositePrivate : public zebAbstractDataPrivate
{
public:
    using Vector = QVector<zebAbstractData *>;
    using List = QList<zebAbstractData *>;

    // The same pointer goes into both fields: the first is used for access, the second makes the
    // destructor delete the container. The constructors taking references leave the owned field
    // null for the container they are given.
    zebAbstractDataCompositePrivate(zebAbstractData *owner, Vector *given)
        : zebAbstractDataPrivate(owner), vector(given), ownedVector(given)
    {
        // This has to run after the initializers, because it tells from the null fields which
        // containers are still to be allocated.
        allocateMissing();
    }
    // Only the address is kept, so later changes the caller makes to its vector are visible
    // through the composite.
    zebAbstractDataCompositePrivate(zebAbstractData *owner, const Vector &given)
        : zebAbstractDataPrivate(owner), constVector(&given)
    {
        allocateMissing();
    }
    zebAbstractDataCompositePrivate(zebAbstractData *owner, Vector &given)
        : zebAbstractDataPrivate(owner), vector(&given)
    {
        allocateMissing();
    }
    zebAbstractDataCompositePrivate(zebAbstractData *owner, List *given)
        : zebAbstractDataPrivate(owner), list(given), ownedList(given)
    {
        allocateMissing();
    }
    zebAbstractDataCompositePrivate(zebAbstractData *owner, const List &given)
        : zebAbstractDataPrivate(owner), constList(&given)
    {
        allocateMissing();
    }
    zebAbstractDataCompositePrivate(zebAbstractData *owner, List &given)
        : zebAbstractDataPrivate(owner), list(&given)
    {
        allocateMissing();
    }
    ~zebAbstractDataCompositePrivate() override
    {
        // Only what the composite allocated or was handed by pointer: a
        // container given by reference is the caller's, maybe on its stack.
        delete ownedConstVector;
        delete ownedVector;
        delete ownedConstList;
        delete ownedList;
    }

    // Selects the one container that holds the data. It stays None while the private object is
    // being built; the body of each composite constructor then sets it to match the pointer that
    // was filled.
    int kind = zebAbstractDataComposite::None;
    // None of these four is null once construction is done. The two const ones are never written
    // through, so they stay empty unless the caller supplied them.
    const Vector *constVector = nullptr;
    Vector *vector = nullptr;
    const List *constList = nullptr;
    List *list = nullptr;
    // Record what the destructor must delete. A null entry means the container came in by
    // reference, and deleting null does nothing.
    const Vector *ownedConstVector = nullptr;
    Vector *ownedVector = nullptr;
    const List *ownedConstList = nullptr;
    List *ownedList = nullptr;

    // Reads only the active container, as the others may be empty or hold the result of an old
    // conversion.
    qlonglong size() const
    {
        switch (kind) {
        case zebAbstractDataComposite::ConstVector: return constVector->size();
        case zebAbstractDataComposite::Vector: return vector->size();
        case zebAbstractDataComposite::ConstList: return constList->size();
        case zebAbstractDataComposite::List: return list->size();
        }
        return 0;
    }

private:
    // Every field the caller did not fill gets an empty container of the
    // composite's own.
    void allocateMissing()
    {
        // With a caller's list, for example, the list field is already set and is skipped, while
        // both vectors and the const list are allocated here. Without them the conversions in
        // vector() would write through a null pointer.
        if (!constVector)
            constVector = ownedConstVector = new Vector;
        if (!vector)
            vector = ownedVector = new Vector;
        if (!constList)
            constList = ownedConstList = new List;
        if (!list)
            list = ownedList = new List;
    }
};

namespace {

const char *const appendSignature = "void zebAbstractDataComposite::append(zebAbstractData *)";
const char *const removeSignature = "void zebAbstractDataComposite::remove(zebAbstractData *)";
const char *const atConstSignature = "const zebAbstractData *zebAbstractDataComposite::at(qlonglong) const";
const char *const atSignature = "zebAbstractData *zebAbstractDataComposite::at(qlonglong)";

}

zebAbstractDataComposite::zebAbstractDataComposite(const QVector<zebAbstractData *> &vector, zebAbstractData *parent)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, vector), parent)
{
    // Can only be set here, after the base constructor has received the private object that dc()
    // reaches.
    dc()->kind = ConstVector;
}

zebAbstractDataComposite::zebAbstractDataComposite(QVector<zebAbstractData *> &vector, zebAbstractData *parent)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, vector), parent)
{
    dc()->kind = Vector;
}

zebAbstractDataComposite::zebAbstractDataComposite(const QList<zebAbstractData *> &list, zebAbstractData *parent)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, list), parent)
{
    dc()->kind = ConstList;
}

zebAbstractDataComposite::zebAbstractDataComposite(QList<zebAbstractData *> &list, zebAbstractData *parent)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, list), parent)
{
    dc()->kind = List;
}

// A null pointer is replaced by a new empty vector, so the composite starts empty but can still be
// appended to. There is no parent argument; the base gets null.
zebAbstractDataComposite::zebAbstractDataComposite(QVector<zebAbstractData *> *vector)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, vector ? vector : new QVector<zebAbstractData *>), nullptr)
{
    dc()->kind = Vector;
}

zebAbstractDataComposite::zebAbstractDataComposite(QList<zebAbstractData *> *list)
    : zebAbstractData(*new zebAbstractDataCompositePrivate(this, list ? list : new QList<zebAbstractData *>), nullptr)
{
    dc()->kind = List;
}

zebAbstractDataComposite::~zebAbstractDataComposite() = default;

zebAbstractDataCompositePrivate *zebAbstractDataComposite::dc() const
{
    // The cast is unchecked. It holds because each constructor hands the base a
    // zebAbstractDataCompositePrivate. The result is not const even though the method is, which
    // lets the const accessors refill the conversion buffers.
    return static_cast<zebAbstractDataCompositePrivate *>(zebAbstractObject::d);
}

zebAbstractDataComposite *zebAbstractDataComposite::createFromVectorCopy(const QVector<zebAbstractData *> &vector)
{
    // Copies the container but not the objects: both hold the same pointers, while later appends
    // and removals on one side do not reach the other. The result is of kind Vector, hence
    // changeable even when the source was const.
    return new zebAbstractDataComposite(new QVector<zebAbstractData *>(vector));
}

zebAbstractDataComposite *zebAbstractDataComposite::createFromVectorCopy(QVector<zebAbstractData *> &vector)
{
    return new zebAbstractDataComposite(new QVector<zebAbstractData *>(vector));
}

zebAbstractDataComposite *zebAbstractDataComposite::createFromListCopy(const QList<zebAbstractData *> &list)
{
    return new zebAbstractDataComposite(new QList<zebAbstractData *>(list));
}

zebAbstractDataComposite *zebAbstractDataComposite::createFromListCopy(QList<zebAbstractData *> &list)
{
    return new zebAbstractDataComposite(new QList<zebAbstractData *>(list));
}

// Takes the pointer as it is, so null and duplicates are stored too. The const kinds leave the
// container unchanged and only print a debug line.
void zebAbstractDataComposite::append(zebAbstractData *data)
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case Vector:
        d->vector->append(data);
        break;
    case List:
        d->list->append(data);
        break;
    case ConstVector:
        qDebug() << appendSignature << "Composite data is of type const vector. Adding data failed";
        break;
    case ConstList:
        qDebug() << appendSignature << "Composite data is of type const list. Adding data failed";
        break;
    default:
        qDebug() << appendSignature << "Composite data has no type. Adding data failed";
        break;
    }
}

void zebAbstractDataComposite::remove(zebAbstractData *data)
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case Vector:
        // The search resumes at i, not i + 1, because removal moves the next element into the
        // freed position. With [a, b, b, c] and b, index 1 is removed, the second b slides to 1
        // and is found there, and the next search returns -1, leaving [a, c].
        for (int i = d->vector->indexOf(data); i >= 0; i = d->vector->indexOf(data, i))
            d->vector->remove(i);
        break;
    case List:
        d->list->removeAll(data);
        break;
    case ConstVector:
        qDebug() << removeSignature << "Composite data is of type const vector. Removing data failed";
        break;
    case ConstList:
        qDebug() << removeSignature << "Composite data is of type const list. Removing data failed";
        break;
    default:
        qDebug() << removeSignature << "Composite data is empty. Removing data failed";
        break;
    }
}

// Compares pointers, not contents: an equal but distinct object is not found.
bool zebAbstractDataComposite::has(zebAbstractData *data) const
{
    const zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case ConstVector: return d->constVector->contains(data);
    case Vector: return d->vector->contains(data);
    case ConstList: return d->constList->contains(data);
    case List: return d->list->contains(data);
    }
    qDebug() << "bool zebAbstractDataComposite::has(zebAbstractData *) const" << "Composite data is empty. Returns false.";
    return false;
}

qlonglong zebAbstractDataComposite::count()
{
    const zebAbstractDataCompositePrivate *d = dc();
    // This range test, also used by indexOf(), at() and type(), relies on the enumerators running
    // without gaps from ConstVector (1) to List (4). A kind added outside that range would be
    // treated as empty.
    if (d->kind < ConstVector || d->kind > List) {
        qDebug() << "qlonglong zebAbstractDataComposite::count()" << "Composite data is empty. Returns 0.";
        return 0;
    }
    return d->size();
}

qlonglong zebAbstractDataComposite::indexOf(zebAbstractData *data, qlonglong from)
{
    const zebAbstractDataCompositePrivate *d = dc();
    if (d->kind < ConstVector || d->kind > List) {
        qDebug() << "qlonglong zebAbstractDataComposite::indexOf(zebAbstractData *, qlonglong)"
                 << "Composite data is empty. Returns -1.";
        return -1;
    }
    // Resolved in 64 bits before the containers' 32-bit positions: a from of
    // 2^32 must not narrow to 0 and search from the start.
    const qlonglong size = d->size();
    // With 5 elements, a from of -2 becomes 3, and -9 gives -4, which is raised to 0 so that the
    // whole container is searched.
    if (from < 0)
        from = qMax<qlonglong>(0, size + from);
    // Also covers an empty container, where from is at least 0 and the size is 0.
    if (from >= size)
        return -1;
    // The narrowing loses nothing, since from now lies between 0 and size - 1 and the size came
    // from a container's int.
    const int start = int(from);
    switch (d->kind) {
    case ConstVector: return d->constVector->indexOf(data, start);
    case Vector: return d->vector->indexOf(data, start);
    case ConstList: return d->constList->indexOf(data, start);
    default: return d->list->indexOf(data, start);
    }
}

const zebAbstractData *zebAbstractDataComposite::at(qlonglong index) const
{
    const zebAbstractDataCompositePrivate *d = dc();
    if (d->kind < ConstVector || d->kind > List) {
        qDebug() << atConstSignature << "Composite data is empty. Returns NULL.";
        return nullptr;
    }
    // Unlike in indexOf(), a negative index does not count from the end; it is refused.
    if (index < 0 || index >= d->size()) {
        qDebug() << atConstSignature << "Index out of range. Returns NULL.";
        return nullptr;
    }
    const int i = int(index);
    switch (d->kind) {
    case ConstVector: return d->constVector->at(i);
    case Vector: return d->vector->at(i);
    case ConstList: return d->constList->at(i);
    default: return d->list->at(i);
    }
}

zebAbstractData *zebAbstractDataComposite::at(qlonglong index)
{
    zebAbstractDataCompositePrivate *d = dc();
    if (d->kind < ConstVector || d->kind > List) {
        qDebug() << atSignature << "Composite data is empty. Returns NULL.";
        return nullptr;
    }
    if (index < 0 || index >= d->size()) {
        qDebug() << atSignature << "Index out of range. Returns NULL.";
        return nullptr;
    }
    const int i = int(index);
    switch (d->kind) {
    // The const kinds still give out a changeable object: only the container is read-only, not
    // what its pointers refer to.
    case ConstVector: return d->constVector->at(i);
    case Vector: return (*d->vector)[i]; // detaches
    case ConstList: return d->constList->at(i);
    default: return (*d->list)[i]; // detaches
    }
}

int zebAbstractDataComposite::type()
{
    const int kind = dc()->kind;
    return kind >= ConstVector && kind <= List ? kind : None;
}

// A ConstVector composite returns the caller's own vector without copying. For the list kinds the
// buffer is refilled on each call, so a reference kept from before shows the new contents.
const QVector<zebAbstractData *> &zebAbstractDataComposite::vector() const
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case ConstVector: return *d->constVector;
    case ConstList: *d->vector = d->constList->toVector(); break;
    case List: *d->vector = d->list->toVector(); break;
    }
    return *d->vector;
}

QVector<zebAbstractData *> &zebAbstractDataComposite::vector()
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    // Copied so that the caller of this overload cannot change the const vector. Only for kind
    // Vector does the returned reference reach the real data; for the other kinds, edits land in
    // the buffer and are lost at the next call.
    case ConstVector: *d->vector = *d->constVector; break;
    case ConstList: *d->vector = d->constList->toVector(); break;
    case List: *d->vector = d->list->toVector(); break;
    }
    return *d->vector;
}

// The mirror of vector() const: here ConstList is returned directly and the two vector kinds are
// converted into the list buffer.
const QList<zebAbstractData *> &zebAbstractDataComposite::list() const
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case ConstVector: *d->list = d->constVector->toList(); break;
    case Vector: *d->list = d->vector->toList(); break;
    case ConstList: return *d->constList;
    }
    return *d->list;
}

QList<zebAbstractData *> &zebAbstractDataComposite::list()
{
    zebAbstractDataCompositePrivate *d = dc();
    switch (d->kind) {
    case ConstVector: *d->list = d->constVector->toList(); break;
    case Vector: *d->list = d->vector->toList(); break;
    // As in the changeable vector(), a const source is copied first, so edits through the result
    // stay out of it. Kind List needs no case, because its list is already the live one.
    case ConstList: *d->list = *d->constList; break;
    }
    return *d->list;
}
