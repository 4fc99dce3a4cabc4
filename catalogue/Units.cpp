/*
 * Holds the units of measure and the unit systems in two program-wide lists, converts and formats
 * numbers with them, and writes edited systems back to the catalogue. A quantity's index ties the
 * parts together: key, label, mask bit, database column and list in a system. Loading happens at
 * once or at the first request for either list, and it reads units before systems, because systems
 * store pointers to units. Formatting for display takes its units from the first loaded system.
 */
#include "catalogue/Units.h"

#include "catalogue/CommonDb.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <fmt/xchar.h>

// The position of a key is the quantity's index: it picks the label, the bit in Unit::mask, the
// list in UnitSystem::units and the column read by loadUnits. Moving an entry would give stored
// masks another meaning. The spellings also go straight into the SELECT of loadUnits.
const std::array<std::wstring, kQuantityCount>& QuantityKeys()
{
    // The spellings are column names of `unitsystems` and words of the data files.
    // clang-format off
    static const std::array<std::wstring, kQuantityCount> keys = {
        L"length", L"area", L"volume", L"pressure", L"temperature", L"power", L"velocity",
        L"angolar_velocity", L"acceleration", L"angolar_acceleration", L"mass_density", L"coefficient",
        L"efficiency", L"thermal_resistance", L"roughness", L"mass_flowrate", L"volume_flowrate",
        L"mass_flowrate_area", L"mass", L"time", L"plane_angle", L"thermal_conductivity", L"energy", L"force",
        L"frequency", L"specific_energy", L"dynamic_viscosity", L"kinematic_viscosity",
        L"mass_specific_heat_capacity", L"heat_capacity", L"heat_transfer_coefficient",
        L"volumetric_heat_transfer_coeff", L"heat_flux_density", L"specific_impact_energy",
        L"specific_thermal_capacity", L"electrical_potencial", L"electrical_current", L"electrical_capacitance",
        L"electrical_inductance", L"electrical_resistance", L"delta_temperature", L"temperature_specific_power"};
    // clang-format on
    return keys;
}

const std::array<std::wstring, kQuantityCount>& QuantityLabels()
{
    // clang-format off
    static const std::array<std::wstring, kQuantityCount> labels = {
        L"Length", L"Area", L"Volume", L"Pressure", L"Temperature", L"Power", L"Velocity", L"Angolar velocity",
        L"Acceleration", L"Angolar acceleration", L"Mass density", L"Coefficient", L"Efficiency",
        L"Thermal Resistance", L"Roughness", L"Mass Flow rate", L"Volume Flow rate", L"Mass Flow rate area",
        L"Mass", L"Time", L"Plane Angle", L"Thermal conductivity", L"Energy", L"Force", L"Frequency",
        L"Specific energy", L"Dynamic viscosity", L"Kinematic viscosity", L"Mass specific-heat capacity",
        L"Heat capacity", L"Heat transfer coefficient", L"Volumetric heat transfer coeff", L"Heat-flux density",
        L"Specific impact energy", L"Specific thermal capacity", L"Electrical potencial", L"Electrical current",
        L"Electrical capacitance", L"Electrical inductance", L"Electrical resistance", L"Delta temperature",
        L"Temperature specific power"};
    // clang-format on
    return labels;
}

namespace
{

std::vector<std::unique_ptr<Unit>>& unitTable()
{
    static std::vector<std::unique_ptr<Unit>> list;
    return list;
}

std::vector<std::unique_ptr<UnitSystem>>& systemTable()
{
    static std::vector<std::unique_ptr<UnitSystem>> list;
    return list;
}

// Set by InitUnitsWhenUsed until the lists are first asked for.
bool& unitsPending()
{
    static bool pending = false;
    return pending;
}

void loadUnits();

void loadPendingUnits()
{
    if (unitsPending()) {
        // The flag goes down before the load: loadUnits calls FindUnit, which comes back here
        // through UnitList. With the flag still up, that call would start a second load and empty
        // the lists in the middle of the first.
        unitsPending() = false;
        loadUnits();
    }
}

} // namespace

std::vector<std::unique_ptr<Unit>>& UnitList()
{
    loadPendingUnits();
    return unitTable();
}

std::vector<std::unique_ptr<UnitSystem>>& UnitSystemList()
{
    loadPendingUnits();
    return systemTable();
}

