#include "ui/quote/model/QuoteModel.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/TypedNumber.h"
#include "core/texts/Code.h"
#include "core/texts/Description.h"
#include "core/texts/Discount.h"
#include "core/texts/Discount1.h"
#include "core/texts/Discount2.h"
#include "core/texts/Discount3.h"
#include "core/texts/DiscountHasAtMost.h"
#include "core/texts/DiscountIsFromSurcharge.h"
#include "core/texts/Manufacturer.h"
#include "core/texts/OfGroup.h"
#include "core/texts/OfRow.h"
#include "core/texts/PartsWhoseQuantityQuote.h"
#include "core/texts/PartsWithoutPriceIn.h"
#include "core/texts/Price.h"
#include "core/texts/PriceList.h"
#include "core/texts/Quantity.h"
#include "core/texts/QuoteKeeps.h"
#include "core/texts/Reference.h"
#include "core/texts/RowsWithoutPricePriced.h"
#include "core/texts/Surcharge.h"
#include "core/texts/Total.h"
#include "core/texts/Total_1662.h"
#include "core/texts/Unit.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"
#include "document/project/TovraDoc.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRegeneration.h"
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
const wchar_t* const kSourceKey = quote::kSourceKeyField;
// The cascade discounts in the sub-project's variables, field by field.
const wchar_t* const kCascadeNames[3] = {L"DISC1", L"DISC2", L"DISC3"};

// What Vars::GetFloat adds for a missing field: its default written "%f".
const wchar_t* const kZero = L"0.000000";

// A percent (the bill-of-materials difference) with decimals places, in the C form the grid shows.
std::wstring percentText(double value, int decimals)
{
    return money::FixedText(money::DecimalOf(value), decimals);
}

// The discount group g shows and prints (QuoteGroup::percent): the discount its rows share, else
// the share of its list total that their discounts take off, to two decimals.
void settleGroupDiscount(QuoteGroup& g)
{
    if (g.shared)
        g.percent = g.sharedDiscount;
    else if (g.listTotal != 0)
        g.percent = money::DecimalOf(static_cast<double>(g.listTotal - g.discountedTotal) /
                                         static_cast<double>(g.listTotal) * 100.0,
                                     15)
                        .Rounded(quote::kDiscountDecimals);
    else
        g.percent = money::Decimal();
    g.discount = g.percent.ToDouble() + 0.0;
}

// A row's figure shown as it stands when it is no number to bill (StoredFigureRefusal names it).
bool heldAsNumber(const Vars& row, const wchar_t* name)
{
    money::Decimal value;
    const std::wstring text = Trim(quote::ValueOf(row, name));
    return text.empty() || money::ReadDecimal(text, value);
}

// The effective discount of a row: minus VARIAZ when that is not 0, else DISCOUNT (the fields
// added with 0 when missing, as the window has always read them).
money::Decimal RowDiscount(Vars& row)
{
    row.Get(L"VARIAZ", kZero);
    row.Get(L"DISCOUNT", kZero);
    return quote::RowDiscount(row);
}

// An amount the row stores (TPRICE, TPRICE_VAR), to the cent.
money::Cents storedAmount(Vars& row, const wchar_t* name)
{
    return money::ToCents(money::LeadingDecimal(row.Get(name, kZero)));
}

// The decimals a quantity shows: those of its shortest form, at most 9.
int quantityDecimals(const money::Decimal& quantity)
{
    const std::wstring text = money::ShortText(quantity);
    return std::max(0, std::min(CountDecimals(text), 9));
}

// A row with a price to bill: a number in PRICE that is not the 0 of a part the price list does
// not price (an offer table writes that 0 into the row).
bool PriceKnown(Vars& row)
{
    double value = 0;
    return ReadNumberText(row.Get(keys::kPrice, L""), value) && std::isfinite(static_cast<float>(value)) &&
           heldAsNumber(row, keys::kPrice) && !quote::IsUnpriced(row);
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

} // namespace

