// Files opened by descriptor: what Stat says of a path, File (shared readers, one exclusive
// writer) and the test of whether a folder takes a new file.

#include "platform/Files.h"
#include "platform/WriteFaults.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

// Wraps the system's file calls so that failures come back as return values. Stat reads a path's
// metadata into a FileInfo, and ScratchFile uses it together with MayWriteInFolder to accept a
// folder. File owns one descriptor at a time: both opens first close what was held, and Read,
// Write, Flush and Size fail while nothing is open. ScratchFile gathers appended bytes in memory
// and creates its file at the first flush, so a read may come from the buffer or from the file.
// The free functions at the end test rights, make folders and uniquely named entries, and examine
// C streams.
FileInfo Stat(const std::string& path)
{
    FileInfo info;
    struct stat st{};
    // Whatever makes stat fail, a missing entry or a folder that may not be searched, gives the
    // same default result with exists false. Links are followed, so the fields describe the link's
    // target.
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.size = static_cast<uint64_t>(st.st_size);
    // 100-ns intervals between 1601-01-01 and 1970-01-01
    constexpr uint64_t kEpochDelta = 11644473600ULL;
    // Second 1 with 250 ns gives (1 + 11644473600) * 10000000 + 2 = 116444736010000002; the
    // remainder below 100 ns is cut off. Times before 1970 work too, since the negative seconds
    // wrap as unsigned and adding the delta wraps them back.
    info.lastWriteTime = (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ULL +
                         static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100ULL;
    info.statusChangeTime = (static_cast<uint64_t>(st.st_ctim.tv_sec) + kEpochDelta) * 10000000ULL +
                            static_cast<uint64_t>(st.st_ctim.tv_nsec) / 100ULL;
    info.device = static_cast<uint64_t>(st.st_dev);
    info.node = static_cast<uint64_t>(st.st_ino);
    return info;
}

// ---- File --------------------------------------------------------------------------------------

File::~File() { Close(); }

// The source gives up its descriptor by taking -1; otherwise both destructors would close the same
// number, which may belong to another file by then.
File::File(File&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) { other.m_fd = -1; }

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then keep its number as
    // if it were open.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

ScratchFile::~ScratchFile()
{
    Close();
}

bool ScratchFile::Open(const std::string& folder)
{
    Close();
    const std::string where = folder.empty() ? std::string(".") : folder;
    // The folder test comes first because access alone would also pass for an executable regular
    // file. No file is made here, so m_open is true while m_fd may still be -1.
    if (!Stat(where).isDirectory || !MayWriteInFolder(where))
        return false;
    m_folder = where;
    m_open = true;
    return true;
}

bool ScratchFile::makeFile()
{
    // Unnamed from the start where the file system can; else named for a moment and unlinked.
    int fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // mkostemp replaces the six X's in this buffer with the name it chose, which is why the
        // same string then serves for the unlink. The open descriptor keeps the file alive without
        // its name.
        std::string name = m_folder + "/.tovra-scratch-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        ::unlink(name.c_str());
    }
    m_fd = fd;
    return true;
}

