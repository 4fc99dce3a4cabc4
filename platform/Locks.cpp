// Locks between processes: the user's private runtime folder, the single-instance lock file and
// FileLock (a lock file waited for).

#include "platform/Locks.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {
int g_instanceFd = -1;
std::string g_instancePath;

// A folder that only this user owns and may enter, and no link.
bool privateFolder(const std::string& path, std::string& why)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = path + " is no folder";
        return false;
    }
    if (st.st_uid != ::getuid()) {
        why = path + " belongs to another user";
        return false;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        why = path + " may be entered by other users";
        return false;
    }
    return true;
}
} // namespace

std::string UserRuntimeFolder(std::string* why)
{
    std::string reason;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && privateFolder(runtime, reason))
        return std::string(runtime) + (std::string(runtime).back() == '/' ? "" : "/");
    std::string tmp = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/')
        tmp = t;
    while (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    const std::string own = tmp + "/tovra-" + std::to_string(::getuid());
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = own + ": " + std::strerror(errno);
    } else if (privateFolder(own, reason)) {
        return own + "/";
    }
    if (why)
        *why = reason;
    return std::string();
}

bool AcquireInstanceLock(const std::string& lockPath)
{
    if (g_instanceFd >= 0)
        return true;
    // A holder that ends removes the file before it lets the lock go: a lock taken on a file that
    // is no longer the one at the path is taken again on the new one.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            g_instanceFd = fd;
            g_instancePath = lockPath;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool InstanceLockHeld()
{
    return g_instanceFd >= 0;
}

bool FileLock::Take(const std::string& path, int waitMs, bool create)
{
    Release();
    const int fd = ::open(path.c_str(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0644);
    if (fd < 0)
        return !create && errno == ENOENT;
    for (int waited = 0;; waited += 50) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK || waited >= waitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
    return false;
}

void FileLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void ReleaseInstanceLock()
{
    if (g_instanceFd >= 0) {
        // Removed while it is still held, so no other start can lock the file being removed.
        ::unlink(g_instancePath.c_str());
        ::close(g_instanceFd);
        g_instanceFd = -1;
        g_instancePath.clear();
    }
}

}  // namespace platform
