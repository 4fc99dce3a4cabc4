#include "reports/quote/QuoteTotals.h"

#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/TextIds.h"
#include "reports/quote/QuoteKeys.h"

#include <cmath>
#include <cwchar>

namespace quote
{

namespace
{

// The value of name read as Vars::GetFloat reads it (its leading number, 0 when missing).
float valueOf(const Vars& row, const wchar_t* name)
{
    const int at = row.IndexOf(name);
    return at < 0 ? 0.0f : static_cast<float>(ReadLeadingDouble(row.values[static_cast<size_t>(at)]));
}

// The text of name, "" when missing (reads without adding).
std::wstring textOf(const Vars& vars, const wchar_t* name)
{
    const int at = vars.IndexOf(name);
    return at < 0 ? std::wstring() : Trim(vars.values[static_cast<size_t>(at)]);
}

// Whether the row holds a value of name (a field read before with an empty default holds none).
bool holds(const Vars& row, const wchar_t* name)
{
    const int at = row.IndexOf(name);
    return at >= 0 && !Trim(row.values[static_cast<size_t>(at)]).empty();
}

// A value stored as its text with two decimals and read back, as the window stores an amount.
float twoDecimals(float value)
{
    return static_cast<float>(ReadLeadingDouble(FormatFloatPrec(value, 2)));
}

float oneDecimal(float value)
{
    return static_cast<float>(ReadLeadingDouble(FormatFloatPrec(value, 1)));
}

} // namespace

float RowDiscount(const Vars& row)
{
    const float variaz = valueOf(row, L"VARIAZ");
    return variaz != 0.0f ? -variaz : valueOf(row, L"DISCOUNT");
}

float RowNetAmount(const Vars& row)
{
    if (holds(row, keys::kTpriceVar))
        return valueOf(row, keys::kTpriceVar);
    const float amount =
        holds(row, keys::kTprice) ? valueOf(row, keys::kTprice) : valueOf(row, keys::kQty) * valueOf(row, L"PRICE");
    return twoDecimals((1.0f - RowDiscount(row) / 100.0f) * twoDecimals(amount));
}

CascadeTotals ApplyCascadeDiscounts(float rowsTotal, const std::array<float, 3>& percent)
{
    CascadeTotals out;
    out.rows = rowsTotal;
    out.percent = percent;
    float t = rowsTotal;
    t = t - percent[0] * rowsTotal / 100.0f;
    out.after[0] = t;
    t = t - percent[1] * t / 100.0f;
    out.after[1] = t;
    t = t - percent[2] * t / 100.0f;
    out.after[2] = t;
    out.total = t;
    return out;
}

CascadeTotals QuoteTotalsOf(const VarsArray& rows, const Vars& projectVars)
{
    float s = 0;
    for (const Vars& row : rows)
        s += RowNetAmount(row);
    // The discounts as the window stores them, with one decimal; the sums with two.
    const std::array<float, 3> percent = {oneDecimal(valueOf(projectVars, L"DISC1")),
                                          oneDecimal(valueOf(projectVars, L"DISC2")),
                                          oneDecimal(valueOf(projectVars, L"DISC3"))};
    CascadeTotals out = ApplyCascadeDiscounts(s, percent);
    out.rows = twoDecimals(out.rows);
    for (float& after : out.after)
        after = twoDecimals(after);
    out.total = out.after[2];
    return out;
}

std::wstring StoredDiscountRefusal(const VarsArray& rows, const Vars& projectVars)
{
    const auto outside = [](const Vars& vars, const wchar_t* name) {
        const double value = ReadLeadingDouble(textOf(vars, name));
        return !(value >= kLeastDiscount && value <= kGreatestDiscount);
    };
    for (const Vars& row : rows) {
        if (valueOf(row, L"VARIAZ") != 0.0f || !outside(row, L"DISCOUNT"))
            continue;
        const std::wstring field =
            FormatLanguageString(txt::OfRow, {GetLanguageString(txt::Discount), textOf(row, keys::kCode)});
        return FormatLanguageString(txt::DiscountIsFromTo, {field, textOf(row, L"DISCOUNT")});
    }
    const wchar_t* const names[3] = {L"DISC1", L"DISC2", L"DISC3"};
    const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    for (int i = 0; i < 3; ++i)
        if (outside(projectVars, names[i]))
            return FormatLanguageString(txt::DiscountIsFromTo,
                                        {GetLanguageString(labels[i]), textOf(projectVars, names[i])});
    return {};
}

} // namespace quote
