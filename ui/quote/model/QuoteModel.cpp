#include "ui/quote/model/QuoteModel.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/TextIds.h"
#include "core/TypedNumber.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRules.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/report/ReportValues.h"

#include <cerrno>
#include <cmath>
#include <cwchar>
#include <map>
#include <optional>

namespace quoteui
{

const std::array<int, kColumnCount + 1> kHeaderTextIds = {
    0,         txt::Code,     txt::Manufacturer, txt::Description, txt::Reference, txt::PriceList,
    txt::Unit, txt::Quantity, txt::Price,        txt::Total,       txt::Discount,  txt::Total};

namespace
{

// Text id of the totals line that counts the rows without a price.
constexpr int kTextUnknownPrices = txt::RowsWithoutPricePriced;

const wchar_t* const kDeleteMark = L"_DELETE_";
const wchar_t* const kReplaceMark = L"_REPLACE_";
const wchar_t* const kSourceKey = L"PREV_SOURCE_KEY";
// The cascade discounts in the sub-project's variables, field by field.
const wchar_t* const kCascadeNames[3] = {L"DISC1", L"DISC2", L"DISC3"};

std::wstring Fixed(float value, int decimals)
{
    return FormatFloatPrec(value, decimals);
}

// The effective discount of a row: minus VARIAZ when that is not 0, else DISCOUNT.
float RowDiscount(Vars& row)
{
    const float variaz = row.GetFloat(L"VARIAZ", 0.0f);
    return variaz != 0.0f ? -variaz : row.GetFloat(L"DISCOUNT", 0.0f);
}

// A row with a price to bill: a number in PRICE that is not the 0 of a part the price list does
// not price (an offer table writes that 0 into the row).
bool PriceKnown(Vars& row)
{
    double value = 0;
    return ReadNumberText(row.Get(keys::kPrice, L""), value) && std::isfinite(static_cast<float>(value)) &&
           !quote::IsUnpriced(row);
}

// Removes every row carrying mark = "TRUE"; returns how many.
int RemoveMarked(VarsArray& rows, const wchar_t* mark)
{
    int removed = 0;
    for (size_t i = 0; i < rows.size();) {
        if (rows[i].Contains(mark) && rows[i].Get(mark, L"") == L"TRUE") {
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

// Decimals of a typed quantity: those its "%g" text (the precision a typed number is kept to)
// needs written without an exponent (1.5e-05 needs 6); at most 9, as a row shows.
int TypedQuantityDecimals(float value)
{
    const std::wstring g = FormatFloatG(value);
    const size_t e = g.find_first_of(L"eE");
    int n = CountDecimals(g.substr(0, e));
    if (e != std::wstring::npos)
        n -= ReadLeadingInt(g.substr(e + 1));
    return std::max(0, std::min(n, 9));
}

} // namespace

bool ReadTypedField(const std::wstring& label, const std::wstring& text, bool discount, float& value,
                    std::wstring& refusal)
{
    const NumberWriting writing = LanguageNumberWriting();
    const TypedNumber read = ReadTypedNumber(text, writing);
    const std::wstring typed = Trim(text);
    if (!read.Read()) {
        refusal = TypedNumberRefusal(label, text, read, writing);
        return false;
    }
    if (discount && !(read.value >= quote::kLeastDiscount && read.value <= quote::kGreatestDiscount)) {
        refusal = FormatLanguageString(txt::DiscountIsFromTo, {label, typed});
        return false;
    }
    value = static_cast<float>(read.value);
    refusal.clear();
    return true;
}

int CountDecimals(const std::wstring& text)
{
    const size_t dot = text.rfind(L'.');
    return dot == std::wstring::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}

std::wstring InProgramLanguage(const Vars& row, const std::wstring& name)
{
    const std::wstring& language = LanguageCode();
    if (!language.empty() && language != L"ITA") {
        const int at = row.IndexOf(name + L"." + language);
        if (at >= 0 && !row.values[static_cast<size_t>(at)].empty())
            return row.values[static_cast<size_t>(at)];
    }
    const int at = row.IndexOf(name);
    return at >= 0 ? row.values[static_cast<size_t>(at)] : std::wstring();
}

std::wstring QuoteRowKey(Vars& row)
{
    return row.Get(keys::kLevel1, L"") + L"\n" + row.Get(keys::kName, L"") + L"\n" + row.Get(keys::kCode, L"");
}

std::wstring RtfEscapeText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'{' || c == L'}')
            out += L'\\';
        out += c;
    }
    return out;
}

QuoteModel::QuoteModel(SolarDoc& sub) : m_sub(sub) {}

void QuoteModel::MarkModified()
{
    if (m_sub.owner)
        m_sub.owner->MarkModified();
}

void QuoteModel::BuildLevelGroups(bool keep)
{
    std::vector<bool> flags;
    if (keep)
        for (const QuoteGroup& g : m_groups)
            flags.push_back(g.open);
    m_groups.clear();
    std::map<std::wstring, size_t> index;
    for (Vars& row : m_sub.quoteRows) {
        const std::wstring level = row.Get(keys::kLevel1, L"");
        const float t = static_cast<float>(static_cast<double>(row.GetFloat(keys::kQty, 0.0f)) *
                                           (PriceKnown(row) ? row.GetFloat(keys::kPrice, 0.0f) : 0.0f));
        const float d = RowDiscount(row);
        const float a = (1.0f - d / 100.0f) * t;
        const std::wstring origin = row.Get(keys::kOriginSubPrev, L"");
        const std::wstring note = row.Get(keys::kPrevNote, L"");
        if (level.empty())
            continue;
        auto it = index.find(level);
        if (it == index.end()) {
            QuoteGroup g;
            g.name = level;
            g.shown = InProgramLanguage(row, keys::kLevel1);
            g.listTotal = t;
            g.discountedTotal = a;
            g.discount = d;
            g.origin = origin;
            g.notes = note;
            index.emplace(level, m_groups.size());
            m_groups.push_back(g);
        } else {
            QuoteGroup& g = m_groups[it->second];
            g.listTotal += t;
            g.discountedTotal += a;
            if (!origin.empty())
                g.origin = origin;
            if (!note.empty())
                g.notes += (g.notes.empty() ? L"" : L"\n") + note;
        }
    }
    // Groups keep their open flag by position.
    for (size_t g = 0; g < m_groups.size(); ++g)
        m_groups[g].open = keep && g < flags.size() ? flags[g] : false;
}

void QuoteModel::Fill(bool keep)
{
    BuildLevelGroups(keep);
    m_refusal.clear();
    m_sub.quoteOutdated = 0;
    m_rows.clear();
    m_unknownPrices = 0;
    m_unpricedParts.clear();
    m_failedParts.clear();
    VarsArray& quote = m_sub.quoteRows;
    size_t q = 0;
    size_t g = 0;
    while (q < quote.size()) {
        Vars& row = quote[q];
        const std::wstring level = row.Get(keys::kLevel1, L"");
        QuoteGridRow out;
        if (g < m_groups.size() && level == m_groups[g].name) {
            QuoteGroup& group = m_groups[g];
            out.isGroup = true;
            out.group = static_cast<int>(g);
            out.cells[kColCode] = group.shown.empty() ? group.name : group.shown;
            out.cells[kColListAmount] = Fixed(group.listTotal, 2);
            if (group.listTotal != 0.0f)
                group.discount = (group.discountedTotal - group.listTotal) / group.listTotal * -100.0f + 0.0f;
            out.cells[kColDiscount] = Fixed(group.discount, 2);
            out.cells[kColAmount] = Fixed(group.discountedTotal, 2);
            if (!group.notes.empty()) {
                out.tip = group.notes;
                out.cells[0] = L"!";
            }
            out.headerColour = group.discount != 0.0f     ? kColourDiscount
                               : group.origin == L"PLANT" ? kColourPlant
                                                          : kColourGroup;
            m_rows.push_back(out);
            ++g;
            continue;
        }
        out.quoteIndex = static_cast<int>(q);
        const int gridRow = static_cast<int>(m_rows.size()) + 1;
        row.SetInt(L"PREV_INDEX_ROW", gridRow);
        out.cells[kColCode] = row.Get(keys::kCode, L"");
        out.cells[kColManufacturer] = row.Get(keys::kManufacturer, L"");
        out.cells[kColDesc] = row.Get(keys::kDesc, L"");
        out.cells[kColPriceList] = row.Get(L"PRICE_LIST", L"");
        out.cells[kColUm] = InProgramLanguage(row, keys::kUm);
        int n = ReadLeadingInt(row.Get(keys::kQtyNdec, L"-1"));
        if (n == -1) {
            n = CountDecimals(FormatFloatG(row.GetFloat(keys::kQty, 0.0f)));
            row.SetInt(keys::kQtyNdec, n);
        }
        n = std::max(0, std::min(n, 9));
        row.Set(keys::kQty, Fixed(row.GetFloat(keys::kQty, 0.0f), n));
        out.qtyDecimals = n;
        out.cells[kColQty] = Fixed(row.GetFloat(keys::kQty, 0.0f), n);
        // A row without a usable price (an item the catalogue does not price) is listed at 0.
        out.unknownPrice = !PriceKnown(row);
        if (out.unknownPrice) {
            ++m_unknownPrices;
            m_unpricedParts.push_back(quote::PartLabel(row));
        }
        // A quantity the quote could not compute is listed at 0, with why.
        const std::wstring failed = quote::ValueOf(row, quote::kQtyErrorField);
        out.quantityFailed = !failed.empty();
        if (out.quantityFailed)
            m_failedParts.push_back(quote::PartLabel(row) + L": " + failed);
        const float price = out.unknownPrice ? 0.0f : row.GetFloat(keys::kPrice, 0.0f);
        out.cells[kColPrice] = Fixed(price, 2);
        const float t = row.GetFloat(keys::kQty, 0.0f) * price;
        row.SetFloatDec(keys::kTprice, t, 2);
        out.cells[kColListAmount] = Fixed(row.GetFloat(keys::kTprice, 0.0f), 2);
        const float d = RowDiscount(row);
        out.cells[kColDiscount] = Fixed(d, 1);
        row.SetFloatDec(keys::kTpriceVar, (1.0f - d / 100.0f) * t, 2);
        out.cells[kColAmount] = Fixed(row.GetFloat(keys::kTpriceVar, 0.0f), 2);
        uint32_t colour = kColourGroup;
        if (row.Get(keys::kOriginPrev, L"") == L"MANUAL")
            colour = kColourManual;
        const std::wstring modify = row.Get(L"MODIFY_ROW", L"");
        if (modify == L"MODIFY")
            colour = kColourModify;
        else if (modify == L"SPECIAL")
            colour = kColourSpecial;
        else if (row.Get(keys::kOriginSubPrev, L"") == L"PLANT")
            colour = kColourPlant;
        else if (d != 0.0f)
            colour = kColourDiscount;
        out.headerColour = colour;
        const std::wstring note = row.Get(keys::kPrevNote, L"");
        if (!note.empty()) {
            out.tip = note;
            out.cells[0] = L"!";
        }
        m_rows.push_back(out);
        ++q;
    }
    // A discount the project file holds outside 0 to 100 % (a file edited by hand) is said as a
    // typed one is, naming its field; the unattended quote runs refuse it.
    m_refusal = quote::StoredDiscountRefusal(quote, m_sub.projectVars);
}

Vars* QuoteModel::FindRowVars(int gridRow)
{
    if (gridRow < 1 || gridRow > GridRowCount())
        return nullptr;
    const QuoteGridRow& row = m_rows[static_cast<size_t>(gridRow - 1)];
    if (row.isGroup || row.quoteIndex < 0 || static_cast<size_t>(row.quoteIndex) >= m_sub.quoteRows.size())
        return nullptr;
    return &m_sub.quoteRows[static_cast<size_t>(row.quoteIndex)];
}

bool QuoteModel::IsRowShown(int gridRow) const
{
    if (gridRow < 1 || gridRow > GridRowCount())
        return false;
    bool shown = true;
    for (int r = 1; r <= gridRow; ++r) {
        const QuoteGridRow& row = m_rows[static_cast<size_t>(r - 1)];
        if (row.isGroup) {
            if (r == gridRow)
                return true;
            shown = m_groups[static_cast<size_t>(row.group)].open;
        }
    }
    return shown;
}

int QuoteModel::GroupGridRow(int group) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].isGroup && m_rows[i].group == group)
            return static_cast<int>(i) + 1;
    return 0;
}

