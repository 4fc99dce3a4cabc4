#pragma once
// Crashes turned into the program's fault report.

#include <cstddef>
#include <cstdint>

namespace platform {

// Called from the signal handler with a fault code in the system's exception-code numbering and
// the faulting address. It must not return normally for fatal faults; after it returns the
// process ends with exit status 3.
using FaultCallback = void (*)(uint32_t code, uintptr_t address);
// Installs handlers for SIGSEGV, SIGFPE, SIGBUS and SIGILL on an alternate stack.
void InstallFaultHandlers(FaultCallback callback);
// Writes bytes to a descriptor with the raw system call (safe inside a signal handler).
void WriteRaw(int fd, const char* bytes, size_t count);
// Maps a signal and its si_code to the exception code used in fault texts.
uint32_t FaultCodeFromSignal(int signo, int siCode);

}  // namespace platform
