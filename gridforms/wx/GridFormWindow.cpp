#include "gridforms/wx/GridFormWindow.h"

#include "gridforms/model/Looks.h"
#include "gridforms/wx/MultiLineTip.h"

#include "core/LanguageText.h"
#include "core/UiServices.h"
#include "core/texts/Tovra3D.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <map>

namespace
{

wxColour toWx(const GridColour& c)
{
    return wxColour(c.red, c.green, c.blue);
}

wxArrayString toLines(const std::wstring& list)
{
    wxArrayString out;
    for (const std::wstring& line : SplitTipLines(list))
        if (!line.empty())
            out.Add(line);
    return out;
}

// The drop-down editor of a text cell. The library's own one drops the key that opens it, so typing
// "50" into a selected cell gave "0"; here that key replaces the cell's text, as in a plain text
// cell (Backspace and Delete open the editor on the text as it was).
class TypingChoiceEditor : public wxGridCellChoiceEditor
{
  public:
    explicit TypingChoiceEditor(const wxArrayString& choices) : wxGridCellChoiceEditor(choices, true) {}

    void StartingKey(wxKeyEvent& event) override
    {
        const int ch = event.GetUnicodeKey();
        if (ch == WXK_NONE || ch < WXK_SPACE || ch == WXK_DELETE) {
            event.Skip();
            return;
        }
        Combo()->SetValue(wxString(wxUniChar(ch)));
        Combo()->SetInsertionPointEnd();
    }

    wxGridCellEditor* Clone() const override { return new TypingChoiceEditor(m_choices); }
};

// The text editor of a cell that shows a stored value it did not read as a number (CGridWnd::ReadVars,
// "3,5" from a file): what is typed goes to the form even when it is the text the cell shows, since
// "3,5" typed is read as the person types numbers. The library's editor drops an edit that ends on
// the text it began with. Leaving the editor untouched, or with Escape, still changes nothing.
class RetypeEditor : public wxGridCellTextEditor
{
  public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override
    {
        wxGridCellTextEditor::Create(parent, id, evtHandler);
        Text()->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            m_typed = true;
            event.Skip();
        });
    }

    void BeginEdit(int row, int col, wxGrid* grid) override
    {
        wxGridCellTextEditor::BeginEdit(row, col, grid);
        m_typed = false;
    }

    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override
    {
        if (wxGridCellTextEditor::EndEdit(row, col, grid, oldval, newval))
            return true;
        if (!m_typed)
            return false;
        if (newval)
            *newval = Text()->GetValue();
        return true;
    }

    void Reset() override
    {
        wxGridCellTextEditor::Reset();
        m_typed = false;
    }

    wxGridCellEditor* Clone() const override { return new RetypeEditor; }

  private:
    bool m_typed = false;
};

bool isClickControl(CellControl c)
{
    return c == CellControl::CheckBox || c == CellControl::Radio || c == CellControl::ListBox ||
           c == CellControl::Button;
}

