/*
 * Turns quote rows and monthly variables into the shapes a web consumer reads: tables in the
 * project XML, JSON text and chart addresses. Table writing goes through ResultTable, where
 * BeginRow must precede the Col calls of its row and the first failure is remembered, so
 * WriteOfferTable and AddMonthlyRow write without checking every step and look at ok() at the end.
 * The chart addresses share ChartValueList for their numbers. Two functions also change what they
 * read: WriteOfferTable fills in empty prices, and AddMonthlyRow adds variables that are missing.
 */
#include "reports/batch/BatchResultFiles.h"

#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "core/texts/AvailableSolarEnergy.h"
#include "core/texts/Code.h"
#include "core/texts/Demand.h"
#include "core/texts/Description.h"
#include "core/texts/HeatingDemandAndSolar.h"
#include "core/texts/HotWaterDemandAnd.h"
#include "core/texts/MonthlySolarFractionHeating.h"
#include "core/texts/MonthlySolarFractionHot.h"
#include "core/texts/MonthlySolarFractionPool.h"
#include "core/texts/PoolDemandAndSolar.h"
#include "core/texts/Price.h"
#include "core/texts/Quantity_1439.h"
#include "core/texts/SolarFractionHotWater.h"
#include "core/texts/SolarYield.h"
#include "core/texts/Total.h"
#include "core/texts/TotalEnergyBalance.h"
#include "core/texts/Unit.h"
#include "document/project/SolarDoc.h"
#include "reports/quote/QuoteKeys.h"
#include "reports/quote/QuoteTotals.h"

#include <cstdio>
#include <cwchar>
#include <fmt/format.h>
#include <fmt/xchar.h>

