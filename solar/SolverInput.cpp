// The solar solver's variable section: project stretch, object blocks and plant lines.

#include "solar/SolverInput.h"

#include "catalogue/ClimateKeys.h"
#include "catalogue/FluidMixture.h"
#include "catalogue/Towns.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/Hydraulics.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>
#include <string>
#include <vector>

namespace
{

// February counts 28 days in each year; the table turns monthly hot-water totals into daily ones.
constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const wchar_t kTwelveZeros[] = L"0 0 0 0 0 0 0 0 0 0 0 0";

// A value written into the section must stay on its line.
const std::wstring& lineSafe(const std::wstring& value, const std::wstring& what)
{
    // The check hands its argument back by reference, so it can sit inside the expression that
    // builds a line. Given a temporary, the result must be used or copied within that same
    // expression.
    if (value.find_first_of(L"\r\n") != std::wstring::npos)
        throw SolverInputError("the value of " + WideToUtf8(what) +
                               " holds a line break and cannot be written into the solver input");
    return value;
}

// A project variable's value on its one line: the designer's note and the texts a calculation
// applied to the project (its warnings, one a line) are the project's own, the solver reads none of
// them, and each line break becomes a blank, so no value can start a line of its own.
std::wstring onItsLine(const std::wstring& value)
{
    std::wstring out = value;
    // Each character is replaced one for one, so a carriage return with its line feed leaves two
    // blanks and the length of the text stays the same.
    for (wchar_t& c : out)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    return out;
}

// The list is flattened before it is checked. FormatListForSolver drops line feeds, so a list
// spread over several lines passes, while a carriage return still raises the error.
std::wstring blankForm(const std::wstring& value, const std::wstring& what)
{
    return lineSafe(FormatListForSolver(value), what);
}

// "Add v to X": X's text, v and one blank.
void add(Vars& plant, const std::wstring& name, const std::wstring& value)
{
    // Each plant line grows by one blank-ended entry per component, so "0.8" and then "0.75" give
    // "0.8 0.75 ". An empty value adds just the blank and holds no place, so a reader needs the
    // counts written beside the lists to tell the components apart.
    plant.Set(name, plant.Get(name, L"") + lineSafe(value, name) + L" ");
}

// A curve is a flat list of x, y pairs, so its points are half its numbers: "(0,0,50,12)" gives 2.
// The integer division ignores an unpaired last number, and a list without numbers gives 0.
std::wstring pointCount(const std::wstring& list)
{
    std::vector<float> values;
    ParseFloatList(list, values);
    return FormatInt(static_cast<int>(values.size() / 2));
}

// For plain lists, where each number counts by itself; pointCount would report half as many.
std::wstring valueCount(const std::wstring& list)
{
    std::vector<float> values;
    ParseFloatList(list, values);
    return FormatInt(static_cast<int>(values.size()));
}

// Twelve copies of value separated by single blanks, or the twelve zeros when it is empty.
std::wstring twelveOf(const std::wstring& value, const std::wstring& what)
{
    // An empty value still has to fill its twelve places, so it becomes zeros before any
    // repetition. Unlike RepeatText, this form leaves no blank at the end.
    if (value.empty())
        return kTwelveZeros;
    lineSafe(value, what);
    std::wstring out;
    for (int m = 0; m < 12; ++m)
        out += (m ? L" " : L"") + value;
    return out;
}

// Just an empty text takes the fallback; a stored "0" is kept as it is.
std::wstring orDefault(const std::wstring& value, const wchar_t* fallback)
{
    return value.empty() ? std::wstring(fallback) : value;
}

// Values are kept as text, and arithmetic on them starts here, in float precision.
float numberOf(const std::wstring& text)
{
    return static_cast<float>(ReadLeadingDouble(text));
}

// index counts within the group, from 0. The caller gets a Vars of its own, filled from the case's
// result variables of that object, so the plant builders never work on the document's entry.
Vars component(SolarDoc& sub, int n, const std::wstring& group, int index)
{
    Vars copy;
    Vars::CopyNonEmptyNames(sub.GetResultObjectVarsSolar(n, group, index), copy);
    return copy;
}

// A variable that is not set goes into the conversion as an empty text.
std::wstring converted(Vars& v, const std::wstring& name, const std::wstring& unit)
{
    std::wstring out;
    ConvertToInternalUnits(out, v.Get(name, L""), unit);
    return out;
}

// ---- object blocks ----

void buildingBlock(std::wstring& t, Vars& v, const std::wstring& sfx)
{
    // sfx already ends in a blank, so it closes the name and separates it from the value: with "1
    // " the town's line begins "town1 ", with " " it begins "town ". The same holds for this
    // helper in the other blocks.
    auto line = [&](const wchar_t* name, const std::wstring& value) {
        t += name + sfx + lineSafe(value, name) + L"\n";
    };
    // A building without a stored method counts as EN 15316-4 and gets the line; with another
    // method the line is left out altogether. The name carries no suffix, whichever building
    // writes it.
    if (v.Get(keys::kMetodoCaBuild, L"EN 15316-4") == L"EN 15316-4")
        t += L"metodoCa 6\n";
    // Texts fall back to NULL and figures to 0, so these lines have a value after the name even
    // for a building with no place set.
    line(L"state", orDefault(v.Get(keys::kState, L""), L"NULL"));
    line(L"country", orDefault(v.Get(keys::kCountry, L""), L"NULL"));
    line(L"town", orDefault(v.Get(keys::kTown, L""), L"NULL"));
    line(L"latitude", orDefault(v.Get(keys::kLatitude, L""), L"0"));
    line(L"longitude", orDefault(v.Get(keys::kLongitude, L""), L"0"));
    line(L"sealevel", orDefault(v.Get(keys::kSeaLevel, L""), L"0"));
    line(L"gradiGG", orDefault(v.Get(L"gradi_g", L""), L"0"));
    for (const wchar_t* name : {L"Tn_med", L"Tn_estr", L"Tx_med", L"Tx_estr", L"Tmed"})
        line(name, blankForm(converted(v, name, L"\u00B0C"), name));
    line(L"Radiaz", blankForm(converted(v, L"Radiaz", L"MJ"), L"Radiaz"));
    for (const wchar_t* name : {L"UR_min", L"UR_max", L"V_med"})
        line(name, blankForm(v.Get(name, L""), name));

    // Flattening T_bin loses the limits between its rows, so nTbin gives the length of each row
    // first: "(1,2,3;4,5)" becomes the counts 3 2 and the values 1 2 3 4 5.
    const std::wstring bins = v.Get(keys::kBinTempUni, L"");
    StringArray rows;
    // A list that cannot be split counts as having no rows, so no partly split row is counted;
    // nTbin is then written without figures.
    if (!SplitList(bins, L";)", false, rows))
        rows.clear();
    std::wstring counts;
    for (const std::wstring& row : rows) {
        StringArray items;
        SplitList(L"(" + row + L")", L",", false, items);
        // Each count brings its own leading blank, so the joined text can follow the suffix
        // directly.
        counts += L" " + FormatInt(static_cast<int>(items.size()));
    }
    t += L"nTbin" + sfx + counts + L"\n";
    line(L"T_bin", blankForm(bins, L"Bin_Temp_UNI"));
    line(L"Bin", blankForm(v.Get(keys::kBinUni, L""), L"Bin_UNI"));
    line(L"edSup", orDefault(v.Get(keys::kSupEdificio, L""), L"0"));
    line(L"riscPerc", orDefault(v.Get(keys::kFrazioneF, L""), L"0"));
    const std::wstring need = v.Get(keys::kHeatReqBuildMonth, L"");
    // A building without a monthly heat need is written as needing none, with a zero in each
    // month's place.
    line(L"edFabb", need.empty() ? std::wstring(kTwelveZeros) : blankForm(need, L"HEAT_REQ_BUILD_MONTH"));
    line(L"T_ph", blankForm(v.Get(L"T_PH", L""), L"T_PH"));
    line(L"edTemp", v.Get(keys::kTempEdificio, L""));
}

void fluidBlock(std::wstring& t, Vars& v, const std::wstring& sfx)
{
    auto line = [&](const wchar_t* name, const std::wstring& value) {
        t += name + sfx + lineSafe(value, name) + L"\n";
    };
    line(L"liquidN", L"1");
    line(L"liqPerc", L"1.0");
    // The fluid as it is filled, with the fraction its figures are of: a mixture's item name may
    // name another fraction.
    line(L"liqDesc", fluid::FilledName(v));
    line(L"liqDensity", v.Get(keys::kDensityCalc, L""));
    line(L"liqViscosity", v.Get(keys::kViscosityCalc, L""));
    line(L"liqTfreezing", v.Get(keys::kTFreezCalc, L""));
    // The boiling temperature the fluid's page shows (at atmospheric pressure); water's without one.
    const float boiling = v.GetFloat(keys::kTBoilCalc, 0);
    // 373.15 is 100 °C in kelvin. A missing figure reads as 0 and so takes this value too.
    line(L"liqTboiling", boiling > 0 ? FormatFloatG(boiling) : std::wstring(L"373.15"));
    line(L"liqHeatCap", v.Get(keys::kHeatcapCalc, L""));
    line(L"liqTherCond", v.Get(keys::kThercondCalc, L""));
    const std::wstring curve = v.Get(keys::kTFreezCur, L"");
    // Count and values come from the same text, so a change to how the curve is read must reach
    // both lines.
    line(L"liqFreezCurPt", pointCount(curve));
    line(L"liqFreez", blankForm(curve, L"T_FREEZ_CUR"));
    line(L"PumpPw", L"10");
}

// The monthly profile plMi can come from three sources, and the last one that applies wins: the
// plain monthly figures, then the UNI/TS 11300-2 energies, then the kwhmese energies. The two
// energy forms discard the profile built before them.
void hotWaterBlock(std::wstring& t, Vars& v, const std::wstring& sfx)
{
    auto line = [&](const wchar_t* name, const std::wstring& value) {
        t += name + sfx + lineSafe(value, name) + L"\n";
    };
    const std::wstring hot = v.Get(keys::kTempACS, L"");
    const std::wstring cold = v.Get(keys::kTempAfredda, L"");
    const std::wstring mains = v.Get(L"tempRete", cold);
    // units multiplies each month of the profile. A missing, zero or fractional count below 1 is
    // raised to 1, as it would otherwise shrink the load or wipe it out.
    float units = v.GetFloat(L"numerounita", 0);
    if (units < 1)
        units = 1;

    double month[12];
    // A monthly total becomes a daily figure for all units: 3100 in a month of 31 days with 2
    // units gives 3100 / 31 * 2 = 200. A month without a value reads as 0.
    for (int m = 0; m < 12; ++m)
        month[m] = numberOf(v.Get(MonthNames()[m], L"")) / kDaysInMonth[m] * units;
    std::wstring profile =
        fmt::format(L"{:g} {:g} {:g} {:g} {:g} {:g} {:g} {:g} {:g} {:g} {:g} {:g}", month[0], month[1], month[2],
                    month[3], month[4], month[5], month[6], month[7], month[8], month[9], month[10], month[11]);
    const float dT = numberOf(hot) - numberOf(cold);
    // This condition must cover both energy forms below, since each divides by dT. The plain
    // monthly form does not, so it is accepted even with equal temperatures. Writing the test as
    // !(dT > 0) also refuses a difference that is not a number.
    const bool byEnergy =
        v.Get(keys::kAcsRif, L"") == L"Calcolo secondo UNI/TS 11300-2" || !Trim(v.Get(keys::kKwhmese1, L"")).empty();
    // The energy forms divide by the temperature rise: with none the volumes would be infinite.
    if (byEnergy && !(dT > 0))
        throw SolverInputError("the hot-water temperature tempACS (" + WideToUtf8(hot) +
                               ") is not above the cold water's tempAfredda (" + WideToUtf8(cold) + ")");
    if (v.Get(keys::kAcsRif, L"") == L"Calcolo secondo UNI/TS 11300-2") {
        profile.clear();
        for (int m = 0; m < 12; ++m) {
            const long double q = v.GetFloat(MonthNames()[m] + L"_QACS", 0);
            // 4186 is the specific heat of water in J/(kg K), so an energy in joules gives
            // kilograms per day. With dT 40 in a month of 31 days the divisor is 31 * 40 * 4186 =
            // 5190640, and 519064000 J give 100 for one unit.
            profile +=
                FormatFloatG(static_cast<float>(q / (kDaysInMonth[m] * static_cast<long double>(dT) * 4186) * units)) +
                L" ";
        }
    }
    // The first month alone switches this form on: once kwhmese1 holds a text, the twelve energies
    // replace the profile, and a later month without a value counts as 0.
    if (!Trim(v.Get(keys::kKwhmese1, L"")).empty()) {
        profile.clear();
        for (int m = 0; m < 12; ++m) {
            const long double e = v.GetFloat(fmt::format(L"kwhmese{}", m + 1), 0);
            // 3600 * 1000 turns kilowatt-hours into joules, then the division is the same as
            // above. 150 kWh in a month of 31 days with dT 40 are 540000000 J, or about 104 kg per
            // day for one unit.
            profile += FormatFloatG(static_cast<float>(
                           e * 3600 * 1000 / (kDaysInMonth[m] * static_cast<long double>(dT) * 4186) * units)) +
                       L" ";
        }
    }
    // The temperatures are single values for the whole year, while their lines hold one per month,
    // hence the twelve copies.
    line(L"plTi", twelveOf(hot, L"tempACS"));
    line(L"plTr", twelveOf(cold, L"tempAfredda"));
    line(L"Tcw", twelveOf(mains, L"tempRete"));
    line(L"plMi", profile);
    line(L"acsPerc", v.Get(keys::kFrazioneF, L""));
    line(L"plPWh", blankForm(v.Get(L"LOAD_PWH", L""), L"LOAD_PWH"));
}

void heatingBlock(std::wstring& t, Vars& v, const std::wstring& sfx, const std::wstring& group, SolarDoc& sub)
{
    // Both heating loads share this block, and the prefix keeps their lines apart: "rbtTm" for
    // LOAD_RBT, "ratTm" for the other group.
    const std::wstring p = group == L"LOAD_RBT" ? L"rbt" : L"rat";
    auto line = [&](const std::wstring& name, const std::wstring& value) {
        t += name + sfx + lineSafe(value, name) + L"\n";
    };
    // The reference area and the number of units belong to the building, not to the load, so they
    // are read from the first BUILDING of case 0.
    Vars building = sub.GetResultObjectVarsSolar(0, L"BUILDING", 0);
    const float area = building.GetFloat(keys::kSupEdificio, 0);
    float units = building.GetFloat(L"numerounita", 0);
    if (units < 1)
        units = 1;
    line(p + L"Tm", v.Get(keys::kTempMandata, L""));
    line(p + L"Tr", v.Get(keys::kTempRitorno, L""));
    line(p + L"GG", blankForm(v.Get(keys::kLoadMonth, L""), L"LOAD_MONTH"));
    // The heated area is written as a percentage of the building's, times the units: 30 of 120
    // with 3 units gives 30 / 120 * 100 * 3 = 75. Without a building area the line says 0, which
    // avoids dividing by zero.
    line(p + L"Cop", area > 0 ? FormatFloat(v.GetFloat(keys::kSupRisc, 0) / area * 100 * units) : std::wstring(L"0"));
}

void poolBlock(std::wstring& t, Vars& v, const std::wstring& sfx)
{
    auto line = [&](const wchar_t* name, const std::wstring& value) {
        t += name + sfx + lineSafe(value, name) + L"\n";
    };
    // A size that is missing or reads as 0 is replaced by a small positive one, so the pool never
    // reaches the solver with a zero area, depth or volume. Other values keep their stored text.
    auto nonZero = [&](const wchar_t* name, const wchar_t* fallback) {
        const std::wstring value = v.Get(name, L"");
        return numberOf(value) == 0 ? std::wstring(fallback) : value;
    };
    line(L"pscPerc", v.Get(keys::kFrazioneF, L""));
    line(L"pscMq", nonZero(L"area", L"0.1"));
    line(L"pscPm", nonZero(L"Hmed", L"0.1"));
    line(L"pscMc", nonZero(L"volume", L"0.01"));
    line(L"pscExpV", blankForm(v.Get(keys::kExpWind, L""), L"EXP_WIND"));
    line(L"pscExpE", blankForm(v.Get(keys::kExpExt, L""), L"EXP_EXT"));
    std::wstring covers = blankForm(v.Get(keys::kCoperture, L""), L"COPERTURE");
    // The cover flags 0 and 1 become 0 and 100, so "(0,1,1)" is written as "0 100 100". The
    // replacement works on characters, not numbers, so it relies on the list holding no other
    // figure with a 1 in it: 10 would turn into 1000.
    ReplaceAll(covers, L"1", L"100");
    line(L"pscCop", covers);
    line(L"pscUtilGG", blankForm(v.Get(keys::kGgLoad, L""), L"GG_LOAD"));
    line(L"pscRic", blankForm(v.Get(keys::kRicambio, L""), L"RICAMBIO"));
    line(L"pscUtilHH", blankForm(v.Get(keys::kLoadWeekH, L""), L"LOAD_WEEK_H"));
    line(L"pscTric", twelveOf(v.Get(keys::kTempRic, L""), L"tempRic"));
    line(L"pscTret", twelveOf(v.Get(keys::kTempAfredda, L""), L"tempAfredda"));
    line(L"pscTmax", twelveOf(v.Get(L"tempMax", L""), L"tempMax"));
}

// ---- plant lines ----

void collectorsAndStorage(SolarDoc& sub, int n, Vars& plant, bool dhw, bool heating)
{
    const int T = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"TANK");
    // Without collector items the loop still runs once, so the collector lines exist; the solACS
    // and solRIS flags of that entry are then 0.
    const int C = sub.hasCollectorItems ? SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"SOLARCOLL") : 1;
    // With no tank in the plant, each collector brings its own storage, so there are as many
    // storages as collectors.
    if (T == 0)
        plant.SetInt(L"plAccN", C);
    plant.SetInt(L"nSupColl", C);
    for (int c = 0; c < C; ++c) {
        Vars v = component(sub, n, L"SOLARCOLL", c);
        const std::wstring tilt = v.Get(keys::kInclinazColl1, L"");
        const std::wstring shadow = v.Get(L"SHADOW_FACTOR_TOT", L"0.0");
        const std::wstring azimuth = orDefault(v.Get(keys::kSupAngAzim1, L""), L"0");
        const bool tubes = v.Get(L"TYPE_SOLARCOLL", L"") == L"COLL_SOTTOVUOTO";
        add(plant, L"paFrTauA", v.Get(keys::kCollEff0, L""));
        add(plant, L"paFrK1", v.Get(keys::kCoeffA1, L""));
        add(plant, L"paFrK2", v.Get(keys::kCoeffA2, L""));
        add(plant, L"solPrior", v.Get(L"solPrior", L""));
        add(plant, L"paA1", tubes ? L"25.0" : L"0.0");
        add(plant, L"paA2", tubes ? L"0.1" : L"0.0");
        add(plant, L"plAc", v.Get(keys::kPlAc, L""));
        plant.Set(keys::kPlAcc, lineSafe(v.Get(keys::kPlAcc, L""), L"plAcc") + L" ");
        // The collector's flow is absorber area times flow per square metre times the largest
        // panel count: 2 * 40 * 5 = 400. The product is formed in double and narrowed to float
        // once, at the end.
        const float flow = static_cast<float>(static_cast<double>(v.GetFloat(keys::kAreaAbsor, 0)) *
                                              v.GetFloat(keys::kFlowrateM2, 0) * v.GetFloat(keys::kMaxPanel, 0));
        add(plant, L"paMc", FormatFloat(flow));
        add(plant, L"paDisp", L"1");
        add(plant, L"nRighe", v.Get(keys::kNRighe, L""));
        add(plant, L"nCollDisp", v.Get(keys::kNCollDisp, L""));
        const std::wstring drop = v.Get(keys::kPressureDrop, L"");
        // The curves of all collectors run on in one line, so the point count of each is what
        // marks where its own part ends.
        add(plant, L"paCollMDp", pointCount(drop));
        add(plant, L"paCurPt", blankForm(drop, L"PRESSURE_DROP"));
        const std::wstring iamT = v.Get(L"IAM_TRAN", L"");
        const std::wstring iamL = v.Get(L"IAM_LONG", L"");
        add(plant, L"paIAMtCurPt", pointCount(iamT));
        add(plant, L"paIAMt", blankForm(iamT, L"IAM_TRAN"));
        add(plant, L"paIAMlCurPt", pointCount(iamL));
        add(plant, L"paIAMl", blankForm(iamL, L"IAM_LONG"));
        // Tilt, azimuth and shadow take twelve places per collector, all with the same value.
        // Collector c thus fills places 12c to 12c + 11, and an unset value must still fill its
        // twelve or the next collectors would shift.
        add(plant, L"plBeta",
            tilt.empty() ? RepeatText(12, L"0 ") : RepeatText(12, lineSafe(tilt, L"inclinazColl1") + L" "));
        add(plant, L"plGamma", RepeatText(12, lineSafe(azimuth, L"supAngAzim1") + L" "));
        add(plant, L"plShadow",
            shadow.empty() ? RepeatText(12, L"0 ") : RepeatText(12, lineSafe(shadow, L"SHADOW_FACTOR_TOT") + L" "));
        // A collector with no setting of its own follows the project's hot-water switch. That
        // switch also overrules the collector: when it is off, the flag is 0 even if the collector
        // is enabled.
        add(plant, L"solACS",
            v.GetBool(L"ACS_ENABLE", dhw ? L"1" : L"0") && dhw && sub.hasCollectorItems ? L"1" : L"0");
        add(plant, L"solRIS",
            v.GetBool(keys::kRisEnable, heating ? L"1" : L"0") && heating && sub.hasCollectorItems ? L"1" : L"0");

        // Each collector describes its built-in storage here, under the same names the tank loop
        // uses, so a line added to one of the two places is needed in the other as well.
        if (T == 0) {
            const int N =
                GetVarInt(v, keys::kNumColl1, 0) + GetVarInt(v, keys::kNumColl2, 0) + GetVarInt(v, keys::kNumColl3, 0);
            plant.Remove(keys::kPlAcc);
            // The storage volume covers all panels of up to three fields: 0.15 per panel with 4, 2
            // and 0 panels gives 0.15 * 6 = 0.9.
            add(plant, L"plAccM3", FormatFloat(v.GetFloat(keys::kVolTank, 0) * N));
            add(plant, L"plAccTitM3", v.Get(keys::kVolTit, L"0.0"));
            add(plant, L"plAccType", L"ACS");
            add(plant, L"plAccCostrut", L"VERTICALE");
            // 353.15 is 80 °C in kelvin, a fixed limit for built-in storage; tanks bring their own
            // TMAX.
            add(plant, L"plAccTmax", L"353.15");
            add(plant, L"plAccDiam", v.Get(keys::kDiam, L""));
            add(plant, L"plAccHnet", v.Get(keys::kTankHeight, L""));
            // RepeatText already ends in a blank, so the text is appended directly; add would put
            // a second one after it.
            plant.Set(keys::kPlAccTset, plant.Get(keys::kPlAccTset, L"") + RepeatText(12, L"0 "));
            add(plant, L"plAccPos", L"0");
            add(plant, L"plAccNexc", L"0");
            // An empty entry still creates the name in plant, so the line exists although this
            // storage has no exchanger data. The zero in plAccNexc goes with it.
            for (const wchar_t* name :
                 {L"plAccM2", L"plAccContent", L"plAccPow", L"plAccQ", L"plAccTinPri", L"plAccTinSec", L"plAccToutSec"})
                add(plant, name, L"");
            add(plant, L"plAccCurPt", L"0");
            for (const wchar_t* name : {L"plAccMDp", L"plAccSHin", L"plAccSHout"})
                add(plant, name, L"");
            add(plant, L"plAccNcon", L"0");
            add(plant, L"plAccCh", L"");
        }
    }
    if (T < 1)
        return;
    plant.SetInt(L"plAccN", T);
    // The collector loop has left a plAcc value behind. It must go before the tanks append theirs,
    // or the first figure would be a collector's.
    plant.Remove(keys::kPlAcc);
    for (int t = 0; t < T; ++t) {
        Vars v = component(sub, n, L"TANK", t);
        add(plant, L"plAccM3", v.Get(keys::kVolTank, L""));
        add(plant, L"plAccTitM3", v.Get(keys::kVolTit, L"0.0"));
        add(plant, L"plAccType", v.Get(keys::kPlAccType, L""));
        add(plant, L"plAccCostrut", L"VERTICALE");
        add(plant, L"plAccTmax", v.Get(L"TMAX", L""));
        add(plant, L"plAccDiam", v.Get(L"DIAM0", L""));
        add(plant, L"plAccHnet", v.Get(L"HEIGHT0", L""));
        add(plant, L"plAccTset", v.Get(keys::kPlAccTset, L""));
        add(plant, L"plAcc", v.Get(keys::kPlAcc, L""));
        add(plant, L"plAccPos", v.Get(L"plAccPos", L"1"));
        add(plant, L"plAccNexc", v.Get(L"N_EXCHANGER", L""));
        // Each pair links a solver line to the tank variable holding its list. The variable's name
        // also serves as the name given in an error.
        const struct {
            const wchar_t* line;
            const wchar_t* var;
        } lists[] = {{L"plAccM2", L"S_SUP"},         {L"plAccContent", L"S_CONTENT"},
                     {L"plAccPow", L"S_MAXPOW"},     {L"plAccQ", L"S_Q"},
                     {L"plAccTinPri", L"S_PRI_IN"},  {L"plAccTinSec", L"S_SEC_IN"},
                     {L"plAccToutSec", L"S_SEC_OUT"}};
        for (const auto& l : lists)
            add(plant, l.line, blankForm(v.Get(l.var, L""), l.var));
        const std::wstring pd = v.Get(keys::kSPd, L"");
        // S_PD holds one pressure-drop curve per row. plAccCurPt gets one point count per row
        // while plAccMDp gets all numbers in sequence: "(0,0,1,5;0,0,2,8)" gives the counts 2 2
        // and eight values.
        StringArray rows;
        if (!SplitList(pd, L";)", false, rows))
            rows.clear();
        // A tank without curves still writes a 0, as otherwise the next tank's count would take
        // its place.
        if (rows.empty())
            add(plant, L"plAccCurPt", L"0");
        for (const std::wstring& row : rows)
            add(plant, L"plAccCurPt", pointCount(L"(" + row + L")"));
        add(plant, L"plAccMDp", blankForm(pd, L"S_PD"));
        add(plant, L"plAccSHin", blankForm(v.Get(L"S_Hin", L""), L"S_Hin"));
        add(plant, L"plAccSHout", blankForm(v.Get(L"S_Hout", L""), L"S_Hout"));
        add(plant, L"plAccNcon", v.Get(L"N_CONNECTION", L""));
        add(plant, L"plAccCh", blankForm(v.Get(L"A_H", L""), L"A_H"));
    }
}

