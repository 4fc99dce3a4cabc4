#pragma once
// Locks between processes: one instance per program folder, and lock files waited for.
// Narrow strings here are file-system paths in the platform's encoding (UTF-8); callers convert
// from wide text.

#include <string>

namespace platform {

// The user's runtime folder, ending with '/': $XDG_RUNTIME_DIR when it is an absolute path of a
// folder the user owns and only the user may enter, else a folder of the user under the system's
// temporary folder ("tovra-<user id>", made with mode 0700 when missing, refused when it is a link
// or another user's). "" when there is none to use (why then says so).
std::string UserRuntimeFolder(std::string* why = nullptr);
// A process-wide lock file (mode 0600, never followed through a link); held until
// ReleaseInstanceLock or process end. Returns true when this process now holds the lock named by
// lockPath, false when another process holds it (or the file cannot be created).
bool AcquireInstanceLock(const std::string& lockPath);
// Removes the lock file and lets the lock go (nothing when none is held). The end of the process
// lets it go too, leaving the file.
void ReleaseInstanceLock();
// Whether this process holds the instance lock.
bool InstanceLockHeld();

// A lock of a lock file (flock), held until Release or the end of the process (a killed holder
// leaves it free).
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Takes the lock of the file at path, waiting at most waitMs for another holder to release it.
    // create: make the file when missing; otherwise a missing file is a free lock (true, nothing
    // held), so a reader that cannot write the folder can still ask. False when another process
    // holds it after the wait, or the file cannot be opened.
    bool Take(const std::string& path, int waitMs, bool create);
    void Release();

private:
    int m_fd = -1;
};

}  // namespace platform
