// The air-duct calculation driver.
//
// A case that cannot be calculated stores only its reason: a result set with numbers in it would
// be read as a calculated duct by the results dialog and the reports.

#include "calc/veltar/VeltarDriver.h"

#include "calc/drivers/CaseChecks.h"
#include "calc/drivers/Discipline.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarSolver.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Formula.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/ResultKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "core/TextConv.h"
#include "core/texts/AirHandlingUnit.h"
#include "core/texts/CalculationCannotStartAir.h"
#include "core/texts/CalculationCannotStartDuct.h"
#include "core/texts/CalculationCannotStartFor.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/CalculationCannotStartRoom.h"
#include "core/texts/CalculationCannotStartSecond.h"
#include "core/texts/CalculationFailedDuctsStaticPressureIs.h"
#include "core/texts/CalculationFailedDuctsStaticPressurePa.h"
#include "core/texts/CalculationFailedValueOf.h"
#include "core/texts/Cooling.h"
#include "core/texts/Heating.h"
#include "core/texts/HeatingAndCooling.h"
#include "core/texts/Height_31128.h"
#include "core/texts/InCooling.h"
#include "core/texts/InHeating.h"
#include "core/texts/InnerDiameter_31126.h"
#include "core/texts/Length_31125.h"
#include "core/texts/MicroPerforatedDuct.h"
#include "core/texts/RoomDuctServes.h"
#include "core/texts/Width_31127.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fmt/xchar.h>
#include <string>
#include <vector>