bool ReadTypedField(const std::wstring& label, const std::wstring& text, bool discount, double& value,
                    std::wstring& refusal)
{
    const NumberWriting writing = LanguageNumberWriting();
    const TypedNumber read = ReadTypedNumber(text, writing);
    const std::wstring typed = Trim(text);
    if (!read.Read()) {
        refusal = TypedNumberRefusal(label, text, read, writing);
        return false;
    }
    if (discount && !quote::DiscountInRange(read.value)) {
        refusal = FormatLanguageString(txt::DiscountIsFromSurcharge, {label, typed});
        return false;
    }
    if (discount && money::DecimalOf(read.value).scale > quote::kDiscountDecimals) {
        refusal = FormatLanguageString(txt::DiscountHasAtMost, {label, typed});
        return false;
    }
    value = read.value;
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
    return quote::GeneratedRowKey(row);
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
        row.Get(keys::kQty, kZero);
        const money::Decimal quantity = quote::RowQuantity(row);
        const money::Cents t = money::AmountOf(quantity, PriceKnown(row) ? quote::RowUnitPrice(row) : 0);
        const money::Decimal d = RowDiscount(row);
        const money::Cents a = money::AfterDiscount(t, d);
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
            g.sharedDiscount = d;
            g.origin = origin;
            g.notes = note;
            index.emplace(level, m_groups.size());
            m_groups.push_back(g);
        } else {
            QuoteGroup& g = m_groups[it->second];
            g.listTotal = money::Add(g.listTotal, t);
            g.discountedTotal = money::Add(g.discountedTotal, a);
            g.shared = g.shared && d == g.sharedDiscount;
            if (!origin.empty())
                g.origin = origin;
            if (!note.empty())
                g.notes += (g.notes.empty() ? L"" : L"\n") + note;
        }
    }
    // Groups keep their open flag by position.
    for (size_t g = 0; g < m_groups.size(); ++g) {
        m_groups[g].open = keep && g < flags.size() ? flags[g] : false;
        settleGroupDiscount(m_groups[g]);
    }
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
            out.cells[kColListAmount] = money::CentsText(group.listTotal);
            out.cells[kColDiscount] = quote::PercentText(group.percent);
            out.cells[kColAmount] = money::CentsText(group.discountedTotal);
            if (!group.notes.empty()) {
                out.tip = group.notes;
                out.cells[0] = L"!";
            }
            out.headerColour = group.discount != 0.0      ? kColourDiscount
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
        // The quantity exactly as stored, shown (and stored again) with the row's decimals; one that
        // is not a number as the file writes it ("2,5") is shown as it stands and billed nothing.
        const bool quantityHeld = heldAsNumber(row, keys::kQty);
        const money::Decimal stored = quote::RowQuantity(row);
        int n = ReadLeadingInt(row.Get(keys::kQtyNdec, L"-1"));
        if (n == -1) {
            n = quantityDecimals(stored);
            row.SetInt(keys::kQtyNdec, n);
        }
        n = std::max(0, std::min(n, 9));
        const money::Decimal quantity = stored.Rounded(n);
        if (quantityHeld)
            row.Set(keys::kQty, money::FixedText(quantity, n));
        out.qtyDecimals = n;
        out.cells[kColQty] = row.Get(keys::kQty, L"");
        // A price that is not a number as the file writes it ("1.190,50") is no missing price: it is
        // shown as it stands, billed nothing and named (StoredRefusal) until it is corrected.
        out.priceRefused = !heldAsNumber(row, keys::kPrice) && quote::ValueOf(row, quote::kUnpricedField) != L"1";
        out.quantityRefused = !quantityHeld;
        // A row without a usable price (an item the catalogue does not price) is listed at 0.
        out.unknownPrice = !out.priceRefused && !PriceKnown(row);
        if (out.unknownPrice) {
            ++m_unknownPrices;
            m_unpricedParts.push_back(quote::PartLabel(row));
        }
        // A quantity the quote could not compute is listed at 0, with why.
        const std::wstring failed = quote::ValueOf(row, quote::kQtyErrorField);
        out.quantityFailed = !failed.empty();
        if (out.quantityFailed)
            m_failedParts.push_back(quote::PartLabel(row) + L": " + failed);
        // The unit price to the cent, the amounts in whole cents (QuoteTotals.h).
        const money::Cents price = out.unknownPrice || out.priceRefused ? 0 : quote::RowUnitPrice(row);
        out.cells[kColPrice] = out.priceRefused ? row.Get(keys::kPrice, L"") : money::CentsText(price);
        const money::Cents t = money::AmountOf(quantity, price);
        row.Set(keys::kTprice, money::CentsText(t));
        out.cells[kColListAmount] = row.Get(keys::kTprice, L"");
        const money::Decimal d = RowDiscount(row);
        out.cells[kColDiscount] = quote::PercentText(d);
        row.Set(keys::kTpriceVar, money::CentsText(money::AfterDiscount(t, d)));
        out.cells[kColAmount] = row.Get(keys::kTpriceVar, L"");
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
        else if (!d.IsZero())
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
    // A discount the project file holds outside -100 to 100 % (a file edited by hand) is said as a
    // typed one is, naming its field; the unattended quote runs refuse it.
    m_refusal = quote::StoredFigureRefusal(quote, m_sub.projectVars);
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
    double number = 0;
    const int column = field == keys::kQty ? kColQty : field == keys::kPrice ? kColPrice : kColDiscount;
    const std::wstring label = FormatLanguageString(
        txt::OfRow, {GetLanguageString(kHeaderTextIds[static_cast<size_t>(column)]), row->Get(keys::kCode, L"")});
    if (!ReadTypedField(label, value, column == kColDiscount, number, m_refusal))
        return EditResult::Refused;
    // The figure as typed, exactly: "199.999,99" is 199999.99, never the binary fraction nearest it.
    const money::Decimal typed = money::DecimalOf(number);
    QuoteGridRow& cells = m_rows[static_cast<size_t>(gridRow - 1)];
    if (row->Get(field, L"") == value && money::LeadingDecimal(row->Get(field, kZero)) == typed)
        return EditResult::Ignored;
    money::Decimal quantity = quote::RowQuantity(*row);
    money::Cents price = quote::RowUnitPrice(*row);
    // The quantity is kept as typed: the row shows (and stores) the decimals the new quantity
    // needs, never fewer than it showed before, so 2.5 typed over a whole 2 stays 2.5 here, in the
    // amounts and at the next filling. A price is billed to the cent.
    const int n = std::max(cells.qtyDecimals, quantityDecimals(typed));
    if (field == keys::kQty)
        quantity = typed.Rounded(n);
    else if (field == keys::kPrice)
        price = money::ToCents(typed);
    const money::Cents t = money::AmountOf(quantity, price);
    if (money::IsBeyondRange(t)) {
        // No amount of a plant reaches it: a figure typed past every price is refused whole.
        TypedNumber tooLarge;
        tooLarge.fault = TypedNumberFault::TooLarge;
        m_refusal = TypedNumberRefusal(label, value, tooLarge, LanguageNumberWriting());
        return EditResult::Refused;
    }
    if (field == keys::kQty) {
        cells.qtyDecimals = n;
        row->SetInt(keys::kQtyNdec, n);
        row->Set(keys::kQty, money::FixedText(quantity, n));
        cells.cells[kColQty] = row->Get(keys::kQty, L"");
    } else if (field == keys::kPrice) {
        row->Set(keys::kPrice, money::ShortText(money::OfCents(price)));
        cells.cells[kColPrice] = money::CentsText(price);
    } else {
        row->Set(field, money::ShortText(typed));
        cells.cells[kColDiscount] = quote::PercentText(typed);
    }
    row->Set(keys::kTprice, money::CentsText(t));
    cells.cells[kColListAmount] = row->Get(keys::kTprice, L"");
    row->Set(keys::kTpriceVar, money::CentsText(money::AfterDiscount(
                                   t, money::LeadingDecimal(row->Get(L"DISCOUNT", kZero)).Rounded(quote::kDiscountDecimals))));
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
        g.shared = true;
    }
    std::vector<bool> met(m_groups.size(), false);
    for (const QuoteGridRow& shown : m_rows) {
        if (shown.isGroup || shown.quoteIndex < 0 || static_cast<size_t>(shown.quoteIndex) >= m_sub.quoteRows.size())
            continue;
        Vars& row = m_sub.quoteRows[static_cast<size_t>(shown.quoteIndex)];
        const std::wstring level = row.Get(keys::kLevel1, L"");
        for (size_t k = 0; k < m_groups.size(); ++k) {
            QuoteGroup& g = m_groups[k];
            if (g.name == level) {
                g.listTotal = money::Add(g.listTotal, storedAmount(row, keys::kTprice));
                g.discountedTotal = money::Add(g.discountedTotal, storedAmount(row, keys::kTpriceVar));
                const money::Decimal d = RowDiscount(row);
                if (!met[k])
                    g.sharedDiscount = d;
                g.shared = g.shared && d == g.sharedDiscount;
                met[k] = true;
                break;
            }
        }
    }
    for (QuoteGridRow& shown : m_rows) {
        if (!shown.isGroup || shown.group < 0 || static_cast<size_t>(shown.group) >= m_groups.size())
            continue;
        QuoteGroup& group = m_groups[static_cast<size_t>(shown.group)];
        settleGroupDiscount(group);
        shown.cells[kColListAmount] = money::CentsText(group.listTotal);
        shown.cells[kColDiscount] = quote::PercentText(group.percent);
        shown.cells[kColAmount] = money::CentsText(group.discountedTotal);
    }
}

