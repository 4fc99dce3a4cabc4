#include "reports/report/ReportValues.h"

#include "catalogue/Language.h"
#include "catalogue/ValueTexts.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/texts/Comma.h"
#include "core/texts/Dot.h"
#include "core/texts/Surcharge.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <ctime>
#include <fmt/xchar.h>
#include <map>
#include <utility>

namespace
{

// A text that is wholly one finite number ("5", "-10.0"), nothing before or after it.
bool isPlainNumber(const std::wstring& text)
{
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    return end && end != text.c_str() && *end == L'\0' && std::isfinite(value);
}

} // namespace

void LocalizeReportVars(Vars& vars)
{
    const std::wstring suffix = L"." + LanguageCode();
    if (LanguageCode().empty() || LanguageCode() == L"ITA")
        return;
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const int translated = vars.IndexOf(vars.names[i] + suffix);
        if (translated >= 0 && !vars.values[static_cast<size_t>(translated)].empty())
            vars.values[i] = vars.values[static_cast<size_t>(translated)];
    }
}

void ApplyValueTexts(Vars& vars)
{
    for (size_t i = 0; i < vars.names.size(); ++i) {
        const std::wstring words = CodeInWords(vars.names[i], vars.values[i]);
        if (!words.empty())
            vars.values[i] = words;
    }
}

std::wstring FillNamedValues(const std::wstring& text, const Vars& vars)
{
    std::wstring out;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find(L'@', pos);
        const size_t close = open == std::wstring::npos ? open : text.find(L'@', open + 1);
        if (close == std::wstring::npos) {
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const int index = vars.IndexOf(text.substr(open + 1, close - open - 1));
        if (index >= 0)
            out += vars.values[static_cast<size_t>(index)];
        pos = close + 1;
    }
    return out;
}

namespace
{

// A number in the C form ("-1234567.60") written with the separators of the report's language.
std::wstring inReportLanguage(std::wstring plain)
{
    // The separators of the report's language; a missing text gives the C form.
    auto separator = [](int id, const wchar_t* fallback) {
        const std::wstring text = GetLanguageString(id);
        return text.size() == 1 ? text : std::wstring(fallback);
    };
    const std::wstring point = separator(txt::Dot, L"."), thousands = separator(txt::Comma, L"");
    bool negative = !plain.empty() && plain[0] == L'-';
    if (negative)
        plain.erase(0, 1);
    // A value that rounds to zero has no sign.
    if (plain.find_first_not_of(L"0.") == std::wstring::npos)
        negative = false;
    const size_t dot = plain.find(L'.');
    std::wstring whole = plain.substr(0, dot), out;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += thousands;
        out += whole[i];
    }
    if (dot != std::wstring::npos)
        out += point + plain.substr(dot + 1);
    return negative ? L"-" + out : out;
}

} // namespace

std::wstring FormatReportNumber(double value, int decimals)
{
    return inReportLanguage(fmt::format(L"{:.{}f}", value, decimals < 0 ? 0 : decimals));
}

std::wstring FormatReportAmount(money::Cents amount)
{
    return inReportLanguage(money::CentsText(amount));
}

std::wstring FormatReportPercent(const money::Decimal& percent)
{
    return inReportLanguage(quote::PercentText(percent));
}

std::wstring FormatReportQuantity(const money::Decimal& value, int decimals)
{
    if (decimals < 0)
        return inReportLanguage(money::ShortText(value.Rounded(9)));
    return inReportLanguage(money::FixedText(value, std::min(decimals, 9)));
}

money::Cents PrepareOfferRow(Vars& row)
{
    // Whether the quote stored the amount after the row's discount (read before any field is added).
    const int storedNet = row.IndexOf(keys::kTpriceVar);
    const bool hasNet = storedNet >= 0 && !Trim(row.values[static_cast<size_t>(storedNet)]).empty();
    const money::Decimal qty = quote::RowQuantity(row);
    // The figures by the quote's own rule (QuoteTotals.h): the unit price to the cent, the amount
    // its quantity times that price, in whole cents.
    const money::Cents price = quote::RowUnitPrice(row);
    const money::Cents amount = quote::RowListAmount(row);
    // The discount the row is billed with and the amount after it, as the quote holds them. A
    // discount that is not a plain number (a group row's highlighted one) is the quote's RTF and
    // stays as it is. Both read before the quantity is rewritten for the reader.
    const std::wstring discountText = Trim(row.Get(L"DISCOUNT", L"")), changeText = Trim(row.Get(L"VARIAZ", L""));
    const bool plainDiscount = (discountText.empty() || isPlainNumber(discountText)) &&
                               (changeText.empty() || isPlainNumber(changeText));
    const money::Decimal discount = quote::RowDiscount(row);
    const money::Cents net = plainDiscount || hasNet ? quote::RowNetAmount(row) : amount;
    // A row without a quantity (a print row made by hand) keeps its empty cell.
    const std::wstring places = row.Get(keys::kQtyNdec, L"");
    if (!row.Get(keys::kQty, L"").empty())
        row.Set(keys::kQty, FormatReportQuantity(qty, places.empty() ? -1 : ReadLeadingInt(places)));
    if (plainDiscount) {
        // No discount, no figure: the client reads a discount only where one is given. A price
        // raised (by the price list's change VARIAZ above 0, or a discount below 0) is a surcharge,
        // and the client reads it as one, never as a negative discount.
        row.Set(L"DISCOUNT", discount.IsZero() ? std::wstring()
                             : discount.IsNegative()
                                 ? FormatLanguageString(txt::Surcharge, {FormatReportPercent(discount.Negated())})
                                 : FormatReportPercent(discount));
    }
    row.Set(keys::kPrice, FormatReportAmount(price));
    row.Set(keys::kTprice, FormatReportAmount(amount));
    row.Set(keys::kTpriceVar, FormatReportAmount(net));
    // An item the price list describes only in Italian is described by its name in the report's
    // language when it has one (a design element's NAME.ENG).
    const std::wstring language = LanguageCode();
    if (!language.empty() && language != L"ITA" && row.Get(L"DESC." + language, L"").empty()) {
        const std::wstring name = row.Get(L"NAME." + language, L"");
        if (!name.empty())
            row.Set(keys::kDesc, name);
    }
    LocalizeReportVars(row);
    return net;
}

std::wstring IssueDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format(L"{:02}/{:02}/{:04}", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}