// Draws every cell of a form: the text (wrapped for memos) or the cell's own control, then the
// raised or inset frame the cell asks for.
class FormCellRenderer : public wxGridCellStringRenderer
{
  public:
    FormCellRenderer(const CGridWnd& form, CellControl control, CellAspect aspect)
        : m_form(form), m_control(control), m_aspect(aspect)
    {
    }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override
    {
        const GridTable& table = m_form.Table();
        const CellStyle& style = table.Style(row, col);
        const std::wstring& text = table.Text(row, col);
        switch (m_control) {
        case CellControl::CheckBox: {
            wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
            const int s = std::min(16, std::min(rect.width, rect.height) - 2);
            wxRect box(rect.x + (rect.width - s) / 2, rect.y + (rect.height - s) / 2, s, s);
            wxRendererNative::Get().DrawCheckBox(&grid, dc, box, IsTrueWord(text) ? int(wxCONTROL_CHECKED) : 0);
            break;
        }
        case CellControl::Radio:
        case CellControl::ListBox: {
            wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
            const wxArrayString lines = toLines(style.choiceList.value_or(L""));
            if (lines.empty())
                break;
            const int h = rect.height / static_cast<int>(lines.size());
            dc.SetFont(attr.GetFont());
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            for (size_t i = 0; i < lines.size(); ++i) {
                wxRect line(rect.x, rect.y + static_cast<int>(i) * h, rect.width, h);
                const bool chosen = lines[i] == wxString(text);
                if (m_control == CellControl::Radio) {
                    const int s = std::min(14, h - 2);
                    wxRect mark(line.x + 3, line.y + (h - s) / 2, s, s);
                    wxRendererNative::Get().DrawRadioBitmap(&grid, dc, mark, chosen ? int(wxCONTROL_CHECKED) : 0);
                    dc.SetTextForeground(attr.GetTextColour());
                    dc.DrawLabel(lines[i], wxRect(mark.GetRight() + 4, line.y, line.width - s - 8, h),
                                 wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
                } else {
                    if (chosen) {
                        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
                        dc.SetPen(*wxTRANSPARENT_PEN);
                        dc.DrawRectangle(line);
                    }
                    dc.SetTextForeground(chosen ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                                : attr.GetTextColour());
                    dc.DrawLabel(lines[i], wxRect(line.x + 3, line.y, line.width - 6, h),
                                 wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
                }
            }
            break;
        }
        case CellControl::Button: {
            wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
            wxRect face = rect;
            face.Deflate(2);
            wxRendererNative::Get().DrawPushButton(&grid, dc, face, 0);
            dc.SetFont(attr.GetFont());
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            dc.SetTextForeground(attr.GetTextColour());
            dc.DrawLabel(style.choiceList.value_or(L""), face, wxALIGN_CENTRE);
            break;
        }
        case CellControl::Memo:
            m_wrap.Draw(grid, attr, dc, rect, row, col, isSelected);
            break;
        default:
            wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
            break;
        }
        drawAspect(dc, rect);
    }

    wxGridCellRenderer* Clone() const override { return new FormCellRenderer(m_form, m_control, m_aspect); }

  private:
    void drawAspect(wxDC& dc, const wxRect& rect) const
    {
        if (m_aspect == CellAspect::Normal)
            return;
        const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        const bool raised = m_aspect == CellAspect::Raised;
        dc.SetPen(wxPen(raised ? light : dark));
        dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetLeft(), rect.GetTop());
        dc.DrawLine(rect.GetLeft(), rect.GetTop(), rect.GetRight(), rect.GetTop());
        dc.SetPen(wxPen(raised ? dark : light));
        dc.DrawLine(rect.GetRight(), rect.GetTop(), rect.GetRight(), rect.GetBottom());
        dc.DrawLine(rect.GetRight(), rect.GetBottom(), rect.GetLeft() - 1, rect.GetBottom());
    }

    const CGridWnd& m_form;
    CellControl m_control;
    CellAspect m_aspect;
    wxGridCellAutoWrapStringRenderer m_wrap;
};

} // namespace

// The form's cells as wxGrid's table: texts and looks come from the form; an edit that ends is
// handed to the form.
class GridFormWindow::Table : public wxGridTableBase
{
  public:
    explicit Table(GridFormWindow& window) : m_window(window) {}

    // The window's form is destroyed before wxGrid's own destructor asks the table again.
    void Detach() { m_detached = true; }