bool QuoteModel::ToggleGroup(int group)
{
    if (group < 0 || group >= static_cast<int>(m_groups.size()))
        return false;
    m_groups[static_cast<size_t>(group)].open = !m_groups[static_cast<size_t>(group)].open;
    return true;
}

EditResult QuoteModel::EditItemCell(int gridRow, const std::wstring& field, const std::wstring& value)
{
    if (value.empty() || field.empty())
        return EditResult::Ignored;
    Vars* row = FindRowVars(gridRow);
    if (!row)
        return EditResult::Ignored;
    const bool numeric = field == keys::kQty || field == keys::kPrice || field == L"DISCOUNT";
    if (!numeric) {
        if (row->Get(field, L"") == value)
            return EditResult::Ignored;
        row->Set(field, value);
        m_refusal.clear();
        m_rows[static_cast<size_t>(gridRow - 1)].cells[field == keys::kCode           ? kColCode
                                                       : field == keys::kManufacturer ? kColManufacturer
                                                                                      : kColDesc] = value;
        MarkModified();
        return EditResult::Stored;
    }
    float number = 0;
    const int column = field == keys::kQty ? kColQty : field == keys::kPrice ? kColPrice : kColDiscount;
    const std::wstring label = FormatLanguageString(
        txt::OfRow, {GetLanguageString(kHeaderTextIds[static_cast<size_t>(column)]), row->Get(keys::kCode, L"")});
    if (!ReadTypedField(label, value, column == kColDiscount, number, m_refusal))
        return EditResult::Refused;
    QuoteGridRow& cells = m_rows[static_cast<size_t>(gridRow - 1)];
    if (row->Get(field, L"") == value && row->GetFloat(field, 0.0f) == number)
        return EditResult::Ignored;
    if (field == keys::kQty) {
        // The quantity is kept as typed: the row shows (and stores) the decimals the new quantity
        // needs, never fewer than it showed before, so 2.5 typed over a whole 2 stays 2.5 here, in
        // the amounts and at the next filling.
        const int n = std::max(cells.qtyDecimals, TypedQuantityDecimals(number));
        cells.qtyDecimals = n;
        row->SetInt(keys::kQtyNdec, n);
        row->SetFloatDec(keys::kQty, number, n);
        cells.cells[kColQty] = row->Get(keys::kQty, L"");
    } else {
        row->SetFloat(field, number);
        if (field == keys::kPrice)
            cells.cells[kColPrice] = Fixed(number, 2);
        else
            cells.cells[kColDiscount] = Fixed(number, 1);
    }
    const float t = row->GetFloat(keys::kQty, 0.0f) * row->GetFloat(keys::kPrice, 0.0f);
    row->SetFloatDec(keys::kTprice, t, 2);
    cells.cells[kColListAmount] = row->Get(keys::kTprice, L"");
    row->SetFloatDec(keys::kTpriceVar, (1.0f - row->GetFloat(L"DISCOUNT", 0.0f) / 100.0f) * t, 2);
    cells.cells[kColAmount] = row->Get(keys::kTpriceVar, L"");
    RefreshGroupRows();
    MarkModified();
    return EditResult::Stored;
}

