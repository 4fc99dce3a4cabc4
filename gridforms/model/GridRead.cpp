// Reading a grid definition file: attributes, rows, columns, named cells and variable definitions,
// and the looks they give the grid.

#include "catalogue/Language.h"
#include "core/FilePaths.h"
#include "core/Formula.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "core/texts/FileIsNotValid.h"
#include "core/texts/GridDefinitionCellIs.h"
#include "core/texts/GridDefinitionColumnIs.h"
#include "core/texts/GridDefinitionDefinitionIs.h"
#include "core/texts/GridDefinitionRowIs.h"
#include "gridforms/model/GridForm.h"

#include <algorithm>
#include <libxml/tree.h>

#include <cwctype>
#include <fmt/xchar.h>

namespace
{

// True when the attribute is present, even if its text is empty. ReadGridAttributes and readCell
// depend on that difference: row="" is a usable row, while a cell with no "row" at all is refused.
bool hasAttribute(const XmlNode* element, const char* name)
{
    const xmlNode* raw = XmlNode::Raw(element);
    return raw && raw->type == XML_ELEMENT_NODE && xmlHasProp(raw, reinterpret_cast<const xmlChar*>(name));
}

// The index is not checked against kCount. The reference is to the stored text itself, so readCell
// rewrites a cell's attributes by assigning through it.
std::wstring& attr(GridAttributes& a, int index)
{
    return a.texts[static_cast<size_t>(index)];
}
const std::wstring& attr(const GridAttributes& a, int index)
{
    return a.texts[static_cast<size_t>(index)];
}

// The backslash-n pair as a newline (texts that went through translation may carry it again).
std::wstring expandNewlines(std::wstring text)
{
    ReplaceAll(text, L"\\n", L"\n");
    return text;
}

// What a type name decides when readCell builds a cell. initial also drives initialValueOf: 1
// takes the "text" attribute, 2 the first line of "choices", and 0 gives the cell no starting
// value.
struct TypeEntry {
    const wchar_t* name;
    CellControl control;
    bool hasList;
    int initial; // 0 none, 1 "text", 2 first line of the list
    bool enabled;
};

// The cell types of a definition and the control, list, initial value and enabled state each sets.
const TypeEntry* findType(const std::wstring& type)
{
    // Matched exactly and case-sensitively. A cell without a "type" matches the empty name and
    // behaves as an "editbox". The enabled column is just the starting state, because an "enabled"
    // attribute on the cell is applied after it.
    static const TypeEntry types[] = {
        {L"", CellControl::Edit, false, 1, true},
        {L"editbox", CellControl::Edit, false, 1, true},
        {L"checkbox", CellControl::CheckBox, true, 2, true},
        {L"listbox", CellControl::ListBox, true, 2, true},
        {L"combobox", CellControl::ComboBox, true, 2, true},
        {L"comboboxfit", CellControl::ComboBoxFit, true, 2, true},
        {L"static", CellControl::Static, false, 1, false},
        {L"button", CellControl::Button, true, 0, true},
        {L"image", CellControl::Static, false, 0, true},
        {L"radio", CellControl::Radio, true, 2, true},
        {L"memo", CellControl::Memo, false, 1, true},
        {L"calendar", CellControl::Calendar, false, 0, true},
    };
    for (const TypeEntry& t : types)
        if (type == t.name)
            return &t;
    // An unknown type makes readCell fail, which ends the load with the message for that cell.
    return nullptr;
}

std::wstring firstLine(const std::wstring& list)
{
    const size_t nl = list.find(L'\n');
    return nl == std::wstring::npos ? list : list.substr(0, nl);
}

} // namespace

