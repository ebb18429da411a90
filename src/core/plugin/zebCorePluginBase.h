#pragma once

#include "zebCoreExport.h"

#include <QMetaType>
#include <QObject>

// The interface identifier of a concept's plug-ins: the identifier macro's
// own text applied to the concept, so every concept gets a distinct one.
#define ZEB_DECLARE_PLUGIN_INTERFACE_NAME(concept) "ZEB_DECLARE_PLUGIN_INTERFACE_NAME(" #concept ")"

// Declares the plug-in interface of a concept, <concept>Plugin, with its
// meta-type "<concept>Plugin*" and its Qt interface identifier.
#define ZEB_DECLARE_PLUGIN(concept, exportMacro)                                   \
    class exportMacro concept##Plugin : public zebCorePluginBase                   \
    {                                                                              \
    public:                                                                        \
        using zebCorePluginBase::zebCorePluginBase;                                \
    };                                                                             \
    Q_DECLARE_METATYPE(concept##Plugin *)                                          \
    Q_DECLARE_INTERFACE(concept##Plugin, ZEB_DECLARE_PLUGIN_INTERFACE_NAME(concept))

// The base of every plug-in interface: the root object of a plug-in library.
// The plug-in manager initializes it after loading, uninitializes it before
// unloading, and the concept's factory asks it for new objects.
class ZEBCORE_EXPORT zebCorePluginBase : public QObject
{
    Q_OBJECT
public:
    explicit zebCorePluginBase(QObject *parent = nullptr);
    ~zebCorePluginBase() override;

    virtual void initialize();
    virtual void uninitialize();
    // A new object of the concept, untyped, owned by the caller; null when the plug-in makes none.
    virtual void *create();
};