    int GetNumberRows() override { return m_detached ? 0 : m_window.m_form.Table().RowCount() + 1; }
    int GetNumberCols() override { return m_detached ? 0 : m_window.m_form.Table().ColCount() + 1; }
    wxString GetValue(int row, int col) override
    {
        return m_detached ? wxString() : wxString(m_window.m_form.Table().Text(row, col));
    }
    void SetValue(int row, int col, const wxString& value) override
    {
        if (!m_detached)
            m_window.m_form.OnGridEditEnded(row, col, value.ToStdWstring());
    }
    bool CanHaveAttributes() override { return true; }

    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override
    {
        if (m_detached)
            return nullptr;
        const CGridWnd& form = m_window.m_form;
        const GridTable& table = form.Table();
        auto* attr = new wxGridCellAttr;
        const GridRange span = table.CoveringRange(row, col);
        if (span.top == row && span.left == col)
            attr->SetSize(span.bottom - span.top + 1, span.right - span.left + 1);
        else
            attr->SetSize(span.top - row, span.left - col);
        const CellStyle& style = table.Style(span.top, span.left);
        const bool header = span.top == 0 || span.left == 0;
        if (style.background)
            attr->SetBackgroundColour(toWx(*style.background));
        else if (header)
            attr->SetBackgroundColour(toWx(ButtonFaceColour()));
        if (style.textColour)
            attr->SetTextColour(toWx(*style.textColour));
        if (style.font) {
            wxFont font = m_window.GetDefaultCellFont();
            if (!style.font->face.empty())
                font.SetFaceName(style.font->face);
            if (style.font->points > 0)
                font.SetPointSize(style.font->points);
            font.SetWeight(style.font->bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
            font.SetStyle(style.font->italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
            font.SetStrikethrough(style.font->strikeout);
            font.SetUnderlined(style.font->underline);
            attr->SetFont(font);
        }
        int h = header ? wxALIGN_CENTRE : wxALIGN_LEFT;
        int v = wxALIGN_CENTRE;
        if (style.alignH)
            h = *style.alignH == CellAlignH::Left    ? wxALIGN_LEFT
                : *style.alignH == CellAlignH::Right ? wxALIGN_RIGHT
                                                     : wxALIGN_CENTRE;
        if (style.alignV)
            v = *style.alignV == CellAlignV::Top      ? wxALIGN_TOP
                : *style.alignV == CellAlignV::Bottom ? wxALIGN_BOTTOM
                                                      : wxALIGN_CENTRE;
        attr->SetAlignment(h, v);

        const CellControl control = style.control.value_or(CellControl::Edit);
        attr->SetRenderer(new FormCellRenderer(form, control, style.aspect.value_or(CellAspect::Normal)));
        const bool enabled = style.enabled.value_or(true);
        attr->SetReadOnly(header || !enabled || control == CellControl::Static || isClickControl(control));
        // wxGrid asks for a cell's editor again while it is shown and when it is hidden: the same
        // editor must come back each time, so editors are kept per cell.
        std::wstring list = style.choiceList.value_or(L"");
        switch (control) {
        case CellControl::Edit: {
            // A cell bound to a quantity lists its value in every unit and still takes typing.
            const GridCell* cell = form.FindCovering(row, col);
            if (!list.empty())
                attr->SetEditor(editorFor(row, col, control, list));
            else if (cell && !cell->refusedStored.empty())
                attr->SetEditor(editorFor(row, col, control, list, true));
            break;
        }
        case CellControl::ComboBox:
        case CellControl::ComboBoxFit:
        case CellControl::Memo:
        case CellControl::Calendar:
            attr->SetEditor(editorFor(row, col, control, list));
            break;
        default:
            break;
        }
        return attr;
    }

    ~Table() override
    {
        for (auto& [where, kept] : m_editors)
            kept.editor->DecRef();
    }

  private:
    struct KeptEditor {
        CellControl control;
        std::wstring list;
        bool retype;
        wxGridCellEditor* editor;
    };

    // The cell's editor with one reference for the caller (retype: the editor of a cell showing a
    // stored value it refused). A new one is made when the cell's control or list changed, except
    // while that cell is being edited.
    wxGridCellEditor* editorFor(int row, int col, CellControl control, const std::wstring& list, bool retype = false)
    {
        const auto key = std::make_pair(row, col);
        auto it = m_editors.find(key);
        const bool editingHere = m_window.IsCellEditControlEnabled() && m_window.GetGridCursorRow() == row &&
                                 m_window.GetGridCursorCol() == col;
        if (it != m_editors.end() && (editingHere || (it->second.control == control && it->second.list == list &&
                                                  it->second.retype == retype))) {
            it->second.editor->IncRef();
            return it->second.editor;
        }
        wxGridCellEditor* editor = nullptr;
        switch (control) {
        case CellControl::Edit:
            if (retype) {
                editor = new RetypeEditor;
                break;
            }
            editor = new TypingChoiceEditor(toLines(list));
            break;
        case CellControl::Memo:
            editor = new wxGridCellAutoWrapStringEditor;
            break;
        case CellControl::Calendar:
            editor = new wxGridCellDateEditor(wxS("%Y-%m-%d"));
            break;
        default:
            editor = new TypingChoiceEditor(toLines(list));
            break;
        }
        if (it != m_editors.end()) {
            it->second.editor->DecRef();
            m_editors.erase(it);
        }
        m_editors.emplace(key, KeptEditor{control, list, retype, editor});
        editor->IncRef();
        return editor;
    }

    GridFormWindow& m_window;
    bool m_detached = false;
    std::map<std::pair<int, int>, KeptEditor> m_editors;
};

GridFormWindow::GridFormWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxGrid(parent, id, pos, size, wxWANTS_CHARS | wxVSCROLL | wxTAB_TRAVERSAL), m_tipTimer(this)
{
    m_table = new Table(*this);
    SetTable(m_table, true, wxGridSelectCells);
    SetRowLabelSize(0);
    SetColLabelSize(0);
    SetDefaultCellBackgroundColour(*wxWHITE);
    EnableDragGridSize(false);
    DisableDragColMove();
    m_form.Table().changed = [this](bool layout) { onModelChanged(layout); };
    m_form.Table().windowWidth = GetSize().x;
    m_form.Table().windowHeight = GetSize().y;
    // A typed text the form refused is said once the grid's edit is over (the message box would
    // otherwise open inside the editor's end), in the program's message box.
    m_form.onTypingRefused = [this](const std::wstring& sentence) {
        CallAfter([this, sentence] {
            Ui().MessageBox(sentence, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
            m_form.TakeTypingRefusal();
        });
    };

    Bind(wxEVT_GRID_EDITOR_SHOWN, &GridFormWindow::onEditorShown, this);
    Bind(wxEVT_GRID_EDITOR_HIDDEN, &GridFormWindow::onEditorHidden, this);
    Bind(wxEVT_GRID_EDITOR_CREATED, &GridFormWindow::onEditorCreated, this);
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &GridFormWindow::onLeftClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &GridFormWindow::onRightClick, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &GridFormWindow::onLeftDoubleClick, this);
    Bind(wxEVT_SIZE, &GridFormWindow::onSize, this);
    Bind(wxEVT_TIMER, &GridFormWindow::onTipTimer, this);
    Bind(wxEVT_PAINT, &GridFormWindow::onPaint, this);
    GetGridWindow()->Bind(wxEVT_MOTION, &GridFormWindow::onMouseMotion, this);
    GetGridWindow()->Bind(wxEVT_ENTER_WINDOW, &GridFormWindow::onMouseMotion, this);
    GetGridWindow()->Bind(wxEVT_LEAVE_WINDOW, &GridFormWindow::onMouseLeave, this);
}

GridFormWindow::~GridFormWindow()
{
    m_form.owner = nullptr;
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    m_table->Detach();
    m_form.Table().changed = nullptr;
    m_tipTimer.Stop();
    hideTip();
}

bool GridFormWindow::LoadXml(const std::wstring& path, Vars* vars)
{
    if (IsCellEditControlEnabled())
        DisableCellEditControl();
    const bool ok = m_form.LoadXml(path, vars);
    Sync();
    return ok;
}

void GridFormWindow::Sync()
{
    m_syncPending = false;
    const GridTable& table = m_form.Table();
    const int wantRows = table.RowCount() + 1;
    const int wantCols = table.ColCount() + 1;
    BeginBatch();
    if (GetNumberRows() < wantRows) {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, wantRows - GetNumberRows());
        ProcessTableMessage(msg);
    } else if (GetNumberRows() > wantRows) {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wantRows, GetNumberRows() - wantRows);
        ProcessTableMessage(msg);
    }
    if (GetNumberCols() < wantCols) {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_APPENDED, wantCols - GetNumberCols());
        ProcessTableMessage(msg);
    } else if (GetNumberCols() > wantCols) {
        wxGridTableMessage msg(m_table, wxGRIDTABLE_NOTIFY_COLS_DELETED, wantCols, GetNumberCols() - wantCols);
        ProcessTableMessage(msg);
    }
    for (int r = 0; r < wantRows; ++r) {
        if (table.IsRowHidden(r))
            HideRow(r);
        else
            SetRowSize(r, table.RowHeight(r));
    }
    for (int c = 0; c < wantCols; ++c) {
        if (table.IsColHidden(c))
            HideCol(c);
        else
            SetColSize(c, table.ColWidth(c));
    }
    EnableDragRowSize(table.sizeableRows);
    EnableDragColSize(table.sizeableCols);
    ShowScrollbars(table.horzScrollBar ? wxSHOW_SB_ALWAYS : wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
    if (table.currentRow >= 0 && table.currentCol >= 0 && table.currentRow < wantRows && table.currentCol < wantCols)
        SetGridCursor(table.currentRow, table.currentCol);
    else if (wantRows > 1 && wantCols > 1 && (GetGridCursorRow() <= 0 || GetGridCursorCol() <= 0))
        SetGridCursor(1, 1); // the cursor starts in the body, not on a header cell
    if (table.wantsFocus) {
        m_form.Table().wantsFocus = false;
        SetFocus();
    }
    ClearAttrCache();
    EndBatch();
    ForceRefresh();
}

