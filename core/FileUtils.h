#pragma once
// Whole-file input and output and the few path manipulations of the program.
//
// Relative paths are looked for under the program folder (AppFolder) as well as as given; the order
// differs between functions and is part of their behaviour. Paths may use '\' separators (as the
// data files and settings write them); they are converted, and each component is matched without
// regard to case when the exact spelling does not exist.

#include "platform/Platform.h"

#include <cstdint>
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

// '\' separators become '/'.
std::wstring NormalizePath(const std::wstring& path);
// True for paths that must never be prefixed with the program folder ('/...' or a drive letter).
bool IsAbsolutePath(const std::wstring& path);
// The native path for path: separators converted and, where the exact spelling of a component does
// not exist, the first entry of its folder that matches without regard to case. Components that
// match nothing are kept as written (so a file about to be created keeps its name).
std::string ResolvePath(const std::wstring& path);
// The current folder as the shell shows it: $PWD when it names the current folder (a path through
// a link stays as the user typed it), else the system's path of it; "" when it cannot be read.
// Without a trailing '/'.
std::wstring CurrentFolderPath();
// A path given by the user (on the command line, by a file manager) as every Linux program takes
// it: an absolute path as it is, a relative one under the current folder. Never the program folder:
// that rule is for the program's own data files.
std::wstring AbsolutePathFromCurrentFolder(const std::wstring& path);
// path when it is absolute (or either is empty), else folder + '/' + path, without leading "./".
std::wstring PathUnderFolder(const std::wstring& path, const std::wstring& folder);
// AppFolder + path; empty for absolute paths.
std::wstring AppFolderPath(const std::wstring& path);

// True when path (as given, then under the program folder) is an existing file; folders do not
// count. lastWriteTime receives the last-write time (100-ns units since 1601, UTC).
bool FileExists(const std::wstring& path, uint64_t* lastWriteTime = nullptr);
// True when the path as given exists (file or folder).
bool PathExists(const std::wstring& path);
// Program folder first (unless the path is absolute or holds ':'), then the path as given.
bool OpenFileForRead(const std::wstring& path, platform::File& file);
// The whole file; false when it cannot be opened, is empty or is read short.
bool ReadFileBytes(std::vector<unsigned char>& out, const std::wstring& path);
// ReadFileBytes decoded as UTF-8 (a byte-order mark stays as U+FEFF).
bool ReadTextFile(const std::wstring& path, std::wstring& out);
// ReadFileBytes into a narrow text, unchanged.
bool ReadFileToStringA(std::string& out, const std::wstring& path);
// Program folder first, then the path as given. Created anew; other writers refused.
bool OpenFileForWrite(const std::wstring& path, platform::File& file);
// The file every writer of the program writes for path: a relative path goes under the program
// folder when that folder exists there, else it is taken as given.
std::string WriteTargetPath(const std::wstring& path);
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
// The path of a file beside a project: projectPath with its ".tovra" extension replaced by
// replacement ("-CALC.json", "_1.tovra", ".log"), or projectPath + replacement when it does not end
// in ".tovra". Only the extension: a folder named "x.tovra" on the way is kept as it is.
std::wstring ProjectOutputPath(const std::wstring& projectPath, const std::wstring& replacement);
// True when a file can be created in the folder; false with the system's reason in why.
bool FolderIsWritable(const std::wstring& folder, std::wstring* why = nullptr);
// Removes the temporary files that writes of the project's outputs (the project, its per-case
// documents and result files, all named after it) left beside it when their process was killed;
// the temporary file of a write still in progress is held by its writer and stays.
void RemoveAbandonedTemporaries(const std::wstring& projectFile);
// The text between the last separator and the last '.' of the file part.
std::wstring GetFileBaseName(const std::wstring& path);
// The text after the last '.' of the file part, upper-cased; "" without a '.'.
std::wstring GetFileExtUpper(const std::wstring& path);

// The hull program and its time limit.
constexpr long kQhullTimeoutMs = 3000;
// Starts the hull program in workDir: it reads "qhull.in" there and writes the triangulated convex
// hull (facet count, then three 0-based point indices per facet) to the file named by params.
// Waits at most 3000 ms; a program still running then is ended and the result is false, as is a
// program that could not be started or failed.
bool RunQhull(const std::wstring& params, const std::wstring& workDir);
// The program RunQhull starts ("qhull" on the PATH unless changed, for tests).
std::string& QhullProgram();
