#pragma once
// The catalogue workbook editor window: one worksheet of a manufacturer's objects workbook in a
// grid, the row commands, the check, saving with a rotating backup, and curve cells opened in the
// curve editor. The rules live in WorkbookEditor (model/); this window shows them.

#include "ui/workbook/model/WorkbookEditor.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxGrid;
class wxGridEvent;
class wxTextCtrl;

class WorkbookEditorDialog : public wxDialog
{
  public:
    // The editor on an opened worksheet (the dialog takes it over).
    WorkbookEditorDialog(wxWindow* parent, WorkbookEditor editor, const std::wstring& caption);
    ~WorkbookEditorDialog() override;

    WorkbookEditor& Editor() { return m_editor; }
    wxGrid* Grid() const { return m_grid; }
    wxTextCtrl* StatusLine() const { return m_status; }
    // Shows the model's sheet and marks in the grid again.
    void FillGrid();

    // Control ids, as the editor's template numbers them.
    enum {
        ID_GRID = 1007,
        ID_STATUS = 1069,
        ID_INSERT_ABOVE = 1095,
        ID_SAVE = 1096,
        ID_INSERT_BELOW = 1097,
        ID_DELETE = 1098,
        ID_CHECK = 1099,
    };

  private:
    void onCommand(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onCellChanged(wxGridEvent& event);
    void onCellClick(wxGridEvent& event);
    void onCellRightClick(wxGridEvent& event);
    // A click on a button cell runs edit on it, the grid filled again when edit changed the cell;
    // any other click goes on to the grid.
    void editButtonCell(wxGridEvent& event, bool (WorkbookEditor::*edit)(int row, int column));
    void commitEdit();
    std::vector<int> selectedRows() const;
    void finish(int code);

    WorkbookEditor m_editor;
    wxGrid* m_grid = nullptr;
    wxTextCtrl* m_status = nullptr;
    std::function<bool(WorkbookPointCountRequest&)> m_previousPointCount;
};

// The point-count dialog of a curve cell: the new number of points of one curve.
class WorkbookPointCountDialog : public wxDialog
{
  public:
    WorkbookPointCountDialog(wxWindow* parent, const WorkbookPointCountRequest& request);
    // The accepted count after OK.
    int Count() const { return m_count; }
    wxTextCtrl* CountField() const { return m_countField; }
    // OK's rule: fewer points than before only after the question is answered yes.
    void Accept();

  private:
    wxTextCtrl* m_countField = nullptr;
    int m_current = 0;
    int m_count = 0;
};

// Opens the editor on the worksheet of the workbook at path (the archive menu's command): a
// workbook that does not exist or cannot be edited is not opened (a message says why). Runs the
// editor modally with the caption; true when it wrote the workbook, so that the caller re-imports
// the manufacturers' catalogue.
bool RunWorkbookEditor(wxWindow* parent, const std::wstring& path, const std::wstring& sheet,
                       const std::wstring& caption);

// The archive entries' worksheet command (WorksheetEditorHook): the editor over the main frame; a
// workbook written is imported into the catalogue (a failed import is said) and the frame's
// archive menu rebuilt from it.
void EditArchiveWorksheet(const std::wstring& path, const std::wstring& sheet, const std::wstring& title);
