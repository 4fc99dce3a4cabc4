#include "catalogue/Items.h"

#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Towns.h"
#include "catalogue/Units.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/texts/Generico.h"
#include "core/texts/PackSizeIsNotNumber.h"
#include "core/texts/PackSizeIsNotNumberCell.h"
#include "core/texts/PackSizeIsNotWhole.h"
#include "core/texts/PriceIsAboveMore.h"
#include "core/texts/PriceIsNegative.h"
#include "core/texts/PriceIsNotNumber.h"
#include "core/texts/PriceIsNotNumberCell.h"
#include "core/texts/SheetRowColumnNothing.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <fmt/xchar.h>
#include <unordered_set>

namespace
{

// The statement text with its bound values.
struct Statement {
    std::wstring sql;
    std::vector<DbValue> params;
};

// The current table when it is an item table; the table name goes into statements as text, so
// nothing else may pass.
bool itemTable(const CommonDb& db, std::wstring& table)
{
    table = db.currentTable;
    if (IsItemTable(table))
        return true;
    WriteLog(L"ERROR catalogue query on table '{}' : not an item table", table);
    return false;
}

std::wstring objidText(int objid)
{
    return fmt::format(L"{}", objid);
}

// The operator as written into the statement, or "" when it is not one we accept.
std::wstring checkedOperator(const std::wstring& op)
{
    static const wchar_t* const allowed[] = {L"=", L"==", L"!=",   L"<>",       L"<",   L"<=",
                                             L">", L">=", L"LIKE", L"NOT LIKE", L"GLOB"};
    const std::wstring t = ToUpper(Trim(op));
    for (const wchar_t* a : allowed)
        if (t == a)
            return t;
    return std::wstring();
}

enum class EmptyValue { IsNull, EmptyText };

// "SELECT DISTINCT(objid) ..." conditions joined by " INTERSECT " (the objids matching every
// condition). width 2: pairs; width 3: triples. False for a malformed list or operator.
bool conditions(const std::wstring& table, const StringArray& list, int width, EmptyValue empty, Statement& out)
{
    if (list.size() % static_cast<size_t>(width) != 0) {
        WriteLog(L"ERROR catalogue query : {} condition texts are not whole conditions", static_cast<int>(list.size()));
        return false;
    }
    // Equality pairs one of which is the item's NAME: the few items of that name are read and
    // each of the other pairs looked up in the (objid, varname) key, instead of collecting every
    // item of each pair (a GROUP has hundreds) and intersecting the lists. The same objids.
    if (width == 2 && list.size() >= 4) {
        size_t byName = list.size();
        bool equalities = true;
        for (size_t i = 0; i < list.size(); i += 2) {
            if (list[i + 1].empty() && empty == EmptyValue::IsNull)
                equalities = false;
            if (byName == list.size() && list[i] == L"NAME")
                byName = i;
        }
        if (equalities && byName < list.size()) {
            out.sql += L"SELECT DISTINCT(t0.objid) FROM " + table + L" t0";
            int joined = 0;
            for (size_t i = 0; i < list.size(); i += 2) {
                if (i == byName)
                    continue;
                const std::wstring t = fmt::format(L"t{}", ++joined);
                out.sql += L" JOIN " + table + L" " + t + L" ON " + t + L".objid=t0.objid AND " + t + L".varname=? AND " +
                           t + L".varvalue=?";
                out.params.emplace_back(list[i]);
                out.params.emplace_back(list[i + 1]);
            }
            out.sql += L" WHERE t0.varname=? AND t0.varvalue=?";
            out.params.emplace_back(list[byName]);
            out.params.emplace_back(list[byName + 1]);
            return true;
        }
    }
    for (size_t i = 0; i < list.size(); i += static_cast<size_t>(width)) {
        if (i > 0)
            out.sql += L" INTERSECT ";
        const std::wstring& name = list[i];
        const std::wstring& value = list[i + static_cast<size_t>(width) - 1];
        out.sql += L"SELECT DISTINCT(objid) FROM " + table + L" WHERE varname=? AND ";
        out.params.emplace_back(name);
        if (width == 3) {
            const std::wstring op = checkedOperator(list[i + 1]);
            if (op.empty()) {
                WriteLog(L"ERROR catalogue query : unknown operator '{}'", list[i + 1].c_str());
                return false;
            }
            // Ordering by text puts "10" before "9": numbers are compared as numbers.
            const bool ordering = op == L"<" || op == L"<=" || op == L">" || op == L">=";
            if (ordering && !value.empty() && IsNumber(value))
                out.sql += L"CAST(varvalue AS REAL) " + op + L" CAST(? AS REAL)";
            else
                out.sql += L"varvalue " + op + L" ?";
            out.params.emplace_back(value);
        } else if (value.empty() && empty == EmptyValue::IsNull) {
            out.sql += L"varvalue ISNULL";
        } else {
            out.sql += L"varvalue=?";
            out.params.emplace_back(value);
        }
    }
    return true;
}

// The objid part of a distinct-value query: " AND objid IN (conditions [INTERSECT selection])",
// or nothing when there is neither.
bool objidFilter(const std::wstring& table, const std::wstring* selection, const StringArray& list, int width,
                 EmptyValue empty, Statement& out)
{
    Statement inner;
    if (!conditions(table, list, width, empty, inner))
        return false;
    if (selection) {
        if (!inner.sql.empty())
            inner.sql += L" INTERSECT ";
        inner.sql += *selection;
    }
    if (inner.sql.empty())
        return true;
    out.sql += L" AND objid IN (" + inner.sql + L")";
    out.params.insert(out.params.end(), inner.params.begin(), inner.params.end());
    return true;
}

bool distinctValues(CommonDb& db, DbResult& result, const std::wstring* selection, const std::wstring& name,
                    const StringArray& list, int width, EmptyValue empty)
{
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    Statement st;
    st.sql = L"SELECT DISTINCT (varvalue) FROM " + table + L" WHERE varname=?";
    st.params.emplace_back(name);
    if (!objidFilter(table, selection, list, width, empty, st))
        return false;
    st.sql += L" ORDER BY objid";
    return result.QueryBound(st.sql, st.params);
}

void columnValues(DbResult& result, StringArray& out)
{
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow)
        out.push_back(result.GetValue(0));
}

