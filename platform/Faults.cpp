// The fault handlers: a crash (SIGSEGV, SIGFPE, SIGBUS, SIGILL) is handed, with its code in the
// system's exception-code numbering, to the program's callback on an alternate stack.

#include "platform/Faults.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
FaultCallback g_faultCallback = nullptr;

void faultHandler(int signo, siginfo_t* info, void*)
{
    uint32_t code = FaultCodeFromSignal(signo, info ? info->si_code : 0);
    auto address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    if (g_faultCallback)
        g_faultCallback(code, address);
    _exit(3);
}
}  // namespace

uint32_t FaultCodeFromSignal(int signo, int siCode)
{
    switch (signo) {
    case SIGSEGV:
        return 0xC0000005u;  // ACCESS_VIOLATION
    case SIGBUS:
        return siCode == BUS_ADRALN ? 0x80000002u   // DATATYPE_MISALIGNMENT
                                    : 0xC0000006u;  // IN_PAGE_ERROR
    case SIGILL:
        return siCode == ILL_PRVOPC ? 0xC0000096u   // PRIV_INSTRUCTION
                                    : 0xC000001Du;  // ILLEGAL_INSTRUCTION
    case SIGFPE:
        switch (siCode) {
        case FPE_INTDIV: return 0xC0000094u;  // INT_DIVIDE_BY_ZERO
        case FPE_INTOVF: return 0xC0000095u;  // INT_OVERFLOW
        case FPE_FLTDIV: return 0xC000008Eu;  // FLT_DIVIDE_BY_ZERO
        case FPE_FLTOVF: return 0xC0000091u;  // FLT_OVERFLOW
        case FPE_FLTUND: return 0xC0000093u;  // FLT_UNDERFLOW
        case FPE_FLTRES: return 0xC000008Fu;  // FLT_INEXACT_RESULT
        case FPE_FLTSUB: return 0xC000008Cu;  // ARRAY_BOUNDS_EXCEEDED
        default: return 0xC0000090u;          // FLT_INVALID_OPERATION
        }
    case SIGTRAP:
        return 0x80000003u;  // BREAKPOINT
    default:
        return 0;
    }
}

void WriteRaw(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

void InstallFaultHandlers(FaultCallback callback)
{
    g_faultCallback = callback;
    static std::vector<char> altStack(64 * 1024);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = faultHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGFPE, SIGBUS, SIGILL})
        sigaction(sig, &sa, nullptr);
}

}  // namespace platform
