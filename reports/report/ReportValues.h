#pragma once
// Values as a report shows them: in the report's language and in words where a variable holds a
// code.

#include "core/Money.h"

#include <string>

class Vars;

// Every variable NAME of vars for which vars holds "NAME." + the language code (NAME.ENG) with a
// non-empty value takes that value: item names and descriptions in the language of the report.
// Nothing changes in Italian, the catalogue's own language.
void LocalizeReportVars(Vars& vars);

// Every variable whose coded value the table of catalogue codes in words names (CodeInWords,
// Data/Relaz_Calc/ValueTexts.xml) takes those words instead ("BOILERS_B" becomes the words the
// catalogue's language table gives). A missing or unreadable file changes nothing.
void ApplyValueTexts(Vars& vars);

// text with every "@NAME@" replaced by the value of NAME in vars (Get without adding; an unknown
// name is replaced by nothing). Used for language texts that name values; a text is never a
// format.
std::wstring FillNamedValues(const std::wstring& text, const Vars& vars);

// value rounded to decimals as the report's language writes numbers: its decimal separator and its
// thousands separator between groups of three digits (language texts 26048 and 26049; "." and no
// grouping when the language gives no single character).
std::wstring FormatReportNumber(double value, int decimals);
// An amount with two decimals as the report's language writes it ("1.381.767,60" in Italian),
// exactly to the cent at any size.
std::wstring FormatReportAmount(money::Cents amount);
// A percent as every document of the quote states it (quote::PercentText: at least one and at
// most two decimals, rounded half away from zero, "12,55", "10,0") in the report's language.
std::wstring FormatReportPercent(const money::Decimal& percent);

// A quantity as a report prints it, exactly as the quote holds it: whole numbers without
// decimals, others with the decimals they have, at most 9 as the quote window shows them (2 gives
// "2", 1234.56 "1.234,56" in Italian and "1234.56" in English, 1234567 "1.234.567") unless
// decimals (0 to 9) fixes them (rounded half away from zero); never with an exponent; the
// language's separators as in FormatReportNumber.
std::wstring FormatReportQuantity(const money::Decimal& value, int decimals = -1);

// A priced offer row made ready for its template, in place: QTY as a quantity (quote::RowQuantity,
// with the row's QTY_NDEC decimals when it holds them; an empty QTY stays empty),
// PRICE (to the cent) and the amount TPRICE (quote::RowListAmount: the row's own, else quantity
// times price) as amounts with two decimals; DISCOUNT the discount the row is billed with
// (quote::RowDiscount, as FormatReportPercent writes it;
// empty when there is none; a negative one, a price raised by the price list's change VARIAZ or by
// a surcharge typed as a negative discount, as a surcharge: language text 32767 with the rise,
// "maggiorazione 10,0") and TPRICE_VAR the amount after it (quote::RowNetAmount: the row's own,
// else the amount less the discount), two decimals; a DISCOUNT or VARIAZ that is not a plain number
// (a group row's RTF) stays as it is; the item's texts in the report's language
// (LocalizeReportVars; an item without DESC.ENG but with NAME.ENG is described by NAME.ENG in
// English). A price or quantity that is no number counts as 0. Returns the amount after the row's
// discount in cents, the figure the offer's totals add up. Both offer routes (the quote window's
// print and the unattended offer of an offer document) write their rows through it.
money::Cents PrepareOfferRow(Vars& row);

// The date of issue of a document, today's date as the reports write dates ("dd/mm/yyyy").
std::wstring IssueDate();
