// Checks of a calculated solar plant, case by case, for the unattended runs and the results window.

#include "solar/SolarBatchChecks.h"

#include "catalogue/ClimateKeys.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/texts/Automatic.h"
#include "core/texts/CirculationUnitToBe.h"
#include "core/texts/CollectorFieldDoesNot.h"
#include "core/texts/CollectorTiltDiffersFrom.h"
#include "core/texts/CollectorsFacingMoreThan.h"
#include "core/texts/CollectorsIntegratedInRoofCollector.h"
#include "core/texts/CollectorsIntegratedInRoofRaised.h"
#include "core/texts/CoverageTargetNotMetCollectorsAfter.h"
#include "core/texts/CoverageTargetNotMetCollectorsMostCollector.h"
#include "core/texts/CoverageTargetNotMetCollectorsMostRoof.h"
#include "core/texts/CoverageTargetNotMetCollectorsMostSizing.h"
#include "core/texts/CoverageTargetNotMetCollectorsMostWith.h"
#include "core/texts/CoverageTargetNotMetCollectorsNumber.h"
#include "core/texts/ExcessSolarEnergyRisk.h"
#include "core/texts/ExpansionVesselNeededLarger.h"
#include "core/texts/FinalPressureAboveMaximum.h"
#include "core/texts/FinalPressureNotAbove.h"
#include "core/texts/FixingSystemNotSuited.h"
#include "core/texts/FluidVelocityInPipeAbove.h"
#include "core/texts/FluidVelocityInPipeBelow.h"
#include "core/texts/FluidWithoutGlycolRisk.h"
#include "core/texts/GlycolShareAbove50.h"
#include "core/texts/HeatedSurfaceDiffersFrom.h"
#include "core/texts/HeatingTargetAbove30.h"
#include "core/texts/HotWaterTargetAbove.h"
#include "core/texts/InitialPressureBelowBar.h"
#include "core/texts/LengthOrHeightOf.h"
#include "core/texts/MoreCollectorsInSeries.h"
#include "core/texts/MoreCollectorsThanMaximum.h"
#include "core/texts/NoCirculationUnitSuits.h"
#include "core/texts/OverallRenewableShareBelow.h"
#include "core/texts/PoolTargetAbove50.h"
#include "core/texts/PressureDropOfPipeAbovePa25000.h"
#include "core/texts/PressureDropOfPipeAbovePaM.h"
#include "core/texts/RenewableShareOfHeating.h"
#include "core/texts/RenewableShareOfHot.h"
#include "core/texts/RenewableShareOfPool.h"
#include "core/texts/ResidualHeadOfCirculation.h"
#include "core/texts/RoofWithIntegratedCollectors.h"
#include "core/texts/SolarCircuitShorterThan.h"
#include "core/texts/SolarHeatingWithoutHeating.h"
#include "core/texts/SolarShareOfHeating.h"
#include "core/texts/SolarShareOfHot.h"
#include "core/texts/SolarShareOfPool.h"
#include "core/texts/SomeWarningsAreAs.h"
#include "core/texts/SpecificNeedOfBuilding.h"
#include "core/texts/StorageVolumeAboveAdvised.h"
#include "core/texts/StorageVolumeBelowAdvised.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "solar/FieldBounds.h"
#include "solar/SolarDriver.h"
#include "solar/SolverExchange.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>
#include <cwchar>

const wchar_t kStorageCheckExemptModel[] = L"VEXTAL QT 3.1";

