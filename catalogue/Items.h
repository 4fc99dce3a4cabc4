#pragma once
// Catalogue items: the three name/value tables "objects", "catalog" and "elements", the import of
// a manufacturer's workbook into them, and the queries that find items, list the values of a
// property among matching items and load one item into a Vars.
//
// Every query reads the table named by db.currentTable, which must be one of the three item
// tables (any other name fails the query with a log line). Names, values and search texts are
// sent to SQLite as bound parameters, so an apostrophe or a quote in them is matched as it is.
// A selection text is a complete SELECT of objids written by the program itself (a tree leaf's
// query, a filter); it is inserted into the statement as it is.
//
// Pairs are a flat list name, value, name, value, ...; triples name, operator, value, ... A list
// whose length is not a multiple of two (three) fails the query.

#include "catalogue/CommonDb.h"
#include "core/ListText.h"
#include "core/Vars.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

// One connection point of a catalogue item (a row of solar_connections).
struct ConnectionSpec {
    float diameter = 0;
    std::wstring sex;
    std::wstring tipology;
};

// The largest unit price a workbook may give an item, in the price list's currency. The dearest
// item of the shipped price lists costs 8,200; no single part of a flue, solar, heating or air
// plant (a boiler, a collector, a cascade module, a metre of pipe) costs a million, so a price
// beyond it is a slip (digits typed twice, a code pasted into the price column). It is also where
// the quote's single-precision amounts stop holding cents (their step there is 0.06).
inline constexpr double kMaxItemPrice = 1000000.0;
// The most pieces a pack may hold (QTY_PACK). A quote bills whole packs in single precision, which
// counts whole pieces exactly only far below 16,777,216; no pack of a plant's parts holds a
// million.
inline constexpr double kMaxPackSize = 1000000.0;

// A number as a workbook stores it in a cell it holds as a number (ss:Type="Number"): an optional
// sign, digits with at most one point before the decimals (digits on at least one side of it), an
// optional exponent ("1.85E3"); read whole, in the C conventions whatever the locale. Refused
// (false): anything else, such as a comma, a thousands separator, blanks, hexadecimal ("0x8C"),
// "inf", "nan", and a number beyond the double range.
bool ReadWorkbookNumber(const std::wstring& text, double& value);
// True for the titles of the columns read only from number cells (PRICE, PRICE_CASC, QTY_PACK, with
// or without a unit, in any case).
bool IsNumberCellColumn(const std::wstring& title);

// True for "objects", "catalog" and "elements".
bool IsItemTable(const std::wstring& table);

// Creates the item table and its indexes index_<table> (objid) and index_VV<table>
// (varname, varvalue, id, objid) when missing (the indexes only when withIndexes). False for a name that is
// not an item table.
bool CreateItemTable(DbConnection& db, const std::wstring& table, bool withIndexes = true);

// Imports every sheet of the workbook at path into table as items: each data row is one item with
// the objid ++*objidCounter, the rows ID (the objid) and MANUFACTURER (manufacturer), then one row
// per column (NULL for an empty cell or the text "NULL"). A column title is "NAME" or
// "NAME [unit]"; values of a column with a unit are converted into internal units; plain numbers
// of other columns (names containing NAME and CODE excepted) below 1e6 are written short ("%g")
// when that keeps their value, otherwise their text is kept. Each item is stored whole or not at
// all. When sheetNames is given, the manufacturer and ",<sheet name>" per sheet are appended to it.
// Errors, each logged with "ERROR" and the workbook, sheet, spreadsheet row and column (see
// ImportErrorLines in catalogue/SpreadsheetReader.h): a value of a column with a unit that cannot be converted (a unit
// the catalogue does not know, or a value that is not a number or list of numbers), and an item whose rows cannot be
// stored (the item is left out and the rest of the workbook imported); a property named twice in one sheet's titles
// (the sheet is left out). False when any of them occurred, when the workbook cannot be read (message 87), the table is
// not an item table, or a column is titled ID or MANUFACTURER (the sheets before it stay imported). With deferIndexes a
// table made here gets no index_ tables yet (a build loads its rows faster and indexes them once, CreateItemTable
// after).
// Prices and pack sizes are checked before anything is stored, by the workbook's own cell type: a
// cell of a column PRICE, PRICE_CASC or QTY_PACK that is not empty must be a cell the workbook holds
// as a number, its text a number by ReadWorkbookNumber (a text cell, even "1850", is refused: "1.850"
// typed as text may mean 1850 or 1.85); a price from 0 to kMaxItemPrice, a pack size a whole count
// from 1 to kMaxPackSize. The first cell that is not (a text, a negative price, "0x8C", a pack of
// 2.5) is logged with its place and the workbook is refused whole (false, nothing of it imported,
// so a re-import keeps the catalogue it had); ImportRefusalForUser says it in the program's
// language.
bool ImportManufacturerDb(CommonDb& db, const std::wstring& path, int* objidCounter, const std::wstring& manufacturer,
                          const std::wstring& table, std::wstring* sheetNames, bool deferIndexes = false);

