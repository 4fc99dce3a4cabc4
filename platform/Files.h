#pragma once
// Files: read and written by descriptor, written as a whole and replaced durably, and the write
// faults tests inject into them.
// Narrow strings here are file-system paths in the platform's encoding (UTF-8); callers convert
// from wide text.

#include "platform/WriteFaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct FileInfo {
    bool exists = false;
    bool isDirectory = false;
    uint64_t size = 0;
    // Last-write time as 100-ns units since 1601-01-01 UTC.
    uint64_t lastWriteTime = 0;
    // The last change of the file's entry (its bytes, size, name or rights), in the same units: no
    // tool sets it back.
    uint64_t statusChangeTime = 0;
    // The device and the node that hold the file: the same file, not another one under its name.
    uint64_t device = 0;
    uint64_t node = 0;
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
    // Reads from the start again; false on error.
    bool Rewind();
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

// A file without a name, in a folder, for what a process writes aside and reads back while it
// runs: nothing of it is left in the folder, whatever way the process ends. Written at its end,
// read anywhere.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the folder is not one this process can write in. The file itself is made when
    // the first gathering is written out: bytes that never fill one (a small project's parts)
    // stay in memory, and no file is made for them.
    bool Open(const std::string& folder);
    bool IsOpen() const { return m_open; }
    // Appends all bytes and gives where they start; false when they could not all be written
    // (bytes are gathered and written a quarter of a megabyte at a time: a failure, the file's
    // making among them, may show at a later call).
    bool Append(const void* buf, size_t count, uint64_t& at);
    // Reads count bytes from at (those still gathered from memory); false when they are not all
    // there.
    bool ReadAt(void* buf, size_t count, uint64_t at);
    void Close();

private:
    bool makeFile();
    bool flush();
    bool m_open = false;
    std::string m_folder;
    int m_fd = -1;
    uint64_t m_size = 0;    // the bytes appended, those gathered included
    uint64_t m_written = 0; // the bytes in the file
    std::string m_gathered;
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
// and, once all are done, Finish syncs each of their folders once (not once per file). Finish
// itself syncs the files still waiting for the worker, beside the one the worker syncs, so that the
// last syncs overlap; the renames still follow the order of the Commit calls. A file that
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
// system's reason otherwise. madeFileThere: the caller itself made the folder and created a file in
// it, which shows as much: no file is made then (a test's write-fault hook is still asked).
bool FolderIsWritable(const std::string& folder, std::string& reason, bool madeFileThere = false);

// True when the process may make and remove entries in folder (write and search rights, as the
// system judges them for this user, without making anything); false with the system's reason in
// reason when given.
bool MayWriteInFolder(const std::string& folder, std::string* reason = nullptr);
// True when the process may read the file at path; false with the system's reason when given.
bool MayRead(const std::string& path, std::string* reason = nullptr);
// True when path names a folder itself, not a link to one.
bool IsFolderNotLink(const std::string& path);

enum class FolderMade { Made, AlreadyThere, Failed };
// Makes the one folder path (its parent must exist) with the permission bits mode (less the
// process's umask). AlreadyThere when something of that name exists (a file, a folder or a
// link: the caller checks what); Failed with the system's reason when given.
FolderMade MakeFolder(const std::string& path, unsigned mode, std::string* reason = nullptr);

// A new empty file named start + six characters + end, made so that no other process can have
// made it too; its path, or "" when none could be made (start's folder missing or unwritable).
std::string MakeUniqueFile(const std::string& start, const std::string& end = std::string());
// The same for a new empty folder (permissions 0700) named start + six characters.
std::string MakeUniqueFolder(const std::string& start);

// Empties a file open by a C stream (the stream's position is left to the caller); false when the
// system refuses.
bool EmptyOpenFile(std::FILE* file);
// True when the file open by the stream is still the one at path (not removed or replaced).
bool OpenFileIsAt(std::FILE* file, const std::string& path);

}  // namespace platform
