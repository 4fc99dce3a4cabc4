/*
 * Works out the money of a quote, from a single row's figures to the total after the three project
 * discounts, and words the refusal of stored figures that cannot be used. QuoteTotalsOf adds the
 * rows' net amounts, each built from the list amount and the row discount unless the row stores
 * its own, and hands the sum to the cascade. Amounts are carried in cents, so rounding happens at
 * each step and not once at the end. The row functions count a quantity or price that is not a
 * number as 0; StoredFigureRefusal is what reports it, and it ends with the discount checks, so
 * one call covers both. An empty refusal means nothing was found.
 */
#include "reports/quote/QuoteTotals.h"

#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/texts/Discount.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/DiscountIsFromSurcharge.h"
#include "core/texts/IsNotNumberAs.h"
#include "core/texts/OfRow.h"
#include "core/texts/Price.h"
#include "core/texts/Quantity.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRules.h"

#include <optional>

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
    // A field of blanks counts as empty, so the amount is then worked out instead of being read as
    // 0.
    return !Trim(textOf(row, name)).empty();
}

money::Cents amountOf(const Vars& row, const wchar_t* name)
{
    return money::ToCents(valueOf(row, name));
}

// The figure name holds as the project file writes numbers (the C form); nullopt when it holds
// text that is not one. An empty or missing field is 0.
std::optional<money::Decimal> storedFigure(const Vars& row, const wchar_t* name)
{
    const std::wstring text = Trim(textOf(row, name));
    money::Decimal value;
    if (text.empty())
        return value;
    if (!money::ReadDecimal(text, value))
        return std::nullopt;
    return value;
}

} // namespace

std::wstring PercentText(const money::Decimal& percent)
{
    const money::Decimal shown = percent.Rounded(kDiscountDecimals);
    const std::wstring shortest = money::ShortText(shown);
    // A whole percentage gets one decimal and others keep their shortest form: 10 gives "10.0",
    // 12.5 gives "12.5".
    return shortest.find(L'.') == std::wstring::npos ? money::FixedText(shown, 1) : shortest;
}

money::Decimal RowDiscount(const Vars& row)
{
    const money::Decimal variaz = valueOf(row, L"VARIAZ");
    // VARIAZ has the opposite sign of a discount: VARIAZ 5 is a discount of -5, which raises the
    // price. It is tested before rounding, so whenever it is not zero DISCOUNT is ignored.
    return (!variaz.IsZero() ? variaz.Negated() : valueOf(row, L"DISCOUNT")).Rounded(kDiscountDecimals);
}

money::Decimal RowQuantity(const Vars& row)
{
    return storedFigure(row, keys::kQty).value_or(money::Decimal());
}

money::Cents RowUnitPrice(const Vars& row)
{
    return money::ToCents(storedFigure(row, keys::kPrice).value_or(money::Decimal()));
}

money::Cents RowListAmount(const Vars& row)
{
    // A stored TPRICE replaces quantity times price, even when it is "0".
    if (holds(row, keys::kTprice))
        return amountOf(row, keys::kTprice);
    // The unit price is already in cents when multiplied: 10 pieces at 1.234 make 12.30, not
    // 12.34.
    return money::AmountOf(RowQuantity(row), RowUnitPrice(row));
}

money::Cents RowNetAmount(const Vars& row)
{
    // A stored TPRICE_VAR is taken as the final net amount; the row discount is not applied to it.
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
        // Each discount acts on what the one before left, rounded to cents: 100.00 with 10, 10 and
        // 0 percent gives 90.00, 81.00 and 81.00, not 80.00. The order of the percentages
        // therefore matters for the steps kept in after.
        t = money::AfterDiscount(t, percent[i]);
        out.after[i] = t;
    }
    out.total = t;
    return out;
}

std::array<money::Decimal, 3> CascadePercents(const Vars& projectVars)
{
    // The discounts as the window stores them, with up to two decimals.
    return {valueOf(projectVars, L"DISC1").Rounded(kDiscountDecimals),
            valueOf(projectVars, L"DISC2").Rounded(kDiscountDecimals),
            valueOf(projectVars, L"DISC3").Rounded(kDiscountDecimals)};
}

CascadeTotals QuoteTotalsOf(const VarsArray& rows, const Vars& projectVars)
{
    money::Cents s = 0;
    // Manual and generated rows count alike. The total is the sum of amounts already in cents, not
    // a rounded sum of exact ones.
    for (const Vars& row : rows)
        s = money::Add(s, RowNetAmount(row));
    return ApplyCascadeDiscounts(s, CascadePercents(projectVars));
}

bool DiscountInRange(double percent)
{
    // Both limits are allowed values; a NaN fails the comparisons and is out of range.
    return percent >= kLeastDiscount && percent <= kGreatestDiscount;
}

std::wstring StoredDiscountRefusal(const VarsArray& rows, const Vars& projectVars)
{
    const auto outside = [](const Vars& vars, const wchar_t* name) {
        return !DiscountInRange(ReadLeadingDouble(Trim(textOf(vars, name))));
    };
    for (const Vars& row : rows) {
        // With a VARIAZ that is not zero, RowDiscount never uses DISCOUNT, so its value cannot
        // matter here.
        if (!valueOf(row, L"VARIAZ").IsZero() || !outside(row, L"DISCOUNT"))
            continue;
        const std::wstring field =
            FormatLanguageString(txt::OfRow, {GetLanguageString(txt::Discount), Trim(textOf(row, keys::kCode))});
        // The first row found ends the check, so the user is told of one problem at a time, rows
        // before project discounts.
        return FormatLanguageString(txt::DiscountIsFromSurcharge, {field, Trim(textOf(row, L"DISCOUNT"))});
    }
    // The two arrays run in parallel: the label at an index must belong to the variable at the
    // same index.
    const wchar_t* const names[3] = {L"DISC1", L"DISC2", L"DISC3"};
    const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    for (int i = 0; i < 3; ++i)
        if (outside(projectVars, names[i]))
            return FormatLanguageString(txt::DiscountIsFromSurcharge,
                                        {GetLanguageString(labels[i]), Trim(textOf(projectVars, names[i]))});
    return {};
}

std::wstring StoredFigureRefusal(const VarsArray& rows, const Vars& projectVars)
{
    for (const Vars& row : rows) {
        const bool unpriced = ValueOf(row, kUnpricedField) == L"1";
        const std::pair<const wchar_t*, int> fields[] = {{keys::kQty, txt::Quantity}, {keys::kPrice, txt::Price}};
        for (const auto& [name, column] : fields) {
            // This tests whether a figure could be read, not whether it is above 0: a missing
            // field yields a held 0 and passes. A row marked UNPRICED is excused for its price
            // only; its quantity must still be a number.
            if (storedFigure(row, name) || (name == keys::kPrice && unpriced))
                continue;
            const std::wstring field = FormatLanguageString(
                txt::OfRow, {GetLanguageString(column) + L" (" + name + L")", Trim(textOf(row, keys::kCode))});
            // The last argument shows the user an example of the number form expected.
            return FormatLanguageString(txt::IsNotNumberAs, {field, Trim(textOf(row, name)), L"2.5"});
        }
    }
    // Reached only when the quantities and prices have passed, so a figure that is not a number is
    // reported before a discount out of range.
    return StoredDiscountRefusal(rows, projectVars);
}

} // namespace quote
