// Starting the engine programs.

#include "calc/engines/EngineRun.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "platform/Platform.h"

#include <algorithm>
#include <utility>

const wchar_t* const kSimEngineProgram = L"TovraEng";
const wchar_t* const kEquationEngineProgram = L"TovraEq";

long& SimEngineTimeoutMs()
{
    static long limit = 18000000;
    return limit;
}

int& EquationEngineRunsAtOnce()
{
    static int count = 0;
    return count;
}

long& EquationEngineTimeoutMs()
{
    static long limit = 10000;
    return limit;
}

std::wstring ExchangeFilePath(const std::wstring& name)
{
    const std::wstring normal = NormalizePath(name);
    return IsAbsolutePath(normal) ? normal : AppFolder() + normal;
}

bool RunEngine(const std::wstring& program, const std::wstring& file, long timeoutMs, std::wstring& error)
{
    const std::wstring programPath = AppFolder() + program;
    const platform::FileInfo info = platform::Stat(WideToUtf8(programPath));
    if (!info.exists || info.isDirectory) {
        error = L"the engine " + programPath + L" is missing";
        return false;
    }
    const std::string native = WideToUtf8(programPath);
    const platform::ProcessResult run =
        platform::RunProcess(native, {native, WideToUtf8(file)}, WideToUtf8(AppFolder()), timeoutMs);
    if (!run.started) {
        error = L"the engine " + programPath + L" cannot be started: " + Utf8ToWide(run.error);
        return false;
    }
    if (run.timedOut || !run.finished) {
        error = L"the engine " + program + L" did not finish within " + FormatInt(static_cast<int>(timeoutMs)) +
                L" ms and was ended";
        return false;
    }
    if (run.exitCode != 0) {
        error = L"the engine " + program + L" ended with status " + FormatInt(run.exitCode) + L" on " + file;
        return false;
    }
    return true;
}

bool RunSimEngine(const std::wstring& file, std::wstring& error)
{
    return RunEngine(kSimEngineProgram, file, SimEngineTimeoutMs(), error);
}

bool RunEquationEngine(const std::wstring& file, std::wstring& error)
{
    return RunEngine(kEquationEngineProgram, file, EquationEngineTimeoutMs(), error);
}

EngineRunSeries::EngineRunSeries(std::wstring program, long timeoutMs, int atOnce)
    : m_program(std::move(program)), m_timeoutMs(timeoutMs)
{
    // An engine run costs the system's setting up and tearing down of a process more than its
    // arithmetic, and that scales poorly beyond a few at once: on eight processors, four at once
    // went fastest and eight at once was slower than four.
    if (atOnce <= 0)
        atOnce = static_cast<int>(std::thread::hardware_concurrency() / 2);
    m_atOnce = static_cast<size_t>(std::max(atOnce, 1));
}

EngineRunSeries::~EngineRunSeries()
{
    Stop();
}

void EngineRunSeries::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

void EngineRunSeries::Start(int index, const std::wstring& file)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_runs.size() <= static_cast<size_t>(index))
            m_runs.resize(static_cast<size_t>(index) + 1);
        Run& run = m_runs[static_cast<size_t>(index)];
        run.file = file;
        if (m_closing) {
            run.done = true;
            run.error = L"the engine " + m_program + L" was not started on " + file + L": the runs were stopped";
            return;
        }
        m_waiting.push_back(index);
    }
    // A worker per run until the bound; the workers then take the queued runs in order. An engine
    // run waits on its child most of the time, so the workers are threads of their own.
    if (m_workers.size() < m_atOnce)
        m_workers.emplace_back([this] { work(); });
    else
        m_changed.notify_all();
}

bool EngineRunSeries::Wait(int index, std::wstring& error)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_runs[static_cast<size_t>(index)].done; });
    const Run& run = m_runs[static_cast<size_t>(index)];
    error = run.error;
    return run.ok;
}

void EngineRunSeries::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_closing || !m_waiting.empty(); });
        if (m_waiting.empty())
            return;
        const int index = m_waiting.front();
        m_waiting.pop_front();
        const std::wstring file = m_runs[static_cast<size_t>(index)].file;
        lock.unlock();
        std::wstring error;
        const bool ok = RunEngine(m_program, file, m_timeoutMs, error);
        lock.lock();
        Run& run = m_runs[static_cast<size_t>(index)];
        run.ok = ok;
        run.error = std::move(error);
        run.done = true;
        m_changed.notify_all();
    }
}
