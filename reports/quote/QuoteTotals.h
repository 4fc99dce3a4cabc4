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
// A discount (a row's, a group's, each cascade discount) is kept, billed and printed with up to
// two decimals: 12.55 % is billed as 12.55 % and printed "12,55" wherever the quote is stated.
constexpr int kDiscountDecimals = 2;

// A percent as every document of the quote states it, in the C form: with at least one and at most
// kDiscountDecimals decimals, rounded half away from zero ("12.55", "0.04", "10.0", "-2.25").
std::wstring PercentText(const money::Decimal& percent);

// The discount of a row in percent: minus VARIAZ (a price change in percent) when VARIAZ is a
// number other than 0, else DISCOUNT; 0 when neither is a number. Read as written, rounded to
// kDiscountDecimals (a file edited by hand to "12.555" is billed, and shown, as 12.56), without
// adding anything to the row.
money::Decimal RowDiscount(const Vars& row);

// A quote row's figures as the project file writes them: '.' before the decimals, the C form
// (money::ReadDecimal). The quantity QTY: the number, 0 when QTY is not one (StoredFigureRefusal
// names such a row before anything is billed).
money::Decimal RowQuantity(const Vars& row);

// The row's unit price to the cent: its PRICE read as RowQuantity reads QTY (0 when it is not a
// number), rounded to the cent.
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
// rounded to kDiscountDecimals (a file written with one decimal, "7.8", is read as it stands), 0
// when missing.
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

// The first figure of a saved quote that is not written as the project file writes numbers, in
// the order the window shows them: a row's QTY that is not a number in the C form ("2,5" is not;
// "2.5" is), or its PRICE (an empty PRICE is a part without a price, listed at 0, and so is any
// PRICE of a row the price list gave none, marked UNPRICED). The sentence names the row (its code),
// the field by the window's column and its key, and the text as it stands, in the program's
// language: "Quantità (QTY) della riga «C-1»: «2,5» non è un numero come lo scrive il file del
// progetto, con il punto prima dei decimali (2.5)". Then StoredDiscountRefusal. "" when every figure
// is one to bill.
std::wstring StoredFigureRefusal(const VarsArray& rows, const Vars& projectVars);

} // namespace quote
