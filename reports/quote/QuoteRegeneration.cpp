#include "reports/quote/QuoteRegeneration.h"

#include "calc/drivers/Discipline.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/texts/HandEditedRowsRemoved.h"
#include "core/texts/HandEditsCarriedOver.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRules.h"

#include <set>

namespace quote
{

namespace
{

constexpr wchar_t kModifyRow[] = L"MODIFY_ROW";
constexpr wchar_t kDiscount[] = L"DISCOUNT";

// The fields the modify and special-piece commands open for typing, and the kind of modification:
// what of a modified row is the user's.
const wchar_t* const kModifiedFields[] = {keys::kCode, L"MANUFACTURER", keys::kDesc, L"PRICE", kModifyRow,
                                          kSourceKeyField};

bool isModified(const Vars& row)
{
    return !ValueOf(row, kModifyRow).empty();
}

// A note, or a discount that is not 0.
bool isAnnotated(const Vars& row)
{
    const std::wstring discount = ValueOf(row, kDiscount);
    return !ValueOf(row, keys::kPrevNote).empty() || (!discount.empty() && ReadLeadingDouble(discount) != 0.0);
}

std::wstring joined(const std::vector<std::wstring>& parts)
{
    std::wstring text;
    for (const std::wstring& part : parts)
        text += (text.empty() ? L"" : L"; ") + part;
    return text;
}

} // namespace

std::wstring GeneratedRowKey(const Vars& row)
{
    return ValueOf(row, keys::kLevel1) + L"\n" + ValueOf(row, L"NAME") + L"\n" + ValueOf(row, keys::kCode);
}

HandEdits TakeHandEdits(const VarsArray& rows)
{
    HandEdits out;
    for (const Vars& row : rows) {
        if (IsManualRow(row))
            continue;
        const bool modified = isModified(row);
        if (!modified && !isAnnotated(row))
            continue;
        // A modified row's code may have been typed over: it names the row it came from.
        const std::wstring source = ValueOf(row, kSourceKeyField);
        out.edits.push_back({modified && !source.empty() ? source : GeneratedRowKey(row), row, modified});
    }
    return out;
}

CarriedEdits PutBackHandEdits(VarsArray& rows, const HandEdits& edits)
{
    CarriedEdits out;
    std::set<size_t> taken;
    for (const HandEdits::Edit& edit : edits.edits) {
        size_t at = rows.size();
        for (size_t i = 0; i < rows.size() && at == rows.size(); ++i)
            if (!taken.count(i) && !IsManualRow(rows[i]) && !isModified(rows[i]) && GeneratedRowKey(rows[i]) == edit.key)
                at = i;
        const std::wstring part = PartLabel(edit.row);
        if (at == rows.size()) {
            // The design no longer holds the item: the row and what the user did to it go.
            out.dropped.push_back(part);
            continue;
        }
        taken.insert(at);
        Vars& row = rows[at];
        if (edit.modified) {
            for (const wchar_t* field : kModifiedFields) {
                const int index = edit.row.IndexOf(field);
                if (index >= 0)
                    row.Set(field, edit.row.values[static_cast<size_t>(index)]);
            }
            // The identity stays with the row even when the user typed over its code.
            row.Set(kSourceKeyField, edit.key);
        }
        for (const wchar_t* field : {keys::kPrevNote, kDiscount}) {
            const std::wstring value = ValueOf(edit.row, field);
            if (!value.empty())
                row.Set(field, value);
        }
        out.kept.push_back(part);
    }
    return out;
}

std::wstring CarriedEditsText(const CarriedEdits& carried)
{
    std::wstring text;
    if (!carried.kept.empty())
        text = FormatLanguageString(txt::HandEditsCarriedOver, {joined(carried.kept)});
    if (!carried.dropped.empty())
        text += (text.empty() ? L"" : L"\n") + FormatLanguageString(txt::HandEditedRowsRemoved, {joined(carried.dropped)});
    return text;
}

DesignBill BillOf(const VarsArray& rows)
{
    DesignBill bill;
    for (const Vars& row : rows) {
        if (IsManualRow(row))
            continue;
        std::wstring key = GeneratedRowKey(row) + L"\n" + ValueOf(row, L"MANUFACTURER");
        if (!ValueOf(row, kQtyErrorField).empty())
            key += L"\n?";
        bill[key] += ReadLeadingDouble(ValueOf(row, keys::kQty));
    }
    return bill;
}

std::optional<DesignBill> BillOfDesign(SolarDoc& sub, const RunContext& context, const std::wstring& ruleGroup)
{
    const VarsArray rows = sub.quoteRows;
    const Vars vars = sub.projectVars;
    QuoteRunReport report;
    GeneraPreventivo(sub, context, nullptr, ruleGroup, &report);
    std::optional<DesignBill> bill;
    if (report.completed)
        bill = BillOf(sub.quoteRows);
    sub.quoteRows = rows;
    sub.projectVars = vars;
    return bill;
}

std::optional<DesignBill> BillBeforeChange(SolarDoc& sub, const RunContext& context)
{
    if (sub.quoteRows.empty() || sub.quoteOutdated || !context.db.IsOpen())
        return std::nullopt;
    // A flue system's quote bills the design made from its data: that design is made again, and
    // the quote with it, when the quote is next asked for.
    const Discipline* discipline = DisciplineOfSubProject(sub);
    if (discipline && discipline->designDrawing2D)
        return std::nullopt;
    return BillOfDesign(sub, context, L"OFFER_DESIGN");
}

bool NoteChangedBill(SolarDoc& sub, const RunContext& context, const std::optional<DesignBill>& before)
{
    if (!before || sub.quoteOutdated)
        return false;
    const std::optional<DesignBill> after = BillOfDesign(sub, context, L"OFFER_DESIGN");
    // A design whose quote cannot be made now is no quote to trust either.
    if (after && *after == *before)
        return false;
    sub.quoteOutdated = 1;
    return true;
}

} // namespace quote
