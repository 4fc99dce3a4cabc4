#include "reports/batch/OfferResultFile.h"

#include "core/Money.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "document/project/SolarDoc.h"
#include "reports/batch/BatchResultFiles.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"

#include <nlohmann/json.hpp>

namespace batch
{

namespace
{

using json = nlohmann::ordered_json;

std::wstring textOf(const Vars& row, const wchar_t* name)
{
    const int index = row.IndexOf(name);
    return index < 0 ? std::wstring() : row.values[static_cast<size_t>(index)];
}

// A stored quantity as the offer table reads it (its leading number, 0 without one), exactly as
// written: 2.5 stays 2.5.
double storedQuantity(const Vars& row)
{
    return money::LeadingDecimal(textOf(row, keys::kQty)).ToDouble();
}

json textOrNull(const std::wstring& text)
{
    return text.empty() ? json(nullptr) : json(WideToUtf8(text));
}

} // namespace

std::string OfferResultJson(const SolarDoc& sub, const std::wstring& projectFile)
{
    json out;
    out["format"] = "tovra-offer";
    out["version"] = 2;
    const size_t slash = projectFile.find_last_of(L"/\\");
    out["project"] = WideToUtf8(slash == std::wstring::npos ? projectFile : projectFile.substr(slash + 1));
    out["currency"] = kOfferCurrency;
    out["rows"] = json::array();
    money::Cents total = 0;
    for (size_t i = 0; i < sub.quoteRows.size(); ++i) {
        const Vars& row = sub.quoteRows[i];
        // As the offer table works it out, by the quote's rule: the price to the cent, the amount
        // the quantity times it, the total the sum of the amounts, all in whole cents.
        const money::Cents price = quote::RowUnitPrice(row);
        const money::Cents amount = money::AmountOf(money::LeadingDecimal(textOf(row, keys::kQty)), price);
        total = money::Add(total, amount);
        json r;
        r["row"] = static_cast<int>(i) + 1;
        r["code"] = WideToUtf8(textOf(row, keys::kCode));
        r["description"] = WideToUtf8(CollapseDoubledQuotes(textOf(row, keys::kDesc)));
        r["extendedDescription"] = textOrNull(CollapseDoubledQuotes(textOf(row, keys::kDescAdv)));
        r["unit"] = WideToUtf8(textOf(row, keys::kUm));
        r["quantity"] = storedQuantity(row);
        r["unitPrice"] = money::ToDouble(price);
        r["amount"] = money::ToDouble(amount);
        r["datasheet"] = textOrNull(textOf(row, keys::kLinkPdf));
        out["rows"].push_back(r);
    }
    out["total"] = money::ToDouble(total);
    return out.dump(2) + "\n";
}

} // namespace batch
