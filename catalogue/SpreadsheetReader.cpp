#include "catalogue/SpreadsheetReader.h"

#include "catalogue/CommonDb.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextIds.h"
#include "core/Xml.h"

#include <libxml/tree.h>

#include <climits>
#include <cwchar>

namespace
{

bool isElementNamed(const XmlNode* node, const wchar_t* name)
{
    return XmlNode::IsElement(node) && XmlNode::GetName(node) == name;
}

// The text of a cell: the content of its first element (the Data element). A Data element with
// formatted rich text (several runs) gives the text of all its runs, so no value is lost.
std::wstring cellText(const XmlNode* cell)
{
    const XmlNode* data = nullptr;
    for (const XmlNode* child = XmlNode::FirstChild(cell); child; child = XmlNode::Next(child)) {
        if (XmlNode::IsElement(child)) {
            data = child;
            break;
        }
    }
    if (!data)
        return std::wstring();
    std::wstring text;
    const xmlNode* raw = XmlNode::Raw(data);
    if (raw->children && raw->children->next) {
        xmlChar* content = xmlNodeGetContent(raw);
        text = Utf8ToString(content);
        xmlFree(content);
        ReplaceAll(text, L"\\n", L"\n");
    } else {
        text = XmlNode::GetText(data);
    }
    ReplaceAll(text, L"\n", L"\\n");
    ReplaceAll(text, L"\t", L"\\t");
    return text;
}

// Where the reader is, for the messages of a refused workbook.
struct ReadPlace {
    const std::wstring& path;
    const XmlWorksheet* sheet = nullptr;
    int rowNumber = 0; // 1-based spreadsheet row of the Row element being read
};

void refuse(const ReadPlace& place, long long column, const wchar_t* reason)
{
    ReportImportError(L"XmlWorksheet::ReadWorkbook - " + place.path + L", sheet '" +
                 (place.sheet ? place.sheet->name : std::wstring()) + L"', row " + std::to_wstring(place.rowNumber) +
                 L", column " + std::to_wstring(column) + L" : " + reason);
}

// Appends the cells found below node (Cell elements at any depth) to row, honouring ss:Index.
// False (after the ERROR line) when a cell lies beyond kMaxWorkbookColumns.
bool readCells(const XmlNode* node, std::vector<std::wstring>& row, int& cellElements, const ReadPlace& place)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, L"Cell")) {
            if (!readCells(child, row, cellElements, place))
                return false;
            continue;
        }
        ++cellElements;
        int index = 0;
        if (XmlNode::ReadAttributeInt(child, "Index", index)) {
            // ss:Index is the 1-based column; it only ever skips columns forward.
            const long long position = static_cast<long long>(index) - 1;
            if (position >= kMaxWorkbookColumns) {
                refuse(place, position + 1, L"the cell index is beyond the last column a workbook may have (4096)");
                return false;
            }
            if (position > static_cast<long long>(row.size()))
                row.resize(static_cast<size_t>(position));
        }
        if (row.size() >= static_cast<size_t>(kMaxWorkbookColumns)) {
            refuse(place, static_cast<long long>(row.size()) + 1,
                   L"the row has more cells than a workbook may have columns (4096)");
            return false;
        }
        row.push_back(cellText(child));
    }
    return true;
}

// Reads the rows found below node into the sheet; false when a data row is longer than the title
// or the sheet goes beyond the reader's bounds.
bool readRows(const XmlNode* node, XmlWorksheet& sheet, ReadPlace& place)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        const bool isRow = isElementNamed(child, L"Row");
        if (isRow) {
            // Rows are numbered as the spreadsheet shows them; ss:Index on a Row skips rows forward.
            int index = 0;
            if (XmlNode::ReadAttributeInt(child, "Index", index) && index > place.rowNumber + 1)
                place.rowNumber = index;
            else if (place.rowNumber < INT_MAX)
                ++place.rowNumber;
        }
        if (!XmlNode::FirstChild(child))
            continue;
        if (!isRow) {
            if (!readRows(child, sheet, place))
                return false;
            continue;
        }
        std::vector<std::wstring> row;
        int cellElements = 0;
        if (!readCells(child, row, cellElements, place))
            return false;
        if (cellElements == 0)
            continue; // a row with nothing but white space or comments
        if (sheet.rowCount == -1) {
            sheet.columnCount = static_cast<int>(row.size());
            sheet.columnNames = std::move(row);
            sheet.rowCount = 0;
            sheet.titleRowNumber = place.rowNumber;
            continue;
        }
        if (static_cast<int>(row.size()) > sheet.columnCount) {
            WriteLogText(L"Il numero di colonne dell'intestazione \u00e8 diverso dal numero di colonne dei dati.\n");
            return false;
        }
        bool content = false;
        for (const std::wstring& text : row)
            content = content || !text.empty();
        if (!content)
            continue;
        if (static_cast<long long>(sheet.rowCount + 1) * sheet.columnCount > kMaxWorkbookCells) {
            refuse(place, sheet.columnCount, L"the sheet holds more cells than a workbook may have (4000000)");
            return false;
        }
        row.resize(static_cast<size_t>(sheet.columnCount));
        sheet.cells.insert(sheet.cells.end(), row.begin(), row.end());
        sheet.rowNumbers.push_back(place.rowNumber);
        ++sheet.rowCount;
    }
    return true;
}