UnitSystem& CurrentUnitSystem()
{
    // Every display needs a system; without any loaded one the displays show no units rather than
    // dereferencing nothing.
    static UnitSystem empty;
    auto& systems = UnitSystemList();
    if (systems.empty())
        return empty;
    // After DeleteUnitSystem removes the first entry, the next one takes over as the current
    // system. The reference ends with that entry or with a reload.
    return *systems.front();
}

std::vector<std::wstring> SplitUnitNames(const std::wstring& list)
{
    std::vector<std::wstring> names;
    size_t i = 0;
    while (i < list.size()) {
        const size_t start = list.find_first_not_of(L"; ", i);
        if (start == std::wstring::npos)
            break;
        size_t end = list.find_first_of(L"; ", start);
        if (end == std::wstring::npos)
            end = list.size();
        names.push_back(list.substr(start, end - start));
        i = end;
    }
    return names;
}

const Unit* FindUnit(const std::wstring& name)
{
    // Exact names are tried over the whole list before symbols, so a unit whose name is literally
    // "m²" wins over an earlier "m2" with the same symbol. The list keeps ownership of the unit.
    const auto& list = UnitList();
    for (const auto& unit : list)
        if (unit->name == name)
            return unit.get();
    for (const auto& unit : list)
        if (UnitSymbol(unit->name) == name)
            return unit.get();
    return nullptr;
}

std::wstring UnitSymbol(const std::wstring& name)
{
    std::wstring symbol = name;
    // Starts at 1 because the test looks at the character before. "W/m2K" becomes "W/m²K" through
    // the exception for K, while "m20" keeps its 2 because another digit follows.
    for (size_t i = 1; i < symbol.size(); ++i) {
        const wchar_t c = symbol[i];
        const bool power = (c == L'2' || c == L'3') && (symbol[i - 1] == L'm' || symbol[i - 1] == L's') &&
                           (i + 1 == symbol.size() || !std::iswalnum(symbol[i + 1]) || symbol[i + 1] == L'K');
        if (power)
            symbol[i] = c == L'2' ? L'\u00b2' : L'\u00b3';
    }
    return symbol;
}

int FindQuantityIndex(const std::wstring& key)
{
    const auto& keys = QuantityKeys();
    for (int i = 0; i < kQuantityCount; ++i)
        if (keys[static_cast<size_t>(i)] == key)
            return i;
    return -1;
}

bool InitUnits()
{
    // This load settles an earlier InitUnitsWhenUsed; a flag left up would trigger another load
    // from inside it.
    unitsPending() = false;
    loadUnits();
    return true;
}

void InitUnitsWhenUsed()
{
    // Lists loaded earlier stay as they are until the next request, which then replaces them.
    unitsPending() = true;
}

namespace
{

void loadUnits()
{
    // Emptying the tables destroys their entries, so Unit and UnitSystem pointers obtained before
    // a reload must not be used afterwards.
    systemTable().clear();
    unitTable().clear();

    DbResult units;
    if (units.QueryText(L"SELECT id,name,scale,bias,type FROM units")) {
        for (units.currentRow = 0; units.currentRow < units.rowCount; ++units.currentRow) {
            auto unit = std::make_unique<Unit>();
            unit->id = static_cast<int>(std::wcstol(units.GetValue(0).c_str(), nullptr, 10));
            unit->name = units.GetValue(1);
            unit->scale = std::wcstod(units.GetValue(2).c_str(), nullptr);
            unit->bias = std::wcstod(units.GetValue(3).c_str(), nullptr);
            // A shorter mask (an altered database) leaves the missing quantities clear.
            const std::wstring type = units.GetValue(4);
            // Character i of the text sets bit i: "11" gives mask 3, length and area. The 1 is
            // shifted as a 64-bit number because i runs up to 41.
            for (size_t i = 0; i < type.size() && i < static_cast<size_t>(kQuantityCount); ++i)
                if (type[i] == L'1')
                    unit->mask |= uint64_t{1} << i;
            unitTable().push_back(std::move(unit));
        }
    }

    // The units have to be in place by now, as the names in each system are looked up among them.
    // Three fixed columns come first, so quantity q stands in result column q + 3: temperature,
    // index 4, in column 7.
    std::wstring sql = L"SELECT id,name,icon,";
    for (int i = 0; i < kQuantityCount; ++i)
        sql += (i ? L"," : L"") + QuantityKeys()[static_cast<size_t>(i)];
    sql += L" FROM unitsystems";
    DbResult systems;
    if (systems.QueryText(sql)) {
        for (systems.currentRow = 0; systems.currentRow < systems.rowCount; ++systems.currentRow) {
            auto system = std::make_unique<UnitSystem>();
            system->id = static_cast<int>(std::wcstol(systems.GetValue(0).c_str(), nullptr, 10));
            system->name = systems.GetValue(1);
            system->icon = systems.GetValue(2);
            for (int q = 0; q < kQuantityCount; ++q) {
                for (const std::wstring& name : SplitUnitNames(systems.GetValue(static_cast<unsigned>(q + 3)))) {
                    const Unit* unit = FindUnit(name);
                    if (unit)
                        system->units[static_cast<size_t>(q)].push_back(unit);
                    else
                        WriteLog(L"Impossibile trovare l'unit\u00e0 specificata '{}'.", name);
                }
            }
            systemTable().push_back(std::move(system));
        }
    }
    if (systemTable().empty())
        WriteLog(L"ERROR InitUnits - no unit system in table unitsystems: values are shown without units.");
}

} // namespace

