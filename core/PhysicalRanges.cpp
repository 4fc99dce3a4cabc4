#include "core/PhysicalRanges.h"

#include "core/Strings.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <iterator>
#include <limits>

namespace
{

constexpr double kNone = std::numeric_limits<double>::infinity();

struct Range {
    double lowest;
    bool lowestIncluded;
    double highest;
    const wchar_t* text; // what the message says the range is
};

// Temperatures in kelvin. EN 13384-1's equations of the flue gas's properties (specific heat,
// conductivity, viscosity) are written for 0 to 1000 °C; the outside air of a design lies within
// -50 and +60 °C.
constexpr Range kFlueGasTemperature{273.15, true, 1273.15, L"a flue-gas temperature from 273.15 K to 1273.15 K, "
                                                           L"0 to 1000 °C"};
constexpr Range kAirTemperature{223.15, true, 333.15, L"an air temperature from 223.15 K to 333.15 K, -50 to 60 °C"};
constexpr Range kPower{0, false, kNone, L"a power above 0 W"};
constexpr Range kMassFlow{0, false, kNone, L"a flue-gas mass flow above 0 kg/s"};
constexpr Range kCalorificValue{0, false, kNone, L"a calorific value above 0"};
constexpr Range kLength{0, false, kNone, L"a length above 0 m"};
constexpr Range kArea{0, false, kNone, L"an area above 0 m2"};
constexpr Range kNotNegative{0, true, kNone, L"a number not below 0"};
constexpr Range kFraction{0, true, 1, L"a share from 0 to 1"};
// The height of a site above sea level: from the lowest dry land to the highest summit.
constexpr Range kAltitude{-500, true, 9000, L"a height above sea level from -500 to 9000 m"};

// The item groups of a flue system's ducts, and of its appliances and fuels (a group matches when
// the item's GROUP holds the text).
const std::initializer_list<const wchar_t*> kChimneys = {L"PYRX_CHIMNEY"};
const std::initializer_list<const wchar_t*> kPipes = {L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR"};
const std::initializer_list<const wchar_t*> kDucts = {L"PYRX_CHIMNEY", L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR",
                                                       L"PYRX_TERMINAL", L"PYRX_BASE"};
const std::initializer_list<const wchar_t*> kAppliances = {L"BOILER"};
const std::initializer_list<const wchar_t*> kFuels = {L"FUEL"};
const std::initializer_list<const wchar_t*> kAny = {};

struct Rule {
    const wchar_t* name; // the variable, or the start of its name when prefix is set
    bool prefix;
    std::initializer_list<const wchar_t*> groups; // empty: every item and the project
    const wchar_t* shapeKey;                      // the rule holds when this variable ...
    const wchar_t* shape;                         // ... has this value (a duct's section shape)
    Range range;
};

// The first rule that fits a name, group and shape gives the range: the narrower rules of an item
// kind come before the general rule of the same name.
const Rule kRules[] = {
    {L"TEMP_FUMI_", true, kAny, nullptr, nullptr, kFlueGasTemperature},
    {L"AIR_TEMPERATURE", false, kAny, nullptr, nullptr, kAirTemperature},
    {L"proj_temp", false, kAny, nullptr, nullptr, kAirTemperature},
    {L"sea_level", false, kAny, nullptr, nullptr, kAltitude},
    // An appliance: its output at the lowest and highest load, its flue-gas flow there, the size
    // of its flue outlet. Other states (off) may be 0.
    {L"POT_UTIL_MIN", false, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_MAX", false, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_", true, kAny, nullptr, nullptr, kNotNegative},
    {L"POWER_NOM", false, kAppliances, nullptr, nullptr, kPower},
    {L"POWER_NOM", false, kAny, nullptr, nullptr, kNotNegative},
    {L"POWER_MIN", false, kAny, nullptr, nullptr, kNotNegative},
    {L"PORT_FUMI_MIN", false, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_MAX", false, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_", true, kAny, nullptr, nullptr, kNotNegative},
    {L"REND_", true, kAny, nullptr, nullptr, kNotNegative},
    {L"PERD_", true, kAny, nullptr, nullptr, kFraction},
    {L"CO2_MIN", false, kAny, nullptr, nullptr, kFraction},
    {L"CO2_MAX", false, kAny, nullptr, nullptr, kFraction},
    {L"O2_MIN", false, kAny, nullptr, nullptr, kFraction},
    {L"O2_MAX", false, kAny, nullptr, nullptr, kFraction},
    {L"SMOKE_DIAM", false, kAppliances, nullptr, nullptr, kLength},
    {L"SMOKE_DIAM", false, kAny, nullptr, nullptr, kNotNegative},
    {L"AIR_DIAM", false, kAny, nullptr, nullptr, kNotNegative},
    // An appliance's box: its sizes place it and its connections.
    {L"WIDTH", false, kAppliances, nullptr, nullptr, kNotNegative},
    {L"HEIGHT", false, kAppliances, nullptr, nullptr, kNotNegative},
    {L"DEPTH", false, kAppliances, nullptr, nullptr, kNotNegative},
    // A fuel: its calorific values; its density may be 0 where it is not given (a solid fuel).
    {L"PCI", false, kFuels, nullptr, nullptr, kCalorificValue},
    {L"PCS", false, kFuels, nullptr, nullptr, kCalorificValue},
    {L"DENSITA", false, kFuels, nullptr, nullptr, kNotNegative},
    // A duct: a chimney rises and has a length; a connecting pipe or collector may run level. Its
    // section has the sizes of its shape.
    {L"ALTEZZA", false, kChimneys, nullptr, nullptr, kLength},
    {L"ALTEZZA", false, kPipes, nullptr, nullptr, kNotNegative},
    {L"SVILUPPO", false, kChimneys, nullptr, nullptr, kLength},
    {L"SVILUPPO", false, kPipes, nullptr, nullptr, kNotNegative},
    {L"DIAM_INT", false, kDucts, L"SHAPE_INT", L"CIRC", kLength},
    {L"DIAM_EXT", false, kDucts, L"SHAPE_EXT", L"CIRC", kLength},
    {L"A_INT", false, kDucts, L"SHAPE_INT", L"RECT", kLength},
    {L"B_INT", false, kDucts, L"SHAPE_INT", L"RECT", kLength},
    {L"A_EXT", false, kDucts, L"SHAPE_EXT", L"RECT", kLength},
    {L"B_EXT", false, kDucts, L"SHAPE_EXT", L"RECT", kLength},
    {L"DIAM_H_INT", false, kDucts, L"SHAPE_INT", L"GENERIC", kLength},
    {L"AREA_INT", false, kDucts, L"SHAPE_INT", L"GENERIC", kArea},
    {L"DIAM_H_EXT", false, kDucts, L"SHAPE_EXT", L"GENERIC", kLength},
    {L"AREA_EXT", false, kDucts, L"SHAPE_EXT", L"GENERIC", kArea},
    {L"DIAM_INT", false, kAny, nullptr, nullptr, kNotNegative},
    {L"DIAM_EXT", false, kAny, nullptr, nullptr, kNotNegative},
    {L"RUGOSITY_INT", false, kAny, nullptr, nullptr, kNotNegative},
    {L"RUGOSITY_EXT", false, kAny, nullptr, nullptr, kNotNegative},
    {L"RT", false, kDucts, nullptr, nullptr, kNotNegative},
    {L"ALTEZZA_BASE", false, kAny, nullptr, nullptr, kNotNegative},
    {L"TEMP_LIMIT", false, kDucts, nullptr, nullptr, kNotNegative},
};

bool sameNoCase(const wchar_t* a, const std::wstring& b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(b[i]) != std::towupper(a[i]))
            return false;
    return true;
}

// The length of each rule's name, counted once (every value of every item is checked).
size_t nameLength(const Rule& rule)
{
    static const auto lengths = [] {
        std::array<size_t, std::size(kRules)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = std::wcslen(kRules[i].name);
        return out;
    }();
    return lengths[static_cast<size_t>(&rule - kRules)];
}

bool nameFits(const Rule& rule, const std::wstring& name)
{
    const size_t n = nameLength(rule);
    if (rule.prefix ? name.size() <= n : name.size() != n)
        return false;
    return sameNoCase(rule.name, name, n);
}

bool groupFits(const Rule& rule, const std::wstring& group)
{
    if (rule.groups.size() == 0)
        return true;
    for (const wchar_t* g : rule.groups)
        if (group.find(g) != std::wstring::npos)
            return true;
    return false;
}

bool inRange(const Range& range, double v)
{
    const bool aboveLowest = range.lowestIncluded ? v >= range.lowest : v > range.lowest;
    return aboveLowest && v <= range.highest;
}

// The value read as the calculations read it (its leading number); false when it starts with
// none. whole: nothing but blanks follows the number.
// The number text[first, last) starts with (text beyond last is blanks); whole when nothing but
// blanks and tabs follows it up to last.
bool leadingNumber(const std::wstring& text, size_t first, size_t last, double& value, bool& whole)
{
    const wchar_t* begin = text.c_str() + first;
    wchar_t* end = nullptr;
    value = std::wcstod(begin, &end);
    if (end == begin)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    whole = static_cast<size_t>(end - text.c_str()) >= last;
    return true;
}

} // namespace

