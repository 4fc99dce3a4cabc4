#pragma once
// The totals of a priced quote as the quote window makes them and every document that states the
// quote repeats them: each row's discount and discounted amount, the sum of those amounts and the
// three cascade discounts applied to it in turn. One rule, so that the window, the sheets, the
// printed offers and the quote files agree to the cent at any size.
//
// Amounts are whole cents (core/Money.h): a unit price is taken to the cent, a row's amount is its
// quantity times that price rounded to the cent, a discount takes off its share of an amount
// rounded to the cent, and sums add those cents. Every amount the quote stores (TPRICE,
// TPRICE_VAR, TP_LIST, TOTAL) is written with two decimals and read back exactly.

#include "core/Money.h"
#include "core/Vars.h"

#include <array>

namespace quote
{

// A discount is a share of the price taken off it, up to all of it; a negative discount raises the
// price instead, a surcharge, up to doubling it. In percent.
constexpr double kLeastDiscount = -100.0;
constexpr double kGreatestDiscount = 100.0;

// The discount of a row in percent: minus VARIAZ (a price change in percent) when VARIAZ is a
// number other than 0, else DISCOUNT; 0 when neither is a number. Read exactly as written, without
// adding anything to the row.
money::Decimal RowDiscount(const Vars& row);

// The row's unit price to the cent: its PRICE (its leading number, as Vars::GetFloat reads it; 0
// without one), rounded to the cent.
money::Cents RowUnitPrice(const Vars& row);

// The row's amount before its discount: its TPRICE when it holds one (not empty), else QTY x its
// unit price rounded to the cent.
money::Cents RowListAmount(const Vars& row);

// The row's discounted amount: its TPRICE_VAR when it holds one (not empty); otherwise its amount
// (RowListAmount) less its discount (money::AfterDiscount).
money::Cents RowNetAmount(const Vars& row);

// The cascade: DISC1 of the rows' sum s, then DISC2 of what is left, then DISC3 of what is left,
// each taken to the cent by money::AfterDiscount (a negative one adds its share, a surcharge).
struct CascadeTotals {
    money::Cents rows = 0;                   // s, the sum of the rows' discounted amounts (TP_LIST)
    std::array<money::Decimal, 3> percent{}; // DISC1, DISC2, DISC3
    std::array<money::Cents, 3> after{};     // the total after each discount
    money::Cents total = 0;                  // after the three (TOTAL)
    bool Discounted() const { return !percent[0].IsZero() || !percent[1].IsZero() || !percent[2].IsZero(); }
    // What discount i (0..2) takes off: positive for a discount, negative for a surcharge. The
    // lines before - after, so the rows, the lines and the total add up to the cent.
    money::Cents Taken(size_t i) const { return (i == 0 ? rows : after[i - 1]) - after[i]; }
};
CascadeTotals ApplyCascadeDiscounts(money::Cents rowsTotal, const std::array<money::Decimal, 3>& percent);

// The cascade discounts DISC1..3 of projectVars as the window stores them: each its leading number
// rounded to one decimal, 0 when missing.
std::array<money::Decimal, 3> CascadePercents(const Vars& projectVars);

// The totals of rows with the cascade discounts of projectVars (CascadePercents): rows is the sum
// of RowNetAmount over the rows.
CascadeTotals QuoteTotalsOf(const VarsArray& rows, const Vars& projectVars);

// Whether a discount percent lies within kLeastDiscount..kGreatestDiscount.
bool DiscountInRange(double percent);

// The first discount the quote holds outside kLeastDiscount..kGreatestDiscount, in the order the
// window shows them (a row's DISCOUNT, row by row, then the cascade DISC1..3 of projectVars), as the
// quote window refuses one typed: "<field>: a discount is from -100 % (a surcharge) to 100 %, not
// 150 %" in the program's language, the field named as the window names it ("Sconto della riga
// «C-1»", "Sconto 1"). A row whose VARIAZ is a number other than 0 bills the price list's change
// instead of its DISCOUNT: its DISCOUNT is not read. "" when every discount lies within the range
// (a missing one is 0; a negative one down to -100 is a surcharge).
std::wstring StoredDiscountRefusal(const VarsArray& rows, const Vars& projectVars);

} // namespace quote