const std::array<const char*, GridAttributes::kCount>& GridAttributeNames()
{
    // The order must follow GridAttr entry by entry. The static_assert in the header ties only the
    // last index to kCount, so two swapped names would compile and put each text in the other's
    // slot. A name left out would shift those after it and leave a null pointer at the end, which
    // ReadGridAttributes would dereference.
    static const std::array<const char*, GridAttributes::kCount> names = {"id",
                                                                          "type",
                                                                          "text",
                                                                          "imageName",
                                                                          "charset",
                                                                          "choices",
                                                                          "format",
                                                                          "defaultUnit",
                                                                          "font",
                                                                          "tip",
                                                                          "alignV",
                                                                          "alignH",
                                                                          "aspect",
                                                                          "fontcolor",
                                                                          "cellcolor",
                                                                          "width",
                                                                          "height",
                                                                          "nDec",
                                                                          "",
                                                                          "resize",
                                                                          "separator",
                                                                          "readOnly",
                                                                          "visible",
                                                                          "enabled",
                                                                          "bold",
                                                                          "italic",
                                                                          "strikeout",
                                                                          "underline",
                                                                          "needed",
                                                                          "min",
                                                                          "max",
                                                                          "nRows",
                                                                          "showVerticalLines",
                                                                          "showHorizontalLines",
                                                                          "sizeableRows",
                                                                          "sizeableCols",
                                                                          "fontsize",
                                                                          "adjustRows",
                                                                          "adjustCols",
                                                                          "setFocus",
                                                                          "showHorzScrollBar",
                                                                          "map_legend",
                                                                          "map_col",
                                                                          "map_col_data",
                                                                          "map_hide_graph",
                                                                          "bTicks",
                                                                          "map_row",
                                                                          "update",
                                                                          "filter",
                                                                          "strOptimize",
                                                                          "gridCount",
                                                                          "strBase",
                                                                          "strReplace",
                                                                          "copyFrom",
                                                                          "queryName",
                                                                          "bSetVarsDb",
                                                                          "bGenericDb",
                                                                          "parserEval",
                                                                          "sChoicesDb",
                                                                          "checkValue"};
    return names;
}

void ReadGridAttributes(const XmlNode* element, GridAttributes& attrs)
{
    const auto& names = GridAttributeNames();
    // The test on the first character skips index 18, whose name is empty. An attribute that is
    // present but empty still replaces the text already in attrs.
    for (size_t i = 0; i < names.size(); ++i)
        if (*names[i] && hasAttribute(element, names[i]))
            attrs.texts[i] = XmlNode::GetAttribute(element, names[i]);
}

// Mixed case such as "True" is neither a true nor a false word. Callers pick the default by the
// function they ask: !IsFalseWord leaves a switch on when its attribute is missing, IsTrueWord
// leaves it off.
bool IsTrueWord(const std::wstring& text)
{
    static const wchar_t* const words[] = {L"vero", L"true", L"on", L"1", L"VERO", L"TRUE", L"ON"};
    for (const wchar_t* w : words)
        if (text == w)
            return true;
    return false;
}

bool IsFalseWord(const std::wstring& text)
{
    static const wchar_t* const words[] = {L"falso", L"false", L"off", L"0", L"FALSO", L"FALSE", L"OFF"};
    for (const wchar_t* w : words)
        if (text == w)
            return true;
    return false;
}

GridColour ButtonFaceColour()
{
    return GridColour{0xEF, 0xEF, 0xEF};
}

// out is written only on success; applyLook relies on this when it parses two colours into one
// variable. Blanks may stand before a number but not before a comma, and text after the third
// number is ignored.
bool ParseGridColour(const std::wstring& text, bool allowSysColor, GridColour& out)
{
    if (text.empty())
        return false;
    if (text == L"SysColor") {
        if (!allowSysColor)
            return false;
        out = ButtonFaceColour();
        return true;
    }
    // Three integers separated by commas; only the low 8 bits of each count.
    int parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != L',')
                return false;
            ++pos;
        }
        while (pos < text.size() && std::iswspace(text[pos]))
            ++pos;
        size_t start = pos;
        if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+'))
            ++pos;
        if (pos >= text.size() || !std::iswdigit(text[pos]))
            return false;
        // ReadLeadingInt returns the value but not its length, so the loop below steps over the
        // digits itself. The sign is included: "-1" ends as 255 and "300" as 44 once masked to 8
        // bits.
        parts[k] = ReadLeadingInt(text.substr(start));
        while (pos < text.size() && std::iswdigit(text[pos]))
            ++pos;
    }
    out = GridColour{static_cast<uint8_t>(parts[0] & 0xFF), static_cast<uint8_t>(parts[1] & 0xFF),
                     static_cast<uint8_t>(parts[2] & 0xFF)};
    return true;
}

