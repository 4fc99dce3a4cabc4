// Hot-water, solar circuit, glycol, heating-load and pool rules of the preparation pass.

#include "core/ItemKeys.h"
#include "document/batchprep/BatchPrep.h"

#include "catalogue/CommonDb.h"
#include "catalogue/ItemValues.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/Hydraulics.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>
#include <vector>

namespace
{

// Index 0 is January; February counts 28 days, so the year has 365.
constexpr float kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Specific heat of water, J/(kg K), and J per kWh.
constexpr float kWaterHeat = 4186.0f;
constexpr float kJoulePerKwh = 3600000.0f;
// Evaluation temperature of the glycol mixture, K.
constexpr float kGlycolTemperature = 293.15f;

// SetFloat that also replaces a catalogue entry of the same name in another case.
void setFloat(Vars& vars, const std::wstring& name, float value)
{
    SetOverridingCase(vars, name, FormatFloatG(value));
}

// The energy balance of the daily hot-water need (UNI/TS 11300-2), first part of the rule; only for
// a load made by the wizard. True when the load stops.
bool hotWaterNeed(CommonDb& db, Vars& vars)
{
    // The need is carried through three stages, each dividing by its efficiency: QHW by NERW gives
    // QER, by NDW gives QDW, by NGNW gives QGN. A load without a link, or whose linked item cannot
    // be loaded, stops here with its variables unchanged.
    const std::wstring link = PeekText(vars, L"linkCaricoACS", L"");
    if (link.empty())
        return true;
    Vars catalogue;
    if (!LoadObjectByName(db, catalogue, PeekText(vars, keys::kManufacturer, L""), link))
        return true;
    ObjectOverCatalogue(vars, DesignValues(catalogue));
    vars.Remove(L"NUMPERSONE");

    const float users = PeekFloat(vars, keys::kNumPersone, 0);
    float perUser = PeekFloat(vars, keys::kGgLoad, 0);
    if (link == L"Abitazione.") {
        // The function gives the volume of the whole dwelling, so it is divided by the users here
        // and multiplied back in the total below. No users gives 0 instead of a division by zero.
        perUser = users > 0 ? CalcDhwDailyVolume(users) / users : 0.0f;
        setFloat(vars, L"GG_LOAD", perUser);
    }
    const float total = perUser * users;
    setFloat(vars, L"GG_LOADTOT", total);

    // Daily kWh, taking a litre as a kilogram: 200 litres heated by 40 K need 200 * 40 * 4186 /
    // 3600000, about 9.3 kWh.
    float qhw = (PeekFloat(vars, keys::kTempACS, 0) - PeekFloat(vars, keys::kTempAfredda, 0)) * total * kWaterHeat /
                kJoulePerKwh;
    // Written as a negation so that a NaN also becomes 0.
    if (!(qhw > 0))
        qhw = 0;
    setFloat(vars, L"QHW", qhw);

    float e = PeekFloat(vars, keys::kNerw, 0);
    // A missing or non-positive efficiency counts as 1, a stage without loss; the value used is
    // written back as NERW.
    if (e <= 0)
        e = 1;
    const float qer = qhw / e;
    setFloat(vars, L"QLER", (1 - e) * qhw);
    setFloat(vars, L"QER", qer);
    setFloat(vars, L"NERW", e);

    e = PeekFloat(vars, keys::kNdw, 0);
    if (e <= 0)
        e = 1;
    const float qdw = qer / e;
    setFloat(vars, L"QLDW", (1 - e) * qer);
    setFloat(vars, L"QDW", qdw);
    setFloat(vars, L"QSW", qdw);
    setFloat(vars, L"NDW", e);

    e = PeekFloat(vars, keys::kNgnw, 0);
    // Unlike the two stages before, a value above 1 is also replaced by 1, so QGN does not come
    // out below QDW.
    if (e <= 0 || e >= 1)
        e = 1;
    const float qgn = qdw / e;
    setFloat(vars, L"QLGNW", (1 - e) * qdw);
    setFloat(vars, L"QGN", qgn);
    setFloat(vars, L"QPW", qgn);
    setFloat(vars, L"NGNW", e);

    // The month volumes scale the daily volume by QGN / QHW; with no energy demand (no users, or
    // cold water not below hot water) that ratio is 0 / 0, so the months get no volume.
    float perDay = 0;
    // With a total of 200 litres, QHW 8 and QGN 10, the result is 200 / 0.8 = 250 litres a day,
    // and January gets 31 * 250 = 7750.
    if (qhw > 0 && qgn > 0 && std::isfinite(total * qgn / qhw))
        perDay = total / (qhw / qgn);
    else
        WriteLog(L"WARNING - batch preparation: hot-water load \"{}\" has no energy demand; month volumes 0",
                 link);
    for (int m = 0; m < 12; ++m)
        setFloat(vars, MonthNames()[m], kDaysInMonth[m] * perDay);
    return false;
}

} // namespace