void QuoteModel::RefreshGroupRows()
{
    for (QuoteGroup& g : m_groups) {
        g.listTotal = 0;
        g.discountedTotal = 0;
    }
    for (const QuoteGridRow& shown : m_rows) {
        if (shown.isGroup || shown.quoteIndex < 0 || static_cast<size_t>(shown.quoteIndex) >= m_sub.quoteRows.size())
            continue;
        Vars& row = m_sub.quoteRows[static_cast<size_t>(shown.quoteIndex)];
        const std::wstring level = row.Get(keys::kLevel1, L"");
        for (QuoteGroup& g : m_groups)
            if (g.name == level) {
                g.listTotal += row.GetFloat(keys::kTprice, 0.0f);
                g.discountedTotal += row.GetFloat(keys::kTpriceVar, 0.0f);
                break;
            }
    }
    for (QuoteGridRow& shown : m_rows) {
        if (!shown.isGroup || shown.group < 0 || static_cast<size_t>(shown.group) >= m_groups.size())
            continue;
        QuoteGroup& group = m_groups[static_cast<size_t>(shown.group)];
        if (group.listTotal != 0.0f)
            group.discount = (group.discountedTotal - group.listTotal) / group.listTotal * -100.0f + 0.0f;
        shown.cells[kColListAmount] = Fixed(group.listTotal, 2);
        shown.cells[kColDiscount] = Fixed(group.discount, 2);
        shown.cells[kColAmount] = Fixed(group.discountedTotal, 2);
    }
}

