// The solar calculation driver and the sizing of the collector field and the storage.

#include "solar/SolarDriver.h"
#include "core/SubProjectTypes.h"

#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "catalogue/ClimateKeys.h"
#include "catalogue/CommonDb.h"
#include "catalogue/FluidMixture.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/Hydraulics.h"
#include "core/maths/SunPosition.h"
#include "core/maths/TableInterp.h"
#include "core/texts/And.h"
#include "core/texts/Automatic.h"
#include "core/texts/BuildingSiteAndIts.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/CircuitsFluidLiquid1Is.h"
#include "core/texts/CollectorHasNoAbsorber.h"
#include "core/texts/CollectorHasNoSecond.h"
#include "core/texts/ExchangerHasNoPossible.h"
#include "core/texts/LoadHotWaterHeating.h"
#include "core/texts/NoCirculationUnitSuits.h"
#include "core/texts/NoCollectorLayoutAllowed.h"
#include "core/texts/NoTankOfCatalogue.h"
#include "core/texts/NumberOfCollectorsIs.h"
#include "core/texts/ProjectHasNoCollector.h"
#include "core/texts/SolarCalculationCannotStart.h"
#include "core/texts/SolarCalculationOfCase.h"
#include "core/texts/SolarCollector_31110.h"
#include "core/texts/StorageTank.h"
#include "core/texts/StoreOfLIs.h"
#include "document/objects/CollectorOrientation.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/ItemChecks.h"
#include "document/project/ProjectPlace.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "platform/Platform.h"
#include "solar/CircuitHydraulics.h"
#include "solar/FieldBounds.h"
#include "solar/SolarBatchChecks.h"
#include "solar/SolverExchange.h"
#include "solar/SolverInput.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

const wchar_t kFixedCollectorQuery[] =
    L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='SOLARCOLL' INTERSECT SELECT "
    L"DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='SOLARCOLL'";

bool checkSwitchedOff(Vars& v, const std::wstring& name)
{
    return v.Contains(name) && IsCheckOffWord(v.Get(name, L""));
}

// A catalogue query taken from a project file runs only when it is one read-only SELECT.
bool usableQuery(const std::wstring& query)
{
    return !query.empty() && IsSingleReadOnlySelect(query);
}

StringArray distinctNames(CommonDb& db, const std::wstring& query, const StringArray& pairs)
{
    StringArray names;
    if (usableQuery(query))
        GetDistinctValuesInQuery(db, names, query, keys::kName, pairs);
    return names;
}

// Everything one call works with.
struct Call {
    SolarDoc& sub;
    const RunContext& context;
    int nAcs = 0, nBuilding = 0, nHeatingBuilding = 0, nTank = 0, nPool = 0, nRat = 0, nRbt = 0, nHeat = 0;
    int nBoilerRis = 0, nTankSingle = 0;
    std::vector<SolarObject*> tanks, exchangers, generators;
    bool someCollectorFree = false, heatingEnabled = true, sizeField = false;
    StringArray collectorNames;
    std::vector<StringArray> tankNames, exchangerNames;
    std::vector<bool> tankFree, exchangerFree;
    std::vector<int> tankIndex;
    bool heatActive = false;
    float decemberSet = 0;
    float k = 1; // share of the solar yield for hot water and heating
    float tA = 0, tP = 0, tR = 0;
    int totalRuns = 0;
    bool anyCaseFailed = false;
    std::vector<float> caseArea; // absorber area of the field each case keeps

    Call(SolarDoc& s, const RunContext& r) : sub(s), context(r) {}
};

Vars copyInput(Call& c, int k, const std::wstring& group, int n)
{
    return c.sub.GetResultObjectVarsSolar(k, group, n);
}
Vars* inputEntry(Call& c, int k, const std::wstring& group, int n)
{
    return c.sub.GetInputObjectVarsSolar(k, group, n);
}

// Marks case k failed with the cause: the cause goes into the case's result project entry (made
// from the input entries when the case has no stored run yet) and the log; message, the cause as
// the designer reads it (language text id, or its text), goes beside it as CALC_DRIVER_MESSAGE.
void failCase(Call& c, int k, const std::wstring& cause, const std::wstring& message)
{
    WriteLogText(L"ERROR - Solar : case " + FormatInt(k + 1) + L": " + cause);
    if (!c.sub.resultMaps.at(k).Find(0)) {
        Vars project;
        project.Set(keys::kCalcDriverError, cause);
        c.sub.StoreCaseResults(k, project);
    } else {
        c.sub.resultMaps.at(k)[0].Set(keys::kCalcDriverError, cause);
    }
    c.sub.resultMaps.at(k)[0].Set(keys::kCalcDriverMessage,
                                  message.empty() ? GetLanguageString(txt::SolarCalculationOfCase) : message);
    c.anyCaseFailed = true;
}
void failCase(Call& c, int k, const std::wstring& cause, int messageId)
{
    failCase(c, k, cause, GetLanguageString(messageId));
}

// ---- stage 3: candidate lists ----

