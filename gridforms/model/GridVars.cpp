// Filling a form from a variable set, writing it back with validation, formulas over the form's
// cells and the catalogue choice queries.

#include "catalogue/Units.h"
#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/PhysicalRanges.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/texts/StoredValueCannotBe.h"
#include "core/texts/StoredValueIsNot.h"
#include "core/texts/TextNone.h"
#include "core/texts/ValueIsRequired.h"
#include "core/texts/ValueOutOfRange.h"
#include "gridforms/model/GridForm.h"

#include <cwctype>
#include <cfloat>
#include <set>

namespace
{

const std::wstring& idOf(const GridCell& cell)
{
    return cell.attributes.texts[GA_ID];
}

// For these cells a variable holds the id of a choice. ReadVars turns it into the label and does
// not attach dotted attributes to them.
bool isListCell(const GridCell& cell)
{
    return cell.Type() == L"combobox" || cell.Type() == L"comboboxfit";
}

// Cells that hold a value of the object shown (labels, buttons and pictures do not).
bool holdsValue(const GridCell& cell)
{
    const std::wstring& t = cell.Type();
    return !idOf(cell).empty() && t != L"static" && t != L"button" && t != L"image";
}

// Language text 1241 holds two "%s" (lower and upper bound). It comes from the catalogue, so it is
// filled in by hand rather than used as a printf format.
std::wstring formatBounds(const std::wstring& format, const std::wstring& lower, const std::wstring& upper)
{
    std::wstring out;
    // Counts the "%s" filled so far. The first takes the lower bound and the second the upper, so
    // "from %s to %s" with "1 m" and "5 m" gives "from 1 m to 5 m". A third "%s" stays as written,
    // and "%%" becomes a single "%".
    int used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' && used < 2) {
            out += used++ == 0 ? lower : upper;
            ++i;
        } else if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

GridColour configColour(const wchar_t* key, const Vec4& fallback)
{
    // The packed colour has red in its low byte: 0x0080FF comes out as red 255, green 128, blue 0.
    const uint32_t rgb = GetConfigColor(key, &fallback, false);
    return GridColour{static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                      static_cast<uint8_t>((rgb >> 16) & 0xFF)};
}

// A clause as the first words of a cell's tip.
std::wstring capitalised(std::wstring text)
{
    if (!text.empty())
        text[0] = static_cast<wchar_t>(std::towupper(text[0]));
    return text;
}

// A tip's sentence as a clause inside another.
std::wstring uncapitalised(std::wstring text)
{
    if (!text.empty())
        text[0] = static_cast<wchar_t>(std::towlower(text[0]));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Variable sets

void CGridWnd::resetToInitial(GridCell& cell)
{
    // The refusal goes first, so that a cell showing an unreadable stored text gets its look and
    // its list back before the form's own value is put in.
    forgetStoredRefusal(cell);
    const std::wstring initial = initialValueOf(cell);
    if (IsQuantityBound(cell)) {
        GridId& def = *cell.definition;
        const Unit* u = def.unit;
        // The initial text is in the definition's unit and the definition keeps internal units.
        // With scale 100 and bias 0, "250" is kept as 2.5. Without a usable unit the value is 0.
        def.value =
            (u && u->scale != 0.0) ? static_cast<float>((ReadLeadingDouble(initial) - u->bias) / u->scale) : 0.0f;
        // The lines of the list are written from the definition's value, so the value has to be
        // set before this call.
        def.RefreshChoices();
        CellSetValue(cell, initial);
        CellSetChoiceList(cell, def.choiceText);
        return;
    }
    CellSetValue(cell, initial);
}

// Shows a value as it was stored. A readable number ends any earlier refusal and, in a
// quantity-bound cell, goes into the definition. Any other text is shown as it stands in the error
// colour, and the clause kept in refusedStored makes SetVars refuse the cell until the refusal is
// forgotten.
void CGridWnd::showStoredValue(GridCell& cell, const std::wstring& text)
{
    const bool quantity = IsQuantityBound(cell);
    const PhysicalFault fault = FindNumberFault(text);
    // A plain cell may stay empty or blank; a quantity-bound one always holds a number.
    const bool refused = fault.Found() && (quantity || fault.kind != PhysicalFault::Kind::Empty);
    if (!refused) {
        if (quantity) {
            double number = 0;
            ReadNumberText(text, number);
            // A stored number is already in internal units, so it goes in without conversion,
            // unlike the initial text in resetToInitial. SetFloat also forgets an earlier refusal.
            cell.definition->SetFloat(static_cast<float>(number));
        } else {
            forgetStoredRefusal(cell);
        }
        return;
    }
    // Nothing of an earlier object stays behind the text: the definition goes back to the form's
    // own value, and the list of the value in every unit is not offered for a value not read.
    if (quantity) {
        resetToInitial(cell);
        CellSetChoiceList(cell, std::wstring());
    }
    const std::wstring clause = FormatLanguageString(
        fault.kind == PhysicalFault::Kind::NotHeld ? txt::StoredValueCannotBe : txt::StoredValueIsNot, {text});
    // Has to follow the reset above, because resetToInitial clears refusedStored. SetVars tests
    // this text for being empty, so it is both the mark of a refused cell and the reason given.
    cell.refusedStored = clause;
    cell.shownWords.clear();
    m_table.SetTextRange(RangeOf(cell), text);
    markCell(cell, configColour(L"colorErrInput", Vec4(1, 0.5, 0.5, 1)), capitalised(clause));
    // A cell that already holds the text needs no event and no store. Otherwise the external
    // string, the owner and the value map are all told, since the value is assigned directly here.
    if (cell.value == text)
        return;
    cell.value = text;
    if (cell.external)
        *cell.external = cell.value;
    sendEvent(1, &cell);
    if (valueMap)
        (*valueMap)[idOf(cell)] = cell.value;
}

// Ends the refusal set by showStoredValue and gives a quantity-bound cell back the list that was
// taken from it. A cell without such a refusal is left untouched, so an error or warning colour
// put on by SetVars stays.
void CGridWnd::forgetStoredRefusal(GridCell& cell)
{
    if (cell.refusedStored.empty())
        return;
    cell.refusedStored.clear();
    CellRestoreLook(cell);
    if (IsQuantityBound(cell))
        CellSetChoiceList(cell, cell.definition->choiceText);
}

// Fills the cells from the set in its own order, then resets the value cells that got nothing,
// except those keepUnfilled claims. The prefix is put before each stored name before the cell is
// looked up, so one set can fill a differently named group of cells.
void CGridWnd::ReadVars(Vars* vars, const std::wstring& prefix,
                        const std::function<bool(const std::wstring& id)>& keepUnfilled)
{
    if (!vars)
        return;
    // The item shown: which of its values the calculations read as numbers (TakesTypedNumber).
    if (prefix.empty()) {
        // Taken before the loop, because TakesTypedNumber uses the group while the cells are being
        // filled. A set read with a prefix leaves the group as it was.
        const int group = vars->IndexOf(keys::kGroup);
        if (group >= 0)
            m_readGroup = vars->values[static_cast<size_t>(group)];
    }
    std::set<const GridCell*> filled;
    // Index loop: Get on the set may append to it.
    for (int i = 0; i < vars->Count(); ++i) {
        const std::wstring name = prefix + vars->names[static_cast<size_t>(i)];
        std::wstring value = vars->values[static_cast<size_t>(i)];
        // Names that begin with LIKE_ are search conditions, as BuildChoicesQuery treats them, and
        // fill no cell. The test is made on the name with its prefix.
        if (name.size() > 5 && name.compare(0, 5, L"LIKE_") == 0)
            continue;
        const size_t point = name.find(L'.');
        if (point != std::wstring::npos) {
            // A dotted name carries an attribute of a cell's choice: "PUMP.power" sets "power" in
            // the choices of the cell PUMP. It does not count as filling the cell; that takes the
            // plain name "PUMP".
            GridCell* cell = FindCell(name.substr(0, point));
            if (!cell || isListCell(*cell))
                continue;
            cell->choices.Set(name.substr(point + 1), value);
            // The variable with the plain name holds the id the attributes belong to.
            cell->choices.Set(keys::kId, vars->Get(name.substr(0, point), L""));
            continue;
        }
        GridCell* cell = FindCell(name);
        if (!cell)
            continue;
        // From here on value may be the label of the choice instead of the stored id. A label that
        // comes out empty leaves the cell out of filled, and the last loop resets it.
        if (!cell->choices.IsEmpty())
            value = isListCell(*cell) ? cell->choices.GetLabelById(value) : cell->choices.GetLabel();
        if (value.empty())
            continue;
        filled.insert(cell);
        if (IsQuantityBound(*cell)) {
            showStoredValue(*cell, value);
        } else {
            // A plain cell takes the text first. The second step then marks it if a number is
            // expected and the text is none.
            SetValue(name, value);
            if (TakesTypedNumber(*cell))
                showStoredValue(*cell, value);
        }
    }
    // What no variable filled goes back to the definition's value, so nothing of the object shown
    // before stays in the form.
    for (size_t i = 0; i < cells.size(); ++i)
        if (holdsValue(*cells[i]) && !filled.count(cells[i].get()) && !(keepUnfilled && keepUnfilled(idOf(*cells[i]))))
            resetToInitial(*cells[i]);
}

// For a quantity-bound cell the value is in internal units and is shown in the unit chosen there.
// A plain cell gets the number itself as short text.
void CGridWnd::SetFloat(const std::wstring& id, float value)
{
    GridCell* cell = FindCell(id);
    if (!cell)
        return;
    if (IsQuantityBound(*cell))
        cell->definition->SetFloat(value);
    else
        CellSetValue(*cell, FormatFloatShort(value));
}

// The value is narrowed to float, which keeps about seven significant digits.
void CGridWnd::SetDouble(const std::wstring& id, double value)
{
    SetFloat(id, static_cast<float>(value));
}

// Writes one limit for a tip, in the form's unit. When the unit is known, text only tells whether
// the limit is set, because it may be a formula whose result SetVars put in the internal number.
// With scale 100 and bias 0, an internal 2.5 is written as 250 followed by the unit text.
std::wstring CGridWnd::formatLimitText(const GridId& def, float internal, const std::wstring& text)
{
    if (text.empty())
        return GetLanguageString(txt::TextNone);
    if (def.unit)
        return FormatConvertedNumber(static_cast<float>(internal * def.unit->scale + def.unit->bias)) + L" " + def.um;
    return text + L" " + def.um;
}

void CGridWnd::markCell(GridCell& cell, const GridColour& colour, const std::wstring& tip)
{
    CellStyle style;
    style.background = colour;
    style.tip = tip;
    m_table.ApplyStyle(RangeOf(cell), style);
}

// The label is the nearest static cell without an id to the left whose rows cover the cell's top
// row. With labels in columns 0 and 2 and the cell in column 3, column 2 wins. The result is empty
// when there is none.
std::wstring CGridWnd::rowLabelOf(const GridCell& cell) const
{
    const GridCell* label = nullptr;
    for (const auto& c : cells)
        if (c->attributes.texts[GA_ID].empty() && c->Type() == L"static" && c->top <= cell.top &&
            c->bottom >= cell.top && c->left < cell.left && (!label || c->left > label->left))
            label = c.get();
    return label ? Trim(m_table.Text(label->top, label->left)) : std::wstring();
}

void CGridWnd::refuseCell(GridCell& cell, const GridColour& colour, const std::wstring& tip, const std::wstring& reason)
{
    markCell(cell, colour, tip);
    // Every refused cell is coloured, but just the first reason is kept, with its row's label.
    // SetVars clears it at the start of each run.
    if (m_firstRefusal.reason.empty())
        m_firstRefusal = {rowLabelOf(cell), reason};
}

// Lets the owner refuse a cell for a reason of its own. False means that nothing was marked,
// because the cell does not exist or its row or column is hidden, and the caller has to tell the
// user another way.
bool CGridWnd::RefuseCell(const std::wstring& id, const std::wstring& reason)
{
    GridCell* cell = FindCell(id);
    if (!cell || m_table.IsRowHidden(cell->top) || m_table.IsColHidden(cell->left))
        return false;
    refuseCell(*cell, configColour(L"colorErrInput", Vec4(1, 0.5, 0.5, 1)), capitalised(reason), uncapitalised(reason));
    return true;
}

// Writes the form into the set and checks it. Returns 1 when all is well, 0 when there are only
// warnings and -1 when a cell was refused. The passes depend on their order: limit formulas need
// the constants of the first pass, and the checks need the limits computed in the second.
int CGridWnd::SetVars(Vars* vars)
{
    m_firstRefusal = {};
    FormulaParser parser;
    // Pass 1: every numeric named cell becomes a constant for the limit formulas.
    for (const auto& c : cells) {
        const std::wstring& id = idOf(*c);
        // A cell bound to a quantity shows "24.0 kW", which is no number; it still takes part,
        // with its definition's value, so limits can be formulas over such cells.
        if (id.empty() || (!c->definition && !IsNumber(c->value)))
            continue;
        const double number = c->definition ? c->definition->value : static_cast<float>(ReadLeadingDouble(c->value));
        try {
            // A name the parser will not take is logged and passed over, so that one cell does not
            // stop the others from being defined.
            parser.DefineConst(FormulaParser::ToParserText(id), number);
        } catch (const mu::ParserError&) {
            WriteLog(L"ERROR - CGridWnd::SetVars - DefineConst({}, {:f})", id, number);
        } catch (...) {
            WriteLog(L"ERROR - CGridWnd::SetVars(...) - DefineConst({}, {:f})", id, number);
        }
    }
    // Pass 2: limits written as formulas, in internal units.
    for (const auto& d : definitions) {
        // Each limit's text is paired with the number it fills. The constants are internal values,
        // so a result needs no conversion: "WIDTH*2" with WIDTH at 1.5 gives a limit of 3.
        std::pair<const std::wstring*, float*> limits[] = {{&d->minText, &d->minInternal},
                                                           {&d->maxText, &d->maxInternal},
                                                           {&d->minWarningText, &d->minWarningInternal},
                                                           {&d->maxWarningText, &d->maxWarningInternal}};
        for (auto& [text, number] : limits) {
            // Empty and plain limits were already settled by GridId::Read, as an open bound or a
            // converted number.
            if (text->empty() || IsNumber(*text))
                continue;
            try {
                parser.SetFormula(*text);
                *number = static_cast<float>(parser.Eval());
            } catch (const mu::ParserError&) {
                *number = 0.0f;
                WriteLog(L"ERROR - CGridWnd::SetVars({})", text->c_str());
            } catch (...) {
                *number = 0.0f;
                WriteLog(L"ERROR - CGridWnd::SetVars(...) - SetExpr({})", text->c_str());
            }
        }
    }
    // Pass 3: values and checks.
    const GridColour errorColour = configColour(L"colorErrInput", Vec4(1, 0.5, 0.5, 1));
    const GridColour warningColour = configColour(L"colorWarningInput", Vec4(1, 1, 0.25, 1));
    int result = 1;
    // Once the name cell is found to hold a reserved name, the limits of the following cells that
    // are not marked as needed are skipped.
    bool reserved = false;
    // The physical ranges of the calculations hold for what is typed here as for a project run:
    // the item's kind is its GROUP, a duct's section shape its SHAPE_INT and SHAPE_EXT.
    auto valueOf = [this, vars](const wchar_t* name) {
        // The form's cell comes before the set. IndexOf is used because Get may append a missing
        // name to the set.
        if (FindCell(name))
            return GetValue(name);
        const int at = vars ? vars->IndexOf(name) : -1;
        return at >= 0 ? vars->values[static_cast<size_t>(at)] : std::wstring();
    };
    const std::wstring group = valueOf(L"GROUP");
    for (size_t i = 0; i < cells.size(); ++i) {
        GridCell& cell = *cells[i];
        const std::wstring id = idOf(cell);
        // Written before any check, so the set also receives the values of hidden and refused
        // cells. The caller has to look at the result before using it.
        if (vars)
            vars->Set(id, GetValue(id));
        // An empty name is no reserved name (text 880 may itself be empty).
        if (id == keys::kName && !cell.value.empty() && IsReservedName(cell.value))
            reserved = true;
        if (id.empty() || m_table.IsRowHidden(cell.top) || m_table.IsColHidden(cell.left))
            continue;
        // A stored value shown as it stands, no number: written back as it was, refused until a
        // number is typed.
        if (!cell.refusedStored.empty()) {
            refuseCell(cell, errorColour, capitalised(cell.refusedStored), cell.refusedStored);
            result = -1;
            continue;
        }
        const std::wstring value = GetValue(id);
        // The cell is the row: its tip says what is wrong with the value, in the program's language.
        const PhysicalFault fault = FindPhysicalFault(id, value, group, valueOf);
        // A value outside the physical ranges is refused here, and the form's own limits are not
        // consulted for it.
        if (fault.Found()) {
            const std::wstring reason = PhysicalFaultInLanguage(fault, Trim(value));
            refuseCell(cell, errorColour, capitalised(reason), reason);
            result = -1;
            continue;
        }
        const GridId* def = cell.definition;
        const bool defLimits = def && !(def->minText.empty() && def->maxText.empty() && def->minWarningText.empty() &&
                                        def->maxWarningText.empty());
        if (defLimits) {
            if (reserved && !IsTrueWord(def->needed))
                continue;
            // Value and limits are both in internal units, so the unit chosen in the cell does not
            // matter. The limits themselves are allowed values.
            const float v = def->value;
            if (v < def->minInternal || v > def->maxInternal) {
                const std::wstring tip = formatBounds(GetLanguageString(txt::ValueOutOfRange),
                                                      formatLimitText(*def, def->minInternal, def->minText),
                                                      formatLimitText(*def, def->maxInternal, def->maxText));
                refuseCell(cell, errorColour, tip, uncapitalised(tip));
                result = -1;
            } else if (v < def->minWarningInternal || v > def->maxWarningInternal) {
                // A warning colours the cell without going through refuseCell, so it does not
                // become the first refusal.
                markCell(cell, warningColour,
                         formatBounds(GetLanguageString(txt::ValueOutOfRange),
                                      formatLimitText(*def, def->minWarningInternal, def->minWarningText),
                                      formatLimitText(*def, def->maxWarningInternal, def->maxWarningText)));
                // A refusal outranks a warning, whichever cell comes first.
                if (result != -1)
                    result = 0;
            } else {
                CellRestoreLook(cell);
            }
            continue;
        }
        // Limits written on the cell itself count when the definition sets none. They are compared
        // with the number as shown, without unit conversion.
        const std::wstring& minAttr = cell.attributes.texts[GA_MIN];
        const std::wstring& maxAttr = cell.attributes.texts[GA_MAX];
        const bool needed = IsTrueWord(cell.attributes.texts[GA_NEEDED]);
        if (!minAttr.empty() || !maxAttr.empty()) {
            if (reserved && !needed)
                continue;
            // An empty cell is no 0: it is refused only where a value is required; a text that is
            // no number is no number, whatever its first digits.
            const std::wstring held = Trim(cell.value);
            if (held.empty()) {
                if (needed) {
                    const std::wstring tip = GetLanguageString(txt::ValueIsRequired);
                    refuseCell(cell, errorColour, tip, uncapitalised(tip));
                    result = -1;
                } else {
                    CellRestoreLook(cell);
                }
                continue;
            }
            double number = 0;
            if (!ReadNumberText(held, number)) {
                PhysicalFault notANumber;
                notANumber.kind = PhysicalFault::Kind::NotANumber;
                const std::wstring reason = PhysicalFaultInLanguage(notANumber, held);
                refuseCell(cell, errorColour, capitalised(reason), reason);
                result = -1;
                continue;
            }
            // Value and limits are narrowed to float alike. As a double, a typed 0.1 would lie
            // just below the float limit 0.1 and be refused.
            const float v = static_cast<float>(number);
            const float lo = minAttr.empty() ? -FLT_MAX : static_cast<float>(ReadLeadingDouble(minAttr));
            const float hi = maxAttr.empty() ? FLT_MAX : static_cast<float>(ReadLeadingDouble(maxAttr));
            if (v < lo || v > hi) {
                const std::wstring tip =
                    formatBounds(GetLanguageString(txt::ValueOutOfRange),
                                 minAttr.empty() ? GetLanguageString(txt::TextNone) : minAttr + L" ",
                                 maxAttr.empty() ? GetLanguageString(txt::TextNone) : maxAttr + L" ");
                refuseCell(cell, errorColour, tip, uncapitalised(tip));
                result = -1;
            } else {
                CellRestoreLook(cell);
            }
            continue;
        }
        // Without limits there is just the question whether a required value is there. A cell that
        // is not needed keeps its look.
        if (needed) {
            if (cell.value.empty()) {
                const std::wstring tip = GetLanguageString(txt::ValueIsRequired);
                refuseCell(cell, errorColour, tip, uncapitalised(tip));
                result = -1;
            } else {
                CellRestoreLook(cell);
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Formulas

float CGridWnd::ParserExpression(const std::wstring& formula)
{
    if (formula.empty())
        return 0.0f;
    FormulaParser parser;
    bool anyCell = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        GridCell& cell = *cells[i];
        const std::wstring id = idOf(cell);
        if (id.empty())
            continue;
        anyCell = true;
        if (IsQuantityBound(cell)) {
            const double v = cell.definition->value;
            try {
                parser.DefineConst(FormulaParser::ToParserText(id), v);
            } catch (const mu::ParserError&) {
                WriteLog(L"ERROR - CGridWnd::ParserExpression - DefineConst({})", id);
            } catch (...) {
                WriteLog(L"ERROR - CGridWnd::ParserExpression - catch (...) - DefineConst : {:f} ", v);
            }
            continue;
        }
        const std::wstring text = CellGetValue(cell);
        // Unlike in SetVars, a text that is no number takes part too, as the number GetNameId
        // gives for it.
        const double v = IsNumber(text) ? static_cast<float>(ReadLeadingDouble(text)) : GetNameId(text);
        try {
            parser.DefineConst(FormulaParser::ToParserText(id), v);
        } catch (const mu::ParserError&) {
            WriteLog(L"ERROR - CGridWnd::ParserExpression - DefineConst({})", id);
        } catch (...) {
            WriteLog(L"ERROR - CGridWnd::ParserExpression - catch (...) - DefineConst : {} ", text);
        }
    }
    // A form without named cells gives 0 for every formula, even one made of constants.
    if (!anyCell)
        return 0.0f;
    std::wstring prepared;
    try {
        prepared = ReplaceQuotedNames(formula);
        if (prepared.empty())
            return 0.0f;
        parser.SetFormula(prepared);
        return static_cast<float>(parser.Eval());
    } catch (const mu::ParserError& e) {
        WriteLog(L"ERROR - CGridWnd::ParserExpression - SetExpr({}) : {}", formula,
                 FormulaParser::FromParserText(e.GetMsg()));
    } catch (...) {
        WriteLog(L"ERROR - CGridWnd::ParserExpression - catch (...) : {} -> {}", formula, prepared);
    }
    return 0.0f;
}

// The words for true and false are tried before the formula. A result such as 0.5 or -2 counts as
// true, while a formula that fails gives 0 and so counts as false.
int CGridWnd::IsTrue(const std::wstring& text)
{
    if (IsTrueWord(text))
        return 1;
    if (IsFalseWord(text))
        return 0;
    const float v = ParserExpression(text);
    return v != 0.0f ? 1 : 0; // NaN is not 0
}

void CGridWnd::GetFilterNames(Vars* vars, std::vector<std::wstring>* names)
{
    if (!names)
        return;
    names->clear();
    // The names come out in the order of the form's cells. Without a set the list stays empty.
    for (const auto& c : cells)
        if (IsTrueWord(c->attributes.texts[GA_FILTER]) && vars && vars->Contains(idOf(*c)))
            names->push_back(idOf(*c));
}

ChoicesQuery CGridWnd::BuildChoicesQuery(int n, const std::wstring& baseQuery, const std::vector<std::wstring>* names,
                                         Vars* vars)
{
    ChoicesQuery query;
    if (baseQuery.empty() || !names)
        return query;
    const int count = static_cast<int>(names->size());
    // Position n takes the names up to and including n, and -1 takes none. With three names, 1
    // takes two; 2, 7 and -2 take all three.
    const int k = (n >= -1 && n < count - 1) ? n + 1 : count;
    query.sql = baseQuery;
    for (int i = 0; i < k; ++i) {
        const std::wstring& name = (*names)[static_cast<size_t>(i)];
        std::wstring value;
        if (vars)
            value = vars->Get(name, L"");
        // The set's value goes before the one in the form's cell. If both are empty, the name adds
        // no condition.
        if (value.empty())
            value = GetValue(name);
        if (name.empty() || value.empty())
            continue;
        // Each condition narrows the objects found so far. Its name and value are appended to
        // params in the order of their question marks, which has to stay so.
        query.sql += L" INTERSECT SELECT DISTINCT(objid) FROM objects WHERE varname=?";
        query.params.emplace_back(name);
        if (name.size() > 5 && name.compare(0, 5, L"LIKE_") == 0) {
            // The value stands in the list quoted; LIKE's own wildcards in it are matched literally.
            std::wstring escaped;
            for (wchar_t ch : value) {
                if (ch == L'%' || ch == L'_' || ch == L'\\')
                    escaped += L'\\';
                escaped += ch;
            }
            query.sql += L" AND (varvalue LIKE ? ESCAPE '\\' OR varvalue='ALL')";
            // The quotes make the value match a whole entry: "10" is not found in "100". The value
            // 5%_x becomes 5\%\_x between them.
            query.params.emplace_back(L"%\"" + escaped + L"\"%");
        } else {
            query.sql += L" AND varvalue=?";
            query.params.emplace_back(value);
        }
    }
    return query;
}

void CGridWnd::ResetCellStyle(int row, int col)
{
    CellStyle style;
    style.enabled = false;
    m_table.ApplyStyle(GridRange{row, col, row, col}, style);
}

namespace
{
uint8_t component(double x)
{
    // Expects 0 to 1 and cuts off the fraction: 0.5 gives 127 and 1 gives 255. The mask keeps the
    // low byte, so a larger number wraps round.
    return static_cast<uint8_t>(static_cast<int>(x * 255.0) & 0xFF);
}
} // namespace

void CGridWnd::SetCellBackColor(int row, int col, double red, double green, double blue)
{
    CellStyle style;
    style.background = GridColour{component(red), component(green), component(blue)};
    m_table.ApplyStyle(GridRange{row, col, row, col}, style);
}

void CGridWnd::SetCellTextColor(int row, int col, double red, double green, double blue)
{
    CellStyle style;
    style.textColour = GridColour{component(red), component(green), component(blue)};
    m_table.ApplyStyle(GridRange{row, col, row, col}, style);
}

bool CGridWnd::AddCell(int row, int col, const std::wstring& id, const std::wstring& type)
{
    // A cell already at this place is kept with its own id and type, and the answer is still true.
    if (FindCellAt(row, col))
        return true;
    auto cell = std::make_unique<GridCell>();
    cell->top = cell->bottom = row;
    cell->left = cell->right = col;
    cell->grid = this;
    cell->attributes.texts[GA_ID] = id;
    cell->attributes.texts[GA_TYPE] = type;
    cells.push_back(std::move(cell));
    return true;
}