EditResult QuoteModel::EditGroupDiscount(int group, const std::wstring& value, std::vector<int>* changedRows)
{
    if (value.empty() || group < 0 || group >= static_cast<int>(m_groups.size()))
        return EditResult::Ignored;
    float d = 0;
    QuoteGroup& g = m_groups[static_cast<size_t>(group)];
    const std::wstring label =
        FormatLanguageString(txt::OfGroup, {GetLanguageString(txt::Discount), g.shown.empty() ? g.name : g.shown});
    if (!ReadTypedField(label, value, true, d, m_refusal))
        return EditResult::Refused;
    g.discount = d;
    const int groupRow = GroupGridRow(group);
    if (groupRow > 0)
        m_rows[static_cast<size_t>(groupRow - 1)].cells[kColDiscount] = Fixed(d, 2);
    for (Vars& row : m_sub.quoteRows) {
        if (row.Get(keys::kLevel1, L"") != g.name)
            continue;
        row.SetFloat(L"DISCOUNT", d);
        // The row's discounted amount follows its new discount, as after an edit of its own cell.
        row.SetFloatDec(keys::kTpriceVar, (1.0f - d / 100.0f) * row.GetFloat(keys::kTprice, 0.0f), 2);
        const int r = ReadLeadingInt(row.Get(L"PREV_INDEX_ROW", L"0"));
        if (r >= 1 && r <= GridRowCount() && !m_rows[static_cast<size_t>(r - 1)].isGroup) {
            m_rows[static_cast<size_t>(r - 1)].cells[kColDiscount] = Fixed(d, 1);
            m_rows[static_cast<size_t>(r - 1)].cells[kColAmount] = row.Get(keys::kTpriceVar, L"");
            if (changedRows)
                changedRows->push_back(r);
        }
    }
    RefreshGroupRows();
    MarkModified();
    return EditResult::Stored;
}