EditResult QuoteModel::EditGroupDiscount(int group, const std::wstring& value, std::vector<int>* changedRows)
{
    if (value.empty() || group < 0 || group >= static_cast<int>(m_groups.size()))
        return EditResult::Ignored;
    double number = 0;
    QuoteGroup& g = m_groups[static_cast<size_t>(group)];
    const std::wstring label =
        FormatLanguageString(txt::OfGroup, {GetLanguageString(txt::Discount), g.shown.empty() ? g.name : g.shown});
    if (!ReadTypedField(label, value, true, number, m_refusal))
        return EditResult::Refused;
    const money::Decimal d = money::DecimalOf(number);
    g.discount = d.ToDouble();
    g.percent = d;
    const int groupRow = GroupGridRow(group);
    if (groupRow > 0)
        m_rows[static_cast<size_t>(groupRow - 1)].cells[kColDiscount] = quote::PercentText(d);
    for (Vars& row : m_sub.quoteRows) {
        if (row.Get(keys::kLevel1, L"") != g.name)
            continue;
        row.Set(L"DISCOUNT", money::ShortText(d));
        // The row's discounted amount follows its new discount, as after an edit of its own cell.
        row.Set(keys::kTpriceVar, money::CentsText(money::AfterDiscount(storedAmount(row, keys::kTprice), d)));
        const int r = ReadLeadingInt(row.Get(L"PREV_INDEX_ROW", L"0"));
        if (r >= 1 && r <= GridRowCount() && !m_rows[static_cast<size_t>(r - 1)].isGroup) {
            m_rows[static_cast<size_t>(r - 1)].cells[kColDiscount] = quote::PercentText(d);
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
    return quote::StoredFigureRefusal(m_sub.quoteRows, m_sub.projectVars);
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
    std::array<std::wstring, 3> out;
    for (size_t i = 0; i < 3; ++i) {
        out[i] = vars.Get(kCascadeNames[i], L"0.0");
        // A discount is billed with two decimals at most: the field shows what is billed.
        money::Decimal stored;
        if (money::ReadDecimal(out[i], stored) && stored.Rounded(quote::kDiscountDecimals) != stored)
            out[i] = quote::PercentText(stored);
    }
    return out;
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
    // The rows' discounted amounts as they stand, in whole cents.
    money::Cents s = 0;
    for (Vars& row : m_sub.quoteRows)
        s = money::Add(s, storedAmount(row, keys::kTpriceVar));
    const money::Cents diba = storedAmount(vars, keys::kOffertotDiba);
    out.text = GetLanguageString(txt::Total_1662) + L"\t" + money::CentsText(s);
    if (s - diba > 100 && diba > 0) {
        vars.Set(L"OFFERDIFF_DIBA", money::CentsText(s - diba));
        const double percent = static_cast<double>(s - diba) / static_cast<double>(diba) * 100.0;
        vars.Set(L"OFFERDIFF_DIBA_PERC", percentText(percent, 1));
        out.diffPercent = ReadLeadingDouble(vars.Get(L"OFFERDIFF_DIBA_PERC", L""));
        out.text += L"\n" + GetLanguageString(txt::Total_1662) + L" DiBa\t" + money::CentsText(diba);
        out.text += L"\nDiff %\t" + vars.Get(L"OFFERDIFF_DIBA_PERC", L"");
    }
    if (m_unknownPrices > 0)
        out.text += L"\n" + GetLanguageString(kTextUnknownPrices) + L"\t" + FormatInt(m_unknownPrices);
    const wchar_t* const* names = kCascadeNames;
    static const int labels[3] = {txt::Discount1, txt::Discount2, txt::Discount3};
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        double value = 0;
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
            const std::wstring keptText = vars.Get(names[i], kZero);
            if (!quote::DiscountInRange(ReadLeadingDouble(keptText))) {
                out.refusal += (out.refusal.empty() ? L"" : L"\n") + why;
                continue;
            }
            std::wstring shown = quote::PercentText(money::LeadingDecimal(keptText));
            ReplaceAll(shown, L".", std::wstring(1, LanguageNumberWriting().decimal));
            out.refusal += (out.refusal.empty() ? L"" : L"\n") + FormatLanguageString(txt::QuoteKeeps, {why, shown});
            continue;
        }
        // Stored as typed, with up to two decimals ("12,5" is 12.5, never 12.4999...; "7,77" is 7.77).
        vars.Set(names[i], quote::PercentText(money::DecimalOf(value)));
        changed = changed || vars.Get(names[i], L"") != before;
    }
    // The cascade every document of the quote repeats (the offers, the sheets), by the same rule.
    const quote::CascadeTotals cascade = quote::ApplyCascadeDiscounts(s, quote::CascadePercents(vars));
    vars.Set(keys::kTpList, money::CentsText(s));
    vars.Set(keys::kTotal, money::CentsText(cascade.total));
    out.listTotal = s;
    out.total = cascade.total;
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
        row.Set(keys::kTprice, money::CentsText(g.listTotal));
        row.Set(keys::kPrevNote, g.notes);
        // Printed as every other figure of the offer: in the report's language ("12,55").
        const std::wstring minus = FormatReportPercent(g.percent.Negated());
        const std::wstring plain = FormatReportPercent(g.percent);
        row.Set(L"VARIAZ", g.discount != 0.0 ? L"{\\highlight7 " + minus + L"}" : minus);
        // A group its rows' price changes or surcharges raise is printed as a surcharge, as a row is.
        const std::wstring shownDiscount =
            g.percent.IsNegative()
                ? RtfEscapeText(FormatLanguageString(txt::Surcharge, {FormatReportPercent(g.percent.Negated())}))
                : plain;
        row.Set(L"DISCOUNT", g.discount != 0.0 ? L"{\\highlight7 " + shownDiscount + L"}" : shownDiscount);
        row.Set(keys::kTpriceVar, money::CentsText(g.discountedTotal));
        row.Set(keys::kPrice, money::CentsText(g.listTotal));
        print.Add(row);
    }
}

bool RegenerateKeepingEdits(SolarDoc& sub, const std::function<bool(SolarDoc&, bool& completed)>& generate,
                            quote::CarriedEdits* carried)
{
    // What the user did to generated rows, by the identity of the generated row.
    const quote::HandEdits edits = quote::TakeHandEdits(sub.quoteRows);
    bool completed = false;
    const bool ok = generate(sub, completed);
    if (!completed)
        return ok;
    const quote::CarriedEdits outcome = quote::PutBackHandEdits(sub.quoteRows, edits);
    if (carried)
        *carried = outcome;
    return ok;
}

} // namespace quoteui
