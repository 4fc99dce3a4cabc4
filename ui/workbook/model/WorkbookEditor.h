#pragma once
// The catalogue workbook editor without its window: one worksheet of a manufacturer's objects
// workbook as a sheet of texts, the checks that mark wrong cells, the row commands, saving with a
// rotating backup, and the editing of curve cells through the curve editor.
//
// Coordinates are the sheet's: row 0 is the header row, rows 1.. the data rows; column 0 the
// object name. The window shows sheet column c in grid column c + 1 (grid column 0 is the empty
// row-header column).

#include "ui/workbook/model/CatalogueWorkbook.h"

#include <functional>
#include <string>
#include <vector>

// What the editor hands the curve editor for one curve cell, and what it gets back.
struct WorkbookCurveRequest {
    std::wstring pointLabels;  // column labels, separated by ","
    std::wstring seriesLabels; // row labels, separated by tabs
    std::wstring table;        // the series table: one row per value of a point, per curve
    std::wstring caption;
    std::wstring subtitle;
    bool severalValues = false; // several values per point: row 1 x, row 2 y (the curve is fitted)
    std::wstring result;        // the edited table, set when the editor returns true
};
// The curve editor, installed by the window layer that owns it; unset, curve cells cannot be
// edited. Returns true when the user confirmed and result holds the table.
std::function<bool(WorkbookCurveRequest&)>& WorkbookCurveEditor();

// The point-count question for one curve.
struct WorkbookPointCountRequest {
    int count = 0; // in: the current count; out: the new one
    std::wstring listing;
    std::wstring caption;
};
// Installed by the editor's window; returns false when cancelled.
std::function<bool(WorkbookPointCountRequest&)>& WorkbookPointCountEditor();

// The number test of the sheet checks: without its '.', '-', '+', 'e' and 'E' the text is
// digits only, with at least one digit, at most one '.', one exponent letter, one '+' and two '-'.
bool IsSheetNumber(const std::wstring& text);
// Values per point of a column: 1 + the number of commas in its header.
int ValuesPerPoint(const std::wstring& header);
// True when the header names a field alone, or a field, a blank and a bracketed list of known
// units ("POWER [kW]", "CURVE [m3/h,Pa]").
bool IsHeaderValid(const std::wstring& header);

// How a cell of the grid looks after the checks.
struct WorkbookCellLook {
    std::wstring shown;  // the text shown ("( )" for an empty multi-value cell)
    bool marked = false; // red background
    bool button = false; // a curve cell: a "Modifica" button
    std::wstring id;     // "idButton_<grid row>-<grid column>" for a button cell
};

class WorkbookEditor
{
  public:
    // Loads the worksheet; false, with error, when the workbook cannot be edited (nothing open).
    bool Open(const std::wstring& path, const std::wstring& sheetName, std::wstring* error);

    const CatalogueWorkbook& Workbook() const { return m_book; }
    int DataRowCount() const { return m_book.DataRowCount(); }
    int ColumnCount() const { return m_book.ColumnCount(); }
    std::wstring Text(int row, int column) const;
    // A grid edit: the text is stored and the sheet counts as modified. A data cell of a price or
    // pack-size column (IsNumberCellColumn) is a number a person types: read whole in the program's
    // language (core/TypedNumber.h) and stored as the workbook writes numbers ("18,50" typed in
    // Italian is stored 18.5); a text that reader refuses ("1.850", ambiguous in Italian; "0x8C")
    // leaves the cell as it was, says why in Status() naming the column and the spreadsheet row,
    // and returns false. Empty is stored as it is.
    bool SetText(int row, int column, const std::wstring& text);

    // Runs the checks over the whole sheet (filling the grid).
    void Fill();
    const WorkbookCellLook& Look(int row, int column) const;
    bool RowMarked(int row) const; // the row-header cell is red
    const std::vector<int>& EmptyNameRows() const { return m_emptyNameRows; }
    const std::vector<std::wstring>& Duplicates() const { return m_duplicates; }

    // Row commands on the selected sheet rows (any order); each ends with Fill().
    void InsertAbove(std::vector<int> selected);
    void InsertBelow(std::vector<int> selected);
    void Delete(std::vector<int> selected);
    void Check() { Fill(); }

    // The save command: checks the current texts; refuses (a message) empty or repeated object
    // names; else the backup copy and the write. True when the file was written.
    bool Save();
    // OK: true when the editor may close (asking to save when modified). Cancel asks the same.
    bool Ok();
    bool Cancel() { return Ok(); }

    // A click on a curve cell's button: the curve editor on its points. True when the cell changed.
    bool EditCurve(int row, int column);
    // A right click on a curve cell's button: the number of points of each curve, then the curve
    // editor. True when the cell changed.
    bool EditPointCount(int row, int column);

    bool Modified() const { return m_modified; }
    const std::wstring& Status() const { return m_status; }
    // How many times the file was written by this editor.
    int Saves() const { return m_saves; }

  private:
    // Sorts the selection and drops rows outside the book; false, asking for a selection in the
    // status, when no row is left.
    bool takeSelection(std::vector<int>& selected);
    // False, after telling the user, while a name is empty or given twice; pointToColumn adds
    // where to look.
    bool namesSavable(bool pointToColumn);
    bool writeFile(bool sayDone);
    // A curve cell: its text, its column title and the values per point.
    struct CurveCell {
        std::wstring value;
        std::wstring header;
        int n = 1;
    };
    // The curve cell at (row, column) when the cell exists and its editor is installed; false
    // (saying so when its values do not divide into points) otherwise.
    bool curveCell(int row, int column, bool editorInstalled, CurveCell& cell) const;

    CatalogueWorkbook m_book;
    std::vector<std::vector<WorkbookCellLook>> m_looks;
    std::vector<bool> m_rowMarked;
    std::vector<int> m_emptyNameRows;
    std::vector<std::wstring> m_names;
    std::vector<std::wstring> m_duplicates;
    bool m_modified = false;
    std::wstring m_status;
    int m_saves = 0;
};

// The number of values typed into the point-count dialog: a whole number read as the program's
// language writes numbers (core/TypedFields.h). False, with refusal naming the field ("Numero di
// valori") and quoting the text, for anything else: a text that is no number, decimals, nothing.
bool ReadPointCount(const std::wstring& text, int& count, std::wstring& refusal);
// Asks, when typed is below current, whether the last columns may be lost: true when the typed
// count is accepted.
bool AcceptPointCount(int typed, int current);
