#pragma once
// The paths of the program's files and files opened by them.
//
// Relative paths are looked for under the program folder (AppFolder) as well as as given; the order
// differs between functions and is part of their behaviour. Paths may use '\' separators (as the
// data files and settings write them); they are converted, and each component is matched without
// regard to case when the exact spelling does not exist.

#include "platform/Files.h"

#include <cstdint>
#include <string>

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
// Program folder first, then the path as given. Created anew; other writers refused.
bool OpenFileForWrite(const std::wstring& path, platform::File& file);
// The file every writer of the program writes for path: a relative path goes under the program
// folder when that folder exists there, else it is taken as given.
std::string WriteTargetPath(const std::wstring& path);
// The path of a file beside a project: projectPath with its ".tovra" extension replaced by
// replacement ("-CALC.json", "_1.tovra", ".log"), or projectPath + replacement when it does not end
// in ".tovra". Only the extension: a folder named "x.tovra" on the way is kept as it is.
std::wstring ProjectOutputPath(const std::wstring& projectPath, const std::wstring& replacement);
// The text between the last separator and the last '.' of the file part.
std::wstring GetFileBaseName(const std::wstring& path);
// The text after the last '.' of the file part, upper-cased; "" without a '.'.
std::wstring GetFileExtUpper(const std::wstring& path);
