/*
 * Keeps one worksheet open as an editable grid, judges its cells, and writes it back to its
 * workbook. The sheet's texts live in m_book.rows with the header at index 0, and Fill derives
 * from them the marks, buttons, name lists and duplicates that Look and RowMarked hand out. Row
 * insertion, deletion and the two cell dialogs end in Fill, whereas SetText changes the text and
 * leaves the derived state to a later Fill. Saving passes through the check of the first column's
 * names, then a backup copy, then the write. The cell dialogs are supplied from outside through
 * two installable functions, and without them the edit calls simply return false.
 */
#include "ui/workbook/model/WorkbookEditor.h"

#include "catalogue/Items.h"
#include "catalogue/Units.h"
#include "core/TypedFields.h"
#include "core/TypedNumber.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/texts/CannotSave.h"
#include "core/texts/CheckFirstColumn.h"
#include "core/texts/DoYouWantTo.h"
#include "core/texts/EditedTableDoesNot.h"
#include "core/texts/Error.h"
#include "core/texts/IsNumberTooLarge.h"
#include "core/texts/LastColumnsWillBe.h"
#include "core/texts/NumberOfValues.h"
#include "core/texts/OK.h"
#include "core/texts/OfRow.h"
#include "core/texts/OneOrMoreObjectNamesAreDuplicated.h"
#include "core/texts/OneOrMoreObjectNamesAreEmpty.h"
#include "core/texts/Saved.h"
#include "core/texts/WARNING.h"
#include "core/texts/WrongNumberOfCurve.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <iterator>
#include <set>

