#pragma once
// Where a run writes the files it makes for itself, the side files of an unattended run, and the
// exchange files of a calculation.
//
// The program's own files (the interactive log, the statistics log, side files, the 2-D print
// "export2D.emf") go to the program folder when it can be written and is not an installation (a
// build folder, or a copy of one). An installed program folder (marked by kInstallationMark, which
// the install puts there) and one the user cannot write (a read-only container layer) send them to
// the user's state folder instead: $XDG_STATE_HOME/tovra/, else ~/.local/state/tovra/
// (WritableFolder).
//
// The side files of an unattended run are the files that the run makes for itself, besides its
// results beside the project (the calculation library's log, error report and iteration trace,
// the calculation export files, the hull program's exchange file, the simulation engine's model
// file, the 2-D drawing of a quote run). Runs at the same time must never write over each other's
// side files, even for same-named projects in different folders, so each run takes a folder of its
// own: "<writable folder>Runs/<project base name>-<16 hex digits of a hash of the project's full
// path>/", locked for as long as the run lasts. A second run of the same project at the same time
// takes the next free name ("...-2/", "...-3/" ...). A run that succeeded removes its folder with
// its side files when it ends; a failed run leaves them there to look into, and the next run of the
// project takes the same folder again.

#include <string>

// The file that marks a program folder as installed (`cmake --install`): the program writes nothing
// into such a folder, whoever runs it.
inline constexpr const char* kInstallationMark = "INSTALLED.txt";

// True when the program folder (AppFolder) holds kInstallationMark.
bool ProgramFolderIsInstalled();

// The file that marks a program folder as a copy the process tests made for themselves (their copy
// helper writes it): only there do the test hooks of the environment apply.
inline constexpr const char* kTestCopyMark = "TEST-COPY.txt";

// True when the program folder (AppFolder) holds kTestCopyMark and is no installation: the one
// kind of program folder whose runs take the test hooks of their environment.
bool ProgramFolderIsTestCopy();

// Test hook of the process tests: the files whose names end with the text of the environment
// variable TOVRA_TEST_FAIL_WRITES cannot be written, as on a full disk (see
// platform::FailWritesOfFilesEndingWith). Honoured only in a program folder the tests copied for
// themselves (kTestCopyMark) that is no installation: the build's program folder, a copy of it and
// an installed program write what they are asked to, whatever their environment holds, so a
// variable left in a user's environment never fakes a refused write. Called once at start.
void TakeTestWriteFaultsFromEnvironment();

// The folder for the program's own files, a full path ending with '/': the program folder when it
// can be written, else the user's state folder (made when missing). Decided once per program folder.
std::wstring WritableFolder();
// The log line that says where the program's own files go when the program folder cannot be
// written; "" when they go to the program folder.
std::wstring WritableFolderNote();

// Takes the run folder of the project at projectPath: creates it when missing (a real folder, a
// link is passed over) and locks it until ReleaseRunFolder or the end of the process. Returns the
// folder relative to the writable folder ("Runs/<name>/"), "" when none could be taken: the side
// files then stay in the writable folder.
std::wstring TakeRunFolder(const std::wstring& projectPath);
// What becomes of the run folder when it is released.
enum class RunFolderEnd {
    Keep,   // stays on disk with its files (a failed run, or one that is not over)
    Remove, // removed with its files (a run that succeeded)
};
// Unlocks the folder taken, keeping or removing it; side files go to the writable folder again.
void ReleaseRunFolder(RunFolderEnd end = RunFolderEnd::Keep);
// The folder taken, relative to the writable folder ("Runs/<name>/"); "" when none.
std::wstring RunFolderName();
// True while the folder taken was made by this process, which created its lock file in it (so
// files can be created there).
bool RunFolderMadeByThisRun();
// Where side files go: the run folder taken, else the writable folder (a full path ending with '/').
std::wstring SideFilesFolder();

// ---- A calculation's exchange files ----
// The files a calculation writes for an outside program and reads back: the solar solver's input
// and results ("<base>.in", "<base>.out", "<base>.err"), the equation engine's month files
// ("<base>_RISC_M0.xml" ...), the simulation engine's model ("ExportPrj_Sim-0.xml"). Where they go
// is decided here, for both start-ups, and never in the program folder (an installation, which
// its users cannot write, or a build folder):
// - an unattended run: beside its project, named after it (the start-up sets SolarBaseName to the
//   project's path without ".tovra"; one run of a project at a time holds its log), the simulation
//   model in the run's own folder of side files;
// - the window program: the user's state folder, in a folder of the program folder's own,
//   "<state folder>Calc-<16 hex digits of a hash of the program folder's path>/" (one window
//   program per user and program folder runs at a time), the files named after SolarBaseName
//   ("solarCalc").

// The window program's folder of exchange files, a full path ending with '/'; "" when the user
// has no state folder (no home folder).
std::wstring WindowExchangeFolder();
// The base of the solar solver's and the equation engine's exchange files: a full path without
// extension. SolarBaseName when it is a full path (an unattended run's project), else
// WindowExchangeFolder() followed by it.
std::wstring ExchangeBase();
// The folder of the exchange files of fixed names (the simulation model), ending with '/': the run
// folder while one is taken (an unattended run), else WindowExchangeFolder().
std::wstring ExchangeFolder();
// Makes the folder of the exchange file path when missing (readable by the user alone). True when
// the folder is there and can be written; otherwise false with fault in the words of the file
// writers ("cannot write <path>: <system's reason>"), which ExchangeFileFault takes.
bool MakeExchangeFolder(const std::wstring& path, std::wstring& fault);
// An exchange file that could not be written (its folder could not be made, a full disk, no
// permission): a fault of the machine, not of the design. Reports writerError (the file writers'
// words, "cannot write <path>: <reason>") with ReportSideFileFault, so that an unattended run
// fails on it and leaves the project as it was and the window names it, and returns the sentence
// for the designer in the program's language: the cause first, then the file
// ("Manca il permesso di scrivere nella cartella: il file ... non si è potuto scrivere, e il caso
// non è calcolato.").
std::wstring ExchangeFileFault(const std::wstring& what, const std::wstring& path, const std::wstring& writerError);

// A side file of a run that could not be written whole (a full disk, a failing device): a fault of
// the machine, not of the project. A calculation that meets one reports it (the file and the
// system's reason, "No space left on device") and goes on as it can; the unattended run then
// fails without writing any result, and leaves the project as it was. The first fault is kept
// until ClearSideFileFault.
void ReportSideFileFault(const std::wstring& text);
const std::wstring& SideFileFault();
void ClearSideFileFault();