// Every row of item objid with a non-empty value set into vars (Vars::Set, in insertion order;
// vars is not cleared). False when the query fails.
bool LoadObjectVars(CommonDb& db, Vars& vars, int objid);
// Smallest objid of an item with that MANUFACTURER and NAME (an empty manufacturer means the one
// named by language text 1236); 0 when none or the query fails.
int FindObjid(CommonDb& db, const std::wstring& manufacturer, const std::wstring& name);
// Smallest objid of an item with that NAME; 0 when none or the query fails.
int FindObjidByName(CommonDb& db, const std::wstring& name);
// FindObjid, then LoadObjectVars; false when no item was found.
bool LoadObjectByName(CommonDb& db, Vars& vars, const std::wstring& manufacturer, const std::wstring& name);
// Loads the item of smallest objid having every (name, value) pair. False when none matches, the
// pairs are empty or the query fails.
bool LoadObjectByPairs(CommonDb& db, Vars& vars, const StringArray& pairs);
// The items having the (name, value) pair, read at once and keyed by the value of their property
// key (non-empty values only): byKey[k] holds what LoadObjectByPairs({name, value, key, k}) loads.
// False when the query fails.
bool LoadObjectsByKey(CommonDb& db, const std::wstring& name, const std::wstring& value, const std::wstring& key,
                      std::unordered_map<std::wstring, Vars>& byKey);
// The value of the property of item objid; "" when the item or the property is missing.
std::wstring GetObjectValue(CommonDb& db, const std::wstring& name, int objid);
// The items whose property name (as GetObjectValue reads it) is value; empty when none, when
// value is empty or when the query fails.
std::unordered_set<int> FindObjidsWithValue(CommonDb& db, const std::wstring& name, const std::wstring& value);

// Distinct values of property name among the items having every pair (no pairs: all items of the
// table). A pair with an empty value matches items where that property is NULL (an empty cell).
// out is emptied first.
bool GetDistinctValues(CommonDb& db, StringArray& out, const std::wstring& name, const StringArray& pairs);
// The same values each followed by "\n" ("" on failure); here an empty pair value matches the
// empty text, so it matches nothing.
std::wstring GetDistinctValuesText(CommonDb& db, const std::wstring& name, const StringArray& pairs);
// As GetDistinctValuesText's matching, the items further limited to the objids of selection.
bool GetDistinctValuesInQuery(CommonDb& db, StringArray& out, const std::wstring& selection, const std::wstring& name,
                              const StringArray& pairs);
std::wstring GetDistinctValuesTextInQuery(CommonDb& db, const std::wstring& selection, const std::wstring& name,
                                          const StringArray& pairs);
// As GetDistinctValuesInQuery with an operator per condition: one of =, ==, !=, <>, <, <=, >, >=,
// LIKE, NOT LIKE, GLOB (case and surrounding blanks ignored); any other operator fails the query.
// With <, <=, > or >= and a value that is a number, the values are compared as numbers
// (CAST(varvalue AS REAL)); otherwise as texts.
bool GetDistinctValuesOp(CommonDb& db, StringArray& out, const std::wstring& selection, const std::wstring& name,
                         const StringArray& triples);
// out emptied, then per language key the distinct values of name and of its language forms
// (name + "." + suffix) among the matching items, each followed by "\n": the key is "ID" for name
// itself and the suffix for a language form. When every value longer than one character is a
// list in parentheses, each key's text is made one line list of distinct items (CleanListArray).
bool GetDistinctLocalizedValues(CommonDb& db, Vars& out, const std::wstring& selection, const std::wstring& name,
                                const StringArray& pairs);
// Every item with SHOW_DLGPREV "1" whose property names[i] contains texts[i] (ASCII case ignored;
// the text is matched literally; empty texts are not conditions), one Vars per item in objid
// order holding all its rows (empty values included). results emptied first. False when an array
// is missing, the sizes differ, the query fails or no item matches.
bool SearchObjects(CommonDb& db, VarsArray& results, const StringArray* names, const StringArray* texts);

// A number text for storage: the value written short ("%g") when that reads back as the same
// double value, else the text unchanged (nothing is rounded away).
std::wstring ShortNumberText(const std::wstring& text, double value);
