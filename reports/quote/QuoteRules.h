#pragma once
// Quote rows and quote rules.
//
// A quote is an ordered array of rows (VarsArray), one Vars per row. Generation writes NAME,
// MANUFACTURER, QTY (QuantityText), NAME_DBCATALOG and ORIGIN_PREV; pricing adds CODE, DESC, QTY_PACK,
// LEVEL1, ID, PRICE and every other variable of the price-list item. Rows the user added carry
// ORIGIN_PREV "MANUAL" and survive every regeneration; every other row is rebuilt.
//
// A quote rule is a catalogue object of the table "objects" whose GROUP is the rule group (for
// instance "OFFER_DESIGN") and whose ID is its own objid. QuoteRule holds the rule variables the
// generation reads; the helpers below decide the textual switches of a rule exactly as the rules
// are written in the catalogue.

#include "core/Money.h"
#include "core/Vars.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quote
{

// Values of ORIGIN_PREV.
inline constexpr const wchar_t* kOriginAuto = L"AUTO";
inline constexpr const wchar_t* kOriginDesign = L"AUTO_CONFDRAW";
inline constexpr const wchar_t* kOriginManual = L"MANUAL";

// The decimals a generated quantity is stored with.
inline constexpr int kQuantityDecimals = 6;
// A generated or merged quantity as a quote row stores it: in full, with kQuantityDecimals
// decimals (rounded half away from zero) and no exponent ("12.350000", "16777217.000000"), read
// back exactly (money::LeadingDecimal). A quantity worked out by a rule's formula (a double) is
// first taken to 15 significant digits, what a double holds of a figure made of decimals, so
// that 12.35 x 3 is 37.05, not 37.050000000000004.
std::wstring QuantityText(const money::Decimal& value);
std::wstring QuantityText(double value);

// The field that marks a row whose quantity formula failed: it holds the parser's message. Such a
// row keeps QTY 0 (its quantity is unknown, never borrowed from another row).
inline constexpr const wchar_t* kQtyErrorField = L"QTY_ERROR";

// The field that marks a row the price list gives no price for (no item of its name, or an item
// without a PRICE): "1". The row is listed priced 0 and named as unpriced wherever the quote is
// shown; the mark is the row's own, so it is kept when an offer table writes the 0 into PRICE.
inline constexpr const wchar_t* kUnpricedField = L"UNPRICED";

// True for a row without a usable price: its PRICE missing or not a number, or marked UNPRICED and
// still priced 0 (a price typed for it ends the mark's effect).
bool IsUnpriced(const Vars& row);
// A part as the user is told of it: its NAME, and its CODE in parentheses when the code is another
// text.
std::wstring PartLabel(const Vars& row);

// The value of the first variable called name (case ignored) without adding it when missing
// (Vars::Get would append it); "" when there is none.
std::wstring ValueOf(const Vars& vars, const std::wstring& name);

// True when ORIGIN_PREV is exactly "MANUAL" (other spellings are generated rows).
bool IsManualRow(const Vars& row);
// Copies of the manual rows of rows, in their order.
VarsArray TakeManualRows(const VarsArray& rows);

// ENABLE_PREV after trimming blanks is one of "falso", "false", "off", "0", "FALSO", "FALSE",
// "OFF" (exactly these spellings): the rule computes its value but produces no row.
bool IsRuleDisabled(const std::wstring& enablePrev);
// CALCULATION_TYPE, trimmed and upper-cased, contains "SUM": the rule's value is the sum of its
// quantities; otherwise it is the last quantity computed.
bool IsSumCalculation(const std::wstring& calculationType);

// The variables of one rule as the generation reads them.
struct QuoteRule {
    std::wstring name;
    std::wstring manufacturer;
    std::wstring fatherManufacturer; // F_MANUFACTURER
    std::wstring fatherSolarType;    // F_SOLAR_TYPE
    std::wstring fatherGroup;        // F_GROUP ("PROJECT": the project is the last father)
    std::wstring sonSolarType;       // S_SOLAR_TYPE
    std::wstring sonGroup;           // S_GROUP
    std::wstring fatherSelectVar;    // F_SELECT_VAR
    std::wstring sonSelectVar;       // S_SELECT_VAR
    std::wstring condition;          // CONDITION_SELECT
    std::wstring fatherCodeSelect;   // F_CODE_SELECT_VAR
    std::wstring sonCodeSelect;      // S_CODE_SELECT_VAR
    std::wstring quantity;           // QTY_VAR
    bool disabled = false;           // ENABLE_PREV
    bool sum = false;                // CALCULATION_TYPE

    static QuoteRule FromVars(const Vars& ruleVars);

    // With neither S_GROUP nor S_SOLAR_TYPE the rule's one subject per father is the father.
    bool HasSons() const { return !sonGroup.empty() || !sonSolarType.empty(); }
    // F_GROUP "PROJECT", no F_SOLAR_TYPE, S_GROUP, S_SOLAR_TYPE, CONDITION_SELECT and a QTY_VAR:
    // the rule only computes a value for the rules after it.
    bool IsQuantityOnly() const;
    // Both selection lists in parentheses with different item counts: a rule with sons then yields
    // nothing for any father.
    bool SelectionListsDiffer() const;
    // Code selection is on when both F_CODE_SELECT_VAR and S_CODE_SELECT_VAR are given.
    bool HasCodeSelection() const { return !fatherCodeSelect.empty() && !sonCodeSelect.empty(); }
};

// The SELECT of the objids whose SOLAR_TYPE is solarType or holds it in double quotes ("A" in
// ("A","B")). The text goes in as properly quoted literals, and '%', '_' and '\' of it are matched
// literally, so any catalogue text is safe here.
std::wstring SonSolarTypeSelection(const std::wstring& solarType);

// Code selection, first half: the candidates with an amount above 0, largest first (the earlier
// one first on ties), as indexes into amounts; smallestPiece receives the smallest amount above 0
// that is below 10000 (10000 when there is none).
std::vector<size_t> OrderCodeCandidates(const std::vector<double>& amounts, double* smallestPiece);
// Code selection, second half: the pieces chosen to cover requirement out of the ordered amounts
// (a1 >= a2 >= ... > 0), as positions into orderedAmounts, a piece repeated as often as it is
// chosen. Few, large pieces are preferred: a piece that covers the requirement alone is chosen
// when the next smaller one does not; otherwise it is chosen and the rest covered the same way
// (with exactly two sizes the larger only when the rest is at least the smallest piece). Nothing
// for a requirement not above 0. At most kMaxCodePieces pieces are chosen, and the fill stops when
// a piece no longer changes the rest (a requirement far beyond the pieces' precision).
inline constexpr size_t kMaxCodePieces = 10000;
std::vector<size_t> ChooseCodePieces(double requirement, const std::vector<double>& orderedAmounts, double smallestPiece);

} // namespace quote
