#pragma once
// The grid form: a data-entry grid described by a definition file, its named cells, their
// variable definitions (quantity and unit), the binding to variable sets with validation, formula
// cells and catalogue choice queries. Free of window code: the grid component's state lives in a
// GridTable, which the window layer draws; user actions come back through the On... operations.
//
// Events to the owner: 1 a named cell's stored value changed or an edit ended; 2 a cell's text
// changed while editing or a button in a cell was clicked; 3 a whole-row or whole-column selection
// changed; 4 right click; 5 left double click. When no named cell covers the position the event
// carries a temporary one-cell GridCell that lives only during the call.

#include "catalogue/CommonDb.h"
#include "core/GridCell.h"
#include "core/Vars.h"
#include "gridforms/model/GridTable.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGridWnd;
class Unit;
class XmlNode;

// Attribute indexes of GridAttributes (index 18 has no attribute and stays empty).
enum GridAttr : int {
    GA_ID = 0,
    GA_TYPE,
    GA_TEXT,
    GA_IMAGENAME,
    GA_CHARSET,
    GA_CHOICES,
    GA_FORMAT,
    GA_DEFAULTUNIT,
    GA_FONT,
    GA_TIP,
    GA_ALIGNV,
    GA_ALIGNH,
    GA_ASPECT,
    GA_FONTCOLOR,
    GA_CELLCOLOR,
    GA_WIDTH,
    GA_HEIGHT,
    GA_NDEC,
    GA_NONE18,
    GA_RESIZE,
    GA_SEPARATOR,
    GA_READONLY,
    GA_VISIBLE,
    GA_ENABLED,
    GA_BOLD,
    GA_ITALIC,
    GA_STRIKEOUT,
    GA_UNDERLINE,
    GA_NEEDED,
    GA_MIN,
    GA_MAX,
    GA_NROWS,
    GA_SHOWVLINES,
    GA_SHOWHLINES,
    GA_SIZEABLEROWS,
    GA_SIZEABLECOLS,
    GA_FONTSIZE,
    GA_ADJUSTROWS,
    GA_ADJUSTCOLS,
    GA_SETFOCUS,
    GA_SHOWHSCROLL,
    GA_MAP_LEGEND,
    GA_MAP_COL,
    GA_MAP_COL_DATA,
    GA_MAP_HIDE_GRAPH,
    GA_BTICKS,
    GA_MAP_ROW,
    GA_UPDATE,
    GA_FILTER,
    GA_STROPTIMIZE,
    GA_GRIDCOUNT,
    GA_STRBASE,
    GA_STRREPLACE,
    GA_COPYFROM,
    GA_QUERYNAME,
    GA_BSETVARSDB,
    GA_BGENERICDB,
    GA_PARSEREVAL,
    GA_SCHOICESDB,
    GA_CHECKVALUE
};
static_assert(GA_CHECKVALUE == GridAttributes::kCount - 1);

// Attribute names by index ("" for index 18).
const std::array<const char*, GridAttributes::kCount>& GridAttributeNames();
// Reads every named attribute that the element has into attrs (attributes it lacks keep their
// text); backslash-n becomes a newline.
void ReadGridAttributes(const XmlNode* element, GridAttributes& attrs);

// Exact, case-sensitive word lists of grid definitions.
bool IsTrueWord(const std::wstring& text);
bool IsFalseWord(const std::wstring& text);

// Parses a colour attribute: "r,g,b" (each number's low 8 bits count). "SysColor" is the button
// face colour only where allowSysColor is set. False (nothing set) for any other text.
bool ParseGridColour(const std::wstring& text, bool allowSysColor, GridColour& out);
// The system button-face colour used for "SysColor".
GridColour ButtonFaceColour();

// A cell position text: one decimal number a ("a" .. "a") or two separated by a comma. A text of
// blanks only leaves first and second unchanged. False when the text does not start with a number.
bool ParseCellPosition(const std::wstring& text, int& first, int& second);

// "%04i-%02i-%02i" of year, month, day (a part of -1 prints as -001 or -1).
std::wstring FormatDate(int year, int month, int day);

