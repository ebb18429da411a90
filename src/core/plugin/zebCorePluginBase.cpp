/*
 * Gives the plug-in hooks do-nothing defaults; a null from create() makes the factory warn and
 * return null.
 */
#include "zebCorePluginBase.h"

zebCorePluginBase::zebCorePluginBase(QObject *parent)
    : QObject(parent)
{
}

zebCorePluginBase::~zebCorePluginBase() = default;

void zebCorePluginBase::initialize()
{
}

void zebCorePluginBase::uninitialize()
{
}

void *zebCorePluginBase::create()
{
    return nullptr;
}