namespace
{

const wchar_t* const kSelectRows = L"Selezionare almeno una riga!!";
const wchar_t* const kInserted = L"Griglia modificata: inserite una o più righe.";
const wchar_t* const kDeleted = L"Griglia modificata: cancellate una o più righe.";

// Empty pieces are dropped, so "a,,b" and ",a,b," both give two items, and an empty text gives
// none. A piece holding just a space still counts as an item.
std::vector<std::wstring> tokens(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> out;
    std::wstring current;
    for (wchar_t c : text) {
        if (c == separator) {
            if (!current.empty())
                out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(current);
    return out;
}

// The ';'-separated groups of a value (the whole value when it has none), each as its ','
// separated items.
std::vector<size_t> groupSizes(const std::wstring& value)
{
    // Only the item counts are returned: "(1,2;3,4,5)" gives 2 and 3. Parentheses stay attached to
    // their items and do not alter the counts. An empty value gives no groups, so callers looping
    // over the sizes find nothing to object to.
    std::vector<size_t> sizes;
    for (const std::wstring& group : tokens(value, L';'))
        sizes.push_back(tokens(group, L',').size());
    return sizes;
}

// Consecutive runs of the sorted, distinct rows.
std::vector<std::pair<int, int>> runsOf(const std::vector<int>& rows)
{
    // A row joins the last run when it directly follows that run's end: 2, 3, 5 gives (2,3) and
    // (5,5). Unsorted input would split runs that belong together.
    std::vector<std::pair<int, int>> runs;
    for (int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.push_back({row, row});
    }
    return runs;
}

// Copies each run of consecutive rows (sorted, distinct) with their first cell
// emptied and inserts the copies above the run or, with below, under it.
void insertCopies(std::vector<WorkbookRow>& rows, const std::vector<int>& selected, bool below)
{
    // Runs are handled from the bottom up, because an insertion shifts the rows after it and would
    // otherwise make the indices of later runs point at the wrong rows.
    const std::vector<std::pair<int, int>> runs = runsOf(selected);
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        std::vector<WorkbookRow> copies;
        for (int r = run->first; r <= run->second; ++r) {
            // Only the texts are taken over. The origin stays at its default of -1, so the copy
            // counts as a new row and not as the file row it was copied from.
            WorkbookRow copy;
            copy.cells = rows[r].cells;
            // The first cell holds the object's name, which must be unique. Left empty, it is
            // marked by Fill and holds up saving until a name is typed.
            copy.cells[0].clear();
            copies.push_back(std::move(copy));
        }
        // For the run (2,3) the copies go in at index 4 when below is set and at index 2
        // otherwise, in the same order as their sources.
        rows.insert(rows.begin() + (below ? run->second + 1 : run->first), copies.begin(), copies.end());
    }
}

// The selected rows but the header (row 0).
std::vector<int> withoutHeader(const std::vector<int>& selected)
{
    std::vector<int> rows;
    std::copy_if(selected.begin(), selected.end(), std::back_inserter(rows), [](int r) { return r != 0; });
    return rows;
}

std::vector<int> sortedDistinct(std::vector<int> rows, int last)
{
    // Sorting comes first because std::unique removes only neighbouring equals. The bound is
    // inclusive: 3, 1, 3, 9 with last 5 becomes 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [last](int r) { return r < 0 || r > last; }), rows.end());
    return rows;
}

std::wstring bracketList(const std::wstring& header)
{
    // The search for ']' starts at the '[' so that an earlier stray ']' is not taken as its
    // partner. "Flow [l/s,kPa]" gives "l/s,kPa"; a header lacking either bracket gives an empty
    // text.
    const size_t open = header.find(L'[');
    const size_t close = header.find(L']', open == std::wstring::npos ? 0 : open);
    if (open == std::wstring::npos || close == std::wstring::npos)
        return std::wstring();
    return header.substr(open + 1, close - open - 1);
}

} // namespace

// Returns a reference to the one shared slot, so a caller installs the dialog by assigning to the
// result. Until then the function is empty, which EditCurve tests before calling it.
std::function<bool(WorkbookCurveRequest&)>& WorkbookCurveEditor()
{
    static std::function<bool(WorkbookCurveRequest&)> editor;
    return editor;
}

std::function<bool(WorkbookPointCountRequest&)>& WorkbookPointCountEditor()
{
    static std::function<bool(WorkbookPointCountRequest&)> editor;
    return editor;
}

// Decides by counting characters, wherever they stand. Two minus signs are allowed so that both
// the figure and its exponent can be negative, as in "-1.5e-3". A comma, a space or any other
// character refuses the text, and at least one digit is required, so an empty text is no number.
bool IsSheetNumber(const std::wstring& text)
{
    int dots = 0, exponents = 0, pluses = 0, minuses = 0, digits = 0;
    for (wchar_t c : text) {
        if (c == L'.')
            ++dots;
        else if (c == L'e' || c == L'E')
            ++exponents;
        else if (c == L'+')
            ++pluses;
        else if (c == L'-')
            ++minuses;
        else if (c >= L'0' && c <= L'9')
            ++digits;
        else
            return false;
    }
    return digits > 0 && dots <= 1 && exponents <= 1 && pluses <= 1 && minuses <= 2;
}

// A header naming two units, such as "Flow [l/s,kPa]", has one comma and so two values per point.
// Commas are counted in the whole header, not just inside the brackets. The result is at least 1,
// which lets callers divide by it.
int ValuesPerPoint(const std::wstring& header)
{
    return 1 + CountChar(header, L',');
}

bool IsHeaderValid(const std::wstring& header)
{
    // A header of fewer than two words is valid as long as it has no bracket, which includes an
    // empty one. Otherwise the second word must hold the complete bracket: "Flow [l/s, kPa]"
    // fails, because splitting at the space leaves "[l/s," without its ']'. Words after the second
    // are not examined.
    const std::vector<std::wstring> words = tokens(header, L' ');
    if (words.size() < 2)
        return header.find(L'[') == std::wstring::npos && header.find(L']') == std::wstring::npos;
    std::wstring second = words[1];
    if (second.empty() || second[0] != L'[' || second.find(L']') == std::wstring::npos)
        return false;
    // The bracket is turned into the parenthesised list form handed to SplitList: "[l/s,kPa]"
    // becomes "(l/s,kPa )". The units are trimmed before the lookup, so the added space does no
    // harm there.
    ReplaceAll(second, L"[", L"(");
    ReplaceAll(second, L"]", L" )");
    StringArray units;
    if (!SplitList(second, units) || units.empty())
        return false;
    for (const std::wstring& unit : units) {
        const std::wstring name = Trim(unit);
        if (name.empty() || !FindUnit(name))
            return false;
    }
    return true;
}

bool ReadPointCount(const std::wstring& text, int& count, std::wstring& refusal)
{
    // The field's caption without the colon it stands with.
    const std::wstring label = Trim(GetLanguageString(txt::NumberOfValues), L": ");
    // Read into a wider type so that a figure too large for int can be refused by name instead of
    // being cut off. count is written only on success; negative figures within the range of int
    // pass.
    long long typed = 0;
    if (!ReadTypedWholeFigure(label, text, typed, refusal))
        return false;
    if (typed < INT_MIN || typed > INT_MAX) {
        refusal = FormatLanguageString(txt::IsNumberTooLarge, {label, Trim(text)});
        return false;
    }
    count = static_cast<int>(typed);
    return true;
}

bool AcceptPointCount(int typed, int current)
{
    // Keeping or raising the count loses nothing and needs no question. Lowering it from 10 to 7
    // asks the user to confirm the loss of the last 3 columns.
    if (typed >= current)
        return true;
    const std::wstring text = FormatLanguageString(txt::LastColumnsWillBe, {current - typed});
    return Ui().MessageBox(text, GetLanguageString(txt::WARNING), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool WorkbookEditor::Open(const std::wstring& path, const std::wstring& sheetName, std::wstring* error)
{
    // Loaded into a separate object first, so a refused file leaves the sheet already open, its
    // unsaved edits and its status untouched.
    CatalogueWorkbook book;
    if (!book.Load(path, sheetName, error))
        return false;
    m_book = std::move(book);
    m_modified = false;
    m_status.clear();
    Fill();
    return true;
}

std::wstring WorkbookEditor::Text(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_book.rows.size()) || column < 0 || column >= ColumnCount())
        return std::wstring();
    return m_book.rows[row].cells[column];
}

// Returns false with the cell unchanged when the position is outside the sheet or when a number
// column gets text that cannot be read as a number; the second case also sets the status. On
// success the marks and name lists are out of date until Fill runs.
bool WorkbookEditor::SetText(int row, int column, const std::wstring& text)
{
    if (row < 0 || row >= static_cast<int>(m_book.rows.size()) || column < 0 || column >= ColumnCount())
        return false;
    std::wstring stored = text;
    const std::wstring& title = m_book.rows[0].cells[static_cast<size_t>(column)];
    // Header texts and blank entries skip the number reading, so a number cell can still be
    // cleared.
    if (row > 0 && IsNumberCellColumn(title) && !Trim(text).empty()) {
        // A price or a pack size is typed by a person: read in the program's language, never the C
        // way ("1.850" in Italian is no 1.85), and written as the workbook writes its numbers.
        const NumberWriting writing = LanguageNumberWriting();
        const TypedNumber read = ReadTypedNumber(text, writing);
        if (!read.Read()) {
            // The row is named as the user counts it, with the header as row 1, so data row 1 is
            // reported as row 2.
            const std::wstring label = FormatLanguageString(txt::OfRow, {title, std::to_wstring(row + 1)});
            m_status = TypedNumberRefusal(label, text, read, writing);
            return false;
        }
        char buffer[64];
        // to_chars writes the shortest text that reads back as the same value, with a '.' whatever
        // the locale. Adding 0.0 turns a negative zero into plain zero, so "-0" is stored as "0".
        // No terminator is written, hence the copy up to written.ptr.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, read.value + 0.0);
        stored.assign(buffer, written.ptr);
    }
    m_book.rows[row].cells[column] = stored;
    m_modified = true;
    return true;
}

// Rebuilds all derived state from the texts in two passes: the first judges each cell by itself
// and collects the names, the second marks names that are empty or repeated, which can be known
// only once every name has been seen. The sheet's texts are not changed; only what is shown may
// differ from them.
void WorkbookEditor::Fill()
{
    const int rows = DataRowCount();
    const int columns = ColumnCount();
    // On the sheet with this name no cell gets a button, though its cells are still marked like
    // those of other sheets.
    const bool offer = m_book.SheetName() == L"Offer_Design";
    m_looks.assign(rows + 1, std::vector<WorkbookCellLook>(columns));
    m_rowMarked.assign(rows + 1, false);
    m_emptyNameRows.clear();
    m_names.clear();
    m_duplicates.clear();
    for (int r = 0; r <= rows; ++r) {
        if (r >= 1) {
            const std::wstring& name = m_book.rows[r].cells[0];
            m_names.push_back(name);
            if (name.empty())
                m_emptyNameRows.push_back(r);
        }
        for (int c = 0; c < columns; ++c) {
            const std::wstring& text = m_book.rows[r].cells[c];
            WorkbookCellLook& look = m_looks[r][c];
            look.shown = text;
            if (r == 0) {
                look.marked = !IsHeaderValid(text);
            } else {
                const std::wstring& header = m_book.rows[0].cells[c];
                const int n = ValuesPerPoint(header);
                const std::wstring v = Trim(text);
                if (v.empty()) {
                    // A blank cell under a header with several values per point is shown as "( )"
                    // and marked. Under a single-value header a blank cell is accepted.
                    if (n >= 2) {
                        look.shown = L"( )";
                        look.marked = true;
                    }
                } else {
                    const bool opens = v.front() == L'(';
                    const bool closes = v.back() == L')';
                    if (opens != closes)
                        look.marked = true;
                    // Each curve must hold whole points. With two values per point,
                    // "(1,2,3,4;5,6)" has groups of 4 and 2 and passes, while "(1,2,3)" is marked.
                    for (size_t size : groupSizes(v))
                        if (size % static_cast<size_t>(n) != 0)
                            look.marked = true;
                    // Numbers are demanded only in columns whose header has a '[' after its first
                    // character, and never in the name column. A value opening with '(' is checked
                    // item by item, any other as one number.
                    if (header.find(L'[', 1) != std::wstring::npos && c >= 1) {
                        if (!opens) {
                            if (!IsSheetNumber(v))
                                look.marked = true;
                        } else {
                            StringArray items;
                            SplitList(v, L",;)", false, items);
                            for (const std::wstring& item : items)
                                if (!IsSheetNumber(Trim(item)))
                                    look.marked = true;
                        }
                    }
                }
                if (!look.marked && !offer) {
                    std::vector<float> values;
                    // The untrimmed text is tested here, so a value with spaces outside its
                    // parentheses gets no button even when it is unmarked.
                    if (!text.empty() && text.front() == L'(' && text.back() == L')' && ParseFloatList(text, values) &&
                        !values.empty()) {
                        look.button = true;
                        // The row is counted with the header as 0 but the column from 1: row 2,
                        // column index 3 gives "idButton_2-4".
                        look.id = L"idButton_" + std::to_wstring(r) + L"-" + std::to_wstring(c + 1);
                    }
                }
            }
            if (look.marked)
                m_rowMarked[r] = true;
        }
    }
    // Repeated names, without regard to case; each entered once.
    std::set<std::wstring> seen, repeated;
    for (const std::wstring& name : m_names) {
        const std::wstring key = ToLower(name);
        // The second insertion runs only for a name already seen and succeeds just once per name.
        // "Pump", "PUMP", "pump" therefore enter one duplicate, in the spelling of the second
        // occurrence, "PUMP".
        if (!seen.insert(key).second && repeated.insert(key).second)
            m_duplicates.push_back(name);
    }
    for (int r = 1; r <= rows; ++r) {
        const std::wstring key = ToLower(m_book.rows[r].cells[0]);
        const bool empty = m_book.rows[r].cells[0].empty();
        // Every holder of a repeated name is marked, including the first, which looked unique when
        // the names were being gathered. The button is withdrawn because the first pass may have
        // offered one.
        if (empty || repeated.count(key)) {
            m_looks[r][0].marked = true;
            m_looks[r][0].button = false;
            m_rowMarked[r] = true;
        }
    }
}

const WorkbookCellLook& WorkbookEditor::Look(int row, int column) const
{
    // A shared blank look gives positions outside the grid something lasting to refer to.
    // References into m_looks, by contrast, hold only until the next Fill.
    static const WorkbookCellLook none;
    if (row < 0 || row >= static_cast<int>(m_looks.size()) || column < 0 || column >= ColumnCount())
        return none;
    return m_looks[row][column];
}

bool WorkbookEditor::RowMarked(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowMarked.size()) && m_rowMarked[row];
}

