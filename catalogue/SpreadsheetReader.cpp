#include "catalogue/SpreadsheetReader.h"

#include "catalogue/CommonDb.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"

#include <libxml/tree.h>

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

// Appends the cells found below node (Cell elements at any depth) to row, honouring ss:Index.
void readCells(const XmlNode* node, std::vector<std::wstring>& row, int& cellElements)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, L"Cell")) {
            readCells(child, row, cellElements);
            continue;
        }
        ++cellElements;
        int index = 0;
        if (XmlNode::ReadAttributeInt(child, "Index", index)) {
            // ss:Index is the 1-based column; it only ever skips columns forward.
            const long long position = static_cast<long long>(index) - 1;
            if (position > static_cast<long long>(row.size()) && position < 1000000)
                row.resize(static_cast<size_t>(position));
        }
        row.push_back(cellText(child));
    }
}

// Reads the rows found below node into the sheet; false when a data row is longer than the title.
bool readRows(const XmlNode* node, XmlWorksheet& sheet)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!XmlNode::FirstChild(child))
            continue;
        if (!isElementNamed(child, L"Row")) {
            if (!readRows(child, sheet))
                return false;
            continue;
        }
        std::vector<std::wstring> row;
        int cellElements = 0;
        readCells(child, row, cellElements);
        if (cellElements == 0)
            continue; // a row with nothing but white space or comments
        if (sheet.rowCount == -1) {
            sheet.columnCount = static_cast<int>(row.size());
            sheet.columnNames = std::move(row);
            sheet.rowCount = 0;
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
        row.resize(static_cast<size_t>(sheet.columnCount));
        sheet.cells.insert(sheet.cells.end(), row.begin(), row.end());
        ++sheet.rowCount;
    }
    return true;
}

// Finds the Worksheet elements below node at any depth and reads them.
bool readSheets(const XmlNode* node, Worksheets& sheets, int& found)
{
    for (const XmlNode* child = XmlNode::FirstChild(node); child; child = XmlNode::Next(child)) {
        if (!isElementNamed(child, L"Worksheet")) {
            if (!readSheets(child, sheets, found))
                return false;
            continue;
        }
        ++found;
        auto sheet = std::make_unique<XmlWorksheet>();
        XmlNode::ReadAttribute(child, "Name", sheet->name);
        const bool ok = readRows(child, *sheet);
        sheets.push_back(std::move(sheet));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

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
    const bool ok = readSheets(tree.root, sheets, found);
    tree.Free();
    // An XML file without any Worksheet is not a workbook.
    return ok && found > 0;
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
        ShowErrorById(87, path.c_str());
        return false;
    }
    return ImportWorksheets(db, sheets);
}
