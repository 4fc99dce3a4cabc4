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
    const bool byHand = vars.Get(L"manual", L"") == L"true";
    std::wstring typed[std::size(kQuantities)];
    for (size_t q = 0; q < std::size(kQuantities); ++q)
        typed[q] = vars.Get(std::wstring(kQuantities[q].name) + L"_PRE", L"");

    bool loaded = false;
    if (!byHand) {
        const std::wstring town = vars.Get(keys::kTown, L"");
        const std::wstring state = vars.Get(keys::kState, L"");
        Vars row;
        loaded = LoadTown(*data.db, row, state, town);
        if (loaded) {
            vars.Merge(row);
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
    const float power = vars.GetFloat(keys::kPowHeat, 0);
    const float outside = vars.GetFloat(keys::kProjTemp, 0);
    const float inside = vars.GetFloat(keys::kTempEdificio, 0);
    // H = P / (Tb - Te): with the inside design temperature not above the outside one there is
    // no heating design point; the need is then 0 rather than infinite or negative.
    float perKelvin = 0;
    const float difference = inside - outside;
    if (difference > 0 && std::isfinite(power / difference))
        perKelvin = power / difference;
    else
        WriteLog(L"WARNING - batch preparation: TEMP_EDIFICIO {:g} K is not above proj_temp {:g} K; heating need 0",
                 static_cast<double>(inside), static_cast<double>(outside));

    data.buildingArea = vars.GetFloat(keys::kSupEdificio, 0);
    data.webPowerRIS = power / 1000;
    data.webFrazRIS = 100;

    std::vector<float> tmed;
    ParseFloatList(vars.Get(keys::kTmed, L""), tmed);
    if (tmed.size() > 12) {
        WriteLog(L"WARNING - batch preparation: Tmed has {} values, not 12; heating need not computed",
                 static_cast<int>(tmed.size()));
        return;
    }
    std::wstring months = L"(";
    float sum = 0;
    for (size_t i = 0; i < tmed.size(); ++i) {
        const float d = inside - tmed[i] - 273.15f;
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

    const std::wstring type = vars.Get(L"BUILDINGTYPE", L"");
    std::wstring maker = Trim(vars.Get(keys::kManufacturer, L""), L" ");
    if (maker.empty())
        maker = GetLanguageString(txt::Generico);
    if (type.empty() || maker.empty())
        return true;
    const int id = FindObjid(*data.db, maker, type);
    Vars item;
    if (id <= 0 || !LoadObjectVars(*data.db, item, id))
        return true;
    vars.Set(keys::kUg, item.Get(keys::kUg, L""));
    return false;
}