std::wstring QuoteModel::StoredRefusal() const
{
    return quote::StoredDiscountRefusal(m_sub.quoteRows, m_sub.projectVars);
}

std::wstring QuoteModel::ShownRefusal(const std::wstring& totalsRefusal) const
{
    std::wstring text = totalsRefusal;
    for (const std::wstring& line : {m_refusal, StoredRefusal()})
        if (!line.empty() && text.find(line) == std::wstring::npos)
            text += (text.empty() ? L"" : L"\n") + line;
    return text;
}

std::wstring QuoteModel::FindingsText() const
{
    auto joined = [](const std::vector<std::wstring>& parts) {
        std::wstring text;
        for (const std::wstring& part : parts)
            text += (text.empty() ? L"" : L"; ") + part;
        return text;
    };
    std::wstring text;
    if (!m_failedParts.empty())
        text = FormatLanguageString(txt::PartsWhoseQuantityQuote, {joined(m_failedParts)});
    if (!m_unpricedParts.empty())
        text += (text.empty() ? L"" : L"\n") + FormatLanguageString(txt::PartsWithoutPriceIn, {joined(m_unpricedParts)});
    return text;
}

std::array<std::wstring, 3> QuoteModel::StoredDiscounts()
{
    Vars& vars = m_sub.projectVars;
    return {vars.Get(L"DISC1", L"0.0"), vars.Get(L"DISC2", L"0.0"), vars.Get(L"DISC3", L"0.0")};
}

