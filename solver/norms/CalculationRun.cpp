#include "solver/norms/CalculationRun.h"

#include "core/ItemKeys.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"
#include "solver/inputs/ResultLog.h"
#include "solver/norms/LowestOutput.h"
#include "solver/norms/NormDispatch.h"
#include "solver/norms/ObjectResults.h"
#include "solver/norms/Verifications.h"
#include "platform/Files.h"
#include "solver/physics/Messages.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

namespace dravix
{

namespace
{

// The five verifications in the order of the result keys, with their names and display units.
struct ResultVerification {
    int table;
    const wchar_t* name;
    int unit;
};
constexpr std::array<ResultVerification, kVerificationCount> kResultOrder = {{
    {VERPRESS, L"VERPRESS", kUnitPressure},
    {VERVELOC, L"VERVELOC", kUnitVelocity},
    {VERTEMP, L"VERTEMP", kUnitTemperature},
    {VERPRESG, L"VERPRESG", kUnitPressure},
    {VERPRCDF, L"VERPRCDF", kUnitPressure},
}};

// One file of the run, made beside the library log: in the program folder, else at the bare name
// (which is where a prefix holding a full path puts it). The name is built in full whatever its
// length. Each call empties the file and writes it anew; the file stays open from one call to the
// next (a file emptied and closed at every call is written out to disk at every close, which costs
// far more than the calculation), and is flushed when the call ends. It is opened again when the
// path changes or the file at the path is no longer the one held (removed or replaced).
class RunFile
{
  public:
    RunFile() = default;
    ~RunFile() { close(); }
    RunFile(const RunFile&) = delete;
    RunFile& operator=(const RunFile&) = delete;

    // The file emptied for a call; null when it can be made nowhere.
    std::FILE* Begin(const std::wstring& name, const char* mode)
    {
        const std::string inHost = WideToUtf8(HostPath(PathPrefix() + name));
        const std::string bare = WideToUtf8(PathPrefix() + name);
        if (m_file && (m_path == inHost || m_path == bare) && stillHeld() && m_mode == mode &&
            platform::EmptyOpenFile(m_file)) {
            std::rewind(m_file);
            return m_file;
        }
        close();
        m_file = std::fopen(inHost.c_str(), mode);
        m_path = inHost;
        if (m_file == nullptr) {
            m_file = std::fopen(bare.c_str(), mode);
            m_path = bare;
        }
        m_mode = mode;
        return m_file;
    }
    // What the call wrote reaches the file.
    void End()
    {
        if (m_file)
            std::fflush(m_file);
    }

  private:
    bool stillHeld() const
    {
        return platform::OpenFileIsAt(m_file, m_path);
    }
    void close()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_path.clear();
    }

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_mode;
};

// The error report and the iteration trace, flushed when the call that began them ends.
struct RunFiles {
    RunFiles()
    {
        static RunFile reportFile, traceFile;
        report = &reportFile;
        trace = &traceFile;
    }
    ~RunFiles()
    {
        report->End();
        trace->End();
    }
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;
    RunFile* report;
    RunFile* trace;
};

// An id of the floor tables, 0 where the tables hold none.
int idAt(const std::vector<int>& table, int index)
{
    return index >= 0 && index < static_cast<int>(table.size()) ? table[index] : 0;
}
int idAt(const std::vector<std::vector<int>>& table, int f, int g)
{
    return f - 1 >= 0 && f - 1 < static_cast<int>(table.size()) ? idAt(table[f - 1], g - 1) : 0;
}

const wchar_t* loadStateText(int level)
{
    switch (level) {
    case 1:
        return L"ON 30%";
    case 2:
        return L"ON 100%";
    default:
        return L"OFF";
    }
}

class Run
{
  public:
    Run(CalcState& state, Vars* results, VarsMap* objects) : m_s(state), m_results(results), m_objects(objects) {}

