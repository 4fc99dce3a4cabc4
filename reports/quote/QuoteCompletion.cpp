#include "reports/quote/QuoteCompletion.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectLookup.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/TovraDoc.h"
#include "platform/Platform.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteRules.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/xchar.h>

namespace quote
{

namespace
{

constexpr const wchar_t* kDrawnFrom = L"DRAWN_FROM";
constexpr const wchar_t* kDrawnItems = L"DRAWN_ITEMS";

} // namespace

std::vector<SolarDoc*> DesignSubProjects(SolarDoc* designSubProject, const TovraDoc* document)
{
    std::vector<SolarDoc*> subs;
    if (designSubProject) {
        subs.push_back(designSubProject);
        return subs;
    }
    if (!document)
        return subs;
    auto named = [&](const wchar_t* name) {
        for (const auto& sub : document->subProjects)
            if (sub->subName == name)
                subs.push_back(sub.get());
    };
    named(L"#1524");
    if (subs.empty())
        named(L"#1523");
    return subs;
}

void AddDesignRows(VarsArray& rows, const std::vector<SolarDoc*>& designSubProjects)
{
    for (SolarDoc* design : designSubProjects) {
        if (!design)
            continue;
        for (SolarObject* item : design->items) {
            if (!item || !item->object)
                continue;
            // Read without Vars::Get: the design object's variables are saved with the project
            // and must not gain empty entries from a quote.
            const Vars& vars = item->object->vars;
            if (ValueOf(vars, L"OBJ_TYPE") == L"QUOTE")
                continue;
            Vars row;
            row.Set(keys::kName, ValueOf(vars, L"NAME"));
            // The item's names in the other languages (NAME.ENG): an offer in that language names
            // the item by them where the price list has no description in it.
            for (size_t i = 0; i < vars.names.size(); ++i)
                if (vars.names[i].rfind(L"NAME.", 0) == 0 && !vars.values[i].empty())
                    row.Set(vars.names[i], vars.values[i]);
            row.Set(keys::kManufacturer, ValueOf(vars, L"MANUFACTURER"));
            row.Set(keys::kQty, L"1");
            row.Set(keys::kOriginPrev, kOriginDesign);
            rows.Add(row);
        }
    }
}

void SetDrawnItems(SolarDoc& design, const SolarDoc& source, const std::vector<int32_t>& itemIds)
{
    std::wstring list = L"(";
    for (size_t i = 0; i < itemIds.size(); ++i)
        list += (i ? L"," : L"") + std::to_wstring(itemIds[i]);
    design.projectVars.Set(kDrawnFrom, source.subName);
    design.projectVars.Set(kDrawnItems, list + L")");
}

void ClearDrawnItems(SolarDoc& design)
{
    design.projectVars.Remove(kDrawnFrom);
    design.projectVars.Remove(kDrawnItems);
}

std::set<int32_t> DrawnItems(const SolarDoc& sub, const std::vector<SolarDoc*>& designs)
{
    std::set<int32_t> drawn;
    for (const SolarDoc* design : designs) {
        if (!design || design == &sub)
            continue;
        if (ValueOf(design->projectVars, kDrawnFrom) != sub.subName ||
            (!design->parentName.empty() && design->parentName != sub.parentName))
            continue;
        // A design emptied of its elements replaces nothing.
        const bool holdsElements = std::any_of(design->items.begin(), design->items.end(), [](const SolarObject* item) {
            return item && item->object && ValueOf(item->object->vars, L"OBJ_TYPE") != L"QUOTE";
        });
        if (!holdsElements)
            continue;
        std::vector<int> ids;
        if (ParseIntList(ValueOf(design->projectVars, kDrawnItems), ids))
            drawn.insert(ids.begin(), ids.end());
    }
    return drawn;
}

void MergeRows(VarsArray& rows, const std::vector<std::wstring>& keys)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::wstring> key;
        for (const std::wstring& name : keys)
            key.push_back(rows[i].Get(name, L""));
        size_t k = i + 1;
        while (k < rows.size()) {
            bool same = true;
            for (size_t f = 0; f < keys.size() && same; ++f)
                same = rows[k].Get(keys[f], L"") == key[f];
            if (!same) {
                ++k;
                continue;
            }
            // Summed exactly as written: lengths of a pipe in metres keep their decimals, and a
            // count of millions every piece.
            const money::Decimal sum = money::Sum(money::LeadingDecimal(ValueOf(rows[i], keys::kQty)),
                                                  money::LeadingDecimal(ValueOf(rows[k], keys::kQty)));
            rows[i].Set(keys::kQty, QuantityText(sum));
            const std::wstring error = ValueOf(rows[k], kQtyErrorField);
            if (!error.empty() && ValueOf(rows[i], kQtyErrorField).empty())
                rows[i].Set(kQtyErrorField, error);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void PriceRows(CommonDb& db, VarsArray& rows)
{
    db.currentTable = L"catalog";
    for (Vars& row : rows) {
        std::wstring lookup = row.Get(keys::kNameDbcatalog, L"");
        if (lookup.empty())
            lookup = row.Get(keys::kName, L"");
        const int objid = FindObjid(db, row.Get(keys::kManufacturer, L""), lookup);
        Vars item;
        if (objid != 0 && LoadObjectVars(db, item, objid)) {
            row.Merge(item);
            // An item of the price list without a price is as unpriced as a missing one.
            const std::wstring price = Trim(ValueOf(item, L"PRICE"));
            if (price.empty() || !IsNumber(price))
                row.Set(kUnpricedField, L"1");
        } else {
            row.Set(keys::kCode, lookup);
            row.Set(keys::kDesc, UndoubleQuotes(lookup));
            row.Set(L"QTY_PACK", L"1");
            row.Set(kUnpricedField, L"1");
        }
    }
    db.currentTable = L"objects";
}

void ApplyPacks(VarsArray& rows)
{
    for (Vars& row : rows) {
        if (row.Get(L"QTY_PACK", L"").empty())
            continue;
        money::Decimal pack = money::LeadingDecimal(ValueOf(row, L"QTY_PACK"));
        if (pack.mantissa <= 0) {
            pack = money::Whole(1);
            row.Set(L"QTY_PACK", L"1");
        }
        const money::Decimal quantity = money::LeadingDecimal(ValueOf(row, keys::kQty));
        if (!quantity.IsZero())
            row.Set(keys::kQty, money::ShortText(money::RoundUpToMultiple(quantity, pack)));
    }
}

namespace
{

uint32_t rowId(Vars& row)
{
    // IDs are compared as unsigned 32-bit numbers; a missing or non-numeric ID counts as 0.
    return static_cast<uint32_t>(std::wcstoll(row.Get(keys::kId, L"").c_str(), nullptr, 10));
}

} // namespace

void InsertOrdered(VarsArray& quote, const Vars& row)
{
    Vars copy(row);
    const std::wstring level = copy.Get(keys::kLevel1, L"");
    const uint32_t id = rowId(copy);
    for (size_t i = 0; i < quote.size(); ++i) {
        const std::wstring other = quote[i].Get(keys::kLevel1, L"");
        // std::wstring compares code by code: the ordinal order of the texts.
        if (other > level || (other == level && rowId(quote[i]) > id)) {
            quote.insert(quote.begin() + static_cast<std::ptrdiff_t>(i), Vars());
            Vars::CopyNonEmptyNames(copy, quote[i]);
            return;
        }
    }
    quote.Add(copy);
}

void SpliceLevelReplacements(VarsArray& quote, std::map<std::wstring, void*>& replacements)
{
    if (replacements.empty())
        return;
    VarsArray held;
    for (size_t p = 0; p < quote.size(); ++p) {
        const std::wstring level = quote[p].Get(keys::kLevel1, L"");
        if (level.empty())
            continue;
        auto entry = replacements.find(level);
        if (entry == replacements.end() || !entry->second)
            continue;
        const VarsArray& component = *static_cast<const VarsArray*>(entry->second);
        for (size_t r = quote.size(); r-- > 0;)
            if (quote[r].Get(keys::kLevel1, L"") == level)
                quote.erase(quote.begin() + static_cast<std::ptrdiff_t>(r));
        // The component keeps its own rows: the plant works on copies, so the component's quote
        // stays whole whatever the plant does with it.
        VarsArray inserted;
        for (const Vars& source : component) {
            Vars row(source);
            if (row.Get(keys::kLevel1, L"").empty()) {
                row.Set(keys::kLevel1, level);
                inserted.Add(row);
            } else {
                held.Add(row);
            }
        }
        quote.insert(quote.begin() + static_cast<std::ptrdiff_t>(p), inserted.begin(), inserted.end());
        entry->second = nullptr;
    }
    for (Vars& row : held) {
        const std::wstring level = row.Get(keys::kLevel1, L"");
        size_t at = quote.size();
        for (size_t i = 0; i < quote.size(); ++i) {
            if (quote[i].Get(keys::kLevel1, L"") != level)
                continue;
            size_t end = i;
            while (end + 1 < quote.size() && quote[end + 1].Get(keys::kLevel1, L"") == level)
                ++end;
            at = end + 1;
            break;
        }
        quote.insert(quote.begin() + static_cast<std::ptrdiff_t>(at), Vars());
        Vars::CopyNonEmptyNames(row, quote[at]);
    }
}

void CompleteQuote(SolarDoc& sub, const RunContext& context, VarsArray generated, const VarsArray& manualRows,
                   SolarDoc* designSubProject, uint32_t startTick)
{
    AddDesignRows(generated, DesignSubProjects(designSubProject, context.document));
    MergeRows(generated, {L"NAME", L"MANUFACTURER"});
    PriceRows(context.db, generated);
    MergeRows(generated, {L"CODE", L"LEVEL1", L"MANUFACTURER"});
    ApplyPacks(generated);
    sub.quoteRows.clear();
    for (const Vars& row : generated)
        InsertOrdered(sub.quoteRows, row);
    SpliceLevelReplacements(sub.quoteRows, sub.quoteObjects);
    for (const Vars& row : manualRows)
        sub.quoteRows.Add(row);
    SolarDoc::CacheQuoteKeys(&sub);
    WriteLog(L" - GetTickCount(PREVENTIVO) msec : {}", static_cast<int>(platform::TickCount() - startTick));
}

} // namespace quote
