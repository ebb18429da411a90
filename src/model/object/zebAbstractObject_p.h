#pragma once

// Private part of zebAbstractObject, shared by every private class of the
// model: a subclass's private class derives from zebAbstractObjectPrivate,
// and one private object per instance carries the fields of the whole chain.

#include "zebModelExport.h"

#include <QAtomicInt>
#include <QHash>
#include <QString>
#include <QStringList>

class zebAbstractObject;

class ZEBMODEL_EXPORT zebAbstractObjectPrivate
{
public:
    explicit zebAbstractObjectPrivate(zebAbstractObject *owner);
    // Copies the three tables; the count and the deletion mode start afresh,
    // since they describe the holders of the new object, not of other's.
    zebAbstractObjectPrivate(const zebAbstractObjectPrivate &other, zebAbstractObject *owner);
    virtual ~zebAbstractObjectPrivate();

    zebAbstractObject *owner;
    QAtomicInt count;
    QHash<QString, QStringList> properties;
    QHash<QString, QString> values;
    QHash<QString, QStringList> metaData;
    bool deferredDeletion;
    // Set while a deletion that release() scheduled is on its way: a holder
    // that retains the object before it arrives keeps the object.
    QAtomicInt releaseScheduled;

private:
    Q_DISABLE_COPY(zebAbstractObjectPrivate)
};

// Inside a member function of Class: d is Class's own private object.
#define ZEB_D(Class) Class##Private *const d = static_cast<Class##Private *>(this->zebAbstractObject::d)