bool candidateLists(Call& c)
{
    SolarDoc& sub = c.sub;
    CommonDb& db = c.context.db;
    if (!sub.hasCollectorItems) {
        sub.collectorVars.SetInt(keys::kNumColl1, 1);
        sub.collectorVars.SetInt(keys::kRisEnable, 1);
        sub.collectorVars.Set(keys::kName, GetLanguageString(txt::Automatic));
    }
    const int count = GetCollectorCount(sub);
    for (int i = 0; i < count; ++i) {
        Vars& v = sub.hasCollectorItems ? sub.collectorItems[i]->varsDbObj : sub.collectorVars;
        if (IsReservedName(v.Get(keys::kName, L"")))
            c.someCollectorFree = true;
        if (v.Get(keys::kRisEnable, L"") == L"0")
            c.heatingEnabled = false;
        const std::wstring n1 = v.Get(keys::kNumColl1, L"");
        if (n1.empty() || ReadLeadingDouble(n1) < 1.0)
            c.sizeField = true;
    }
    for (SolarObject* x : c.exchangers) {
        const bool free = IsReservedName(x->varsDbObj.Get(keys::kName, L""));
        c.exchangerFree.push_back(free);
        if (free)
            c.exchangerNames.push_back(
                distinctNames(db, x->GetDisplayName(), {keys::kManufacturer, x->varsDbObj.Get(keys::kManufacturer, L"")}));
        else
            c.exchangerNames.push_back({x->varsDbObj.Get(keys::kName, L"")});
    }
    for (SolarObject* t : c.tanks)
        c.tankFree.push_back(IsReservedName(t->varsDbObj.Get(keys::kName, L"")));

    const std::wstring query = GetCollectorQuery(sub);
    if (sub.hasCollectorItems) {
        Vars& first = sub.collectorItems.front()->varsDbObj;
        if (c.someCollectorFree)
            c.collectorNames = distinctNames(db, query, {keys::kManufacturer, first.Get(keys::kManufacturer, L"")});
        else
            c.collectorNames = {first.Get(keys::kName, L"")};
    } else {
        c.collectorNames = distinctNames(db, query, {});
        if (!c.collectorNames.empty()) {
            c.collectorNames.resize(1);
            sub.collectorVars.Set(keys::kName, c.collectorNames.front());
            c.someCollectorFree = false;
            Vars model;
            const int objid = FindObjidByName(db, c.collectorNames.front());
            if (objid > 0 && LoadObjectVars(db, model, objid))
                sub.collectorVars.Merge(model);
        }
    }

    for (size_t t = 0; t < c.tanks.size(); ++t) {
        Vars& v = c.tanks[t]->varsDbObj;
        float height = v.GetFloat(L"stanzaAltezza", 0);
        float width = v.GetFloat(L"stanzaLarghezza", 0);
        float load = v.GetFloat(L"stanzaCaricoMax", 0);
        if (checkSwitchedOff(v, L"CHECK_AREA_TANK"))
            height = width = load = 0;
        std::wstring tankQuery = c.tanks[t]->GetDisplayName();
        const struct {
            float limit;
            const wchar_t* text;
        } limits[] = {
            {height,
             L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='HEIGHT' AND CAST(varvalue AS REAL) <= "},
            {width,
             L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='DIAM' AND CAST(varvalue AS REAL) <= "},
            {load, L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname='WEIGHT_M2' AND CAST(varvalue AS "
                   L"REAL) <= "}};
        for (const auto& l : limits)
            if (l.limit > 0)
                tankQuery += l.text + FormatFloatPrec(l.limit, 4);
        if (c.tankFree[t])
            c.tankNames.push_back(distinctNames(db, tankQuery, {keys::kManufacturer, v.Get(keys::kManufacturer, L"")}));
        else
            c.tankNames.push_back({v.Get(keys::kName, L"")});
    }
    if (c.tanks.empty()) {
        c.tankNames.push_back({L"#ND"});
        c.tankFree.push_back(false);
    }
    c.tankIndex.assign(c.tankNames.size(), 0);
    return true;
}

// ---- stage 4: per-case input maps ----

// The item's own variables over its design object's: the design object may hold the same names in
// other letter case (its catalogue copy), which case-blind reads would find first, hiding the
// item's values; those copies give way.
void itemVarsOnTop(Vars& entry, const Vars& own)
{
    for (size_t i = 0; i < own.names.size(); ++i) {
        const std::wstring& name = own.names[i];
        if (name.empty())
            continue;
        for (size_t j = entry.names.size(); j-- > 0;)
            if (entry.names[j] != name && EqualsNoCase(entry.names[j], name)) {
                entry.names.erase(entry.names.begin() + static_cast<std::ptrdiff_t>(j));
                entry.values.erase(entry.values.begin() + static_cast<std::ptrdiff_t>(j));
            }
        entry.Set(name, own.values[i]);
    }
}

void caseMaps(Call& c)
{
    SolarDoc& sub = c.sub;
    const int cases = static_cast<int>(c.collectorNames.size());
    SizeCaseArrays(sub, cases);
    Vars scratch; // not emptied between collectors: an earlier model's variables stay under the next
    for (int k = 0; k < cases; ++k) {
        PrepareCase(sub, k, true);
        for (SolarObject* item : sub.items)
            if (item && item->id != 0)
                if (Vars* entry = sub.inputMaps[k].Find(item->id))
                    itemVarsOnTop(*entry, item->varsDbObj);
        if (!c.someCollectorFree)
            continue;
        for (SolarObject* item : sub.collectorItems) {
            Vars* entry = sub.inputMaps[k].Find(item->id);
            if (!entry)
                continue;
            const int objid =
                FindObjid(c.context.db, item->varsDbObj.Get(keys::kManufacturer, L""), c.collectorNames[k]);
            if (objid > 0 && LoadObjectVars(c.context.db, scratch, objid))
                entry->Merge(scratch);
        }
    }
}

// ---- stage 5: targets and the December set temperature ----

void loadData(Call& c)
{
    Vars acs = copyInput(c, 0, L"LOAD_ACS", 0);
    Vars pool = copyInput(c, 0, L"PISCINA", 0);
    Vars building = copyInput(c, 0, L"BUILDING", 0);
    c.tA = c.nAcs > 0 ? acs.GetFloat(keys::kFrazioneF, 0) / 100 : 0;
    c.tP = c.nPool > 0 ? pool.GetFloat(keys::kFrazioneF, 0) / 100 : 0;
    c.tR = c.nHeat > 0 && c.nHeatingBuilding > 0 ? building.GetFloat(keys::kFrazioneF, 0) / 100 : 0;
    if (!c.heatingEnabled)
        c.tR = 0;

    std::vector<float> poolDays, rat, rbt;
    const int m = 11; // only December is used
    float t = 0;
    if (c.nAcs > 0 && !c.heatActive && GetVarInt(acs, MonthNames()[m], 0) != 0 && acs.GetFloat(keys::kTempACS, 0) > 0)
        t = acs.GetFloat(keys::kTempACS, 0);
    if (c.nPool > 0 && !c.heatActive) {
        ParseFloatList(pool.Get(keys::kGgLoad, L""), poolDays);
        if (poolDays.size() < 12)
            throw std::invalid_argument("the pool's GG_LOAD holds fewer than 12 monthly values");
        if (poolDays[m] > 0)
            t = std::max(t, pool.GetFloat(L"TempRic", 0));
    }
    if (c.heatActive) {
        for (const wchar_t* group : {L"LOAD_RAT", L"LOAD_RBT"}) {
            if ((group == std::wstring(L"LOAD_RAT") ? c.nRat : c.nRbt) == 0)
                continue;
            Vars load = copyInput(c, 0, group, 0);
            std::vector<float> months;
            ParseFloatList(load.Get(keys::kLoadMonth, L""), months);
            if (months.size() < 12)
                throw std::invalid_argument("a heating load's LOAD_MONTH holds fewer than 12 monthly values");
            if (load.GetFloat(keys::kSupRisc, 0) > 0 && months[m] > 0)
                t = std::max({t, load.GetFloat(keys::kTempMandata, 0), load.GetFloat(keys::kTempRitorno, 0)});
        }
    }
    if (c.nBoilerRis == 0 && !c.heatActive)
        t = 0;
    c.decemberSet = t;
}

// ---- the best-result rule ----

bool storeRun(Call& c, int k, Vars& run)
{
    CaseEntry* stored = c.sub.FindResultEntry(k, 0);
    bool store = !stored;
    if (stored) {
        Vars& p = *stored->vars;
        const float pA = p.GetFloat(keys::kFPrimRinnacsY, 0), pP = p.GetFloat(keys::kFPrimRinnpscY, 0),
                    pR = p.GetFloat(keys::kFPrimRinnrisY, 0);
        const float cA = run.GetFloat(keys::kFPrimRinnacsY, 0), cP = run.GetFloat(keys::kFPrimRinnpscY, 0),
                    cR = run.GetFloat(keys::kFPrimRinnrisY, 0);
        store = (c.tA > 0 && ((c.tA > pA && cA >= pA) || (cA >= c.tA && cA <= pA))) ||
                (c.tP > 0 && ((c.tP > pP && cP >= pP) || (cP >= c.tP && cP < pP))) ||
                (c.tR > 0 && ((c.tR > pR && cR >= pR) || (cR >= c.tR && cR < pR)));
    }
    if (store)
        c.sub.StoreCaseResults(k, run);
    return store;
}

// ---- stage 6: sizing of one case ----

// The search for the smallest collector count per group that meets the targets, within one sizing
// pass. The fractions rise with the count, so the counts are bracketed instead of tried one by one.
// While no count meets the targets the count grows, to where the fractions would reach their
// targets if each rose as 1 - e^(-a n) (their usual saturating shape) and by steps that double
// after the second count that fell short, so that the bracket is found in few runs whatever the
// shape; then the bracket is halved until its ends are neighbours. The count found is the smallest
// that meets the targets: the one the count-by-count scan stops at.
struct CountSearch {
    int shortOf = 0;  // the largest count known to fall short of the targets (0: none)
    int meets = 0;    // the smallest count known to meet them (0: none yet)
    int failures = 0; // counts run in this pass that fell short
    int cap = 0;      // the smallest count known to be too large for the store (0: none)
    // The counts run in this pass, to be judged by the best-result rule in the order of their
    // counts, as the count-by-count scan would have judged them: the solver's results and the
    // case's input as the run had it (the rule stores both).
    struct Run {
        Vars results;
        CaseMap input;
        float area = 0; // the field's absorber area, m2
    };
    std::map<int, Run> runs;

    void Restart(int first)
    {
        shortOf = first - 1;
        meets = 0;
        failures = 0;
        cap = 0;
        runs.clear();
    }
    // Count n is too large for the store: the count to try below it (always above shortOf).
    int Cap(int n)
    {
        cap = cap ? std::min(cap, n) : n;
        return shortOf + std::max(1, (cap - shortOf) / 2);
    }
    // The count to try after count n met the targets or fell short of them (estimate: where the
    // fractions would reach them, 0 when unknown; ran: n was run, not passed over); 0 when the
    // search is over.
    int Next(int n, bool met, int estimate, int maxColl, bool ran = true)
    {
        if (met) {
            meets = meets ? std::min(meets, n) : n;
        } else {
            shortOf = std::max(shortOf, n);
            failures += ran;
        }
        if (meets)
            return meets - shortOf > 1 ? shortOf + (meets - shortOf) / 2 : 0;
        if (shortOf >= maxColl)
            return 0;
        const int step = failures <= 2 ? 1 : 1 << std::min(failures - 2, 20);
        int next = std::min(maxColl, std::max(shortOf + step, estimate));
        // Below the count too large for the store, unless that is the next count: then its turn
        // has come (the store grows there).
        if (cap)
            next = std::min(next, std::max(shortOf + 1, shortOf + (cap - shortOf) / 2));
        return next;
    }
};

// Where fraction `reached` at count n would reach `target` if it rose as 1 - e^(-a n): the count
// n ln(1 - target) / ln(1 - reached), rounded up; 0 when that cannot be said.
int saturatingEstimate(int n, float reached, float target)
{
    if (!(reached > 0 && reached < 1 && target > reached && target < 1))
        return 0;
    const double count = n * std::log(1.0 - target) / std::log(1.0 - reached);
    return count < 1e6 ? static_cast<int>(std::ceil(count)) : 1000000;
}

struct CaseState {
    // At most this many collectors in series (0: as the collector model allows); set when a
    // layout with longer series left a circuit without a circulation unit.
    int seriesLimit = 0;
    float f = -1, vmin = 0.05f, vmax = 0.1f;
    std::vector<int> counts;
    int maxColl = 0, nCur = 0, nPrev = 1, runs = 0;
    bool grew = true;
    RoofLayout surface[3];
    float A = 0;       // absorber area of the count tried last, m2
    float storedA = 0; // absorber area of the run the case keeps (its stored result), m2
    CountSearch search;
};

const wchar_t* const kSurfaceVars[3][5] = {
    {L"supLunghezza1", L"supLarghezza1", L"inclinazColl1", L"supInclinazT1", L"distPanel1"},
    {L"supLunghezza2", L"supLarghezza2", L"inclinazColl2", L"supInclinazT2", L"distPanel2"},
    {L"supLunghezza3", L"supLarghezza3", L"inclinazColl3", L"supInclinazT3", L"distPanel3"}};

void collectorField(Call& c, int k, CaseState& s)
{
    const int count = GetCollectorCount(c.sub);
    s.counts.assign(count, 0);
    const float phi = copyInput(c, k, L"BUILDING", 0).GetFloat(keys::kLatitude, 0);
    for (int i = 0; i < count; ++i) {
        Vars v = copyInput(c, k, L"SOLARCOLL", i);
        const float mn = v.GetFloat(keys::kMinLAreasp, 50), mx = v.GetFloat(keys::kMaxLAreasp, 100);
        if (mx > mn) {
            if (mn > 0)
                s.vmin = mn / 1000;
            s.vmax = mx / 1000;
        }
        const float lc = v.GetFloat(keys::kHeight, 0), wc = v.GetFloat(keys::kWidth, 0),
                    g = v.GetFloat(keys::kZonaPerim, 0);
        const int total = RoofCollectorCount(v, phi, s.surface);
        int n = c.sizeField ? total : GetVarInt(v, keys::kNumColl1, 0);
        Vars* entry = inputEntry(c, k, L"SOLARCOLL", i);
        for (int si = 0; si < 3; ++si) {
            float pitch = s.surface[si].pitch;
            if (!(pitch > 0)) {
                int cols = 0, rows = 0;
                pitch = 0;
                CalcCollectorRows(10, 10, v.GetFloat(kSurfaceVars[si][3], 0), v.GetFloat(kSurfaceVars[si][2], 0), lc,
                                  wc, g, phi, cols, rows, pitch);
            }
            if (entry)
                entry->SetFloat(kSurfaceVars[si][4], pitch);
        }
        if (n == 0)
            n = 1000;
        if ((s.surface[0].rows == -1 && s.surface[0].columns == -1) || !(v.GetFloat(keys::kSupLunghezza1, 0) > 0) ||
            !(v.GetFloat(keys::kSupLarghezza1, 0) > 0)) {
            s.surface[0].rows = 1;
            s.surface[0].columns = n;
        }
        s.counts[i] = n;
        // The largest count: the collector model's MAXNUMCOLL, else the roof surfaces' (the
        // collectors that fit on them), numColl1 or the most the sizing tries.
        s.maxColl = std::max(s.maxColl, n);
        const float cap = v.GetFloat(keys::kMaxnumcoll, 0);
        if (cap > 0)
            s.maxColl = static_cast<int>(cap);
    }
}

// Sizing passes of case k; false when the case failed (the cause is stored).
bool sizeCase(Call& c, int k, CaseState& s)
{
    SolarDoc& sub = c.sub;
    CommonDb& db = c.context.db;
    const int count = GetCollectorCount(sub);
    const std::wstring setText = RepeatText(12, FormatFloatPrec(c.decemberSet, 2) + L" ");
    Vars tankScratch;
    for (int pass = 0; s.runs < kMaxRunsPerCase && pass < 10 * kMaxRunsPerCase; ++pass) {
        // 1. tanks at their current candidates
        for (size_t t = 0; t < c.tanks.size(); ++t) {
            Vars* entry = inputEntry(c, k, L"TANK", static_cast<int>(t));
            if (!entry)
                continue;
            if (c.tankFree[t]) {
                const int objid =
                    FindObjid(db, c.tanks[t]->varsDbObj.Get(keys::kManufacturer, L""), c.tankNames[t][c.tankIndex[t]]);
                if (objid <= 0 || !LoadObjectVars(db, tankScratch, objid))
                    continue;
                entry->Merge(tankScratch);
            }
            entry->Set(keys::kPlAccTset, setText);
        }
        // 2.
        s.nCur = s.nPrev;
        if (s.nCur > s.maxColl)
            return true; // no count to try (maxColl below 1): the case ends without a run
        s.search.Restart(s.nCur);
        // The runs of the pass judged by the best-result rule, smallest count first; with the
        // count found, the search is over.
        auto judgeRuns = [&](int upTo) {
            int last = 0;
            for (auto& [n, run] : s.search.runs)
                if (n <= upTo) {
                    sub.inputMaps.at(k) = run.input;
                    if (storeRun(c, k, run.results))
                        s.storedA = run.area;
                    last = n;
                }
            // The input left as the scan leaves it: at the last count it judged.
            if (last)
                sub.inputMaps.at(k) = s.search.runs[last].input;
            s.search.runs.clear();
        };
        while (s.nCur <= s.maxColl) {
            bool skipRun = false;
            // 3. collectors
            s.A = 0;
            for (int i = 0; i < count; ++i) {
                if (c.sizeField)
                    s.counts[i] = s.nCur;
                Vars* v = inputEntry(c, k, L"SOLARCOLL", i);
                if (!v)
                    continue;
                const float plAc = v->GetFloat(keys::kAreaAbsor, 0) * s.counts[i];
                s.A += plAc;
                v->SetFloat(keys::kPlAc, plAc);
                int series = 0;
                Vars first = copyInput(c, k, L"SOLARCOLL", 0);
                int maxSerie = static_cast<int>(first.GetFloat(keys::kMaxSerie, 0));
                if (s.seriesLimit > 0)
                    maxSerie = maxSerie > 0 ? std::min(maxSerie, s.seriesLimit) : s.seriesLimit;
                std::wstring layout =
                    BuildPanelLayoutText(s.surface[0].rows, s.surface[0].columns, s.counts[i], maxSerie, series);
                const std::wstring typed = v->Get(L"dispPanels_INPUT", L"");
                if (!c.sizeField && !typed.empty()) {
                    std::vector<int> groups;
                    ParseIntList(L"(" + typed + L")", groups);
                    const int maxSerie = static_cast<int>(first.GetFloat(keys::kMaxSerie, 0));
                    int sum = 0;
                    bool fits = !groups.empty();
                    for (int g : groups) {
                        sum += g;
                        if (maxSerie > 0 && g > maxSerie)
                            fits = false;
                    }
                    if (fits && sum == s.counts[i]) {
                        layout = L"(" + typed + L")";
                        series = static_cast<int>(groups.size());
                    }
                }
                v->Set(keys::kDispPanels, layout);
                std::wstring plain = layout;
                ReplaceAll(plain, L"(", L"");
                ReplaceAll(plain, L")", L"");
                v->Set(L"dispPanels_INPUT", plain);
                v->SetInt(L"NdispPanels", series);
            }
            if (!(s.A > 0)) {
                failCase(
                    c, k,
                    L"the collector field has no absorber area (AREA_ABSOR of the collector model is 0 or missing)",
                    txt::CollectorHasNoAbsorber);
                return false;
            }
            // 4. tanks
            std::wstring lossList;
            std::vector<StoreUse> stores;
            int acsOnly = 0, risOnly = 0;
            for (size_t t = 0; t < c.tanks.size(); ++t) {
                Vars* v = inputEntry(c, k, L"TANK", static_cast<int>(t));
                if (!v)
                    continue;
                const float loss = CalcTankLossCoeff(v->GetFloat(keys::kRt, 0), v->GetFloat(keys::kThicknessInsul, 0),
                                                     v->GetFloat(keys::kLambda, 0), v->GetFloat(keys::kExcArea, 0),
                                                     v->GetFloat(keys::kDiam, 0), v->GetFloat(keys::kHeight, 0), 0, 0);
                v->Set(keys::kPlAcc, FormatFloat(loss));
                lossList += FormatFloat(loss) + L" ";
                const std::wstring use = GetUsoAccumulo(v->Get(keys::kSolarType, L""), c.nTank, c.nTankSingle, c.nAcs,
                                                        c.nHeat * c.nHeatingBuilding);
                v->Set(keys::kPlAccType, use);
                if (s.f >= 0) {
                    stores.push_back({v->GetFloat(keys::kVolTank, 0), use});
                    acsOnly += use == L"ACS";
                    risOnly += use == L"RIS";
                }
            }
            StorePerArea perArea;
            if (c.nTank > 0 && s.f >= 0)
                perArea = StorePerAbsorber(stores, s.f, s.A, c.k);
            const float vAcs = perArea.hotWater, vRis = perArea.heating;
            // 5. collectors carrying their own store
            if (c.nTank == 0)
                for (int i = 0; i < count; ++i) {
                    Vars* v = inputEntry(c, k, L"SOLARCOLL", i);
                    if (!v)
                        continue;
                    v->SetFloat(L"VOL_TANK_TOT", v->GetFloat(keys::kVolTank, 0) * s.counts[i]);
                    lossList += FormatFloat(CalcTankLossCoeff(
                                    v->GetFloat(keys::kRt, 0), v->GetFloat(keys::kThicknessInsul, 0),
                                    v->GetFloat(keys::kLambda, 0), v->GetFloat(keys::kExcArea, 0),
                                    v->GetFloat(L"TANK_DIAM", 0), v->GetFloat(keys::kTankHeight, 0), 0, 0)) +
                                L" ";
                }
            // 6. checks of the storage per m² of absorber
            s.grew = false;
            if (c.nTank > 0 && s.f >= 0) {
                int flags = 0;
                bool acsBig = false, risBig = false;
                // Below the method's range the store is too small whatever the maker advises.
                const bool belowMethod = perArea.BelowMethod();
                if (vAcs > 0) {
                    if (s.vmin >= vAcs || vAcs < kMethodStoreMin)
                        flags |= 1;
                    else if (s.vmax <= vAcs && c.sizeField)
                        acsBig = true;
                }
                if (vRis > 0) {
                    if (s.vmin >= vRis || vRis < kMethodStoreMin)
                        flags |= 2;
                    else if (s.vmax <= vRis && c.sizeField && flags == 0)
                        risBig = true;
                }
                const bool allBig = (vAcs <= 0 || acsBig) && (vRis <= 0 || risBig) && (acsBig || risBig);
                if (allBig) {
                    // The field is too small for the store: a larger count, without a run.
                    skipRun = true;
                    if (c.sizeField && s.f >= 0) {
                        const int next = s.search.Next(s.nCur, false, 0, s.maxColl, false);
                        if (!next) {
                            judgeRuns(s.search.meets ? s.search.meets : s.maxColl);
                            return true;
                        }
                        s.nCur = next - 1; // step 9 adds the 1
                    }
                } else if (flags) {
                    std::vector<size_t> movable;
                    for (size_t t = 0; t < c.tanks.size(); ++t) {
                        if (c.tankIndex[t] + 1 >= static_cast<int>(c.tankNames[t].size()))
                            continue;
                        const std::wstring use =
                            inputEntry(c, k, L"TANK", static_cast<int>(t))
                                ? inputEntry(c, k, L"TANK", static_cast<int>(t))->Get(keys::kPlAccType, L"")
                                : std::wstring();
                        if (flags == 3 || (use == L"ACS" && flags == 1) || (use == L"RIS" && flags == 2) ||
                            (use == L"ACS+RIS" && flags == 1 && acsOnly == 0) ||
                            (use == L"ACS+RIS" && flags == 2 && risOnly == 0))
                            movable.push_back(t);
                    }
                    if (!movable.empty() && c.sizeField && s.nCur > s.search.shortOf + 1) {
                        // The store is too small from this count on. Counts are tried one after
                        // the other with the store as it is, so the larger one is taken only when
                        // every smaller count has fallen short: look below first.
                        const int next = s.search.Cap(s.nCur);
                        s.nCur = next - 1; // step 9 adds the 1
                        skipRun = true;
                    } else if (!movable.empty()) {
                        for (size_t t : movable)
                            ++c.tankIndex[t];
                        // A new pass with the larger store, from the largest count that fell short.
                        s.grew = true;
                        if (c.sizeField) {
                            judgeRuns(s.maxColl);
                            s.nPrev = std::max(1, s.search.shortOf);
                        }
                        s.nCur = s.maxColl + 1;
                        skipRun = true;
                    } else if (belowMethod && c.sizeField) {
                        // No store can grow and this field would leave it below the method's range:
                        // the field grows no further. The sizing keeps the largest count within the
                        // range (the case's judge names the store when the target is not met).
                        s.maxColl = std::min(s.maxColl, s.nCur - 1);
                        if (s.maxColl < 1) {
                            float litres = 0;
                            for (size_t t = 0; t < c.tanks.size(); ++t)
                                if (Vars* v = inputEntry(c, k, L"TANK", static_cast<int>(t)))
                                    litres += v->GetFloat(keys::kVolTank, 0) * 1000;
                            const float perArea = std::min(vAcs > 0 ? vAcs : 1e9f, vRis > 0 ? vRis : 1e9f) * 1000;
                            failCase(c, k, L"the store is below the f-chart method's range with one collector",
                                     FormatLanguageString(txt::StoreOfLIs,
                                                          {FormatFloatPrec(litres, 0), FormatFloatPrec(perArea, 1)}));
                            return false;
                        }
                        if (s.search.meets || s.search.shortOf >= s.maxColl) {
                            judgeRuns(s.search.meets ? s.search.meets : s.maxColl);
                            return true;
                        }
                        s.nCur = s.search.Cap(s.nCur) - 1; // step 9 adds the 1
                        skipRun = true;
                    }
                }
            }
            if (!skipRun) {
                // 7. collectors: loss list, layout texts, counts
                for (int i = 0; i < count; ++i) {
                    Vars* v = inputEntry(c, k, L"SOLARCOLL", i);
                    if (!v)
                        continue;
                    v->Set(keys::kPlAcc, lossList);
                    std::wstring panels, rows, curve;
                    int largest = 0;
                    MaxDispPanels(*v, panels, rows, curve, largest);
                    v->Set(keys::kNRighe, rows);
                    v->Set(keys::kNCollDisp, panels);
                    v->SetInt(keys::kNumColl1, s.counts[i]);
                    v->SetInt(keys::kMaxPanel, largest);
                }
                // 8. exchangers left to the calculation, then the run
                for (size_t x = 0; x < c.exchangers.size(); ++x) {
                    if (!c.exchangerFree[x])
                        continue;
                    Vars* entry = inputEntry(c, k, L"EXCHANGER", static_cast<int>(x));
                    if (!entry)
                        continue;
                    Vars scratch;
                    for (const std::wstring& name : c.exchangerNames[x]) {
                        const int objid = FindObjid(db, c.exchangers[x]->varsDbObj.Get(keys::kManufacturer, L""), name);
                        if (objid <= 0 || !LoadObjectVars(db, scratch, objid))
                            continue;
                        if (scratch.GetFloat(keys::kSSup, 0) >= s.A / 10)
                            break;
                    }
                    entry->Merge(scratch);
                }
                SolverRunResult run = RunSolarSolverCase(sub, c.context.appFolder, k, s.A);
                ++s.runs;
                ++c.totalRuns;
                if (!run.ok) {
                    failCase(c, k, run.error, run.message);
                    return false;
                }
                Vars& R = run.results;
                if (c.nPool > 0) {
                    const float qs = R.GetFloat(keys::kQsY, 0);
                    c.k = qs > 0 ? (R.GetFloat(L"QSacsY", 0) + R.GetFloat(L"QSrisY", 0)) / qs : 1;
                }
                if (s.f < 0) {
                    const float qa = R.GetFloat(L"QacsY", 0), qr = R.GetFloat(L"QrisY", 0);
                    s.f = qa + qr > 0 ? qa / (qa + qr) : 1;
                    // The search starts again at the pass's first count, now that f is known.
                    s.nCur = c.sizeField ? s.search.shortOf : s.nCur - 1;
                } else {
                    const float cA = R.GetFloat(keys::kFPrimRinnacsY, 0), cP = R.GetFloat(keys::kFPrimRinnpscY, 0),
                                cR = R.GetFloat(keys::kFPrimRinnrisY, 0);
                    const bool met = cA >= c.tA && cP >= c.tP && cR >= c.tR;
                    if (!c.sizeField) {
                        if (storeRun(c, k, R))
                            s.storedA = s.A;
                        return true;
                    }
                    int estimate = 0;
                    for (const auto& [reached, target] : {std::pair{cA, c.tA}, {cP, c.tP}, {cR, c.tR}})
                        estimate = std::max(estimate, saturatingEstimate(s.nCur, reached, target));
                    s.search.runs[s.nCur] = CountSearch::Run{R, sub.inputMaps.at(k), s.A};
                    const int next = s.search.Next(s.nCur, met, estimate, s.maxColl);
                    if (!next || s.runs >= kMaxRunsPerCase) {
                        judgeRuns(s.search.meets ? s.search.meets : s.maxColl);
                        return true;
                    }
                    s.nCur = next - 1; // step 9 adds the 1
                }
                if (s.runs >= kMaxRunsPerCase) {
                    judgeRuns(s.maxColl);
                    return true;
                }
            }
            // 9.
            ++s.nCur;
        }
        if (!s.grew)
            return true;
    }
    return true;
}

// Exchanger design values of case k from its stored result.
void exchangerDesign(Call& c, int k, float A)
{
    SolarDoc& sub = c.sub;
    CaseEntry* stored = sub.FindResultEntry(k, 0);
    if (!stored)
        return;
    Vars& p = *stored->vars;
    const double m = p.GetFloat(keys::kMArrY, 0);
    const double cp = sub.GetResultObjectVars(k, L"LIQUID", 0).GetFloat(keys::kHeatcapCalc, 0);
    std::vector<float> tmed;
    ParseFloatList(sub.GetResultObjectVars(k, L"BUILDING", 0).Get(keys::kTmed, L""), tmed);
    const double Ta = tmed.empty() ? 0 : *std::max_element(tmed.begin(), tmed.end()) + 273.15;
    Vars coll = sub.GetResultObjectVars(k, L"SOLARCOLL", 0);
    if (!sub.hasCollectorItems)
        coll = sub.collectorVars;
    const double eta0 = coll.GetFloat(keys::kCollEff0, 0), a1 = coll.GetFloat(keys::kCoeffA1, 0),
                 a2 = coll.GetFloat(keys::kCoeffA2, 0);
    double Tc = sub.GetResultObjectVars(k, L"LOAD_ACS", 0).GetFloat(keys::kTempAfredda, 0);
    if (!(Tc > 0))
        Tc = sub.GetResultObjectVars(k, L"PISCINA", 0).GetFloat(keys::kTempAfredda, 0);
    const double I = p.GetFloat(keys::kIbMax, 0) / 3600;
    if (!(m > 0 && cp > 0 && Ta > 0 && A > 0 && eta0 > 0 && a1 > 0 && Tc > 0 && I > 0))
        return;
    const double C = m * cp, ms = C / 4186, H = 0.5 * ms * 4186;
    const double e = static_cast<float>((H / m) / cp);
    const double a = A * a2 * (1 - e + e * e / 4);
    const double b = e * C + A * a1 * (1 - e / 2) + A * a2 * (e * Tc - 2 * Ta - e * e * Tc / 2 + e * Ta);
    const double cc = -e * C * Tc - A * eta0 * I + A * a1 * (e * Tc / 2 - Ta) +
                      A * a2 * (e * e * Tc * Tc / 4 - e * Tc * Ta + Ta * Ta);
    // The root divides by the quadratic term: a second-order loss coefficient of 0 leaves no
    // quadratic to solve, and a negative discriminant no real inlet temperature.
    if (a == 0) {
        failCase(c, k, L"the collector's COEFF_A2 is 0: the exchanger design temperatures cannot be computed",
                 txt::CollectorHasNoSecond);
        return;
    }
    const double disc = b * b - 4 * a * cc;
    if (disc < 0) {
        failCase(c, k, L"the exchanger design has no real primary inlet temperature (negative discriminant)",
                 txt::ExchangerHasNoPossible);
        return;
    }
    const double T = (std::sqrt(disc) - b) * 0.5 / a;
    const double Tout = -(((T - Tc) * H - T * C) / m) / cp;
    const double dTp = T - Tout, P = dTp * C, Tsec = P / ms / 4186 + Tc, dTs = Tsec - Tc;
    auto write = [&](Vars& v) {
        v.SetFloat(L"mInPri", static_cast<float>(m));
        v.SetFloat(L"mInSec", static_cast<float>(ms));
        v.SetFloat(L"tempInPri", static_cast<float>(T));
        v.SetFloat(L"tempOutPri", static_cast<float>(Tout));
        v.SetFloat(L"deltaTpri", static_cast<float>(dTp));
        v.SetFloat(L"powerPri", static_cast<float>(P));
        v.SetFloat(L"tempInSec", static_cast<float>(Tc));
        v.SetFloat(L"tempOutSec", static_cast<float>(Tsec));
        v.SetFloat(L"deltaTsec", static_cast<float>(dTs));
        v.SetFloat(L"fEpsilon", 0.5f);
    };
    write(p);
    for (SolarObject* x : c.exchangers) {
        if (!x || x->id == 0)
            continue;
        if (Vars* v = sub.resultMaps.at(k).Find(x->id)) {
            GetVarInt(*v, keys::kEcxType, 0);
            write(*v);
        }
    }
}

// The solver runs the sizing of case k made, kept with the stored run: a field that ended at the
// most runs a case may make is short of its target for that reason alone, which the case's judge
// cannot tell from the design.
void recordSizingRuns(Call& c, int k, const CaseState& s)
{
    if (CaseEntry* stored = c.sub.FindResultEntry(k, 0); stored && c.sizeField)
        stored->vars->SetInt(keys::kSolarSizingRuns, s.runs);
}

// Sizes case k from the input as the case maps left it, with at most seriesLimit collectors in
// series (0: as the model allows); false when the case failed.
bool sizeOneCase(Call& c, int k, int seriesLimit)
{
    std::fill(c.tankIndex.begin(), c.tankIndex.end(), 0);
    CaseState s;
    s.seriesLimit = seriesLimit;
    collectorField(c, k, s);
    if (!sizeCase(c, k, s))
        return false;
    c.caseArea[k] = s.storedA;
    if (!c.sub.FindResultEntry(k, 0)) {
        failCase(c, k,
                 L"no solver run was made for this case (the collector count limit MAXNUMCOLL or numColl1 is "
                 L"below 1)",
                 txt::NumberOfCollectorsIs);
        return false;
    }
    // The exchanger is designed for the field the case keeps, not for the last count tried (one
    // more, when the sizing stopped at the store's limit).
    exchangerDesign(c, k, s.storedA);
    recordSizingRuns(c, k, s);
    return true;
}

// The collector layout of case k as the stored run had it, with the longest series in it.
std::wstring storedLayout(Call& c, int k, int& longest)
{
    longest = 0;
    std::wstring text;
    for (int i = 0; i < GetCollectorCount(c.sub); ++i)
        if (Vars* v = inputEntry(c, k, L"SOLARCOLL", i)) {
            longest = std::max(longest, GetVarInt(*v, keys::kMaxPanel, 0));
            text += (text.empty() ? L"" : L" ") + FormatInt(GetVarInt(*v, keys::kNumColl1, 0)) + L" " +
                    v->Get(keys::kDispPanels, L"");
        }
    return text;
}

// Case k's circuit found no circulation unit for the collector layout sized: the field is sized
// again with shorter series (smaller flows through fewer collectors in a row), longest first,
// until a unit's pump covers the circuit's drop. errors receives the hydraulics of the layout
// kept; when none serves, they say every layout tried. False when the hydraulics stopped.
bool shorterSeries(Call& c, int k, const CaseMap& unsized, std::vector<std::wstring>& errors)
{
    const std::wstring unitText = GetLanguageString(txt::NoCirculationUnitSuits);
    auto whatFailed = [&](const std::vector<std::wstring>& list) {
        for (const std::wstring& e : list)
            if (e.rfind(unitText, 0) == 0)
                return e.substr(unitText.size());
        return std::wstring();
    };
    int longest = 0;
    std::wstring tried = storedLayout(c, k, longest) + whatFailed(errors);
    if (longest <= 1)
        return true; // no layout with shorter series
    for (int limit = longest - 1; limit >= 1;) {
        WriteLogText(L"Solar : case " + FormatInt(k + 1) + L": no circulation unit for the layout " + tried +
                     L"; sized again with at most " + FormatInt(limit) + L" collectors in series");
        c.sub.inputMaps.at(k) = unsized;
        c.sub.resultMaps.at(k).Clear();
        if (!sizeOneCase(c, k, limit)) {
            errors.clear();
            return true;
        }
        bool noUnit = false;
        std::vector<std::wstring> again;
        if (!CalcSolarHydraulicsCase(c.context.db, c.sub, k, again, noUnit))
            return false;
        int now = 0;
        const std::wstring layout = storedLayout(c, k, now);
        if (!noUnit) {
            errors = again;
            return true;
        }
        tried += L"; " + layout + whatFailed(again);
        errors = again;
        limit = std::min(limit, now) - 1;
    }
    errors.insert(errors.begin(), FormatLanguageString(txt::NoCollectorLayoutAllowed, {tried}));
    return true;
}

bool calculate(SolarDoc& sub, const RunContext& context)
{
    const uint32_t start = platform::TickCount();
    Call c(sub, context);
    // Stage 1
    sub.hasCollectorItems = 0;
    sub.collectorItems.clear();
    sub.collectorVars.RemoveAll();
    c.nAcs = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_ACS");
    c.nBuilding = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"BUILDING");
    c.nHeatingBuilding = SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"BUILDING_HEATING");
    if (SolarDoc::GetGroupObjectVar(&sub, keys::kSolarType, L"BUILDING_HEATING", keys::kEnableCalcSolar) == L"FALSE")
        c.nHeatingBuilding = 0;
    c.nTank = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"TANK");
    c.nPool = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"PISCINA");
    c.nRat = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_RAT");
    c.nRbt = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"LOAD_RBT");
    c.nHeat = c.nRat + c.nRbt;
    c.nBoilerRis = SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"BOILER_RIS");
    c.nTankSingle = SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"TANK_1S") +
                    SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"TANK_2S") +
                    SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"TANK_3S");
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"SOLARCOLL", sub.collectorItems, true);
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"TANK", c.tanks, true);
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"EXCHANGER", c.exchangers, true);
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"HEATPUMP", c.generators, true);
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"BOILER", c.generators, false);
    const int heatPumps = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"HEATPUMP");
    sub.hasCollectorItems = sub.collectorItems.empty() ? 0 : 1;
    // The solver needs the building (the site and its climate); a plant without one cannot start,
    // and the designer is told what the project lacks, a load as well when it has none.
    if (c.nBuilding == 0) {
        std::wstring missing = GetLanguageString(txt::BuildingSiteAndIts);
        const bool anyLoad = c.nAcs > 0 || c.nPool > 0 || c.nHeat > 0;
        if (!anyLoad)
            missing += L" " + GetLanguageString(txt::And) + L" " + GetLanguageString(txt::LoadHotWaterHeating);
        const std::wstring message = FormatLanguageString(txt::SolarCalculationCannotStart, {missing});
        RefuseCalculation(L"Solar", L"countBUILD == 0", message);
        WriteLogText(L"ERROR - Solar : " + message);
        return false;
    }
    // The solar heat needs a store: a tank, or collectors that carry their own. A plant without
    // one gives no share to any load; the designer is told what to place, the collector too while
    // none is placed (the equation plant names what it lacks alike).
    if (c.nTank == 0 && SolarDoc::CountObjectsByVar(&sub, keys::kSolarType, L"SOLARCOLL_TNK") == 0) {
        std::wstring named, logged;
        if (sub.collectorItems.empty()) {
            named = GetLanguageString(txt::SolarCollector_31110);
            logged = L"collettore solare (SOLARCOLL), ";
        }
        named += (named.empty() ? L"" : L", ") + GetLanguageString(txt::StorageTank);
        logged += L"accumulo (TANK)";
        const std::wstring message = FormatLanguageString(txt::CalculationCannotStartProject, {named});
        RefuseCalculation(L"Solar", L"oggetti mancanti: " + logged, message);
        WriteLogText(L"ERROR - Solar : " + message);
        return false;
    }
    c.heatActive = c.nHeat > 0 && c.nHeatingBuilding > 0;
    // The climate calculated with is the one of the town the building names (its own variables,
    // where its page and the preparation keep its place and climate): a town the towns table lacks
    // has none (its building still holds the previous town's), and the designer is told so.
    std::vector<SolarObject*> buildings;
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"BUILDING", buildings, true);
    // A building that names no town, or a heated building without the figures of its design point,
    // is refused as its page refuses it (document/project/ItemChecks.h).
    for (SolarObject* item : buildings) {
        const ItemRefusal refusal = FindItemRefusal(sub.typeKey, CalculationValues(context.db, *item));
        if (refusal.Found()) {
            RefuseCalculation(L"Solar",
                              refusal.key == keys::kTown ? L"comune dell'edificio non nella tabella dei comuni (town)"
                                                         : L"edificio: " + refusal.logged,
                              refusal.sentence);
            WriteLogText(L"ERROR - Solar : " + refusal.sentence);
            return false;
        }
    }
    // A collector receives the sun its tilt and azimuth give it: one without either is not
    // calculated lying flat or facing anywhere, the designer is told which row of its page to give.
    for (SolarObject* item : sub.collectorItems) {
        const ItemRefusal refusal = FindItemRefusal(sub.typeKey, BuildItemEntry(*item));
        if (refusal.Found()) {
            RefuseCalculation(L"Solar", L"collettore senza inclinazione o azimut (inclinazColl1, supAngAzim1)",
                              refusal.sentence);
            WriteLogText(L"ERROR - Solar : " + refusal.sentence);
            return false;
        }
    }

    // Stage 2
    Vars& pv = sub.projectVars;
    pv.SetInt(keys::kStatoACS, c.nAcs > 0 ? 1 : 0);
    pv.SetInt(keys::kStatoPSC, c.nPool > 0 ? 1 : 0);
    pv.SetInt(keys::kStatoRIS, c.heatActive ? 1 : 0);
    pv.SetInt(keys::kCorrelaHd, 1);
    pv.SetInt(L"mod", 1);
    pv.SetInt(L"sim", heatPumps > 0 ? 3 : 0);
    pv.Remove(keys::kPlAccTset);
    for (SolarObject* g : c.generators) {
        Vars fuel, prefixed;
        const int objid = FindObjidByName(context.db, g->varsDbObj.GetText(keys::kLikeFuel));
        if (objid > 0 && LoadObjectVars(context.db, fuel, objid)) {
            prefixed.AssignWithPrefix(L"LIKE_FUEL_", fuel);
            g->varsDbObj.Merge(prefixed);
        } else {
            WriteLog(L"ERROR - invalid LIKE_FUEL, obj:{}\n", g->id);
        }
    }

    // The fluid is calculated as it is filled: a mixture with the figures of its fraction, the same
    // whichever page or catalogue item the fraction came from. A fraction beyond the fluid's table
    // has no figures: the calculation does not start.
    std::vector<SolarObject*> fluids;
    SolarDoc::FindObjectsByVar(&sub, keys::kGroup, L"LIQUID", fluids, true);
    for (SolarObject* item : fluids) {
        // An item saved before its catalogue fluid was known as a mixture is taken as that fluid.
        fluid::CompleteFromCatalogue(context.db, item->varsDbObj);
        Vars fluid = item->varsDbObj;
        std::wstring why;
        if (!fluid::ApplyProperties(fluid, &why)) {
            RefuseCalculation(L"Solar", L"fluid fraction outside its table", why);
            WriteLogText(L"ERROR - Solar : " + why);
            return false;
        }
    }

    // The circuits' pressure drops and vessel are worked out with the fluid the project names
    // (liquid1, the id of a fluid item): a plant with circuits whose named fluid is none of its
    // fluids cannot be calculated, and the designer is told which fluids it has.
    if (!Trim(sub.projectVars.Get(L"circuit1", L"")).empty()) {
        const std::wstring named = Trim(sub.projectVars.Get(keys::kLiquid1, L""));
        bool found = false;
        std::wstring ids;
        for (SolarObject* item : fluids) {
            found = found || named == std::to_wstring(item->id);
            ids += (ids.empty() ? L"" : L", ") + std::to_wstring(item->id);
        }
        if (!found) {
            const std::wstring why =
                FormatLanguageString(txt::CircuitsFluidLiquid1Is, {named, ids.empty() ? L"-" : ids});
            RefuseCalculation(L"Solar", L"liquid1 non e' un fluido dell'impianto", why);
            WriteLogText(L"ERROR - Solar : " + why);
            return false;
        }
    }

    // Stage 3
    candidateLists(c);
    const int cases = static_cast<int>(c.collectorNames.size());
    if (cases == 0) {
        WriteLog(L"Iter. Calc. : {}", 0);
        WriteLog(L"Avvio del calcolo - DeltaP");
        WriteLogText(L"ERROR - Solar : no collector: the sub-project has no collector object and the catalogue no "
                     L"collector model for its query");
        RefuseCalculation(L"Solar", L"no collector", GetLanguageString(txt::ProjectHasNoCollector));
        return false;
    }
    // Stage 4
    caseMaps(c);
    for (int k = 0; k < cases; ++k)
        for (SolarObject* item : fluids)
            if (Vars* entry = sub.inputMaps.at(k).Find(item->id))
                fluid::ApplyProperties(*entry);
    c.caseArea.assign(cases, 0);
    // Stage 5
    loadData(c);
    // Stage 6
    // Each case's input as it stands before its sizing, so that the sizing can be run again with
    // another collector layout.
    std::vector<CaseMap> unsized(cases);
    std::vector<bool> sized(cases, false);
    for (int k = 0; k < cases; ++k) {
        bool emptyTank = false;
        for (const StringArray& names : c.tankNames)
            if (names.empty())
                emptyTank = true;
        if (emptyTank) {
            failCase(c, k, L"a tank left to the calculation has no catalogue candidate", txt::NoTankOfCatalogue);
            continue;
        }
        unsized[k] = sub.inputMaps.at(k);
        sized[k] = sizeOneCase(c, k, 0);
    }
    // Stage 7
    WriteLog(L"Iter. Calc. : {}", c.totalRuns);
    WriteLog(L"Avvio del calcolo - DeltaP");
    for (int k = 0; k < cases; ++k) {
        std::vector<std::wstring> errors;
        bool noUnit = false;
        if (!CalcSolarHydraulicsCase(context.db, sub, k, errors, noUnit)) {
            WriteLogText(L"ERROR - Solar : a case has no stored result: the circuit hydraulics stopped");
            return false;
        }
        if (noUnit && sized[k] && c.sizeField && !shorterSeries(c, k, unsized[k], errors))
            return false;
        std::wstring cause;
        for (const std::wstring& e : errors)
            cause += (cause.empty() ? L"" : L"\n") + e;
        if (!cause.empty())
            failCase(c, k, cause, cause); // the checks' own texts, in the program's language
    }
    // Stage 8
    WriteLog(L" - GetTickCount(CALCOLO) msec : {}", static_cast<int>(platform::TickCount() - start));
    return !c.anyCaseFailed;
}

} // namespace