void QuoteModel::BeginDiscountEdit(int field)
{
    if (field < 0 || field > 2)
        return;
    m_discountBeforeEdit[static_cast<size_t>(field)] = m_sub.projectVars.Get(kCascadeNames[field], L"0.0");
}

QuoteTotals QuoteModel::UpdateTotals(const std::array<std::wstring, 3>& discountTexts)
{
    QuoteTotals out;
    Vars& vars = m_sub.projectVars;
    float s = 0;
    for (Vars& row : m_sub.quoteRows)
        s += row.GetFloat(keys::kTpriceVar, 0.0f);
    float t = s;
    const float diba = vars.GetFloat(keys::kOffertotDiba, 0.0f);
    out.text = GetLanguageString(txt::Total_1662) + L"\t" + Fixed(t, 2);
    if (t - diba > 1.0f && diba > 0.0f) {
        vars.SetFloatDec(L"OFFERDIFF_DIBA", t - diba, 2);
        vars.SetFloatDec(L"OFFERDIFF_DIBA_PERC", (t - diba) / diba * 100.0f, 1);
        out.diffPercent = vars.GetFloat(L"OFFERDIFF_DIBA_PERC", 0.0f);
        out.text += L"\n" + GetLanguageString(txt::Total_1662) + L" DiBa\t" + Fixed(diba, 2);
        out.text += L"\nDiff %\t" + Fixed(out.diffPercent, 1);
    }
    if (m_unknownPrices > 0)
        out.text += L"\n" + GetLanguageString(kTextUnknownPrices) + L"\t" + FormatInt(m_unknownPrices);
    const wchar_t* const* names = kCascadeNames;
    static const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        float value = 0;
        const std::wstring text = Trim(discountTexts[static_cast<size_t>(i)]);
        const std::wstring before = vars.Get(names[i], L"0.0");
        // A text that is not the last one typed on (the field emptied, selected and typed over, a
        // key taken back) starts a new edit: what the quote holds now is what a refusal keeps.
        std::optional<std::wstring>& last = m_lastDiscountText[static_cast<size_t>(i)];
        const std::wstring& typed = discountTexts[static_cast<size_t>(i)];
        if (!last || typed.compare(0, last->size(), *last) != 0)
            m_discountBeforeEdit[static_cast<size_t>(i)] = before;
        last = typed;
        std::wstring why;
        if (!text.empty() && !ReadTypedField(GetLanguageString(labels[i]), text, true, value, why)) {
            out.refused[static_cast<size_t>(i)] = true;
            // The quote is never billed with a part of what is typed (the "15" of a "150" on its
            // way): it keeps what the field held before this edit began.
            const std::optional<std::wstring>& kept = m_discountBeforeEdit[static_cast<size_t>(i)];
            if (kept)
                vars.Set(names[i], *kept);
            changed = changed || vars.Get(names[i], L"") != before;
            // A discount kept that is itself outside the range (a project file edited by hand) is
            // no discount the quote keeps: the stored field's own refusal says it.
            const float keptValue = vars.GetFloat(names[i], 0.0f);
            if (!(keptValue >= quote::kLeastDiscount && keptValue <= quote::kGreatestDiscount)) {
                out.refusal += (out.refusal.empty() ? L"" : L"\n") + why;
                continue;
            }
            std::wstring shown = FormatFloatPrec(keptValue, 1);
            ReplaceAll(shown, L".", std::wstring(1, LanguageNumberWriting().decimal));
            out.refusal += (out.refusal.empty() ? L"" : L"\n") + FormatLanguageString(txt::QuoteKeeps, {why, shown});
            continue;
        }
        vars.SetFloatDec(names[i], value, 1);
        changed = changed || vars.Get(names[i], L"") != before;
    }
    // The cascade every document of the quote repeats (the offers, the sheet).
    t = quote::ApplyCascadeDiscounts(
            s, {vars.GetFloat(L"DISC1", 0.0f), vars.GetFloat(L"DISC2", 0.0f), vars.GetFloat(L"DISC3", 0.0f)})
            .total;
    vars.SetFloatDec(keys::kTpList, s, 2);
    vars.SetFloatDec(keys::kTotal, t, 2);
    out.listTotal = s;
    out.total = vars.GetFloat(keys::kTotal, 0.0f);
    out.dibaPrice = diba;
    out.billable = StoredRefusal().empty();
    if (changed)
        MarkModified();
    return out;
}

