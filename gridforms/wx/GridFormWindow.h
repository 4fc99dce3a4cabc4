#pragma once
// The grid form's window: a wxGrid that shows a CGridWnd (the form model) and reports the user's
// actions to it. Row 0 and column 0 of the form are ordinary styled cells here (wxGrid's own
// labels are hidden). Check boxes, radio buttons, list boxes and buttons inside cells have their
// own renderers and react to a click; combo boxes, memos and dates use wxGrid's editors.

#include "gridforms/model/GridForm.h"

#include <wx/grid.h>
#include <wx/timer.h>

class MultiLineTip;

class GridFormWindow : public wxGrid
{
  public:
    GridFormWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
    ~GridFormWindow() override;

    CGridWnd& Form() { return m_form; }

    // Loads a definition into the form and shows it (the form's LoadXml, then Sync).
    bool LoadXml(const std::wstring& path, Vars* vars = nullptr);
    // Brings rows, columns, sizes, hidden flags, spans and switches in line with the form.
    void Sync();

    // With the form's placement flag raised (and an owner): moves the grid into the frame
    // rectangle the owner gave, on top of its siblings, and lowers the flag. Runs before each paint.
    void PlaceIfAsked();

    // The tip shown for the cell under the mouse (null when none); for tests.
    MultiLineTip* CurrentTip() const { return m_tip; }
    // Shows the tip of the cell at (row, col) as if the mouse rested at the screen point.
    void ShowTipAt(int row, int col, const wxPoint& screenPoint);

  protected:
    wxPen GetRowGridLinePen(int row) override;
    wxPen GetColGridLinePen(int col) override;

  private:
    class Table;
    friend class Table;

    void onModelChanged(bool layout);
    void onEditorShown(wxGridEvent& event);
    void onEditorHidden(wxGridEvent& event);
    void onEditorCreated(wxGridEditorCreatedEvent& event);
    void onLeftClick(wxGridEvent& event);
    void onRightClick(wxGridEvent& event);
    void onLeftDoubleClick(wxGridEvent& event);
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onMouseMotion(wxMouseEvent& event);
    void onMouseLeave(wxMouseEvent& event);
    void onTipTimer(wxTimerEvent& event);
    void hideTip();
    // A click on a check box, radio, list box or button cell; false when the cell is none of them.
    bool clickControlCell(int row, int col, const wxPoint& pointInCell);

    CGridWnd m_form;
    Table* m_table = nullptr;
    bool m_syncPending = false;
    wxTimer m_tipTimer;
    wxGridCellCoords m_tipCell;
    wxPoint m_tipPoint;
    MultiLineTip* m_tip = nullptr;
};
