#pragma once
// The run's text log and the error messages shown to the user.
//
// One log per run, opened once at start-up and kept open to the end. Lines are written in the
// 8-bit code page (characters above U+00FF as '?') and end with CR LF; each line is flushed at once.
// There is no time stamp or level column: callers put "ERROR", "WARNING - " ... into the text.
// The language texts the messages are made of come with it (core/LanguageText.h).

#include "core/LanguageText.h"
#include "core/Strings.h"

#include <fmt/xchar.h>

#include <string>
#include <vector>

// Opens the interactive log "Log.<computer>.<user>.<n>.txt", n = 0..254 in upper-case hexadecimal,
// the first name that can be opened for writing (program folder first, then as given). A name held
// open by another running instance is skipped. Always returns 1; the log stays closed when every
// name fails.
int OpenLogFile();
// Opens the log with the given name (program folder first, then as given); false when it fails,
// with heldByAnother set when another process (another run of the same project) holds it open.
bool OpenLogFileNamed(const std::wstring& name, bool* heldByAnother = nullptr);
// Closes the log (at process end; tests use it to start again).
void CloseLogFile();
bool IsLogOpen();
// Full path of the open log; empty when closed.
std::wstring GetLogFilePath();
// File title of the open log (its name without folder), or "1" when the log is not open.
std::wstring GetLogFileName();
// Descriptor of the open log, -1 when closed (for the fault handler).
int LogFileDescriptor();

// The lines written to the log while it lives (the innermost of nested captures gets them), so a
// caller can tell why a step it called failed.
class LogLineCapture
{
  public:
    LogLineCapture();
    ~LogLineCapture();
    LogLineCapture(const LogLineCapture&) = delete;
    LogLineCapture& operator=(const LogLineCapture&) = delete;

    // The last line that reports a problem ("ERROR", "Errore" or "WARNING" in it), trimmed; ""
    // when none.
    std::wstring LastProblem() const;
    std::vector<std::wstring> lines;

  private:
    LogLineCapture* m_outer;
};

// One ready line. Nothing happens while LogMuted is set.
void WriteLogText(const std::wstring& text);
// Ready lines written together: each as WriteLogText writes it (captured, and in the file in this
// order), all of them in one write to the file. For a table a step writes at once.
void WriteLogLines(const std::vector<std::wstring>& lines);
// True while a line written now reaches the log: it is open and LogMuted is not set.
bool LogWritable();
// One line from an fmt format, checked when it compiles; the arguments print as printf printed
// them (see PrintfArg). Nothing happens (nothing is formatted) while the log is closed or LogMuted
// is set. A ready text goes through WriteLogText.
template <typename... Args> void WriteLog(fmt::wformat_string<PrintfArg<Args>...> format, Args&&... args)
{
    if (LogWritable())
        WriteLogText(fmt::format(format, static_cast<PrintfArg<Args>>(args)...));
}

// FormatLanguageString(id, args) shown with ShowError; an empty result shows
// nothing.
void ShowErrorByIdArgs(int id, const std::vector<LanguageArg>& args);
template <typename... Args> void ShowErrorById(int id, const Args&... args)
{
    ShowErrorByIdArgs(id, std::vector<LanguageArg>{LanguageArg(args)...});
}
// While the log is open: the line ": " + text, then (unless BatchMode) an error message box with an
// empty caption. While the log is closed the text goes to standard error instead, so no error is
// lost.
void ShowError(const std::wstring& text);
// ShowError whose log line (or standard error) says logged and whose message box says shown: the
// log keeps one wording for every run, the user reads the program's language.
void ShowError(const std::wstring& logged, const std::wstring& shown);
// While one lives, ShowError writes its log line but shows no message box: a reader of a file
// gathers what went wrong in its parts into one message of its own (said after Release or the end
// of the scope). Scopes nest.
class HeldErrorBoxes
{
  public:
    HeldErrorBoxes();
    ~HeldErrorBoxes() { Release(); }
    HeldErrorBoxes(const HeldErrorBoxes&) = delete;
    HeldErrorBoxes& operator=(const HeldErrorBoxes&) = delete;
    // Ends this scope's holding early.
    void Release();

  private:
    bool m_holding = true;
};

// Status bar of the main frame: 0 text, 1 start progress, 2 end progress ("Ready"), 3 text and
// position (value in percent, clamped to 0..100). Nothing without a main frame.
void SetStatusProgress(int mode, const std::wstring& text, float value);