int QuoteModel::DeleteRows(const std::vector<int>& gridRows)
{
    for (int r : gridRows)
        if (Vars* row = FindRowVars(r))
            row->Set(kDeleteMark, L"TRUE");
    const int removed = RemoveMarked(m_sub.quoteRows, kDeleteMark);
    if (removed > 0)
        MarkModified();
    return removed;
}

VarsArray QuoteModel::BeginReplace(const std::vector<int>& gridRows)
{
    VarsArray copies;
    for (int r : gridRows) {
        if (Vars* row = FindRowVars(r)) {
            copies.push_back(*row);
            row->Set(kReplaceMark, L"TRUE");
        }
    }
    return copies;
}

int QuoteModel::EndReplace(bool confirmed)
{
    if (confirmed) {
        const int removed = RemoveMarked(m_sub.quoteRows, kReplaceMark);
        if (removed > 0)
            MarkModified();
        return removed;
    }
    for (Vars& row : m_sub.quoteRows)
        row.Remove(kReplaceMark);
    return 0;
}

bool QuoteModel::SetSpecialPiece(int gridRow, bool special)
{
    Vars* row = FindRowVars(gridRow);
    if (!row)
        return false;
    // The row keeps the identity of the generated row it came from, so a regeneration can put the
    // user's piece back in its place.
    if (row->Get(L"MODIFY_ROW", L"").empty() && row->Get(keys::kOriginPrev, L"") != L"MANUAL" &&
        !row->Contains(kSourceKey))
        row->Set(kSourceKey, QuoteRowKey(*row));
    QuoteGridRow& cells = m_rows[static_cast<size_t>(gridRow - 1)];
    if (special) {
        row->Set(keys::kCode, L"PEZZO_SPECIALE");
        row->Set(L"MODIFY_ROW", L"SPECIAL");
        cells.cells[kColCode] = L"PEZZO_SPECIALE";
        cells.headerColour = kColourSpecial;
    } else {
        row->Set(L"MODIFY_ROW", L"MODIFY");
        cells.headerColour = kColourModify;
    }
    MarkModified();
    return true;
}

bool QuoteModel::SetNote(int gridRow, const std::wstring& note)
{
    Vars* row = FindRowVars(gridRow);
    if (!row)
        return false;
    if (row->Get(keys::kPrevNote, L"") != note) {
        row->Set(keys::kPrevNote, note);
        MarkModified();
    }
    QuoteGridRow& cells = m_rows[static_cast<size_t>(gridRow - 1)];
    cells.tip = note;
    cells.cells[0] = note.empty() ? L"" : L"!";
    return true;
}

int QuoteModel::InsertOfferRow(const Vars& source)
{
    Vars row = source;
    VarsArray& rows = m_sub.quoteRows;
    const std::wstring level = row.Get(keys::kLevel1, L"");
    if (!level.empty()) {
        bool met = false;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::wstring li = rows[i].Get(keys::kLevel1, L"");
            if (li == level)
                met = true;
            if ((li != level && met) || CompareTexts(level, li) < 0) {
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(i), row);
                MarkModified();
                return 1;
            }
        }
    }
    rows.Add(row);
    MarkModified();
    return 1;
}

