// The solver exchange: input file, program start with a time limit, results file.

#include "solar/SolverExchange.h"

#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "core/texts/Building_24693.h"
#include "core/texts/CaseDataRefusedBy.h"
#include "core/texts/CoilLinesOfTanks.h"
#include "core/texts/CollectorLoopHasNo.h"
#include "core/texts/FChartMethodOutsideItsRangeLoad.h"
#include "core/texts/FChartMethodOutsideItsRangeLoadsX.h"
#include "core/texts/FChartMethodOutsideItsRangeLoadsY.h"
#include "core/texts/HasValuesInsteadOf.h"
#include "core/texts/HeatExchanger.h"
#include "core/texts/HeatingLoadsEmittersGive.h"
#include "core/texts/HeatingLoadsSupplyTemperature.h"
#include "core/texts/Heating_31030.h"
#include "core/texts/HotWater.h"
#include "core/texts/HotWaterLoad.h"
#include "core/texts/InMonthHotWater.h"
#include "core/texts/LineOfIsMissing.h"
#include "core/texts/NoStorageTankServes.h"
#include "core/texts/PlantData.h"
#include "core/texts/Pool.h"
#include "core/texts/RadiantPanelLoad.h"
#include "core/texts/RadiationOfMonthMJ.h"
#include "core/texts/RadiatorHeatingLoad.h"
#include "core/texts/RatingLinesOfHeat.h"
#include "core/texts/RatingOfDescribesNo.h"
#include "core/texts/SolarCalculationOfCase.h"
#include "core/texts/SolarCalculationProgramDidNotFinish.h"
#include "core/texts/SolarCalculationProgramDidNotStart.h"
#include "core/texts/SolarCalculationProgramRefused.h"
#include "core/texts/SolarCalculationProgramWrote.h"
#include "core/texts/SolarCircuitFluid_31112.h"
#include "core/texts/TanksCoil.h"
#include "core/texts/ValueOfIsNot.h"
#include "core/texts/ValueOfIsOutside.h"
#include "platform/Platform.h"
#include "solar/SolverInput.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fmt/xchar.h>