namespace
{

const wchar_t* const kModule = L"Veltar";

using SolverArray = std::vector<std::unique_ptr<CSolverVeltar>>;

std::wstring g(double value)
{
    return fmt::format(L"{:g}", value);
}

std::wstring fixed(double value, int decimals)
{
    return fmt::format(L"{:.{}f}", value, PrintfPrecision(decimals));
}

// What the program knows of a placed item: the design object's variables with the item's
// catalogue set over them (a freshly placed item carries its catalogue values in the former).
Vars itemSet(const SolarObject& item)
{
    return BuildItemEntry(item);
}

// The catalogue query of the duct's model range, refused unless it is one read-only SELECT (it may
// come from a project file).
std::wstring modelQuery(SolarObject& item)
{
    Vars set = itemSet(item);
    std::wstring query = set.GetText(keys::kQueryName);
    if (query.empty())
        query = item.query;
    if (query.empty() || !IsSingleReadOnlySelect(query)) {
        WriteLog(L"WARNING - {} : query dei modelli non valida per l'oggetto {}", kModule, item.id);
        return std::wstring();
    }
    return query;
}

StringArray modelNames(CommonDb& db, SolarObject& duct)
{
    StringArray names;
    const std::wstring query = modelQuery(duct);
    const std::wstring manufacturer = itemSet(duct).GetText(keys::kManufacturer);
    StringArray pairs;
    if (!manufacturer.empty())
        pairs = {keys::kManufacturer, manufacturer};
    if (!query.empty())
        GetDistinctValuesInQuery(db, names, query, keys::kName, pairs);
    return names;
}

// The items a duct calculation needs: the duct, the room it serves and the unit that feeds it, by
// group, with the log's word and the language text that names them for the designer.
struct NeededItem {
    const wchar_t* group;
    const wchar_t* logged;
    int text;
};
const NeededItem kNeededItems[] = {{L"TUBAZIONE", L"canale", txt::MicroPerforatedDuct},
                                   {L"AMBIENTE", L"locale", txt::RoomDuctServes},
                                   {L"UTA", L"unita di trattamento aria", txt::AirHandlingUnit}};

// A figure of an item's data as the designer typed it ("%g"; "" shown as 0).
std::wstring typed(const Vars& vars, const std::wstring& name)
{
    const int at = vars.IndexOf(name);
    const std::wstring value = at < 0 ? std::wstring() : Trim(vars.values[static_cast<size_t>(at)]);
    return value.empty() ? std::wstring(L"0") : value;
}

// What keeps a duct from being calculated, found before any case runs, for the log (reason) and
// for the designer (message, in the program's language, naming the item, the value and its key):
// a room that names no calculation type, a duct without a length or a diameter, a room without
// walls (the width and height the duct spans), a unit that gives no supply air for a side that is
// calculated, a second unit (the fan at the duct's head) without the pressure the duct is matched
// to for such a side. A generic duct takes its dimensions from each model of the catalogue, checked
// by the case. False when nothing does.
bool ductInputProblem(SolarObject& duct, SolarObject& room, SolarObject& unit, SolarObject* matchedUnit, bool generic,
                      std::wstring& reason, std::wstring& message)
{
    const Vars ductSet = itemSet(duct), roomSet = itemSet(room), unitSet = itemSet(unit);
    const std::wstring ductName = Vars(ductSet).GetText(keys::kName);
    bool heating = false, cooling = false;
    const std::wstring typeCode = Vars(roomSet).GetText(keys::kTipoCalcolo);
    veltar::CalculationKinds(typeCode, heating, cooling);
    if (!heating && !cooling) {
        reason = L"tipo_calcolo = '" + typeCode + L"' del locale " + FormatInt(room.id);
        message = FormatLanguageText(GetLanguageString(txt::CalculationCannotStartRoom),
                                     {Vars(roomSet).GetText(keys::kName), typeCode});
        return true;
    }
    struct Measure {
        const wchar_t* key;
        int what;
        int text;
    };
    const Measure measures[] = {{keys::kLCanale, txt::Length_31125, txt::CalculationCannotStartDuct},
                                {keys::kIntDiameter, txt::InnerDiameter_31126, txt::CalculationCannotStartDuct},
                                {keys::kLAmbiente, txt::Width_31127, txt::CalculationCannotStartFor},
                                {keys::kHAmbiente, txt::Height_31128, txt::CalculationCannotStartFor}};
    for (const Measure& m : measures) {
        if (generic && m.text == txt::CalculationCannotStartDuct)
            continue;
        if (Vars(ductSet).GetFloat(m.key, 0.0f) > 0.0f)
            continue;
        reason = std::wstring(m.key) + L" = " + typed(ductSet, m.key) + L" del canale " + FormatInt(duct.id);
        message = FormatLanguageText(GetLanguageString(m.text),
                                     {ductName, GetLanguageString(m.what), m.key, typed(ductSet, m.key)});
        return true;
    }
    const std::pair<bool, const wchar_t*> sides[] = {{heating, L"RISC"}, {cooling, L"RAFF"}};
    for (const auto& [on, side] : sides) {
        const std::wstring key = keys::kQInPrefix + std::wstring(side);
        if (!on || Vars(unitSet).GetFloat(key, 0.0f) > 0.0f)
            continue;
        reason = key + L" = " + typed(unitSet, key) + L" dell'unita " + FormatInt(unit.id);
        message =
            FormatLanguageText(GetLanguageString(txt::CalculationCannotStartAir),
                               {Vars(unitSet).GetText(keys::kName),
                                GetLanguageString(std::wstring(side) == L"RISC" ? txt::InHeating : txt::InCooling), key,
                                typed(unitSet, key)});
        return true;
    }
    if (matchedUnit) {
        const Vars fanSet = itemSet(*matchedUnit);
        for (const auto& [on, side] : sides) {
            const std::wstring key = L"DP_" + std::wstring(side);
            if (!on || Vars(fanSet).GetFloat(key, 0.0f) > 0.0f)
                continue;
            reason = key + L" = " + typed(fanSet, key) + L" della seconda unita " + FormatInt(matchedUnit->id);
            message = FormatLanguageText(
                GetLanguageString(txt::CalculationCannotStartSecond),
                {Vars(fanSet).GetText(keys::kName),
                 GetLanguageString(std::wstring(side) == L"RISC" ? txt::InHeating : txt::InCooling), key,
                 typed(fanSet, key)});
            return true;
        }
    }
    return false;
}

// One calculation pass of one case over the calculation types; fills the result set R.
class CasePass
{
  public:
    CasePass(CSolverVeltar& solver, Vars& room, Vars& unit, Vars& duct, Vars* unit2, Vars& results)
        : m_s(solver), m_room(room), m_unit(unit), m_duct(duct), m_unit2(unit2), m_r(results)
    {
    }

