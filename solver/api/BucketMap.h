#include "core/BucketMap.h"
