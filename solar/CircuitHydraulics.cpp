// Circuit hydraulics, circulation unit, pressures and expansion vessel of a solar plant.

#include "solar/CircuitHydraulics.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/TableInterp.h"
#include "core/texts/Automatic.h"
#include "core/texts/NoCirculationUnitSuits.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "solar/CircuitPressureDrop.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{

// The flexible pipe that carries the plant's static height and the pressures given by the user.
constexpr int kPlantPipeId = 10;
constexpr float kGravity = 9.80665f;
// Serves both as the factor from bar to Pa and as the step from gauge to absolute pressure.
constexpr float kAtmosphere = 100000; // Pa
constexpr float kMinFilling = 50000;  // Pa above the static head

std::wstring fmt(float value, int decimals)
{
    return FormatFloatPrec(value, decimals);
}

// Catalogue names of the pipes left to the calculation: over the query of each FLEX object of the
// first case with a maker and a name, limited to its maker and, when set, its web series; the last
// object whose query answers gives the list.
StringArray pipeNames(CommonDb& db, SolarDoc& sub)
{
    StringArray names;
    // The object variables are read from the first case below, so there has to be one.
    if (sub.resultMaps.empty())
        return names;
    for (SolarObject* item : sub.items) {
        if (!item || item->id == 0)
            continue;
        Vars* v = sub.resultMaps[0].Find(item->id);
        if (!v || v->Get(keys::kGroup, L"") != L"FLEX")
            continue;
        const std::wstring maker = v->Get(keys::kManufacturer, L"");
        if (maker.empty() || Trim(v->Get(keys::kName, L"")).empty())
            continue;
        // For these objects the display name holds the catalogue query. Text that is not a single
        // reading SELECT is never run.
        const std::wstring query = item->GetDisplayName();
        if (query.empty() || !IsSingleReadOnlySelect(query))
            continue;
        // Column and value alternate in this list; the series adds a second pair.
        StringArray pairs{keys::kManufacturer, maker};
        const std::wstring serie = v->Get(keys::kSerieWeb, L"");
        if (!serie.empty()) {
            pairs.push_back(L"SERIE");
            pairs.push_back(serie);
        }
        StringArray found;
        // A query that fails leaves the list of an earlier object in place.
        if (GetDistinctValuesInQuery(db, found, query, keys::kName, pairs))
            names = found;
    }
    return names;
}

// Looks at the document's object rather than at the case's entry, because circuit() merges
// catalogue models into that entry and the reserved name would not be a reliable mark after the
// first try.
bool isReservedObjectName(SolarDoc& sub, int id)
{
    SolarObject* item = SolarDoc::FindObjectById(&sub, id);
    return item && IsReservedName(item->varsDbObj.Get(keys::kName, L""));
}

// Values of the last circuit, used by the fluid step.
struct CircuitValues {
    // The safety pressure is in Pa, the initial and final pressures are in bar, as fluidStep()
    // converts only the latter two. Height and those two come from the plant pipe alone and stay 0
    // in a circuit without it.
    float safety = 0, height = 0, pInitial = 0, pFinal = 0, coeffColl = 0, coeffPipe = 0;
};

// Collects over the circuits of one case what fluidStep() needs at the end. The volumes are keyed
// by object id, so a pipe that belongs to two circuits, or is tried with several models, counts
// once.
struct CaseState {
    float collectorContent = 0;
    std::map<int, float> pipeVolumes; // pipe id -> its inner volume
    int fluidId = 0;
    std::map<int, float> volumes; // object id -> fluid volume counted for it
    CircuitValues last;
    std::vector<std::wstring> errors;
    bool noCirculationUnit = false; // a circuit found no unit whose pump covers its drop
};

void addUnique(std::vector<std::wstring>& list, const std::wstring& text)
{
    for (const auto& t : list)
        if (t == text)
            return;
    list.push_back(text);
}