// Receiver of grid events.
class GridOwner
{
  public:
    virtual ~GridOwner() = default;
    // code 1..5 as above; cell may be null only for code 3.
    virtual void OnGridEvent(CGridWnd& grid, int code, GridCell* cell) = 0;
};

// One row or column record of a definition.
struct GridRow {
    int row = 0;
    CGridWnd* grid = nullptr;
    GridAttributes attributes;
    bool Read(const XmlNode* element);
    // flag 0 applies everything, 1 only "enabled" and "visible".
    void ApplyStyle(int flag);
};

struct GridCol {
    int col = 0;
    CGridWnd* grid = nullptr;
    GridAttributes attributes;
    bool Read(const XmlNode* element);
    // flag 0 applies everything, 1 only "visible".
    void ApplyStyle(int flag);
};

// A variable definition: binds a named cell to a quantity and a unit. value is kept in internal
// units; the cell shows it in the unit the user chose, with every offered unit as its choice list.
class GridId
{
  public:
    std::wstring name;
    GridCell* cell = nullptr;
    CGridWnd* grid = nullptr;
    std::vector<const Unit*> units;
    const Unit* unit = nullptr;
    int quantity = -1;
    int unitIndex = -1;
    int choiceIndex = -1;
    std::wstring choiceText;
    float value = 0.0f;
    std::wstring grandezza;
    std::wstring needed;
    int ndecimali = 0;
    float min = 0, max = 0;
    float minInternal = 0, maxInternal = 0;
    float minWarning = 0, maxWarning = 0;
    float minWarningInternal = 0, maxWarningInternal = 0;
    std::wstring um;
    std::wstring minText, maxText, minWarningText, maxWarningText;

    // Reads the "id" element; false when it has no name, no cell of that id exists, or the unit or
    // the quantity is unknown.
    bool Read(const XmlNode* element);
    // Rebuilds choiceText, units and unitIndex from value.
    void RefreshChoices();
    // value = x (internal units); the cell shows it in the chosen unit.
    void SetFloat(float x);
    // Takes the cell's stored value ("12.5 kW", "12.5 ", "12.5") into value.
    void TakeCellValue();
    // Follows a line chosen while the cell is being edited.
    void TakeEditedText(const std::wstring& text);

  private:
    // The unit of line k of choiceText (the definition's unit when there is no such line).
    const Unit* unitOfLine(int line) const;
    void selectDefaultChoice();
};

// A catalogue query with its values bound, never spliced into the text.
struct ChoicesQuery {
    std::wstring sql;            // "" when there is nothing to query
    std::vector<DbValue> params; // one per '?' of sql, in order
    bool Run(DbResult& result) const { return !sql.empty() && result.QueryBound(sql, params); }
};

class CGridWnd
{
  public:
    CGridWnd();
    ~CGridWnd();
    CGridWnd(const CGridWnd&) = delete;
    CGridWnd& operator=(const CGridWnd&) = delete;

    // The grid component's state (drawn by the window layer).
    GridTable& Table() { return m_table; }
    const GridTable& Table() const { return m_table; }

    // --- loading -------------------------------------------------------------------------------
    // Empties the grid and reads the definition; vars (may be null) expands result-grid templates.
    // False when the file could not be read whole (what was read stays shown, the reason was
    // shown and logged).
    bool LoadXml(const std::wstring& path, Vars* vars = nullptr);
    // Reads the definition into an emptied grid (LoadXml's work).
    bool ReadGridFile(const std::wstring& path, Vars* vars);
    // Drops every cell, row, column and definition; counts become 0.
    void Clear();

    // --- lookups -------------------------------------------------------------------------------
    GridCell* FindCell(const std::wstring& id) const;
    GridCell* FindCellAt(int row, int col) const;
    GridCell* FindCovering(int row, int col) const;
    GridRow* FindRow(int row);