std::wstring linesOf(DbResult& result)
{
    std::wstring text;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow)
        text += result.GetValue(0) + L"\n";
    return text;
}

int firstObjid(DbResult& result)
{
    if (result.rowCount < 1)
        return 0;
    result.currentRow = 0;
    return ReadLeadingInt(result.GetValue(0));
}

// LIKE pattern matching text anywhere, with its own '%', '_' and '\' taken literally.
std::wstring containsPattern(const std::wstring& text)
{
    std::wstring out = L"%";
    for (wchar_t c : text) {
        if (c == L'%' || c == L'_' || c == L'\\')
            out += L'\\';
        out += c;
    }
    return out + L"%";
}

} // namespace

bool IsItemTable(const std::wstring& table)
{
    return table == L"objects" || table == L"catalog" || table == L"elements";
}

bool CreateItemTable(DbConnection& db, const std::wstring& table, bool withIndexes)
{
    if (!IsItemTable(table))
        return false;
    const bool created = db.ExecText(L"CREATE TABLE IF NOT EXISTS " + table +
                                     L" (id INTEGER PRIMARY KEY NOT NULL, objid INTEGER NOT NULL, varname TEXT NOT "
                                     L"NULL, varvalue TEXT, UNIQUE(objid,varname))");
    if (!withIndexes)
        return created;
    db.ExecText(L"CREATE INDEX IF NOT EXISTS index_" + table + L" ON " + table + L"(objid)");
    // A project's items are found by the objid of the rows of a name and value: with the objid in
    // the index, such a query reads the index alone, not a row of the table per match. The id
    // before it keeps the rows of one name and value in the table's order (the rowid's, which an
    // index ends with anyway), so queries without ORDER BY give their rows in the same order.
    db.ExecText(L"CREATE INDEX IF NOT EXISTS index_VV" + table + L" ON " + table + L"(varname,varvalue,id,objid)");
    return created;
}

std::wstring ShortNumberText(const std::wstring& text, double value)
{
    // "%g": six significant digits, trailing zeros dropped (to_chars gives printf's digits).
    const std::wstring shortText = FormatDoubleG(static_cast<double>(static_cast<float>(value)), 6);
    if (std::wcstod(shortText.c_str(), nullptr) == value)
        return shortText;
    return text;
}

