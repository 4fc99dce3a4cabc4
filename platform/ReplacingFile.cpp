// Files written as a whole: ReplacingFile (a locked temporary file renamed over its target),
// CommitsBehind (the durable renames finished on a worker thread), DurableRename and the removal
// of the temporary files a killed writer left behind.

#include "platform/Files.h"
#include "platform/WriteFaults.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

// ---- files written as a whole ---------------------------------------------------------------

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::fail(const std::string& what, int err)
{
    m_failed = true;
    m_error = what + " " + m_target + (err ? ": " + std::string(std::strerror(err)) : std::string());
    return false;
}

bool ReplacingFile::Open(const std::string& target)
{
    Discard();
    m_failed = false;
    m_error.clear();
    m_target = target;
    if (target.empty() || target.back() == '/')
        return fail("no file name to write:", 0);
    // A link is kept: the file it points to is the one replaced.
    struct stat link{};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (real) {
            m_target = real;
            std::free(real);
        }
    }
    struct stat old{};
    const bool hasOld = ::stat(m_target.c_str(), &old) == 0;
    if (hasOld && S_ISDIR(old.st_mode))
        return fail("cannot write over the folder", 0);
    // A device or a pipe is never replaced by a file.
    if (hasOld && !S_ISREG(old.st_mode))
        return fail("not a regular file:", 0);
    const std::string& finalTarget = m_target;
    if (hasOld) {
        // A writer that holds the file (a second instance writing it) keeps it.
        m_lockFd = ::open(finalTarget.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_lockFd >= 0 && flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_lockFd);
            m_lockFd = -1;
            return fail("another writer holds", 0);
        }
    }
    if (injectedFault(finalTarget, WriteStep::Create))
        return fail("cannot create a file beside", EACCES);
    const size_t slash = finalTarget.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : finalTarget.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalTarget : finalTarget.substr(slash + 1);
    // Hidden, in the same folder (so the rename stays on one file system), unique per process.
    std::vector<char> pattern;
    const std::string text = folder + "." + name + ".XXXXXX";
    pattern.assign(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (m_lockFd >= 0)
            ::close(m_lockFd), m_lockFd = -1;
        return fail("cannot create a file beside", err);
    }
    m_fd = fd;
    m_temp = pattern.data();
    // Held until the file is renamed or removed: a later run tells an abandoned one by the lock.
    flock(m_fd, LOCK_EX | LOCK_NB);
    ::fchmod(m_fd, hasOld ? (old.st_mode & 07777) : 0644);
    return true;
}

int RemoveAbandonedTemporaries(const std::string& folder, const std::string& prefix)
{
    const std::string dirPath = folder.empty() ? "." : folder;
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir)
        return 0;
    const std::string start = "." + prefix;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // ".<target name>.XXXXXX": the target's name, a dot and the six characters mkostemp chose.
        const size_t dot = name.rfind('.');
        if (name.size() <= start.size() + 7 || name.compare(0, start.size(), start) != 0 || dot != name.size() - 7)
            continue;
        const std::string path = dirPath + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool ReplacingFile::Write(const void* buf, size_t count)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (count == 0)
        return true;
    if (!writeAll(m_fd, m_target, buf, count))
        return fail("cannot write", errno);
    return true;
}