void generatorsAndExchangers(SolarDoc& sub, int n, Vars& plant, bool dhw, bool heating)
{
    const int H = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"HEATPUMP");
    for (int h = 0; h < H; ++h) {
        Vars v = component(sub, n, L"HEATPUMP", h);
        add(plant, L"hpID", v.Get(keys::kObjectID, L""));
        // Just "a" selects type 1; any other value, a missing one included, is written as 2.
        add(plant, L"hpType", v.Get(L"TIPO_UNI_TS", L"") == L"a" ? L"1" : L"2");
        // The heat pump must be enabled itself and the project's switch must be on. Unlike the
        // collectors, a heat pump with no setting does not take over the project's switch.
        add(plant, L"hpACS", v.GetBool(L"ACS_ENABLE", L"") && dhw ? L"1" : L"0");
        add(plant, L"hpRIS", v.GetBool(keys::kRisEnable, L"") && heating ? L"1" : L"0");
        add(plant, L"hpLikeFuel", blankForm(v.Get(keys::kLikeFuel, L""), L"LIKE_FUEL"));
        add(plant, L"hpFuelFP", v.Get(L"LIKE_FUEL_FP", L""));
        add(plant, L"hpFuelFP_REN", v.Get(L"LIKE_FUEL_FP_REN", L""));
        add(plant, L"hpPrior", v.Get(L"hpPrior", L""));
        // A row with a count name writes the number of values ahead of the list; nullptr means the
        // list goes out without a count. These are plain lists, so the numbers are counted singly
        // and not as pairs.
        const struct {
            const wchar_t* count;
            const wchar_t* line;
            const wchar_t* var;
        } rows[] = {{L"hpnHWTM", L"hpHWTM", L"HOT_WELL_T_MAX"},
                    {L"hpnCWTM", L"hpCWTM", L"COLD_WELL_T_MAX"},
                    {nullptr, L"hpTH_POW_MAX", L"TH_POW_MAX"},
                    {nullptr, L"hpCOP_PMAX", L"COP_PMAX"},
                    {L"hpnHWTMin", L"hpHWTMin", L"HOT_WELL_T_MIN"},
                    {L"hpnCWTMin", L"hpCWTMin", L"COLD_WELL_TMIN"},
                    {nullptr, L"hpF_PLR", L"F_PLR"},
                    {nullptr, L"hpTH_POW_DC", L"TH_POW_DC"},
                    {nullptr, L"hpCOP_FL", L"COP_FL"},
                    {nullptr, L"hpCOP_RL", L"COP_RL"},
                    {nullptr, L"hpF_CR", L"F_CR"},
                    {nullptr, L"hpFC_COP", L"FC_COP"},
                    {nullptr, L"hpTWCOFFMin", L"TWCOFFMin"},
                    {nullptr, L"hpTHCOFFMin", L"THCOFFMin"},
                    {nullptr, L"hpTWCOFFMax", L"TWCOFFMax"},
                    {nullptr, L"hpTHCOFFMax", L"THCOFFMax"},
                    {nullptr, L"hpTWoff", L"TWOFF"},
                    {nullptr, L"hpTHoff", L"THOFF"}};
        for (const auto& r : rows) {
            const std::wstring value = v.Get(r.var, L"");
            if (r.count)
                add(plant, r.count, valueCount(value));
            add(plant, r.line, blankForm(value, r.var));
        }
        add(plant, L"hpFuelCO2", v.Get(L"LIKE_FUEL_CO2_ENERGY", L""));
    }

    const int B = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"BOILER");
    for (int b = 0; b < B; ++b) {
        Vars v = component(sub, n, L"BOILER", b);
        add(plant, L"genID", v.Get(keys::kObjectID, L""));
        add(plant, L"genType", v.Get(keys::kTipology, L""));
        add(plant, L"genLikeFuel", blankForm(v.Get(keys::kLikeFuel, L""), L"LIKE_FUEL"));
        add(plant, L"genFuelFP", v.Get(L"LIKE_FUEL_FP", L""));
        add(plant, L"genFuelFP_REN", v.Get(L"LIKE_FUEL_FP_REN", L""));
        add(plant, L"genPrior", v.Get(L"genPrior", L""));
        add(plant, L"genACS", v.GetBool(L"ACS_ENABLE", L"") && dhw ? L"1" : L"0");
        add(plant, L"genRIS", v.GetBool(keys::kRisEnable, L"") && heating ? L"1" : L"0");
        // The boiler's ETA_C and P_MANT are curves of pairs, so each is preceded by its number of
        // points, not of numbers.
        const std::wstring eta = v.Get(L"ETA_C", L"");
        add(plant, L"gen_nETA_C", pointCount(eta));
        add(plant, L"genETA_C", blankForm(eta, L"ETA_C"));
        const std::wstring mant = v.Get(L"P_MANT", L"");
        add(plant, L"gen_nP_MANT", pointCount(mant));
        add(plant, L"genP_MANT", blankForm(mant, L"P_MANT"));
        add(plant, L"genFuelCO2", v.Get(L"LIKE_FUEL_CO2_ENERGY", L""));
    }

    const int X = SolarDoc::CountObjectsByVar(&sub, keys::kGroup, L"EXCHANGER");
    // A plant without exchangers gets no excN line at all, rather than one saying 0.
    if (X >= 1)
        plant.SetInt(L"excN", X);
    for (int x = 0; x < X; ++x) {
        Vars v = component(sub, n, L"EXCHANGER", x);
        // The exchanger's heat loss uses the same formula as a tank's, fed with its insulation and
        // outer sizes; the result goes into excAcc.
        const float K =
            CalcTankLossCoeff(v.GetFloat(keys::kRt, 0), v.GetFloat(keys::kThicknessInsul, 0),
                              v.GetFloat(keys::kLambda, 0), v.GetFloat(keys::kExcArea, 0), 0,
                              v.GetFloat(keys::kHeight, 0), v.GetFloat(keys::kWidth, 0), v.GetFloat(L"LENGTH", 0));
        add(plant, L"ecxType", orDefault(v.Get(keys::kEcxType, L""), L"1"));
        add(plant, L"excPowPri", v.Get(L"S_MAXPOW", L""));
        add(plant, L"excQPri", v.Get(L"S_Q", L""));
        add(plant, L"excTinPri", v.Get(L"S_PRI_IN", L""));
        add(plant, L"excTinSec", v.Get(L"S_SEC_IN", L""));
        add(plant, L"excToutSec", v.Get(L"S_SEC_OUT", L""));
        add(plant, L"excAccM2", v.Get(keys::kSSup, L""));
        add(plant, L"excAcc", FormatFloat(K));
        StringArray rows;
        if (!SplitList(v.Get(keys::kSPd, L""), L";)", false, rows))
            rows.clear();
        // The first row is the primary side's curve and the second the secondary's. They are used
        // just as a pair: with a single row both sides report 0 points and no curve is written.
        const bool two = rows.size() >= 2;
        add(plant, L"excCurPtPri", two ? pointCount(L"(" + rows[0] + L")") : L"0");
        if (two)
            add(plant, L"excMDpSPri", blankForm(rows[0], L"S_PD"));
        add(plant, L"excCurPSec", two ? pointCount(L"(" + rows[1] + L")") : L"0");
        if (two)
            add(plant, L"excMDpSSec", blankForm(rows[1], L"S_PD"));
    }
}

} // namespace