namespace
{

// Runs one calculation case through the external solver: the case is written to an input file, the
// program is started under a time limit, and its results file is loaded into the returned result.
// The input, results and error files share one base name, so two runs with the same base must not
// overlap. The solver explains itself on standard error with bracketed codes and
// semicolon-separated figures. Refusal codes become a designer's message at once, while warnings
// are stored with their codes and put into words when read. The time limit and the previous run's
// warnings are kept for the whole process.
const wchar_t kProgram[] = L"heliqor";

// What a failed run tells the designer (language texts): the program did not start, was stopped
// after the time limit, refused the input (with its exit status), left no readable results, or the
// case failed before the run.
constexpr int kTextNotStarted = txt::SolarCalculationProgramDidNotStart;
constexpr int kTextStopped = txt::SolarCalculationProgramDidNotFinish;
constexpr int kTextRefused = txt::SolarCalculationProgramRefused;
constexpr int kTextUnreadable = txt::SolarCalculationProgramWrote;
constexpr int kTextCaseFailed = txt::SolarCalculationOfCase;
// Must match the start of the solver's warning lines exactly, including the final space; a line
// that differs counts as part of the failure reason.
const char kWarningPrefix[] = "heliqor: warning: ";

// The solver's standard error: warning lines apart, the other lines (the reason of a failure)
// joined. The file is removed.
void readSolverErrors(const std::wstring& path, std::vector<std::wstring>& warnings, std::wstring& reason)
{
    // A missing or unreadable file leaves both outputs as they were, which is what happens when
    // the program never started.
    std::vector<unsigned char> bytes;
    if (ReadFileBytes(bytes, path)) {
        std::string line;
        const std::string text(bytes.begin(), bytes.end());
        size_t at = 0;
        while (at < text.size()) {
            // The last line may lack a newline: its end is then the text's size, and the next
            // start lies one past it, which ends the loop.
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            line = text.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            // Searching backwards from position 0 can match only at the start, so this is a plain
            // "starts with" test. The sizeof counts the terminating zero, hence the minus 1: 18
            // characters are cut off.
            if (line.rfind(kWarningPrefix, 0) == 0)
                warnings.push_back(Utf8ToWide(line.substr(sizeof kWarningPrefix - 1)));
            else
                reason += (reason.empty() ? L"" : L"; ") + Utf8ToWide(line);
        }
    }
    // The error code takes up a failed removal without an exception; a file that was not there is
    // no error either.
    std::error_code ec;
    std::filesystem::remove(PathToNative(path), ec);
}

// The warnings of the last run, so that a sizing search that runs the solver again and again logs
// each warning when it first appears.
std::vector<std::wstring>& lastWarnings()
{
    // One list serves all cases of the process, so a warning that the next case's first run
    // repeats is not logged again.
    static std::vector<std::wstring> warnings;
    return warnings;
}

// The load a warning names ("acs", "ris", "psc"), in the program's language.
std::wstring loadWord(const std::wstring& key)
{
    if (key == L"acs")
        return GetLanguageString(txt::HotWater);
    if (key == L"ris")
        return GetLanguageString(txt::Heating_31030);
    if (key == L"psc")
        return GetLanguageString(txt::Pool);
    // An unknown key is shown as the solver wrote it rather than dropped.
    return key;
}

// A temperature the solver gives in kelvin, in degrees Celsius as the pages show it.
std::wstring celsius(const std::wstring& kelvin)
{
    // For example "333.15" gives "60.0". Text that holds no number counts as 0 kelvin.
    return fmt::format(L"{:.1f}", std::wcstod(kelvin.c_str(), nullptr) - 273.15);
}

// An input block of the solver's file (its object's GROUP, or "plant") in the program's language.
std::wstring blockWord(const std::wstring& block)
{
    // The table holds text ids, not texts, so the words are looked up at each call and follow the
    // language then in use.
    static const std::pair<const wchar_t*, int> words[] = {
        {L"BUILDING", txt::Building_24693},
        {L"LOAD_ACS", txt::HotWaterLoad},
        {L"LOAD_RAT", txt::RadiatorHeatingLoad},
        {L"LOAD_RBT", txt::RadiantPanelLoad},
        {L"PISCINA", txt::Pool},
        {L"LIQUID", txt::SolarCircuitFluid_31112},
        {L"plant", txt::PlantData},
    };
    for (const auto& [name, text] : words)
        if (block == name)
            return GetLanguageString(text);
    return block;
}

// The parts of "kind;figure;figure..." at ';'.
std::vector<std::wstring> codeParts(const std::wstring& code)
{
    // The result has at least one part, even for an empty code, so callers may take the first
    // without a check. Empty parts are kept: "a;;b" gives three, and the figures keep their
    // positions.
    std::vector<std::wstring> parts;
    size_t at = 0;
    while (true) {
        const size_t semi = code.find(L';', at);
        parts.push_back(code.substr(at, semi == std::wstring::npos ? std::wstring::npos : semi - at));
        if (semi == std::wstring::npos)
            return parts;
        at = semi + 1;
    }
}

} // namespace

