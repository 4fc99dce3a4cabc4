#pragma once
// The totals of a priced quote as the quote window makes them and every document that states the
// quote repeats them: each row's discount and discounted amount, the sum of those amounts and the
// three cascade discounts applied to it in turn. One rule, so that the window, the spreadsheet and
// the printed offers agree to the cent.
//
// Amounts are single-precision, as the window holds them; every amount the quote stores passes
// through its two-decimal text (TPRICE, TPRICE_VAR, TP_LIST, TOTAL) and is read back from it.

#include "core/Vars.h"

#include <array>

namespace quote
{

// A discount is a share of the price taken off it: from nothing to all of it, in percent. A price
// raised instead (a surcharge) comes only from the price list's price change (VARIAZ), never from a
// discount typed in the quote window.
constexpr double kLeastDiscount = 0.0;
constexpr double kGreatestDiscount = 100.0;

// The discount of a row in percent: minus VARIAZ (a price change in percent) when VARIAZ is a
// number other than 0, else DISCOUNT; 0 when neither is a number. Reads without adding.
float RowDiscount(const Vars& row);

// The row's discounted amount: its TPRICE_VAR when it holds one (not empty); otherwise its amount
// (TPRICE when not empty, else QTY x PRICE) less its discount, (1 - d / 100) x amount, in cents.
float RowNetAmount(const Vars& row);

// The cascade: DISC1 of the rows' sum s, then DISC2 of what is left, then DISC3 of what is left.
struct CascadeTotals {
    float rows = 0;                 // s, the sum of the rows' discounted amounts (TP_LIST)
    std::array<float, 3> percent{}; // DISC1, DISC2, DISC3
    std::array<float, 3> after{};   // the total after each discount
    float total = 0;                // after the three (TOTAL)
    bool Discounted() const { return percent[0] != 0.0f || percent[1] != 0.0f || percent[2] != 0.0f; }
};
CascadeTotals ApplyCascadeDiscounts(float rowsTotal, const std::array<float, 3>& percent);

// The totals of rows with the cascade discounts DISC1..3 of projectVars (percent with one decimal,
// 0 when missing): rows is the sum of RowNetAmount over the rows; rows, after and total are then
// rounded to two decimals, as the window stores TP_LIST and TOTAL.
CascadeTotals QuoteTotalsOf(const VarsArray& rows, const Vars& projectVars);

// The first discount the quote holds outside kLeastDiscount..kGreatestDiscount, in the order the
// window shows them (a row's DISCOUNT, row by row, then the cascade DISC1..3 of projectVars), as the
// quote window refuses one typed: "<field>: a discount is from 0 to 100 %, not 150 %" in the
// program's language, the field named as the window names it ("Sconto della riga «C-1»",
// "Sconto 1"). A row whose VARIAZ is a number other than 0 bills the price list's change instead of
// its DISCOUNT (a surcharge when the price is raised): its DISCOUNT is not read. "" when every
// discount lies within the range (a missing one is 0).
std::wstring StoredDiscountRefusal(const VarsArray& rows, const Vars& projectVars);

} // namespace quote
