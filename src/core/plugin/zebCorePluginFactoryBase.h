#pragma once

#include "zebCoreExport.h"

#include <QString>

class zebObjectManager;

// The concept-independent interface of plug-in factories, through which a
// layer connects the factories of all its concepts to one object manager,
// and through which the plug-in managers reach every factory of the process
// when a plug-in library goes away.
class ZEBCORE_EXPORT zebCorePluginFactoryBase
{
public:
    zebCorePluginFactoryBase();
    // A copy is a factory of its own, reached by forgetLibrary() as well.
    zebCorePluginFactoryBase(const zebCorePluginFactoryBase &other);
    zebCorePluginFactoryBase &operator=(const zebCorePluginFactoryBase &) = default;
    virtual ~zebCorePluginFactoryBase();

    virtual void connect(zebObjectManager *manager) const = 0;
    virtual void disconnect(zebObjectManager *manager) const = 0;

    // Makes every factory of the process drop what it holds whose code lies
    // in library, naming plugin when a dropped key is asked for later. A
    // creator left behind would call into unmapped code, so the plug-in
    // managers call this while the library is still mapped, right before
    // they unload it. A null library drops nothing.
    static void forgetLibrary(const void *library, const QString &plugin);

    // The load address of the library whose mapping holds address: the same
    // for every address inside one library. Null when no library holds it or
    // the platform cannot tell, so nothing is ever taken for a plug-in's.
    static const void *libraryOf(const void *address);

protected:
    // What forgetLibrary() asks of each factory.
    virtual void forget(const void *library, const QString &plugin);
};
