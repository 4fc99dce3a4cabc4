// Result shapes of unattended runs: number texts, the offer table and its JSON file, chart
// addresses and the ranking of solar templates.

#include "reports/batch/BatchResultFiles.h"
#include "TestSupport.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/SolarDoc.h"
#include "reports/batch/BatchRunner.h"
#include "reports/batch/OfferResultFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace batch;
using testsupport::TempAppFolder;

namespace
{

TEST(BatchFormat, FixedRoundsTheSinglePrecisionValueAndCollapsesDoubledQuotes)
{
    EXPECT_EQ(FormatFixed(12.6f, 0), L"13");
    EXPECT_EQ(FormatFixed(0.1f, 2), L"0.10");
    EXPECT_EQ(FormatFixed(-0.04f, 1), L"-0.0");
    EXPECT_EQ(CollapseDoubledQuotes(L"Kit \"\"A\"\""), L"Kit \"A\"");
    EXPECT_EQ(CollapseDoubledQuotes(L"\"\"\"\""), L"\"\"");
    EXPECT_TRUE(IsDigitsOnly(L""));
    EXPECT_FALSE(IsDigitsOnly(L"1.0"));
}

// An element to write tables under, and a sub-project with quote rows.
class OfferTable : public ::testing::Test
{
  protected:
    void SetUp() override { project = tree.New("project"); }
    void TearDown() override { tree.FreeBuilt(); }

    void addRow(std::vector<std::pair<std::wstring, std::wstring>> fields)
    {
        Vars row;
        for (const auto& [n, v] : fields)
            row.Set(n, v);
        sub.quoteRows.Add(row);
    }

    // The "col" texts of row idrow of the offer table named name.
    std::vector<std::wstring> columns(const std::wstring& name, int idrow)
    {
        XmlNode* result = XmlNode::FindChild(XmlNode::FindChild(project, name), L"result");
        for (XmlNode* row = XmlNode::FirstChild(result); row; row = XmlNode::Next(row)) {
            if (XmlNode::GetChildText(row, L"idrow") != std::to_wstring(idrow))
                continue;
            std::vector<std::wstring> cols;
            for (XmlNode* c = XmlNode::FirstChild(row); c; c = XmlNode::Next(c))
                if (XmlNode::GetName(c) == L"col")
                    cols.push_back(XmlNode::GetText(c));
            return cols;
        }
        return {};
    }