    // False (error() says why) when the duct data are refused for type m.
    bool Run(const std::wstring& m, float& pressure, float& required)
    {
        m_s.InitSections();
        m_s.m_room = &m_room;
        m_s.m_unit = &m_unit;
        m_s.m_ductVars = &m_duct;
        m_s.m_unit2 = m_unit2;
        m_s.m_results = nullptr;
        if (m_unit2)
            required += m_unit2->GetFloat(L"DP_" + m, 0.0f);

        const float D = m_duct.GetFloat(keys::kIntDiameter, 0.0f);
        const float W = m_duct.GetFloat(keys::kLAmbiente, 0.0f);
        const float floorGap = m_duct.GetFloat(L"h_min_suolo", 0.0f);
        const float wallGap = m_duct.GetFloat(L"dist_min_pareti", 0.0f);
        // The minimum distances count to the duct's surface when the duct says so, else to its axis.
        const float posOB =
            veltar::MatchesText(m_duct.Get(L"h_suolo_ab", L""), veltar::kTextYes) ? floorGap + D / 2.0f : floorGap;
        const float posOA = veltar::MatchesText(m_duct.Get(L"dist_par_ab", L""), veltar::kTextYes)
                                ? W - wallGap - D / 2.0f
                                : W - wallGap;
        VeltarSetVar(m_duct, keys::kPosOB, g(posOB));
        VeltarSetVar(m_duct, keys::kPosOA, g(posOA));

        if (!m_s.SetDuctData(m, 0, L"")) {
            m_error = m + L" : " + m_s.LastError();
            return false;
        }
        m_s.ComputeDuctFlow();
        // The side first, in words, as the designer reads the warning.
        for (const std::wstring& w : m_s.Warnings())
            m_warnings.push_back(GetLanguageString(m == L"RISC" ? txt::Heating : txt::Cooling) + L": " + w);
        const int n = m_s.m_duct.n;
        const auto& sec = m_s.m_duct.sections;
        m_r.Set(m + L"_VelocIn", g(sec[0][veltarSEZ::VELOCITY_IN]));
        const float ps = sec[static_cast<size_t>(n)][veltarSEZ::P_STATIC_IN];
        m_r.Set(m + L"_PressPs", g(ps));

        bandTexts();
        bandExtremes(m);
        series(m);
        referencePlane(m);
        pressure += ps;
        return true;
    }

    const std::wstring& error() const { return m_error; }
    const std::vector<std::wstring>& warnings() const { return m_warnings; }

  private:
    // The band table of the duct, "\tab " between bands (the report's tab).
    void bandTexts()
    {
        std::wstring index, alfa, rows, diameter, pitch, distance;
        for (int b = 1; b <= m_s.m_bandCount; ++b) {
            const std::wstring sep = b > 1 ? L"\\tab " : L"";
            const std::wstring i = FormatInt(b);
            index += sep + i;
            alfa += sep + m_duct.GetText(keys::kAlfaPrefix + i);
            rows += sep + m_duct.GetText(keys::kNFileFasciaPrefix + i);
            diameter += sep + fixed(m_duct.GetFloat(keys::kDiamForiFasciaPrefix + i, 0.0f) * 1000.0f, 1);
            pitch += sep + fixed(m_duct.GetFloat(keys::kPassoForiPrefix + i, 0.0f) * 1000.0f, 1);
            distance += sep + fixed(m_duct.GetFloat(keys::kDistFilePrefix + i, 0.0f) * 1000.0f, 1);
        }
        VeltarSetVar(m_duct, L"index_fascia", index);
        VeltarSetVar(m_duct, L"alfa", alfa);
        VeltarSetVar(m_duct, L"n_file_fascia", rows);
        VeltarSetVar(m_duct, L"diam_fori_fascia", diameter);
        VeltarSetVar(m_duct, L"passo_fori", pitch);
        VeltarSetVar(m_duct, L"dist_file", distance);
    }

    // First hole slot of band b in a section: slots are counted over the bands in band order.
    int firstSlot(size_t b) const
    {
        int slot = 0;
        for (size_t i = 0; i < b && i < m_s.m_bands.size(); ++i)
            slot += m_s.m_bands[i].rows;
        return slot;
    }

    float slotVelocity(int section, int slot) const
    {
        if (slot < 0 || slot >= kVeltarHoleSlots || section < 0 ||
            section >= static_cast<int>(m_s.m_duct.sections.size()))
            return 0.0f;
        return m_s.m_duct.sections[static_cast<size_t>(section)].HoleVelocity(slot);
    }

