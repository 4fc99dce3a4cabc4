// The write faults tests inject (a full disk, a read-only folder) and the one byte-writing loop
// every file writer of this folder goes through, so that an injected fault hits them all alike.

#include "platform/WriteFaults.h"

#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

WriteFaultHook& faultHook()
{
    static WriteFaultHook hook = nullptr;
    return hook;
}

std::string& faultSuffix()
{
    static std::string suffix;
    return suffix;
}

bool suffixFault(const std::string& path, WriteStep)
{
    const std::string& suffix = faultSuffix();
    return !suffix.empty() && path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool injectedFault(const std::string& path, WriteStep step)
{
    return faultHook() && faultHook()(path, step);
}

// write() of all bytes; an injected fault stores half of them and fails with ENOSPC.
bool writeAll(int fd, const std::string& path, const void* buf, size_t count)
{
    const auto* p = static_cast<const char*>(buf);
    size_t limit = count;
    const bool fault = injectedFault(path, WriteStep::Write);
    if (fault)
        limit = count / 2;
    size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, p + done, limit - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (fault) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

void SetWriteFaultHook(WriteFaultHook hook) { faultHook() = hook; }

void FailWritesOfFilesEndingWith(const std::string& suffix)
{
    faultSuffix() = suffix;
    faultHook() = suffix.empty() ? nullptr : suffixFault;
}

}  // namespace platform
