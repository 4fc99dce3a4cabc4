// Other programs run by this one: started hidden and waited for with a time limit, started and
// reaped later, started detached, or this process replaced by another.

#include "platform/Processes.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {

namespace {
// Starts the child with its standard streams on /dev/null; returns its pid, or -1 with error set.
pid_t spawnChild(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                 std::string& error, const std::string& errorPath = std::string())
{
    std::vector<std::string> argStore = args;
    if (argStore.empty())
        argStore.push_back(program);
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errorPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    return pid;
}
}  // namespace

StartedProcess::StartedProcess(StartedProcess&& other) noexcept
    : pid(other.pid), endFd(other.endFd), startTick(other.startTick), error(std::move(other.error))
{
    other.pid = -1;
    other.endFd = -1;
}

StartedProcess& StartedProcess::operator=(StartedProcess&& other) noexcept
{
    if (this != &other) {
        StartedProcess ours(std::move(*this)); // ended on leaving, as a destroyed one is
        pid = std::exchange(other.pid, -1);
        endFd = std::exchange(other.endFd, -1);
        startTick = other.startTick;
        error = std::move(other.error);
    }
    return *this;
}

StartedProcess::~StartedProcess()
{
    if (pid >= 0) {
        ProcessResult ignored;
        EndProcess(*this, ignored);
    }
    if (endFd >= 0)
        ::close(endFd);
}

StartedProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workDir, const std::string& errorPath)
{
    StartedProcess process;
    process.pid = spawnChild(program, args, workDir, process.error, errorPath);
    if (process.pid < 0)
        return process;
    process.startTick = TickCount();
    // Woken when the child ends (a process file descriptor becomes readable), so a short run costs
    // its own time and no polling interval; without process descriptors (a kernel before 5.3) the
    // child is polled.
    process.endFd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
    return process;
}

namespace {
// Lets go of a process that was reaped (or is no child of this process).
void forget(StartedProcess& process)
{
    process.pid = -1;
    if (process.endFd >= 0)
        ::close(process.endFd), process.endFd = -1;
}

void reaped(StartedProcess& process, ProcessResult& result, int status, bool timedOut)
{
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
    result.timedOut = timedOut;
    // posix_spawnp reports a missing program only through the child's exit status 127.
    result.started = !(result.exitCode == 127 && !result.timedOut);
    if (!result.started)
        result.error = "program could not be executed";
    result.finished = result.started && !result.timedOut;
    forget(process);
}
}  // namespace

bool ReapProcess(StartedProcess& process, ProcessResult& result)
{
    if (process.pid < 0) {
        result = ProcessResult();
        result.error = process.error;
        return true;
    }
    int status = 0;
    pid_t w = 0;
    while ((w = waitpid(process.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (w == 0)
        return false;
    result = ProcessResult();
    if (w < 0) {
        // Not a child of this process (any more): nothing can be said of its end.
        result.error = std::strerror(errno);
        forget(process);
        return true;
    }
    reaped(process, result, status, false);
    return true;
}

void EndProcess(StartedProcess& process, ProcessResult& result)
{
    if (process.pid < 0) {
        ReapProcess(process, result);
        return;
    }
    result = ProcessResult();
    kill(process.pid, SIGKILL);
    int status = 0;
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped(process, result, status, true);
}

void WaitForProcesses(const std::vector<const StartedProcess*>& processes, long timeoutMs)
{
    std::vector<pollfd> ends;
    for (const StartedProcess* p : processes) {
        if (!p || p->pid < 0)
            return; // one has already ended
        if (p->endFd < 0) {
            // Without a descriptor to wait on, the children are looked at again shortly.
            const long ms = timeoutMs < 0 ? 5 : std::min(5L, timeoutMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        ends.push_back({p->endFd, POLLIN, 0});
    }
    if (ends.empty())
        return;
    const int ms = timeoutMs < 0 ? -1 : static_cast<int>(std::min<long>(INT32_MAX, timeoutMs));
    if (::poll(ends.data(), ends.size(), ms) < 0 && errno != EINTR) {
        // The descriptors cannot be waited on: a short pause before the children are looked at.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? 5 : std::min(ms, 5)));
    }
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, long timeoutMs, const std::string& errorPath)
{
    ProcessResult result;
    StartedProcess process = StartProcess(program, args, workDir, errorPath);
    if (process.pid < 0) {
        result.error = process.error;
        return result;
    }
    for (;;) {
        if (ReapProcess(process, result))
            return result;
        long remaining = -1;
        if (timeoutMs >= 0) {
            remaining = std::max(0L, timeoutMs - static_cast<long>(TickCount() - process.startTick));
            if (remaining == 0) {
                EndProcess(process, result);
                return result;
            }
        }
        WaitForProcesses({&process}, remaining);
    }
}

bool StartDetached(const std::string& program, const std::vector<std::string>& args)
{
    std::string error;
    pid_t pid = spawnChild(program, args, "", error);
    if (pid < 0)
        return false;
    // Reap the child whenever it ends, so that no zombie is left behind.
    std::thread([pid]() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::string ReplaceProcess(const std::string& program, const std::vector<std::string>& args)
{
    if (program.find('/') == std::string::npos)
        return "not a path: " + program;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return program + ": " + std::strerror(errno);
}

}  // namespace platform
