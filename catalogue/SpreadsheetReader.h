#pragma once
// Reader of Excel 2003 XML workbooks (SpreadsheetML): every sheet as its title row and its data
// rows of texts, and the copy of a workbook's sheets into temporary tables of the catalogue.

#include <memory>
#include <string>
#include <vector>

class DbConnection;

// Bounds on what a workbook may ask the reader to hold. A cell index (ss:Index) or a row beyond
// kMaxWorkbookColumns columns, or a sheet whose padded rows would exceed kMaxWorkbookCells cells,
// refuses the workbook (a logged ERROR line naming the file, sheet, row and column) instead of
// allocating what a damaged or hostile file asks for.
constexpr int kMaxWorkbookColumns = 4096;
constexpr long long kMaxWorkbookCells = 4000000;
// The rows a spreadsheet numbers (a Row's ss:Index beyond it is no row).
constexpr long long kMaxWorkbookRows = 1048576;

// What a workbook's bytes ask beyond the readers' bounds, found before any tree of them is made.
struct WorkbookBoundFault {
    enum Kind {
        None,
        TooManyCells,        // more Cell elements in all than kMaxWorkbookCells
        CellIndexNotAColumn, // a Cell's ss:Index that is no whole number from 1
        CellIndexBeyond,     // a Cell's ss:Index beyond kMaxWorkbookColumns
        RowTooLong,          // a Row with more cells than kMaxWorkbookColumns
        MergeNotColumns,     // a Cell's ss:MergeAcross that is no whole number from 0
        MergeBeyond,         // a Cell that spans past column kMaxWorkbookColumns
        RowIndexNotARow,     // a Row's ss:Index that is no whole number from 1 to kMaxWorkbookRows
    };
    Kind kind = None;
    std::wstring sheet;
    long long row = 0;    // the spreadsheet row (1-based)
    long long column = 0; // the column (1-based), as far as it is known
    std::wstring value;   // the attribute's text, for the index and span faults
};
// Streams through a workbook's bytes (no tree is made: the memory it takes does not grow with the
// workbook) and stops at the first thing the readers refuse by their bounds: Cell elements beyond
// kMaxWorkbookCells in all (found as the bound is passed, not after reading the rest), a Cell's
// ss:Index or ss:MergeAcross that is negative, no whole number or beyond the last column, a Row
// with more cells than columns, a Row's ss:Index that is no row. Elements are matched by their
// local names, attributes too (the prefix "ss:" is not looked at). False with fault filled; true
// when nothing passes a bound (also for bytes that are not well-formed XML: their parse says so).
bool CheckWorkbookBounds(const std::string& bytes, WorkbookBoundFault& fault);
// The fault in words, in English for the log and the import's error lines ("the cell index -3 is
// not a column: the columns are numbered 1 to 4096"), or in the program's language.
std::wstring DescribeWorkbookBoundFault(const WorkbookBoundFault& fault, bool programLanguage = false);

// One sheet. Cell texts never hold a line break: a newline is stored as the two characters
// backslash-n and a tab as backslash-t (UnescapeLineBreaks turns them back).
struct XmlWorksheet {
    int rowCount = -1;                     // data rows; -1 while no title row has been read
    int columnCount = 0;                   // cells of the title row
    std::wstring name;                     // the Worksheet's ss:Name
    std::vector<std::wstring> columnNames; // the title row
    std::vector<std::wstring> cells;       // rowCount x columnCount texts, row after row
    std::vector<char> numberCells;         // beside cells: 1 where the cell is typed a number (ss:Type="Number")
    std::vector<int> rowNumbers;           // the 1-based spreadsheet row of each data row
    int titleRowNumber = 0;                // the spreadsheet row of the title row

    // The text of data row r, column c ("" outside the sheet).
    std::wstring Cell(int row, int column) const;
    // True when the cell of data row r, column c is one the workbook typed as a number (its Data
    // element's ss:Type is "Number"); false for text, an empty cell and outside the sheet.
    bool IsNumberCell(int row, int column) const;

    // Reads the workbook at path into sheets (in document order, appended). True when the file
    // parsed, holds at least one Worksheet and every sheet was read; false otherwise (the sheets
    // read so far stay in the array). A data row with more cells than the title row fails with
    // the log line "Il numero di colonne dell'intestazione è diverso dal numero di colonne dei
    // dati.\n"; a workbook beyond the bounds above fails with its ERROR line.
    static bool ReadWorkbook(std::vector<std::unique_ptr<XmlWorksheet>>& sheets, const std::wstring& path);
    // The ss:Name of every Worksheet of the workbook at path, in document order, appended to
    // names; the rows are not read. False when the file does not parse or holds no Worksheet.
    static bool ReadSheetNames(std::vector<std::wstring>& names, const std::wstring& path);
};

using Worksheets = std::vector<std::unique_ptr<XmlWorksheet>>;

// The ERROR lines of the catalogue imports since the last ClearImportErrorLines, for the programs
// that run an import unattended and must say on standard error what went wrong.
const std::vector<std::wstring>& ImportErrorLines();
void ClearImportErrorLines();
// Logs "ERROR " + text and keeps it in ImportErrorLines (the first 200 only).
void ReportImportError(const std::wstring& text);
// The same, with the refusal in the program's language for the messages the user reads
// (userText: where, in the program's words, and why); the first one since ClearImportErrorLines
// is kept as ImportRefusalForUser.
void ReportImportError(const std::wstring& text, const std::wstring& userText);
// The first refusal reported with a text for the user since ClearImportErrorLines ("" when none).
const std::wstring& ImportRefusalForUser();
// The message that a workbook cannot be read (text 87 with path), after its cause in the
// program's language (the last refusal reported with one) when withCause.
std::wstring WorkbookRefusalMessage(const std::wstring& path, bool withCause);
// The message of a failed manufacturers' re-import: its cause (ImportRefusalForUser) first when
// one was reported, then that the catalogue was kept (text 1533).
std::wstring ManufacturersImportFailure();

// Deletes every sheet of the array.
void FreeWorksheets(Worksheets& sheets);

// Reads the workbook and copies every sheet into the table "temp_<sheet name>" (lower case) of the
// connection's temporary schema (never written to the database file), its titles upper-cased as
// TEXT columns, every cell a text (empty cells empty, not NULL). A workbook that cannot be read:
// text 87 with the path, false.
bool ImportWorkbook(const std::wstring& path, DbConnection& db);
// The copying step of ImportWorkbook. All or nothing: when a statement fails (a sheet without
// titles, a repeated title) every table of this call is rolled back and the result is false.
bool ImportWorksheets(DbConnection& db, const Worksheets& sheets);
