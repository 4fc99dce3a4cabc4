#pragma once
// One worksheet of a manufacturer's object workbook (an XML Spreadsheet 2003 file) as a sheet of
// texts, and the writing of that sheet back into the same file.
//
// Writing changes only what the sheet changed: the bytes of the file before the edited table's
// header row, the header row itself when its texts are unchanged, every data row whose texts are
// unchanged, and everything after the table are written back exactly as they were read. New or
// edited rows are written in the form of the header row (its Cells without attributes, each
// holding a copy of the header cell's Data element with the row's text), and the table's
// ss:ExpandedRowCount (when it has one) becomes the number of rows written.

#include <cstdint>
#include <string>
#include <vector>

// One row of the sheet: its texts (exactly column count of them) and the row of the file it was
// read from (0 for the header, k for the k-th data Row, -1 for a row the editor made).
struct WorkbookRow {
    std::vector<std::wstring> cells;
    int origin = -1;
};

class CatalogueWorkbook
{
  public:
    // Reads the worksheet named sheetName (exact; the first worksheet when none has that name).
    // Refuses, with error saying why, a file that cannot be read or does not parse, that is not
    // UTF-8, holds a document type declaration, has no worksheet, whose worksheet has no table or
    // no header row, or whose header cells do not all hold a Data element. The object is unchanged
    // when it refuses.
    bool Load(const std::wstring& path, const std::wstring& sheetName, std::wstring* error);
    // The same on bytes already in memory (path is kept for Save).
    bool LoadBytes(const std::string& bytes, const std::wstring& path, const std::wstring& sheetName,
                   std::wstring* error);

    // The file that Save writes, as bytes.
    std::string Compose() const;
    // Writes Compose() over the workbook path (a temporary file renamed over it); the sheet then
    // counts as read from what was written. False, with error naming the file, when writing
    // fails: the file on disk is then as it was.
    bool Save(std::wstring* error);

    const std::wstring& Path() const { return m_path; }
    // The name of the worksheet actually opened.
    const std::wstring& SheetName() const { return m_sheetName; }
    bool IsLoaded() const { return !m_bytes.empty(); }

    // Row 0 is the header row; every row has ColumnCount() texts.
    std::vector<WorkbookRow> rows;
    int ColumnCount() const { return m_columnCount; }
    int DataRowCount() const { return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1; }

  private:
    struct Span {
        size_t begin = 0; // first byte of the element's start tag
        size_t end = 0;   // one past the last byte of its end tag (or of an empty-element tag)
    };
    struct CellTemplate {
        std::string lead;     // the bytes between the previous Cell (or the Row's start tag) and it
        std::string cellName; // qualified name of the Cell element
        std::string dataOpen; // the Data start tag as written in the header
        std::string dataName; // qualified name of the Data element
        Span data;            // the Data element in the header row (its content is replaced)
        size_t dataContentBegin = 0;
        size_t dataContentEnd = 0;
    };

    // The Data start tag of a written cell of the column: the header's, typed as a number for a
    // number in a column read only from number cells (IsNumberCellColumn).
    std::string dataOpenFor(size_t column, const std::wstring& text) const;
    std::string rowBytes(const WorkbookRow& row) const;
    std::string headerBytes(const WorkbookRow& header) const;

    std::string m_bytes; // the file as read
    std::wstring m_path;
    std::wstring m_sheetName;
    int m_columnCount = 0;
    size_t m_tableBegin = 0;         // start tag of the Table
    size_t m_tableTagEnd = 0;        // one past its '>'
    size_t m_rowCountValueBegin = 0; // the ExpandedRowCount value (both 0 when the table has none)
    size_t m_rowCountValueEnd = 0;
    Span m_header;                                     // the header Row
    std::string m_rowLead;                             // the bytes before the header Row, when they are white space
    std::vector<Span> m_dataRows;                      // the data Rows read
    std::vector<std::string> m_dataLeads;              // the white space before each of them
    std::vector<std::vector<std::wstring>> m_original; // the texts read, per file row
    size_t m_tailBegin = 0;                            // white space after the last Row, up to the end tag of the table
    size_t m_tableEndTag = 0;                          // start of the Table's end tag
    std::string m_rowName;                             // qualified name of the Row element
    std::vector<CellTemplate> m_template;
    std::string m_templateTail; // the bytes between the last header Cell and the end of the Row
};

// The rotating backup copy made before every write: the workbook path with its extension
// replaced by "_Modif<n>.xml" for the first n of 0..9 that does not exist, else the one last
// written longest ago (the lowest number among equals), receives a copy of the file as it is on
// disk. False, with error naming the file, when the workbook cannot be read or the copy cannot be
// written. backupPath (may be null) receives the copy's path.
bool MakeWorkbookBackup(const std::wstring& path, std::wstring* backupPath, std::wstring* error);
// The ten candidate names of MakeWorkbookBackup, in order.
std::vector<std::wstring> WorkbookBackupNames(const std::wstring& path);
