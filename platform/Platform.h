#pragma once
// Operating-system services behind plain functions, one header per kind of service; this header
// brings them all. Narrow strings are file-system paths in the platform's encoding (UTF-8); callers
// convert from wide text.

#include "platform/Faults.h"
#include "platform/Files.h"
#include "platform/InstanceChannel.h"
#include "platform/Libraries.h"
#include "platform/Locks.h"
#include "platform/Memory.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"