bool BatchHotWaterRule(Vars& vars, BatchPrepData& data)
{
    // Must run first: it writes the month volumes and QPW that are read below. When it stops the
    // load, none of the results below are set.
    if (data.fromWizard && hotWaterNeed(*data.db, vars))
        return true;

    const float ngw = PeekFloat(vars, keys::kNgw, 0);
    const float qpw = PeekFloat(vars, L"QPW", 0);
    // The first month alone decides for the whole year. The blank written below for an untyped
    // month is trimmed away here, so a second pass still computes the energies.
    const bool typed = !Trim(PeekText(vars, keys::kKwhmese1, L"")).empty();
    float maxDaily = 0, annual = 0, sumEnergy = 0;
    for (int m = 0; m < 12; ++m) {
        const float volume = PeekFloat(vars, MonthNames()[m], 0);
        // Compared per day, not per month: 5600 litres in February (200 a day) outweigh 6000 in
        // January (about 194).
        maxDaily = std::max(maxDaily, volume / kDaysInMonth[m]);
        annual += volume;
        if (ngw > 0) {
            const std::wstring typedName = fmt::format(L"kwhmese{}", m + 1);
            float energy;
            if (typed) {
                energy = PeekFloat(vars, typedName, 0);
            } else {
                // QPW is a daily energy, so the month's share is QPW times its days.
                energy = qpw * kDaysInMonth[m];
                vars.Set(typedName, L" ");
            }
            sumEnergy += energy;
            vars.Set(fmt::format(L"kwhmeseu{}", m + 1), FormatFloatPrec(energy * ngw, 2));
        }
    }
    vars.Set(keys::kRtfSolarWizCalc, PeekText(vars, keys::kSerie, L"") == L"ACS-11300" ? L"Acs_UniTs" : L"");
    vars.Set(keys::kAnnuale, FormatFloatPrec(annual, 2));
    if (ngw > 0)
        vars.Set(L"QacsYutil", FormatFloatPrec(ngw * sumEnergy, 0));
    // 4 h of the largest daily volume; 1.162 Wh per litre and kelvin.
    data.webPowerACS =
        (PeekFloat(vars, keys::kTempACS, 0) - PeekFloat(vars, keys::kTempAfredda, 0)) * maxDaily * 4 * 1.162f / 3600;
    data.webFrazACS = 100;
    return false;
}

// Leaves the glycol percentage, liquid name and freezing point in data for BatchGlycolRule, so the
// circuit has to be handled before its glycol.
void BatchCircuitRule(Vars& vars, BatchPrepData& data)
{
    if (data.fromWizard)
        vars.Set(keys::kName, data.nameAuto);
    // Tested after the wizard's automatic name is in place, so the flag describes the final name.
    vars.SetInt(keys::kBOptimizeFound, IsReservedName(PeekText(vars, keys::kName, L"")) ? 1 : 0);
    data.percGlicole = PeekFloat(vars, keys::kPercglicole, 0);
    data.nameLiquid = PeekText(vars, L"NAME_LIQUID", L"");
    data.tFreez = PeekText(vars, L"T_FREEZ", L"");
    if (PeekText(vars, keys::kNoprev, L"").empty())
        vars.Set(keys::kNoprev, L"1");
}

