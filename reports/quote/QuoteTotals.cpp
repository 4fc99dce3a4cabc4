#include "reports/quote/QuoteTotals.h"

#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/texts/Discount.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/DiscountIsFromSurcharge.h"
#include "core/texts/OfRow.h"
#include "reports/quote/QuoteKeys.h"

namespace quote
{

namespace
{

// The text of name, "" when missing (reads without adding).
std::wstring textOf(const Vars& vars, const wchar_t* name)
{
    const int at = vars.IndexOf(name);
    return at < 0 ? std::wstring() : vars.values[static_cast<size_t>(at)];
}

// The value of name as Vars::GetFloat reads it (its leading number, 0 when missing), exactly.
money::Decimal valueOf(const Vars& vars, const wchar_t* name)
{
    return money::LeadingDecimal(textOf(vars, name));
}

// Whether the row holds a value of name (a field read before with an empty default holds none).
bool holds(const Vars& row, const wchar_t* name)
{
    return !Trim(textOf(row, name)).empty();
}

money::Cents amountOf(const Vars& row, const wchar_t* name)
{
    return money::ToCents(valueOf(row, name));
}

} // namespace

money::Decimal RowDiscount(const Vars& row)
{
    const money::Decimal variaz = valueOf(row, L"VARIAZ");
    return !variaz.IsZero() ? variaz.Negated() : valueOf(row, L"DISCOUNT");
}

money::Cents RowUnitPrice(const Vars& row)
{
    return amountOf(row, keys::kPrice);
}

money::Cents RowListAmount(const Vars& row)
{
    if (holds(row, keys::kTprice))
        return amountOf(row, keys::kTprice);
    return money::AmountOf(valueOf(row, keys::kQty), RowUnitPrice(row));
}

money::Cents RowNetAmount(const Vars& row)
{
    if (holds(row, keys::kTpriceVar))
        return amountOf(row, keys::kTpriceVar);
    return money::AfterDiscount(RowListAmount(row), RowDiscount(row));
}

CascadeTotals ApplyCascadeDiscounts(money::Cents rowsTotal, const std::array<money::Decimal, 3>& percent)
{
    CascadeTotals out;
    out.rows = rowsTotal;
    out.percent = percent;
    money::Cents t = rowsTotal;
    for (size_t i = 0; i < 3; ++i) {
        t = money::AfterDiscount(t, percent[i]);
        out.after[i] = t;
    }
    out.total = t;
    return out;
}

std::array<money::Decimal, 3> CascadePercents(const Vars& projectVars)
{
    // The discounts as the window stores them, with one decimal.
    return {valueOf(projectVars, L"DISC1").Rounded(1), valueOf(projectVars, L"DISC2").Rounded(1),
            valueOf(projectVars, L"DISC3").Rounded(1)};
}

CascadeTotals QuoteTotalsOf(const VarsArray& rows, const Vars& projectVars)
{
    money::Cents s = 0;
    for (const Vars& row : rows)
        s = money::Add(s, RowNetAmount(row));
    return ApplyCascadeDiscounts(s, CascadePercents(projectVars));
}

bool DiscountInRange(double percent)
{
    return percent >= kLeastDiscount && percent <= kGreatestDiscount;
}

std::wstring StoredDiscountRefusal(const VarsArray& rows, const Vars& projectVars)
{
    const auto outside = [](const Vars& vars, const wchar_t* name) {
        return !DiscountInRange(ReadLeadingDouble(Trim(textOf(vars, name))));
    };
    for (const Vars& row : rows) {
        if (!valueOf(row, L"VARIAZ").IsZero() || !outside(row, L"DISCOUNT"))
            continue;
        const std::wstring field =
            FormatLanguageString(txt::OfRow, {GetLanguageString(txt::Discount), Trim(textOf(row, keys::kCode))});
        return FormatLanguageString(txt::DiscountIsFromSurcharge, {field, Trim(textOf(row, L"DISCOUNT"))});
    }
    const wchar_t* const names[3] = {L"DISC1", L"DISC2", L"DISC3"};
    const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    for (int i = 0; i < 3; ++i)
        if (outside(projectVars, names[i]))
            return FormatLanguageString(txt::DiscountIsFromSurcharge,
                                        {GetLanguageString(labels[i]), Trim(textOf(projectVars, names[i]))});
    return {};
}

} // namespace quote
