#pragma once
// The quote as a spreadsheet (Office Open XML, ".xlsx"): the table of the quote window that a
// spreadsheet program opens as a sheet, every quantity, price, amount and discount a number cell;
// a quantity is shown with the decimals the window shows it with ("#,##0.00" for 12.35), a discount
// with two ("0.00": 33.33 as billed, 10.00).
//
// Layout of the one sheet: row 1 the project (code and description) with the date of issue, row 2
// empty, row 3 the column heads (code, manufacturer, description, unit, quantity, price, list
// amount, discount %, amount), then the quote's groups, each a bold row with its list amount,
// discount and amount followed by its item rows (groupsOnly: the group rows alone), then the total
// of the rows, the three cascade discounts, each with its percent (a negative one written as the
// surcharge it is, "maggiorazione 5,0") and the amount it takes off (negative; a surcharge's
// positive), and the total after them, as the window works them out (quote::QuoteTotalsOf): the
// amount column adds up to the cent. Each label stands right-aligned beside its figures so it reads
// whole, and every column is wide enough for its figures and for a surcharge's words. The sheet
// prints one page wide (landscape A4, as many pages down as the rows need, the column heads on
// every page).

#include <string>

namespace quoteui
{

class QuoteModel;

// Writes the sheet of model (as last filled) at path, replacing an earlier file only once the new
// one is whole. False, with the cause in error (may be null), when it cannot be written.
bool WriteQuoteSheet(QuoteModel& model, bool groupsOnly, const std::wstring& path, std::wstring* error = nullptr);

} // namespace quoteui