int GetCollectorCount(const SolarDoc& sub)
{
    return sub.hasCollectorItems ? static_cast<int>(sub.collectorItems.size()) : 1;
}

std::wstring GetCollectorQuery(SolarDoc& sub)
{
    if (sub.hasCollectorItems && !sub.collectorItems.empty())
        return sub.collectorItems.front()->GetDisplayName();
    return kFixedCollectorQuery;
}

std::wstring GetUsoAccumulo(const std::wstring& tankType, unsigned nTank, unsigned nTankS, unsigned nLoadAcs,
                            unsigned nRis)
{
    if (nRis == 0)
        return L"ACS";
    if (nLoadAcs == 0)
        return L"RIS";
    if (nTank <= 1)
        return L"ACS+RIS";
    if (tankType == L"TANK_3S" || tankType == L"TANK_2S" || tankType == L"TANK_1S")
        return L"ACS";
    if (nTankS == 0)
        return L"ACS+RIS";
    if (tankType == L"TANK" || tankType == L"TANK_1SP")
        return L"RIS";
    return L"ACS+RIS";
}

PhysicalFault SolarStoredResultFault(const StoredValue& stored)
{
    // The solver's results: each a year and its twelve months (FacsY, FacsA ... FacsL).
    if (stored.key == 0)
        return IsStoredMonthlySeries(stored.name, stored.entry) ? StoredNumberFault(stored.value) : PhysicalFault{};
    // What the run works out for the items of each kind: the collector field's area, each circuit's
    // flow and pressure drops, each pipe's section, velocity and friction, the fluid's properties,
    // content and pressures with the expansion vessel, the circulation unit's residual head.
    struct KindResults {
        const wchar_t* group;
        std::initializer_list<const wchar_t*> names;
    };
    static const KindResults kResults[] = {
        {L"SOLARCOLL", {keys::kPlAc, keys::kDPArrCirc, keys::kMArr}},
        {L"TANK", {keys::kDPArrCirc, keys::kMArr}},
        {L"FLEX",
         {L"areaInt", keys::kVolumeInt, keys::kVelocityDiam, L"totalCoeff", L"reynolds", L"fAttr", keys::kDPArrPipe,
          keys::kMArr, L"TOT_LENGHT"}},
        {L"LIQUID",
         {keys::kDensityCalc, keys::kViscosityCalc, keys::kThercondCalc, keys::kHeatcapCalc, keys::kTBoilCalc,
          L"FLUID_CONTENT_CIRC", L"FLUID_CONTENT_PIPE", L"FLUID_CONTENT_SC", L"FLUID_CONTENT", L"FLUID_CONTENT_PERC",
          keys::kPInitial, keys::kPSafetyvalve, keys::kPFinal, L"COEFF_EXP", keys::kVolExppot}},
        {L"CIRCUNIT", {keys::kDPArrTOT, keys::kMArr, keys::kDPArrRES}},
    };
    const std::wstring* group = stored.entry.FindNoCase(keys::kGroup);
    if (!group)
        return PhysicalFault{};
    for (const KindResults& kind : kResults) {
        if (*group != kind.group)
            continue;
        for (const wchar_t* name : kind.names)
            if (stored.name == name)
                return StoredNumberFault(stored.value);
    }
    return PhysicalFault{};
}