// Step 2 for one circuit n of case k; false when the case has no stored result.
bool circuit(CommonDb& db, SolarDoc& sub, int k, int n, const std::wstring& circuitText, const StringArray& names, CaseState& cs,
             float& unitDropTotal)
{
    CaseMap& map = sub.resultMaps.at(k);
    const std::wstring parallelText = sub.projectVars.Get(L"tankParallel" + FormatInt(n), L"");
    std::vector<int> parallel;
    ParseIntList(parallelText, parallel);
    CircuitValues values;
    int unitId = 0, collectorId = 0; // this circuit's own; nothing carries over from another circuit
    float pipeDrop = 0, length = 0;
    std::vector<std::pair<int, Vars*>> pipes, curves;
    std::vector<std::wstring> rejected;
    CircuitDropReport report;
    bool accepted = false;
    // Without catalogue names one pass still runs, so that circuits with fixed pipes are worked
    // out too.
    const size_t tries = names.empty() ? 1 : names.size();
    // Each try gives the same catalogue name to the circuit's open pipes, recalculates the circuit
    // and checks the drops. The first accepted name ends the search; if none is accepted, the
    // entries keep the state of the last try.
    for (size_t j = 0; j < tries; ++j) {
        if (!map.Find(0))
            return false;
        std::vector<int> ids;
        ParseIntList(circuitText, ids);
        // Pipes left to the calculation get the j-th catalogue pipe, loaded into a fresh set.
        for (int id : ids) {
            Vars* v = map.Find(id);
            if (!v || v->Get(keys::kGroup, L"") != L"FLEX" || !isReservedObjectName(sub, id))
                continue;
            if (names.empty()) {
                addUnique(cs.errors, L"no catalogue pipe can be chosen for the pipe " +
                                         CircuitObjectLabel(id, v->Get(keys::kName, L"")) +
                                         L" left to the calculation (its query, maker and series give none)");
                continue;
            }
            Vars pipe;
            // The name is looked up under the pipe's own maker. If it is not found or cannot be
            // loaded, nothing is merged and the entry keeps the variables it had.
            const int objid = FindObjid(db, v->Get(keys::kManufacturer, L""), names[j]);
            if (objid > 0 && LoadObjectVars(db, pipe, objid))
                v->Merge(pipe);
        }
        cs.fluidId = GetVarInt(sub.projectVars, keys::kLiquid1, 0);
        pipes.clear();
        curves.clear();
        for (int id : ids) {
            Vars* v = map.Find(id);
            if (!v)
                continue;
            const std::wstring group = v->Get(keys::kGroup, L"");
            if (group == L"CIRCUNIT")
                unitId = id;
            if (group == L"SOLARCOLL") {
                collectorId = id;
                values.coeffColl = static_cast<float>(ReadLeadingDouble(v->Get(L"COEFF_COLL", L"1.1")));
                values.coeffPipe = static_cast<float>(ReadLeadingDouble(v->Get(L"COEFF_PIPE", L"0.1")));
            }
            const std::wstring pd = v->Get(keys::kPressureDrop, L"");
            const std::wstring spd = v->Get(keys::kSPd, L"");
            // Objects without drop data are left out unless they are flexible pipes. A flexible
            // pipe that does have such data is treated as a component with a curve instead.
            if (pd.empty() && spd.empty()) {
                if (group == L"FLEX")
                    pipes.emplace_back(id, v);
                continue;
            }
            std::wstring text = pd;
            // A drop series takes precedence over the single curve, and its first row stands for
            // it. The numbers serve only to tell whether there is any curve; their values are not
            // used here.
            if (!spd.empty()) {
                StringArray rows;
                SplitList(L"(" + spd, L";", false, rows);
                if (!rows.empty())
                    text = rows.front() + (rows.size() > 1 ? L")" : L"");
            }
            std::vector<float> points;
            ParseFloatList(text, points);
            if (!points.empty())
                curves.emplace_back(id, v);
        }
        // Cleared on each try, so that errors of a rejected pipe model do not reach the user once
        // a later one is accepted.
        report.errors.clear();
        // Must follow the merge above, so that it works with this try's models, and come before
        // the drops are read from the entries below.
        CalcDpQCirc(sub, k, circuitText, parallelText, &report);

        // Starts the sums again, otherwise the drops and lengths of a rejected try would be added
        // to this one.
        pipeDrop = 0, length = 0;
        values.height = values.pInitial = values.pFinal = 0;
        rejected.clear();
        for (auto& [id, v] : pipes) {
            const float dp = v->GetFloat(keys::kDPArrPipe, 0), len = v->GetFloat(keys::kLenght, 0);
            pipeDrop += dp;
            length += len;
            // Each pipe counts once, with the volume of the model it has now (not of a model an
            // earlier try rejected).
            const float volume = v->GetFloat(keys::kVolumeInt, 0);
            cs.pipeVolumes[id] = volume;
            cs.volumes[id] = volume;
            // The limit per metre applies only to pipes left to the calculation; a pipe the user
            // chose is not rejected for it. Checking len first avoids a division by zero.
            if (isReservedObjectName(sub, id) && len > 0 && dp / len > kMaxPipeDropPerMetre)
                rejected.push_back(L"the pipe " + CircuitObjectLabel(id, v->Get(keys::kName, L"")) + L" loses " +
                                   fmt(dp / len, 0) + L" Pa/m (at most " + fmt(kMaxPipeDropPerMetre, 0) + L")");
            if (id == kPlantPipeId) {
                values.height = v->GetFloat(keys::kHeight, 0);
                values.pInitial = v->GetFloat(keys::kPInitialInput, 0);
                values.pFinal = v->GetFloat(keys::kPFinalInput, 0);
            }
        }
        // Unlike the limit per metre, this one counts the user's own pipes as well, so a circuit
        // can fail with every catalogue name.
        if (pipeDrop > kMaxCircuitPipeDrop)
            rejected.push_back(L"its pipes lose " + fmt(pipeDrop, 0) + L" Pa (at most " + fmt(kMaxCircuitPipeDrop, 0) +
                               L")");
        accepted = rejected.empty();
        if (accepted)
            break;
    }
    for (const auto& e : report.errors)
        addUnique(cs.errors, e);
    // A rejected circuit is reported but does not stop the case: the steps below go on with the
    // values of the last try.
    if (!accepted) {
        std::wstring why;
        for (size_t i = 0; i < rejected.size(); ++i)
            why += (i ? L"; " : L"") + rejected[i];
        addUnique(cs.errors, L"the circuit " + circuitText + L" is not accepted with any pipe tried: " + why);
    }

    // Components: their drops join the sum (a parallel branch counts once), their content the volumes.
    for (auto& [id, v] : curves) {
        const int objectId = static_cast<int>(v->GetFloat(keys::kObjectID, 0));
        bool laterBranch = false;
        // Starts at 1 because the first branch listed stands for the whole parallel group: with 21
        // and 22 listed, the drop of 21 is added and that of 22 is not. The contents of both still
        // count.
        for (size_t p = 1; p < parallel.size(); ++p)
            if (parallel[p] == objectId)
                laterBranch = true;
        if (!laterBranch)
            pipeDrop += v->GetFloat(keys::kDPArrCirc, 0);
        if (!v->Get(L"FLUID_CONTENT", L"").empty()) {
            // The content is given for one collector and multiplied by their number. It is summed
            // apart from the other volumes because the vessel formula gives it its own
            // coefficient.
            if (v->Get(keys::kGroup, L"") == L"SOLARCOLL")
                cs.collectorContent += v->GetFloat(L"FLUID_CONTENT", 0) * v->GetFloat(keys::kNumColl1, 0);
            else
                cs.volumes[id] = v->GetFloat(L"FLUID_CONTENT", 0);
        }
        std::vector<float> content;
        // The first value of a content list replaces the single content stored just above.
        if (ParseFloatList(v->Get(L"S_CONTENT", L""), content) && !content.empty())
            cs.volumes[id] = content.front();
    }
    // The length of the whole circuit is stored with its first pipe only.
    if (!pipes.empty())
        pipes.front().second->SetFloat(L"TOT_LENGHT", length);

    // The circulation unit: the first candidate whose pump covers the largest drop at the flow.
    std::wstring chosen;
    if (unitId != 0) {
        if (SolarObject* item = SolarDoc::FindObjectById(&sub, unitId)) {
            Vars& own = item->varsDbObj;
            const std::wstring maker = own.Get(keys::kManufacturer, L"");
            StringArray candidates;
            // A reserved name leaves the unit to the calculation, with candidates from its query.
            // A unit the user named is the sole candidate and has to pass the same pump check.
            if (IsReservedName(own.Get(keys::kName, L""))) {
                const std::wstring query = item->GetDisplayName();
                if (!query.empty() && IsSingleReadOnlySelect(query))
                    GetDistinctValuesInQuery(db, candidates, query, keys::kName,
                                             {keys::kManufacturer, maker});
            } else {
                candidates.push_back(own.Get(keys::kName, L""));
            }
            // An empty name makes the loop run once without loading a model, so the unit's present
            // entry still gets its drop and is checked.
            if (candidates.empty())
                candidates.push_back(std::wstring());
            const float flow = map.Find(0) ? map.Find(0)->GetFloat(keys::kMArrY, 0) : 0;
            bool fits = false;
            for (const std::wstring& candidate : candidates) {
                chosen = candidate;
                Vars* entry = map.Find(unitId);
                Vars copy(*entry);
                Vars model;
                if (!candidate.empty() && LoadObjectByName(db, model, maker, candidate))
                    copy.Merge(model);
                // Keeps the largest drop of the circuits so far, while the first circuit
                // overwrites whatever was stored before. With 12000 Pa and then 9000 Pa it stays
                // at 12000, and the pump has to cover that in the second circuit too.
                if (n == 1 || pipeDrop > copy.GetFloat(keys::kDPArrTOT, 0))
                    copy.SetFloat(keys::kDPArrTOT, pipeDrop);
                *entry = copy;
                values.safety = entry->GetFloat(keys::kPressMax, 0);
                // A unit without a drop curve of its own gets no flow from CalcDpQCirc: it carries
                // the circuit's.
                if (!entry->Contains(keys::kMArr))
                    entry->SetFloat(keys::kMArr, flow);
                const float q = entry->GetFloat(keys::kMArr, 0);
                // The pump's head at this flow, read from its curve.
                const float head = InterpolateTable(q, entry->Get(L"P_Q", L""));
                const float total = entry->GetFloat(keys::kDPArrTOT, 0);
                // The flow must lie within the unit's range and the head must cover the drop. A
                // head of 45000 Pa against 30000 Pa leaves a residual of 15000.
                if (q <= entry->GetFloat(L"QMAX", 0) && total <= head) {
                    entry->SetFloat(keys::kDPArrRES, head - total);
                    fits = true;
                    break;
                }
            }
            if (!fits) {
                Vars* entry = map.Find(unitId);
                // Unless the plant was optimised without a unit of its own (a warning of the
                // checks), a circuit without a unit whose pump covers its drop is not worked out
                // (said once: a circuit refused for its pipes already is).
                if (accepted &&
                    (entry->Get(keys::kNoprev, L"") == L"TRUE" || !entry->GetBool(keys::kBOptimizeFound, L""))) {
                    addUnique(cs.errors, GetLanguageString(txt::NoCirculationUnitSuits) + L" (" + circuitText + L": " +
                                             fmt(flow, 4) + L" kg/s, " + fmt(pipeDrop, 0) + L" Pa)");
                    cs.noCirculationUnit = true;
                }
                // Only the name, the maker and the residual head are reset. The maximum pressure
                // of the last candidate stays in values.safety and goes on to fluidStep().
                entry->Set(keys::kName, GetLanguageString(txt::Automatic));
                entry->SetFloat(keys::kDPArrRES, 0);
                entry->Set(L"MARCA", L" ");
                chosen = GetLanguageString(txt::Automatic);
            }
            if (collectorId != 0)
                if (Vars* coll = map.Find(collectorId))
                    coll->Set(L"CIRCUNIT_NAME", chosen);
        }
    }
    unitDropTotal = pipeDrop;
    // Each circuit replaces these values, so the order of the circuits decides which pressures and
    // coefficients the fluid step sees.
    cs.last = values;
    return true;
}