    void bandExtremes(const std::wstring& m)
    {
        const int n = m_s.m_duct.n;
        float allMax = 0.0f;
        float allMin = FLT_MAX;
        for (size_t b = 0; b < m_s.m_bands.size(); ++b) {
            float bandMax = 0.0f;
            float bandMin = FLT_MAX;
            const int first = firstSlot(b);
            for (int r = 0; r < m_s.m_bands[b].rows; ++r) {
                // The far end of the duct: the last sections may be slivers past the last hole
                // position (one or two of them, by the section rule), so the last section where
                // the slot blows is taken.
                float last = 0.0f;
                for (int i = n; i >= 1 && last <= 0.0f; --i)
                    last = slotVelocity(i, first + r);
                bandMax = std::max(bandMax, last);
                bandMin = std::min(bandMin, slotVelocity(1, first + r));
            }
            const std::wstring i = FormatInt(static_cast<int>(b) + 1);
            m_r.Set(m + L"_VelocMaxF" + i, g(bandMax));
            m_r.Set(m + L"_VelocMinF" + i, g(bandMin));
            allMax = std::max(allMax, bandMax);
            allMin = std::min(allMin, bandMin);
        }
        m_r.Set(m + L"_VelocMax", g(allMax));
        m_r.Set(m + L"_VelocMin", g(allMin));
    }

    struct Series {
        std::wstring name;
        std::wstring text;
        float maxY = 0.0f;
        bool withMax = true;
    };

    static void append(Series& s, float position, float value, int decimals)
    {
        s.text += fixed(position, 3) + L"," + fixed(value, decimals) + L",";
        s.maxY = std::max(s.maxY, value);
    }

    void series(const std::wstring& m)
    {
        const int n = m_s.m_duct.n;
        const auto& sec = m_s.m_duct.sections;
        const int step = std::max(1, n / 9);
        static const wchar_t* const names[] = {L"PosizTr", L"PressSt", L"PressTo", L"VelocCa", L"TempPe",
                                               L"TempPi",  L"TempTre", L"TempTri", L"TempAi",  L"TempTn"};
        std::vector<Series> quantities;
        for (const wchar_t* q : names)
            quantities.push_back({q, L"", 0.0f, true});
        Series area{L"AreaFori", L"", 0.0f, false};
        const size_t bands = m_s.m_bands.size();
        std::vector<Series> bandSeries(bands);
        for (size_t b = 0; b < bands; ++b)
            bandSeries[b].name = L"VelocF" + FormatInt(static_cast<int>(b) + 1);
        std::wstring indices;
        const float length = m_s.m_ductLength;
        const float roomT = m_s.m_roomTemperature;

        for (int i = 1; i <= n; ++i) {
            const veltarSEZ& s = sec[static_cast<size_t>(i)];
            const float position = static_cast<float>(i - 1) / static_cast<float>(n) * length;
            const float values[] = {position,
                                    s[veltarSEZ::P_STATIC_OUT],
                                    s[veltarSEZ::P_TOTAL_OUT],
                                    s[veltarSEZ::VELOCITY_IN],
                                    s[veltarSEZ::T_WALL_OUTER] - 273.15f,
                                    s[veltarSEZ::T_WALL_INNER] - 273.15f,
                                    s[veltarSEZ::DEW_POINT_ROOM] - 273.15f,
                                    s[veltarSEZ::DEW_POINT_DUCT] - 273.15f,
                                    roomT - 273.15f,
                                    s[veltarSEZ::T_IN] - 273.15f};
            std::wstring label;
            if (i == 1)
                label = L"A";
            else if (i == n)
                label = L"J";
            else if (i % step == 0)
                label = std::wstring(1, static_cast<wchar_t>(L'A' + i / step));
            indices += (i > 1 ? L"," : L"") + fixed(position, 1);
            for (size_t q = 0; q < quantities.size(); ++q) {
                append(quantities[q], position, values[q], 3);
                if (!label.empty())
                    m_r.Set(m + L"_" + quantities[q].name + label, g(values[q]));
            }
            append(area, position, s[veltarSEZ::HOLE_AREA] * 1e6f, 1);
            for (size_t b = 0; b < bands; ++b) {
                const int slot = firstSlot(b);
                float v = 0.0f;
                for (int j = i; j >= 1 && v <= 0.0f; --j)
                    v = slotVelocity(j, slot);
                append(bandSeries[b], position, v, 3);
                if (!label.empty())
                    m_r.Set(m + L"_" + bandSeries[b].name + label, g(v));
            }
        }
        m_r.Set(L"GraphIndices", L"(" + indices + L")");
        auto store = [&](Series& s) {
            if (!s.text.empty())
                s.text.pop_back();
            m_r.Set(m + L"_" + s.name + L"_graph", L"(" + s.text + L")");
            if (s.withMax)
                m_r.Set(m + L"_" + s.name + L"_graph_maxY", g(std::max(0.0f, s.maxY)));
        };
        for (Series& s : quantities)
            store(s);
        store(area);
        for (Series& s : bandSeries)
            store(s);
    }