void GridFormWindow::onModelChanged(bool layout)
{
    ClearAttrCache();
    if (layout) {
        if (!m_syncPending) {
            m_syncPending = true;
            CallAfter([this] {
                if (m_syncPending)
                    Sync();
            });
        }
        return;
    }
    if (GetBatchCount() == 0)
        GetGridWindow()->Refresh(false);
}

wxPen GridFormWindow::GetRowGridLinePen(int row)
{
    return m_form.Table().horizontalLines ? wxGrid::GetRowGridLinePen(row) : *wxTRANSPARENT_PEN;
}

wxPen GridFormWindow::GetColGridLinePen(int col)
{
    return m_form.Table().verticalLines ? wxGrid::GetColGridLinePen(col) : *wxTRANSPARENT_PEN;
}

void GridFormWindow::onEditorShown(wxGridEvent& event)
{
    m_form.OnGridEditStarted(event.GetRow(), event.GetCol());
    event.Skip();
}

void GridFormWindow::onEditorHidden(wxGridEvent& event)
{
    event.Skip();
    // A pick in a cell's list ends its editing from the list's pop-up, which takes the keyboard
    // out of the window; the keyboard comes back to the form, so that the Return a user presses
    // after the pick stays in the form instead of pressing the dialog's default button.
    // A click on another control of the same window keeps its focus.
    CallAfter([this] {
        wxWindow* focus = FindFocus();
        if ((!focus || wxGetTopLevelParent(focus) != wxGetTopLevelParent(this)) && IsShownOnScreen())
            GetGridWindow()->SetFocus();
    });
}