    TempAppFolder folder;
    XmlTree tree;
    XmlNode* project = nullptr;
    SolarDoc sub{nullptr, L"pyr-x", L"", L"", L""};
};

TEST_F(OfferTable, RowsShowQuantityPriceAndTotalAndAnEmptyPriceBecomesZero)
{
    addRow({{L"CODE", L"C1"},
            {L"DESC", L"Pipe"},
            {L"DESC_ADV", L"Kit"},
            {L"UM", L"pz"},
            {L"QTY", L"2"},
            {L"PRICE", L"10.5"},
            {L"LINK_PDF", L"c1.pdf"}});
    addRow({{L"CODE", L"C2"}, {L"DESC", L"Cap \"\"B\"\""}, {L"UM", L"m"}, {L"QTY", L"0.1"}, {L"PRICE", L""}});
    // Generated quantities, stored with six decimals: printed as the figures they are.
    addRow({{L"CODE", L"C3"}, {L"DESC", L"Tube"}, {L"UM", L"m"}, {L"QTY", L"12.350000"}, {L"PRICE", L"17.90"}});
    addRow({{L"CODE", L"C4"}, {L"DESC", L"Clip"}, {L"UM", L"pz"}, {L"QTY", L"16777217.000000"}, {L"PRICE", L"0.01"}});
    ASSERT_TRUE(WriteOfferTable(project, sub, L"_pyrx"));

    EXPECT_EQ(columns(L"offerList_pyrx", 0).size(), 7u);
    EXPECT_EQ(columns(L"offerList_pyrx", 0).back(), L"pdf");
    EXPECT_EQ(columns(L"offerList_pyrx", 1),
              (std::vector<std::wstring>{L"C1", L"Kit, Pipe", L"pz", L"2", L"10.50", L"21.00", L"c1.pdf"}));
    EXPECT_EQ(columns(L"offerList_pyrx", 2),
              (std::vector<std::wstring>{L"C2", L"Cap \"B\"", L"m", L"0.1", L"0.00", L"0.00", L""}));
    // 12.35 m x 17.90 = 221.065, half a cent away from zero: 221.07.
    EXPECT_EQ(columns(L"offerList_pyrx", 3),
              (std::vector<std::wstring>{L"C3", L"Tube", L"m", L"12.35", L"17.90", L"221.07", L""}));
    // Every one of 16,777,217 pieces (single precision holds 16,777,216) at 0.01: 167,772.17.
    EXPECT_EQ(columns(L"offerList_pyrx", 4),
              (std::vector<std::wstring>{L"C4", L"Clip", L"pz", L"16777217", L"0.01", L"167772.17", L""}));
    EXPECT_EQ(sub.quoteRows[1].Get(L"PRICE", L"x"), L"0.00");
}

struct JoinCase {
    const char* name;
    const wchar_t* first;
    const wchar_t* second;
    const wchar_t* expected;
};
class CatalogTexts : public ::testing::TestWithParam<JoinCase>
{
};

// The extended and the short description of an item are printed once each.
TEST_P(CatalogTexts, JoinEachTextOnce)
{
    EXPECT_EQ(JoinCatalogTexts(GetParam().first, GetParam().second), GetParam().expected);
}

const JoinCase kJoinCases[] = {
    {"Different", L"Kit", L"Pipe", L"Kit, Pipe"},
    {"ExtendedRepeatsShort", L"Pipe DN 80, 1 m. CE marked.", L"Pipe DN 80, 1 m", L"Pipe DN 80, 1 m. CE marked."},
    {"ShortHoldsExtended", L"2 m", L"Panel 2 m", L"Panel 2 m"},
    {"Equal", L"Pipe", L"Pipe", L"Pipe"},
    {"FirstEmpty", L"", L"Pipe", L"Pipe"},
    {"SecondEmpty", L"Kit", L"", L"Kit"},
};
INSTANTIATE_TEST_SUITE_P(Batch, CatalogTexts, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfferTable, ARowRepeatingItsShortTextInTheExtendedOnePrintsItOnce)
{
    addRow({{L"CODE", L"C1"},
            {L"DESC", L"Canale DN 80"},
            {L"DESC_ADV", L"Canale DN 80. Prodotto conforme."},
            {L"UM", L"m"},
            {L"QTY", L"2"},
            {L"PRICE", L"36.4"}});
    ASSERT_TRUE(WriteOfferTable(project, sub, L"_pyrx"));
    EXPECT_EQ(columns(L"offerList_pyrx", 1)[1], L"Canale DN 80. Prodotto conforme.");
}

TEST_F(OfferTable, RewritingReplacesTheContentInPlace)
{
    XmlNode::AddChild(project, L"offerList", L"");
    XmlNode::AddChild(XmlNode::FindChild(project, L"offerList"), L"stale", L"x");
    XmlNode::AddChild(project, L"after", L"");
    addRow({{L"CODE", L"C1"}, {L"QTY", L"1"}, {L"PRICE", L"3"}});
    ASSERT_TRUE(WriteOfferTable(project, sub, L""));
    XmlNode* list = XmlNode::FindChild(project, L"offerList");
    EXPECT_EQ(XmlNode::FindChild(list, L"stale"), nullptr);
    EXPECT_EQ(XmlNode::GetName(XmlNode::Next(list)), L"after");
    EXPECT_EQ(columns(L"offerList", 1)[5], L"3.00");
}

// The quote's result file read through the JSON library: every figure a number (quantity as the
// quote holds it, unit price and amount to the cent, the total their sum), the texts as they are,
// whatever quotes, backslashes or letters they hold. By hand: 2 x 10.50 = 21.00; 0.1 m without a
// price = 0.00; 1.5 x 12.34 = 18.51; 3 x 0.10 = 0.30; total 39.81.
TEST_F(OfferTable, ResultFileHoldsTypedFiguresAndTheirTotal)
{
    addRow({{L"CODE", L"O'Neil \\1"},
            {L"DESC", L"Tubo \"\"DN80\"\" 1m"},
            {L"DESC_ADV", L"Kit"},
            {L"UM", L"pz\n"},
            {L"QTY", L"2"},
            {L"PRICE", L"10.5"},
            {L"LINK_PDF", L"c1.pdf"}});
    addRow({{L"CODE", L"C\u00E92"}, {L"DESC", L"\u0141ukasz"}, {L"UM", L"m"}, {L"QTY", L"0.1"}, {L"PRICE", L""}});
    addRow({{L"CODE", L"C3"}, {L"DESC", L"c"}, {L"UM", L"m"}, {L"QTY", L"1.5"}, {L"PRICE", L"12.34"}});
    addRow({{L"CODE", L"C4"}, {L"DESC", L"d"}, {L"UM", L"pz"}, {L"QTY", L"3"}, {L"PRICE", L"0.1"}});
    const std::string text = OfferResultJson(sub, L"/x/FlueAssembly.tovra");
    const auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["format"], "tovra-offer");
    EXPECT_EQ(parsed["project"], "FlueAssembly.tovra");
    EXPECT_EQ(parsed["currency"], "EUR");
    const auto& rows = parsed["rows"];
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows)
        for (const char* key : {"quantity", "unitPrice", "amount"})
            EXPECT_TRUE(row[key].is_number()) << key << " " << row.dump();
    EXPECT_TRUE(parsed["total"].is_number());
    EXPECT_EQ(rows[0]["row"], 1);
    EXPECT_EQ(rows[0]["code"], "O'Neil \\1");
    EXPECT_EQ(rows[0]["description"], "Tubo \"DN80\" 1m");
    EXPECT_EQ(rows[0]["extendedDescription"], "Kit");
    EXPECT_EQ(rows[0]["unit"], "pz\n");
    EXPECT_EQ(rows[0]["datasheet"], "c1.pdf");
    EXPECT_DOUBLE_EQ(rows[0]["quantity"].get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(rows[0]["unitPrice"].get<double>(), 10.5);
    EXPECT_DOUBLE_EQ(rows[0]["amount"].get<double>(), 21.0);
    EXPECT_EQ(rows[1]["code"], "C\xC3\xA9" "2");
    EXPECT_EQ(rows[1]["description"], "\xC5\x81ukasz");
    EXPECT_TRUE(rows[1]["extendedDescription"].is_null());
    EXPECT_TRUE(rows[1]["datasheet"].is_null());
    // The quantity as written, not its single-precision neighbour 0.100000001490116.
    EXPECT_DOUBLE_EQ(rows[1]["quantity"].get<double>(), 0.1);
    EXPECT_DOUBLE_EQ(rows[1]["unitPrice"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(rows[1]["amount"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(rows[2]["amount"].get<double>(), 18.51);
    EXPECT_DOUBLE_EQ(rows[3]["unitPrice"].get<double>(), 0.1);
    EXPECT_DOUBLE_EQ(rows[3]["amount"].get<double>(), 0.3);
    EXPECT_DOUBLE_EQ(parsed["total"].get<double>(), 39.81);
}

TEST_F(OfferTable, NoQuoteRowsGiveTheHeaderAndAnEmptyList)
{
    ASSERT_TRUE(WriteOfferTable(project, sub, L"_pyrx"));
    const auto parsed = nlohmann::json::parse(OfferResultJson(sub, L"a.tovra"));
    EXPECT_TRUE(parsed["rows"].empty());
    EXPECT_DOUBLE_EQ(parsed["total"].get<double>(), 0.0);
    EXPECT_EQ(columns(L"offerList_pyrx", 0).size(), 7u);
    EXPECT_TRUE(columns(L"offerList_pyrx", 1).empty());
}

TEST(BatchChart, AddressesRoundValuesAndNameTheMonths)
{
    float months[12] = {12.6f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99.4f};
    const std::wstring bar = BarAddress(1, months, 35.5f);
    EXPECT_EQ(bar.rfind(L"BarImage?v=Gen:13;Feb:0;", 0), 0u) << bar;
    EXPECT_NE(bar.find(L"Dic:99;&#38;p=0;Fraz. RIS&#38;t="), std::wstring::npos) << bar;
    EXPECT_NE(bar.find(L" [%25]&#38;f=bRIS&#38;m=36"), std::wstring::npos) << bar;
    const std::wstring area = AreaAddress(2, months, months);
    EXPECT_NE(area.find(L"[kWh]&amp;f=aPSC"), std::wstring::npos) << area;
}

SolarDoc* templateWithCase(float priceRating, float qsry)
{
    auto* t = new SolarDoc(nullptr, L"solar", L"", L"", L"");
    t->resultMaps.resize(1);
    Vars project;
    project.SetFloat(L"QsRY", qsry);
    project.SetFloat(L"PRICE_RATING", priceRating / 2);
    Vars item;
    item.SetFloat(L"PRICE_RATING", priceRating / 2);
    t->resultMaps[0].Set(0, project);
    t->resultMaps[0].Set(7, item);
    return t;
}

struct RatingCase {
    const char* name;
    std::vector<std::pair<float, float>> templates; // sum of PRICE_RATING, QsRY
    std::vector<float> coeff;
    std::vector<float> coeff10;
};

class TemplateRating : public ::testing::TestWithParam<RatingCase>
{
};

TEST_P(TemplateRating, YieldPerPriceScaledToTheBest)
{
    TempAppFolder folder;
    std::vector<SolarDoc*> templates;
    for (const auto& [price, qs] : GetParam().templates)
        templates.push_back(templateWithCase(price, qs));
    RateTemplates(templates);
    for (size_t k = 0; k < templates.size(); ++k) {
        Vars& p = templates[k]->resultMaps[0][0];
        EXPECT_NEAR(p.GetFloat(L"TOTAL_PRICE_RATING", -1), GetParam().templates[k].first, 1e-4) << k;
        EXPECT_NEAR(p.GetFloat(L"COEFF_RATING", -1), GetParam().coeff[k], 1e-4) << k;
        EXPECT_NEAR(p.GetFloat(L"COEFF_RATING_10", -1), GetParam().coeff10[k], 1e-4) << k;
    }
    for (SolarDoc* t : templates)
        DeleteSolarDoc(t);
}

const RatingCase kRatingCases[] = {
    {"FreeTemplateRatesZeroAndBestGetsTen", {{0, 500}, {100, 1000}, {200, 1000}}, {0, 10, 5}, {0, 10, 5}},
    {"AllZeroRatingsGiveTenEach", {{0, 500}, {0, 100}}, {0, 0}, {10, 10}},
};

INSTANTIATE_TEST_SUITE_P(Batch, TemplateRating, ::testing::ValuesIn(kRatingCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