    // The largest air speed at the reference height of the occupied zone.
    void referencePlane(const std::wstring& m)
    {
        m_s.m_results = &m_r;
        float largest = 0.0f;
        if (m_s.SetDuctData(m, 1, L"J")) {
            m_s.m_ni = static_cast<int>(m_s.m_gridRoomWidth * 10.0f);
            m_s.m_nj = 1;
            m_s.m_gridStep = 0.1f;
            bool computed = false;
            if (m_s.AllocGrid()) {
                m_s.InitGrid(m_room.GetFloat(L"H_REF_" + m, 0.0f));
                m_s.PlaceHoles();
                m_s.BuildHoleMatrices();
                computed = m_s.ComputeVelocityField() != 0;
                if (computed)
                    for (const auto& row : m_s.m_gridSpeed)
                        for (float v : row)
                            largest = std::max(largest, v);
            }
            if (!computed)
                WriteLogText(L"Velocity computation gone wrong!!\n");
            m_s.FreeGrid();
        } else {
            WriteLogText(L"Velocity computation gone wrong!!\n");
        }
        m_s.m_results = nullptr;
        m_r.Set(m + L"_VelocMaxRef", g(largest));
    }

    CSolverVeltar& m_s;
    Vars& m_room;
    Vars& m_unit;
    Vars& m_duct;
    Vars* m_unit2;
    Vars& m_r;
    std::wstring m_error;
    std::vector<std::wstring> m_warnings;
};

Vars errorResult(const std::wstring& reason, const std::wstring& message)
{
    Vars r;
    r.Set(keys::kCalcDriverError, reason);
    if (!message.empty())
        r.Set(keys::kCalcDriverMessage, message);
    return r;
}

std::wstring joinLines(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (const std::wstring& l : lines)
        text += (text.empty() ? L"" : L"\n") + l;
    return text;
}

} // namespace

VeltarPressureMatching::Outcome VeltarPressureMatching::Step(float Pc, float Pr)
{
    ++m_pass;
    // The correction K' = sqrt(Pr / c), c = Pc / K^2, needs both pressures.
    if (!(Pr > 0.0f)) {
        m_why =
            fmt::format(L"pressure matching: DP of the second unit = {:g} Pa; accepted > 0", static_cast<double>(Pr));
        return Fail;
    }
    if (!(Pc > 0.0f)) {
        m_why = fmt::format(L"pressure matching: the duct's static pressure is {:g} Pa, so the velocity factor cannot "
                            L"be corrected",
                            static_cast<double>(Pc));
        m_message = FormatLanguageText(GetLanguageString(txt::CalculationFailedDuctsStaticPressureIs), {fmt::format(L"{:.1f}", Pc)});
        return Fail;
    }
    const bool goOn = m_K > 0.0f;
    if (std::fabs(Pc - Pr) < 0.05f * Pr)
        return Accept;
    if ((Pc > Pr && m_direction == 1) || (Pc < Pr && m_direction == -1) || !goOn)
        return (m_P0 > 0.0f && std::fabs(Pc - Pr) > std::fabs(m_P0 - Pr)) ? StopPrevious : StopThis;
    if (m_pass >= kVeltarMaxMatchingPasses) {
        m_why = fmt::format(L"pressure matching: no match of {:g} Pa within {} passes (last {:g} Pa)",
                            static_cast<double>(Pr), kVeltarMaxMatchingPasses, static_cast<double>(Pc));
        m_message = FormatLanguageText(GetLanguageString(txt::CalculationFailedDuctsStaticPressurePa),
                                       {fmt::format(L"{:.1f}", Pc), fmt::format(L"{:.1f}", Pr),
                                        kVeltarMaxMatchingPasses});
        return Fail;
    }
    const float c = Pc / (m_K * m_K);
    m_direction = Pc < Pr ? 1 : -1;
    m_K = std::sqrt(Pr / c);
    m_P0 = Pc;
    return NextPass;
}

