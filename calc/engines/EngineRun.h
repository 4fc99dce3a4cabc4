#pragma once
// Starting the two engine programs that lie in the program folder: the simulation engine
// "TovraEng" and the equation engine "TovraEq". Each is started without a shell, with the exchange
// file as its one argument and the program folder as its working folder, and awaited up to its
// time limit. An engine that cannot be started, that is still running at its limit (it is then
// ended), or that ends with a status other than 0 fails the run: its exchange file must not be
// read as results. The exchange files themselves lie where core/RunFolder.h says (ExchangeBase,
// ExchangeFolder), never in the program folder. What an engine says on standard error is kept
// while it runs (in a file of the system's temporary folder) to tell a file it could not write.

#include "core/FileUtils.h"
#include "platform/Platform.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// How many equation-engine runs may go at once: 0 (the default) takes four, whatever the
// processors; 1 runs them one after the other. Changeable for tests.
int& EquationEngineRunsAtOnce();

// Longest waits in milliseconds: 5 hours for a simulation, 10 seconds for a month of the equation
// plant. Changeable for tests.
long& SimEngineTimeoutMs();
long& EquationEngineTimeoutMs();

// The engines' program names in the program folder.
extern const wchar_t* const kSimEngineProgram;      // "TovraEng"
extern const wchar_t* const kEquationEngineProgram; // "TovraEq"

// How an engine's run failed, for the sentence the designer reads (the error text, with paths,
// goes to the log).
struct EngineRunFailure {
    enum Kind {
        None,       // it ran to its end with status 0
        NotStarted, // the program is missing or could not be started
        TimedOut,   // it was still running at its time limit and was ended
        ExitStatus, // it ended with a status other than 0 (status)
    } kind = None;
    int status = 0;
    // An engine that ended with a status because the system refused to write its file (a full
    // disk): its words, "cannot write <file>: <system's reason>"; "" otherwise.
    std::wstring writeFault;
};

// Runs program (a name in the program folder appFolder, which is also its working folder) on file
// (passed unchanged as one argument). True
// when it ran to its end with status 0; otherwise false with error saying what happened (missing
// program, start failure, time limit, exit status) and failure (when given) its kind.
bool RunEngine(const std::wstring& appFolder, const std::wstring& program, const std::wstring& file, long timeoutMs,
               std::wstring& error, EngineRunFailure* failure = nullptr);
bool RunSimEngine(const std::wstring& appFolder, const std::wstring& file, std::wstring& error,
                  EngineRunFailure* failure = nullptr);
bool RunEquationEngine(const std::wstring& appFolder, const std::wstring& file, std::wstring& error);

// The sentence for the designer of a failed run, in the program's language and without a path
// (the engine stopped on a formula is said by the caller, which read the formula). A file the
// engine could not write (failure.writeFault) is a fault of the machine: reported as such
// (ExchangeFileFault, core/RunFolder.h) and said with its cause first and the file.
std::wstring EngineFailureMessage(const EngineRunFailure& failure);

// Runs of one engine on a numbered series of exchange files that do not depend on each other's
// results: each file is started as soon as it is handed over, up to `atOnce` runs at a time (0 or
// less: four), in the order handed over, and its outcome is taken by
// its number. Each run is RunEngine's own (same time limit, same error text). Stop() or destroying
// the series drops the runs not yet started (they fail saying so) and waits for the ones running.
// The calling thread starts the programs and awaits them (Start, Wait and Stop start the runs
// that have room as earlier ones end): no threads of its own, whose setting up and ending cost
// more than a run's arithmetic. One thread uses a series.
class EngineRunSeries
{
  public:
    // program is a name in the program folder appFolder.
    EngineRunSeries(std::wstring appFolder, std::wstring program, long timeoutMs, int atOnce);
    ~EngineRunSeries();
    EngineRunSeries(const EngineRunSeries&) = delete;
    EngineRunSeries& operator=(const EngineRunSeries&) = delete;

    // Queues run number index (0, 1, ... in order) on file, started at once when there is room;
    // after Stop() the run fails at once.
    void Start(int index, const std::wstring& file);
    // Waits for run index (started before) to end: RunEngine's answer, error and failure.
    bool Wait(int index, std::wstring& error, EngineRunFailure* failure = nullptr);
    // Whether run index has ended (its outcome then comes from Wait at once); starts what has room.
    bool Ended(int index);
    // Waits until some run ends or reaches its time limit (at once when none runs).
    void AwaitAnyEnd();
    // Drops the runs not started yet and waits for the running ones to end.
    void Stop();

  private:
    struct Run {
        std::wstring file;
        bool done = false;
        bool ok = false;
        std::wstring error;
        EngineRunFailure failure;
    };
    struct Running {
        int index = 0;
        std::wstring programPath;
        platform::StartedProcess process;
        std::unique_ptr<TemporaryFile> errors; // the engine's standard error
    };
    // Starts queued runs while fewer than atOnce run.
    void startWaiting();
    // Takes the outcome of every run that has ended.
    void reapEnded();
    // Records the outcome of m_running[at] and forgets it.
    void finish(size_t at, const platform::ProcessResult& result);

    std::wstring m_appFolder;
    std::wstring m_program;
    long m_timeoutMs;
    size_t m_atOnce;
    std::vector<Run> m_runs;
    std::deque<int> m_waiting;
    std::vector<Running> m_running;
    bool m_closing = false;
};