void QuoteModel::BuildPrintRows()
{
    VarsArray& print = m_sub.quoteRows2;
    print.clear();
    for (const QuoteGroup& g : m_groups) {
        Vars row;
        const std::wstring& shown = g.shown.empty() ? g.name : g.shown;
        row.Set(keys::kCode, shown);
        // DESC, VARIAZ and DISCOUNT are the program's RTF (the offer writes them as they are):
        // highlighted values are groups of their own, closed within the value; the name escaped.
        const std::wstring name = RtfEscapeText(shown);
        row.Set(keys::kDesc, g.origin == L"PLANT" ? L"{\\highlight3 " + name + L"}" : name);
        row.Set(keys::kQty, L"1");
        row.Set(keys::kUm, L"-");
        row.Set(keys::kTprice, Fixed(g.listTotal, 2));
        row.Set(keys::kPrevNote, g.notes);
        const std::wstring minus = Fixed(0.0f - g.discount, 1);
        const std::wstring plain = Fixed(g.discount, 1);
        row.Set(L"VARIAZ", g.discount != 0.0f ? L"{\\highlight7 " + minus + L"}" : minus);
        // A group its rows' price changes raise is printed as a surcharge, as a row is.
        const std::wstring shownDiscount =
            g.discount < 0.0f ? RtfEscapeText(FormatLanguageString(txt::Surcharge, {FormatReportNumber(-g.discount, 1)}))
                              : plain;
        row.Set(L"DISCOUNT", g.discount != 0.0f ? L"{\\highlight7 " + shownDiscount + L"}" : shownDiscount);
        row.Set(keys::kTpriceVar, Fixed(g.discountedTotal, 2));
        row.Set(keys::kPrice, Fixed(g.listTotal, 2));
        print.Add(row);
    }
}

bool RegenerateKeepingEdits(SolarDoc& sub, const std::function<bool(SolarDoc&, bool& completed)>& generate)
{
    // What the user did to generated rows, by the identity of the generated row.
    std::map<std::wstring, std::vector<Vars>> modified;
    std::vector<std::wstring> modifiedOrder;
    struct Annotation {
        std::wstring note;
        std::wstring discount;
    };
    std::map<std::wstring, Annotation> annotations;
    for (Vars& row : sub.quoteRows) {
        if (row.Get(keys::kOriginPrev, L"") == L"MANUAL")
            continue; // kept by the generation itself
        if (!row.Get(L"MODIFY_ROW", L"").empty()) {
            const std::wstring key = row.Contains(kSourceKey) ? row.Get(kSourceKey, L"") : QuoteRowKey(row);
            if (modified.find(key) == modified.end())
                modifiedOrder.push_back(key);
            modified[key].push_back(row);
            continue;
        }
        const std::wstring note = row.Get(keys::kPrevNote, L"");
        const std::wstring discount = row.Get(L"DISCOUNT", L"");
        if (!note.empty() || (!discount.empty() && row.GetFloat(L"DISCOUNT", 0.0f) != 0.0f))
            annotations[QuoteRowKey(row)] = {note, discount};
    }
    bool completed = false;
    const bool ok = generate(sub, completed);
    if (!completed)
        return ok;
    for (Vars& row : sub.quoteRows) {
        if (row.Get(keys::kOriginPrev, L"") == L"MANUAL" || !row.Get(L"MODIFY_ROW", L"").empty())
            continue;
        const std::wstring key = QuoteRowKey(row);
        auto m = modified.find(key);
        if (m != modified.end() && !m->second.empty()) {
            row = m->second.front();
            m->second.erase(m->second.begin());
            continue;
        }
        auto a = annotations.find(key);
        if (a != annotations.end()) {
            if (!a->second.note.empty())
                row.Set(keys::kPrevNote, a->second.note);
            if (!a->second.discount.empty())
                row.Set(L"DISCOUNT", a->second.discount);
        }
    }
    // Pieces whose generated row is gone stay at the end of the quote.
    for (const std::wstring& key : modifiedOrder)
        for (const Vars& row : modified[key])
            sub.quoteRows.Add(row);
    return ok;
}

} // namespace quoteui
