#pragma once
// Completion of a generated quote: design rows, merges, pricing from the price list, whole packs,
// ordering by group, the plant's component quotes and the manual rows. Each step is a function of
// its own so that it can be checked alone; CompleteQuote runs them in order.
//
// Quantities are read exactly as written (money::LeadingDecimal: their leading number, 0 without
// one), summed and raised to whole packs exactly, and written in full, never with an exponent.
// Texts are compared exactly and case-sensitively; LEVEL1 texts ordinally, character code by
// character code.

#include "core/Vars.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CommonDb;
class SolarDoc;
class TovraDoc;
struct RunContext;

namespace quote
{

// The design sub-projects whose elements become rows: designSubProject when given; otherwise
// document's sub-projects named "#1524", or when it has none those named "#1523"; none without a
// document.
std::vector<SolarDoc*> DesignSubProjects(SolarDoc* designSubProject, const TovraDoc* document);
// One row (NAME, MANUFACTURER of the design object, QTY "1", ORIGIN_PREV "AUTO_CONFDRAW") per
// placed item of each design sub-project, in item order; dimension lines (OBJ_TYPE "QUOTE") and
// items without a design object give none.
void AddDesignRows(VarsArray& rows, const std::vector<SolarDoc*>& designSubProjects);

// A design laid out from placed items of a sub-project (the flue assembly made from its base,
// chimneys, terminal and connection pipes) is made of the parts those items stand for: its
// elements are quoted, and the rules quote the items it replaces no more, so that every part is
// billed once. The design keeps which items it replaces in its project variables: DRAWN_FROM, the
// name of their sub-project, and DRAWN_ITEMS, their ids in parentheses ("(1,2,4)").
void SetDrawnItems(SolarDoc& design, const SolarDoc& source, const std::vector<int32_t>& itemIds);
void ClearDrawnItems(SolarDoc& design);
// The ids of sub's placed items that the designs replace: those listed by a design drawn from sub
// (its DRAWN_FROM is sub's name and it belongs to sub's project) that holds at least one element.
std::set<int32_t> DrawnItems(const SolarDoc& sub, const std::vector<SolarDoc*>& designs);

// Joins rows that agree on every key field: for each row in order, every later row with the same
// key texts is removed and its quantity added to the earlier row's (QTY the exact sum with six
// decimals, QuantityText in QuoteRules.h: "2.5" and "1" give "3.500000"); the earlier
// row keeps its other fields. A failed row's QTY_ERROR passes to the row it is merged into, so the
// mark is never lost.
void MergeRows(VarsArray& rows, const std::vector<std::wstring>& keys);

// Prices every row from the price list (table "catalog"): the item with the row's MANUFACTURER and
// lookup name (NAME_DBCATALOG, or NAME when that is empty) has all its variables written into the
// row; a row without such an item gets CODE = lookup name, DESC = lookup name with doubled double
// quotes made single, QTY_PACK "1". A row the price list gives no price for (no item, or an item
// without a PRICE) is marked UNPRICED "1". The current table is "objects" afterwards.
void PriceRows(CommonDb& db, VarsArray& rows);

// Raises quantities to whole packs: for a row with a QTY_PACK, a pack size not above 0 becomes 1
// (QTY_PACK "1"); a non-zero quantity becomes ceil(qty / pack) x pack, exactly, written with the
// decimals it has (16,777,217 in packs of 1 stays "16777217", 7 in packs of 2.5 is "7.5"). Rows
// without QTY_PACK keep their quantity.
void ApplyPacks(VarsArray& rows);

// Inserts row into quote, ordered by LEVEL1 (ordinal) and then ID (unsigned integer, 0 when
// missing): before the first row whose LEVEL1 is greater, or equal with a greater ID; appended
// otherwise, so equal rows keep the order of insertion.
void InsertOrdered(VarsArray& quote, const Vars& row);

// The plant's level replacement: for each row, by index, whose LEVEL1 has a non-null entry in
// replacements (a pointer to a component sub-project's quote rows, a VarsArray), the quote's rows
// of that LEVEL1 are replaced, at the place of the first, by copies of the component's rows
// without a LEVEL1 of their own (given that LEVEL1); copies of the component rows that carry a
// LEVEL1 of their own are put after the first run of rows of that LEVEL1, or appended. Each entry
// used is set to null. The component's own rows are never changed or removed.
void SpliceLevelReplacements(VarsArray& quote, std::map<std::wstring, void*>& replacements);

// The whole completion of one generation run on sub: design rows added to generated, the merges,
// pricing, packs, ordering into sub.quoteRows (emptied first), level replacement, manual rows
// appended, father parsers deleted (SolarDoc::CacheQuoteKeys) and the duration logged from
// startTick (TickCount()). The price list is context's catalogue, the design sub-projects those of
// context's document.
void CompleteQuote(SolarDoc& sub, const RunContext& context, VarsArray generated, const VarsArray& manualRows,
                   SolarDoc* designSubProject, uint32_t startTick);

} // namespace quote
