#pragma once

#include "zebModelExport.h"

#include <zebAbstractFactory.h>
#include <zebSmartPointer.h>

#include <QString>
#include <QStringList>

class zebAbstractProcess;
class zebAbstractProcessFactoryPrivate;

// The process-wide registry of process types. Plug-ins record a creator
// under a type name (and optionally an interface it implements); create(type)
// makes a process, names it from its class and a counter kept per type, and
// announces it. The factory keeps no pointer to what it creates.
class ZEBMODEL_EXPORT zebAbstractProcessFactory : public zebAbstractFactory
{
    Q_OBJECT

public:
    typedef zebAbstractProcess *(*zebAbstractProcessCreator)();

    static zebAbstractProcessFactory *instance();

    zebAbstractProcess *create(const QString &type);
    zebSmartPointer<zebAbstractProcess> createSmartPointer(const QString &type);

    bool registerProcessType(const QString &type, zebAbstractProcessCreator creator);
    bool registerProcessType(const QString &type, zebAbstractProcessCreator creator, const QString &interface);

    // The number of processes made of the type so far.
    unsigned int size(const QString &type);
    bool exists(const QString &type);
    QStringList creators() const;
    QStringList implementations();
    QStringList implementations(const QString &interface);
    QStringList interfaces();

signals:
    void created(zebAbstractProcess *process, const QString &type);

protected:
    zebAbstractProcessFactory();
    ~zebAbstractProcessFactory() override;

private:
    zebAbstractProcessFactoryPrivate *d;
    static zebAbstractProcessFactory *s_instance;
};