namespace
{

// Property name and unit of a column title "NAME [unit] ...".
void splitTitle(const std::wstring& title, std::wstring& name, std::wstring& unit)
{
    const size_t blank = title.find(L' ');
    name = ToUpper(title.substr(0, blank));
    unit.clear();
    if (blank == std::wstring::npos)
        return;
    size_t start = title.find_first_not_of(L' ', blank);
    if (start == std::wstring::npos)
        return;
    const size_t end = title.find(L' ', start);
    unit = title.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const size_t first = unit.find_first_not_of(L"[ ");
    unit = first == std::wstring::npos ? std::wstring() : unit.substr(first);
    const size_t last = unit.find_last_not_of(L"] ");
    unit = last == std::wstring::npos ? std::wstring() : unit.substr(0, last + 1);
}

// True when every item of a value of a column with a unit ("24", "(80,100)", "1;2") is wholly a
// number: the conversion would read anything else as 0.
bool numbersOnly(const std::wstring& text)
{
    std::wstring body = Trim(text);
    if (!body.empty() && body.front() == L'(') {
        if (body.back() != L')')
            return false;
        body = body.substr(1, body.size() - 2);
    }
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = body.find_first_of(L",;", start);
        const std::wstring item =
            Trim(body.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        wchar_t* stop = nullptr;
        const double value = std::wcstod(item.c_str(), &stop);
        if (item.empty() || !stop || *stop != L'\0' || !std::isfinite(value))
            return false;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return true;
}

// The value stored for one cell (NULL for an empty cell and the text "NULL"). False, with the
// reason, for a value of a column with a unit that cannot be converted.
bool cellValue(const std::wstring& cell, const std::wstring& name, const std::wstring& unit, DbValue& out,
               std::wstring& reason)
{
    std::wstring text = UnescapeLineBreaks(cell);
    if (text.empty() || text == L"NULL") {
        out = DbValue::Null();
        return true;
    }
    if (!unit.empty()) {
        std::wstring converted;
        StringArray unitNames;
        SplitList(L"(" + unit + L")", L",;)", false, unitNames);
        for (const std::wstring& unitName : unitNames) {
            if (!FindUnit(Trim(unitName))) {
                reason =
                    L"the unit '" + Trim(unitName) + L"' of the value '" + text + L"' is not in the catalogue's units";
                return false;
            }
        }
        if (!numbersOnly(text) || !ConvertToInternalUnits(converted, text, unit)) {
            reason = L"the value '" + text + L"' cannot be converted from '" + unit + L"'";
            return false;
        }
        out = DbValue(converted);
        return true;
    }
    if (name.find(L"NAME") == std::wstring::npos && name != L"CODE" && IsNumber(text)) {
        wchar_t* end = nullptr;
        const double value = std::wcstod(text.c_str(), &end);
        // Only a text that is wholly one number is rewritten ("1-2" passes IsNumber).
        if (end && *end == L'\0' && end != text.c_str() && static_cast<float>(value) < 1000000.0f) {
            out = DbValue(ShortNumberText(text, value));
            return true;
        }
    }
    out = DbValue(text);
    return true;
}

// Where an error of a manufacturer's workbook lies: "<path>, sheet '<name>', row <n>, column <c>
// '<title>'" (the row and column as the spreadsheet numbers them).
std::wstring placeText(const std::wstring& path, const XmlWorksheet& sheet, int rowNumber, size_t column)
{
    std::wstring text = path + L", sheet '" + sheet.name + L"', row " + std::to_wstring(rowNumber);
    if (column < sheet.columnNames.size())
        text += L", column " + std::to_wstring(column + 1) + L" '" + sheet.columnNames[column] + L"'";
    return text;
}

// The columns of a catalogue number read by the workbook's cell type (see Items.h): the price
// list's unit price, the price of a boiler cascade's module, and the pieces in a pack.
enum class CountedColumn { None, Price, PackSize };

CountedColumn countedColumn(const std::wstring& name)
{
    if (name == L"PRICE" || name == L"PRICE_CASC")
        return CountedColumn::Price;
    if (name == L"QTY_PACK")
        return CountedColumn::PackSize;
    return CountedColumn::None;
}

// A text in the program's language, or its English words, filled with args.
std::wstring catalogueText(int id, const wchar_t* english, const std::vector<LanguageArg>& args, bool programLanguage)
{
    return FormatLanguageText(programLanguage ? LanguageStringOr(id, english) : std::wstring(english), args);
}

// Why a price or pack-size cell cannot be read ("" when it can), in English or in the program's
// language. Empty (or "NULL"): no price, no pack given. Otherwise the cell must be one the workbook
// holds as a number, its text a number as a workbook stores it (ReadWorkbookNumber); a price is
// then from 0 to kMaxItemPrice, a pack size a whole count from 1 to kMaxPackSize.
std::wstring countedFault(CountedColumn column, const std::wstring& cell, bool numberCell, bool programLanguage)
{
    const std::wstring text = Trim(UnescapeLineBreaks(cell));
    if (text.empty() || text == L"NULL")
        return std::wstring();
    const bool price = column == CountedColumn::Price;
    if (!numberCell)
        return price ? catalogueText(txt::PriceIsNotNumberCell,
                                     L"the price '%s' is not a number: the cell holds text, and a price is read only "
                                     L"from a cell the workbook holds as a number",
                                     {text}, programLanguage)
                     : catalogueText(txt::PackSizeIsNotNumberCell,
                                     L"the pack size '%s' is not a number: the cell holds text, and a pack size is "
                                     L"read only from a cell the workbook holds as a number",
                                     {text}, programLanguage);
    double value = 0;
    if (!ReadWorkbookNumber(text, value))
        return price ? catalogueText(txt::PriceIsNotNumber, L"the price '%s' is not a number", {text}, programLanguage)
                     : catalogueText(txt::PackSizeIsNotNumber, L"the pack size '%s' is not a number", {text},
                                     programLanguage);
    if (!price) {
        if (value < 1 || value > kMaxPackSize || value != std::floor(value))
            return catalogueText(txt::PackSizeIsNotWhole,
                                 L"the pack size '%s' is not a whole number of pieces from 1 to %s",
                                 {text, fmt::format(L"{:.0f}", kMaxPackSize)}, programLanguage);
        return std::wstring();
    }
    if (value < 0)
        return catalogueText(txt::PriceIsNegative, L"the price '%s' is negative", {text}, programLanguage);
    if (value > kMaxItemPrice)
        return catalogueText(txt::PriceIsAboveMore, L"the price '%s' is above %s, more than any one part of a plant costs",
                             {text, fmt::format(L"{:.0f}", kMaxItemPrice)}, programLanguage);
    return std::wstring();
}

// The first price or pack-size cell of sheets that cannot be read, named by its workbook, sheet,
// row and column with why, in English (english) and in the program's language (user); false when
// every one can be read.
bool firstCountedFault(const std::wstring& path, const Worksheets& sheets, std::wstring& english, std::wstring& user)
{
    for (const auto& sheet : sheets) {
        for (size_t c = 0; c < sheet->columnNames.size(); ++c) {
            std::wstring name, unit;
            splitTitle(sheet->columnNames[c], name, unit);
            const CountedColumn column = countedColumn(name);
            if (column == CountedColumn::None)
                continue;
            for (int row = 0; row < sheet->rowCount; ++row) {
                const std::wstring cell = sheet->Cell(row, static_cast<int>(c));
                const bool number = sheet->IsNumberCell(row, static_cast<int>(c));
                const std::wstring why = countedFault(column, cell, number, false);
                if (why.empty())
                    continue;
                const int rowNumber = static_cast<size_t>(row) < sheet->rowNumbers.size()
                                          ? sheet->rowNumbers[static_cast<size_t>(row)]
                                          : row + 2;
                english = placeText(path, *sheet, rowNumber, c) + L" : " + why +
                          L"; nothing of the workbook was imported";
                user = FormatLanguageText(LanguageStringOr(txt::SheetRowColumnNothing,
                                                           L"%s, sheet '%s', row %d, column %d '%s': %s; nothing of "
                                                           L"the workbook was imported"),
                                          {path, sheet->name, rowNumber, static_cast<int>(c + 1),
                                           sheet->columnNames[c], countedFault(column, cell, number, true)});
                return true;
            }
        }
    }
    return false;
}

// A number cell's usual text: an optional sign, at most 15 digits with at most one '.' among or
// beside them (at least one digit), and nothing else; false, with nothing read, for any other text,
// which the general reader then reads or refuses. Such a number is its digits as a whole number,
// exact in a double, divided by a power of ten that is exact too: one correctly rounded division
// gives the double the general reader gives, without its copy of the text and its locale's strtod.
bool readPlainWorkbookNumber(const std::wstring& text, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const size_t n = text.size();
    size_t i = 0;
    const bool negative = n > 0 && text[0] == L'-';
    if (n > 0 && (text[0] == L'-' || text[0] == L'+'))
        ++i;
    unsigned long long whole = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            if (++digits > 15)
                return false;
            whole = whole * 10 + static_cast<unsigned long long>(c - L'0');
            decimals += point ? 1 : 0;
        } else if (c == L'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0)
        return false;
    const double magnitude = static_cast<double>(whole) / kPowers[decimals];
    // As the general reader gives it: "-0" is the number 0.
    value = (negative ? -magnitude : magnitude) + 0.0;
    return true;
}

} // namespace

bool IsNumberCellColumn(const std::wstring& title)
{
    std::wstring name, unit;
    splitTitle(title, name, unit);
    return countedColumn(name) != CountedColumn::None;
}

bool ReadWorkbookNumber(const std::wstring& text, double& value)
{
    value = 0;
    // Nearly every number cell is a plain decimal, read exactly where it stands.
    if (readPlainWorkbookNumber(text, value))
        return true;
    // Anything else goes to the program's one reader of a written number, without the blanks it
    // allows around a value (a workbook's number cell holds none) and without a number beyond the
    // double range.
    double read = 0;
    if (text.empty() || std::iswspace(static_cast<wint_t>(text.front())) ||
        std::iswspace(static_cast<wint_t>(text.back())) || !ReadNumberText(text, read) || !std::isfinite(read))
        return false;
    value = read + 0.0;
    return true;
}

bool ImportManufacturerDb(CommonDb& db, const std::wstring& path, int* objidCounter, const std::wstring& manufacturer,
                          const std::wstring& table, std::wstring* sheetNames, bool deferIndexes)
{
    WriteLog(L"Importazione del file '{}' nella tabella '{}'.", path, table);
    if (!IsItemTable(table) || !objidCounter) {
        WriteLog(L"ERROR CommonDb::ImportManufacturerDb, invalid table : {}", table);
        return false;
    }
    Worksheets sheets;
    const size_t errorsBefore = ImportErrorLines().size();
    if (!XmlWorksheet::ReadWorkbook(sheets, path)) {
        // The user reads why as well (a bound passed, its row and column), not only that it cannot.
        ShowError(WorkbookRefusalMessage(path, ImportErrorLines().size() > errorsBefore));
        ReportImportError(L"CommonDb::ImportManufacturerDb - " + path + L" : the workbook cannot be read");
        return false;
    }
    // A price or pack size that cannot be one (a sign, a slip of digits, a word, a text that may
    // mean another number) would be billed as it stands: the workbook is refused whole, so the
    // catalogue keeps the prices it had.
    CreateItemTable(db, table, !deferIndexes);
    std::wstring badNumber, badNumberForUser;
    if (firstCountedFault(path, sheets, badNumber, badNumberForUser)) {
        ReportImportError(L"CommonDb::ImportManufacturerDb - " + badNumber, badNumberForUser);
        return false;
    }
    if (sheetNames)
        *sheetNames += manufacturer;

    bool allStored = true;
    const std::wstring insert = L"INSERT INTO " + table + L" VALUES (NULL,?,?,?)";
    // The whole workbook in one transaction (a savepoint, so it nests in a transaction already
    // open): one commit instead of one per item.
    const bool workbook = db.Exec("SAVEPOINT catalogue_workbook");
    for (size_t s = 0; s < sheets.size(); ++s) {
        const XmlWorksheet& sheet = *sheets[s];
        if (sheetNames)
            *sheetNames += L"," + sheet.name;
        std::vector<std::wstring> names(sheet.columnNames.size()), units(sheet.columnNames.size());
        bool repeated = false;
        for (size_t c = 0; c < sheet.columnNames.size(); ++c) {
            splitTitle(sheet.columnNames[c], names[c], units[c]);
            if (names[c] == L"ID" || names[c] == L"MANUFACTURER") {
                WriteLogText(L"ERROR CommonDb::ImportManufacturerDb, invalid field : " + names[c]);
                ReportImportError(L"CommonDb::ImportManufacturerDb - " +
                                  placeText(path, sheet, sheet.titleRowNumber, c) +
                                  L" : the column may not be named ID or MANUFACTURER");
                if (workbook)
                    db.Exec("RELEASE catalogue_workbook"); // the items of the sheets before stay
                return false;
            }
            if (names[c].empty())
                WriteLogText(L"WARNING CommonDb::ImportManufacturerDb, Empty COL : " + path);
            // An item holds each property once: a property named twice would lose every item.
            for (size_t k = 0; k < c; ++k) {
                if (names[k] == names[c]) {
                    ReportImportError(L"CommonDb::ImportManufacturerDb - " +
                                      placeText(path, sheet, sheet.titleRowNumber, c) + L" : the property '" +
                                      names[c] + L"' is already the title of column " + std::to_wstring(k + 1));
                    repeated = true;
                    break;
                }
            }
        }
        if (repeated) {
            allStored = false;
            continue;
        }
        for (int row = 0; row < sheet.rowCount; ++row) {
            const int objid = ++*objidCounter;
            const std::wstring id = objidText(objid);
            const int rowNumber = static_cast<size_t>(row) < sheet.rowNumbers.size()
                                      ? sheet.rowNumbers[static_cast<size_t>(row)]
                                      : row + 2;
            // One savepoint per item inside the workbook's transaction: a failing row takes only
            // its own item with it.
            const bool begun = db.ExecBound(L"SAVEPOINT catalogue_item", {});
            bool ok = begun && db.ExecBound(insert, {id, L"ID", id}) &&
                      db.ExecBound(insert, {id, L"MANUFACTURER", manufacturer});
            size_t failedColumn = names.size();
            std::wstring reason = L"the item could not be stored";
            for (size_t c = 0; ok && c < names.size(); ++c) {
                DbValue value;
                if (!cellValue(sheet.Cell(row, static_cast<int>(c)), names[c], units[c], value, reason) ||
                    !db.ExecBound(insert, {id, names[c], value})) {
                    ok = false;
                    failedColumn = c;
                }
            }
            if (ok)
                ok = db.ExecBound(L"RELEASE catalogue_item", {});
            if (!ok) {
                if (begun)
                    db.Exec("ROLLBACK TO catalogue_item; RELEASE catalogue_item");
                allStored = false;
                WriteLog(L"\tERROR CommonDb::ImportManufacturerDb, Sheet:{}, Row:{}", static_cast<int>(s + 1),
                         rowNumber);
                ReportImportError(L"CommonDb::ImportManufacturerDb - " +
                                  placeText(path, sheet, rowNumber, failedColumn) + L" : " + reason +
                                  L"; the item was left out");
            }
        }
    }
    if (workbook && !db.Exec("RELEASE catalogue_workbook")) {
        db.Exec("ROLLBACK TO catalogue_workbook; RELEASE catalogue_workbook");
        ReportImportError(L"CommonDb::ImportManufacturerDb - " + path + L" : the items could not be committed");
        return false;
    }
    return allStored;
}

bool LoadObjectVars(CommonDb& db, Vars& vars, int objid)
{
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    DbResult result(&db);
    // A placed item's set is read again when its project is prepared for a run.
    result.keepFirstAnswer = true;
    if (!result.QueryBound(L"SELECT varname,varvalue FROM " + table + L" WHERE objid=? ORDER BY id",
                           {objidText(objid)}))
        return false;
    if (result.columnCount != 2)
        return result.rowCount == 0;
    // The result is this call's own: its texts are handed over, not copied.
    for (size_t row = 0; row < static_cast<size_t>(result.rowCount); ++row) {
        std::wstring& value = result.values[2 * row + 1];
        if (!value.empty())
            vars.Set(std::move(result.values[2 * row]), std::move(value));
    }
    return true;
}

int FindObjid(CommonDb& db, const std::wstring& manufacturer, const std::wstring& name)
{
    std::wstring table;
    if (!itemTable(db, table))
        return 0;
    const std::wstring maker = manufacturer.empty() ? GetLanguageString(txt::Generico) : manufacturer;
    DbResult result(&db);
    // The few items of the name, each one's maker looked up in the (objid, varname) key: a maker
    // has hundreds of items, whose list is never collected.
    if (!result.QueryBound(L"SELECT DISTINCT(n.objid) FROM " + table + L" n JOIN " + table +
                               L" m ON m.objid=n.objid AND m.varname='MANUFACTURER' AND m.varvalue=? WHERE "
                               L"n.varname='NAME' AND n.varvalue=? ORDER BY n.objid",
                           {maker, name}))
        return 0;
    return firstObjid(result);
}

int FindObjidByName(CommonDb& db, const std::wstring& name)
{
    std::wstring table;
    if (!itemTable(db, table))
        return 0;
    DbResult result(&db);
    if (!result.QueryBound(L"SELECT objid FROM " + table + L" WHERE varname='NAME' AND varvalue=? ORDER BY objid",
                           {name}))
        return 0;
    return firstObjid(result);
}

bool LoadObjectByName(CommonDb& db, Vars& vars, const std::wstring& manufacturer, const std::wstring& name)
{
    const int objid = FindObjid(db, manufacturer, name);
    if (objid == 0)
        return false;
    return LoadObjectVars(db, vars, objid);
}

bool LoadObjectByPairs(CommonDb& db, Vars& vars, const StringArray& pairs)
{
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    if (pairs.empty()) {
        WriteLog(L"ERROR CommonDb::LoadObjectByPairs : no pairs");
        return false;
    }
    Statement st;
    if (!conditions(table, pairs, 2, EmptyValue::EmptyText, st))
        return false;
    st.sql += L" ORDER BY 1";
    DbResult result(&db);
    if (!result.QueryBound(st.sql, st.params))
        return false;
    const int objid = firstObjid(result);
    if (result.rowCount < 1)
        return false;
    return LoadObjectVars(db, vars, objid);
}

bool LoadObjectsByKey(CommonDb& db, const std::wstring& name, const std::wstring& value, const std::wstring& key,
                      std::unordered_map<std::wstring, Vars>& byKey)
{
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    DbResult result(&db);
    if (!result.QueryBound(L"SELECT objid, varname, varvalue FROM " + table + L" WHERE objid IN (SELECT objid FROM " +
                               table + L" WHERE varname=? AND varvalue=?) ORDER BY objid, id",
                           {name, value}))
        return false;
    if (result.columnCount != 3)
        return result.rowCount == 0;
    // Row after row of one item, smallest objid first: the first item of a key value is its item.
    for (size_t first = 0, rows = static_cast<size_t>(result.rowCount); first < rows;) {
        size_t end = first + 1;
        while (end < rows && result.values[3 * end] == result.values[3 * first])
            ++end;
        const std::wstring* keyValue = nullptr;
        for (size_t row = first; row < end && !keyValue; ++row)
            if (result.values[3 * row + 1] == key)
                keyValue = &result.values[3 * row + 2];
        if (keyValue && !keyValue->empty() && byKey.find(*keyValue) == byKey.end()) {
            Vars& vars = byKey[*keyValue];
            // The result is this call's own: the item's texts are handed over, not copied (the key
            // is in the map by now).
            for (size_t row = first; row < end; ++row)
                if (!result.values[3 * row + 2].empty())
                    vars.Set(std::move(result.values[3 * row + 1]), std::move(result.values[3 * row + 2]));
        }
        first = end;
    }
    return true;
}

std::wstring GetObjectValue(CommonDb& db, const std::wstring& name, int objid)
{
    // The first non-empty row whose name matches ignoring case, as a look-up in the item's loaded
    // variables would find it, read as one row instead of loading every variable of the item.
    // SQLite folds the case of ASCII letters only, so other names take the long way.
    const bool ascii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
    std::wstring table;
    if (ascii && !name.empty() && itemTable(db, table)) {
        DbResult result(&db);
        if (!result.QueryBound(L"SELECT varvalue FROM " + table +
                                   L" WHERE objid=? AND varname=? COLLATE NOCASE AND varvalue<>'' ORDER BY id LIMIT 1",
                               {objidText(objid), name}))
            return std::wstring();
        if (result.rowCount < 1)
            return std::wstring();
        result.currentRow = 0;
        return result.GetValue(0);
    }
    Vars vars;
    if (!LoadObjectVars(db, vars, objid))
        return std::wstring();
    return vars.Get(name, std::wstring());
}

namespace
{

// Every spelling SQLite's NOCASE takes for an ASCII name (its letters in either case), to look
// up in the (varname, varvalue) index instead of comparing every row; empty for a name of more
// than six letters (too many spellings to list).
std::vector<DbValue> caseSpellings(const std::wstring& name)
{
    const auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    const auto letters = std::count_if(name.begin(), name.end(), isLetter);
    std::vector<DbValue> spellings;
    if (letters > 6)
        return spellings;
    for (unsigned mask = 0; mask < (1u << letters); ++mask) {
        std::wstring spelling = name;
        unsigned bit = 0;
        for (wchar_t& c : spelling)
            if (isLetter(c))
                c = (mask >> bit++) & 1u ? static_cast<wchar_t>(c | 0x20) : static_cast<wchar_t>(c & ~0x20);
        spellings.emplace_back(spelling);
    }
    return spellings;
}

// "?,?,...,?" with n marks.
std::wstring placeholders(size_t n)
{
    std::wstring list;
    for (size_t i = 0; i < n; ++i)
        list += i ? L",?" : L"?";
    return list;
}

void insertObjids(const DbResult& result, std::unordered_set<int>& out)
{
    for (int row = 0; row < result.rowCount; ++row)
        out.insert(static_cast<int>(
            std::wcstol(result.values[static_cast<size_t>(row * result.columnCount)].c_str(), nullptr, 10)));
}

} // namespace

std::unordered_set<int> FindObjidsWithValue(CommonDb& db, const std::wstring& name, const std::wstring& value)
{
    std::unordered_set<int> found;
    const bool ascii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
    std::wstring table;
    if (!ascii || name.empty() || value.empty() || !itemTable(db, table))
        return found;
    const std::vector<DbValue> spellings = caseSpellings(name);

    // The catalogue import writes names in upper case. When no other spelling of the name is
    // stored anywhere (asked once per project read: the answer is kept), an item has at most one
    // row of the name and the items having the value are found in one look-up.
    const std::wstring upper = ToUpper(name);
    std::vector<DbValue> others;
    for (const DbValue& spelling : spellings)
        if (spelling.text != upper)
            others.push_back(spelling);
    DbResult spelt(&db);
    if (!others.empty() &&
        spelt.QueryBound(L"SELECT 1 FROM " + table + L" WHERE varname IN (" + placeholders(others.size()) + L") LIMIT 1",
                         others) &&
        spelt.rowCount == 0) {
        DbResult exact(&db);
        if (exact.QueryBound(L"SELECT objid FROM " + table + L" WHERE varname=? AND varvalue=?", {upper, value}))
            insertObjids(exact, found);
        return found;
    }

    // Every row of the name of the items having the value in one of them; an item has the value
    // when its first non-empty row by id holds it, as GetObjectValue reads it.
    const std::vector<DbValue> names = spellings.empty() ? std::vector<DbValue>{name} : spellings;
    const std::wstring match =
        spellings.empty() ? L"varname=? COLLATE NOCASE" : L"varname IN (" + placeholders(spellings.size()) + L")";
    std::vector<DbValue> params = names;
    params.emplace_back(value);
    params.insert(params.end(), names.begin(), names.end());
    DbResult result(&db);
    if (!result.QueryBound(L"SELECT objid, varvalue FROM " + table + L" WHERE objid IN (SELECT objid FROM " + table +
                               L" WHERE " + match + L" AND varvalue=?) AND " + match + L" AND varvalue<>'' ORDER BY id",
                           params))
        return found;
    std::unordered_set<int> seen;
    for (int row = 0; row < result.rowCount; ++row) {
        result.currentRow = row;
        const int objid = static_cast<int>(std::wcstol(result.GetValue(0).c_str(), nullptr, 10));
        if (seen.insert(objid).second && result.GetValue(1) == value)
            found.insert(objid);
    }
    return found;
}

bool GetDistinctValues(CommonDb& db, StringArray& out, const std::wstring& name, const StringArray& pairs)
{
    out.clear();
    DbResult result(&db);
    if (!distinctValues(db, result, nullptr, name, pairs, 2, EmptyValue::IsNull))
        return false;
    columnValues(result, out);
    return true;
}

std::wstring GetDistinctValuesText(CommonDb& db, const std::wstring& name, const StringArray& pairs)
{
    DbResult result(&db);
    if (!distinctValues(db, result, nullptr, name, pairs, 2, EmptyValue::EmptyText))
        return std::wstring();
    return linesOf(result);
}

bool GetDistinctValuesInQuery(CommonDb& db, StringArray& out, const std::wstring& selection, const std::wstring& name,
                              const StringArray& pairs)
{
    out.clear();
    DbResult result(&db);
    if (!distinctValues(db, result, &selection, name, pairs, 2, EmptyValue::EmptyText))
        return false;
    columnValues(result, out);
    return true;
}

std::wstring GetDistinctValuesTextInQuery(CommonDb& db, const std::wstring& selection, const std::wstring& name,
                                          const StringArray& pairs)
{
    DbResult result(&db);
    if (!distinctValues(db, result, &selection, name, pairs, 2, EmptyValue::EmptyText))
        return std::wstring();
    return linesOf(result);
}

bool GetDistinctValuesOp(CommonDb& db, StringArray& out, const std::wstring& selection, const std::wstring& name,
                         const StringArray& triples)
{
    out.clear();
    DbResult result(&db);
    if (!distinctValues(db, result, &selection, name, triples, 3, EmptyValue::EmptyText))
        return false;
    columnValues(result, out);
    return true;
}

bool GetDistinctLocalizedValues(CommonDb& db, Vars& out, const std::wstring& selection, const std::wstring& name,
                                const StringArray& pairs)
{
    out.RemoveAll();
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    Statement st;
    st.sql = L"SELECT  DISTINCT varname, varvalue FROM " + table + L" WHERE (varname=? OR varname LIKE ?)";
    st.params.emplace_back(name);
    st.params.emplace_back(name + L".%");
    if (!objidFilter(table, &selection, pairs, 2, EmptyValue::EmptyText, st))
        return false;
    st.sql += L" ORDER BY objid";
    DbResult result(&db);
    if (!result.QueryBound(st.sql, st.params))
        return false;
    bool allLists = true;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow) {
        const std::wstring varname = result.GetValue(0);
        const std::wstring value = result.GetValue(1);
        const size_t dot = varname.find(L'.');
        const std::wstring key = dot == std::wstring::npos ? std::wstring(L"ID") : varname.substr(dot + 1);
        out.AppendToValue(key, value + L"\n");
        if (value.size() > 1 && value[0] != L'(')
            allLists = false;
    }
    if (allLists)
        CleanListArray(out);
    return true;
}