    // --- values by name ------------------------------------------------------------------------
    // The cell's value: a quantity-bound cell's number in internal units ("%g"), or the stored
    // text it shows as it stands (ReadVars); any other cell's text (a list cell's id).
    std::wstring GetValue(const std::wstring& id);
    // Sets the cell's text; an empty text changes nothing. A quantity-bound cell reads the text as
    // ReadVars reads a stored value: a number read whole, or the text shown as it stands, refused.
    void SetValue(const std::wstring& id, const std::wstring& value);
    void SelectChoice(const std::wstring& id, int n, const std::wstring& list);
    // The calendar cell's date as "%04i-%02i-%02i"; parts of an unreadable date are -1.
    std::wstring GetDateValue(const std::wstring& id);

    // --- values by position --------------------------------------------------------------------
    std::wstring GetCellValue(int row, int col);
    void SetCellValue(int row, int col, const std::wstring& text);
    void SetCellFloat(int row, int col, float value);

    // --- form-wide -----------------------------------------------------------------------------
    void FitColumns(bool scrollBarAllowance);
    void FitRows();
    void ApplyRowStyles();
    void ApplyColStyles();
    void EvalParserCells();

    // --- variable sets and validation ----------------------------------------------------------
    // Shows each variable in the cell prefix + name. Named value cells that no variable fills are
    // reset to the value the definition gave them, so nothing stays from an earlier object. A value
    // is a stored one (a project's, a catalogue's): a cell that holds a number (bound to a quantity,
    // or a plain cell that takes a typed number, TakesTypedNumber) takes it only when it is one
    // number read whole as files write numbers ('.' before the decimals, core/ListText.h,
    // ReadNumberText) and finite within 3.4e38. Any other text ("3,5", "3 m", a blank one in a
    // quantity-bound cell, "1e39") is not turned into a number: the cell shows it as it stands and
    // is marked refused (GridCell::refusedStored, the clause quoting it, as the cell's tip), GetValue
    // gives it back as it stands and SetVars refuses the cell, until a number is typed or set.
    // A cell no variable fills keeps what it shows where keepUnfilled(its id) is true (another
    // model chosen on a page shows its values beside the design values it does not define).
    void ReadVars(Vars* vars, const std::wstring& prefix,
                  const std::function<bool(const std::wstring& id)>& keepUnfilled = {});
    // Validates (colours and tips) and writes every named cell into vars: 1 all passed, 0 only
    // warnings, -1 an error or a missing required value.
    int SetVars(Vars* vars);
    // The first value the last SetVars refused: the label of its row as the form shows it (the
    // nearest text cell to the left of the value's cell on its first row; "" when none) and why,
    // a clause in the program's language; both "" when nothing was refused.
    struct Refusal {
        std::wstring rowLabel, reason;
    };
    const Refusal& FirstRefusal() const { return m_firstRefusal; }
    // A check of the page beyond the form's own (the calculation's rules for the item) refuses the
    // value of cell id: marked as SetVars marks a refused cell, reason (a clause) as its tip and, when
    // nothing was refused before, as the first refusal with its row. False, nothing marked, when the
    // form has no such cell or its row or column is hidden.
    bool RefuseCell(const std::wstring& id, const std::wstring& reason);
    void SetFloat(const std::wstring& id, float value);
    void SetDouble(const std::wstring& id, double value);

    // --- formulas and catalogue choices --------------------------------------------------------
    // Value of a formula over every named cell (0 when it cannot be evaluated; failures logged).
    float ParserExpression(const std::wstring& formula);
    // 1 for a true word, 0 for a false word, otherwise the formula's value tested against 0.
    int IsTrue(const std::wstring& text);
    void GetFilterNames(Vars* vars, std::vector<std::wstring>* names);
    // The base query narrowed by the governing variables; their names and values are bound.
    ChoicesQuery BuildChoicesQuery(int n, const std::wstring& baseQuery, const std::vector<std::wstring>* names,
                                   Vars* vars);
    void ResetCellStyle(int row, int col);
    // Colour components 0..1.
    void SetCellBackColor(int row, int col, double red, double green, double blue);
    void SetCellTextColor(int row, int col, double red, double green, double blue);
    bool AddCell(int row, int col, const std::wstring& id, const std::wstring& type);