// Cleans the selection in place. On true, callers may rely on it being ascending, free of repeats,
// within 0 to DataRowCount() and not empty. On false the status already tells the user to select a
// row.
bool WorkbookEditor::takeSelection(std::vector<int>& selected)
{
    selected = sortedDistinct(std::move(selected), DataRowCount());
    if (!selected.empty())
        return true;
    m_status = kSelectRows;
    Fill();
    return false;
}

void WorkbookEditor::InsertAbove(std::vector<int> selected)
{
    if (!takeSelection(selected))
        return;
    // Nothing may stand above the header, so it is dropped from a mixed selection without a
    // message; the refusal below appears only when the header was the whole selection.
    const std::vector<int> dataRows = withoutHeader(selected);
    if (dataRows.empty()) {
        m_status = L"Impossibile aggiungere righe sopra al di sopra dell'intestazione!!";
        Fill();
        return;
    }
    insertCopies(m_book.rows, dataRows, false);
    m_status = kInserted;
    m_modified = true;
    Fill();
}

void WorkbookEditor::InsertBelow(std::vector<int> selected)
{
    if (!takeSelection(selected))
        return;
    // Copies go in before the empty row under the header, since inserting at index 1 first would
    // shift every selected data row. With 0 and 2 selected, the copy of row 2 lands at 3, and then
    // the empty row enters at 1.
    insertCopies(m_book.rows, withoutHeader(selected), true);
    if (selected.front() == 0) { // under the header: an empty row
        WorkbookRow empty;
        empty.cells.assign(ColumnCount(), std::wstring());
        m_book.rows.insert(m_book.rows.begin() + 1, empty);
    }
    m_status = kInserted;
    m_modified = true;
    Fill();
}