    int Execute()
    {
        LogText(L"START - ExecuteSolver ... : " + TimeStamp(std::time(nullptr)));
        ResetCaseTables(m_s);
        SetVerificationTexts(m_s);
        m_s.report.caseHeaderPending = 1;

        RunFiles files;
        std::FILE* const report = files.report->Begin(L"_errori.txt", "w+b");
        std::FILE* const trace = files.trace->Begin(L"_approx.txt", "wb");

        const NormProcedures* norm = FindNorm(m_s.method);
        if (norm == nullptr) {
            LogLine(L"\tERROR  (ExecuteSolver) : metodo di calcolo {} non valido", m_s.method);
            return 0;
        }
        if (!norm->check(m_s)) {
            LogLine(L"\tERROR  (ExecuteSolver) : {}* return error", norm->checkName);
            return 0;
        }
        MakeCaseBlocksPresent(m_s, RunCaseCount(m_s));
        norm->prepare(m_s);
        if (norm->calculate == nullptr) {
            LogLine(L"\tERROR  (ExecuteSolver) : calcolo non disponibile in questa versione della libreria per il "
                    L"metodo {}",
                    m_s.method);
            return 0;
        }

        m_global.fill(-1);
        const RunSettings settings = m_s.runSettings[m_s.method];
        const int cases = RunCaseCount(m_s);
        for (int n = 1; n <= cases; ++n) {
            m_s.report.caseNumber = n;
            norm->calculate(m_s, n - 1, report, trace, settings.structuresTolerance, settings.pressureTolerance,
                            settings.relaxationWeight);
            LogResult(m_s, n - 1);
            writeCase(n);
        }

        files.report->End();
        files.trace->End();
        LogLine(L"\tINFO - ExecuteSolver, countErrori  : {}", m_s.report.errorTotal);
        LogLine(L"\tINFO - ExecuteSolver, countWarning : {}", m_s.report.warningTotal);
        LogLine(L"\tINFO - Export dei risultati Globali / Oggetti");
        if (m_results == nullptr) {
            LogLine(L"\tERROR  (ExecuteSolver) : pResult not found");
            return 0;
        }
        if (m_objects == nullptr) {
            LogLine(L"\tERROR  (ExecuteSolver) : pObjTmp not found");
            return 0;
        }
        writeGlobals(cases);
        vars::LogAll(*m_results, L"\tINFO (ExecuteSolver) : pResult...");
        LogLine(L"FINISH - ExecuteSolver ...");
        return 1;
    }

  private:
    static Vars floorExtra(int f)
    {
        Vars extra;
        vars::SetInt(extra, keys::kCalcIPiano, f);
        vars::SetInt(extra, L"CALC_INDEX", f);
        return extra;
    }
    static Vars slotExtra(int f, int g)
    {
        Vars extra;
        vars::SetInt(extra, keys::kCalcIPiano, f);
        vars::SetInt(extra, L"CALC_iGenerato", g);
        vars::Set(extra, L"CALC_INDEX", std::to_wstring(f) + L"." + std::to_wstring(g));
        return extra;
    }

    void writeCase(int n)
    {
        const FloorLayout& layout = Layout();
        const std::wstring suffix = L"_C" + std::to_wstring(n);
        const int floors = std::clamp(m_s.floorCount, 0, kMaxFloors);
        std::array<int, kVerificationCount> active{};

        if (layout.BaseId > 0)
            SalvaCondottoToMap(layout.BaseId, &m_s.CondottoFumi[0], m_objects, suffix, L"", nullptr);
        m_shaftFailures += m_s.CondottoFumi[0].wallGeometryError;

        const bool secondary = layout.countCamCxB > 0 || layout.countCamCcrB > 0;
        const bool airDuct = layout.countCamCxC > 0 || layout.countBalCxC > 0;
        int k = 1;
        for (int f = 1; f <= floors; ++f) {
            const int segmentId = idAt(layout.FloorChimney, f - 1);
            const Vars floorVars = floorExtra(f);
            if (segmentId > 0) {
                SalvaCondottoToMap(segmentId, &m_s.CondottoFumi[f], m_objects, suffix, L"", &floorVars);
                if (secondary)
                    SalvaCondottoToMap(segmentId, &m_s.CondottoFumiSec[f], m_objects, suffix, L"SEC_", &floorVars);
                else if (airDuct)
                    SalvaCondottoToMap(segmentId, &m_s.CondottoAria[f], m_objects, suffix, L"SEC_", &floorVars);
            }
            m_shaftFailures += m_s.CondottoFumi[f].wallGeometryError;

            const int generators = std::clamp(m_s.generatorCount[f], 0, kMaxGenerators);
            for (int g = 1; g <= generators; ++g, ++k) {
                const Vars slotVars = slotExtra(f, g);
                if (const int id = idAt(layout.FloorFlues, f, g); id > 0)
                    SalvaCondottoToMap(id, &m_s.CanaleFumo[f][g], m_objects, suffix, L"", &slotVars);
                if (const int id = idAt(layout.FloorAirPipes, f, g); id > 0)
                    SalvaCondottoToMap(id, &m_s.CanaleAria[f][g], m_objects, suffix, L"", &slotVars);
                if (const int id = idAt(layout.FloorCollectors, f, g); id > 0)
                    SalvaCondottoToMap(id, &m_s.CollettoreFumo[f][g], m_objects, suffix, L"", &slotVars);
                if (const int id = idAt(layout.FloorBoilers, f, g); id > 0)
                    StoreGeneratorResults(id, &m_s.generators[f][g], m_objects, suffix, &slotVars);
                if (m_results != nullptr)
                    writeGenerator(n, f, g, k, active);
            }
        }
        if (m_results != nullptr)
            for (const ResultVerification& x : kResultOrder)
                vars::SetInt(*m_results, keys::kActivePrefix + std::wstring(x.name) + suffix, active[x.table]);
    }

