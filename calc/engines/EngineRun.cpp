// Starting the engine programs.

#include "calc/engines/EngineRun.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/texts/CalculationFailedEngineDidNotFinish.h"
#include "core/texts/CalculationFailedEngineDidNotStart.h"
#include "core/texts/CalculationFailedEngineStopped.h"
#include "platform/Platform.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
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

namespace
{
// Equation-engine runs at once unless asked otherwise (see EngineRunSeries).
constexpr int kDefaultEngineRunsAtOnce = 4;
} // namespace

long& EquationEngineTimeoutMs()
{
    static long limit = 10000;
    return limit;
}

namespace
{

// The engine program's full path, or false with the error when it is missing.
bool engineProgram(const std::wstring& appFolder, const std::wstring& program, std::wstring& programPath,
                   std::wstring& error)
{
    programPath = appFolder + program;
    const platform::FileInfo info = platform::Stat(WideToUtf8(programPath));
    if (!info.exists || info.isDirectory) {
        error = L"the engine " + programPath + L" is missing";
        return false;
    }
    return true;
}

// A file of the system's temporary folder for an engine's standard error (not beside the exchange
// file: on a full disk that is the one place it could not be written).
std::unique_ptr<TemporaryFile> errorsFile()
{
    return std::make_unique<TemporaryFile>(L"tovra-engine-", L".err");
}

// The engine's words for a file the system refused to write ("cannot write <file>: <reason>"),
// from its standard error; "" when it said none.
std::wstring writeFaultOf(const TemporaryFile* errors)
{
    std::string text;
    if (!errors || errors->Path().empty() || !ReadFileToStringA(text, errors->Path()))
        return std::wstring();
    const size_t at = text.find("cannot write ");
    if (at == std::string::npos)
        return std::wstring();
    const size_t end = text.find('\n', at);
    return Utf8ToWide(text.substr(at, end == std::string::npos ? end : end - at));
}

// What an engine's run came to: true when it ran to its end with status 0, else the error and the
// kind of failure. errors: what it said on standard error (null when not kept).
bool engineOutcome(const std::wstring& program, const std::wstring& programPath, const std::wstring& file,
                   long timeoutMs, const platform::ProcessResult& run, std::wstring& error, EngineRunFailure& failure,
                   const TemporaryFile* errors)
{
    failure = EngineRunFailure();
    if (!run.started) {
        error = L"the engine " + programPath + L" cannot be started: " + Utf8ToWide(run.error);
        failure.kind = EngineRunFailure::NotStarted;
        return false;
    }
    if (run.timedOut || !run.finished) {
        error = L"the engine " + program + L" did not finish within " + FormatInt(static_cast<int>(timeoutMs)) +
                L" ms and was ended";
        failure.kind = EngineRunFailure::TimedOut;
        return false;
    }
    if (run.exitCode != 0) {
        failure = {EngineRunFailure::ExitStatus, run.exitCode, writeFaultOf(errors)};
        // A file the system refused (a full disk) first: that, not the status, is why it stopped.
        if (!failure.writeFault.empty())
            error = L"the engine " + program + L" could not write its results into " + file + L": " +
                    failure.writeFault + L" (it ended with status " + FormatInt(run.exitCode) + L")";
        else
            error = L"the engine " + program + L" ended with status " + FormatInt(run.exitCode) + L" on " + file;
        return false;
    }
    return true;
}

// Why a run dropped by EngineRunSeries::Stop failed.
std::wstring droppedRun(const std::wstring& program, const std::wstring& file)
{
    return L"the engine " + program + L" was not started on " + file + L": the runs were stopped";
}

} // namespace

bool RunEngine(const std::wstring& appFolder, const std::wstring& program, const std::wstring& file, long timeoutMs,
               std::wstring& error, EngineRunFailure* failure)
{
    EngineRunFailure outcome;
    std::wstring programPath;
    bool ok = false;
    if (!engineProgram(appFolder, program, programPath, error)) {
        outcome.kind = EngineRunFailure::NotStarted;
    } else {
        const std::string native = WideToUtf8(programPath);
        const std::unique_ptr<TemporaryFile> errors = errorsFile();
        const platform::ProcessResult run =
            platform::RunProcess(native, {native, WideToUtf8(file)}, WideToUtf8(appFolder), timeoutMs,
                                 errors->Path().empty() ? std::string() : WideToUtf8(errors->Path()));
        ok = engineOutcome(program, programPath, file, timeoutMs, run, error, outcome, errors.get());
    }
    if (failure)
        *failure = outcome;
    return ok;
}

bool RunSimEngine(const std::wstring& appFolder, const std::wstring& file, std::wstring& error, EngineRunFailure* failure)
{
    return RunEngine(appFolder, kSimEngineProgram, file, SimEngineTimeoutMs(), error, failure);
}

