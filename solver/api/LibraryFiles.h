#pragma once
// Where the library's files lie: the folder of the program that loaded the library and the path
// prefix every file name is built from.

#include <string>

namespace dravix
{

// Folder of the running program (from /proc/self/exe), ending with '/'; empty when the path of
// the program cannot be read. Set once when the library is loaded; tests may replace it.
std::wstring& HostFolder();
// The argument of InitSolver.
std::wstring& PathPrefix();
// Where a file named name (built from the prefix) is made first: in the host folder, or, when the
// prefix is a full path (the host's folder for such files lies elsewhere), the name itself.
std::wstring HostPath(const std::wstring& name);

} // namespace dravix