namespace {

// The folder of a target path ("." when it names none), as synced after a rename.
std::string folderOf(const std::string& target)
{
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

void syncFolder(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Whether a handed-over file was synced before the worker took it (by the caller of Finish).
enum class Synced { Not, Under, Done };

// A written temporary file of a durable ReplacingFile, handed over to CommitsBehind.
struct HandedOver {
    int fd = -1;
    int lockFd = -1;
    std::string temp;
    std::string target;
    Synced synced = Synced::Not;
    std::string syncError; // when synced is Done: "" when synced, else why not
};

// Throws a written temporary file away: its target stays as it was.
void discard(HandedOver& file)
{
    if (file.fd >= 0)
        ::close(file.fd), file.fd = -1;
    ::unlink(file.temp.c_str());
    if (file.lockFd >= 0)
        ::close(file.lockFd), file.lockFd = -1;
}

// Syncs a written temporary file to the disk; "" when done, else ReplacingFile's error text.
std::string syncNow(const HandedOver& file)
{
    int err = 0;
    if (injectedFault(file.target, WriteStep::Sync))
        err = EIO;
    else if (::fsync(file.fd) != 0)
        err = errno;
    return err ? "cannot write " + file.target + ": " + std::strerror(err) : std::string();
}

// Syncs (when durable, unless that was done already), closes and renames a written temporary file
// over its target; "" when done, else ReplacingFile's error text (the file is then thrown away).
std::string replaceNow(HandedOver& file, bool durable)
{
    std::string error;
    auto failed = [&](const char* what, int err) {
        if (error.empty())
            error = std::string(what) + " " + file.target + (err ? ": " + std::string(std::strerror(err)) : "");
    };
    if (durable)
        error = file.synced == Synced::Done ? file.syncError : syncNow(file);
    if (::close(file.fd) != 0)
        failed("cannot write", errno);
    file.fd = -1;
    if (error.empty() && ::rename(file.temp.c_str(), file.target.c_str()) != 0)
        failed("cannot replace", errno);
    if (!error.empty())
        discard(file);
    else if (file.lockFd >= 0)
        ::close(file.lockFd), file.lockFd = -1;
    return error;
}

} // namespace

struct CommitsBehind::Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<HandedOver> queue;
    bool finishing = false;
    bool started = false;
    bool idle = false; // the worker waits for a file (it syncs the next one handed over at once)
    std::thread thread;
    std::thread::id owner = std::this_thread::get_id(); // the thread whose commits go behind
    // Written by the worker only, read after it ended.
    std::string failedTarget, error;
    std::vector<std::string> folders; // in the order of their first replacement

    void run()
    {
        for (;;) {
            HandedOver file;
            {
                std::unique_lock<std::mutex> held(lock);
                idle = queue.empty();
                wake.wait(held, [this] { return finishing || !queue.empty(); });
                idle = false;
                if (queue.empty())
                    return;
                // A file the caller of Finish is syncing is taken once that sync is over.
                wake.wait(held, [this] { return queue.front().synced != Synced::Under; });
                file = std::move(queue.front());
                queue.pop_front();
            }
            if (!error.empty()) {
                // After a failure nothing more replaces its target.
                discard(file);
                continue;
            }
            const std::string why = replaceNow(file, true);
            if (!why.empty()) {
                failedTarget = file.target;
                error = why;
                continue;
            }
            const std::string folder = folderOf(file.target);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    }

    void handOver(HandedOver&& file)
    {
        // While the worker syncs a file handed over before, this one's pages start on their way to
        // the disk now, beside those: its sync then mostly waits for writes already under way
        // instead of starting them after the one before. A worker that waits for a file (or is yet
        // to start) syncs it at once, which starts its writes as early, so the caller does not.
        bool workerFree = false;
        {
            std::lock_guard<std::mutex> held(lock);
            workerFree = !started || (idle && queue.empty());
        }
        if (!workerFree)
            ::sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        {
            std::lock_guard<std::mutex> held(lock);
            queue.push_back(std::move(file));
        }
        if (!started) {
            started = true;
            thread = std::thread([this] { run(); });
        }
        wake.notify_one();
    }
};

namespace {
CommitsBehind::Worker*& behind()
{
    static CommitsBehind::Worker* worker = nullptr;
    return worker;
}
} // namespace

CommitsBehind::CommitsBehind() : m_worker(new Worker)
{
    if (!behind())
        behind() = m_worker;
}

CommitsBehind::~CommitsBehind()
{
    std::string target, error;
    Finish(target, error);
    delete m_worker;
}

bool CommitsBehind::Finish(std::string& failedTarget, std::string& error)
{
    if (behind() == m_worker)
        behind() = nullptr;
    if (m_worker->started) {
        {
            std::lock_guard<std::mutex> held(m_worker->lock);
            m_worker->finishing = true;
        }
        m_worker->wake.notify_all();
        // The files still waiting are synced here, beside the one the worker syncs: their syncs
        // overlap instead of following each other. The worker still closes and renames each in
        // turn, and a file whose sync failed stops the replacements as before. A file being synced
        // here stays in the queue (the worker waits for it), so its place in it stays valid.
        for (;;) {
            HandedOver* next = nullptr;
            {
                std::lock_guard<std::mutex> held(m_worker->lock);
                for (HandedOver& waiting : m_worker->queue)
                    if (waiting.synced == Synced::Not) {
                        waiting.synced = Synced::Under;
                        next = &waiting;
                        break;
                    }
            }
            if (!next)
                break;
            std::string why = syncNow(*next);
            {
                std::lock_guard<std::mutex> held(m_worker->lock);
                next->syncError = std::move(why);
                next->synced = Synced::Done;
            }
            m_worker->wake.notify_all();
        }
        m_worker->thread.join();
        m_worker->started = false;
        // Each rename is made durable by syncing its folder, once for all files replaced in it.
        for (const std::string& folder : m_worker->folders)
            syncFolder(folder);
        m_worker->folders.clear();
    }
    failedTarget = m_worker->failedTarget;
    error = m_worker->error;
    return error.empty();
}

bool ReplacingFile::Commit()
{
    if (m_fd < 0)
        return m_failed ? false : fail("nothing open to write:", 0);
    HandedOver file;
    file.fd = m_fd;
    file.lockFd = m_lockFd;
    file.temp = std::move(m_temp);
    file.target = m_target;
    m_fd = -1;
    m_lockFd = -1;
    m_temp.clear();
    if (m_failed) {
        discard(file);
        return false;
    }
    if (m_durable && behind() && behind()->owner == std::this_thread::get_id()) {
        behind()->handOver(std::move(file));
        return true;
    }
    const std::string why = replaceNow(file, m_durable);
    if (!why.empty()) {
        m_failed = true;
        m_error = why;
        return false;
    }
    if (m_durable)
        // The rename itself is made durable by syncing the folder.
        syncFolder(folderOf(m_target));
    return true;
}

bool DurableRename(const std::string& from, const std::string& to, std::string& error)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + from + ": " + std::strerror(errno);
        return false;
    }
    const bool synced = !injectedFault(to, WriteStep::Sync) && ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        error = "cannot sync " + from + " to the disk: " + std::strerror(syncError ? syncError : EIO);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = "cannot replace " + to + ": " + std::strerror(errno);
        return false;
    }
    const size_t slash = to.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void ReplacingFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temp.c_str());
    }
    m_temp.clear();
    if (m_lockFd >= 0)
        ::close(m_lockFd), m_lockFd = -1;
}

}  // namespace platform