    // --- named-cell operations -----------------------------------------------------------------
    void CellSetValue(GridCell& cell, const std::wstring& text);
    void CellStoreValue(GridCell& cell, const std::wstring& text);
    std::wstring CellGetValue(GridCell& cell);
    void CellSetFloat(GridCell& cell, float x);
    void CellSelectChoice(GridCell& cell, int n, const std::wstring& list);
    void CellSetChoiceList(GridCell& cell, const std::wstring& list);
    void CellSetChoices(GridCell& cell, const std::wstring& list, const std::wstring& value, bool selectFirst);
    void CellTakeEditedText(GridCell& cell, const std::wstring& text);
    void CellRestoreLook(GridCell& cell);
    static GridRange RangeOf(const GridCell& cell) { return GridRange{cell.top, cell.left, cell.bottom, cell.right}; }
    static bool IsQuantityBound(const GridCell& cell);

    // --- what a person types ----------------------------------------------------------------------
    // Whether cell holds a number a person types: a cell bound to a quantity, and a plain value
    // cell ("editbox") with a "min" or "max" limit, with the "format" "number", or whose id the
    // calculations read as one number for the item the form shows (core/PhysicalRanges.h,
    // IsReadAsNumber, with the GROUP of the variables read last), not as a formula.
    bool TakesTypedNumber(const GridCell& cell) const;
    // What cell stores for the text typed into it. A cell that takes a typed number reads it whole as
    // the program's language writes it ("12,5" and "1.850,50" in Italian; "12.5" with the windows'
    // own point) and stores it as the program writes numbers ("12.5", "1850.5"); a quantity-bound
    // cell keeps a unit name typed after the number and a blank, and takes a line of its list as it
    // stands. An empty or blank text empties a plain cell; a quantity-bound cell always holds a
    // number. False, with refusal (one sentence naming the cell's row and quoting the text), for a
    // text that is no number, an empty quantity-bound cell, or a unit that does not measure the
    // cell's quantity. Every other cell stores the text as typed.
    bool ReadTypedText(const GridCell& cell, const std::wstring& typed, std::wstring& stored,
                       std::wstring& refusal) const;
    // Told of each typed text the form refused (the cell keeps the value it had), with its
    // sentence; when empty, the sentence is shown at once through the message services (Ui()).
    std::function<void(const std::wstring& sentence)> onTypingRefused;
    // The sentence of the last text refused and handed to onTypingRefused, since the last
    // TakeTypingRefusal or accepted edit ("" when none), handed out once: the window takes it once
    // it has said it, and a page left before that (Next clicked while the cell was being edited)
    // stays.
    std::wstring TakeTypingRefusal();

    // --- notifications from the grid component (text = the text in the cell's control) ----------
    bool OnGridEditStarted(int row, int col);
    void OnGridTextModified(int row, int col, const std::wstring& text);
    bool OnGridEditEnded(int row, int col, const std::wstring& text);
    void OnGridButtonClicked(int row, int col, const std::wstring& text);
    // A whole-row (rows != null) or whole-column selection; both null: the selection was cleared.
    void OnGridSelectionChanged(const std::vector<int>* rows, const std::vector<int>* cols);
    bool OnGridRightClick(int row, int col);
    bool OnGridLeftDoubleClick(int row, int col);

    // --- result-grid placement -----------------------------------------------------------------
    // With placement set and an owner: the rectangle the grid moves to (x, y, width, height) from
    // frameRect, and placement is cleared. False otherwise (nothing to move).
    bool TakePlacement(int& x, int& y, int& width, int& height);

    // Members (the owner sets cornerLookup, replaceIds and copyNumber before loading).
    int cornerLookup = 0;
    int rowCount = 0;
    int colCount = 0;
    int editRow = 0;
    int editCol = 0;
    int replaceIds = 0;
    int copyNumber = -1;
    std::wstring fileName;
    std::vector<std::unique_ptr<GridRow>> rows;
    std::vector<std::unique_ptr<GridCol>> cols;
    std::vector<std::unique_ptr<GridCell>> cells;
    std::vector<std::unique_ptr<GridId>> definitions;
    GridAttributes attributes;
    std::map<std::wstring, std::wstring>* valueMap = nullptr;
    GridOwner* owner = nullptr;
    std::wstring lastRowText;
    int placement = 0;
    GridRange frameRect; // left, top, right, bottom in the parent's client coordinates (as top..bottom)
    // While false, no event reaches the owner (a form being filled from an object must not write
    // back into it). See QuietFill.
    bool notifyOwner = true;

