/*
 * Wraps the Linux calls the program needs: facts about the machine and user, files, child
 * processes, locks between processes and fault signals. A ReplacingFile gathers its content in a
 * hidden file beside the target, and Commit renames that over the target, either at once or, while
 * a CommitsBehind is active on the same thread, through a queue worked off by a second thread.
 * Children pass from StartProcess through WaitForProcesses and ReapProcess, or EndProcess when
 * they must be killed; RunProcess joins these steps. The fault hook, the active commit worker, the
 * instance lock and the fault callback are state shared by the whole process.
 */
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstdint>
#include <dirent.h>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <malloc.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

extern char** environ;

namespace platform {

// readlink neither ends the text with a zero nor reports that it cut it short. A result that fills
// the whole buffer may therefore be incomplete and is read again with twice the room, while a
// shorter one is whole. Empty when the link cannot be read.
std::string ExecutablePath()
{
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::string ComputerName()
{
    char name[512] = {};
    // The last byte is kept out of the call and stays zero, so the name is terminated even when
    // the system cuts it short.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

// Looks up the effective user in the password database and falls back to $USER when there is no
// entry or the lookup fails. Empty when neither gives a name.
std::string UserName()
{
    struct passwd pw;
    struct passwd* result = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && pw.pw_name)
        return pw.pw_name;
    if (const char* env = getenv("USER"))
        return env;
    return {};
}

// Milliseconds of the monotonic clock, which setting the time of day does not move. The value
// wraps to 0 after 2^32 ms, about 49.7 days, so compare two ticks only by unsigned subtraction:
// from 4294967290 to 5 gives 11.
uint32_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t HeapBytesInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    // Blocks that malloc maps on their own are not part of uordblks, so hblkhd is added to count
    // large allocations too.
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

void LocaleSeparators(std::string& decimalSep, std::string& thousandSep)
{
    // These defaults stay when the user's locale cannot be loaded. An empty thousands separator is
    // a valid answer and means that digits are not grouped.
    decimalSep = ".";
    thousandSep = "";
    // Read the user's numeric locale without changing the process locale.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    // Both pointers lead into data of the locale object, so the texts are copied out before
    // freelocale.
    const char* dp = nl_langinfo_l(RADIXCHAR, loc);
    const char* ts = nl_langinfo_l(THOUSEP, loc);
    if (dp && *dp)
        decimalSep = dp;
    if (ts)
        thousandSep = ts;
    freelocale(loc);
}

std::string OsRelease()
{
    struct utsname u{};
    if (uname(&u) != 0)
        return {};
    std::string rel = u.release;
    // keep "major.minor"
    size_t first = rel.find('.');
    if (first == std::string::npos)
        return rel;
    // Finds the first character after the minor number that is no digit. For "6.8.0-45-generic"
    // the first dot is at 1 and this gives 3, so "6.8" is returned. When nothing follows the minor
    // number it is npos, and the whole text is kept.
    size_t second = rel.find_first_not_of("0123456789", first + 1);
    return rel.substr(0, second);
}

// Follows links, so the result describes what a link points to. An empty path or a failed stat
// gives the default FileInfo, whose fields are not touched here.
FileInfo Stat(const std::string& path)
{
    FileInfo info;
    struct stat st{};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    // 100-ns intervals between 1601-01-01 and 1970-01-01
    constexpr uint64_t kEpochDelta = 11644473600ULL;
    // Counts 100-ns steps from 1601. A time of 1.5 s after the start of 1970 gives 11644473601 *
    // 10000000 + 5000000 = 116444736015000000.
    info.lastWriteTime = (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ULL +
                         static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100ULL;
    return info;
}

// ---- File --------------------------------------------------------------------------------------

File::~File() { Close(); }

// The source's descriptor is set to -1 so that only one of the two objects closes it.
File::File(File&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        // The file held so far is closed first, or its descriptor and lock would stay open with no
        // owner.
        Close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

// Lets go of any file held before, even when the new one then cannot be opened.
bool File::OpenRead(const std::string& path)
{
    Close();
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    // open() succeeds on a folder when only reading is asked for, so folders are turned away here
    // and not at the first read.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

namespace {

// Holds the process-wide test hook; null means that no fault is injected. ReplacingFile,
// OpenWriteExclusive, FolderIsWritable and DurableRename ask it through injectedFault before the
// step it may fail.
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

// The hook set by FailWritesOfFilesEndingWith. It ignores the step, so the first step asked about
// for a matching path already fails.
bool suffixFault(const std::string& path, WriteStep)
{
    const std::string& suffix = faultSuffix();
    return !suffix.empty() && path.size() >= suffix.size() &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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
    // Half of the bytes really reach the file, as on a disk that fills up during a write: of 5
    // bytes, 2 are stored before the failure is reported.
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
        // write() may take fewer bytes than asked for, so the loop goes on from where it stopped.
        done += static_cast<size_t>(n);
    }
    if (fault) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

}  // namespace

void SetWriteFaultHook(WriteFaultHook hook) { faultHook() = hook; }

// An empty suffix switches fault injection off. Either way this replaces a hook set through
// SetWriteFaultHook, as both share one slot.
void FailWritesOfFilesEndingWith(const std::string& suffix)
{
    faultSuffix() = suffix;
    faultHook() = suffix.empty() ? nullptr : suffixFault;
}

// Creates or empties the file and keeps an exclusive lock on it until Close. The lock is advisory:
// it keeps out writers that also use flock. On failure errno tells the caller why, except for an
// empty path, which leaves it unset.
bool File::OpenWriteExclusive(const std::string& path)
{
    Close();
    if (path.empty())
        return false;
    if (injectedFault(path, WriteStep::Create)) {
        errno = EACCES;
        return false;
    }
    // Open without truncating first: the file may be held by another writer, whose content must
    // stay untouched.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The order matters: the file is emptied only once the lock is held. LOCK_NB makes a held file
    // fail at once instead of waiting.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        const int err = errno; // EWOULDBLOCK: another writer holds the file
        ::close(fd);
        // close() may change errno, so the saved reason is put back for the caller.
        errno = err;
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void File::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);  // also releases the lock
        m_fd = -1;
    }
    m_path.clear();
}

// Reads until count bytes are there or the file ends, so a result smaller than count means the end
// was reached. An error gives -1 even when part of the buffer was already filled.
long long File::Read(void* buf, size_t count)
{
    if (m_fd < 0)
        return -1;
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < count) {
        ssize_t n = ::read(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool File::Write(const void* buf, size_t count)
{
    return m_fd >= 0 && writeAll(m_fd, m_path, buf, count);
}

// Waits until the content, and the metadata needed to read it back, is on the disk.
bool File::Flush() { return m_fd >= 0 && fdatasync(m_fd) == 0; }

long long File::Size() const
{
    struct stat st{};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

// ---- files written as a whole ---------------------------------------------------------------

ReplacingFile::~ReplacingFile() { Discard(); }

// Records the failure and returns false, so callers can end with one return. The text is built as
// what, target, reason; an err of 0 leaves the reason out. Once m_failed is set, Write refuses and
// Commit throws the temporary file away.
bool ReplacingFile::fail(const std::string& what, int err)
{
    m_failed = true;
    m_error = what + " " + m_target + (err ? ": " + std::string(std::strerror(err)) : std::string());
    return false;
}

// Prepares a hidden temporary file and leaves the target untouched until Commit. A file still open
// from an earlier Open is discarded first. The target, once its link is resolved, must be a
// regular file or not exist.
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
            // From here on all steps use the resolved path, so the temporary file lies beside the
            // real file and the rename leaves the link in place.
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
        // flock also works on a descriptor opened for reading, so the old file is locked without
        // being opened for writing or changed. The lock is kept in m_lockFd until the target is
        // replaced or the new file is discarded.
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
    // For "/data/a.txt" this gives "/data/.a.txt.XXXXXX"; mkostemp overwrites the six X in place,
    // which is why a writable, zero-terminated copy is needed.
    const std::string text = folder + "." + name + ".XXXXXX";
    pattern.assign(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        // Saved before the lock descriptor is closed, as close() may change errno.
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

// Deletes temporary files that ReplacingFile left in folder when a run ended early, for targets
// whose names begin with prefix. Returns how many were removed; a folder that cannot be opened
// counts as none.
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
        // The last dot must stand seven places before the end, with at least one character between
        // the prefix and that dot. With prefix "a.t", ".a.txt.Q1w2E3" has 13 characters, more than
        // 4 + 7, and its last dot is at 6 = 13 - 7, so it matches.
        if (name.size() <= start.size() + 7 || name.compare(0, start.size(), start) != 0 || dot != name.size() - 7)
            continue;
        const std::string path = dirPath + "/" + name;
        // O_NOFOLLOW skips links, and O_NONBLOCK keeps the open from hanging on a pipe that
        // happens to have a matching name.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // The lock attempt decides: it fails while a running writer still holds its temporary
        // file. The conditions are tested in order, so unlink is reached only for a regular file
        // whose lock was obtained.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

// Tests by really creating a file and removing it again, which also catches causes that permission
// bits do not show, such as a file system mounted read-only. reason is set only when the answer is
// false.
bool FolderIsWritable(const std::string& folder, std::string& reason)
{
    std::string text = (folder.empty() ? std::string(".") : folder);
    if (text.back() != '/')
        text += '/';
    text += ".tovra-write-test";
    // The test hook can make the folder behave as a read-only one.
    if (injectedFault(text, WriteStep::Create)) {
        reason = std::strerror(EACCES);
        return false;
    }
    text += ".XXXXXX";
    std::vector<char> pattern(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(pattern.data());
    return true;
}

// After one failed write all later ones are refused, so a file with a gap in it cannot be
// committed. Writing nothing succeeds as long as the file is open and has not failed.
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
    // The slash is kept: "/a/b.txt" gives "/a/", and "/b.txt" gives "/" and not an empty path.
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? "." : target.substr(0, slash + 1);
}

void syncFolder(const std::string& folder)
{
    // The result of the sync is not reported: at this point the rename has already taken place.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// A written temporary file of a durable ReplacingFile, handed over to CommitsBehind.
struct HandedOver {
    // A plain carrier without a destructor: the descriptors stay open until discard or replaceNow
    // closes them. A move copies the two numbers, so the object moved from must not be passed to
    // either.
    int fd = -1;
    int lockFd = -1;
    std::string temp;
    std::string target;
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

// Syncs (when durable), closes and renames a written temporary file over its target; "" when
// done, else ReplacingFile's error text (the file is then thrown away).
std::string replaceNow(HandedOver& file, bool durable)
{
    std::string error;
    auto failed = [&](const char* what, int err) {
        // Only the first failure is kept, since later ones tend to follow from it.
        if (error.empty())
            error = std::string(what) + " " + file.target + (err ? ": " + std::string(std::strerror(err)) : "");
    };
    // The content is synced before the rename. In the other order a crash could leave the target's
    // name on a file whose data never reached the disk.
    if (durable && injectedFault(file.target, WriteStep::Sync))
        failed("cannot write", EIO);
    else if (durable && ::fsync(file.fd) != 0)
        failed("cannot write", errno);
    // close() can still report a write error, so it is checked before the rename. The descriptor
    // is given up in either case and is not closed a second time.
    if (::close(file.fd) != 0)
        failed("cannot write", errno);
    file.fd = -1;
    if (error.empty() && ::rename(file.temp.c_str(), file.target.c_str()) != 0)
        failed("cannot replace", errno);
    // The lock on the old file is let go only after the rename or after the new file is thrown
    // away, so it covers the whole replacement.
    if (!error.empty())
        discard(file);
    else if (file.lockFd >= 0)
        ::close(file.lockFd), file.lockFd = -1;
    return error;
}

} // namespace

// The queue and the thread behind CommitsBehind. lock guards queue and finishing; started is used
// without it by handOver, which Commit calls on the owner thread, and by Finish.
struct CommitsBehind::Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<HandedOver> queue;
    bool finishing = false;
    bool started = false;
    std::thread thread;
    std::thread::id owner = std::this_thread::get_id(); // the thread whose commits go behind
    // Written by the worker only, read after it ended.
    std::string failedTarget, error;
    // Used by the worker while it runs and by Finish after the join, so it needs no lock.
    std::vector<std::string> folders; // in the order of their first replacement

    // Body of the worker thread: takes files in the order they were handed over and replaces their
    // targets one by one, which keeps the order of the commits.
    void run()
    {
        for (;;) {
            HandedOver file;
            {
                std::unique_lock<std::mutex> held(lock);
                // finishing alone does not end the loop: it wakes the worker, which returns only
                // when the queue is empty. Files queued before Finish are therefore still dealt
                // with.
                wake.wait(held, [this] { return finishing || !queue.empty(); });
                if (queue.empty())
                    return;
                // Taken out under the lock, while the slow sync and rename run after it is
                // released, so handOver does not wait for the disk.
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
                // The first failure stays the one reported, because the check above keeps later
                // files from reaching this point.
                failedTarget = file.target;
                error = why;
                continue;
            }
            // Each folder is noted once, so Finish syncs it once however many files were replaced
            // in it.
            const std::string folder = folderOf(file.target);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    }

    void handOver(HandedOver&& file)
    {
        {
            std::lock_guard<std::mutex> held(lock);
            queue.push_back(std::move(file));
        }
        // The thread starts with the first file, so an object that gets no durable commits costs
        // no thread. The file is already queued, and run tests the queue before it sleeps, so no
        // wake-up is lost.
        if (!started) {
            started = true;
            thread = std::thread([this] { run(); });
        }
        wake.notify_one();
    }
};

namespace {
// The worker that Commit hands durable files to, or null when commits are done in place.
CommitsBehind::Worker*& behind()
{
    static CommitsBehind::Worker* worker = nullptr;
    return worker;
}
} // namespace

// Only the first living object becomes the active one. One created while another is active gets no
// files, and its Finish reports success.
CommitsBehind::CommitsBehind() : m_worker(new Worker)
{
    if (!behind())
        behind() = m_worker;
}

CommitsBehind::~CommitsBehind()
{
    std::string target, error;
    // The outcome is dropped here; a caller that must know whether all files were replaced has to
    // call Finish itself.
    Finish(target, error);
    delete m_worker;
}

// Waits for all queued files, then syncs their folders. True when none failed; otherwise the first
// failed target and its error are given. A second call waits for nothing and gives the same
// answer.
bool CommitsBehind::Finish(std::string& failedTarget, std::string& error)
{
    // Taken out of service first, so a later Commit works in place and does not queue a file for a
    // thread that is ending.
    if (behind() == m_worker)
        behind() = nullptr;
    if (m_worker->started) {
        {
            std::lock_guard<std::mutex> held(m_worker->lock);
            m_worker->finishing = true;
        }
        m_worker->wake.notify_one();
        // After the join the worker's results can be read without the lock.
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

// Puts the written file in place of the target. For a file handed to CommitsBehind, true only
// means that it was queued: whether the target was replaced is told by CommitsBehind::Finish.
bool ReplacingFile::Commit()
{
    // A failure from Open keeps its own error text; the new text is for a Commit without an open
    // file, such as a second one.
    if (m_fd < 0)
        return m_failed ? false : fail("nothing open to write:", 0);
    HandedOver file;
    // Ownership of both descriptors and the temporary file moves to file. The members are reset so
    // that a later Discard, also from the destructor, does not close or unlink them again.
    // m_target is copied because it is still needed below.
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
    // Only the thread that created the CommitsBehind has its commits queued; commits of other
    // threads, and those that are not durable, run in place.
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

// Moves a finished file over another so that the change survives a crash: first the content is
// synced, then the name is changed, then the folder of the new name is synced. Both paths must be
// on one file system, as rename() does not cross them. A failure to sync the folder is not
// reported.
bool DurableRename(const std::string& from, const std::string& to, std::string& error)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + from + ": " + std::strerror(errno);
        return false;
    }
    const bool synced = !injectedFault(to, WriteStep::Sync) && ::fsync(fd) == 0;
    // Taken before close(), which may change errno.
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

// Drops an uncommitted file and leaves the target as it was. An open m_fd is the sign that a
// temporary file exists, so this does nothing after Commit and may be called repeatedly.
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

// ---- processes ---------------------------------------------------------------------------------

namespace {
// Starts the child with its standard streams on /dev/null; returns its pid, or -1 with error set.
pid_t spawnChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                 std::string& error, const std::string& errorPath = std::string())
{
    // args is the complete argument list with the program's own name first; when empty, program
    // takes that place. The strings are copied because argv needs writable pointers, and argStore
    // must not change once they are taken.
    std::vector<std::string> argStore = args;
    if (argStore.empty())
        argStore.push_back(program);
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    // The actions run in the child in the order they were added. Changing the folder comes last,
    // so a relative errorPath is still resolved against this process's folder.
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}
}  // namespace

StartedProcess::StartedProcess(StartedProcess&& other) noexcept
    : pid(other.pid), endFd(other.endFd), startTick(other.startTick), error(std::move(other.error))
{
    other.pid = -1;
    other.endFd = -1;
}

// Takes over other's child. A child this object held before is killed and reaped when ours goes
// out of scope at the end of the block.
StartedProcess& StartedProcess::operator=(StartedProcess&& other) noexcept
{
    if (this != &other) {
        StartedProcess ours(std::move(*this)); // ended on leaving, as a destroyed one is
        pid = std::exchange(other.pid, -1);
        endFd = std::exchange(other.endFd, -1);
        startTick = other.startTick;
        error = std::move(other.error);
    }
    return *this;
}

// A child that was not reaped is killed and waited for, so dropping the object leaves neither a
// running process nor a zombie.
StartedProcess::~StartedProcess()
{
    if (pid >= 0) {
        ProcessResult ignored;
        EndProcess(*this, ignored);
    }
    if (endFd >= 0)
        ::close(endFd);
}

// Starts the child and returns without waiting for it. On failure pid is negative and error tells
// why; ReapProcess then passes that error on as the result.
StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir, const std::string& errorPath)
{
    StartedProcess process;
    process.pid = spawnChild(program, args, workDir, process.error, errorPath);
    if (process.pid < 0)
        return process;
    process.startTick = TickCount();
    // Woken when the child ends (a process file descriptor becomes readable), so a short run costs
    // its own time and no polling interval; without process descriptors (a kernel before 5.3) the
    // child is polled.
    process.endFd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
    return process;
}

namespace {
// Lets go of a process that was reaped (or is no child of this process).
void forget(StartedProcess& process)
{
    process.pid = -1;
    if (process.endFd >= 0)
        ::close(process.endFd), process.endFd = -1;
}

// Turns a wait status into a result and lets go of the process. A child ended by a signal gets 128
// plus its number, as in a shell: SIGKILL (9) gives 137.
void reaped(StartedProcess& process, ProcessResult& result, int status, bool timedOut)
{
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    result.timedOut = timedOut;
    // posix_spawnp reports a missing program only through the child's exit status 127.
    result.started = !(result.exitCode == 127 && !result.timedOut);
    if (!result.started)
        result.error = "program could not be executed";
    result.finished = result.started && !result.timedOut;
    forget(process);
}
}  // namespace

// Looks without waiting whether the child has ended: false while it runs, true once result is
// filled. Keep the result of the first true: the process is forgotten then, and another call
// replaces result with one that holds only process.error.
bool ReapProcess(StartedProcess& process, ProcessResult& result)
{
    if (process.pid < 0) {
        result = ProcessResult();
        result.error = process.error;
        return true;
    }
    int status = 0;
    pid_t w = 0;
    while ((w = waitpid(process.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (w == 0)
        return false;
    result = ProcessResult();
    if (w < 0) {
        // Not a child of this process (any more): nothing can be said of its end.
        result.error = std::strerror(errno);
        forget(process);
        return true;
    }
    reaped(process, result, status, false);
    return true;
}

// Kills the child and waits until it is gone. A process already reaped or never started is
// answered as by ReapProcess.
void EndProcess(StartedProcess& process, ProcessResult& result)
{
    if (process.pid < 0) {
        ReapProcess(process, result);
        return;
    }
    result = ProcessResult();
    // A child not yet reaped keeps its pid, even if it has already ended, so the signal cannot
    // reach an unrelated process.
    kill(process.pid, SIGKILL);
    int status = 0;
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // timedOut is set even if the child ended by itself just before the signal; exitCode is then
    // its own.
    reaped(process, result, status, true);
}

// Sleeps until one of the processes ends or the time is up; a negative timeoutMs sets no limit. It
// does not say which one ended and may return early, so callers go back to ReapProcess in a loop.
void WaitForProcesses(const std::vector<const StartedProcess*>& processes, long timeoutMs)
{
    std::vector<pollfd> ends;
    for (const StartedProcess* p : processes) {
        if (!p || p->pid < 0)
            return; // one has already ended
        // One child without a descriptor is enough to fall back to short sleeps of at most 5 ms,
        // since poll could not notice its end.
        if (p->endFd < 0) {
            // Without a descriptor to wait on, the children are looked at again shortly.
            const long ms = timeoutMs < 0 ? 5 : std::min(5L, timeoutMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        ends.push_back({p->endFd, POLLIN, 0});
    }
    if (ends.empty())
        return;
    // poll takes an int, so a longer time is cut to INT32_MAX ms; the caller's loop then waits
    // again.
    const int ms = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(INT32_MAX, timeoutMs));
    if (::poll(ends.data(), ends.size(), ms) < 0 && errno != EINTR) {
        // The descriptors cannot be waited on: a short pause before the children are looked at.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 5 : std::min(ms, 5)));
    }
}

// Runs a program to its end, or kills it after timeoutMs. A negative timeoutMs waits without
// limit; 0 kills the child unless it has already ended at the first look.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, long timeoutMs, const std::string& errorPath)
{
    ProcessResult result;
    StartedProcess process = StartProcess(program, args, workDir, errorPath);
    if (process.pid < 0) {
        result.error = process.error;
        return result;
    }
    for (;;) {
        // Asked before the time is checked, so a child found to have ended counts as finished even
        // when the limit has just passed.
        if (ReapProcess(process, result))
            return result;
        long remaining = -1;
        if (timeoutMs >= 0) {
            // With a limit of 1000 ms and 400 ms gone, 600 remain. The ticks are subtracted as
            // unsigned values, so a wrap of the counter does no harm; the result is held at 0, as
            // a negative one would mean no limit.
            remaining = std::max(0L, timeoutMs - static_cast<long>(TickCount() - process.startTick));
            if (remaining == 0) {
                EndProcess(process, result);
                return result;
            }
        }
        WaitForProcesses({&process}, remaining);
    }
}

// Starts a program whose end the caller does not follow. True means only that the child was
// started; its exit status is dropped.
bool StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    std::string error;
    pid_t pid = spawnChild(program, args, "", error);
    if (pid < 0)
        return false;
    // Reap the child whenever it ends, so that no zombie is left behind.
    std::thread([pid]() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Replaces the running program and returns only on failure, with the reason. args is the whole
// argument list, own name included. Files opened here with O_CLOEXEC are closed by a successful
// call, which also lets the instance lock go but leaves its file.
std::string ReplaceProcess(const std::string& program, const std::vector<std::string>& args)
{
    // execv does not search PATH, so a bare name is refused and not looked up in the current
    // folder.
    if (program.find('/') == std::string::npos)
        return "not a path: " + program;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return program + ": " + std::strerror(errno);
}

// ---- single instance ---------------------------------------------------------------------------

namespace {
int g_instanceFd = -1;
std::string g_instancePath;

// A folder that only this user owns and may enter, and no link.
bool privateFolder(const std::string& path, std::string& why)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the folder test below.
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
    // Any right for group or others is refused, not only that to enter: 0700 passes, while 0750
    // leaves 0050 and fails.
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
    // "/var/tmp//" becomes "/var/tmp", and the folder "/var/tmp/tovra-1000" for user 1000. A lone
    // "/" is kept.
    while (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    const std::string own = tmp + "/tovra-" + std::to_string(::getuid());
    // An existing entry is no error yet: privateFolder then decides whether it is this user's own
    // folder. The same check follows a fresh mkdir.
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
        // Does not wait: a lock held elsewhere means that another instance is running, and the
        // answer is false at once.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        struct stat held {}, named {};
        // Device and inode tell whether the locked file is still the one at the path. If the
        // former holder unlinks inode 10 after it was opened here, the lock on 10 succeeds, but
        // the path is missing or names inode 11, so the next attempt opens the new file.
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

bool FileLock::Take(const std::string& path, int waitMs, bool create)
{
    // One object holds at most one lock, so an earlier one is let go first, even if the new one is
    // then not obtained.
    Release();
    const int fd = ::open(path.c_str(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0644);
    if (fd < 0)
        return !create && errno == ENOENT;
    // Tries at once and then every 50 ms: a waitMs of 100 gives tries at 0, 50 and 100 ms, and a
    // waitMs of 0 a single one.
    for (int waited = 0;; waited += 50) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        // Only a lock held elsewhere is worth waiting for; other errors end the loop at once.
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

// ---- faults ------------------------------------------------------------------------------------

namespace {
FaultCallback g_faultCallback = nullptr;

// Hands the fault to the callback and ends the process with status 3 should the callback return.
// The callback runs inside a signal handler, so it may use only async-signal-safe calls. _exit
// skips exit handlers and static destructors, which could stumble over the damaged state.
void faultHandler(int signo, siginfo_t* info, void*)
{
    uint32_t code = FaultCodeFromSignal(signo, info ? info->si_code : 0);
    auto address = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    if (g_faultCallback)
        g_faultCallback(code, address);
    _exit(3);
}
}  // namespace

// Maps a signal to the Windows exception code named beside each value. siCode matters only for
// SIGBUS, SIGILL and SIGFPE; an unknown signal gives 0.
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

// Uses nothing but write(), so it can be called from a signal handler. Partial writes are
// continued; on an error the rest is dropped without notice.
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

// The callback is stored before the handlers are installed, so a fault right afterwards already
// finds it.
void InstallFaultHandlers(FaultCallback callback)
{
    g_faultCallback = callback;
    // A stack overflow leaves no room for a handler on the normal stack, so it runs on this one.
    // The buffer is static because the system uses it after this function returns. sigaltstack
    // applies to the calling thread.
    static std::vector<char> altStack(64 * 1024);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);

    struct sigaction sa{};
    sa.sa_sigaction = faultHandler;
    // SA_ONSTACK selects the stack set above, SA_SIGINFO passes the cause and address, and
    // SA_RESETHAND restores the default action on entry, so the same fault inside the handler ends
    // the process and does not loop.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGFPE, SIGBUS, SIGILL})
        sigaction(sig, &sa, nullptr);
}

}  // namespace platform