std::vector<std::unique_ptr<CSolverVeltar>>& VeltarSolvers(SolarDoc& sub)
{
    if (!sub.veltarSolvers)
        sub.veltarSolvers = std::make_shared<SolverArray>();
    return *static_cast<SolverArray*>(sub.veltarSolvers.get());
}

bool DeleteVeltarSolvers(SolarDoc* sub)
{
    if (sub)
        VeltarSolvers(*sub).clear();
    return true;
}

bool CalcoloVeltar(SolarDoc* sub, const RunContext& context)
{
    if (!sub)
        return false;
    // 1. Items.
    std::vector<SolarObject*> ducts;
    std::vector<SolarObject*> rooms;
    std::vector<SolarObject*> units;
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"TUBAZIONE", ducts, true);
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"AMBIENTE", rooms, true);
    SolarDoc::FindObjectsByVar(sub, keys::kGroup, L"UTA", units, true);
    const bool handDrilled = SolarDoc::CountObjectsByVar(sub, keys::kSolarType, L"MICROFORATO_DXSX") > 0;
    if (ducts.empty() || rooms.empty() || units.empty()) {
        // Every item the duct lacks is named: in the log with its group, for the designer in the
        // program's language.
        std::wstring logged, named;
        for (const NeededItem& n : kNeededItems)
            if (SolarDoc::CountObjectsByVar(sub, keys::kGroup, n.group) == 0) {
                logged += (logged.empty() ? L"" : L", ") + std::wstring(n.logged) + L" (" + n.group + L")";
                named += (named.empty() ? L"" : L", ") + GetLanguageString(n.text);
            }
        RefuseCalculation(kModule, L"oggetti mancanti: " + logged,
                          FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject), {named}));
        return false;
    }
    if (handDrilled)
        WriteLog(L"Veltar : Find : SOLAR_TYPE - MICROFORATO_DXSX");

    // 2. Flags and cases. The catalogue sets are read through copies: a look-up adds missing names.
    SolarObject& duct = *ducts.front();
    Vars ductCatalogue = itemSet(duct);
    const bool automaticBands = !handDrilled && GetVarInt(ductCatalogue, keys::kNFasce, 0) == 0;
    bool generic = false;
    for (SolarObject* d : ducts)
        if (IsReservedName(itemSet(*d).GetText(keys::kName)))
            generic = true;
    std::wstring inputReason, inputMessage;
    SolarObject* matchedUnit = automaticBands && units.size() >= 2 ? units[1] : nullptr;
    if (ductInputProblem(duct, *rooms.front(), *units.front(), matchedUnit, generic, inputReason, inputMessage)) {
        RefuseCalculation(kModule, inputReason, inputMessage);
        return false;
    }
    StringArray cases;
    if (generic) {
        cases = modelNames(context.db, duct);
        if (cases.empty()) {
            WriteLog(L"WARNING - {} : nessun modello di tubazione nella query, nessun caso calcolato", kModule);
            return false;
        }
    } else {
        cases.push_back(ductCatalogue.GetText(keys::kName));
    }

    // 3. Case arrays, solvers and maps.
    const int caseCount = static_cast<int>(cases.size());
    SizeCaseArrays(*sub, caseCount);
    SolverArray& solvers = VeltarSolvers(*sub);
    solvers.clear();
    for (int k = 0; k < caseCount; ++k) {
        solvers.push_back(std::make_unique<CSolverVeltar>());
        PrepareCase(*sub, k);
        if (!generic)
            continue;
        // Each model is loaded into an emptied set, so no value of one model stays in the next.
        for (SolarObject* d : ducts) {
            Vars model;
            const int objid = FindObjid(context.db, itemSet(*d).GetText(keys::kManufacturer), cases[k]);
            if (objid == 0 || !LoadObjectVars(context.db, model, objid))
                continue;
            Vars* entry = sub->inputMaps[k].Find(d->id);
            Vars withModel = entry ? Vars(*entry) : Vars();
            withModel.Merge(model);
            sub->inputMaps[k].Set(d->id, withModel);
        }
    }

    // 4. Calculation types, from their code.
    bool heating = false;
    bool cooling = false;
    const std::wstring typeCode = itemSet(*rooms.front()).GetText(keys::kTipoCalcolo);
    veltar::CalculationKinds(typeCode, heating, cooling);
    std::vector<std::wstring> types;
    if (heating)
        types.push_back(L"RISC");
    if (cooling)
        types.push_back(L"RAFF");

    // 5. Cases.
    bool allCalculated = true;
    for (int k = 0; k < caseCount; ++k) {
        CaseMap& input = sub->inputMaps[k];
        Vars* room = input.Find(rooms.front()->id);
        Vars* unit = input.Find(units.front()->id);
        Vars* ductVars = input.Find(duct.id);
        Vars* unit2 = units.size() >= 2 ? input.Find(units[1]->id) : nullptr;
        auto failCase = [&](const std::wstring& reason, const std::wstring& message = std::wstring()) {
            WriteLog(L"ERROR - {} : caso {} non calcolato, {}", kModule, k, reason);
            sub->StoreCaseResults(k, errorResult(reason, message));
            allCalculated = false;
        };
        if (!room || !unit || !ductVars) {
            failCase(L"dati di ambiente, UTA o tubazione mancanti");
            continue;
        }
        if (types.empty()) {
            failCase(L"tipo_calcolo = '" + typeCode + L"' names no calculation type; accepted codes " +
                     FormatInt(veltar::kCalcBoth) + L", " + FormatInt(veltar::kCalcHeating) + L", " +
                     FormatInt(veltar::kCalcCooling));
            continue;
        }
        CSolverVeltar& solver = *solvers[static_cast<size_t>(k)];
        VeltarPressureMatching match(room->GetFloat(keys::kKVelFMax, 0.95f));
        const float rtt = room->GetFloat(keys::kRappTtDi, 4.0f);
        const float rtl = room->GetFloat(keys::kRappTlTt, 2.0f);
        Vars previous;
        Vars R;
        Vars chosen;
        std::wstring failure, failureMessage;
        std::vector<std::wstring> warnings;
        const bool matching = automaticBands && unit2 != nullptr;
        for (;;) {
            VeltarSetVar(*room, keys::kKVelFMax, g(match.K()));
            VeltarSetVar(*room, keys::kRappTtDi, g(rtt));
            VeltarSetVar(*room, keys::kRappTlTt, g(rtl));
            R.RemoveAll();
            warnings.clear();
            float Pc = 0.0f;
            float Pr = 0.0f;
            for (const std::wstring& m : types) {
                CasePass run(solver, *room, *unit, *ductVars, unit2, R);
                if (!run.Run(m, Pc, Pr)) {
                    failure = run.error();
                    // The solver names the value and the range it accepts; the side in words.
                    failureMessage = FormatLanguageText(
                        GetLanguageString(txt::CalculationFailedValueOf),
                        {GetLanguageString(m == L"RISC" ? txt::InHeating : txt::InCooling), solver.LastError()});
                    break;
                }
                warnings.insert(warnings.end(), run.warnings().begin(), run.warnings().end());
            }
            if (!failure.empty())
                break;
            Pc /= static_cast<float>(types.size());
            Pr /= static_cast<float>(types.size());
            WriteLog(L"MA-bAutomatic, index diam : {}", k);
            if (!warnings.empty())
                R.Set(keys::kCalcDriverWarnings, joinLines(warnings));
            if (!matching) {
                chosen = R;
                break;
            }
            WriteLog(L"\tPsCalc : {:.1f}", static_cast<double>(Pc));
            WriteLog(L"\tPsRich : {:.1f}", static_cast<double>(Pr));
            WriteLog(L"\tautoKf : {:.3f}", static_cast<double>(match.K()));
            WriteLog(L"\tvariaz : {}", match.Direction());
            const VeltarPressureMatching::Outcome outcome = match.Step(Pc, Pr);
            if (outcome == VeltarPressureMatching::Fail) {
                failure = match.Why();
                failureMessage = match.Message();
                break;
            }
            if (outcome == VeltarPressureMatching::Accept || outcome == VeltarPressureMatching::StopThis) {
                chosen = R;
                break;
            }
            if (outcome == VeltarPressureMatching::StopPrevious) {
                chosen = previous;
                break;
            }
            // The bands are laid out again with the corrected factor.
            VeltarSetVar(*ductVars, keys::kNFasce, L"0");
            previous = R;
        }
        if (!failure.empty()) {
            failCase(failure, failureMessage);
            continue;
        }
        sub->StoreCaseResults(k, chosen);
        // A band layout written into the duct changes what the quote is made of.
        if (automaticBands && GetVarInt(*ductVars, keys::kNFasce, 0) > 0)
            sub->quoteOutdated = 1;
    }
    return allCalculated;
}