// "(1,2;3,4)" becomes "1 2 3 4". Rows and values end up with the same separator, so callers that
// need the rows must count them beforehand. Line feeds vanish without leaving a blank, and a
// carriage return is left in place.
std::wstring FormatListForSolver(const std::wstring& text)
{
    std::wstring out = text;
    ReplaceAll(out, L"(", L"");
    ReplaceAll(out, L")", L"");
    ReplaceAll(out, L",", L" ");
    ReplaceAll(out, L";", L" ");
    ReplaceAll(out, L"\n", L"");
    return out;
}

// Any separator has to be part of text, so the result ends with one as well. A count of zero or
// less gives an empty text.
std::wstring RepeatText(int count, const std::wstring& text)
{
    std::wstring out;
    for (int i = 0; i < count; ++i)
        out += text;
    return out;
}

// Scales one panel's pressure-drop curve to the whole layout, whose list gives the panels of each
// row. The first number of a point is multiplied by the number of rows, the second by the longest
// row. For "(3,4,2)" the rows are 3 and the longest is 4, so the point 10, 5 becomes 30, 20.
void MaxDispPanels(Vars& collector, std::wstring& panels, std::wstring& rows, std::wstring& curve, int& maxPanel)
{
    const std::wstring layout = collector.Get(keys::kDispPanels, L"");
    rows = L"1";
    panels = L"1";
    curve.clear();
    StringArray items;
    // A layout that cannot be split leaves one row of one panel and no curve. maxPanel is not
    // touched on this path, so the caller must set it before the call.
    if (!SplitList(layout, L",;)", false, items))
        return;
    int largest = 0;
    for (const std::wstring& item : items)
        largest = std::max(largest, ReadLeadingInt(item));
    maxPanel = largest;
    rows = FormatInt(static_cast<int>(items.size()));
    panels = FormatListForSolver(layout);
    std::vector<float> drop;
    // Without a readable curve the function ends here with the layout's results already set and
    // curve empty.
    if (!ParseFloatList(collector.Get(keys::kPressureDrop, L""), drop))
        return;
    const float R = static_cast<float>(ReadLeadingDouble(rows));
    curve = L"(";
    // The points are taken two numbers at a time, and the bound i + 1 leaves out an unpaired last
    // number.
    for (size_t i = 0; i + 1 < drop.size(); i += 2) {
        if (i)
            curve += L", ";
        curve += FormatFloat(R * drop[i]) + L", " + FormatFloat(static_cast<float>(largest) * drop[i + 1]);
    }
    curve += L")";
}