namespace batch
{

namespace
{

// These names become part of the chart addresses and are fixed, unlike the titles there that come
// from GetLanguageString. The index is the zero-based month used by the variable names too.
const wchar_t* const kMonths[12] = {L"Gen", L"Feb", L"Mar", L"Apr", L"Mag", L"Giu",
                                    L"Lug", L"Ago", L"Set", L"Ott", L"Nov", L"Dic"};

} // namespace

std::wstring FormatFixed(float value, int decimals)
{
    // The decimal point is a point whatever the user's locale (a negative count: six decimals).
    return Utf8ToWide(fmt::format("{:.{}f}", static_cast<double>(value), decimals < 0 ? 6 : decimals));
}

std::wstring FormatInt(int value)
{
    return std::to_wstring(value);
}

std::wstring CollapseDoubledQuotes(const std::wstring& text)
{
    std::wstring out = text;
    ReplaceAll(out, L"\"\"", L"\"");
    return out;
}

std::wstring JoinCatalogTexts(const std::wstring& first, const std::wstring& second)
{
    // The test is a plain substring search, not a comparison of words. "Pump DN25" with "Pump"
    // gives "Pump DN25", "Valve" with "DN20" gives "Valve, DN20", and two equal texts give the
    // first one here.
    if (second.empty() || first.find(second) != std::wstring::npos)
        return first;
    if (first.empty() || second.find(first) != std::wstring::npos)
        return second;
    return first + L", " + second;
}

bool IsDigitsOnly(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

int GetVarInt(Vars& vars, const std::wstring& name)
{
    // wcstol skips leading blanks and stops at the first character that is no digit, so "12 pcs"
    // gives 12, "3,5" gives 3 and "abc" gives 0.
    return static_cast<int>(std::wcstol(vars.Get(name, L"0").c_str(), nullptr, 10));
}

ResultTable::ResultTable(XmlNode* parent)
{
    // A null parent leaves m_result null and m_ok false, which makes BeginRow and Col return
    // early. The elements belong to the XML tree; this class only points at them.
    m_result = parent ? XmlNode::AddChildUtf8(parent, "result", nullptr) : nullptr;
    m_ok = m_result != nullptr;
}

void ResultTable::BeginRow(int idrow)
{
    if (!m_ok)
        return;
    // The row before needs no closing: it stays in the tree, and m_row simply moves on to the new
    // one.
    m_row = XmlNode::AddChildUtf8(m_result, "row", nullptr);
    if (!m_row || !XmlNode::AddChildInt(m_row, "idrow", idrow))
        m_ok = false;
}

void ResultTable::Col(const std::wstring& text)
{
    // m_ok is tested first so that a row that could not be created is never written to. It does
    // not tell whether a row was begun: m_row is null until the first BeginRow.
    if (m_ok && !XmlNode::AddChildText(m_row, "col", text))
        m_ok = false;
}

std::string JsonString(const std::wstring& text)
{
    const std::string utf8 = WideToUtf8(text);
    std::string out = "\"";
    // The bytes must be unsigned. As signed char, the bytes of a multi-byte UTF-8 character would
    // be negative, pass the c < 0x20 test below and be escaped as control characters instead of
    // being copied unchanged.
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

void JsonResultText::AddObject(const std::vector<std::pair<const char*, std::wstring>>& fields)
{
    // The separator goes before every object but the first, so Text() can close the list at any
    // moment without trimming a trailing comma. One field id = 1 adds ` { "id": "1" } `.
    if (m_count > 0)
        m_objects += " , ";
    m_objects += " {";
    bool first = true;
    for (const auto& [key, value] : fields) {
        m_objects += first ? " " : ", ";
        first = false;
        m_objects += JsonString(Utf8ToWide(key)) + ": " + JsonString(value);
    }
    m_objects += " } ";
    ++m_count;
}

std::string JsonResultText::Text() const
{
    return "{ \"data\": [ " + m_objects + " ] }";
}

bool WriteOfferTable(XmlNode* projectElement, SolarDoc& sub, const std::wstring& suffix)
{
    const std::wstring name = L"offerList" + suffix;
    XmlNode* list = XmlNode::FindChild(projectElement, name);
    if (list) {
        // Its content goes; the element keeps its place among its siblings.
        xmlNode* raw = XmlNode::Raw(list);
        // Unlinking makes the next sibling the first child, so raw->children is read afresh each
        // time. xmlFreeNode does not detach a node itself, hence the unlink first. Pointers to the
        // list element stay valid; pointers to anything below it do not.
        while (xmlNode* child = raw->children) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
    } else {
        list = XmlNode::AddChild(projectElement, name, L"");
        if (!list)
            return false;
    }
    ResultTable table(list);
    // Row 0 holds the headings, so quote row i is written with idrow i + 1. The column order here
    // must match the Col calls in the loop below.
    table.BeginRow(0);
    for (int id : {txt::Code, txt::Description, txt::Unit, txt::Quantity_1439, txt::Price, txt::Total})
        table.Col(GetLanguageString(id));
    table.Col(L"pdf");

    for (size_t i = 0; i < sub.quoteRows.size(); ++i) {
        Vars& row = sub.quoteRows[i];
        const std::wstring code = row.Get(keys::kCode, L"");
        const std::wstring desc = CollapseDoubledQuotes(row.Get(keys::kDesc, L""));
        const std::wstring descAdv = CollapseDoubledQuotes(row.Get(keys::kDescAdv, L""));
        const std::wstring um = row.Get(keys::kUm, L"");
        // Must come before RowUnitPrice reads the row. The change stays in sub, so whatever reads
        // the quote rows after this table sees "0.00" as well.
        if (row.Get(keys::kPrice, L"").empty())
            row.Set(keys::kPrice, L"0.00");
        // The quantity as the quote holds it, written in full (no exponent, its own decimals); the
        // price to the cent and the amount by the quote's rule, exact at any size.
        const money::Decimal qty = quote::RowQuantity(row);
        const money::Cents price = quote::RowUnitPrice(row);
        const money::Cents amount = money::AmountOf(qty, price);

        table.BeginRow(static_cast<int>(i) + 1);
        table.Col(code);
        // The extended description goes first, so a short one it already contains is dropped
        // rather than repeated.
        table.Col(JoinCatalogTexts(descAdv, desc));
        table.Col(um);
        table.Col(money::ShortText(qty));
        table.Col(money::CentsText(price));
        table.Col(money::CentsText(amount));
        table.Col(row.Get(keys::kLinkPdf, L""));
    }
    return table.ok();
}

std::wstring ChartValueList(const float values[12])
{
    std::wstring out;
    // Each value is rounded to a whole number and each entry ends with a semicolon, the last
    // included: 12.4 in the first month gives "Gen:12;".
    for (int m = 0; m < 12; ++m)
        out += std::wstring(kMonths[m]) + L":" + FormatFixed(values[m], 0) + L";";
    return out;
}

std::wstring BarAddress(int use, const float months[12], float yearly)
{
    // The returned text is already escaped: parameters are joined by the character reference &#38;
    // and the percent sign is written %25. The yearly value comes last, directly after "m=".
    std::wstring address = L"BarImage?v=" + ChartValueList(months);
    switch (use) {
    case 0:
        address += L"&#38;p=0;" + GetLanguageString(txt::SolarFractionHotWater) + L"&#38;t=" +
                   GetLanguageString(txt::MonthlySolarFractionHot) + L" [%25]&#38;f=bACS&#38;m=";
        break;
    case 1:
        address += L"&#38;p=0;Fraz. RIS&#38;t=" + GetLanguageString(txt::MonthlySolarFractionHeating) +
                   L" [%25]&#38;f=bRIS&#38;m=";
        break;
    // Any use other than 0 and 1 lands here, so 3 gives the pool chart, while AreaAddress turns 3
    // into use 0.
    default:
        address += L"&#38;p=0;Fraz. PSC&#38;t=" + GetLanguageString(txt::MonthlySolarFractionPool) +
                   L" [%25]&#38;f=bPSC&#38;m=";
        break;
    }
    return address + FormatFixed(yearly, 0);
}

std::wstring AreaAddress(int use, const float demand[12], const float solar[12])
{
    static const int titles[3] = {txt::HotWaterDemandAnd, txt::HeatingDemandAndSolar, txt::PoolDemandAndSolar};
    static const wchar_t* const kinds[3] = {L"aACS", L"aRIS", L"aPSC"};
    // u indexes both three-element arrays, so a use outside 0 to 2 is brought to 0 before either
    // is read.
    const int u = use < 0 || use > 2 ? 0 : use;
    return L"AreaImage?v0=" + ChartValueList(demand) + L"&amp;p0=0;" + GetLanguageString(txt::Demand) + L"&amp;v1=" +
           ChartValueList(solar) + L"&amp;p1=1;" + GetLanguageString(txt::SolarYield) + L"&amp;t=" +
           GetLanguageString(titles[u]) + L"[kWh]&amp;f=" + kinds[u];
}

std::wstring TotalAreaAddress(const float available[12], const float demand[12], const float solar[12])
{
    // Demand and solar yield move to v1 and v2 here, as the available energy takes v0. The number
    // that opens their p text stays as in AreaAddress: 0 for demand, 1 for solar yield.
    return L"AreaImage?v0=" + ChartValueList(available) + L"&amp;p0=5;" + GetLanguageString(txt::AvailableSolarEnergy) +
           L"&amp;v1=" + ChartValueList(demand) + L"&amp;p1=0;" + GetLanguageString(txt::Demand) + L"&amp;v2=" +
           ChartValueList(solar) + L"&amp;p2=1;" + GetLanguageString(txt::SolarYield) + L"&amp;t=" +
           GetLanguageString(txt::TotalEnergyBalance) + L" [kWh]&amp;f=aTOT";
}

bool AddMonthlyRow(VarsIndex& vars, ResultTable& table, int idrow, const std::wstring& label,
                   const std::wstring& yearlyName, const std::wstring& monthlyBase, float factor, int decimals,
                   std::wstring* barAddress)
{
    // Vars::GetFloat's reading (a missing name is added with "0.000000").
    auto number = [&vars](const std::wstring& name) {
        return static_cast<float>(ReadLeadingDouble(vars.Get(name, fmt::format(L"{:f}", 0.0))));
    };
    float months[12];
    // Months are numbered from 0 in the variable names: base "X" reads "X_0" to "X_11". A factor
    // of 100 turns a stored fraction 0.45 into 45, and the yearly value below is scaled alike.
    for (int m = 0; m < 12; ++m)
        months[m] = number(monthlyBase + L"_" + std::to_wstring(m)) * factor;
    const float yearly = number(yearlyName) * factor;
    table.BeginRow(idrow);
    table.Col(label);
    table.Col(FormatFixed(yearly, decimals));
    for (float v : months)
        table.Col(FormatFixed(v, decimals));
    // On failure the caller's barAddress is left untouched, though part of the row may already be
    // in the tree.
    if (!table.ok())
        return false;
    // The label serves both as series name and as title, and the address rounds to whole numbers
    // whatever decimals the table columns use.
    if (barAddress)
        *barAddress = L"BarImage?v=" + ChartValueList(months) + L"&#38;p=0;" + label + L"&#38;t=" + label +
                      L" [%25]&#38;f=bACS&#38;m=" + FormatFixed(yearly, 0);
    return true;
}

} // namespace batch