// "3" gives 3 and 3, "2,5" gives 2 and 5. A comma with no number after it is accepted and leaves
// second equal to first, as does a blank before the comma: "2 ,5" gives 2 and 2.
bool ParseCellPosition(const std::wstring& text, int& first, int& second)
{
    size_t pos = 0;
    while (pos < text.size() && std::iswspace(text[pos]))
        ++pos;
    if (pos == text.size())
        return true; // only blanks: the bounds stay as they are
    // Moves pos past the number only when one was read, so a failed attempt changes neither pos
    // nor out.
    auto readNumber = [&](int& out) {
        size_t p = pos;
        if (p < text.size() && (text[p] == L'-' || text[p] == L'+'))
            ++p;
        if (p >= text.size() || !std::iswdigit(text[p]))
            return false;
        // Positions in our definition files are decimal: "010" is 10.
        out = ReadLeadingInt(text.substr(pos));
        while (p < text.size() && std::iswdigit(text[p]))
            ++p;
        pos = p;
        return true;
    };
    if (!readNumber(first))
        return false;
    second = first;
    if (pos < text.size() && text[pos] == L',') {
        ++pos;
        while (pos < text.size() && std::iswspace(text[pos]))
            ++pos;
        int b = first;
        if (readNumber(b))
            second = b;
    }
    return true;
}

std::wstring FormatDate(int year, int month, int day)
{
    // The sign counts within the width and the zeros follow it, so a year of -1 prints as -001 and
    // a month of -1 as -1.
    return fmt::format(L"{:04}-{:02}-{:02}", year, month, day);
}