// Steps 3 and 4: the fluid's content, pressures, boiling temperature and vessel.
void fluidStep(SolarDoc& sub, int k, CaseState& cs)
{
    float vSum = 0;
    for (const auto& [id, volume] : cs.volumes)
        if (id != 0)
            vSum += volume;
    if (cs.fluidId < 0)
        return;
    Vars* fluid = sub.resultMaps.at(k).Find(cs.fluidId);
    if (!fluid)
        return;
    Vars& f = *fluid;
    const CircuitValues& c = cs.last;
    float pipeVolume = 0;
    for (const auto& [id, volume] : cs.pipeVolumes)
        pipeVolume += volume;
    // The pipes are already part of vSum, as circuit() enters them in both maps, so pipeVolume is
    // not added again.
    const float Vc = cs.collectorContent + vSum;
    f.SetFloat(L"FLUID_CONTENT_CIRC", Vc);
    f.SetFloat(L"FLUID_CONTENT_PIPE", pipeVolume);
    f.SetFloat(L"FLUID_CONTENT_SC", cs.collectorContent);
    // Gauge pressure at filling: 10 m at a density of 1000 give 98066.5 + 50000 = 148066.5 Pa,
    // about 1.48 bar.
    float P0 = c.height * kGravity * f.GetFloat(keys::kDensityCalc, 0) + kMinFilling;
    // The user's filling pressure counts only together with a higher final pressure; otherwise the
    // computed one stays.
    if (c.pInitial > 0 && c.pFinal > c.pInitial)
        P0 = c.pInitial * kAtmosphere;
    f.SetFloat(keys::kPInitial, P0);
    // The final pressure is kept at 90 % of the valve's setting: 600000 Pa give 540000.
    float Ps = c.safety, Pf = 0.9f * Ps;
    // A final pressure from the user works the other way round and sets the valve: 4.5 bar lead to
    // 5 bar. This also holds when no initial pressure was given.
    if (c.pFinal > 0 && c.pFinal > c.pInitial) {
        Ps = c.pFinal / 0.9f * kAtmosphere;
        Pf = c.pFinal * kAtmosphere;
    }
    f.SetFloat(keys::kPSafetyvalve, Ps);
    f.SetFloat(keys::kPFinal, Pf);
    // The glycol share is a fraction. Without a mixture text, a percentage that was entered
    // replaces it, so 40 becomes 0.4; blanks are removed first so that a text of spaces counts as
    // none.
    float g = f.GetFloat(keys::kPercGlico, 0);
    std::wstring mix = f.Get(keys::kLiquidMix, L"");
    mix.erase(std::remove(mix.begin(), mix.end(), L' '), mix.end());
    if (mix.empty() && f.GetFloat(keys::kPercglicole, 0) / 100 > 0)
        g = f.GetFloat(keys::kPercglicole, 0) / 100;
    float Tb = InterpolateTable(g, f.Get(keys::kTBoilCur, L""));
    // Written as a negation so that a result that is not a number falls back to the stored boiling
    // point as well.
    if (!(Tb > 0))
        Tb = f.GetFloat(L"T_BOIL", 373.15f);
    const float Tbc = BoilingTemperatureAtValve(Tb, Ps);
    f.SetFloat(keys::kTBoilCalc, Tbc);
    const float e = GlycolExpansionCoefficient(g, Tbc);
    f.SetFloat(L"COEFF_EXP", e);
    // A negative coefficient stands for the default, while 0 is kept as a real value.
    const float cc = c.coeffColl < 0 ? 1.1f : c.coeffColl;
    const float cp = c.coeffPipe < 0 ? 0.1f : c.coeffPipe;
    float vessel = 0;
    // Without a valve pressure the vessel stays 0 and no error is raised.
    if (Ps > 0) {
        // A higher final pressure keeps the divisor below above zero. With 1.5 and 5.4 bar it is 1
        // - 2.5 / 6.4 = 0.609, so an expansion of 9 needs a vessel of about 14.8.
        if (Pf > P0) {
            vessel =
                (cc * cs.collectorContent + e * Vc + cp * pipeVolume) / (1 - (P0 + kAtmosphere) / (Pf + kAtmosphere));
        } else {
            addUnique(cs.errors, L"the final pressure " + fmt(Pf / kAtmosphere, 2) +
                                     L" bar is not above the filling pressure " + fmt(P0 / kAtmosphere, 2) +
                                     L" bar: no expansion vessel can take the fluid's expansion");
        }
    }
    f.SetFloat(keys::kVolExppot, vessel);
    // The fluid needed is the plant's content plus half the vessel: 25 and a vessel of 14.8 make
    // 32.4.
    f.SetFloat(L"FLUID_CONTENT", 0.5f * vessel + Vc);
    f.SetFloat(L"FLUID_CONTENT_PERC", g * f.GetFloat(L"FLUID_CONTENT", 0));
    // The height comes from the plant pipe; where it is 0, no vessel size is reported.
    if (c.height == 0)
        f.SetFloat(keys::kVolExppot, 0);
}

} // namespace

