#pragma once
// Operating-system services behind plain functions. Narrow strings here are file-system paths in
// the platform's encoding (UTF-8); callers convert from wide text.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// ---- system information ----------------------------------------------------------------------
// Full path of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string ExecutablePath();
// Host name; "" when it cannot be read.
std::string ComputerName();
// Login name of the user running the process; "" when it cannot be read.
std::string UserName();
// Milliseconds since the system started (monotonic clock), truncated to 32 bits.
uint32_t TickCount();
// Decimal and thousands separators of the user's locale (LC_NUMERIC from the environment).
// Falls back to "." and "" when the locale gives nothing.
void LocaleSeparators(std::string& decimalSep, std::string& thousandSep);
// Operating-system release ("6.1" style: major.minor of the kernel).
std::string OsRelease();
// Bytes of the process's heap in use (allocated blocks, large mapped ones included).
uint64_t HeapBytesInUse();

// ---- files -----------------------------------------------------------------------------------
struct FileInfo {
    bool exists = false;
    bool isDirectory = false;
    uint64_t size = 0;
    // Last-write time as 100-ns units since 1601-01-01 UTC.
    uint64_t lastWriteTime = 0;
};
FileInfo Stat(const std::string& path);

// A file opened by descriptor. Readers share with everyone; a writer refuses other writers
// (an exclusive advisory lock held until Close), so a second instance cannot write the same file.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    bool OpenRead(const std::string& path);
    // Creates the file or empties an existing one; fails when another writer holds it.
    bool OpenWriteExclusive(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();
    // Whole bytes read into buf; returns the count (0 at end, -1 on error).
    long long Read(void* buf, size_t count);
    // Writes all bytes; false on error.
    bool Write(const void* buf, size_t count);
    bool Flush();
    long long Size() const;
    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// A file written as a whole. The bytes go to a temporary file in the target's folder, which is
// renamed over the target by Commit only when every byte was written and synced: whatever fails
// (a full disk, a read-only folder, a crash), the target keeps its previous content. An existing
// target held by another writer (File::OpenWriteExclusive) is refused, and the new file keeps the
// old one's permissions. Error() says what failed, naming the target.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();  // Discard
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for target, locked while it is written (see
    // RemoveAbandonedTemporaries); false (nothing created) when its folder cannot take it or another
    // writer holds the target.
    bool Open(const std::string& target);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends bytes; false on error, and every later Write and Commit fails too.
    bool Write(const void* buf, size_t count);
    // Syncs, closes and renames the temporary file over the target, then syncs the folder (without
    // the syncs when the file is not durable). False (target untouched, temporary file removed)
    // when any write failed or the rename failed.
    bool Commit();
    // Whether Commit syncs (default true): a file that no later run or reader needs after a power
    // cut (a run's own scratch files) is replaced the same way but not synced.
    void SetDurable(bool durable) { m_durable = durable; }
    // Removes the temporary file; the target stays as it was.
    void Discard();
    const std::string& Target() const { return m_target; }
    const std::string& Error() const { return m_error; }

private:
    bool fail(const std::string& what, int err);

    int m_fd = -1;
    int m_lockFd = -1;  // the old target, locked while it is replaced
    bool m_failed = false;
    bool m_durable = true;
    std::string m_target;
    std::string m_temp;
    std::string m_error;
};

// While one lives, the durable replacements (ReplacingFile::Commit of a durable file) are finished
// behind the caller: Commit hands the written temporary file to a worker thread and returns true
// at once; the worker syncs each file, renames it over its target in the order of the Commit calls
// and, once all are done, Finish syncs each of their folders once (not once per file). A file that
// cannot be synced or renamed fails Finish, and every replacement handed over after it is discarded
// (its target stays as it was, as when the run had stopped there). Scratch files (not durable) are
// replaced at once as before. One at a time, made and finished on one thread; Finish must be
// called (the destructor finishes too, but nobody learns of a failure then).
class CommitsBehind {
public:
    CommitsBehind();
    ~CommitsBehind();
    CommitsBehind(const CommitsBehind&) = delete;
    CommitsBehind& operator=(const CommitsBehind&) = delete;
    // Waits until every handed-over file is replaced (or discarded) and the folders are synced.
    // True when all were replaced; else false with failedTarget and error (ReplacingFile's Error()
    // text) of the first that failed. Later Commits replace at once.
    bool Finish(std::string& failedTarget, std::string& error);

    struct Worker;

private:
    Worker* m_worker;
};

// Puts the finished file at from in place of the file at to so that a power cut leaves the old file
// or the whole new one: from is synced to the disk, renamed over to, and the folder synced. False
// with error set when from cannot be synced or renamed; to is then the old file (from stays).
bool DurableRename(const std::string& from, const std::string& to, std::string& error);

// The temporary files ReplacingFile made for files in folder whose names start with prefix
// (".<prefix>....XXXXXX") that no writer holds any more (a killed process left them): removed.
// A writer holds its temporary file locked until it commits or discards it. Returns how many went.
int RemoveAbandonedTemporaries(const std::string& folder, const std::string& prefix);

// True when a file can be created in folder (one is made and removed again); false with the
// system's reason otherwise.
bool FolderIsWritable(const std::string& folder, std::string& reason);

// What a write-fault hook is asked about: creating a file for writing, writing bytes to it, or
// syncing a finished file to the disk before it replaces another (ReplacingFile::Commit of a
// durable file, DurableRename).
enum class WriteStep { Create, Write, Sync };
// Test hook: asked before every creation and write of a file (ReplacingFile, File opened for
// writing) with the file's final path; returning true makes that step fail as a full disk does
// (a write stores part of its bytes, then fails with ENOSPC). Null (the default) fails nothing.
using WriteFaultHook = bool (*)(const std::string& path, WriteStep step);
void SetWriteFaultHook(WriteFaultHook hook);
// The hook that fails every step on a file whose name ends with suffix (empty: no fault), for
// runs of the program as a process (set from the environment at start).
void FailWritesOfFilesEndingWith(const std::string& suffix);

// ---- processes -------------------------------------------------------------------------------
struct ProcessResult {
    bool started = false;   // the program could be started
    bool finished = false;  // it ended within the time limit
    bool timedOut = false;  // it was still running at the limit and was ended
    int exitCode = -1;      // exit status when finished (128 + signal when killed by a signal)
    std::string error;      // why it could not be started
};
// Starts program (searched on PATH when it has no '/') with the argument vector args (args[0] is
// the program name as the child sees it), in workDir when not empty, with standard input from
// /dev/null and standard output and error discarded (the hidden start); with errorPath given,
// standard error goes to that file instead (created or emptied). Waits at most timeoutMs
// milliseconds (negative: without limit); a program still running then is killed.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, long timeoutMs, const std::string& errorPath = std::string());

// A program started by StartProcess and not reaped yet. Not copyable: one owner reaps it.
struct StartedProcess {
    StartedProcess() = default;
    StartedProcess(StartedProcess&& other) noexcept;
    StartedProcess& operator=(StartedProcess&& other) noexcept;
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;
    ~StartedProcess(); // a process never reaped is ended and reaped here

    int pid = -1;            // -1: the program could not be started (error says why) or was reaped
    int endFd = -1;          // readable once the program has ended; -1 where the system has none
    uint32_t startTick = 0;  // TickCount() when it was started
    std::string error;
};
// Starts program as RunProcess does and returns at once.
StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir, const std::string& errorPath = std::string());
// When process has ended: reaps it and fills result as RunProcess would have (started, finished,
// exitCode, error) and returns true; false while it still runs. A process that could not be started
// gives its result at once.
bool ReapProcess(StartedProcess& process, ProcessResult& result);
// Ends a process still running (SIGKILL) and reaps it: result as RunProcess's at its time limit.
void EndProcess(StartedProcess& process, ProcessResult& result);
// Waits until one of processes may have ended, or timeoutMs milliseconds (negative: without limit).
void WaitForProcesses(const std::vector<const StartedProcess*>& processes, long timeoutMs);

// Starts program like RunProcess but does not wait for it (the child is reaped in the background).
// False when it cannot be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& args);

// Replaces this process with program (a path, never searched on PATH) run with the argument
// vector args (args[0] is the program name as it sees it); the environment, open standard streams
// and current folder stay. Returns only when that fails, with the reason.
std::string ReplaceProcess(const std::string& program, const std::vector<std::string>& args);

// ---- single instance -------------------------------------------------------------------------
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

// ---- faults ----------------------------------------------------------------------------------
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
