#pragma once

// The worker, and for the toolkit's own code and tests the lock of its data
// that ThreadSanitizer sees.
#include "zebVrGestureRecognizerPrivate.h"
#include "zebVrMutexLocker_p.h"