bool Unit::ToInternal(double value, double& internal) const
{
    // A Unit has scale 0 by default, and loadUnits stores 0 for a scale that is not a number. With
    // scale 1.8 and bias 32, 212 gives (212 - 32) / 1.8 = 100.
    if (scale == 0.0)
        return false;
    internal = (value - bias) / scale;
    return true;
}

std::wstring FormatConvertedNumber(float x)
{
    if (std::isnan(x))
        return L"Error!";
    // The number of decimals depends on the whole part before rounding, so 9.9996 still gets three
    // and is written "10.000".
    const double a = std::fabs(std::trunc(static_cast<double>(x)));
    if (a == 0.0) {
        // Zero and negative numbers above -1 also take this way: -0.5 gives "-0.500". From 0.0001
        // on "%g" writes no exponent here, which the cut below relies on.
        if (x < 0.0001f)
            return fmt::format(L"{:.3f}", static_cast<double>(x));
        // Three significant digits, cut (not rounded).
        std::wstring text = fmt::format(L"{:g}", static_cast<double>(x));
        // For 0.0123456 the first significant digit is at index 3, so the text is cut after index
        // 5 to "0.0123".
        const size_t first = text.find_first_not_of(L"-.0");
        if (first != std::wstring::npos && first + 3 < text.size())
            text.resize(first + 3);
        return text;
    }
    int decimals = 0;
    if (a <= 9)
        decimals = 3;
    else if (a <= 99)
        decimals = 2;
    else if (a <= 999)
        decimals = 1;
    return fmt::format(L"{:.{}f}", static_cast<double>(x), decimals);
}

std::wstring FormatFixedNumber(float x, int decimals)
{
    if (std::isnan(x))
        return L"Error!";
    return FormatFixedFigure(static_cast<double>(x), decimals);
}

std::wstring Unit::ConvertTextFromInternal(const std::wstring& text, int decimals) const
{
    // Characters that may belong to a number gather in pending; another character flushes it first
    // and is then copied. With scale 2, bias 0 and the default decimals, "10-20 m" becomes
    // "20.00-40.00 m": the minus ends 10 and opens -20.
    std::wstring out;
    std::wstring pending;
    bool hasDigit = false;
    bool hasExponent = false;
    auto flush = [&]() {
        if (pending.empty())
            return;
        if (!hasDigit) {
            // A lone sign, point or "e" is text, not the number 0.
            out += pending;
        } else {
            const std::string narrow = WideToUtf8(pending);
            char* end = nullptr;
            const float value = static_cast<float>(std::strtod(narrow.c_str(), &end));
            const float converted = static_cast<float>(value * static_cast<float>(scale) + static_cast<float>(bias));
            out += decimals >= 0 ? FormatFixedNumber(converted, decimals) : FormatConvertedNumber(converted);
            // What the conversion did not read ("1.2.3" leaves ".3") stays as written.
            out += Utf8ToWide(narrow.substr(static_cast<size_t>(end - narrow.c_str())));
        }
        // The flags are reset with the text, since a leftover hasExponent would keep the next
        // number from having an exponent.
        pending.clear();
        hasDigit = false;
        hasExponent = false;
    };
    for (const wchar_t c : text) {
        const bool digit = c >= L'0' && c <= L'9';
        if (digit || c == L'.') {
            pending += c;
            hasDigit = hasDigit || digit;
        } else if (c == L'+' || c == L'-') {
            // A sign starts a number, or follows the exponent letter.
            if (!pending.empty() && pending.back() != L'e' && pending.back() != L'E')
                flush();
            pending += c;
        } else if ((c == L'e' || c == L'E') && hasDigit && !hasExponent) {
            // Taken on trial: in "5em" the pending text is "5e", strtod reads 5, and flush puts
            // the "e" back before "m" is copied.
            pending += c;
            hasExponent = true;
        } else {
            flush();
            out += c;
        }
    }
    // A number at the very end of the text has no following character to flush it.
    flush();
    return out;
}

