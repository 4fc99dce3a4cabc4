// Whole files read and written, with a failed write said in the log, and the temporary files of
// the program.

#include "core/FileUtils.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/Files.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

TemporaryFile::TemporaryFile(const std::wstring& prefix, const std::wstring& suffix)
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    // Without a temporary folder m_path stays empty, which is how callers see the failure and how
    // the destructor knows there is nothing to remove.
    if (ec)
        return;
    const std::string tail = WideToUtf8(suffix);
    const std::string made = platform::MakeUniqueFile((folder / WideToUtf8(prefix)).string(), tail);
    if (made.empty())
        return;
    m_path = Utf8ToWide(made);
}

TemporaryFile::~TemporaryFile()
{
    // The error_code form of remove keeps the destructor from throwing; a file that is already
    // gone does no harm.
    std::error_code ec;
    if (!m_path.empty())
        fs::remove(WideToUtf8(m_path), ec);
}

TemporaryFolder::TemporaryFolder(const std::wstring& prefix)
{
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec)
        return;
    const std::string made = platform::MakeUniqueFolder((folder / WideToUtf8(prefix)).string());
    if (made.empty())
        return;
    m_path = Utf8ToWide(made) + L"/";
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ec;
    if (!m_path.empty())
        fs::remove_all(WideToUtf8(m_path), ec);
}

namespace
{

// The whole file read into out (bytes of any one-byte element type); false, out empty, when it
// cannot be opened, is empty or reads short.
template <typename Bytes>
bool readWholeFile(Bytes& out, const std::wstring& path)
{
    out.clear();
    platform::File file;
    if (!OpenFileForRead(path, file))
        return false;
    const long long size = file.Size();
    // Covers an empty file as well as a negative size, which would turn into a huge count in the
    // resize below.
    if (size <= 0)
        return false;
    out.resize(static_cast<size_t>(size));
    // The buffer already has its full size here, so after a short read its tail would be filler;
    // it is emptied rather than handed over as content.
    if (file.Read(out.data(), out.size()) != size) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace

bool ReadFileBytes(std::vector<unsigned char>& out, const std::wstring& path)
{
    return readWholeFile(out, path);
}

bool ReadTextFile(const std::wstring& path, std::wstring& out)
{
    // On failure out keeps what it held before, unlike the byte readers, which empty theirs first.
    std::string bytes;
    if (!ReadFileToStringA(bytes, path))
        return false;
    out = Utf8ToWide(bytes);
    return true;
}

bool ReadFileToStringA(std::string& out, const std::wstring& path)
{
    // Read straight into the text: a large project is not held twice.
    return readWholeFile(out, path);
}

// A failure always goes to the log, whether or not the caller asked for the text in error.
bool OpenReplacingFile(const std::wstring& path, platform::ReplacingFile& file, std::wstring* error)
{
    if (file.Open(WriteTargetPath(path)))
        return true;
    if (error)
        *error = Utf8ToWide(file.Error());
    WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
    return false;
}

bool WriteFileBytes(const std::wstring& path, const void* bytes, size_t count, std::wstring* error,
                    WriteDurability durability)
{
    platform::ReplacingFile file;
    if (!OpenReplacingFile(path, file, error))
        return false;
    file.SetDurable(durability == WriteDurability::Durable);
    // Commit runs only after the whole content was written; when Write fails, the && skips it and
    // the old file is not replaced.
    if (file.Write(bytes, count) && file.Commit())
        return true;
    if (error)
        *error = Utf8ToWide(file.Error());
    WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
    return false;
}

bool WriteStringToFile(const std::wstring& path, const std::string& text, std::wstring* error)
{
    return WriteFileBytes(path, text.data(), text.size(), error);
}

bool CopyFileBytes(const std::wstring& from, const std::wstring& path, std::wstring* error, WriteDurability durability)
{
    platform::File source;
    // The source is opened before the target is touched, so an unreadable source leaves nothing
    // begun at path. This failure is reported through error only, not logged.
    if (!OpenFileForRead(from, source)) {
        if (error)
            *error = from + L" cannot be read";
        return false;
    }
    return CopyFileBytes(source, from, path, error, durability);
}

bool CopyFileBytes(platform::File& source, const std::wstring& from, const std::wstring& path, std::wstring* error,
                   WriteDurability durability)
{
    platform::ReplacingFile file;
    if (!OpenReplacingFile(path, file, error))
        return false;
    file.SetDurable(durability == WriteDurability::Durable);
    // Read in pieces of at most 1 MB; a smaller file in one piece of its own size (and one more
    // byte, to meet its end). The piece is not cleared first: only what was read is written.
    constexpr size_t kMostPiece = size_t{1} << 20;
    const long long size = source.Size();
    // A file of 10 bytes gets a piece of 11: the first read can take all 10 and the next one
    // returns 0. An empty file, a negative size or one of 1048576 bytes and more gets the full 1
    // MB. The size only chooses the piece; the loop below runs until a read returns 0, so a file
    // that grows meanwhile is still copied to its end.
    const size_t pieceBytes =
        size > 0 && static_cast<unsigned long long>(size) < kMostPiece ? static_cast<size_t>(size) + 1 : kMostPiece;
    const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(pieceBytes);
    bool written = true;
    for (;;) {
        const long long n = source.Read(piece.get(), pieceBytes);
        // A read error midway must not pass for the end of the file: the part copied so far is
        // discarded, so a truncated copy never replaces the old file.
        if (n < 0) {
            if (error)
                *error = from + L" cannot be read";
            file.Discard();
            return false;
        }
        if (n == 0)
            break;
        if (!file.Write(piece.get(), static_cast<size_t>(n))) {
            // Leaves the loop without committing and shares the error report below with a failed
            // Commit.
            written = false;
            break;
        }
    }
    if (written && file.Commit())
        return true;
    if (error)
        *error = Utf8ToWide(file.Error());
    WriteLogText(L"ERROR - " + Utf8ToWide(file.Error()));
    return false;
}

bool FolderIsWritable(const std::wstring& folder, std::wstring* why, bool madeFileThere)
{
    std::string reason;
    // The folder is resolved as given; unlike the writers above, this does not look under the
    // program folder first.
    if (platform::FolderIsWritable(ResolvePath(folder), reason, madeFileThere))
        return true;
    if (why)
        *why = Utf8ToWide(reason);
    return false;
}

void RemoveAbandonedTemporaries(const std::wstring& projectFile)
{
    const std::string file = ResolvePath(projectFile);
    const size_t slash = file.rfind('/');
    // For "/data/house.tovra" the folder is "/data" and the base name below "house"; a path
    // without '/' means the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    const std::string base = WideToUtf8(GetFileBaseName(projectFile));
    // Without a base name there is nothing to tell this project's temporary files from others in
    // the folder, so none are removed.
    if (base.empty())
        return;
    const int removed = platform::RemoveAbandonedTemporaries(folder, base);
    if (removed > 0)
        WriteLog(L"WARNING - {} temporary files that an interrupted run left beside {} were removed", removed,
                 projectFile);
}