namespace
{

bool veltarDriver(SolarDoc* sub, const RunContext& context)
{
    return CalcoloVeltar(sub, context);
}

} // namespace

bool VeltarHeating(const std::wstring& calcType)
{
    return calcType == std::to_wstring(txt::Heating) || calcType == std::to_wstring(txt::HeatingAndCooling);
}

bool VeltarCooling(const std::wstring& calcType)
{
    return calcType == std::to_wstring(txt::Cooling) || calcType == std::to_wstring(txt::HeatingAndCooling);
}

namespace
{

// A variable of a set that may be missing, read without adding its name.
std::wstring readNoCase(const Vars* vars, const std::wstring& name)
{
    const std::wstring* value = vars ? vars->FindNoCase(name) : nullptr;
    return value ? *value : std::wstring();
}

bool isRoom(const SolarObject* item)
{
    return item && item->object && readNoCase(&item->object->vars.Read(), keys::kGroup) == L"AMBIENTE";
}

} // namespace

std::wstring VeltarCalcType(const SolarDoc& sub)
{
    for (const SolarObject* item : sub.items)
        if (isRoom(item)) {
            const Vars entry = BuildItemEntry(*item);
            return readNoCase(&entry, keys::kTipoCalcolo);
        }
    return std::wstring();
}

