/*
 * Judges stored result texts and answers with a PhysicalFault, an empty one meaning no fault.
 * Numbers go to FindNumberFault, counts add tests for whole value, digits and lower bound, and
 * words are compared exactly. The curve rule chooses between the number and word rules by the
 * ending of the name, while the monthly-series test looks only at which names an entry holds. No
 * state is kept between calls.
 */
#include "calc/drivers/StoredResults.h"

#include "core/ListText.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <cmath>

namespace
{

PhysicalFault faultOf(PhysicalFault::Kind kind, std::wstring text)
{
    PhysicalFault f;
    f.kind = kind;
    f.text = std::move(text);
    return f;
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// name without the month's suffix "_<digits>" an equation plant gives each month's curves.
std::wstring withoutMonth(const std::wstring& name)
{
    const size_t underscore = name.rfind(L'_');
    // Only digits after the last underscore are cut: T_graph_lastVal_3 becomes T_graph_lastVal,
    // which itself stays whole.
    if (underscore == std::wstring::npos || underscore + 1 == name.size() ||
        name.find_first_not_of(L"0123456789", underscore + 1) != std::wstring::npos)
        return name;
    return name.substr(0, underscore);
}

} // namespace

PhysicalFault StoredNumberFault(const std::wstring& value)
{
    return FindNumberFault(value);
}

PhysicalFault StoredCountFault(const std::wstring& value, int lowest)
{
    PhysicalFault f = FindNumberFault(value);
    if (f.Found())
        return f;
    double count = 0;
    ReadNumberText(value, count);
    const std::wstring digits = Trim(value);
    // The digit test also refuses a whole value written with decimals, such as 4.0. Blanks around
    // the digits do not matter to it.
    if (count != std::floor(count) || count < lowest || digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
        f = faultOf(PhysicalFault::Kind::Outside, L"is not a whole number from " + std::to_wstring(lowest) +
                                                      L" up, as the calculation writes a count");
        f.lowest = lowest;
        f.unbounded = true;
        f.whole = true;
    }
    return f;
}

PhysicalFault StoredWordFault(const std::wstring& value, std::initializer_list<const wchar_t*> words,
                              const std::wstring& what)
{
    for (const wchar_t* word : words)
        if (value == word)
            return PhysicalFault{};
    // NotANumber here also stands for a wrong word; the text tells the reader what was expected.
    return faultOf(value.find_first_not_of(L" \t\r\n") == std::wstring::npos ? PhysicalFault::Kind::Empty
                                                                             : PhysicalFault::Kind::NotANumber,
                   L"is not " + what);
}

bool IsStoredMonthlySeries(const std::wstring& name, const Vars& entry)
{
    if (name.size() < 2)
        return false;
    const wchar_t last = name.back();
    if (last != L'Y' && (last < L'A' || last > L'L'))
        return false;
    const std::wstring base = name.substr(0, name.size() - 1);
    // The year and the two ends of the months first: most names that end so are no series.
    for (const wchar_t* letter : {L"Y", L"A", L"L"})
        if (entry.IndexOf(base + letter) < 0)
            return false;
    // A and L are already checked, so B to K complete the thirteen names.
    for (wchar_t month = L'B'; month < L'L'; ++month)
        if (entry.IndexOf(base + month) < 0)
            return false;
    return true;
}

PhysicalFault EngineCurveStoredFault(const StoredValue& stored)
{
    const std::wstring name = withoutMonth(stored.name);
    if (endsWith(name, L"_graph_lastVal_st"))
        return StoredWordFault(stored.value, {L"OK", L"WAR", L"ERR"},
                               L"a curve's state as the calculation writes it (OK, WAR or ERR)");
    // Endings must match exactly, so _graph_lastVal does not cover _graph_lastVal_um, which is
    // listed itself.
    for (const wchar_t* tail :
         {L"_graph_lastVal", L"_graph_firstVal", L"_graph_maxY", L"_graph_minY", L"_graph_lastVal_um"})
        if (endsWith(name, tail))
            return StoredNumberFault(stored.value);
    return PhysicalFault{};
}
