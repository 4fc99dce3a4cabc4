#pragma once
// Whole files read and written: a file read at once, a file written as a whole (a temporary file
// renamed over the old one, see platform::ReplacingFile) with its failure written to the log, the
// temporary files a killed writer left beside a project, and a temporary file of its own. Paths
// follow the rules of core/FilePaths.h.

#include "platform/Files.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// Raised by callers that turn a failed write into an exception.
class FileException : public std::runtime_error {
public:
    explicit FileException(const std::string& what) : std::runtime_error(what) {}
};

// A new empty file of its own in the system's temporary folder, named prefix + six random
// characters + suffix, for a file that a library writes by name and the program reads back; removed
// with the object. path is "" when none could be made.
class TemporaryFile {
public:
    TemporaryFile(const std::wstring& prefix, const std::wstring& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// A new empty folder of its own in the system's temporary folder, named prefix + six random
// characters, for files the program makes only to read them back at once (the pictures of a
// report); removed with everything in it when the object goes. Path() ends with '/', "" when none
// could be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::wstring& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// The whole file; false when it cannot be opened, is empty or is read short.
bool ReadFileBytes(std::vector<unsigned char>& out, const std::wstring& path);
// ReadFileBytes decoded as UTF-8 (a byte-order mark stays as U+FEFF).
bool ReadTextFile(const std::wstring& path, std::wstring& out);
// ReadFileBytes into a narrow text, unchanged.
bool ReadFileToStringA(std::string& out, const std::wstring& path);
// Starts writing the whole file path through file (see platform::ReplacingFile: a temporary file
// renamed over the old one on Commit). False, with error naming the file, when it cannot be
// created.
bool OpenReplacingFile(const std::wstring& path, platform::ReplacingFile& file, std::wstring* error = nullptr);
// Writes the whole file that way. False when anything fails (nothing thrown): the old file is then
// as it was, and error (when given) names the file and the cause.
// How a written file is made to last. Durable (the default): synced with its folder, so that a
// power cut leaves the old file or the new one. Scratch: a run's own side file, rewritten by every
// run and read only while it lasts: replaced the same way, without the syncs.
enum class WriteDurability { Durable, Scratch };
bool WriteFileBytes(const std::wstring& path, const void* bytes, size_t count, std::wstring* error = nullptr,
                    WriteDurability durability = WriteDurability::Durable);
bool WriteStringToFile(const std::wstring& path, const std::string& text, std::wstring* error = nullptr);
// Writes a copy of the file from into path, that way, a piece at a time (a large file is never
// held whole). False when from cannot be read or path cannot be written (error names which).
bool CopyFileBytes(const std::wstring& from, const std::wstring& path, std::wstring* error = nullptr,
                   WriteDurability durability = WriteDurability::Durable);
// The same from source, the file from already open for reading (a caller that opened it to see
// whether it can be read copies it without opening it again), from where it stands.
bool CopyFileBytes(platform::File& source, const std::wstring& from, const std::wstring& path,
                   std::wstring* error = nullptr, WriteDurability durability = WriteDurability::Durable);
// True when a file can be created in the folder; false with the system's reason in why.
// madeFileThere: the caller made the folder and a file in it (see platform::FolderIsWritable).
bool FolderIsWritable(const std::wstring& folder, std::wstring* why = nullptr, bool madeFileThere = false);
// Removes the temporary files that writes of the project's outputs (the project, its per-case
// documents and result files, all named after it) left beside it when their process was killed;
// the temporary file of a write still in progress is held by its writer and stays.
void RemoveAbandonedTemporaries(const std::wstring& projectFile);
