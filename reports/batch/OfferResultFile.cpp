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

// A percent as the quote bills it (two decimals at most), as a JSON number: the nearest double,
// which the file writes in its shortest form (12.55).
double percentNumber(const money::Decimal& percent)
{
    return percent.ToDouble() + 0.0;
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
    money::Cents total = 0, discounted = 0;
    for (size_t i = 0; i < sub.quoteRows.size(); ++i) {
        const Vars& row = sub.quoteRows[i];
        // As the offer table works it out, by the quote's rule: the price to the cent, the amount
        // the quantity times it, the total the sum of the amounts, all in whole cents; the row's
        // discount takes its share of the amount off, to the cent, as every offer bills it.
        const money::Decimal quantity = quote::RowQuantity(row);
        const money::Cents price = quote::RowUnitPrice(row);
        const money::Cents amount = money::AmountOf(quantity, price);
        const money::Decimal discount = quote::RowDiscount(row);
        const money::Cents net = money::AfterDiscount(amount, discount);
        total = money::Add(total, amount);
        discounted = money::Add(discounted, net);
        json r;
        r["row"] = static_cast<int>(i) + 1;
        r["code"] = WideToUtf8(textOf(row, keys::kCode));
        r["description"] = WideToUtf8(CollapseDoubledQuotes(textOf(row, keys::kDesc)));
        r["extendedDescription"] = textOrNull(CollapseDoubledQuotes(textOf(row, keys::kDescAdv)));
        r["unit"] = WideToUtf8(textOf(row, keys::kUm));
        r["quantity"] = quantity.ToDouble();
        r["unitPrice"] = money::ToDouble(price);
        r["amount"] = money::ToDouble(amount);
        r["discount"] = percentNumber(discount);
        r["discountedAmount"] = money::ToDouble(net);
        r["datasheet"] = textOrNull(textOf(row, keys::kLinkPdf));
        out["rows"].push_back(r);
    }
    out["total"] = money::ToDouble(total);
    out["discountedTotal"] = money::ToDouble(discounted);
    // The cascade discounts of the quote, each on what the one before left, as the window and the
    // offers take them.
    const quote::CascadeTotals cascade =
        quote::ApplyCascadeDiscounts(discounted, quote::CascadePercents(sub.projectVars));
    out["discounts"] = json::array();
    const char* const fields[3] = {"DISC1", "DISC2", "DISC3"};
    for (size_t i = 0; i < 3; ++i) {
        json d;
        d["field"] = fields[i];
        d["percent"] = percentNumber(cascade.percent[i]);
        d["amount"] = money::ToDouble(-cascade.Taken(i));
        out["discounts"].push_back(d);
    }
    out["totalAfterDiscounts"] = money::ToDouble(cascade.total);
    return out.dump(2) + "\n";
}

} // namespace batch