std::wstring EngineFailureMessage(const EngineRunFailure& failure)
{
    switch (failure.kind) {
    case EngineRunFailure::NotStarted:
        return GetLanguageString(txt::CalculationFailedEngineDidNotStart);
    case EngineRunFailure::TimedOut:
        return GetLanguageString(txt::CalculationFailedEngineDidNotFinish);
    case EngineRunFailure::ExitStatus:
        if (!failure.writeFault.empty()) {
            // "cannot write <file>: <reason>"
            const std::wstring& fault = failure.writeFault;
            const size_t from = std::wstring(L"cannot write ").size(), colon = fault.rfind(L": ");
            const std::wstring file =
                colon != std::wstring::npos && colon > from ? fault.substr(from, colon - from) : fault;
            return ExchangeFileFault(L"the calculation engine's results", file, fault);
        }
        return FormatLanguageText(GetLanguageString(txt::CalculationFailedEngineStopped), {failure.status});
    case EngineRunFailure::None:
        break;
    }
    return std::wstring();
}

bool RunEquationEngine(const std::wstring& appFolder, const std::wstring& file, std::wstring& error)
{
    return RunEngine(appFolder, kEquationEngineProgram, file, EquationEngineTimeoutMs(), error);
}

EngineRunSeries::EngineRunSeries(std::wstring appFolder, std::wstring program, long timeoutMs, int atOnce)
    : m_appFolder(std::move(appFolder)), m_program(std::move(program)), m_timeoutMs(timeoutMs)
{
    // An engine run costs the system's setting up and tearing down of a process more than its
    // arithmetic, and that scales poorly beyond a few at once: on eight processors, four at once
    // went fastest and eight at once was slower than four. On two processors four at once go
    // fastest as well (one at a time took half as long again): a run's start and end wait on the
    // system more than they compute, and those waits overlap.
    if (atOnce <= 0)
        atOnce = kDefaultEngineRunsAtOnce;
    m_atOnce = static_cast<size_t>(std::max(atOnce, 1));
}

EngineRunSeries::~EngineRunSeries()
{
    Stop();
    for (std::thread& thread : m_threads)
        thread.join();
}

EngineRunSeries::Run& EngineRunSeries::run(int index)
{
    while (m_runs.size() <= static_cast<size_t>(index))
        m_runs.push_back(std::make_unique<Run>());
    return *m_runs[static_cast<size_t>(index)];
}

void EngineRunSeries::handOver(int index)
{
    ++m_busy;
    m_ready.push_back(index);
    // A thread for it when none waits for a run (never more threads than runs at once).
    if (m_idle == 0 && m_threads.size() < m_atOnce) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error& e) {
            // The system gives no thread: with none to take it, the run cannot start.
            if (m_threads.empty()) {
                m_ready.pop_back();
                --m_busy;
                Run& refused = run(index);
                refused.done = true;
                refused.error = L"the engine " + m_program + L" cannot be started on " + refused.file + L": " +
                                Utf8ToWide(e.what());
                refused.failure.kind = EngineRunFailure::NotStarted;
                ++m_ends;
            }
        }
    }
    m_changed.notify_all();
}

void EngineRunSeries::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        ++m_idle;
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_closing; });
        --m_idle;
        if (m_ready.empty())
            return; // closing, nothing left to run
        const int index = m_ready.front();
        m_ready.pop_front();
        const std::wstring file = run(index).file;
        lock.unlock();
        std::wstring error;
        EngineRunFailure failure;
        const bool ok = RunEngine(m_appFolder, m_program, file, m_timeoutMs, error, &failure);
        lock.lock();
        Run& done = run(index);
        done.ok = ok;
        done.error = std::move(error);
        done.failure = failure;
        done.done = true;
        --m_busy;
        ++m_ends;
        // Its room goes to the next run handed over.
        if (!m_closing && !m_waiting.empty()) {
            const int next = m_waiting.front();
            m_waiting.pop_front();
            handOver(next);
        }
        m_changed.notify_all();
    }
}

void EngineRunSeries::Stop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_closing = true;
    for (const int index : m_waiting) {
        Run& dropped = run(index);
        dropped.done = true;
        dropped.error = droppedRun(m_program, dropped.file);
        dropped.failure.kind = EngineRunFailure::NotStarted;
    }
    m_waiting.clear();
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_busy == 0; });
}

void EngineRunSeries::Start(int index, const std::wstring& file)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Run& started = run(index);
    started.file = file;
    if (m_closing) {
        started.done = true;
        started.error = droppedRun(m_program, file);
        started.failure.kind = EngineRunFailure::NotStarted;
        return;
    }
    if (m_busy < m_atOnce)
        handOver(index);
    else
        m_waiting.push_back(index);
}

bool EngineRunSeries::Wait(int index, std::wstring& error, EngineRunFailure* failure)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Run& awaited = run(index);
    m_changed.wait(lock, [&awaited] { return awaited.done; });
    error = awaited.error;
    if (failure)
        *failure = awaited.failure;
    return awaited.ok;
}

bool EngineRunSeries::Ended(int index)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return index >= 0 && static_cast<size_t>(index) < m_runs.size() && m_runs[static_cast<size_t>(index)]->done;
}

void EngineRunSeries::AwaitAnyEnd()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_busy == 0)
        return;
    const unsigned ends = m_ends;
    m_changed.wait(lock, [this, ends] { return m_ends != ends || m_busy == 0; });
}
