#pragma once
// Other programs run by this one.
// Narrow strings here are file-system paths in the platform's encoding (UTF-8); callers convert
// from wide text.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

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

}  // namespace platform
