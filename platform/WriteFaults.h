#pragma once
// Inside the platform folder only: the injected write faults (see SetWriteFaultHook) as the file
// writers ask for them, and the loop that writes a buffer whole.

#include "platform/Files.h"

#include <cstddef>
#include <string>

namespace platform {

// True when the test hook makes this step on the file at path fail.
bool injectedFault(const std::string& path, WriteStep step);
// write() of all bytes; an injected fault stores half of them and fails with ENOSPC.
bool writeAll(int fd, const std::string& path, const void* buf, size_t count);

}  // namespace platform