    void writeGenerator(int n, int f, int g, int k, std::array<int, kVerificationCount>& active)
    {
        Vars& r = *m_results;
        const std::wstring S = L"_C" + std::to_wstring(n) + L"_V" + std::to_wstring(k);
        vars::Set(r, L"VER_GLOBALE_V" + std::to_wstring(k), VerdictText(GeneratorPasses(f, m_s, g)));
        vars::Set(r, L"STATOGEN" + S, loadStateText(m_s.LoadState(m_s.method, n - 1, f, g)));
        for (const ResultVerification& x : kResultOrder) {
            VerificationRecord& record = EntryOf(m_s, x.table, n - 1, f, g);
            std::wstring text;
            const int verdict = FormatVerification(m_s.units[x.unit],
                                                   m_s.verificationTexts.decimals[x.table][m_s.method], record, text);
            vars::Set(r, std::wstring(x.name) + S, text);
            if (record.balance.present && record.mode != kNotVerified) {
                // The terms of the pressure balance, so that the verdict can be checked on paper.
                const PressureBalance& b = record.balance;
                const std::wstring base = std::wstring(x.name) + S;
                vars::SetFloat(r, base + L"_PH", b.draught);
                vars::SetFloat(r, base + L"_PR", b.chimneyResistance);
                vars::SetFloat(r, base + L"_PFV", b.pipeResistance);
                vars::SetFloat(r, base + L"_PB", b.airResistance);
                vars::SetFloat(r, base + L"_PL", b.roomPressure);
                vars::SetFloat(r, base + L"_PW", b.appliance);
            }
            if (record.mode != kNotVerified)
                active[x.table] = 1;
            if (!active[x.table])
                continue;
            // A record that is not verified while another generator makes the verification active
            // has no verdict: it is written as -1 and leaves the global verdict alone.
            if (verdict != 0 && verdict != 1) {
                vars::SetInt(r, std::wstring(x.name) + S + L"_VALID", -1);
                continue;
            }
            vars::SetInt(r, std::wstring(x.name) + S + L"_VALID", verdict);
            if (m_global[x.table] != 0)
                m_global[x.table] = verdict;
        }
        writeOtherLoadTemperature(n, f, g, S);
    }

    // The temperature case checked at two loads: which load governs VERTEMP + S, and the check at
    // the other load with its verdict and load.
    void writeOtherLoadTemperature(int n, int f, int g, const std::wstring& S)
    {
        if (n - 1 != kTemperatureCaseIndex)
            return;
        OtherLoadCheck& other = m_s.otherLoadTemperature[f][g];
        if (!other.present)
            return;
        Vars& r = *m_results;
        vars::Set(r, L"VERTEMP" + S + L"_CARICO", loadStateText(other.governingLevel));
        std::wstring text;
        const int verdict = FormatVerification(m_s.units[kUnitTemperature],
                                               m_s.verificationTexts.decimals[VERTEMP][m_s.method], other.record, text);
        vars::Set(r, L"VERTEMPALTRO" + S, text);
        vars::SetInt(r, L"VERTEMPALTRO" + S + L"_VALID", verdict == 0 || verdict == 1 ? verdict : -1);
        vars::Set(r, L"VERTEMPALTRO" + S + L"_CARICO", loadStateText(other.otherLevel));
    }

