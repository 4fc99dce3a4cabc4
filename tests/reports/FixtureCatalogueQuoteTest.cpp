// A priced quote from a small maker's workbooks imported like the shipped ones (rules, items and
// price list), with its total.

#include "ProgramContext.h"
#include "QuoteTestSupport.h"

#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRules.h"

#include <string>

namespace
{

class FixtureCatalogueQuoteTest : public quotetest::QuoteCatalogueTest
{
  protected:
    void SetUp() override
    {
        QuoteCatalogueTest::SetUp();
        const std::wstring folder = Utf8ToWide(TOVRA_FIXTURES_DIR) + L"/reports/Kit Maker/";
        int objects = 0, catalog = 0;
        BatchMode = false;
        ASSERT_TRUE(ImportManufacturerDb(TheCommonDb(), folder + L"DbObjects.xml", &objects, L"Kit Maker", L"objects",
                                         nullptr));
        ASSERT_TRUE(ImportManufacturerDb(TheCommonDb(), folder + L"DbCatalog.xml", &catalog, L"Kit Maker", L"catalog",
                                         nullptr));
        BatchMode = true;
        TheCommonDb().currentTable = L"objects";
    }
    // A placed item with the variables of the maker's catalogue item name.
    void PlaceItem(SolarDoc& sub, const std::wstring& name)
    {
        SolarObject* item = Place(sub, {});
        ASSERT_TRUE(LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Kit Maker", name));
    }
};

TEST_F(FixtureCatalogueQuoteTest, PricedQuoteWithPacksMergesOrderAndTotal)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"Test");
    PlaceItem(sub, L"K-BOILER 20");
    quote::QuoteRunReport report;
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report)) << log();
    EXPECT_EQ(report.rules, 3);
    // 3.7 m of tube in pieces of 2, 1 and 0.5 m: two of 2 m (one row); two clips per tube (4),
    // sold by 5; the groups of the price list order the rows.
    EXPECT_EQ(quotetest::QuoteText(sub.quoteRows), L"K-BOILER 20:1;Tube 2 m:2;Clip:5");
    double total = 0;
    for (Vars& row : sub.quoteRows) {
        EXPECT_EQ(row.Get(L"MANUFACTURER", L""), L"Kit Maker");
        EXPECT_FALSE(row.Get(L"CODE", L"").empty());
        total += row.GetFloat(L"QTY", 0.0f) * row.GetFloat(L"PRICE", 0.0f);
    }
    EXPECT_NEAR(total, 1000 + 2 * 20 + 5 * 1.5, 1e-4);
    EXPECT_EQ(sub.quoteRows[2].Get(L"CODE", L""), L"KM-CLIP");
    EXPECT_EQ(sub.quoteRows[2].Get(L"LEVEL1", L""), L"02 Accessori");
    EXPECT_NE(log().find("\tSave Condition Value, Tubes : 2\r\n"), std::string::npos) << log();
    EXPECT_NE(log().find(" - GetTickCount(PREVENTIVO) msec : "), std::string::npos);
}

TEST_F(FixtureCatalogueQuoteTest, RuleGroupPicksTheRules)
{
    SolarDoc sub(nullptr, L"tar-q", L"3d", L"Home", L"Test");
    PlaceItem(sub, L"K-BOILER 20");
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN_TARQ")) << log();
    EXPECT_EQ(quotetest::QuoteText(sub.quoteRows), L"K-BOILER 20:2");
    ASSERT_TRUE(quote::GeneraPreventivo(sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN_VELTAR"));
    EXPECT_EQ(quotetest::QuoteText(sub.quoteRows), L"");
}

} // namespace