// Writes the gathered bytes at offset m_written, making the file first if there is none. m_written
// and the buffer change only after the last byte is out, so after a failure a later call writes
// the same bytes to the same place again.
bool ScratchFile::flush()
{
    if (m_fd < 0 && !makeFile())
        return false;
    size_t done = 0;
    while (done < m_gathered.size()) {
        const ssize_t n = ::pwrite(m_fd, m_gathered.data() + done, m_gathered.size() - done,
                                   static_cast<off_t>(m_written + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    m_written += done;
    m_gathered.clear();
    return true;
}

bool ScratchFile::Append(const void* buf, size_t count, uint64_t& at)
{
    if (!m_open)
        return false;
    // A quarter of a megabyte at a time, in one block of the heap kept from write to write (a
    // larger block would be a mapping of its own, all of it in memory beside the run's items).
    constexpr size_t kGather = size_t{256} << 10;
    // Flushes first when the new bytes would not fit beside the gathered ones: with 200000
    // gathered and 100000 to come, 300000 exceeds 262144, so the 200000 go out and the new bytes
    // start a fresh gathering.
    if (m_gathered.size() + count > kGather && !m_gathered.empty() && !flush())
        return false;
    // The start offset is the logical end of the data, buffer included. ReadAt relies on m_size
    // being m_written plus the gathered bytes.
    at = m_size;
    m_size += count;
    // The buffer is empty here, since anything gathered plus this count would have exceeded
    // kGather and been flushed above. The assign therefore overwrites no pending bytes.
    if (count >= kGather) {
        // Larger than a gathering: written as it is.
        m_gathered.assign(static_cast<const char*>(buf), count);
        const bool written = flush();
        // clear() would keep the large capacity; swapping with an empty string gives the block
        // back, and the next small Append reserves kGather anew.
        std::string().swap(m_gathered);
        return written;
    }
    if (m_gathered.capacity() < kGather)
        m_gathered.reserve(kGather);
    m_gathered.append(static_cast<const char*>(buf), count);
    return true;
}

bool ScratchFile::ReadAt(void* buf, size_t count, uint64_t at)
{
    // Comparing count with m_size - at, after at is known not to exceed m_size, avoids the
    // overflow that at + count could have with huge arguments.
    if (!m_open || at > m_size || count > m_size - at)
        return false;
    char* p = static_cast<char*>(buf);
    // The bytes gathered since the last write lie after those in the file.
    if (at >= m_written) {
        std::memcpy(p, m_gathered.data() + (at - m_written), count);
        return true;
    }
    // A range that starts in the file and runs into the buffer is made readable in one piece by
    // flushing. With m_written 200000, a read of 2000 at 199000 flushes first, while a read at
    // 250000 was copied from buffer offset 50000 above.
    if (at + count > m_written && !flush())
        return false;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, p + done, count - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Gathered bytes are dropped, not written, because the file has no name by which anyone could read
// it later. The object returns to its initial state and can be opened again.
void ScratchFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_open = false;
    m_folder.clear();
    m_size = 0;
    m_written = 0;
    std::string().swap(m_gathered);
}

bool File::OpenRead(const std::string& path)
{
    Close();
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    // Opening a folder read-only succeeds on Linux, so it has to be turned away here rather than
    // at the first read.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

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
    // The truncation must follow the lock, and LOCK_NB makes a held file fail at once instead of
    // waiting for its writer.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        // Saved because close may change errno, which is how the caller can tell a held file from
        // other failures.
        const int err = errno; // EWOULDBLOCK: another writer holds the file
        ::close(fd);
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

// Repeats short reads until count bytes are in or the file ends, so a result below count means the
// end was reached. An error after some bytes still returns -1, with the file position already
// moved.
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

bool File::Rewind() { return m_fd >= 0 && ::lseek(m_fd, 0, SEEK_SET) == 0; }

bool File::Write(const void* buf, size_t count)
{
    return m_fd >= 0 && writeAll(m_fd, m_path, buf, count);
}

bool File::Flush() { return m_fd >= 0 && fdatasync(m_fd) == 0; }

long long File::Size() const
{
    struct stat st{};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

bool FolderIsWritable(const std::string& folder, std::string& reason, bool madeFileThere)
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
    if (madeFileThere)
        return true;
    text += ".XXXXXX";
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // buffer; the unlink below uses that final name.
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

bool MayWriteInFolder(const std::string& folder, std::string* reason)
{
    // Making or removing an entry takes both write and search rights on the folder. access judges
    // by the real user ID, not the effective one.
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    if (reason)
        *reason = std::strerror(errno);
    return false;
}

bool MayRead(const std::string& path, std::string* reason)
{
    if (::access(path.c_str(), R_OK) == 0)
        return true;
    if (reason)
        *reason = std::strerror(errno);
    return false;
}

bool IsFolderNotLink(const std::string& path)
{
    struct stat st{};
    // lstat does not follow a link in the last component, so a link to a folder gives false here,
    // whereas Stat reports it as a folder.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FolderMade MakeFolder(const std::string& path, unsigned mode, std::string* reason)
{
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0)
        return FolderMade::Made;
    if (errno == EEXIST)
        return FolderMade::AlreadyThere;
    if (reason)
        *reason = std::strerror(errno);
    return FolderMade::Failed;
}

std::string MakeUniqueFile(const std::string& start, const std::string& end)
{
    std::string pattern = start + "XXXXXX" + end;
    // The suffix length tells mkostemps where the X's end: for start "/tmp/a" and end ".txt" the
    // pattern is "/tmp/aXXXXXX.txt" with length 4. The name is filled in within pattern itself,
    // which is then returned.
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(end.size()), O_CLOEXEC);
    if (fd < 0)
        return std::string();
    ::close(fd);
    return pattern;
}

std::string MakeUniqueFolder(const std::string& start)
{
    std::string pattern = start + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

bool EmptyOpenFile(std::FILE* file)
{
    // Works on the descriptor beneath the stream, so output still in the stream's own buffer is
    // not discarded and can reach the file later.
    return file && ::ftruncate(::fileno(file), 0) == 0;
}

bool OpenFileIsAt(std::FILE* file, const std::string& path)
{
    struct stat held{}, now{};
    // Node numbers are unique only within one device, so both are compared. While the stream holds
    // the file open its node cannot be given to a new file, so a replacement at path always
    // differs.
    return file && ::fstat(::fileno(file), &held) == 0 && ::stat(path.c_str(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

}  // namespace platform
