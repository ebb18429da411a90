#pragma once

#include <QtGlobal>

#if defined(${_LAYER_NAME}_LIBRARY)
#define ${_LAYER_NAME}_EXPORT Q_DECL_EXPORT
#else
#define ${_LAYER_NAME}_EXPORT Q_DECL_IMPORT
#endif