bool SearchObjects(CommonDb& db, VarsArray& results, const StringArray* names, const StringArray* texts)
{
    results.clear();
    if (!names || !texts || names->size() != texts->size())
        return false;
    std::wstring table;
    if (!itemTable(db, table))
        return false;
    Statement st;
    st.sql = L"SELECT * FROM " + table + L" WHERE objid IN ( SELECT objid FROM " + table +
             L" WHERE varname='SHOW_DLGPREV' AND varvalue='1' ";
    for (size_t i = 0; i < names->size(); ++i) {
        if ((*texts)[i].empty())
            continue;
        st.sql += L" INTERSECT SELECT objid FROM " + table + L" WHERE varname=? AND varvalue LIKE ? ESCAPE '\\' ";
        st.params.emplace_back((*names)[i]);
        st.params.emplace_back(containsPattern((*texts)[i]));
    }
    st.sql += L" ) ORDER BY objid, id";
    DbResult result(&db);
    if (!result.QueryBound(st.sql, st.params) || result.rowCount == 0)
        return false;
    Vars item;
    std::wstring previous;
    for (result.currentRow = 0; result.currentRow < result.rowCount; ++result.currentRow) {
        const std::wstring objid = result.GetValue(1);
        if (result.currentRow > 0 && objid != previous) {
            results.Add(item);
            item.RemoveAll();
        }
        previous = objid;
        item.Set(result.GetValue(2), result.GetValue(3));
    }
    results.Add(item);
    return true;
}
