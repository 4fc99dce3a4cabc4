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
        WriteLog(L"ERROR - ShellExecuteExWait : {} - {}", Utf8ToWide(QhullProgram()), params);
        return false;
    }
    if (r.timedOut) {
        WriteLog(L"ERROR - RunQhull : {} did not end within {} ms and was stopped",
                 Utf8ToWide(QhullProgram()), kQhullTimeoutMs);
        return false;
    }
    if (r.exitCode != 0) {
        WriteLog(L"ERROR - RunQhull : {} - {} ended with status {}", Utf8ToWide(QhullProgram()),
                 params, r.exitCode);
        return false;
    }
    return true;
}