namespace
{

std::wstring text(int id)
{
    return GetLanguageString(id);
}

// A variable's value without adding it when missing.
std::wstring valueOf(const Vars& vars, const wchar_t* name)
{
    const int at = vars.IndexOf(name);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

// The language text with its first two "%s" replaced by a and b (the texts are never used as a
// printf format).
std::wstring withTwoValues(const std::wstring& format, const std::wstring& a, const std::wstring& b)
{
    std::wstring out = format;
    size_t at = out.find(L"%s");
    if (at != std::wstring::npos) {
        out.replace(at, 2, a);
        at = out.find(L"%s", at + a.size());
        if (at != std::wstring::npos)
            out.replace(at, 2, b);
    }
    return out;
}

struct State {
    float fracACS = 0, fracRIS = 0, fracPSC = 0;
    float sumVolTank = 0, sumPlAc = 0, sumSupRisc = 0, buildingArea = 0;
    float loLim = 0.05f, hiLim = 0.1f;
    // The first building that gives the design (lowest) outdoor temperature of its town (null:
    // none).
    const Vars* building = nullptr;
    bool modelOk = true, tankST = false;
    float pInit = -1, pFinal = -1, pMax = 0;
    // The fluid the case was calculated with: its glycol share in per cent, and whether the plant
    // has one (without, the circuit's own share is read).
    bool fluidGiven = false;
    float fluidPercent = 0;
    std::vector<std::wstring>* errors = nullptr;
    std::vector<std::wstring>* warnings = nullptr;
    void E(int id) { errors->push_back(text(id)); }
    void W(int id) { warnings->push_back(text(id)); }
};

void collectorField(Vars& v, State& s)
{
    const std::wstring roofKind = v.Get(L"TIPOTETTO_COMP", L"");
    const std::wstring fixing = v.Get(L"sistemaFissaggio", L"");
    const float t = v.GetFloat(L"supInclinazT1", 0);
    const float c = v.GetFloat(keys::kInclinazColl1, 0);
    s.sumPlAc += v.GetFloat(keys::kPlAc, 0);
    const float n = v.GetFloat(keys::kNumColl1, 0);
    const float mx = v.GetFloat(keys::kMaxnumcoll, 0);
    const float az = v.GetFloat(keys::kSupAngAzim1, 0);
    const float L = v.GetFloat(keys::kSupLunghezza1, 0);
    const float Wd = v.GetFloat(keys::kSupLarghezza1, 0);
    v.GetFloat(L"distPanel1", 0); // read as every check does; its value takes no part
    const float zp = v.GetFloat(keys::kZonaPerim, 0);
    const float mp = v.GetFloat(keys::kMaxPanel, 0);
    const float ms = v.GetFloat(keys::kMaxSerie, 0);
    const float w = v.GetFloat(keys::kWidth, 0);
    const float h = v.GetFloat(keys::kHeight, 0);
    const std::wstring name = v.Get(keys::kName, L"");
    const std::wstring roof = v.Get(L"tipoTetto", L"");
    const std::wstring integration = v.Get(L"INTEGRAZIONE", L"");
    const float minL = v.GetFloat(keys::kMinLAreasp, 50), maxL = v.GetFloat(keys::kMaxLAreasp, 100);
    if (maxL > minL) {
        s.hiLim = maxL / 1000;
        if (minL > 0)
            s.loLim = minL / 1000;
    }
    if (static_cast<int>(n) == 2 && name == kStorageCheckExemptModel)
        s.modelOk = false;
    if (ms < mp)
        s.W(txt::MoreCollectorsInSeries);
    if (roof == L"NO" && t != 0 && c != t)
        s.W(txt::CollectorTiltDiffersFrom);
    if (roof == L"NO" && !roofKind.empty() && !fixing.empty() && roofKind.find(fixing) == std::wstring::npos)
        s.W(txt::FixingSystemNotSuited);
    if (roof == L"SI" && (t < 22 || t > 70))
        s.E(txt::RoofWithIntegratedCollectors);
    if (roof == L"SI" && c != t)
        s.E(txt::CollectorsIntegratedInRoofCollector);
    if (roof == L"SI" && integration == L"NON_APPOGGIATO")
        s.E(txt::CollectorsIntegratedInRoofRaised);
    if (mx > 0 && n > mx)
        s.E(txt::MoreCollectorsThanMaximum);
    if (std::fabs(az) > 90)
        s.W(txt::CollectorsFacingMoreThan);
    if (Wd > 0 && L > 0 && (Wd < w + 2 * zp || L < h + 2 * zp))
        s.E(txt::CollectorFieldDoesNot);
}

void plantPipe(Vars& v, State& s)
{
    if (v.Get(keys::kName, L"").empty() || static_cast<int>(v.GetFloat(keys::kObjectID, 0)) != 10)
        return;
    const float dp = v.GetFloat(keys::kDPArrPipe, 0), vel = v.GetFloat(keys::kVelocityDiam, 0);
    const float len = v.GetFloat(keys::kLenght, 0), ht = v.GetFloat(keys::kHeight, 0);
    if (dp > 25000)
        s.W(txt::PressureDropOfPipeAbovePa25000);
    if (len > 0 && dp / len > 500)
        s.W(txt::PressureDropOfPipeAbovePaM);
    if (len > 0 && vel > 1.5f)
        s.W(txt::FluidVelocityInPipeAbove);
    if (len > 0 && vel != 0 && vel < 0.1f)
        s.W(txt::FluidVelocityInPipeBelow);
    if (len <= 0 || ht <= 0)
        s.W(txt::LengthOrHeightOf);
    s.pInit = v.GetFloat(keys::kPInitialInput, 0);
    s.pFinal = v.GetFloat(keys::kPFinalInput, 0);
    if (ht > 0 && 2 * ht > len)
        s.E(txt::SolarCircuitShorterThan);
}

void circulationUnit(Vars& v, State& s)
{
    // The share the calculation used is the fluid's, as its page gave it; the unit's own PERCGLICOLE
    // stands only for a plant without a fluid.
    const float own = v.GetFloat(keys::kPercglicole, 0);
    const float g = s.fluidGiven ? s.fluidPercent : own;
    const float dres = v.GetFloat(keys::kDPArrRES, 0), dtot = v.GetFloat(keys::kDPArrTOT, 0);
    const std::wstring name = v.Get(keys::kName, L"");
    const std::wstring noPrev = v.Get(keys::kNoprev, L"");
    const bool optimize = v.GetBool(keys::kBOptimizeFound, L"");
    if (g > 50)
        s.E(txt::GlycolShareAbove50);
    if (g <= 0)
        s.W(txt::FluidWithoutGlycolRisk);
    if (name == text(txt::Automatic)) {
        if (noPrev != L"TRUE" && optimize)
            s.W(txt::CirculationUnitToBe);
        else
            s.E(txt::NoCirculationUnitSuits);
    } else if (dtot * 0.05f > dres) {
        s.W(txt::ResidualHeadOfCirculation);
    }
    s.pMax = v.GetFloat(keys::kPressMax, 0) / 100000;
}

// The fluid freezes above the design temperature of the building's town: the collectors' loop may
// freeze on the coldest days. Both temperatures are said, so that the designer sees by how much.
void frostRisk(const Vars& fluid, State& s)
{
    if (!s.building)
        return;
    const std::wstring warning = FrostRiskWarning(fluid, *s.building);
    if (!warning.empty())
        s.warnings->push_back(warning);
}

void oneObject(Vars& v, State& s)
{
    const std::wstring group = v.Get(keys::kGroup, L"");
    const std::wstring type = v.Get(keys::kSolarType, L"");
    if (group == L"SOLARCOLL") {
        collectorField(v, s);
    } else if (group == L"LOAD_ACS") {
        const float f = v.GetFloat(keys::kFrazioneF, 0) / 100, hq = v.GetFloat(keys::kHeatReqBuildMq, 0);
        if (f > s.fracACS)
            s.W(txt::SolarShareOfHot);
        if (f > 0.8f)
            s.W(txt::HotWaterTargetAbove);
        if (hq > 250)
            s.W(txt::SpecificNeedOfBuilding);
    } else if (group == L"BUILDING" && type == L"BUILDING_HEATING") {
        const float f = v.GetFloat(keys::kFrazioneF, 0) / 100;
        if (f > s.fracRIS)
            s.W(txt::SolarShareOfHeating);
        if (f > 0.3f)
            s.W(txt::HeatingTargetAbove30);
        s.buildingArea = v.GetFloat(keys::kSupEdificio, 0);
    } else if (group == L"PISCINA") {
        const float f = v.GetFloat(keys::kFrazioneF, 0) / 100;
        if (f > s.fracPSC)
            s.W(txt::SolarShareOfPool);
        if (f > 0.5f)
            s.W(txt::PoolTargetAbove50);
    } else if (group == L"FLEX") {
        plantPipe(v, s);
    } else if (group == L"TANK") {
        s.sumVolTank += v.GetFloat(keys::kVolTank, 0);
        const std::wstring serie = v.Get(keys::kSerie, L"");
        if (serie == L"TANK_1S_ST" || serie == L"TANK_1S_Stin")
            s.tankST = true;
    } else if (group == L"LIQUID") {
        const float ve = v.GetFloat(keys::kVolExppot, 0), k = v.GetFloat(L"VOL_EXPPOT_KIT", 0);
        if (ve > 0 && k > 0 && ve > k)
            s.E(txt::ExpansionVesselNeededLarger);
        frostRisk(v, s);
    } else if (group == L"LOAD_RAT" || group == L"LOAD_RBT") {
        s.sumSupRisc += v.GetFloat(keys::kSupRisc, 0);
    } else if (group == L"CIRCUNIT") {
        circulationUnit(v, s);
    }
}

} // namespace

int RiepilogoSolarBatch(SolarDoc& sub, int caseIndex, std::vector<std::wstring>& errors,
                        std::vector<std::wstring>& warnings)
{
    errors.clear();
    warnings.clear();
    if (caseIndex < 0 || caseIndex >= static_cast<int>(sub.resultMaps.size()))
        return 0;
    CaseMap& map = sub.resultMaps[caseIndex];
    Vars* project = map.Find(0);
    if (!project)
        return 0;
    State s;
    s.errors = &errors;
    s.warnings = &warnings;
    s.fracACS = project->GetFloat(keys::kFPrimRinnacsY, 0);
    s.fracRIS = project->GetFloat(keys::kFPrimRinnrisY, 0);
    s.fracPSC = project->GetFloat(keys::kFPrimRinnpscY, 0);
    // What the checks of one item read from others: the fluid's share (the circuit's checks) and the
    // building's design temperature (the fluid's).
    for (SolarObject* item : sub.items) {
        const Vars* v = item && item->id != 0 ? map.Find(item->id) : nullptr;
        if (!v)
            continue;
        const std::wstring group = valueOf(*v, keys::kGroup);
        if (group == L"LIQUID" && !s.fluidGiven) {
            s.fluidGiven = true;
            s.fluidPercent = FluidGlycolPercent(*v);
        } else if (group == L"BUILDING" && !s.building && ReadLeadingDouble(valueOf(*v, keys::kProjTemp)) > 0) {
            s.building = v;
        }
    }
    for (SolarObject* item : sub.items) {
        if (!item || item->id == 0)
            continue;
        if (Vars* v = map.Find(item->id))
            oneObject(*v, s);
    }

    // Storage volume per collector area.
    if (s.fracPSC <= 0 && s.sumPlAc > 0) {
        const float ratio = s.sumVolTank / s.sumPlAc;
        if (ratio > 0 && (s.modelOk || !s.tankST)) {
            const std::wstring lo = FormatFloatPrec(s.loLim * s.sumPlAc * 1000, 0);
            const std::wstring hi = FormatFloatPrec(s.hiLim * s.sumPlAc * 1000, 0);
            if (ratio > s.hiLim)
                warnings.push_back(withTwoValues(text(txt::StorageVolumeAboveAdvised), lo, hi));
            if (ratio < s.loLim)
                warnings.push_back(withTwoValues(text(txt::StorageVolumeBelowAdvised), lo, hi));
        }
    }
    // Heating surfaces.
    if (s.fracRIS > 0) {
        if (s.sumSupRisc <= 0)
            s.W(txt::SolarHeatingWithoutHeating);
        if (std::fabs(s.buildingArea - s.sumSupRisc) > 0.01f)
            s.W(txt::HeatedSurfaceDiffersFrom);
    }
    // Pressures (bar).
    if (s.pInit > 0 && s.pInit < 1.5f)
        s.W(txt::InitialPressureBelowBar);
    if (s.pFinal > 0) {
        if (s.pInit > 0 && s.pFinal <= s.pInit)
            s.E(txt::FinalPressureNotAbove);
        if (s.pMax < s.pFinal)
            s.W(txt::FinalPressureAboveMaximum);
    }
    if (project->GetFloat(keys::kQeY, 0) > 0)
        s.W(txt::ExcessSolarEnergyRisk);
    return 1;
}

namespace
{

// A result read without adding its name to the case (names compare as Vars::Get compares them).
std::wstring targetText(const Vars* vars, const wchar_t* name)
{
    const std::wstring* value = vars ? vars->FindNoCase(name) : nullptr;
    return value ? *value : std::wstring();
}

double targetNumber(const Vars* vars, const wchar_t* name)
{
    return ReadLeadingDouble(targetText(vars, name));
}

// Placed items whose design object's variable name equals value.
std::vector<const SolarObject*> itemsWhere(const SolarDoc& sub, const wchar_t* name, const wchar_t* value)
{
    std::vector<const SolarObject*> out;
    for (const SolarObject* item : sub.items)
        if (item && item->object && targetText(&item->object->vars.Read(), name) == value)
            out.push_back(item);
    return out;
}

// The case's entry of an item (null: the case holds none).
const Vars* entryOf(const CaseMap& map, const SolarObject* item)
{
    return item ? map.Find(item->id) : nullptr;
}

// The heating rule of SolarHeatingComputed, reading each item's values through value.
template <class ValueOf>
bool heatingComputed(const SolarDoc& sub, ValueOf value)
{
    const std::vector<const SolarObject*> buildings = itemsWhere(sub, keys::kSolarType, L"BUILDING_HEATING");
    const size_t loads =
        itemsWhere(sub, keys::kGroup, L"LOAD_RAT").size() + itemsWhere(sub, keys::kGroup, L"LOAD_RBT").size();
    if (loads == 0 || buildings.empty() || value(buildings.front(), keys::kEnableCalcSolar) == L"FALSE")
        return false;
    // The first collector switches the heating off (RIS_ENABLE "0"), looked at when the plant has
    // collectors.
    const std::vector<const SolarObject*> collectors = itemsWhere(sub, keys::kGroup, L"SOLARCOLL");
    if (itemsWhere(sub, keys::kSolarType, L"SOLARCOLL").empty() || collectors.empty())
        return true;
    return value(collectors.front(), keys::kRisEnable) != L"0";
}

} // namespace

bool SolarHeatingComputed(const SolarDoc& sub)
{
    return heatingComputed(
        sub, [](const SolarObject* item, const wchar_t* name) { return targetText(&item->varsDbObj, name); });
}

std::vector<FailedCheck> SolarTargetChecks(SolarDoc& sub, int c)
{
    std::vector<FailedCheck> failed;
    if (c < 0 || static_cast<size_t>(c) >= sub.resultMaps.size())
        return failed;
    // Everything is read from the case itself: the run's map and a case document read back hold
    // each item's values as the case was calculated with them, its targets among them.
    const CaseMap& map = sub.resultMaps[static_cast<size_t>(c)];
    const Vars* P = map.Find(0);
    if (!P)
        return failed;
    const bool heating = heatingComputed(sub, [&map](const SolarObject* item, const wchar_t* name) {
        return targetText(entryOf(map, item), name);
    });
    struct Share {
        bool present;
        const wchar_t* group;
        const wchar_t* target; // in per cent
        const wchar_t* result; // a fraction
        int textId;
    };
    const Share shares[] = {
        {true, L"LOAD_ACS", keys::kFrazioneF, keys::kFPrimRinnacsY, txt::RenewableShareOfHot},
        {true, L"PISCINA", keys::kFrazioneF, keys::kFPrimRinnpscY, txt::RenewableShareOfPool},
        {heating, L"BUILDING", keys::kFrazioneF, keys::kFPrimRinnrisY, txt::RenewableShareOfHeating},
        {heating, L"BUILDING", L"frazioneFrinn", L"FPrimRinnTotY", txt::OverallRenewableShareBelow},
    };
    for (const Share& share : shares) {
        const std::vector<const SolarObject*> loads = itemsWhere(sub, keys::kGroup, share.group);
        if (!share.present || loads.empty())
            continue;
        // The first load of the group sets the target, as the window's summary reads it.
        const double target = targetNumber(entryOf(map, loads.front()), share.target);
        const double reached = targetNumber(P, share.result) * 100.0;
        if (reached < target)
            failed.push_back({share.textId, {FormatFixedFigure(reached, 2), FormatFloatG(static_cast<float>(target))}});
    }
    return failed;
}

namespace
{

// The texts that say why the field missed a target, in the words a run of an earlier version
// stored among the driver's warnings.
const int kTargetLimitTexts[] = {txt::CoverageTargetNotMetCollectorsMostRoof,
                                 txt::CoverageTargetNotMetCollectorsMostCollector,
                                 txt::CoverageTargetNotMetCollectorsAfter,
                                 txt::CoverageTargetNotMetCollectorsMostSizing,
                                 txt::CoverageTargetNotMetCollectorsMostWith,
                                 txt::CoverageTargetNotMetCollectorsNumber};

bool isTargetLimitText(const std::wstring& line)
{
    return std::any_of(std::begin(kTargetLimitTexts), std::end(kTargetLimitTexts),
                       [&](int id) { return IsFilledLanguageText(text(id), line); });
}

// The entries of case map of the placed items whose group is group, in item order.
std::vector<const Vars*> entriesOf(const SolarDoc& sub, const CaseMap& map, const wchar_t* group)
{
    std::vector<const Vars*> out;
    for (const SolarObject* item : itemsWhere(sub, keys::kGroup, group))
        if (const Vars* entry = entryOf(map, item))
            out.push_back(entry);
    return out;
}

} // namespace

std::wstring SolarTargetLimit(SolarDoc& sub, int c)
{
    if (c < 0 || static_cast<size_t>(c) >= sub.resultMaps.size())
        return std::wstring();
    const CaseMap& map = sub.resultMaps[static_cast<size_t>(c)];
    const Vars* P = map.Find(0);
    if (!P)
        return std::wstring();
    // The first share below its target, of the three the sizing aims at.
    const bool heating = heatingComputed(sub, [&map](const SolarObject* item, const wchar_t* name) {
        return targetText(entryOf(map, item), name);
    });
    const struct {
        bool present;
        const wchar_t* group;
        const wchar_t* result;
    } shares[] = {{true, L"LOAD_ACS", keys::kFPrimRinnacsY},
                  {true, L"PISCINA", keys::kFPrimRinnpscY},
                  {heating, L"BUILDING", keys::kFPrimRinnrisY}};
    std::wstring shortOf;
    for (const auto& share : shares) {
        const std::vector<const Vars*> loads = entriesOf(sub, map, share.group);
        if (!share.present || loads.empty())
            continue;
        const double target = targetNumber(loads.front(), keys::kFrazioneF);
        const double reached = targetNumber(P, share.result) * 100.0;
        if (target > 0 && reached < target) {
            shortOf = FormatFloatPrec(static_cast<float>(reached), 1);
            break;
        }
    }
    const std::vector<const Vars*> collectors = entriesOf(sub, map, L"SOLARCOLL");
    if (shortOf.empty() || collectors.empty())
        return std::wstring();

    // The field as the case holds it: its count (the largest of its collectors'), its absorber area
    // and one collector more on each, its bounds.
    const std::vector<const Vars*> buildings = entriesOf(sub, map, L"BUILDING");
    const float latitude = buildings.empty() ? 0.0f : static_cast<float>(targetNumber(buildings.front(), keys::kLatitude));
    int n = 0, cap = 0, roof = 0;
    float area = 0, grown = 0;
    for (const Vars* collector : collectors) {
        const int count = static_cast<int>(targetNumber(collector, keys::kNumColl1));
        const float absorber = static_cast<float>(targetNumber(collector, keys::kAreaAbsor));
        n = std::max(n, count);
        area += absorber * static_cast<float>(count);
        grown += absorber * static_cast<float>(count + 1);
        if (const int model = static_cast<int>(targetNumber(collector, keys::kMaxnumcoll)); model > 0)
            cap = model;
        roof = std::max(roof, RoofCollectorCount(*collector, latitude));
    }
    // The stores, each with the use it serves, and the shares that divide them: the hot water's
    // share of the load, and the share of the solar yield that goes to hot water and heating when a
    // pool takes the rest.
    std::vector<StoreUse> stores;
    float litres = 0;
    const std::vector<const Vars*> tanks = entriesOf(sub, map, L"TANK");
    for (const Vars* tank : tanks) {
        std::wstring use = targetText(tank, keys::kPlAccType);
        if (use.empty())
            use = GetUsoAccumulo(targetText(tank, keys::kSolarType), static_cast<unsigned>(tanks.size()), 0,
                                 static_cast<unsigned>(entriesOf(sub, map, L"LOAD_ACS").size()), heating ? 1u : 0u);
        const float volume = static_cast<float>(targetNumber(tank, keys::kVolTank));
        stores.push_back({volume, use});
        litres += volume * 1000;
    }
    const double qa = targetNumber(P, L"QacsY"), qr = targetNumber(P, L"QrisY");
    const float f = qa + qr > 0 ? static_cast<float>(qa / (qa + qr)) : 1.0f;
    float k = 1;
    if (!entriesOf(sub, map, L"PISCINA").empty()) {
        const double qs = targetNumber(P, keys::kQsY);
        k = qs > 0 ? static_cast<float>((targetNumber(P, L"QSacsY") + targetNumber(P, L"QSrisY")) / qs) : 1.0f;
    }
    const bool sized = targetText(P, keys::kSolarSizingRuns) != L"";
    const int runs = static_cast<int>(targetNumber(P, keys::kSolarSizingRuns));

    // Which bound the count stands at, in the order the sizing meets them: the store that one more
    // collector would leave below the f-chart method's range, the most runs of a sizing, the
    // collector model's most, the roof's, the most the sizing tries.
    if (!stores.empty() && n >= 1 && !StorePerAbsorber(stores, f, area, k).BelowMethod() &&
        StorePerAbsorber(stores, f, grown, k).BelowMethod())
        return FormatLanguageString(txt::CoverageTargetNotMetCollectorsMostWith,
                                    {shortOf, FormatInt(n), FormatFloatPrec(litres, 0)});
    int id = 0, bound = 0;
    if (sized && runs >= kMaxRunsPerCase)
        id = txt::CoverageTargetNotMetCollectorsAfter, bound = kMaxRunsPerCase;
    else if (cap > 0 && n == cap)
        id = txt::CoverageTargetNotMetCollectorsMostCollector, bound = cap;
    else if (roof > 0 && n == roof)
        id = txt::CoverageTargetNotMetCollectorsMostRoof, bound = roof;
    else if (n == kMostCollectorsSized)
        id = txt::CoverageTargetNotMetCollectorsMostSizing, bound = kMostCollectorsSized;
    if (id)
        return FormatLanguageString(id, {shortOf, FormatInt(n), FormatInt(bound)});
    // A count the designer gave, below every bound: the field itself is what to change. (A sized
    // field always ends at a bound.)
    if (!sized)
        return FormatLanguageString(txt::CoverageTargetNotMetCollectorsNumber, {shortOf, FormatInt(n)});
    return std::wstring();
}

CaseJudgement JudgeSolarCase(SolarDoc& sub, int c)
{
    const DriverLines lines = ReadDriverLines(sub, c);
    CaseJudgement judgement;
    judgement.calculated = lines.calculated;
    for (const std::wstring& e : lines.errors)
        judgement.messages.push_back({true, e});
    std::vector<std::wstring> errors, warnings;
    const bool plant = lines.calculated && sub.typeKey == subtype::kSolar;
    if (plant) {
        for (const FailedCheck& check : SolarTargetChecks(sub, c))
            judgement.messages.push_back({true, SayFailedCheck(check)});
        // The plant's checks read every value with its default, which adds what a result lacks:
        // judging a case leaves it as it was.
        const CaseMap kept = sub.resultMaps[static_cast<size_t>(c)];
        RiepilogoSolarBatch(sub, c, errors, warnings);
        sub.resultMaps[static_cast<size_t>(c)] = kept;
    }
    // A check that repeats what the driver already said (the circuit without a circulation unit)
    // is said once, in the driver's words.
    for (const std::wstring& e : errors)
        if (std::none_of(lines.reason.begin(), lines.reason.end(),
                         [&](const std::wstring& d) { return d.rfind(e, 0) == 0; }))
            judgement.messages.push_back({true, e});
    // The solver's warnings, kept with their codes, in the program's language. A line a run of an
    // earlier version stored is in that run's words: why the field missed its target is said from
    // the case below, the rest is kept as it was, and when a line is not in the program's language
    // one sentence says whose words they are.
    bool olderWords = false;
    for (const std::wstring& w : lines.warnings) {
        if (IsStoredSolverWarning(w)) {
            judgement.messages.push_back({false, SolverWarningText(w)});
        } else if (!plant) {
            judgement.messages.push_back({false, w});
        } else if (!isTargetLimitText(w)) {
            judgement.messages.push_back({false, w});
            olderWords = olderWords || !IsSaidSolverWarning(w);
        }
    }
    if (plant) {
        if (const std::wstring limit = SolarTargetLimit(sub, c); !limit.empty())
            judgement.messages.push_back({false, limit});
    }
    // The share of a load below its target is said above with its figures, as an error.
    const std::wstring missed[] = {text(txt::SolarShareOfHot), text(txt::SolarShareOfHeating),
                                   text(txt::SolarShareOfPool)};
    for (const std::wstring& w : warnings)
        if (std::find(std::begin(missed), std::end(missed), w) == std::end(missed))
            judgement.messages.push_back({false, w});
    if (olderWords)
        judgement.messages.push_back({false, text(txt::SomeWarningsAreAs)});
    Conclude(judgement);
    return judgement;
}