std::wstring VeltarCaseCalcType(SolarDoc& sub, int c)
{
    if (c < 0 || size_t(c) >= sub.resultMaps.size())
        return std::wstring();
    for (const SolarObject* item : sub.items)
        if (isRoom(item)) {
            std::wstring type = readNoCase(sub.resultMaps[size_t(c)].Find(item->id), keys::kTipoCalcolo);
            if (type.empty() && size_t(c) < sub.inputMaps.size())
                type = readNoCase(sub.inputMaps[size_t(c)].Find(item->id), keys::kTipoCalcolo);
            return type.empty() ? VeltarCalcType(sub) : type;
        }
    return std::wstring();
}

PhysicalFault VeltarStoredResultFault(const StoredValue& stored)
{
    // Each side's figures (RISC_..., RAFF_...): numbers, but for its charts' series (.._graph).
    const std::wstring& name = stored.name;
    if (stored.key != 0 || (name.rfind(L"RISC_", 0) != 0 && name.rfind(L"RAFF_", 0) != 0))
        return PhysicalFault{};
    const std::wstring series = L"_graph";
    if (name.size() > series.size() && name.compare(name.size() - series.size(), series.size(), series) == 0)
        return PhysicalFault{};
    return StoredNumberFault(stored.value);
}

void RegisterVeltarDriver()
{
    // Calculated in the windows; the unattended runs price it ("/pm") but do not calculate it.
    Discipline ducts;
    ducts.title = L"air duct calculation";
    ducts.subProjectName = L"air duct";
    // Read by its own quote only: every other run leaves an air-duct element alone.
    ducts.types = {{.key = subtype::kVeltar,
                    .reportSet = L"Veltar",
                    .resultLayout = ResultLayoutOfType(subtype::kVeltar),
                    .titleWord = L"Veltar",
                    .unattended = UnattendedReading::ItsSwitches}};
    ducts.quoteSwitch = UnattendedSwitch{UnattendedMode::AirDuctQuote, L"/pm", L"air duct quote"};
    ducts.quoteGroup = L"OFFER_DESIGN_VELTAR";
    ducts.quoteOnlyItsOwn = true;
    ducts.tableSuffix = L"_veltar";
    ducts.quoteExportsDxf = true;
    ducts.dxfOfDuctDevelopment = true;
    ducts.driver = &veltarDriver;
    ducts.resultsKind = ResultsKind::AirDucts;
    ducts.resultsChart = ResultsChart::XY;
    ducts.resultLayoutBySide = true;
    ducts.reportTexts = {L"air ducts", {L"RISC_", L"RAFF_", L"VELTAR_"}};
    ducts.judge = &JudgeDuctCase;
    ducts.storedResults = &VeltarStoredResultFault;
    RegisterDiscipline(ducts);
}