// Puts the first bracketed code of the solver's failure reason into words. The result is empty
// when there is no complete bracket pair, the kind is unknown or the number of parts does not fit;
// RunSolarSolverCase then falls back on a message with the exit status.
std::wstring SolverRefusalText(const std::wstring& reason)
{
    const size_t open = reason.find(L'[');
    const size_t close = open == std::wstring::npos ? std::wstring::npos : reason.find(L']', open);
    if (close == std::wstring::npos)
        return std::wstring();
    const std::vector<std::wstring> p = codeParts(reason.substr(open + 1, close - open - 1));
    auto part = [&](size_t i) { return i < p.size() ? p[i] : std::wstring(); };
    const std::wstring& kind = p.front();
    std::wstring what;
    // The sizes count the kind itself, so a range needs five entries after it.
    // "[range;LIQUID;K;12;1;5]" fills the text with 12, the fluid's name, K, 1 and 5, in that
    // order: the value comes before the block it belongs to.
    if (kind == L"range" && p.size() == 6)
        what = FormatLanguageString(txt::ValueOfIsOutside, {part(3), blockWord(part(1)), part(2), part(4), part(5)});
    else if (kind == L"number" && p.size() == 4)
        what = FormatLanguageString(txt::ValueOfIsNot, {part(3), blockWord(part(1)), part(2)});
    else if (kind == L"count" && p.size() == 5)
        what = FormatLanguageString(txt::HasValuesInsteadOf, {blockWord(part(1)), part(2), part(3), part(4)});
    else if (kind == L"missing" && p.size() == 3)
        what = FormatLanguageString(txt::LineOfIsMissing, {part(2), blockWord(part(1))});
    else if (kind == L"radiation" && p.size() == 4)
        what = FormatLanguageString(txt::RadiationOfMonthMJ, {part(1), part(2), part(3)});
    else if (kind == L"hotWater" && p.size() == 4)
        what = FormatLanguageString(txt::InMonthHotWater, {part(1), celsius(part(2)), celsius(part(3))});
    else if (kind == L"noStorage" && p.size() == 2)
        what = FormatLanguageString(txt::NoStorageTankServes, {loadWord(part(1))});
    if (what.empty())
        return what;
    return FormatLanguageString(txt::CaseDataRefusedBy, {what});
}

// Turns a warning of the form "[code;figure;...] words" into the program's language. A line
// without such a head comes back unchanged, and one with an unknown code comes back as the
// solver's own words without the head. A new code needs a branch here and its text id in
// IsSaidSolverWarning.
std::wstring SolverWarningText(const std::wstring& line)
{
    if (line.empty() || line.front() != L'[')
        return line;
    const size_t close = line.find(L"] ");
    if (close == std::wstring::npos)
        return line;
    std::vector<std::wstring> parts;
    // Starts at 1 to skip the opening bracket. A semicolon beyond the closing bracket belongs to
    // the words, so it ends the list instead of splitting it: "[storage;acs;20;37] low; check"
    // gives four parts.
    for (size_t at = 1;;) {
        const size_t semi = line.find(L';', at);
        if (semi == std::wstring::npos || semi > close) {
            parts.push_back(line.substr(at, close - at));
            break;
        }
        parts.push_back(line.substr(at, semi - at));
        at = semi + 1;
    }
    const std::wstring english = line.substr(close + 2);
    const std::wstring& code = parts.front();
    // A figure that the line lacks reads as empty text, so the sentence is still formed.
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::wstring(); };
    // Any word other than "coil" is named as a heat exchanger.
    auto exchangerWord = [&](const std::wstring& what) {
        return GetLanguageString(what == L"coil" ? txt::TanksCoil : txt::HeatExchanger);
    };
    if (code == L"exchangerLines")
        return FormatLanguageString(txt::RatingLinesOfHeat, {part(1)});
    if (code == L"coilLines")
        return FormatLanguageString(txt::CoilLinesOfTanks, {part(1)});
    if (code == L"noExchanger")
        return FormatLanguageString(txt::RatingOfDescribesNo, {exchangerWord(part(1)), part(2)});
    if (code == L"noFlow")
        return FormatLanguageString(txt::CollectorLoopHasNo, {exchangerWord(part(1)), part(2)});
    if (code == L"heatingSupply")
        return FormatLanguageString(txt::HeatingLoadsSupplyTemperature, {celsius(part(1)), celsius(part(2))});
    if (code == L"loadExchanger")
        return FormatLanguageString(txt::HeatingLoadsEmittersGive, {part(1), part(2)});
    if (code == L"storage")
        return FormatLanguageString(txt::FChartMethodOutsideItsRangeLoad, {loadWord(part(1)), part(2), part(3)});
    if (code == L"beyondX")
        return FormatLanguageString(txt::FChartMethodOutsideItsRangeLoadsX, {loadWord(part(1)), part(2)});
    if (code == L"beyondY")
        return FormatLanguageString(txt::FChartMethodOutsideItsRangeLoadsY, {loadWord(part(1)), part(2)});
    // Also the way out for "[] words", the form StoredSolverWarning gives to lines without a code:
    // the code is empty, matches no branch, and the bare words return.
    return english;
}

