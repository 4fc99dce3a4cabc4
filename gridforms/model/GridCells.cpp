// The grid form's named cells, lookups, values by name and position, fitting, events and
// placement.

#include "catalogue/ValueTexts.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "gridforms/model/GridForm.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace
{

std::vector<std::wstring> nonEmptyLines(const std::wstring& list)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < list.size()) {
        size_t nl = list.find(L'\n', start);
        if (nl == std::wstring::npos)
            nl = list.size();
        if (nl > start)
            lines.push_back(list.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// Shares space among the columns (rows) 0..count, the first one counted only when shown: the
// records with a size of their own (a percentage of what is left, taken off in turn) keep it, the
// others get equal parts of the rest.
template <class Record, class SetSize>
void shareSpace(int space, int count, bool firstHidden, const std::vector<std::unique_ptr<Record>>& records,
                int Record::*number, int sizeAttribute, SetSize setSize)
{
    int n = count + (firstHidden ? 0 : 1);
    for (const auto& r : records) {
        const std::wstring& size = r->attributes.texts[sizeAttribute];
        if (size.empty())
            continue;
        // A percentage of what is left: a size file's 250 % or -1e90 takes all or nothing of it.
        const double read = ReadLeadingDouble(size);
        const double p = std::isfinite(read) ? std::clamp(read, 0.0, 100.0) : 0.0;
        space = static_cast<int>(space - p * space / 100.0);
        --n;
    }
    if (n == 0)
        return;
    const int each = space / n;
    for (int i = 0; i <= count; ++i) {
        const auto record =
            std::find_if(records.begin(), records.end(), [&](const auto& r) { return (*r).*number == i; });
        if (record != records.end() && !(*record)->attributes.texts[sizeAttribute].empty())
            continue;
        setSize(i, each);
    }
}

} // namespace

CGridWnd::CGridWnd() = default;

CGridWnd::~CGridWnd()
{
    m_table.changed = nullptr;
}

void CGridWnd::Clear()
{
    definitions.clear();
    cells.clear();
    rows.clear();
    cols.clear();
    rowCount = colCount = 0;
    m_table.SetCounts(0, 0);
    m_editStart = {};
    m_readGroup.clear();
    m_typingRefusal.clear();
}

bool CGridWnd::IsQuantityBound(const GridCell& cell)
{
    return cell.definition && !cell.definition->grandezza.empty();
}

// ---------------------------------------------------------------------------------------------
// Lookups

GridCell* CGridWnd::FindCell(const std::wstring& id) const
{
    for (const auto& c : cells)
        if (c->attributes.texts[GA_ID] == id)
            return c.get();
    return nullptr;
}

GridCell* CGridWnd::FindCellAt(int row, int col) const
{
    for (const auto& c : cells)
        if (c->top == row && c->left == col)
            return c.get();
    return nullptr;
}

GridCell* CGridWnd::FindCovering(int row, int col) const
{
    for (const auto& c : cells)
        if (RangeOf(*c).Contains(row, col))
            return c.get();
    return nullptr;
}

GridRow* CGridWnd::FindRow(int row)
{
    for (const auto& r : rows)
        if (r->row == row)
            return r.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

void CGridWnd::sendEvent(int code, GridCell* cell)
{
    if (owner && notifyOwner)
        owner->OnGridEvent(*this, code, cell);
}

void CGridWnd::sendTemporary(int code, int row, int col, const std::wstring& text)
{
    if (!owner || !notifyOwner)
        return;
    GridCell temporary;
    temporary.top = temporary.bottom = row;
    temporary.left = temporary.right = col;
    temporary.grid = this;
    temporary.value = text;
    owner->OnGridEvent(*this, code, &temporary);
}

// ---------------------------------------------------------------------------------------------
// Named-cell operations

std::wstring CGridWnd::wordsForCode(const GridCell& cell, const std::wstring& text) const
{
    // Lists show labels of their own and quantities their units: only a plain value cell shows a
    // catalogue code in words.
    const std::wstring& type = cell.Type();
    if (type == L"combobox" || type == L"comboboxfit" || type == L"static" || type == L"button" ||
        type == L"image" || IsQuantityBound(cell))
        return std::wstring();
    return CodeInWords(cell.attributes.texts[GA_ID], text);
}

void CGridWnd::CellSetValue(GridCell& cell, const std::wstring& text)
{
    if (text == cell.value || (!cell.shownWords.empty() && text == cell.shownWords))
        return;
    if (!cell.linkedName.empty()) {
        if (GridCell* linked = FindCell(cell.linkedName))
            CellSetChoices(*linked, CleanListText(text), linked->value, false);
    }
    cell.shownWords = wordsForCode(cell, text);
    m_table.SetTextRange(RangeOf(cell), cell.shownWords.empty() ? text : cell.shownWords);
    CellStoreValue(cell, text);
}

void CGridWnd::CellStoreValue(GridCell& cell, const std::wstring& text)
{
    if (text == cell.value)
        return;
    forgetStoredRefusal(cell);
    cell.value = text;
    if (cell.definition)
        cell.definition->TakeCellValue(); // may show a typed number with its unit
    if (cell.external)
        *cell.external = cell.value;
    sendEvent(1, &cell);
    if (valueMap)
        (*valueMap)[cell.attributes.texts[GA_ID]] = cell.value;
}

std::wstring CGridWnd::CellGetValue(GridCell& cell)
{
    // The words shown for a code stand for the code.
    std::wstring t = m_table.Text(cell.top, cell.left);
    if (!cell.shownWords.empty() && t == cell.shownWords)
        t = cell.value;
    const std::wstring id = cell.choices.GetComboId(cell.Type(), t);
    // An owner that reads the same cell while it is being told of the change must not start the
    // store and the event again (and again): the nested read only gives the text.
    if (m_gettingValue != &cell) {
        const GridCell* saved = m_gettingValue;
        m_gettingValue = &cell;
        CellStoreValue(cell, t);
        m_gettingValue = saved;
    }
    return id;
}

void CGridWnd::CellSetFloat(GridCell& cell, float x)
{
    if (IsQuantityBound(cell))
        cell.definition->SetFloat(x);
    else
        CellSetValue(cell, FormatFloatShort(x));
}

void CGridWnd::CellSelectChoice(GridCell& cell, int n, const std::wstring& list)
{
    const auto lines = nonEmptyLines(list);
    if (n >= 0 && static_cast<size_t>(n) < lines.size())
        CellSetValue(cell, lines[static_cast<size_t>(n)]);
    else if (n >= 0 && static_cast<size_t>(n) == lines.size())
        CellSetValue(cell, std::wstring());
    CellSetChoiceList(cell, list);
}

void CGridWnd::CellSetChoiceList(GridCell& cell, const std::wstring& list)
{
    CellStyle style;
    style.choiceList = list;
    m_table.ApplyStyle(RangeOf(cell), style);
}

void CGridWnd::CellSetChoices(GridCell& cell, const std::wstring& list, const std::wstring& value, bool selectFirst)
{
    const std::wstring shown = cell.choices.GetLabelById(value);
    CellSetValue(cell, shown);
    CellSetChoiceList(cell, list);
    if (selectFirst && list.find(value + L"\n") == std::wstring::npos)
        CellSelectChoice(cell, 0, list);
}

void CGridWnd::CellTakeEditedText(GridCell& cell, const std::wstring& text)
{
    if (text == cell.value || (!cell.shownWords.empty() && text == cell.shownWords))
        return;
    cell.shownWords.clear(); // what is typed is what the cell holds
    if (cell.definition)
        cell.definition->TakeEditedText(text);
    else
        cell.value = text;
    if (cell.external)
        *cell.external = text;
    sendEvent(2, &cell);
    if (valueMap)
        (*valueMap)[cell.attributes.texts[GA_ID]] = cell.value;
}

void CGridWnd::CellRestoreLook(GridCell& cell)
{
    // The background goes back to what the definition gave the cell: its own "cellcolor", else
    // that of its column or row, else none. (Leaving it unchanged for a cell without a colour of
    // its own would keep a valid cell in the error colour.)
    CellStyle style;
    GridColour colour;
    const GridRange range = RangeOf(cell);
    bool found = ParseGridColour(cell.attributes.texts[GA_CELLCOLOR], true, colour);
    for (const auto& c : cols)
        if (!found && c->col == cell.left && cell.top > 0)
            found = ParseGridColour(c->attributes.texts[GA_CELLCOLOR], true, colour);
    if (!found && cell.left > 0)
        if (GridRow* r = FindRow(cell.top))
            found = ParseGridColour(r->attributes.texts[GA_CELLCOLOR], true, colour);
    if (found)
        style.background = colour;
    else
        m_table.ClearBackground(range);
    std::wstring tip = cell.attributes.texts[GA_TIP];
    ReplaceAll(tip, L"\\n", L"\n");
    style.tip = tip;
    m_table.ApplyStyle(range, style);
}

// ---------------------------------------------------------------------------------------------
// Values by name and by position

std::wstring CGridWnd::GetValue(const std::wstring& id)
{
    GridCell* cell = FindCell(id);
    if (!cell)
        return std::wstring();
    if (IsQuantityBound(*cell))
        return cell->refusedStored.empty() ? FormatFloatShort(cell->definition->value) : cell->value;
    return CellGetValue(*cell);
}

void CGridWnd::SetValue(const std::wstring& id, const std::wstring& value)
{
    if (value.empty())
        return;
    GridCell* cell = FindCell(id);
    if (!cell)
        return;
    if (IsQuantityBound(*cell))
        showStoredValue(*cell, value);
    else
        CellSetValue(*cell, value);
}

void CGridWnd::SelectChoice(const std::wstring& id, int n, const std::wstring& list)
{
    if (GridCell* cell = FindCell(id))
        CellSelectChoice(*cell, n, list);
}

std::wstring CGridWnd::GetDateValue(const std::wstring& id)
{
    // Dates are read as "yyyy-mm-dd" (what the calendar cell writes) or, as typed in this
    // program's locales, "dd/mm/yyyy" and "dd.mm.yyyy"; a time after the date is ignored.
    const std::wstring text = Trim(GetValue(id));
    int y = -1, m = -1, d = -1;
    int a = 0, b = 0, c = 0;
    wchar_t s1 = 0, s2 = 0;
    int used = 0;
    if (swscanf(text.c_str(), L"%d%lc%d%lc%d%n", &a, &s1, &b, &s2, &c, &used) == 5 && s1 == s2) {
        if (s1 == L'-' && a >= 100) {
            y = a, m = b, d = c;
        } else if ((s1 == L'/' || s1 == L'.') && c >= 100) {
            y = c, m = b, d = a;
        }
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const bool valid = y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1] &&
                       !(m == 2 && d == 29 && !leap) &&
                       (static_cast<size_t>(used) == text.size() || std::iswspace(text[static_cast<size_t>(used)]));
    if (!valid)
        y = m = d = -1;
    return FormatDate(y, m, d);
}

std::wstring CGridWnd::GetCellValue(int row, int col)
{
    if (GridCell* cell = FindCellAt(row, col)) {
        CellGetValue(*cell);
        return m_table.Text(row, col);
    }
    return m_table.Text(row, col);
}

void CGridWnd::SetCellValue(int row, int col, const std::wstring& text)
{
    if (GridCell* cell = FindCovering(row, col)) {
        CellSetValue(*cell, text);
        return;
    }
    if (row >= 0 && col >= 0 && row <= rowCount && col <= colCount)
        m_table.SetText(row, col, text);
}

void CGridWnd::SetCellFloat(int row, int col, float value)
{
    SetCellValue(row, col, FormatFloatShort(value));
}

// ---------------------------------------------------------------------------------------------
// Form-wide

void CGridWnd::FitColumns(bool scrollBarAllowance)
{
    shareSpace(m_table.windowWidth - (scrollBarAllowance ? 17 : 0), colCount, m_table.IsColHidden(0), cols,
               &GridCol::col, GA_WIDTH, [this](int col, int pixels) { m_table.SetColWidth(col, pixels); });
}

void CGridWnd::FitRows()
{
    shareSpace(m_table.windowHeight, rowCount, m_table.IsRowHidden(0), rows, &GridRow::row, GA_HEIGHT,
               [this](int row, int pixels) { m_table.SetRowHeight(row, pixels); });
}

void CGridWnd::ApplyRowStyles()
{
    for (const auto& r : rows)
        r->ApplyStyle(1);
}

void CGridWnd::ApplyColStyles()
{
    for (const auto& c : cols)
        c->ApplyStyle(1);
}

void CGridWnd::EvalParserCells()
{
    // Index loop: a formula's owner event may add cells.
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::wstring id = cells[i]->attributes.texts[GA_ID];
        const std::wstring formula = cells[i]->attributes.texts[GA_PARSEREVAL];
        if (id.empty() || formula.empty())
            continue;
        SetFloat(id, ParserExpression(formula));
    }
}

// ---------------------------------------------------------------------------------------------
// Notifications from the grid component

bool CGridWnd::OnGridEditStarted(int row, int col)
{
    editRow = row;
    editCol = col;
    m_editStart = {};
    if (const GridCell* cell = FindCovering(row, col)) {
        m_editStart.cell = cell;
        m_editStart.value = cell->value;
        m_editStart.shownWords = cell->shownWords;
        m_editStart.choiceIndex = cell->definition ? cell->definition->choiceIndex : -1;
    }
    return true;
}

void CGridWnd::OnGridTextModified(int row, int col, const std::wstring& text)
{
    if (GridCell* cell = FindCovering(row, col))
        CellTakeEditedText(*cell, text);
    else
        sendTemporary(2, row, col, text);
}

bool CGridWnd::OnGridEditEnded(int row, int col, const std::wstring& typed)
{
    // The component keeps what was typed in the cell it was typed into: a number as the cell
    // stores it.
    const GridRange where = m_table.CoveringRange(row, col);
    m_table.SetText(where.top, where.left, typed);
    if (row == editRow && col == editCol) {
        editRow = editCol = 0;
        GridCell* cell = FindCovering(row, col);
        const EditStart start = m_editStart;
        // What the cell held when its edit started counts until this edit is taken or refused.
        struct Forget {
            EditStart& start;
            ~Forget() { start = {}; }
        } forget{m_editStart};
        if (!cell) {
            sendTemporary(1, row, col, typed);
            return true;
        }
        if (cell->Type() == L"button")
            return true;
        // A plain cell's value followed the typing key by key: a typed number is still read.
        const bool number = TakesTypedNumber(*cell);
        if (!number && typed == cell->value)
            return true;
        if (!cell->shownWords.empty() && typed == cell->shownWords)
            return true; // the code's words, left as they were
        if (number && start.cell == cell && typed == start.value && typed == cell->value && cell->refusedStored.empty())
            return true;
        std::wstring text, refusal;
        if (!ReadTypedText(*cell, typed, text, refusal)) {
            refuseTyping(*cell, refusal);
            return true;
        }
        m_typingRefusal.clear();
        m_table.SetText(where.top, where.left, text);
        if (text == cell->value && cell->value == (start.cell == cell ? start.value : cell->value) &&
            cell->refusedStored.empty())
            return true;
        cell->shownWords.clear();
        forgetStoredRefusal(*cell); // a stored value not read, replaced by what was typed
        cell->value = text;
        if (cell->definition)
            cell->definition->TakeCellValue(); // may show a typed number with its unit
        if (cell->external)
            *cell->external = cell->value;
        sendEvent(1, cell);
        if (valueMap)
            (*valueMap)[cell->attributes.texts[GA_ID]] = cell->value;
        return true;
    }
    if (!owner)
        return true;
    if (cornerLookup) {
        GridCell* cell = FindCellAt(row, col);
        if (cell && cell->Type() != L"button") {
            std::wstring text, refusal;
            if (!ReadTypedText(*cell, typed, text, refusal)) {
                refuseTyping(*cell, refusal);
                return true;
            }
            m_table.SetText(where.top, where.left, text);
            cell->external = nullptr;
            cell->value = text;
            sendEvent(1, cell);
            return true;
        }
    }
    sendTemporary(1, row, col, typed);
    return true;
}

void CGridWnd::OnGridButtonClicked(int row, int col, const std::wstring& text)
{
    GridCell* cell = FindCovering(row, col);
    if (!cell) {
        sendTemporary(2, row, col, text);
        return;
    }
    if (owner && (cell->Type() == L"button" || cell->Type() == L"radio")) {
        cell->value = text;
        sendEvent(2, cell);
    } else {
        CellTakeEditedText(*cell, text);
    }
}

void CGridWnd::OnGridSelectionChanged(const std::vector<int>* selectedRows, const std::vector<int>* selectedCols)
{
    if (!owner)
        return;
    if (!selectedRows && !selectedCols) {
        sendEvent(3, nullptr);
        return;
    }
    GridCell temporary;
    temporary.grid = this;
    const std::vector<int>& sel = selectedRows ? *selectedRows : *selectedCols;
    int lo = selectedRows ? rowCount : colCount, hi = -1;
    if (!sel.empty()) {
        lo = *std::min_element(sel.begin(), sel.end());
        hi = *std::max_element(sel.begin(), sel.end());
    }
    if (selectedRows) {
        temporary.top = lo;
        temporary.bottom = hi;
    } else {
        temporary.left = lo;
        temporary.right = hi;
    }
    sendEvent(3, &temporary);
}

bool CGridWnd::OnGridRightClick(int row, int col)
{
    if (GridCell* cell = FindCovering(row, col))
        sendEvent(4, cell);
    else
        sendTemporary(4, row, col, std::wstring());
    return true;
}

bool CGridWnd::OnGridLeftDoubleClick(int row, int col)
{
    if (GridCell* cell = FindCovering(row, col))
        sendEvent(5, cell);
    else
        sendTemporary(5, row, col, std::wstring());
    return true;
}

bool CGridWnd::TakePlacement(int& x, int& y, int& width, int& height)
{
    if (placement == 0 || !owner)
        return false;
    x = frameRect.left + 6;
    y = frameRect.top + 25;
    width = (frameRect.right - frameRect.left) - 15;
    height = (frameRect.bottom - frameRect.top) - 29;
    placement = 0;
    return true;
}
