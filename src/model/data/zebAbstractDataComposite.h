#pragma once

#include "zebModelExport.h"

#include <zebAbstractData.h>

#include <QList>
#include <QVector>

class zebAbstractDataCompositePrivate;

// A data object that stands for a collection of other data objects, held in
// one QVector or QList of pointers, either one it may change or one it only
// reads ("const"); the kind is fixed at construction. It answers size,
// search and element queries, adds and removes where its kind allows, and
// hands the elements out as a vector or a list, converting when needed. The
// members are neither owned nor reference counted: only their pointers are
// kept. A container given by reference stays the caller's; one given by
// pointer, or made by the copy creators, belongs to the composite.
class ZEBMODEL_EXPORT zebAbstractDataComposite : public zebAbstractData
{
    Q_OBJECT

public:
    enum Kind { None = 0, ConstVector = 1, Vector = 2, ConstList = 3, List = 4 };

    // The composite keeps the address of the caller's container, which must
    // outlive it; const ones are only read.
    zebAbstractDataComposite(const QVector<zebAbstractData *> &vector, zebAbstractData *parent);
    zebAbstractDataComposite(QVector<zebAbstractData *> &vector, zebAbstractData *parent);
    zebAbstractDataComposite(const QList<zebAbstractData *> &list, zebAbstractData *parent);
    zebAbstractDataComposite(QList<zebAbstractData *> &list, zebAbstractData *parent);
    // The composite takes over a container made with new.
    explicit zebAbstractDataComposite(QVector<zebAbstractData *> *vector);
    explicit zebAbstractDataComposite(QList<zebAbstractData *> *list);
    ~zebAbstractDataComposite() override;

    static zebAbstractDataComposite *createFromVectorCopy(const QVector<zebAbstractData *> &vector);
    static zebAbstractDataComposite *createFromVectorCopy(QVector<zebAbstractData *> &vector);
    static zebAbstractDataComposite *createFromListCopy(const QList<zebAbstractData *> &list);
    static zebAbstractDataComposite *createFromListCopy(QList<zebAbstractData *> &list);

    void append(zebAbstractData *data);
    // Every occurrence goes; the others keep their order.
    void remove(zebAbstractData *data);
    bool has(zebAbstractData *data) const;
    // The number of elements (the reference count stays zebAbstractObject::count()).
    qlonglong count();
    // First position at or after from (negative: from the end), or -1.
    qlonglong indexOf(zebAbstractData *data, qlonglong from = 0);
    // Null, with a debug line, outside 0 to count() - 1.
    const zebAbstractData *at(qlonglong index) const;
    zebAbstractData *at(qlonglong index);
    int type();

    // Conversions are rebuilt on every call into the composite's own vector
    // or list; see the class documentation of each kind.
    const QVector<zebAbstractData *> &vector() const;
    QVector<zebAbstractData *> &vector();
    const QList<zebAbstractData *> &list() const;
    QList<zebAbstractData *> &list();

private:
    // A copy would share containers that each copy deletes.
    zebAbstractDataComposite(const zebAbstractDataComposite &) = delete;
    zebAbstractDataComposite &operator=(const zebAbstractDataComposite &) = delete;

    zebAbstractDataCompositePrivate *dc() const;
};
