// Cells bound to a quantity and a unit: the definition keeps the value in internal units and the
// cell shows it in the unit the user chose, with the value in every offered unit as its list.

#include "catalogue/Towns.h"
#include "catalogue/Units.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "gridforms/model/GridForm.h"

#include <cfloat>
#include <libxml/tree.h>

namespace
{

std::vector<std::wstring> splitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nl = text.find(L'\n', start);
        lines.push_back(text.substr(start, nl == std::wstring::npos ? std::wstring::npos : nl - start));
        if (nl == std::wstring::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

int lineIndex(const std::wstring& choiceText, const std::wstring& line)
{
    if (choiceText.empty())
        return -1;
    const auto lines = splitLines(choiceText);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

float toInternal(double x, const Unit* u)
{
    return static_cast<float>((x - u->bias) / u->scale);
}

} // namespace

bool GridId::Read(const XmlNode* element)
{
    if (!xmlHasProp(XmlNode::Raw(element), reinterpret_cast<const xmlChar*>("name")))
        return false;
    name = XmlNode::GetAttribute(element, "name");
    // A copy renames its cells; its definitions follow them, or none would find its cell.
    if (grid->replaceIds && !grid->attributes.texts[GA_STRBASE].empty())
        ReplaceAll(name, grid->attributes.texts[GA_STRBASE], grid->m_replaceText);
    grandezza = XmlNode::GetAttribute(element, "grandezza");
    um = XmlNode::GetAttribute(element, "um");
    ndecimali = ReadLeadingInt(XmlNode::GetAttribute(element, "ndecimali"));
    minText = XmlNode::GetAttribute(element, "min");
    maxText = XmlNode::GetAttribute(element, "max");
    minWarningText = XmlNode::GetAttribute(element, "minwarning");
    maxWarningText = XmlNode::GetAttribute(element, "maxwarning");
    needed = XmlNode::GetAttribute(element, "needed");
    min = static_cast<float>(ReadLeadingDouble(minText));
    max = static_cast<float>(ReadLeadingDouble(maxText));
    minWarning = static_cast<float>(ReadLeadingDouble(minWarningText));
    maxWarning = static_cast<float>(ReadLeadingDouble(maxWarningText));

    cell = grid->FindCell(name);
    if (!cell)
        return false;
    cell->definition = this;
    unit = FindUnit(um);
    quantity = FindQuantityIndex(grandezza);
    if (!unit || quantity < 0 || unit->scale == 0.0)
        return false;

    minInternal = minText.empty() ? -FLT_MAX : toInternal(min, unit);
    maxInternal = maxText.empty() ? FLT_MAX : toInternal(max, unit);
    minWarningInternal = minWarningText.empty() ? -FLT_MAX : toInternal(minWarning, unit);
    maxWarningInternal = maxWarningText.empty() ? FLT_MAX : toInternal(maxWarning, unit);

    choiceIndex = unitIndex = -1;
    TakeCellValue();
    value = toInternal(ReadLeadingDouble(cell->value), unit);
    RefreshChoices();
    selectDefaultChoice();
    grid->CellSelectChoice(*cell, choiceIndex, choiceText);
    return true;
}

void GridId::selectDefaultChoice()
{
    if (choiceIndex == -1)
        choiceIndex = unitIndex == -1 ? 0 : unitIndex;
}

void GridId::RefreshChoices()
{
    choiceText.clear();
    FormatInUnitSystem(static_cast<unsigned>(quantity < 0 ? kQuantityCount : quantity), ndecimali, choiceText, value,
                       unit);
    units.clear();
    if (quantity < 0)
        return;
    const auto& offered = CurrentUnitSystem().units[static_cast<size_t>(quantity)];
    if (unit) {
        unitIndex = -1;
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i] == unit)
                unitIndex = static_cast<int>(i);
        if (unitIndex == -1) {
            units.push_back(unit);
            unitIndex = 0;
        }
    }
    units.insert(units.end(), offered.begin(), offered.end());
}

const Unit* GridId::unitOfLine(int line) const
{
    // Lines of choiceText are the offered units in order; when the definition's own unit is not
    // offered, units holds it first and the positions differ by one, so the line's unit is taken
    // from the offered list itself. No line chosen yet: the definition's own unit.
    if (quantity >= 0 && line >= 0) {
        const auto& offered = CurrentUnitSystem().units[static_cast<size_t>(quantity)];
        if (static_cast<size_t>(line) < offered.size())
            return offered[static_cast<size_t>(line)];
    }
    return unit;
}

void GridId::SetFloat(float x)
{
    if (!cell)
        return;
    grid->forgetStoredRefusal(*cell);
    value = x;
    RefreshChoices();
    selectDefaultChoice();
    grid->CellSelectChoice(*cell, choiceIndex, choiceText);
}

void GridId::TakeCellValue()
{
    if (!cell || cell->value.empty())
        return;
    const std::wstring s = cell->value;
    const int line = lineIndex(choiceText, s);
    if (line >= 0)
        choiceIndex = line;
    const size_t blank = s.find(L' ');
    const std::wstring numberText = blank == std::wstring::npos ? s : s.substr(0, blank);
    const std::wstring unitText = blank == std::wstring::npos ? std::wstring() : s.substr(blank + 1);
    const Unit* u = nullptr;
    if (blank == std::wstring::npos) {
        u = unitOfLine(choiceIndex);
    } else if (!unitText.empty()) {
        u = FindUnit(unitText);
        if (!u)
            return; // no such unit: the definition keeps its value
    } else {
        if (choiceIndex == -1)
            return;
        u = unitOfLine(choiceIndex);
        if (!u)
            return;
        // "12.5 " is completed with the unit of the line chosen last; the completed text comes
        // back here through the cell's store.
        grid->CellSetValue(*cell, numberText + L" " + UnitSymbol(u->name));
        return;
    }
    if (!u || u->scale == 0.0)
        return;
    const float internal = toInternal(static_cast<float>(ReadLeadingDouble(numberText)), u);
    if (internal != value) {
        value = internal;
        RefreshChoices();
        selectDefaultChoice();
        grid->CellSetChoiceList(*cell, choiceText);
    }
    // A plain typed number shows as every value of the cell does, with its decimals and the unit of
    // the line it was read in ("2" in a metre cell becomes "2.00 m"); a typed unit stays as typed.
    if (blank != std::wstring::npos)
        return;
    const auto lines = splitLines(choiceText);
    if (choiceIndex >= 0 && static_cast<size_t>(choiceIndex) < lines.size() &&
        !lines[static_cast<size_t>(choiceIndex)].empty() && lines[static_cast<size_t>(choiceIndex)] != cell->value) {
        cell->value = lines[static_cast<size_t>(choiceIndex)];
        grid->m_table.SetTextRange(grid->RangeOf(*cell), cell->value);
    }
}

void GridId::TakeEditedText(const std::wstring& text)
{
    if (choiceIndex == -1 || !cell || cell->value.empty())
        return;
    const int line = lineIndex(choiceText, text);
    if (line >= 0)
        choiceIndex = line;
}
