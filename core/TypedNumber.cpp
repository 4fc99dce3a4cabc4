#include "core/TypedNumber.h"

#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/texts/Comma.h"
#include "core/texts/Dot.h"
#include "core/texts/IsNotNumberWhich.h"
#include "core/texts/IsNumberTooLarge.h"
#include "core/texts/MayMeanThousandsOr.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

namespace
{

bool isBlank(wchar_t c)
{
    // A no-break space is what a copied figure often carries around it.
    return std::iswspace(static_cast<wint_t>(c)) || c == 0x00A0 || c == 0x202F;
}

bool allDigits(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

// The digits of a whole part written with separator between groups of three: "1.850.000" gives
// "1850000"; false when the groups are not a first group of one to three digits (not starting with
// 0) and then groups of exactly three.
bool ungroup(const std::wstring& text, wchar_t separator, std::wstring& digits)
{
    std::vector<std::wstring> groups(1);
    for (wchar_t c : text) {
        if (c == separator)
            groups.emplace_back();
        else
            groups.back() += c;
    }
    if (groups.size() < 2)
        return false;
    const std::wstring& first = groups.front();
    if (first.empty() || first.size() > 3 || first[0] == L'0' || !allDigits(first))
        return false;
    digits = first;
    for (size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
        digits += groups[i];
    }
    return true;
}

// The digits of a whole part: plain digits, or groups with the thousands separator.
bool wholeDigits(const std::wstring& text, wchar_t thousands, std::wstring& digits)
{
    if (allDigits(text)) {
        digits = text;
        return true;
    }
    return thousands != 0 && text.find(thousands) != std::wstring::npos && ungroup(text, thousands, digits);
}

TypedNumber fault(TypedNumberFault why)
{
    TypedNumber out;
    out.fault = why;
    return out;
}

} // namespace

NumberWriting LanguageNumberWriting()
{
    NumberWriting writing;
    const std::wstring decimal = GetLanguageString(txt::Dot);
    const std::wstring thousands = GetLanguageString(txt::Comma);
    if (decimal.size() == 1 && !std::iswdigit(static_cast<wint_t>(decimal[0])))
        writing.decimal = decimal[0];
    if (thousands.size() == 1 && thousands[0] != writing.decimal && !std::iswdigit(static_cast<wint_t>(thousands[0])))
        writing.thousands = thousands[0];
    return writing;
}

TypedNumber ReadTypedNumber(const std::wstring& text, const NumberWriting& writing)
{
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return fault(TypedNumberFault::Empty);
    std::wstring body = text.substr(begin, end - begin);
    bool negative = false;
    if (body[0] == L'-' || body[0] == L'+') {
        negative = body[0] == L'-';
        body.erase(0, 1);
    }
    const wchar_t d = writing.decimal, g = writing.thousands;
    // The window's own decimal point, where the language's decimal separator is another.
    const bool windowPoint = d != L'.';
    for (wchar_t c : body)
        if (!(c >= L'0' && c <= L'9') && c != d && (g == 0 || c != g) && !(windowPoint && c == L'.'))
            return fault(TypedNumberFault::NotANumber);

    std::wstring whole, fraction;
    const size_t decimals = body.find(d);
    if (decimals != std::wstring::npos) {
        if (body.find(d, decimals + 1) != std::wstring::npos)
            return fault(TypedNumberFault::NotANumber);
        fraction = body.substr(decimals + 1);
        const std::wstring before = body.substr(0, decimals);
        // Before the decimal separator a point is a thousands point or nothing.
        if (!allDigits(fraction) || (!before.empty() && !wholeDigits(before, g, whole)))
            return fault(TypedNumberFault::NotANumber);
    } else if (windowPoint && body.find(L'.') != std::wstring::npos) {
        const size_t point = body.find(L'.');
        const bool single = body.find(L'.', point + 1) == std::wstring::npos;
        std::wstring grouped;
        const bool asGroups = g == L'.' && ungroup(body, g, grouped);
        if (!single) {
            // Two points or more: only groups of thousands.
            if (!asGroups)
                return fault(TypedNumberFault::NotANumber);
            whole = grouped;
        } else if (asGroups) {
            // "1.850": a thousand and more, or one and a bit.
            return fault(TypedNumberFault::Ambiguous);
        } else {
            whole = body.substr(0, point);
            fraction = body.substr(point + 1);
            if (!allDigits(whole) || !allDigits(fraction))
                return fault(TypedNumberFault::NotANumber);
        }
    } else if (!wholeDigits(body, g, whole)) {
        return fault(TypedNumberFault::NotANumber);
    }
    if (whole.empty() && fraction.empty())
        return fault(TypedNumberFault::NotANumber);

    // Only ASCII digits are left: read them with the C conventions, whatever the process locale.
    const std::string number = std::string(whole.begin(), whole.end()) + "." +
                               std::string(fraction.begin(), fraction.end()) + (fraction.empty() ? "0" : "");
    double value = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
    if (negative)
        value = -value;
    if (read.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX))
        return fault(TypedNumberFault::TooLarge);
    TypedNumber out;
    out.fault = TypedNumberFault::None;
    out.value = value + 0.0; // no negative zero
    return out;
}

std::wstring TypedNumberExample(const NumberWriting& writing)
{
    return std::wstring(L"12") + writing.decimal + L"5";
}

std::wstring TypedNumberRefusal(const std::wstring& label, const std::wstring& text, const TypedNumber& read,
                                const NumberWriting& writing)
{
    const std::wstring typed = Trim(text);
    switch (read.fault) {
    case TypedNumberFault::None:
        return {};
    case TypedNumberFault::Ambiguous: {
        // "1.850": 1850, or 1,85 written with the language's decimal separator.
        std::wstring thousands = typed, decimals = typed;
        ReplaceAll(thousands, L".", L"");
        ReplaceAll(decimals, L".", std::wstring(1, writing.decimal));
        return FormatLanguageString(txt::MayMeanThousandsOr, {label, typed, thousands, decimals});
    }
    case TypedNumberFault::TooLarge:
        return FormatLanguageString(txt::IsNumberTooLarge, {label, typed});
    default:
        return FormatLanguageString(txt::IsNotNumberWhich, {label, typed, TypedNumberExample(writing)});
    }
}