// Takes kelvin and gauge pressure in Pa, and scales the Celsius value with the fourth root of the
// absolute pressure in bar. For 373.15 K and 500000 Pa the factor is 1.565, giving about 429.7 K;
// at 0 Pa the result is Tb itself.
float BoilingTemperatureAtValve(float Tb, float Ps)
{
    return (Tb - 273.15f) * std::pow(Ps / kAtmosphere + 1, 0.25f) + 273.15f;
}

// The relative growth in volume from 10 degrees Celsius to T, as the ratio of the two densities
// minus 1. T is in kelvin and g is the glycol fraction. Pure water at 373.15 K goes from about
// 1000.6 to 962.3, which gives roughly 0.04.
float GlycolExpansionCoefficient(float g, float T)
{
    auto rho = [g](float tau) {
        return 508.4111022949219f - 182.408203125f * g + (965.7650756835938f + 280.2910461425781f * g) * tau -
               472.22509765625f * tau * tau;
    };
    const float tau0 = 0.9646830558776855f; // 273.15 / 283.15
    return rho(tau0) / rho(273.15f / T) - 1;
}

// Gives each case its own list of errors and stops at the first case that returns false; the lists
// of later cases then stay empty. Errors in a list do not make the result false.
bool CalcSolarHydraulics(CommonDb& db, SolarDoc& sub, std::vector<std::vector<std::wstring>>& errors)
{
    const int cases = static_cast<int>(sub.resultMaps.size());
    errors.assign(cases, {});
    for (int k = 0; k < cases; ++k) {
        bool noUnit = false;
        if (!CalcSolarHydraulicsCase(db, sub, k, errors[k], noUnit))
            return false;
    }
    return true;
}