void WorkbookEditor::Delete(std::vector<int> selected)
{
    if (!takeSelection(selected))
        return;
    // Erasing from the highest index down keeps the remaining selected indices right.
    for (auto r = selected.rbegin(); r != selected.rend(); ++r) {
        if (*r == 0)
            continue;
        m_book.rows.erase(m_book.rows.begin() + *r);
    }
    const bool header = selected.front() == 0;
    // The header is skipped, so its presence raises the number needed for a real deletion: 0 and 3
    // deletes row 3, while 0 alone deletes nothing, leaves the modified flag alone and reports
    // why.
    if (selected.size() > (header ? 1u : 0u)) {
        m_status = kDeleted;
        m_modified = true;
    } else {
        m_status = L"Tra le righe selezionate c'era anche la prima: essa non verrà cancellata.";
    }
    Fill();
}

bool WorkbookEditor::writeFile(bool sayDone)
{
    std::wstring error;
    // The backup must succeed before the workbook is touched; if it fails, Save is not called.
    // Either failure leaves m_modified as it was, so unsaved edits are still known as such.
    if (!MakeWorkbookBackup(m_book.Path(), nullptr, &error) || !m_book.Save(&error)) {
        m_status = L"File non salvato: " + error;
        Ui().MessageBox(GetLanguageString(txt::CannotSave) + L"\r\n" + error, GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
        return false;
    }
    ++m_saves;
    m_modified = false;
    m_status = L"File salvato.";
    if (sayDone)
        Ui().MessageBox(GetLanguageString(txt::Saved), GetLanguageString(txt::OK), MB_OK | MB_ICONINFORMATION);
    return true;
}

bool WorkbookEditor::namesSavable(bool pointToColumn)
{
    // Refreshed first because SetText does not update the name lists this check depends on. When
    // there are both empty and repeated names, the empty ones are reported.
    Fill();
    if (m_emptyNameRows.empty() && m_duplicates.empty())
        return true;
    const int problem = !m_emptyNameRows.empty() ? txt::OneOrMoreObjectNamesAreEmpty
                                                 : txt::OneOrMoreObjectNamesAreDuplicated;
    Ui().MessageBox(GetLanguageString(problem) + L"\r\n " + GetLanguageString(txt::CannotSave) +
                        (pointToColumn ? L"\r\n " + GetLanguageString(txt::CheckFirstColumn) : std::wstring()),
                    GetLanguageString(txt::WARNING), MB_OK | MB_ICONWARNING);
    return false;
}

bool WorkbookEditor::Save()
{
    // Success is shown in the status alone, without a message box. The file is written even when
    // nothing was modified.
    return namesSavable(true) && writeFile(false);
}

bool WorkbookEditor::Ok()
{
    // True means nothing stands in the way: no changes, changes given up with No, or changes
    // written. Cancel, a bad name or a failed write gives false. Answering No skips the writing
    // but does not undo the edits held in memory.
    if (!m_modified)
        return true;
    const int answer = Ui().MessageBox(GetLanguageString(txt::DoYouWantTo), GetLanguageString(txt::WARNING),
                                       MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO)
        return true;
    if (answer != IDYES)
        return false;
    return namesSavable(false) && writeFile(true);
}

// Common entry check of the two cell dialogs. Each passes whether its own dialog is installed. The
// header row is refused, and so, with a message, is a value whose curves do not divide into whole
// points, because both callers go on to regroup the values in steps of n.
bool WorkbookEditor::curveCell(int row, int column, bool editorInstalled, CurveCell& cell) const
{
    if (row < 1 || row > DataRowCount() || column < 0 || column >= ColumnCount() || !editorInstalled)
        return false;
    cell.value = Text(row, column);
    cell.header = Text(0, column);
    cell.n = ValuesPerPoint(cell.header);
    for (size_t size : groupSizes(cell.value))
        if (size % static_cast<size_t>(cell.n) != 0) {
            Ui().MessageBox(GetLanguageString(txt::WrongNumberOfCurve), GetLanguageString(txt::Error),
                            MB_OK | MB_ICONERROR);
            return false;
        }
    return true;
}

// The cell stores a curve point by point, while the dialog works on one row per series.
// RegroupTableByStride makes the table for the dialog, and TransposeTableBlocks turns its result
// back into cell form. The cell is written only after both the dialog and the conversion back have
// succeeded.
bool WorkbookEditor::EditCurve(int row, int column)
{
    CurveCell curve;
    if (!curveCell(row, column, static_cast<bool>(WorkbookCurveEditor()), curve))
        return false;
    const std::wstring& value = curve.value;
    const std::wstring& header = curve.header;
    const int n = curve.n;
    size_t largest = 0;
    for (size_t size : groupSizes(value))
        largest = std::max(largest, size);
    WorkbookCurveRequest request;
    // The longest curve sets the number of point labels: with n = 2, "(1,2,3,4;5,6)" has at most 4
    // values, giving the labels "1,2". An empty cell gives none.
    const size_t points = largest / static_cast<size_t>(n);
    for (size_t p = 1; p <= points; ++p)
        request.pointLabels += (p > 1 ? L"," : L"") + std::to_wstring(p);
    if (!RegroupTableByStride(value, request.table, n))
        return false;
    TableRows seriesRows;
    ParseTable(request.table, seriesRows);
    const std::vector<std::wstring> units = tokens(bracketList(header), L',');
    for (size_t r = 0; r < seriesRows.size(); ++r) {
        std::wstring label = header;
        if (n >= 2) {
            // Series come in blocks of n per curve, so the unit labels repeat: with n = 2, rows 0
            // and 2 both take the first unit. A label is left empty when the bracket lists fewer
            // units than n, since n counts the commas of the whole header.
            const size_t k = r % static_cast<size_t>(n);
            label = k < units.size() ? Trim(units[k]) : std::wstring();
        }
        request.seriesLabels += (r > 0 ? L"\t" : L"") + label;
    }
    request.caption = L"Modifica dei dati della cella";
    request.subtitle = L"Campo: " + header + L" - " + L"Elemento: " + Text(row, 0) + L" - " + L"Foglio di lavoro: " +
                       m_book.SheetName();
    request.severalValues = n >= 2;
    if (!WorkbookCurveEditor()(request))
        return false;
    std::wstring cell;
    if (request.result.empty() || !TransposeTableBlocks(request.result, cell, n) || cell.empty()) {
        Ui().MessageBox(GetLanguageString(txt::EditedTableDoesNot), GetLanguageString(txt::Error),
                        MB_OK | MB_ICONERROR);
        return false;
    }
    SetText(row, column, cell);
    Fill();
    return true;
}

// Asks for a new point count curve by curve, then rebuilds the cell text. All answers are gathered
// before anything is changed, so cancelling at any curve leaves the cell as it was.
bool WorkbookEditor::EditPointCount(int row, int column)
{
    CurveCell curve;
    if (!curveCell(row, column, static_cast<bool>(WorkbookPointCountEditor()), curve))
        return false;
    const std::wstring& value = curve.value;
    const int n = curve.n;
    std::wstring series;
    if (!RegroupTableByStride(value, series, n))
        return false;
    TableRows seriesRows;
    ParseTable(series, seriesRows);
    // Each curve takes n consecutive series rows, so row c * n is the first of curve c and its
    // length is that curve's present point count.
    const size_t curves = seriesRows.size() / static_cast<size_t>(n);
    std::vector<int> counts;
    for (size_t c = 0; c < curves; ++c) {
        WorkbookPointCountRequest request;
        request.listing = L"Inserire il nuovo numero di valori della curva: " + std::to_wstring(c + 1) + L"\r\n";
        for (int k = 0; k < n; ++k) {
            const StringArray& line = seriesRows[c * n + k];
            for (size_t i = 0; i < line.size(); ++i) {
                std::wstring item = line[i];
                item.erase(std::remove(item.begin(), item.end(), L')'), item.end());
                item.erase(std::remove(item.begin(), item.end(), L'('), item.end());
                request.listing += (i > 0 ? L"\t" : L"") + item;
            }
            request.listing += L"\n";
        }
        request.count = static_cast<int>(seriesRows[c * n].size());
        request.caption = L"Curva " + std::to_wstring(c + 1);
        if (!WorkbookPointCountEditor()(request))
            return false;
        counts.push_back(std::max(request.count, 0));
    }
    // The original value is parsed again because here each row must be one whole curve with its
    // points in cell order, not split by series.
    TableRows curveRows;
    ParseTable(value, curveRows);
    std::wstring cell = L"(";
    for (size_t c = 0; c < curveRows.size() && c < counts.size(); ++c) {
        StringArray items = curveRows[c];
        // Counts are in points, items in values: 3 points with n = 2 need 6 items. Missing ones
        // are added as blanks at the end, surplus ones are cut from the end.
        const size_t wanted = static_cast<size_t>(counts[c]) * static_cast<size_t>(n);
        if (wanted > items.size())
            items.insert(items.end(), wanted - items.size(), L" ");
        else
            items.resize(wanted);
        std::wstring curve;
        for (const std::wstring& item : items)
            curve += item + L" ,";
        // The comma after the last item becomes the separator between curves: items 1 and 2 give
        // "1 ,2 ;". A curve reduced to zero points adds nothing.
        if (!curve.empty())
            curve.back() = L';';
        cell += curve;
    }
    // Any ')' carried along by an item is removed before the single closing one is set. That one
    // replaces the final ';', so "(1 ,2 ;" ends as "(1 ,2 )". When every curve was reduced to
    // nothing, only "(" is left and the cell becomes "()".
    cell.erase(std::remove(cell.begin(), cell.end(), L')'), cell.end());
    if (cell.size() > 1)
        cell.back() = L')';
    else
        cell += L')';
    SetText(row, column, cell);
    Fill();
    // The new counts are already stored when the curve dialog opens, so cancelling there keeps
    // them, and the result is true either way.
    EditCurve(row, column);
    return true;
}
