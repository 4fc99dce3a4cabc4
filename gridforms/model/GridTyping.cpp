// What a person types into a form's cells: the cells that hold a typed number, the reading of the
// text by the program's one reader of typed numbers, and the refusal of what it cannot read.

#include "catalogue/Units.h"
#include "core/LanguageText.h"
#include "core/PhysicalRanges.h"
#include "core/Strings.h"
#include "core/TypedFields.h"
#include "core/TypedNumber.h"
#include "core/UiServices.h"
#include "core/texts/EmptyCellIsNo.h"
#include "core/texts/IsNoUnitOf.h"
#include "core/texts/Tovra3D.h"
#include "gridforms/model/GridForm.h"

#include <algorithm>
#include <vector>

namespace
{

bool isTypingBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x00A0 || c == 0x202F;
}

// Whether text is one of the lines of a quantity-bound cell's list (the program's own text of the
// value in one unit, "13.50 m").
bool isListLine(const std::wstring& list, const std::wstring& text)
{
    size_t start = 0;
    while (start <= list.size()) {
        const size_t nl = list.find(L'\n', start);
        const size_t end = nl == std::wstring::npos ? list.size() : nl;
        if (list.compare(start, end - start, text) == 0 && end - start == text.size())
            return true;
        if (nl == std::wstring::npos)
            break;
        start = nl + 1;
    }
    return false;
}

} // namespace

bool CGridWnd::TakesTypedNumber(const GridCell& cell) const
{
    if (IsQuantityBound(cell))
        return true;
    const std::wstring& type = cell.Type();
    if (!type.empty() && type != L"editbox")
        return false;
    const GridAttributes& a = cell.attributes;
    if (!a.texts[GA_MIN].empty() || !a.texts[GA_MAX].empty() || a.texts[GA_FORMAT] == L"number")
        return true;
    const std::wstring& id = a.texts[GA_ID];
    if (id.empty())
        return false;
    // A duct's numbers depend on its section's shape, which the form may show beside them.
    const ItemValueLookup item = [this](const wchar_t* name) {
        const GridCell* other = FindCell(name);
        return other ? other->value : std::wstring();
    };
    // A value the calculations take as a number or as a formula (a simulation's room parameters)
    // is the engine's to read: a text that is no number stays a formula, as typed.
    return IsReadAsNumber(id, m_readGroup, item) && FindPhysicalFault(id, L"x", m_readGroup, item).Found();
}

std::wstring CGridWnd::fieldLabelOf(const GridCell& cell) const
{
    const std::wstring label = rowLabelOf(cell);
    return label.empty() ? cell.attributes.texts[GA_ID] : label;
}

bool CGridWnd::ReadTypedText(const GridCell& cell, const std::wstring& typed, std::wstring& stored,
                             std::wstring& refusal) const
{
    refusal.clear();
    if (!TakesTypedNumber(cell)) {
        stored = typed;
        return true;
    }
    const std::wstring label = fieldLabelOf(cell);
    size_t start = 0;
    while (start < typed.size() && isTypingBlank(typed[start]))
        ++start;
    if (!IsQuantityBound(cell)) {
        if (start == typed.size()) {
            stored.clear(); // emptied: a plain cell may stay empty, and "" is no 0
            return true;
        }
        double value = 0;
        if (!ReadTypedFigure(label, typed, value, refusal))
            return false;
        stored = StoredNumberText(value);
        return true;
    }

    const GridId& def = *cell.definition;
    // A line picked from the cell's list is the program's own text of the value.
    if (isListLine(def.choiceText, typed)) {
        stored = typed;
        return true;
    }
    if (start == typed.size()) {
        refusal = FormatLanguageString(txt::EmptyCellIsNo, {label, cell.value});
        return false;
    }
    // The number, then after a blank the unit it is written in (none: the unit of the line chosen
    // last; a blank alone: that unit written out).
    size_t end = start;
    while (end < typed.size() && !isTypingBlank(typed[end]))
        ++end;
    const NumberWriting writing = LanguageNumberWriting();
    const TypedNumber read = ReadTypedNumber(typed.substr(start, end - start), writing);
    if (!read.Read()) {
        refusal = TypedNumberRefusal(label, typed, read, writing);
        return false;
    }
    stored = StoredNumberText(read.value);
    if (end == typed.size())
        return true;
    const std::wstring unitText = Trim(typed.substr(end), L" \t\r\n\u00A0\u202F");
    if (unitText.empty()) {
        stored += L" ";
        return true;
    }
    const Unit* unit = FindUnit(unitText);
    if (!unit || !(unit == def.unit || unit->Measures(def.quantity))) {
        std::vector<std::wstring> symbols;
        for (const Unit* u : def.units)
            if (u && std::find(symbols.begin(), symbols.end(), UnitSymbol(u->name)) == symbols.end())
                symbols.push_back(UnitSymbol(u->name));
        std::wstring offered;
        for (const std::wstring& symbol : symbols)
            offered += (offered.empty() ? L"" : L", ") + symbol;
        refusal = FormatLanguageString(txt::IsNoUnitOf, {label, unitText, offered});
        return false;
    }
    stored += L" " + unitText;
    return true;
}

void CGridWnd::refuseTyping(GridCell& cell, const std::wstring& sentence)
{
    // The cell keeps what it held when its edit started: a plain cell's value followed the typing
    // key by key, and the owner heard of each key.
    const bool started = m_editStart.cell == &cell;
    const std::wstring before = started ? m_editStart.value : cell.value;
    const bool followedTyping = cell.value != before;
    cell.value = before;
    if (started) {
        cell.shownWords = m_editStart.shownWords;
        if (cell.definition)
            cell.definition->choiceIndex = m_editStart.choiceIndex;
    }
    m_table.SetTextRange(RangeOf(cell), cell.shownWords.empty() ? cell.value : cell.shownWords);
    if (followedTyping) {
        if (cell.external)
            *cell.external = cell.value;
        sendEvent(1, &cell);
        if (valueMap)
            (*valueMap)[cell.attributes.texts[GA_ID]] = cell.value;
    }
    if (onTypingRefused) {
        // Said by the window when it can; until then a page left at once stays (TakeTypingRefusal).
        m_typingRefusal = sentence;
        onTypingRefused(sentence);
    } else {
        Ui().MessageBox(sentence, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
    }
}

std::wstring CGridWnd::TakeTypingRefusal()
{
    std::wstring sentence;
    sentence.swap(m_typingRefusal);
    return sentence;
}