// Finds the Worksheet elements below node at any depth and reads them.
bool readSheets(const XmlNode* node, Worksheets& sheets, int& found, const std::wstring& path)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, L"Worksheet")) {
            if (!readSheets(child, sheets, found, path))
                return false;
            continue;
        }
        ++found;
        auto sheet = std::make_unique<XmlWorksheet>();
        XmlNode::ReadAttribute(child, "Name", sheet->name);
        ReadPlace place{path, sheet.get(), 0};
        const bool ok = readRows(child, *sheet, place);
        sheets.push_back(std::move(sheet));
        if (!ok)
            return false;
    }
    return true;
}

// The names of the Worksheet elements below node at any depth.
void findSheetNames(const XmlNode* node, std::vector<std::wstring>& names, int& found)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, L"Worksheet")) {
            findSheetNames(child, names, found);
            continue;
        }
        ++found;
        std::wstring name;
        XmlNode::ReadAttribute(child, "Name", name);
        names.push_back(name);
    }
}

std::vector<std::wstring>& importErrors()
{
    static std::vector<std::wstring> lines;
    return lines;
}

} // namespace

const std::vector<std::wstring>& ImportErrorLines()
{
    return importErrors();
}

void ClearImportErrorLines()
{
    importErrors().clear();
}

void ReportImportError(const std::wstring& text)
{
    WriteLogText(L"ERROR " + text);
    if (importErrors().size() < 200)
        importErrors().push_back(text);
}

std::wstring XmlWorksheet::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return std::wstring();
    return cells[static_cast<size_t>(row) * static_cast<size_t>(columnCount) + static_cast<size_t>(column)];
}

bool XmlWorksheet::ReadWorkbook(Worksheets& sheets, const std::wstring& path)
{
    XmlTree tree;
    if (!tree.Load(path))
        return false;
    int found = 0;
    const bool ok = readSheets(tree.root, sheets, found, path);
    tree.Free();
    // An XML file without any Worksheet is not a workbook.
    return ok && found > 0;
}

bool XmlWorksheet::ReadSheetNames(std::vector<std::wstring>& names, const std::wstring& path)
{
    XmlTree tree;
    if (!tree.Load(path))
        return false;
    int found = 0;
    findSheetNames(tree.root, names, found);
    tree.Free();
    return found > 0;
}

void FreeWorksheets(Worksheets& sheets)
{
    sheets.clear();
    sheets.shrink_to_fit();
}

bool ImportWorksheets(DbConnection& db, const Worksheets& sheets)
{
    // One savepoint around the whole copy: a failing statement leaves the database as it was
    // (it nests inside a caller's transaction).
    if (!db.ExecText(L"SAVEPOINT import_worksheets"))
        return false;
    bool ok = true;
    for (const auto& sheet : sheets) {
        const std::wstring table = ToLower(L"temp_" + sheet->name);
        std::wstring create =
            L"DROP TABLE IF EXISTS " + QuoteIdentifier(table) + L";CREATE TABLE " + QuoteIdentifier(table) + L" ( ";
        std::wstring columns;
        for (const std::wstring& title : sheet->columnNames)
            columns += (columns.empty() ? L"" : L",") + QuoteIdentifier(ToUpper(title)) + L" TEXT";
        // A sheet without titles gives a table without columns, which SQLite refuses.
        if (!db.ExecText(create + columns + L")")) {
            ok = false;
            break;
        }
        std::wstring insert = L"INSERT INTO " + QuoteIdentifier(table) + L" VALUES (";
        for (int c = 0; c < sheet->columnCount; ++c)
            insert += c ? L",?" : L"?";
        insert += L")";
        std::vector<DbValue> values(static_cast<size_t>(sheet->columnCount));
        for (int r = 0; r < sheet->rowCount && ok; ++r) {
            for (int c = 0; c < sheet->columnCount; ++c)
                values[static_cast<size_t>(c)] = DbValue(UnescapeLineBreaks(sheet->Cell(r, c)));
            ok = db.ExecBound(insert, values);
        }
        if (!ok)
            break;
    }
    if (!ok) {
        db.ExecText(L"ROLLBACK TO import_worksheets");
        db.ExecText(L"RELEASE import_worksheets");
        return false;
    }
    return db.ExecText(L"RELEASE import_worksheets");
}

bool ImportWorkbook(const std::wstring& path, DbConnection& db)
{
    Worksheets sheets;
    if (!XmlWorksheet::ReadWorkbook(sheets, path)) {
        ShowErrorById(txt::CannotReadFile, path.c_str());
        return false;
    }
    // A title used twice (titles are column names, compared without regard to case) cannot become a
    // table: said here with its place rather than as SQLite's refusal.
    for (const auto& sheet : sheets) {
        for (size_t c = 0; c < sheet->columnNames.size(); ++c) {
            for (size_t k = 0; k < c; ++k) {
                if (ToUpper(sheet->columnNames[k]) == ToUpper(sheet->columnNames[c])) {
                    ReportImportError(L"ImportWorkbook - " + path + L", sheet '" + sheet->name + L"', row " +
                                 std::to_wstring(sheet->titleRowNumber) + L", column " + std::to_wstring(c + 1) +
                                 L" '" + sheet->columnNames[c] + L"' : the title is already used by column " +
                                 std::to_wstring(k + 1));
                    return false;
                }
            }
        }
    }
    return ImportWorksheets(db, sheets);
}