    void writeGlobals(int cases)
    {
        Vars& r = *m_results;
        const FloorLayout& layout = Layout();
        vars::Set(r, keys::kVerGlobale, VerdictText(AllGeneratorsPass(m_s)));
        if (m_shaftFailures > 0) {
            vars::Set(r, keys::kVerGlobale, L"");
            vars::Set(r, keys::kVerCavedio, L"");
        }
        vars::Set(r, keys::kVerInpressione, VerdictText(IsUnderPressure(m_s)));
        vars::SetInt(r, keys::kNumPiani, m_s.floorCount);
        vars::SetInt(r, keys::kNumGenxpiano, m_s.generatorCount[1]);
        vars::SetInt(r, keys::kNumCasi, cases);
        if (layout.BuildingId > 0)
            StoreBuildingResults(layout.BuildingId, &m_s, m_objects, L"", nullptr);
        const VerificationTextTable& texts = m_s.verificationTexts;
        for (const ResultVerification& x : kResultOrder)
            vars::Set(r, keys::kStaticTxtPrefix + std::wstring(x.name), texts.title[x.table][m_s.method]);
        for (const ResultVerification& x : kResultOrder)
            vars::Set(r, keys::kStaticDescadvPrefix + std::wstring(x.name), texts.description[x.table][m_s.method]);
        for (const ResultVerification& x : kResultOrder)
            vars::SetInt(r, keys::kGlobalPrefix + std::wstring(x.name), m_global[x.table]);
        // The calculations' warnings for the caller, one per line.
        if (!m_s.calculationWarnings.empty()) {
            std::wstring text;
            for (const std::wstring& w : m_s.calculationWarnings)
                text += (text.empty() ? L"" : L"\n") + w;
            vars::Set(r, keys::kCalcLibraryWarnings, text);
        }
    }

    CalcState& m_s;
    Vars* m_results;
    VarsMap* m_objects;
    int m_shaftFailures = 0;
    std::array<int, kVerificationCount> m_global{};
};

} // namespace

int ExecuteSolverImpl(Vars* results, VarsMap* objects)
{
    // A run changes the records it calculates (flows, temperatures, sections, load states): a
    // second run of the same allocation starts from the records the first one started from. Only
    // the error and warning totals carry on.
    CalcState& state = State();
    RunStart& start = RunStartState();
    UnkeptTables unkept = TakeUnkeptTables(state);
    auto& secondary = unkept.verificationTables.at(kSecondaryVelocityTable);
    const auto& secondaryTouched = unkept.blocksTouched.at(kSecondaryVelocityTable);
    if (!start.taken) {
        // The unkept tables are out of the state: the copy holds none of them.
        if (start.state)
            *start.state = state;
        else
            start.state = std::make_unique<CalcState>(state);
        // Of the secondary velocity table only the case blocks a run gave out can hold other than
        // zeros: the copy holds those (secondaryHeld); its other blocks are never read.
        if (!start.secondaryVelocity) {
            void* blocks = std::malloc(sizeof(VerificationBlock) * kMaxCases);
            if (!blocks)
                throw std::bad_alloc();
            start.secondaryVelocity.reset(static_cast<VerificationBlock*>(blocks));
        }
        for (size_t c = 0; c < kMaxCases; ++c)
            if (secondaryTouched[c])
                std::memcpy(&start.secondaryVelocity[c], &secondary[c], sizeof(VerificationBlock));
        start.secondaryHeld = secondaryTouched;
        start.taken = true;
    } else {
        const int errors = state.report.errorTotal;
        const int warnings = state.report.warningTotal;
        state = *start.state;
        state.report.errorTotal = errors;
        state.report.warningTotal = warnings;
        // Back to the start's blocks; a block the start did not hold was empty then.
        static const VerificationBlock empty{};
        for (size_t c = 0; c < kMaxCases; ++c) {
            if (start.secondaryHeld[c])
                std::memcpy(&secondary[c], &start.secondaryVelocity[c], sizeof(VerificationBlock));
            else if (secondaryTouched[c])
                secondary[c] = empty;
        }
    }
    PutBackUnkeptTables(state, std::move(unkept));
    Run run(state, results, objects);
    return run.Execute();
}

} // namespace dravix