// With number 7, "_%i" gives "_7", "%03i" gives "007" and "%3i" gives two blanks and 7. With -7,
// "%03i" gives "-07". Zero is the one flag understood; "%-3i" comes back unchanged.
std::wstring FormatCopyText(const std::wstring& fmt, int number)
{
    // The format comes from a data file: it is never handed to printf. One integer conversion is
    // filled in by hand; anything else leaves the text as it is.
    std::wstring out;
    int conversions = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != L'%') {
            out += fmt[i];
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool zero = false;
        if (j < fmt.size() && fmt[j] == L'0') {
            zero = true;
            ++j;
        }
        int width = 0;
        // Stops once width reaches 100, which keeps it at 999 or less and rules out overflow. A
        // further digit then fails the conversion test below, so "%1000i" is returned as it
        // stands.
        while (j < fmt.size() && std::iswdigit(fmt[j]) && width < 100)
            width = width * 10 + (fmt[j++] - L'0');
        // Returns the whole original, not the part built so far, so a "%%" earlier in the text
        // stays doubled too. A lone percent sign at the end also lands here.
        if (j >= fmt.size() || (fmt[j] != L'i' && fmt[j] != L'd') || ++conversions > 1)
            return fmt;
        std::wstring digits = fmt::format(L"{}", number);
        const bool negative = !digits.empty() && digits[0] == L'-';
        if (negative)
            digits.erase(0, 1);
        // Digits that fit once the sign has taken its place. With width 0 and a negative number
        // the subtraction wraps, so the value may be used only under the width test below, where
        // it is also larger than the digit count.
        const size_t minDigits = static_cast<size_t>(width) - (negative ? 1 : 0);
        std::wstring padded = digits;
        if (width > 0 && padded.size() + (negative ? 1 : 0) < static_cast<size_t>(width)) {
            if (zero)
                padded = std::wstring(minDigits - digits.size(), L'0') + digits;
        }
        padded = (negative ? L"-" : L"") + padded;
        // Blanks go before the sign, while zeros were put between the sign and the digits above.
        if (!zero && width > 0 && padded.size() < static_cast<size_t>(width))
            padded = std::wstring(static_cast<size_t>(width) - padded.size(), L' ') + padded;
        out += padded;
        // j stands on the conversion letter; the loop's own increment then passes it.
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rows and columns

namespace
{

// A row or column record: its number from the attribute `name` (0..count) and its attributes.
bool readLine(const XmlNode* element, const char* name, int count, int& number, GridAttributes& attributes)
{
    // A record without its number, or with one outside 0..count, fails before its attributes are
    // read, and readElements then drops it. Number 0 is accepted, although the ranges that the
    // styles cover start at 1.
    if (!hasAttribute(element, name))
        return false;
    number = ReadLeadingInt(XmlNode::GetAttribute(element, name));
    if (number < 0 || number > count)
        return false;
    ReadGridAttributes(element, attributes);
    return true;
}

// The text and tip of a row's or column's record, written into every cell of range.
void applyTextAndTip(GridTable& table, const GridRange& range, const GridAttributes& attributes)
{
    // The record keeps the untranslated text; translation happens each time it is applied. An
    // empty text or tip leaves the cells of the range as they are.
    const std::wstring& text = attr(attributes, GA_TEXT);
    if (!text.empty())
        table.SetTextRange(range, expandNewlines(TranslateText(text)));
    const std::wstring& tip = attr(attributes, GA_TIP);
    if (!tip.empty()) {
        CellStyle style;
        style.tip = expandNewlines(TranslateText(tip));
        table.ApplyStyle(range, style);
    }
}

// A row's or column's "enabled" (a word or formula), where its record has one.
void applyEnabled(CGridWnd& grid, const GridRange& range, const GridAttributes& attributes)
{
    if (attr(attributes, GA_ENABLED).empty())
        return;
    CellStyle style;
    // IsTrue takes a true or false word as such and anything else as a formula, so any value other
    // than 0 enables the range.
    style.enabled = grid.IsTrue(attr(attributes, GA_ENABLED)) != 0;
    grid.Table().ApplyStyle(range, style);
}

} // namespace

// grid must be set before the call, which readElements does. While a file loads, rows and columns
// come before the cells, so a formula in "enabled" or "visible" finds no named cells yet.
bool GridRow::Read(const XmlNode* element)
{
    if (!readLine(element, "row", grid->rowCount, row, attributes))
        return false;
    ApplyStyle(0);
    return true;
}

bool GridCol::Read(const XmlNode* element)
{
    if (!readLine(element, "col", grid->colCount, col, attributes))
        return false;
    ApplyStyle(0);
    return true;
}

// Turns the look attributes into one style and applies it to the range. A missing or unknown word
// sets nothing in the style, so "Center" with a capital is ignored.
void CGridWnd::applyLook(const GridRange& range, const GridAttributes& a)
{
    CellStyle style;
    const std::wstring& h = attr(a, GA_ALIGNH);
    if (h == L"left")
        style.alignH = CellAlignH::Left;
    else if (h == L"right")
        style.alignH = CellAlignH::Right;
    else if (h == L"center")
        style.alignH = CellAlignH::Center;
    const std::wstring& v = attr(a, GA_ALIGNV);
    if (v == L"top")
        style.alignV = CellAlignV::Top;
    else if (v == L"bottom")
        style.alignV = CellAlignV::Bottom;
    else if (v == L"center")
        style.alignV = CellAlignV::Center;
    // One font attribute is enough to set the whole font. A record with just italic="1" therefore
    // also carries bold, strikeout and underline as false and an empty face; the point size stays
    // at CellFont's default.
    if (!attr(a, GA_BOLD).empty() || !attr(a, GA_ITALIC).empty() || !attr(a, GA_STRIKEOUT).empty() ||
        !attr(a, GA_UNDERLINE).empty() || !attr(a, GA_FONT).empty() || !attr(a, GA_FONTSIZE).empty()) {
        CellFont font;
        font.bold = IsTrueWord(attr(a, GA_BOLD));
        font.italic = IsTrueWord(attr(a, GA_ITALIC));
        font.strikeout = IsTrueWord(attr(a, GA_STRIKEOUT));
        font.underline = IsTrueWord(attr(a, GA_UNDERLINE));
        font.face = attr(a, GA_FONT);
        if (!attr(a, GA_FONTSIZE).empty())
            font.points = ReadLeadingInt(attr(a, GA_FONTSIZE));
        style.font = font;
    }
    const std::wstring& aspect = attr(a, GA_ASPECT);
    if (aspect == L"Normal")
        style.aspect = CellAspect::Normal;
    else if (aspect == L"Raised")
        style.aspect = CellAspect::Raised;
    else if (aspect == L"Inset")
        style.aspect = CellAspect::Inset;
    GridColour colour;
    if (ParseGridColour(attr(a, GA_CELLCOLOR), true, colour))
        style.background = colour;
    // "SysColor" is accepted for the background above but not for the text, where it leaves the
    // text colour unset.
    if (ParseGridColour(attr(a, GA_FONTCOLOR), false, colour))
        style.textColour = colour;
    m_table.ApplyStyle(range, style);
}

void GridRow::ApplyStyle(int flag)
{
    const GridRange range{row, 1, row, grid->colCount};
    GridTable& table = grid->Table();
    if (flag == 0) {
        grid->applyLook(range, attributes);
        applyTextAndTip(table, range, attributes);
        // The height is passed on as written, unlike a column's width, which is a percentage.
        if (!attr(attributes, GA_HEIGHT).empty())
            table.SetRowHeight(row, ReadLeadingInt(attr(attributes, GA_HEIGHT)));
    }
    // Applied for both flags, whereas a column applies its "enabled" only with flag 0.
    applyEnabled(*grid, range, attributes);
    // Without the attribute the row's hidden state is left alone. A formula that gives 0 hides the
    // row, any other value shows it.
    if (!attr(attributes, GA_VISIBLE).empty())
        table.HideRow(row, grid->IsTrue(attr(attributes, GA_VISIBLE)) == 0);
}

void GridCol::ApplyStyle(int flag)
{
    const GridRange range{1, col, grid->rowCount, col};
    GridTable& table = grid->Table();
    if (flag == 0) {
        grid->applyLook(range, attributes);
        applyEnabled(*grid, range, attributes);
        applyTextAndTip(table, range, attributes);
        if (!attr(attributes, GA_WIDTH).empty()) {
            // A percentage of the window; a width beyond what a cell may have is the most it may have.
            const int w = ReadLeadingInt(attr(attributes, GA_WIDTH));
            // With a window 816 wide, a width of 25 gives 25 * 800 / 100 = 200 pixels.
            const double pixels = static_cast<double>(w) * (table.windowWidth - 16) / 100.0;
            // Clamped while still a double, because converting a value outside int's range is
            // undefined. A negative width, or a window narrower than 16, ends as 0.
            table.SetColWidth(col, static_cast<int>(std::clamp(pixels, 0.0, static_cast<double>(kMaxCellPixels))));
        }
    }
    if (!attr(attributes, GA_VISIBLE).empty())
        table.HideCol(col, grid->IsTrue(attr(attributes, GA_VISIBLE)) == 0);
}

// ---------------------------------------------------------------------------------------------
// Named cells

std::wstring CGridWnd::initialValueOf(const GridCell& cell) const
{
    // Worked out from the cell's attributes after readCell has translated them and filled in
    // missing choices. A "combobox" with the choices "low" and "high" on two lines starts at
    // "low".
    const TypeEntry* type = findType(cell.Type());
    if (!type || type->initial == 0)
        return std::wstring();
    if (type->initial == 1)
        return attr(cell.attributes, GA_TEXT);
    return firstLine(attr(cell.attributes, GA_CHOICES));
}

bool CGridWnd::readCell(GridCell& cell, const XmlNode* element)
{
    if (!hasAttribute(element, "row"))
        return false;
    std::wstring rowText = XmlNode::GetAttribute(element, "row");
    // An empty row repeats that of the last cell that was read, so after row="4" a cell with
    // row="" also lands on row 4. A row of blanks is not empty and leaves the cell's bounds at
    // their defaults.
    if (rowText.empty() && !lastRowText.empty())
        rowText = lastRowText;
    if (!hasAttribute(element, "col"))
        return false;
    const std::wstring colText = XmlNode::GetAttribute(element, "col");
    if (!ParseCellPosition(rowText, cell.top, cell.bottom) || !ParseCellPosition(colText, cell.left, cell.right))
        return false;
    // Reversed bounds such as "5,2" are refused, not swapped. Beyond this point the cell lies
    // within the counts given to the table.
    if (cell.top < 0 || cell.top > rowCount || cell.bottom < cell.top || cell.bottom > rowCount || cell.left < 0 ||
        cell.right < cell.left || cell.right > colCount)
        return false;

    GridAttributes& a = cell.attributes;
    ReadGridAttributes(element, a);
    const TypeEntry* type = findType(cell.Type());
    if (!type)
        return false; // checked before anything is shown, so a failing cell leaves no trace
    // attributes here is the grid's record and a the cell's. With strBase "_1" and a replacement
    // text of "_2", the id "P_1" becomes "P_2". This must come before linkedName is cut from the
    // id, so that the linked name is renamed too.
    if (replaceIds && !attr(attributes, GA_STRBASE).empty())
        ReplaceAll(attr(a, GA_ID), attr(attributes, GA_STRBASE), m_replaceText);
    if (attr(a, GA_ID).compare(0, 8, L"CHOICES_") == 0 && attr(a, GA_ID).size() >= 8)
        cell.linkedName = attr(a, GA_ID).substr(8);
    // Done before the defaults below, so that a row legend or choice list taken from "text" is
    // already translated and is not translated a second time.
    for (int i : {GA_TEXT, GA_TIP, GA_STROPTIMIZE, GA_MAP_LEGEND, GA_MAP_COL, GA_CHOICES})
        attr(a, i) = TranslateText(attr(a, i));
    ReplaceAll(attr(a, GA_MAP_COL), L"\\t", L"\t");
    cell.catalogueValues = IsTrueWord(attr(a, GA_BSETVARSDB)) ? 1 : 0;
    if (!attr(a, GA_STROPTIMIZE).empty())
        ReservedNames()[attr(a, GA_STROPTIMIZE)] = 1;
    // The legend falls back to the cell's text; one of its own was left out of the loop above and
    // is translated here.
    attr(a, GA_MAP_ROW) = attr(a, GA_MAP_ROW).empty() ? attr(a, GA_TEXT) : TranslateText(attr(a, GA_MAP_ROW));
    if (!attr(a, GA_CHOICES).empty())
        attr(a, GA_CHOICES) = expandNewlines(attr(a, GA_CHOICES));
    else
        attr(a, GA_CHOICES) = attr(a, GA_TEXT);

    const GridRange range = RangeOf(cell);
    if (range.bottom > range.top || range.right > range.left)
        m_table.Cover(range);
    applyLook(range, a);

    CellStyle style;
    style.control = type->control;
    style.enabled = type->enabled;
    if (type->hasList)
        style.choiceList = attr(a, GA_CHOICES);
    m_table.ApplyStyle(range, style);
    if (cell.Type() == L"image")
        m_table.SetTextRange(range, L"#FIL(\"IMG/45coax.bmp\")");
    // Buttons, images and calendars are skipped, as initialValueOf would give them just an empty
    // text.
    if (type->initial != 0)
        CellSetValue(cell, initialValueOf(cell));

    // Follows the type's own state so that it overrides it: a "static" cell with enabled="1" ends
    // up enabled. A formula can draw on this cell and those earlier in the file, since later ones
    // are not in cells yet.
    if (!attr(a, GA_ENABLED).empty()) {
        CellStyle enabled;
        enabled.enabled = IsTrue(attr(a, GA_ENABLED)) != 0;
        m_table.ApplyStyle(range, enabled);
    }
    // When several cells ask for the focus, the last one read gets it. A joined cell is addressed
    // by its top left corner.
    if (IsTrueWord(attr(a, GA_SETFOCUS))) {
        m_table.currentRow = cell.top;
        m_table.currentCol = cell.left;
        m_table.wantsFocus = true;
    }
    if (!attr(a, GA_TIP).empty()) {
        CellStyle tip;
        tip.tip = expandNewlines(attr(a, GA_TIP));
        m_table.ApplyStyle(range, tip);
    }
    // Stores the row actually used, so a run of cells with empty rows all share the row of the
    // first.
    lastRowText = rowText;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The file

bool CGridWnd::LoadXml(const std::wstring& path, Vars* vars)
{
    // Emptied before the file is even looked for, so a load that fails does not bring back the
    // previous form.
    Clear();
    m_loading = true;
    const bool ok = ReadGridFile(path, vars);
    m_loading = false;
    if (ok)
        fileName = path;
    // Called after a failed load as well, because the part that was read stays in the table.
    if (m_table.changed)
        m_table.changed(true);
    return ok;
}

namespace
{

// Reads each element `name` under parent into a new item of items (read(item, element)). An item
// that does not read is taken back and text messageId shows the file and the element's position,
// counted among the elements so named or, with countEveryElement, among all elements.
template <class Item, class Read>
bool readElements(CGridWnd* grid, const XmlNode* parent, const wchar_t* name, std::vector<std::unique_ptr<Item>>& items,
                  int messageId, const std::wstring& path, Read read, bool countEveryElement = false)
{
    // Counts from 1, for the position shown in the error message.
    int n = 0;
    for (XmlNode* child = XmlNode::FirstChild(parent); child; child = XmlNode::Next(child)) {
        if (!XmlNode::IsElement(child))
            continue;
        const bool named = XmlNode::GetName(child) == name;
        if (named || countEveryElement)
            ++n;
        if (!named)
            continue;
        // Added before it is read, so lookups made during the read already find it. The items are
        // held by pointer, so the reference stays valid when the vector grows.
        items.push_back(std::make_unique<Item>());
        Item& item = *items.back();
        item.grid = grid;
        if (!read(item, child)) {
            // Destroys the item, so a read that fails must leave no pointer to it behind. The
            // first failure ends the load; items read before it stay.
            items.pop_back();
            ShowErrorById(messageId, path.c_str(), n);
            return false;
        }
    }
    return true;
}

} // namespace

bool CGridWnd::ReadGridFile(const std::wstring& path, Vars* vars)
{
    XmlTree tree;
    if (!FileExists(path)) {
        ShowErrorById(txt::FileIsNotValid, path.c_str());
        return false;
    }
    if (!tree.Load(path))
        return false; // the XML layer has shown text 846 with the path
    // Frees the tree on every return from here on. The node pointers below are therefore valid
    // only inside this function.
    struct FreeTree {
        XmlTree& tree;
        ~FreeTree() { tree.Free(); }
    } freeTree{tree};
    if (!tree.root)
        return false;
    XmlNode* grid = XmlNode::FindChild(tree.root, L"grid");
    if (!grid || !XmlNode::IsElement(grid))
        return false;
    // Rewrites the tree in memory, so it has to run before the sections are looked up and the
    // counts are read.
    if (vars)
        ExpandGraphRows(grid, vars);

    XmlNode* rowsNode = XmlNode::FindChild(grid, L"rows");
    XmlNode* colsNode = XmlNode::FindChild(grid, L"columns");
    XmlNode* cellsNode = XmlNode::FindChild(grid, L"cells");
    XmlNode* defsNode = XmlNode::FindChild(grid, L"definitions");
    // "definitions" is the one section that may be missing.
    if (!rowsNode || !colsNode || !cellsNode || !hasAttribute(grid, "rowCount") || !hasAttribute(grid, "colCount"))
        return false;
    const int rc = ReadLeadingInt(XmlNode::GetAttribute(grid, "rowCount"));
    const int cc = ReadLeadingInt(XmlNode::GetAttribute(grid, "colCount"));
    if (rc < 0 || rc > kMaxGridRows || cc < 0 || cc > kMaxGridCols) {
        // A size that no form needs: refused before any array is made for it.
        ShowError(fmt::format(L"{}: rowCount {} / colCount {} outside 0..{} / 0..{}", path, rc, cc, kMaxGridRows,
                              kMaxGridCols));
        return false;
    }
    // Set before any row, column or cell is read: their numbers are checked against these counts
    // and their styles span up to them.
    rowCount = rc;
    colCount = cc;
    m_table.SetCounts(rowCount, colCount);

    ReadGridAttributes(grid, attributes);
    attr(attributes, GA_TEXT) = TranslateText(attr(attributes, GA_TEXT));
    // Has to be ready before the cells are read, as readCell puts it into their ids. "_%i" with
    // copyNumber 3 gives "_3".
    if (replaceIds)
        m_replaceText = FormatCopyText(attr(attributes, GA_STRREPLACE), copyNumber);

    // These four are on unless a false word turns them off. The scroll bar below works the other
    // way and needs a true word.
    m_table.verticalLines = !IsFalseWord(attr(attributes, GA_SHOWVLINES));
    m_table.horizontalLines = !IsFalseWord(attr(attributes, GA_SHOWHLINES));
    m_table.sizeableRows = !IsFalseWord(attr(attributes, GA_SIZEABLEROWS));
    m_table.sizeableCols = !IsFalseWord(attr(attributes, GA_SIZEABLECOLS));
    if (IsTrueWord(attr(attributes, GA_SHOWHSCROLL)))
        m_table.horzScrollBar = true;

    // Rows, then columns, then cells: where they meet, a column is applied over a row and a cell
    // over both. The first section that fails skips the rest.
    if (!readElements(this, rowsNode, L"row", rows, txt::GridDefinitionRowIs, path,
                      [](GridRow& row, const XmlNode* e) { return row.Read(e); }) ||
        !readElements(this, colsNode, L"column", cols, txt::GridDefinitionColumnIs, path,
                      [](GridCol& col, const XmlNode* e) { return col.Read(e); }) ||
        !readElements(this, cellsNode, L"cell", cells, txt::GridDefinitionCellIs, path,
                      [this](GridCell& cell, const XmlNode* e) { return readCell(cell, e); }))
        return false;
    // A definition's position counts every element under "definitions", whatever its name.
    const auto readDefinition = [](GridId& def, const XmlNode* e) {
        if (def.Read(e))
            return true;
        // The definition may already be tied to its cell when it fails, and readElements is about
        // to destroy it. Untying avoids a dangling pointer; the comparison leaves a tie to another
        // definition intact.
        if (def.cell && def.cell->definition == &def)
            def.cell->definition = nullptr;
        return false;
    };
    // Read last because a definition needs its cell to exist already.
    if (defsNode &&
        !readElements(this, defsNode, L"id", definitions, txt::GridDefinitionDefinitionIs, path, readDefinition, true))
        return false;
    // Runs once the texts, heights and widths of the file are in place; a failed load returns
    // before this.
    if (IsTrueWord(attr(attributes, GA_ADJUSTROWS)))
        FitRows();
    if (IsTrueWord(attr(attributes, GA_ADJUSTCOLS)))
        FitColumns(false);
    return true;
}