void GridFormWindow::onEditorCreated(wxGridEditorCreatedEvent& event)
{
    // Text typed or chosen while editing goes to the form at once (event 2 for its owner).
    wxWindow* control = event.GetControl();
    auto forward = [this, control](wxCommandEvent& e) {
        e.Skip();
        if (!IsCellEditControlShown())
            return;
        wxString text;
        if (auto* t = wxDynamicCast(control, wxTextCtrl))
            text = t->GetValue();
        else if (auto* c = wxDynamicCast(control, wxComboBox))
            text = c->GetValue();
        else
            return;
        m_form.OnGridTextModified(GetGridCursorRow(), GetGridCursorCol(), text.ToStdWstring());
    };
    control->Bind(wxEVT_TEXT, forward);
    control->Bind(wxEVT_COMBOBOX, forward);
    event.Skip();
}

bool GridFormWindow::clickControlCell(int row, int col, const wxPoint& pointInCell)
{
    GridTable& table = m_form.Table();
    const GridRange span = table.CoveringRange(row, col);
    const CellStyle& style = table.Style(span.top, span.left);
    const CellControl control = style.control.value_or(CellControl::Edit);
    if (!isClickControl(control) || !style.enabled.value_or(true) || span.top == 0 || span.left == 0)
        return false;
    std::wstring text = table.Text(span.top, span.left);
    if (control == CellControl::CheckBox) {
        text = IsTrueWord(text) ? L"0" : L"1";
    } else if (control == CellControl::Radio || control == CellControl::ListBox) {
        const wxArrayString lines = toLines(style.choiceList.value_or(L""));
        const wxRect rect = CellToRect(span.top, span.left);
        if (lines.empty() || rect.height <= 0)
            return true;
        const int h = std::max(1, rect.height / static_cast<int>(lines.size()));
        const int index = std::clamp(pointInCell.y / h, 0, static_cast<int>(lines.size()) - 1);
        text = lines[static_cast<size_t>(index)].ToStdWstring();
    }
    if (control != CellControl::Button)
        table.SetText(span.top, span.left, text);
    m_form.OnGridButtonClicked(span.top, span.left, text);
    return true;
}