  private:
    friend struct GridRow;
    friend struct GridCol;
    friend class GridId;

    void sendEvent(int code, GridCell* cell);
    void sendTemporary(int code, int row, int col, const std::wstring& text);
    bool readCell(GridCell& cell, const XmlNode* element);
    void applyLook(const GridRange& range, const GridAttributes& a);
    void applyEnabledVisible(const GridRange& range, const GridAttributes& a, bool isRow, int index, bool enabled,
                             bool visible);
    void resetToInitial(GridCell& cell);
    // The words a plain value cell shows for text when text is a catalogue code ("" otherwise).
    std::wstring wordsForCode(const GridCell& cell, const std::wstring& text) const;
    std::wstring formatLimitText(const GridId& def, float internal, const std::wstring& text);
    void markCell(GridCell& cell, const GridColour& colour, const std::wstring& tip);
    // Marks cell as refused with tip; the first refusal of a check keeps its row's label and reason.
    void refuseCell(GridCell& cell, const GridColour& colour, const std::wstring& tip, const std::wstring& reason);
    std::wstring rowLabelOf(const GridCell& cell) const;
    std::wstring initialValueOf(const GridCell& cell) const;
    // The field a refusal names: the row's label, else the cell's id.
    std::wstring fieldLabelOf(const GridCell& cell) const;
    // A typed text refused: cell back to what it held when its edit started, the sentence said.
    void refuseTyping(GridCell& cell, const std::wstring& sentence);
    // A stored value shown in a cell that holds a number (see ReadVars): a quantity-bound cell
    // takes the number text holds; text that is no number is shown as it stands, refused. For a
    // plain cell text is already its value: it is only marked when it is no number.
    void showStoredValue(GridCell& cell, const std::wstring& text);
    // The cell holds a value given or typed again: its refusal of a stored value is dropped, its
    // look and its list of units back.
    void forgetStoredRefusal(GridCell& cell);

    GridTable m_table;
    Refusal m_firstRefusal;
    std::wstring m_replaceText; // "strReplace" formatted with copyNumber for this load
    bool m_loading = false;
    const GridCell* m_gettingValue = nullptr; // the cell whose GetValue is notifying
    // The cell being edited and what it held when its edit started (typing changes a plain cell's
    // value key by key).
    struct EditStart {
        const GridCell* cell = nullptr;
        std::wstring value, shownWords;
        int choiceIndex = -1;
    } m_editStart;
    std::wstring m_readGroup;       // the GROUP of the variables ReadVars read last ("" for none)
    std::wstring m_typingRefusal;   // see TakeTypingRefusal
};

// Switches owner events off while a form is filled and restores the previous state.
class QuietFill
{
  public:
    explicit QuietFill(CGridWnd& grid) : m_grid(grid), m_saved(grid.notifyOwner) { grid.notifyOwner = false; }
    ~QuietFill() { m_grid.notifyOwner = m_saved; }
    QuietFill(const QuietFill&) = delete;
    QuietFill& operator=(const QuietFill&) = delete;

  private:
    CGridWnd& m_grid;
    bool m_saved;
};

// The copy-renaming text: fmt with its one integer conversion (%i or %d, optionally with flags and
// width) replaced by number and "%%" by "%". A format with any other conversion, or more than one,
// is not used as a format: the text comes back unchanged.
std::wstring FormatCopyText(const std::wstring& fmt, int number);

// Rewrites a result-grid definition: one title row per title variable and one chart row per chart
// variable of vars, made from the template row 1. 1 when the cells were expanded, else 0.
int ExpandGraphRows(XmlNode* grid, Vars* vars);