bool CalcSolarHydraulicsCase(CommonDb& db, SolarDoc& sub, int k, std::vector<std::wstring>& errors,
                             bool& noCirculationUnit)
{
    errors.clear();
    noCirculationUnit = false;
    if (k < 0 || k >= static_cast<int>(sub.resultMaps.size()))
        return false;
    Vars* project = sub.resultMaps[k].Find(0);
    // A case already marked with a driver error is skipped as if done, so that the remaining cases
    // are still calculated.
    if (project && project->IndexOf(keys::kCalcDriverError) >= 0)
        return true;
    const StringArray names = pipeNames(db, sub);
    CaseState cs;
    // Set here as well as in circuit(), so the fluid step has its fluid even if no circuit is
    // defined.
    cs.fluidId = GetVarInt(sub.projectVars, keys::kLiquid1, 0);
    float drop = 0;
    // Circuits are numbered from 1 without gaps: if circuit1 and circuit3 are set but circuit2 is
    // empty, only the first is calculated.
    for (int n = 1;; ++n) {
        const std::wstring text = sub.projectVars.Get(L"circuit" + FormatInt(n), L"");
        if (text.empty())
            break;
        if (!circuit(db, sub, k, n, text, names, cs, drop))
            return false;
    }
    // Has to wait for the last circuit, because the volumes add up over all of them.
    fluidStep(sub, k, cs);
    // Copied only at the end, so a false return from circuit() leaves the caller with an empty
    // list.
    errors = cs.errors;
    noCirculationUnit = cs.noCirculationUnit;
    return true;
}