void BatchGlycolRule(Vars& vars, BatchPrepData& data)
{
    // The text is in degrees Celsius and is stored in kelvin: "-20" becomes 253.15. Without a text
    // the variable is set to 1.
    if (!data.tFreez.empty())
        vars.SetFloat(keys::kTFreezCalc, static_cast<float>(ReadLeadingDouble(data.tFreez)) + 273.15f);
    else
        vars.Set(keys::kTFreezCalc, L"1");
    vars.Set(keys::kName, data.nameLiquid);
    // From here on the share is a fraction: 30 percent is passed and stored as 0.3.
    const float x = data.percGlicole / 100;
    // The first argument selects the property, and its numbers do not follow the order of these
    // lines. Only the heat capacity is scaled by 1000.
    vars.SetFloat(keys::kDensityCalc, GlycolProperty(0, x, kGlycolTemperature));
    vars.SetFloat(keys::kViscosityCalc, GlycolProperty(3, x, kGlycolTemperature));
    vars.SetFloat(keys::kThercondCalc, GlycolProperty(2, x, kGlycolTemperature));
    vars.SetFloat(keys::kHeatcapCalc, GlycolProperty(1, x, kGlycolTemperature) * 1000);
    vars.SetFloat(keys::kPercGlico, x);
    if (PeekText(vars, keys::kNoprev, L"").empty())
        vars.Set(keys::kNoprev, L"1");
}

void BatchHeatingLoadRule(Vars& vars, const std::wstring& group, BatchPrepData& data)
{
    std::wstring months;
    for (int m = 1; m <= 12; ++m) {
        if (m > 1)
            months += L",";
        // A missing month leaves an empty place between its commas, so the later months keep their
        // positions.
        months += PeekText(vars, fmt::format(L"ggRisc{}", m), L"");
    }
    vars.Set(keys::kLoadMonth, months);
    // The area is the one the building rule left in data for a heated building, so that rule has
    // to run earlier.
    if (data.fromWizard && group == L"LOAD_RBT")
        vars.Set(keys::kSupRisc, FormatFloatPrec(data.buildingArea, 2));
}

void BatchPoolRule(Vars& vars, BatchPrepData& data)
{
    // The name and the covers are the user's once set; only an empty one gets the default.
    if (PeekText(vars, keys::kName, L"").empty())
        vars.Set(keys::kName, L"1");

    // Joins the variables prefix1 to prefix12 in parentheses; "ve" reads ve1 to ve12. A missing
    // month stays as an empty place.
    auto monthList = [&vars](const wchar_t* prefix) {
        std::wstring list = L"(";
        for (int m = 1; m <= 12; ++m) {
            if (m > 1)
                list += L",";
            list += PeekText(vars, fmt::format(L"{}{}", prefix, m), L"");
        }
        return list + L")";
    };
    vars.Set(keys::kExpWind, monthList(L"ve"));
    vars.Set(keys::kExpExt, monthList(L"es"));
    vars.Set(keys::kGgLoad, monthList(L"gu"));
    vars.Set(keys::kRicambio, monthList(L"ri"));
    if (Trim(PeekText(vars, keys::kCoperture, L"")).empty())
        vars.Set(keys::kCoperture, L"(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");

    // One value per hour: eight zeros, eleven ones and five zeros, so on from 8 to 19 o'clock. The
    // loop repeats it for seven days, 168 values in all.
    const std::wstring day = L"0  0  0  0  0  0  0  0  1  1  1  1  1  1  1  1  1  1  1  0  0  0  0  0";
    std::wstring week = L"(";
    for (int d = 0; d < 7; ++d)
        week += (d ? L" " : L"") + day;
    vars.Set(keys::kLoadWeekH, week + L")");

    std::vector<float> renewal;
    // Reads back the list written above. If it cannot be parsed the maximum stays 0, and so does
    // the power; negative values do not count either.
    if (!ParseFloatList(PeekText(vars, keys::kRicambio, L""), renewal))
        renewal.clear();
    float maxRenewal = 0;
    for (float v : renewal)
        if (std::isfinite(v))
            maxRenewal = std::max(maxRenewal, v);
    data.webPowerPSC = (PeekFloat(vars, keys::kTempRic, 0) - PeekFloat(vars, keys::kTempAfredda, 0)) * maxRenewal *
                       1000 * 1.162f / 3600 * 0.5f;
}