void GridFormWindow::onLeftClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (col == 0 && row > 0) {
        // The row-header column selects whole rows.
        SelectRow(row, event.ControlDown());
        const wxArrayInt selected = GetSelectedRows();
        std::vector<int> rows(selected.begin(), selected.end());
        m_form.OnGridSelectionChanged(&rows, nullptr);
        return;
    }
    if (row == 0 && col > 0) {
        SelectCol(col, event.ControlDown());
        const wxArrayInt selected = GetSelectedCols();
        std::vector<int> cols(selected.begin(), selected.end());
        m_form.OnGridSelectionChanged(nullptr, &cols);
        return;
    }
    const GridRange span = m_form.Table().CoveringRange(row, col);
    const wxPoint logical = CalcUnscrolledPosition(event.GetPosition());
    const wxRect rect = CellToRect(span.top, span.left);
    if (clickControlCell(row, col, logical - rect.GetTopLeft())) {
        SetGridCursor(span.top, span.left);
        return;
    }
    event.Skip();
}

void GridFormWindow::onRightClick(wxGridEvent& event)
{
    m_form.OnGridRightClick(event.GetRow(), event.GetCol());
}

void GridFormWindow::onLeftDoubleClick(wxGridEvent& event)
{
    m_form.OnGridLeftDoubleClick(event.GetRow(), event.GetCol());
    event.Skip();
}

void GridFormWindow::onSize(wxSizeEvent& event)
{
    m_form.Table().windowWidth = event.GetSize().x;
    m_form.Table().windowHeight = event.GetSize().y;
    event.Skip();
}

void GridFormWindow::PlaceIfAsked()
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!m_form.TakePlacement(x, y, w, h))
        return;
    Raise();
    SetSize(x, y, w, h);
    Show();
}

void GridFormWindow::onPaint(wxPaintEvent& event)
{
    PlaceIfAsked();
    event.Skip();
}

void GridFormWindow::onMouseMotion(wxMouseEvent& event)
{
    event.Skip();
    const wxGridCellCoords cell = XYToCell(CalcUnscrolledPosition(event.GetPosition()));
    if (cell == m_tipCell)
        return;
    hideTip();
    m_tipCell = cell;
    m_tipPoint = GetGridWindow()->ClientToScreen(event.GetPosition());
    if (cell.GetRow() >= 0 && m_form.Table().Style(cell.GetRow(), cell.GetCol()).tip)
        m_tipTimer.StartOnce(500);
}

void GridFormWindow::onMouseLeave(wxMouseEvent& event)
{
    event.Skip();
    m_tipTimer.Stop();
    hideTip();
    m_tipCell = wxGridCellCoords();
}

void GridFormWindow::onTipTimer(wxTimerEvent&)
{
    if (m_tipCell.GetRow() >= 0)
        ShowTipAt(m_tipCell.GetRow(), m_tipCell.GetCol(), wxGetMousePosition());
}

void GridFormWindow::ShowTipAt(int row, int col, const wxPoint& screenPoint)
{
    hideTip();
    const auto& tip = m_form.Table().Style(row, col).tip;
    if (!tip)
        return; // no tip attribute: no tip
    m_tipCell = wxGridCellCoords(row, col);
    m_tip = new MultiLineTip(this, *tip, screenPoint);
}

void GridFormWindow::hideTip()
{
    if (m_tip) {
        m_tip->Destroy();
        m_tip = nullptr;
    }
}