std::wstring StoredSolverWarning(const std::wstring& line)
{
    // The empty head makes each stored line recognisable by IsStoredSolverWarning. It also
    // protects a line that merely begins with a bracket: "[abc" is stored as "[] [abc" and read
    // back as "[abc".
    return IsStoredSolverWarning(line) ? line : L"[] " + line;
}

bool IsStoredSolverWarning(const std::wstring& line)
{
    return !line.empty() && line.front() == L'[' && line.find(L"] ") != std::wstring::npos;
}

// Tells whether a text is already one of the sentences SolverWarningText forms, by matching it
// against each sentence's pattern. The patterns are taken in the current language, so a sentence
// formed in another language is not expected to match.
bool IsSaidSolverWarning(const std::wstring& text)
{
    for (int id : {txt::RatingLinesOfHeat, txt::CoilLinesOfTanks, txt::RatingOfDescribesNo, txt::CollectorLoopHasNo,
                   txt::HeatingLoadsSupplyTemperature, txt::HeatingLoadsEmittersGive,
                   txt::FChartMethodOutsideItsRangeLoad, txt::FChartMethodOutsideItsRangeLoadsX,
                   txt::FChartMethodOutsideItsRangeLoadsY})
        if (IsFilledLanguageText(GetLanguageString(id), text))
            return true;
    return false;
}

long& SolarSolverTimeLimitMs()
{
    // Handed out by reference, so a caller can change the limit for all later runs; it starts at
    // 60 seconds.
    static long limit = 60000;
    return limit;
}

// Builds the whole input: a fixed head, the case's data, and the closing "end". A SolverInputError
// raised while the data is written passes through to the caller; RunSolarSolverCase catches it and
// reports a failed case.
std::wstring BuildSolverInputText(SolarDoc& sub, int n, const std::wstring& base)
{
    // The results path stands here and again among the program's arguments in RunSolarSolverCase;
    // both are formed as base plus ".out" and must stay equal.
    std::wstring text = L"progetto  PROVA\ndata      gg.mm.aaaa\nfile_out  " + base + L".out\n\n";
    text += ScriviDatiSolver(sub, n);
    text += L"end";
    return text;
}

