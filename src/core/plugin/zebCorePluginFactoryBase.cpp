#include "zebCorePluginFactoryBase.h"

zebCorePluginFactoryBase::zebCorePluginFactoryBase() = default;

zebCorePluginFactoryBase::~zebCorePluginFactoryBase() = default;
