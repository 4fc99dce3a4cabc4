#pragma once
// What the system says of the running program and its user.
// Narrow strings here are file-system paths in the platform's encoding (UTF-8); callers convert
// from wide text.

#include <cstdint>
#include <string>

namespace platform {

// Full path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// Host name; "" when it cannot be read.
std::string ComputerName();
// Login name of the user running the process; "" when it cannot be read.
std::string UserName();
// The home folder the user's account names (not HOME from the environment); "" when the system
// names none.
std::string AccountHomeFolder();
// The running process's id.
long ProcessId();
// Milliseconds since the system started (monotonic clock), truncated to 32 bits.
uint32_t TickCount();
// Decimal and thousands separators of the user's locale (LC_NUMERIC from the environment).
// Falls back to "." and "" when the locale gives nothing.
void LocaleSeparators(std::string& decimalSep, std::string& thousandSep);
// Operating-system release ("6.1" style: major.minor of the kernel).
std::string OsRelease();
// Bytes of the process's heap in use (allocated blocks, large mapped ones included).
uint64_t HeapBytesInUse();

}  // namespace platform