// Each early return fills two texts: error, with technical detail such as paths, and message,
// which the designer reads. The results may be used only when ok is set, which happens at the very
// end.
SolverRunResult RunSolarSolverCase(SolarDoc& sub, const std::wstring& appFolder, int n, float area)
{
    SolverRunResult run;
    // Beside the project of an unattended run, in the user's state folder for the window program;
    // never in the program folder (core/RunFolder.h).
    const std::wstring base = ExchangeBase();
    const std::wstring inPath = base + L".in";
    const std::wstring outPath = base + L".out";
    std::wstring text;
    try {
        // The text is built before any file is touched, so a case with unusable data leaves the
        // exchange folder as it was.
        text = BuildSolverInputText(sub, n, base);
    } catch (const SolverInputError& e) {
        run.error = Utf8ToWide(e.what());
        run.message = GetLanguageString(kTextCaseFailed);
        return run;
    }
    // A folder that cannot be made or written, a full disk: the cause, not a failed case.
    std::wstring fault;
    if (!MakeExchangeFolder(inPath, fault)) {
        run.error = L"the solver input " + inPath + L" cannot be written: " + fault;
        run.message = ExchangeFileFault(L"the solar solver's input", inPath, fault);
        return run;
    }
    // A results file left by an earlier run must never be read as this run's.
    std::error_code ec;
    // The error code is not looked at, since having no old file is the normal case; the existence
    // test that follows decides.
    std::filesystem::remove(PathToNative(outPath), ec);
    if (std::filesystem::exists(PathToNative(outPath))) {
        run.error = L"the old solver results " + outPath + L" cannot be deleted";
        run.message = GetLanguageString(kTextCaseFailed);
        return run;
    }
    if (!WriteStringToFile(inPath, WideToAnsi(text), &fault)) {
        run.error = L"the solver input " + inPath + L" cannot be written: " + fault;
        run.message = ExchangeFileFault(L"the solar solver's input", inPath, fault);
        return run;
    }

    // The name is appended directly, so appFolder must end with a path separator.
    const std::wstring program = appFolder + kProgram;
    const std::wstring errPath = base + L".err";
    const platform::ProcessResult r =
        platform::RunProcess(PathToNative(program), {"heliqor", PathToNative(inPath), PathToNative(outPath)},
                             PathToNative(appFolder), SolarSolverTimeLimitMs(), PathToNative(errPath));
    std::wstring reason;
    // Read before the outcome is judged, so that the error file is removed and the warnings are
    // kept for failed runs too.
    readSolverErrors(errPath, run.warnings, reason);
    // Only the run just before is compared. If run 1 warns A, run 2 A and B, run 3 A, and run 4 A
    // and B, then A is logged once and B twice.
    for (const std::wstring& w : run.warnings) {
        const std::vector<std::wstring>& last = lastWarnings();
        if (std::find(last.begin(), last.end(), w) == last.end())
            WriteLog(L"WARNING - Solar : {}", w);
    }
    lastWarnings() = run.warnings;
    if (!r.started) {
        run.error = L"the solar solver " + program + L" cannot be started: " + Utf8ToWide(r.error);
        run.message = GetLanguageString(kTextNotStarted);
        return run;
    }
    // A program that ended without finishing properly is treated like one stopped at the limit.
    if (r.timedOut || !r.finished) {
        run.error = fmt::format(L"the solar solver {} did not finish within {} ms and was stopped", program,
                                SolarSolverTimeLimitMs());
        run.message = GetLanguageString(kTextStopped);
        // Whatever the stopped program had written so far is incomplete and must not be left
        // behind as results.
        std::filesystem::remove(PathToNative(outPath), ec);
        return run;
    }
    // A results file the system refused (a full disk) is a fault of the machine, said as such.
    if (const size_t write = reason.find(L"cannot write "); r.exitCode != 0 && write != std::wstring::npos) {
        // readSolverErrors joins the error lines with "; ", so the cut there isolates the one
        // line: "a; cannot write x; b" gives "cannot write x". Changing that separator means
        // changing it here as well.
        const size_t end = reason.find(L"; ", write);
        const std::wstring fault = reason.substr(write, end == std::wstring::npos ? end : end - write);
        run.error = L"the solar solver could not write its results: " + fault;
        run.message = ExchangeFileFault(L"the solar solver's results", outPath, fault);
        return run;
    }
    if (r.exitCode != 0) {
        // The technical text keeps the solver's full reason, codes included, beside the exit
        // status and the input's path.
        run.error = fmt::format(L"the solar solver {} failed with exit status {} on {}", program, r.exitCode, inPath);
        if (!reason.empty())
            run.error += L": " + reason;
        // The designer reads what the solver refused, in the program's language and without the
        // files' paths; a refusal of the file's form (a fault of the program) by its status.
        run.message = SolverRefusalText(reason);
        if (run.message.empty())
            run.message = FormatLanguageText(GetLanguageString(kTextRefused), {r.exitCode});
        return run;
    }
    if (!run.results.LoadResultTable(outPath, area, true)) {
        run.error = L"the solar solver's results " + outPath + L" cannot be read";
        run.message = GetLanguageString(kTextUnreadable);
        return run;
    }
    // An exit status of 0 and a readable table are not enough: both of these rows must be present.
    // Otherwise the table is emptied, so that a failed run hands no partial figures to its caller.
    if (!run.results.Contains(keys::kFPrimRinnacsY) || !run.results.Contains(keys::kQsY)) {
        run.error = L"the solar solver's results " + outPath + L" hold no fraction rows";
        run.message = GetLanguageString(kTextUnreadable);
        run.results.RemoveAll();
        return run;
    }
    if (!run.warnings.empty()) {
        // Kept with their codes and figures, so that every reader says them in its own language
        // (SolverWarningText); the log keeps the solver's words.
        std::wstring text;
        // One warning per line. Each goes through StoredSolverWarning, so a reader can split at
        // the newlines and find a bracketed head on each piece.
        for (const std::wstring& w : run.warnings)
            text += (text.empty() ? L"" : L"\n") + StoredSolverWarning(w);
        run.results.Set(keys::kCalcDriverWarnings, text);
    }
    run.ok = true;
    return run;
}
