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
#include <cstddef>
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

// Starts the engine on file in the program folder (see engineProgram for the path), its standard
// error into errors when there is one.
platform::StartedProcess startEngine(const std::wstring& appFolder, const std::wstring& programPath,
                                     const std::wstring& file, const TemporaryFile* errors)
{
    const std::string native = WideToUtf8(programPath);
    return platform::StartProcess(native, {native, WideToUtf8(file)}, WideToUtf8(appFolder),
                                  errors && !errors->Path().empty() ? WideToUtf8(errors->Path()) : std::string());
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
    m_closing = true;
    for (const int index : m_waiting) {
        Run& run = m_runs[static_cast<size_t>(index)];
        run.done = true;
        run.error = droppedRun(m_program, run.file);
        run.failure.kind = EngineRunFailure::NotStarted;
    }
    m_waiting.clear();
    while (!m_running.empty())
        AwaitAnyEnd();
}

void EngineRunSeries::Start(int index, const std::wstring& file)
{
    if (m_runs.size() <= static_cast<size_t>(index))
        m_runs.resize(static_cast<size_t>(index) + 1);
    Run& run = m_runs[static_cast<size_t>(index)];
    run.file = file;
    if (m_closing) {
        run.done = true;
        run.error = droppedRun(m_program, file);
        run.failure.kind = EngineRunFailure::NotStarted;
        return;
    }
    m_waiting.push_back(index);
    // Runs that ended meanwhile make room for this one.
    reapEnded();
    startWaiting();
}

bool EngineRunSeries::Wait(int index, std::wstring& error, EngineRunFailure* failure)
{
    Run& run = m_runs[static_cast<size_t>(index)];
    reapEnded();
    startWaiting();
    while (!run.done)
        AwaitAnyEnd();
    error = run.error;
    if (failure)
        *failure = run.failure;
    return run.ok;
}

bool EngineRunSeries::Ended(int index)
{
    reapEnded();
    startWaiting();
    return index >= 0 && static_cast<size_t>(index) < m_runs.size() && m_runs[static_cast<size_t>(index)].done;
}

void EngineRunSeries::finish(size_t at, const platform::ProcessResult& result)
{
    Running& running = m_running[at];
    Run& run = m_runs[static_cast<size_t>(running.index)];
    run.ok = engineOutcome(m_program, running.programPath, run.file, m_timeoutMs, result, run.error, run.failure,
                           running.errors.get());
    run.done = true;
    m_running.erase(m_running.begin() + static_cast<std::ptrdiff_t>(at));
}

void EngineRunSeries::startWaiting()
{
    while (m_running.size() < m_atOnce && !m_waiting.empty()) {
        const int index = m_waiting.front();
        m_waiting.pop_front();
        Run& run = m_runs[static_cast<size_t>(index)];
        Running running;
        running.index = index;
        if (!engineProgram(m_appFolder, m_program, running.programPath, run.error)) {
            run.done = true;
            run.failure.kind = EngineRunFailure::NotStarted;
            continue;
        }
        running.errors = errorsFile();
        running.process = startEngine(m_appFolder, running.programPath, run.file, running.errors.get());
        m_running.push_back(std::move(running));
        if (m_running.back().process.pid < 0) {
            platform::ProcessResult result;
            platform::ReapProcess(m_running.back().process, result);
            finish(m_running.size() - 1, result);
        }
    }
}

void EngineRunSeries::reapEnded()
{
    for (size_t i = 0; i < m_running.size();) {
        platform::ProcessResult result;
        if (platform::ReapProcess(m_running[i].process, result))
            finish(i, result);
        else
            ++i;
    }
}

void EngineRunSeries::AwaitAnyEnd()
{
    reapEnded();
    // Runs past their time limit are ended (as RunEngine ends a run at its limit).
    long soonest = -1;
    for (size_t i = 0; i < m_running.size();) {
        platform::StartedProcess& process = m_running[i].process;
        const long left = m_timeoutMs < 0 ? -1
                                          : std::max(0L, m_timeoutMs - static_cast<long>(platform::TickCount() -
                                                                                          process.startTick));
        if (left == 0) {
            platform::ProcessResult result;
            platform::EndProcess(process, result);
            finish(i, result);
            continue;
        }
        if (left > 0 && (soonest < 0 || left < soonest))
            soonest = left;
        ++i;
    }
    if (m_running.empty()) {
        startWaiting();
        return;
    }
    std::vector<const platform::StartedProcess*> running;
    for (const Running& r : m_running)
        running.push_back(&r.process);
    platform::WaitForProcesses(running, soonest);
    reapEnded();
    startWaiting();
}