bool CalcoloSolar(SolarDoc* sub, const RunContext& context)
{
    if (!sub)
        return false;
    try {
        return calculate(*sub, context);
    } catch (const std::exception& e) {
        WriteLogText(L"ERROR - Solar : the calculation stopped: " + Utf8ToWide(e.what()));
        return false;
    }
}

void RegisterSolarDriver()
{
    // The plain quote ("/p ") prices the solar plant with the common rules and tables.
    Discipline solar;
    solar.title = L"solar calculation";
    solar.subProjectName = L"solar sub-project";
    solar.types = {{.key = subtype::kSolar,
                    .reportSet = L"Solare",
                    .resultLayout = ResultLayoutOfType(subtype::kSolar),
                    .titleWord = L"Solar",
                    .unattended = UnattendedReading::EveryRun}};
    solar.calcSwitch = UnattendedSwitch{UnattendedMode::SolarCalc, L"/c ", L"solar calculation"};
    solar.quoteSwitch = UnattendedSwitch{UnattendedMode::Quote, L"/p ", L"quote"};
    solar.solutionTable = SolutionTableKind::SolarYields;
    solar.calcRatesTemplates = true;
    solar.driver = &CalcoloSolar;
    solar.resultsKind = ResultsKind::SolarPlant;
    solar.resultsChart = ResultsChart::Monthly;
    solar.reportTexts = {L"solar plants", {L"SOLAR_"}};
    solar.judge = &JudgeSolarCase;
    solar.storedResults = &SolarStoredResultFault;
    RegisterDiscipline(solar);
}