std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& rawValue, const std::wstring& group,
                                const ItemValueLookup& item)
{
    // The value as Trim gives it, read where it stands (every value of every item passes here).
    const wchar_t* const blanks = L" \t\r\n";
    const size_t first = rawValue.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = rawValue.find_last_not_of(blanks) + 1;
    double v = 0;
    bool whole = false;
    const bool number = leadingNumber(rawValue, first, last, v, whole);
    // A number a single-precision calculation cannot hold is no value of any variable.
    const bool finite = std::fabs(v) <= FLT_MAX;
    if (number && whole && !finite)
        return L"is not a finite number (the calculation cannot use it)";
    // The values of one item are checked one after the other against its group.
    thread_local std::wstring lastGroup, upperGroup;
    if (group != lastGroup) {
        lastGroup = group;
        upperGroup = ToUpper(group);
    }
    for (const Rule& rule : kRules) {
        if (!nameFits(rule, name) || !groupFits(rule, upperGroup))
            continue;
        if (rule.shapeKey && (!item || !EqualsNoCase(Trim(item(rule.shapeKey)), rule.shape)))
            continue;
        if (number && finite && inRange(rule.range, v))
            return std::wstring();
        return std::wstring(L"is outside its range (") + rule.range.text + L")";
    }
    return std::wstring();
}
