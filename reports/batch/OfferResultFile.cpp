#include "reports/batch/OfferResultFile.h"

#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "document/project/SolarDoc.h"
#include "reports/batch/BatchResultFiles.h"
#include "reports/quote/QuoteKeys.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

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

// A stored number as the offer table reads it (its leading number, single precision; 0 without
// one), written with the fewest digits that give the same value back: 0.1 stays 0.1.
double storedNumber(const Vars& row, const wchar_t* name)
{
    const float value = static_cast<float>(ParseLeadingDouble(textOf(row, name)));
    if (!std::isfinite(value))
        return 0.0;
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0.0;
    std::from_chars(buffer, written.ptr, shortest);
    return shortest;
}

double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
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
    double total = 0.0;
    for (size_t i = 0; i < sub.quoteRows.size(); ++i) {
        const Vars& row = sub.quoteRows[i];
        const double quantity = storedNumber(row, L"QTY");
        const double price = cents(storedNumber(row, L"PRICE"));
        // As the offer table works it out: the product of the two single-precision figures.
        const double amount =
            cents(static_cast<double>(static_cast<float>(quantity) * static_cast<float>(storedNumber(row, L"PRICE"))));
        total += amount;
        json r;
        r["row"] = static_cast<int>(i) + 1;
        r["code"] = WideToUtf8(textOf(row, keys::kCode));
        r["description"] = WideToUtf8(CollapseDoubledQuotes(textOf(row, keys::kDesc)));
        r["extendedDescription"] = textOrNull(CollapseDoubledQuotes(textOf(row, keys::kDescAdv)));
        r["unit"] = WideToUtf8(textOf(row, keys::kUm));
        r["quantity"] = quantity;
        r["unitPrice"] = price;
        r["amount"] = amount;
        r["datasheet"] = textOrNull(textOf(row, keys::kLinkPdf));
        out["rows"].push_back(r);
    }
    out["total"] = cents(total);
    return out.dump(2) + "\n";
}

} // namespace batch
