#pragma once
// One run of the solar solver program "heliqor" (in the program folder): the input file written
// for a case, the program started with an argument vector and a time limit, its results file read.
// A run that fails in any way leaves no results behind: the old results file is deleted before the
// start, and a failed, killed or silent solver gives an error naming the cause.

#include "core/Vars.h"

#include <string>
#include <vector>

class SolarDoc;

// Time limit of one solver run in milliseconds (default 60 000); tests lower it.
long& SolarSolverTimeLimitMs();

// The whole input text of case n: the three header lines, an empty line, the variable section and
// "end" without a line feed. Throws as ScriviDatiSolver.
std::wstring BuildSolverInputText(SolarDoc& sub, int n, const std::wstring& base);

struct SolverRunResult {
    bool ok = false;
    std::wstring error; // why the run failed (file, program or exit status named, with the solver's reason)
    std::wstring message; // the same for the designer: one sentence in the program's language, no path
    Vars results;       // the results table read with the absorber area as scale, yearly
    std::vector<std::wstring> warnings; // the solver's warnings (outside its method's range)
};

// Writes the input of case n, runs the solver of the program folder appFolder (its working folder)
// and reads its results with scale area. What the solver
// writes on its standard error (base + ".err", removed after the run) names the reason of a failed
// run; its warning lines ("heliqor: warning: ...") become the run's warnings, logged as
// "WARNING - Solar : ..." and kept in the results as CALC_DRIVER_WARNINGS, one per line with its
// code and figures (StoredSolverWarning), so that a stored run carries them and each reader says
// them in its own language (SolverWarningText).
SolverRunResult RunSolarSolverCase(SolarDoc& sub, const std::wstring& appFolder, int n, float area);

// A warning of the solver in the program's language. The solver starts each warning with its code
// and figures, "[storage;acs;32.43;37.5] <the same in English>"; a code it does not know, or a line
// without one, is given as the solver wrote it (without the code).
std::wstring SolverWarningText(const std::wstring& line);

// A warning line of the solver as a run stores it: with its code as the solver wrote it, a line
// without one after an empty code ("[] " + line), so that SolverWarningText gives it back as it
// stands.
std::wstring StoredSolverWarning(const std::wstring& line);
// Whether a stored warning line is in that form ("[code;figures] text"); a line a run of an earlier
// version stored holds the warning already said in that run's language.
bool IsStoredSolverWarning(const std::wstring& line);
// Whether text is one of the solver's warnings as the program's language says it
// (SolverWarningText of a coded line).
bool IsSaidSolverWarning(const std::wstring& text);

// A refusal of the solver (its standard error, whatever path it names) in the program's language,
// without paths: "Dati del caso rifiutati dal programma di calcolo solare: il valore -200 di carico
// di acqua calda sanitaria (plMi) è fuori dall'intervallo da 0 a 1e+07." The solver names the value
// it refused in a code before its English text ("[range;LOAD_ACS;plMi;-200;0;1e+07] ..."); empty
// when the reason holds no code the driver knows (the input's form, which only a fault of the
// program breaks).
std::wstring SolverRefusalText(const std::wstring& reason);
