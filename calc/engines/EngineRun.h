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

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
// less: four), in the order handed over, and its outcome is taken by its number. Each run is
// RunEngine's own (same time limit, same error text). Stop() or destroying the series drops the
// runs not yet started (they fail saying so) and waits for the ones running.
// The runs are started and awaited by threads of the series, one a run at a time: starting a
// program holds the thread that starts it until the new process runs, which on a busy machine
// takes some milliseconds a start, and the caller meanwhile makes the next files. One thread uses
// a series.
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
    // Whether run index has ended (its outcome then comes from Wait at once).
    bool Ended(int index);
    // Waits until some run ends (at once when none runs).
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
    // A thread of the series: runs the runs handed to it until the series closes.
    void work();
    // The run numbered index, made when first named (m_lock held).
    Run& run(int index);
    // Gives a run that has room to a thread (m_lock held).
    void handOver(int index);

    std::wstring m_appFolder;
    std::wstring m_program;
    long m_timeoutMs;
    size_t m_atOnce;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Run>> m_runs;
    std::deque<int> m_waiting; // handed over, no room yet
    std::deque<int> m_ready;   // with room, not yet taken by a thread
    size_t m_busy = 0;         // runs with room, not ended
    size_t m_idle = 0;         // threads waiting for a run
    unsigned m_ends = 0;       // runs ended so far
    std::vector<std::thread> m_threads;
    bool m_closing = false;
};
