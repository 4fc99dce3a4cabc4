/*
 * Picks the lengths printed for a flue element, trying the base height, then the developed length,
 * then the liner length; the first above 0 decides the label.
 */
#include "reports/report/ElementLengths.h"

#include "core/ListText.h"
#include "core/Vars.h"
#include "reports/report/ReportValues.h"

#include <cmath>

namespace
{

// A length of the values in metres; 0 when it is missing or not a number.
double lengthOf(const Vars& values, const wchar_t* name)
{
    const std::wstring* text = values.FindNoCase(name);
    if (!text)
        return 0.0;
    // Infinity and NaN count as missing, so neither reaches a label.
    const double value = ReadLeadingDouble(*text);
    return std::isfinite(value) ? value : 0.0;
}

std::wstring metres(const wchar_t* letter, double value)
{
    return std::wstring(letter) + L" " + FormatReportNumber(value, 2) + L" m";
}

} // namespace

std::wstring CalculatedLengthsText(const Vars& values)
{
    const double base = lengthOf(values, L"ALTEZZA_BASE");
    if (base > 0)
        return metres(L"H", base);
    const double developed = lengthOf(values, L"SVILUPPO");
    const double height = lengthOf(values, L"ALTEZZA");
    if (developed > 0) {
        // 3.004 against 3.000 prints the height alone; 3.01 against 3.00 prints both.
        if (height > 0 && std::fabs(developed - height) < 0.005)
            return metres(L"H", height);
        return metres(L"L", developed) + (height > 0 ? L", " + metres(L"H", height) : std::wstring());
    }
    // A height without a developed length falls through to here and is not printed.
    const double liner = lengthOf(values, L"LENGTH");
    return liner > 0 ? metres(L"L", liner) : std::wstring();
}