void FormatInUnitSystem(unsigned quantity, int decimals, std::wstring& output, float value, const Unit* reference)
{
    if (quantity >= static_cast<unsigned>(kQuantityCount))
        return;
    output.clear();
    const auto& units = CurrentUnitSystem().units[quantity];
    for (size_t k = 0; k < units.size(); ++k) {
        const Unit* u = units[k];
        int places = decimals;
        if (reference) {
            // Smaller scales need more decimals for the same precision. With reference scale 1000
            // and 0 decimals, a unit of scale 1 has ratio 1000 and logarithm 3, so it gets 3
            // decimals. With the scales swapped and 1 decimal, the result falls below 0 and is
            // held at 0.
            const float ratio = static_cast<float>(reference->scale) / static_cast<float>(u->scale);
            const float lg = static_cast<float>(std::log10(ratio));
            // A unit of scale 0 has no ratio; it keeps the given decimals.
            if (std::isfinite(lg)) {
                places = decimals + static_cast<int>(std::ceil(lg));
                if (places < 0)
                    places = 0;
            }
        }
        const float number = static_cast<float>(value * u->scale + u->bias);
        output += FormatFixedFigure(static_cast<double>(number), places) + L" " + UnitSymbol(u->name);
        if (k + 1 < units.size())
            output += L"\n";
    }
}

bool UnitSystem::Save()
{
    std::vector<std::wstring> values;
    values.reserve(3 + kQuantityCount);
    // A system that has a row keeps its id, so the current system stays the current one after an
    // edit; a new system gets a fresh id.
    values.push_back(id > 0 ? std::to_wstring(id) : std::wstring());
    values.push_back(name);
    values.push_back(icon);
    // A list is stored as "m;mm;", and SplitUnitNames ignores the empty piece at the end. It also
    // splits at spaces, so a unit name with a space or semicolon would not be read back whole.
    for (const auto& list : units) {
        std::wstring text;
        for (const Unit* unit : list)
            text += unit->name + L";";
        values.push_back(text);
    }
    const int rowId = TheCommonDb().ReplaceInto(L"unitsystems", values);
    if (rowId == 0)
        return false;
    id = rowId;
    return true;
}

bool UnitSystem::AddUnit(int quantity, const Unit* unit)
{
    if (quantity < 0 || quantity >= kQuantityCount || !unit)
        return false;
    // The list changes before Save runs and keeps the change when Save fails. Repeats are
    // accepted, and the pointer is stored without ownership, so the unit has to outlive its place
    // in the list.
    units[static_cast<size_t>(quantity)].push_back(unit);
    return Save();
}

bool UnitSystem::RemoveUnit(int quantity, const Unit* unit)
{
    if (quantity < 0 || quantity >= kQuantityCount)
        return false;
    auto& list = units[static_cast<size_t>(quantity)];
    auto it = std::find(list.begin(), list.end(), unit);
    if (it == list.end())
        return false;
    list.erase(it);
    return Save();
}

bool UnitSystem::MoveUnit(int quantity, int position, int step)
{
    if (quantity < 0 || quantity >= kQuantityCount)
        return false;
    auto& list = units[static_cast<size_t>(quantity)];
    // target is the final index, checked against the size before removal. Moving a in a, b, c by 2
    // first leaves b, c; inserting at 2 then puts a at the end.
    const int target = position + step;
    const int size = static_cast<int>(list.size());
    if (position < 0 || position >= size || target < 0 || target >= size)
        return false;
    const Unit* unit = list[static_cast<size_t>(position)];
    list.erase(list.begin() + position);
    list.insert(list.begin() + target, unit);
    return Save();
}

bool DeleteUnitSystem(UnitSystem* system)
{
    auto& systems = UnitSystemList();
    auto it = std::find_if(systems.begin(), systems.end(), [system](const auto& s) { return s.get() == system; });
    if (!system)
        return false;
    // The id is read before erase destroys the system. The list entry goes whatever the DELETE
    // returns, so the result speaks of the statement alone. A system that is not in the list is
    // not destroyed.
    const bool deleted = TheCommonDb().ExecFormat(L"DELETE FROM unitsystems WHERE id = %i", system->id);
    if (it != systems.end())
        systems.erase(it);
    return deleted;
}
