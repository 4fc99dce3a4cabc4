// Runs the outside hull program on the points a model wrote and tells whether it made the hull.

#include "core/HullProgram.h"

#include "core/FilePaths.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/Processes.h"

#include <vector>

std::string& QhullProgram()
{
    static std::string program = "qhull";
    return program;
}

bool RunQhull(const std::wstring& params, const std::wstring& workDir)
{
    // Triangulated facets ("Qt") listed as vertex indices ("i"), read from qhull.in ("TI") and
    // written to the hull file ("TO"): the same files the hull loader expects.
    const std::vector<std::string> args = {QhullProgram(), "Qt", "i", "TI", "qhull.in", "TO",
                                           ResolvePath(params)};
    platform::ProcessResult r = platform::RunProcess(QhullProgram(), args, ResolvePath(workDir), kQhullTimeoutMs);
    if (!r.started) {
        WriteLog(L"ERROR - ShellExecuteExWait : %s - %s", Utf8ToWide(QhullProgram()).c_str(), params.c_str());
        return false;
    }
    if (r.timedOut) {
        WriteLog(L"ERROR - RunQhull : %s did not end within %ld ms and was stopped",
                 Utf8ToWide(QhullProgram()).c_str(), kQhullTimeoutMs);
        return false;
    }
    if (r.exitCode != 0) {
        WriteLog(L"ERROR - RunQhull : %s - %s ended with status %d", Utf8ToWide(QhullProgram()).c_str(),
                 params.c_str(), r.exitCode);
        return false;
    }
    return true;
}
