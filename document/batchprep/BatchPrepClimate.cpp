// Building rule of the preparation pass: monthly climate lists, heating need and the building
// type's UG.

#include "catalogue/ClimateKeys.h"
#include "core/ItemKeys.h"
#include "core/texts/Generico.h"
#include "document/batchprep/BatchPrep.h"

#include "catalogue/Climate.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"

#include <cmath>
#include <vector>

namespace
{

constexpr float kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The nine monthly climate quantities and the range every typed value must lie in.
struct ClimateQuantity {
    const wchar_t* name;
    float lowest;
    float highest;
};
constexpr ClimateQuantity kQuantities[] = {
    {L"Tn_med", -100, 100},  {L"Tn_estr", -100, 100}, {L"Tx_med", -100, 100},
    {L"Tx_estr", -100, 100}, {L"Tmed", -100, 100},    {L"Radiaz", 0, 100},
    {L"UR_min", 0, 120},     {L"UR_max", 0, 150},     {L"V_med", 0, 100},
};

// A list typed by hand is taken only with one value per month: a longer list would be read past
// December by the readers of the climate.
bool hasTwelveValues(const std::wstring& text)
{
    std::vector<float> values;
    return ParseFloatList(text, values) && values.size() == 12;
}

void climate(Vars& vars, BatchPrepData& data)
{
    if (data.fromWizard)
        vars.Set(L"manual", L"false");
    const bool byHand = PeekText(vars, L"manual", L"") == L"true";
    std::wstring typed[std::size(kQuantities)];
    for (size_t q = 0; q < std::size(kQuantities); ++q)
        typed[q] = PeekText(vars, std::wstring(kQuantities[q].name) + L"_PRE", L"");

    bool loaded = false;
    if (!byHand) {
        const std::wstring town = PeekText(vars, keys::kTown, L"");
        const std::wstring state = PeekText(vars, keys::kState, L"");
        Vars row;
        loaded = !town.empty() && LoadTown(*data.db, row, state, town);
        if (loaded) {
            // The town's figures where the building reads them, in whatever case it holds a name
            // ("proj_temp" or a catalogue's "PROJ_TEMP"): never beside another spelling.
            for (size_t i = 0; i < row.names.size(); ++i)
                SetKeepingSpelling(vars, row.names[i], row.values[i]);
            const float latitude = row.GetFloat(keys::kLatitude, 0);
            const float longitude = row.GetFloat(keys::kLongitude, 0);
            const float height = row.GetFloat(keys::kSeaLevel, 0);
            const std::wstring rowState = row.Get(keys::kState, L"");
            // A valid typed list stands; the others are interpolated together.
            bool valid[std::size(kQuantities)];
            std::vector<ClimaticSeries> wanted;
            for (size_t q = 0; q < std::size(kQuantities); ++q) {
                valid[q] = CheckFloatList(typed[q], 12, kQuantities[q].lowest, kQuantities[q].highest);
                if (!valid[q]) {
                    wanted.emplace_back();
                    wanted.back().quantity = kQuantities[q].name;
                }
            }
            InterpolateClimaticValues(*data.db, latitude, longitude, height, rowState, wanted);
            auto next = wanted.begin();
            for (size_t q = 0; q < std::size(kQuantities); ++q) {
                const ClimateQuantity& quantity = kQuantities[q];
                if (valid[q]) {
                    vars.Set(quantity.name, typed[q]);
                    continue;
                }
                const ClimaticSeries& s = *next++;
                if (s.result == 0 && s.values.size() > 2 && s.ids.size() > 2) {
                    vars.Set(quantity.name, s.values);
                    vars.Set(std::wstring(quantity.name) + L"_NeighIDs", s.ids);
                }
            }
        }
    }
    if (byHand || !loaded) {
        for (size_t q = 0; q < std::size(kQuantities); ++q) {
            if (typed[q].empty())
                continue;
            if (hasTwelveValues(typed[q]))
                vars.Set(kQuantities[q].name, typed[q]);
            else
                WriteLog(L"WARNING - batch preparation: {}_PRE \"{}\" is not a list of 12 values; ignored",
                         kQuantities[q].name, typed[q]);
        }
    }
}

void heatingNeed(Vars& vars, BatchPrepData& data)
{
    // The three figures of the design point, as numbers of the building's own: a building that
    // lacks one has no heating need to work out (the calculation refuses it naming the figure), and
    // nothing is written into it.
    double power = 0, outside = 0, inside = 0;
    for (const auto& [key, value] : {std::pair<const wchar_t*, double*>{keys::kPowHeat, &power},
                                     {keys::kProjTemp, &outside},
                                     {keys::kTempEdificio, &inside}}) {
        const std::wstring* text = vars.FindNoCase(key);
        if (!text || !ReadNumberText(*text, *value)) {
            WriteLog(
                L"WARNING - batch preparation: the heated building \"{}\" gives no {} (\"{}\"); its heating need is "
                L"not worked out",
                PeekText(vars, keys::kName, L""), key, text ? *text : std::wstring());
            return;
        }
    }
    // H = P / (Tb - Te): with the inside design temperature not above the outside one there is
    // no heating design point; the need is then 0 rather than infinite or negative.
    float perKelvin = 0;
    const float difference = static_cast<float>(inside) - static_cast<float>(outside);
    if (difference > 0 && std::isfinite(static_cast<float>(power) / difference))
        perKelvin = static_cast<float>(power) / difference;
    else
        WriteLog(L"WARNING - batch preparation: TEMP_EDIFICIO {:g} K is not above proj_temp {:g} K; heating need 0",
                 inside, outside);

    data.buildingArea = PeekFloat(vars, keys::kSupEdificio, 0);
    data.webPowerRIS = static_cast<float>(power) / 1000;
    data.webFrazRIS = 100;

    std::vector<float> tmed;
    ParseFloatList(PeekText(vars, keys::kTmed, L""), tmed);
    if (tmed.size() > 12) {
        WriteLog(L"WARNING - batch preparation: Tmed has {} values, not 12; heating need not computed",
                 static_cast<int>(tmed.size()));
        return;
    }
    std::wstring months = L"(";
    float sum = 0;
    for (size_t i = 0; i < tmed.size(); ++i) {
        const float d = static_cast<float>(inside) - tmed[i] - 273.15f;
        const float q = d > 3.0f ? d * perKelvin * kDaysInMonth[i] * 24 : 0.0f;
        sum += q;
        months += FormatFloat(q * 3600);
        if (i + 1 < tmed.size())
            months += L",";
    }
    months += L")";
    vars.Set(keys::kHeatReqBuildMonth, months);
    vars.SetFloat(keys::kHeatReqBuild, sum * 3600);
}

} // namespace

bool BatchBuildingRule(Vars& vars, const std::wstring& group, BatchPrepData& data)
{
    climate(vars, data);
    if (group == L"BUILDING_HEATING")
        heatingNeed(vars, data);

    const std::wstring type = PeekText(vars, L"BUILDINGTYPE", L"");
    std::wstring maker = Trim(PeekText(vars, keys::kManufacturer, L""), L" ");
    if (maker.empty())
        maker = GetLanguageString(txt::Generico);
    if (type.empty() || maker.empty())
        return true;
    const int id = FindObjid(*data.db, maker, type);
    Vars item;
    if (id <= 0 || !LoadObjectVars(*data.db, item, id))
        return true;
    SetKeepingSpelling(vars, keys::kUg, PeekText(item, keys::kUg, L""));
    return false;
}