// The text is built in three parts: the project's variables, one block per object in the order of
// sub.items, and the plant lines gathered from all components. A value or name that would break
// the line form raises SolverInputError, so no partial text is returned.
std::wstring ScriviDatiSolver(SolarDoc& sub, int n)
{
    CaseMap& map = sub.inputMaps.at(n);
    std::wstring t = L"//Project vars\n";
    // The project's variables as "name value" lines (Vars::ToText); an entry without a name has no
    // line to go on and is left out.
    for (size_t i = 0; i < sub.projectVars.names.size(); ++i) {
        const std::wstring& name = sub.projectVars.names[i];
        if (name.empty())
            continue;
        // The first blank ends the name on a "name value" line, so a name holding one would lose
        // its rest to the value.
        if (name.find_first_of(L" \t\r\n") != std::wstring::npos)
            throw SolverInputError("the project variable \"" + WideToUtf8(name) +
                                   "\" has a name holding a blank or a line break and cannot be written into the "
                                   "solver input");
        t += name + L" " + onItsLine(sub.projectVars.values[i]) + L"\n";
    }
    // The two project switches are read once and passed on, so collectors, heat pumps and boilers
    // are all gated by the same state.
    const bool dhw = sub.projectVars.GetBool(keys::kStatoACS, L"");
    const bool heating = sub.projectVars.GetBool(keys::kStatoRIS, L"");

    // Flex objects are numbered across all groups together, not within each. The first gets 0 and
    // is written without a number like any other object, the second gets 1, so its names end in 1.
    int flex = 0;
    for (SolarObject* item : sub.items) {
        if (!item)
            continue;
        // An object without an entry in this case's map keeps an empty v. Its group is then empty
        // too, and it gets just the heading and an empty line.
        Vars v;
        if (const Vars* entry = map.Find(item->id))
            v = *entry;
        int k = 0;
        if (v.Get(keys::kSolarWizCalc, L"") == L"Flex")
            k = flex++;
        const std::wstring group = v.Get(keys::kGroup, L"");
        const std::wstring sfx = k >= 1 ? FormatInt(k) + L" " : L" ";
        t += L"//Group:" + lineSafe(group, L"GROUP") + L" idCalc:" + sfx + L" id:" + FormatInt(item->id) + L"\n";
        if (group == L"BUILDING")
            buildingBlock(t, v, sfx);
        else if (group == L"CIRCUNIT")
            ;
        else if (group == L"LIQUID")
            fluidBlock(t, v, sfx);
        else if (group == L"LOAD_ACS")
            hotWaterBlock(t, v, sfx);
        else if (group == L"LOAD_RAT" || group == L"LOAD_RBT")
            heatingBlock(t, v, sfx, group, sub);
        else if (group == L"PISCINA")
            poolBlock(t, v, sfx);
        else
            t += L"\n";
    }

    // A plant line holds the values of all components side by side, so the lines cannot be written
    // object by object. They are collected in plant and turned into text once both builders have
    // run.
    Vars plant;
    collectorsAndStorage(sub, n, plant, dhw, heating);
    generatorsAndExchangers(sub, n, plant, dhw, heating);
    t += plant.ToText();
    return t;
}
