// The quotes of the shipped sample projects with the shipped catalogue, against a hand count of
// their placed items and the catalogue's rules and price list.

#include "ProgramContext.h"
#include "QuoteTestSupport.h"
#include "RtfTestSupport.h"

#include "catalogue/Import.h"
#include "core/Settings.h"
#include "core/ListText.h"
#include "core/Money.h"
#include "reports/quote/QuoteGeneration.h"
#include "reports/quote/QuoteRegeneration.h"
#include "reports/quote/QuoteTotals.h"
#include "reports/quote/QuoteRules.h"
#include "reports/report/OfferReport2D.h"

#include <algorithm>
#include <filesystem>
#include <fmt/xchar.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// One expected quote row.
struct ExpectedRow {
    std::wstring name;
    std::wstring code;
    std::wstring level;
    std::wstring qty;
    double price;
};

// The shipped Data folder copied into a temporary program folder and built into its catalogue once
// for the suite; each test opens it.
class SampleQuoteTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::random_device rd;
        folder() = std::filesystem::temp_directory_path() /
                   ("tovra-quote-samples-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder());
        std::filesystem::copy(std::filesystem::path(TOVRA_SOURCE_DIR) / "Data", folder() / "Data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove(folder() / "Data/CommonDb.db");
        const std::wstring savedFolder = AppFolder();
        const bool savedBatch = BatchMode;
        const std::wstring savedLanguage = LanguageCode();
        const std::vector<std::wstring> savedStrings = LanguageStrings();
        BatchMode = false;
        LanguageCode() = L"ITA";
        ConfigVars().RemoveAll();
        AppFolder() = folder().wstring() + L"/";
        OpenLogFileNamed(AppFolder() + L"build.log");
        TheCommonDb().Close();
        int errors = 0;
        built() = TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()) &&
                  Import(TheCommonDb(), AppFolder() + L"Data", &errors, true, nullptr) && errors == 0;
        TheCommonDb().Close();
        CloseLogFile();
        ConfigVars().RemoveAll();
        AppFolder() = savedFolder;
        BatchMode = savedBatch;
        LanguageCode() = savedLanguage;
        LanguageStrings() = savedStrings;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    }

    void SetUp() override
    {
        ASSERT_TRUE(built()) << "the shipped catalogue could not be built: "
                             << testsupport::TempAppFolder::read(folder() / "build.log");
        m_savedFolder = AppFolder();
        m_savedStrings = LanguageStrings();
        m_savedBatch = BatchMode;
        m_savedLanguage = LanguageCode();
        BatchMode = false;
        LanguageCode() = L"ITA";
        LanguageStrings().assign(1300, std::wstring());
        LanguageStrings()[838] = L"Query failed %s : %s";
        LanguageStrings()[1236] = L"Generico";
        AppFolder() = folder().wstring() + L"/";
        OpenLogFileNamed(app.folder() + L"test.log");
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()));
        TheCommonDb().currentTable = L"objects";
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        CurrentDoc() = nullptr;
        AppFolder() = m_savedFolder;
        LanguageStrings() = m_savedStrings;
        BatchMode = m_savedBatch;
        LanguageCode() = m_savedLanguage;
        ConfigVars().RemoveAll();
    }

    // Opens a sample project; its placed items carry the variables of their chosen catalogue item.
    SolarDoc* Open(const char* name)
    {
        const std::wstring path = (std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / name).wstring();
        if (!doc.OnOpenDocument(path) || doc.subProjects.empty())
            return nullptr;
        SolarDoc* sub = doc.subProjects[0].get();
        for (SolarObject* item : sub->items) {
            // A sample written without "varsDbObj" names its item only by name_select: the item
            // then has the chosen catalogue item's variables, as when it was placed.
            if (item && quote::ValueOf(item->varsDbObj, L"GROUP").empty())
                LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Fumaria Nord", item->name_select);
            TheCommonDb().currentTable = L"objects";
        }
        return sub;
    }

    static void ExpectQuote(SolarDoc& sub, const std::vector<ExpectedRow>& expected, double total)
    {
        ASSERT_EQ(sub.quoteRows.size(), expected.size()) << WideToUtf8(quotetest::QuoteText(sub.quoteRows));
        double sum = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            Vars row = sub.quoteRows[i];
            SCOPED_TRACE(WideToUtf8(expected[i].name));
            EXPECT_EQ(row.Get(L"NAME", L""), expected[i].name);
            EXPECT_EQ(row.Get(L"CODE", L""), expected[i].code);
            EXPECT_EQ(row.Get(L"LEVEL1", L""), expected[i].level);
            EXPECT_EQ(row.Get(L"QTY", L""), expected[i].qty);
            EXPECT_NEAR(row.GetFloat(L"PRICE", 0.0f), expected[i].price, 1e-4);
            EXPECT_EQ(row.Get(L"ORIGIN_PREV", L""), L"AUTO");
            EXPECT_EQ(row.Get(L"MANUFACTURER", L""), L"Fumaria Nord");
            sum += row.GetFloat(L"QTY", 0.0f) * row.GetFloat(L"PRICE", 0.0f);
        }
        EXPECT_NEAR(sum, total, 1e-3);
    }

    TovraDoc doc;
    testsupport::TempAppFolder app;

  private:
    static std::filesystem::path& folder()
    {
        static std::filesystem::path path;
        return path;
    }
    static bool& built()
    {
        static bool value = false;
        return value;
    }
    std::wstring m_savedFolder;
    std::vector<std::wstring> m_savedStrings;
    bool m_savedBatch = false;
    std::wstring m_savedLanguage;
};

TEST_F(SampleQuoteTest, FlueSystemGivesTheHandCountedQuote)
{
    SolarDoc* sub = Open("FlueSystem.tovra");
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    quote::QuoteRunReport report;
    ASSERT_TRUE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report)) << WideToUtf8(report.error);
    // One boiler, 1.5 m of pipe (whole metres: 2), one top chimney module of 3 m, its terminal,
    // and wall brackets every 2 m over 3 m (1.5, sold by 10).
    ExpectQuote(
        *sub,
        {{L"AUREA 24 B", L"FN-AUREA24B", L"01 Generatori", L"1", 1850},
         {L"Canale Inox parete singola DN 80", L"FN-CSW-080", L"02 Canali da fumo", L"2", 36.4},
         {L"Camino terminale Inox parete singola DN 80 innesto 80", L"FN-TSW-080-080", L"03 Camini", L"1", 152.88},
         {L"Terminale aperto Inox parete singola DN 80", L"FN-ESW-080-AP", L"04 Terminali e basi", L"1", 75},
         {L"Fascetta murale Inox parete singola DN 80", L"FN-FSW-080", L"05 Accessori", L"10", 10}},
        1850 + 2 * 36.4 + 152.88 + 75 + 10 * 10);
}

// The offer written from the quote of the full flue sample (the offer layouts of Relaz_Offer):
// every quote row with its quantity and unit, price and amount, and the quote's total, each
// computed here from the quote rows (quantity x price, two decimals; the sample's quantities are
// whole pieces and metres, printed without decimals).
TEST_F(SampleQuoteTest, OfferOfTheQuotedFlueSampleListsItsRowsAndTotal)
{
    SolarDoc* sub = Open("FlueSystemFull.tovra");
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    ASSERT_TRUE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", nullptr));
    ASSERT_FALSE(sub->quoteRows.empty());
    CurrentDoc() = &doc;
    for (const wchar_t* layout : {L"Offer", L"OfferDX", L"OfferSX"}) {
        SCOPED_TRACE(WideToUtf8(layout));
        ASSERT_TRUE(GeneraOfferta2D(*sub, testsupport::ProgramContext(), std::wstring(L"Relaz_Offer/") + layout, L"", nullptr));
        const rtftest::RtfDocument report =
            rtftest::ParseRtf(testsupport::TempAppFolder::read(WideToUtf8(AppFolder() + layout + L".rtf")));
        ASSERT_TRUE(report.ok) << report.error;
        double total = 0;
        for (const Vars& stored : sub->quoteRows) {
            Vars row(stored);
            const double qty = row.GetFloat(L"QTY", 0.0f);
            const double price = row.GetFloat(L"PRICE", 0.0f);
            total += qty * price;
            const std::string line =
                WideToAnsi(row.Get(L"CODE", L"") + L"\t" + row.Get(L"DESC", L"") + L"\t" + fmt::format(L"{:g}", qty) +
                           L" " + row.Get(L"UM", L"") + L"\t" + fmt::format(L"{:.2f}", price) + L"\t\t" +
                           fmt::format(L"{:.2f}", qty * price));
            EXPECT_NE(report.text.find(line), std::string::npos) << line << "\n" << report.text;
        }
        // No discount in the sample: an empty discount cell, the amount quantity x price.
        // Boiler 1850 + pipe 2 x 36.40 + top module 152.88 + terminal 75 + brackets 10 x 10 (the hand
        // count of FlueSystemGivesTheHandCountedQuote), and the base when the quote holds it.
        EXPECT_GE(total, 1850 + 2 * 36.4 + 152.88 + 75 + 10 * 10 - 1e-3);
        const std::string line = "Totale offerta (IVA esclusa) [\x80]: " + WideToAnsi(fmt::format(L"{:.2f}", total));
        EXPECT_NE(report.text.find(line), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("%$"), std::string::npos);
    }
}

// The solar design as a designer placed it, before any calculation: its collector field has no
// count yet (numColl1, which the sizing writes) and its pipe no length (LENGHT): neither can be
// billed, and both are listed at 0 and named with the value they lack. The tank is billed, and with
// no circulation unit placed, one pump group for it.
TEST_F(SampleQuoteTest, AnUnsizedSolarPlantNamesWhatItCannotCount)
{
    SolarDoc* sub = Open("SolarPlant.tovra");
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    quote::QuoteRunReport report;
    EXPECT_FALSE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report));
    ASSERT_TRUE(report.completed) << WideToUtf8(report.error);
    EXPECT_EQ(quotetest::QuoteText(sub->quoteRows), L"SOLIS F20:0.000000!;ACCUMULO 300 S1:1;GRUPPO SOLARE 2-12:1;"
                                                    L"Tubo solare inox corrugato DN 20:0.000000!");
    ASSERT_EQ(report.failedQuantities.size(), 2u);
    EXPECT_NE(report.failedQuantities[0].find(L"numColl1"), std::wstring::npos);
    EXPECT_NE(report.failedQuantities[0].find(L"SOLIS F20"), std::wstring::npos);
    EXPECT_NE(report.failedQuantities[1].find(L"LENGHT"), std::wstring::npos);
    EXPECT_TRUE(report.unpriced.empty());
}

// The full solar sample as its case document holds it after the calculation: a field of 2
// collectors (numColl1 2), the circuit (collector, pipe DN 20 of 3 m, circulation unit, pipe DN 16
// of 16 m, tank). Each part once, at the count and length the calculation used, by hand from the
// price list:
//   SOLIS F20            2 x  690.00 = 1380.00
//   ACCUMULO 300 S1      1 x 1190.00 = 1190.00
//   GRUPPO SOLARE 2-12   1 x  420.00 =  420.00   (the circuit's unit; no second one "per tank")
//   DN 16               16 x    9.50 =  152.00
//   DN 20                3 x   12.00 =   36.00
//                                total 3178.00
TEST_F(SampleQuoteTest, TheCalculatedSolarPlantBillsEachPartOnceAsCalculated)
{
    SolarDoc* sub = Open("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    for (SolarObject* item : sub->items)
        if (quote::ValueOf(item->varsDbObj, L"GROUP") == L"SOLARCOLL")
            item->varsDbObj.Set(L"numColl1", L"2"); // as the sizing wrote it into the case
    quote::QuoteRunReport report;
    ASSERT_TRUE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report)) << WideToUtf8(report.error);
    ExpectQuote(*sub,
                {{L"SOLIS F20", L"FN-SOLISF20", L"06 Solare termico", L"2", 690},
                 {L"ACCUMULO 300 S1", L"FN-A300S1", L"06 Solare termico", L"1", 1190},
                 {L"GRUPPO SOLARE 2-12", L"FN-GS212", L"06 Solare termico", L"1", 420},
                 {L"Tubo solare inox corrugato DN 16", L"FN-TS-016", L"06 Solare termico", L"16", 9.5},
                 {L"Tubo solare inox corrugato DN 20", L"FN-TS-020", L"06 Solare termico", L"3", 12}},
                3178.0);
}

// A pipe is billed by its length: a pipe of the calculated solar sample whose length is left empty
// or 0 is no part the offer can bill ("0 m, 0.00" once): its quantity is one the quote could not
// compute, naming the pipe, the key and the value; the other pipe and parts are billed as before.
struct PipeLengthCase {
    const char* name;
    const wchar_t* length;
    const wchar_t* named; // the value as the message names it
};

class PipeLength : public SampleQuoteTest, public ::testing::WithParamInterface<PipeLengthCase>
{
};

TEST_P(PipeLength, LeftEmptyOrZeroIsNamedAndNotBilled)
{
    SolarDoc* sub = Open("SolarPlantFull.tovra");
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    SolarObject* pipe = nullptr;
    for (SolarObject* item : sub->items) {
        const std::wstring group = quote::ValueOf(item->varsDbObj, L"GROUP");
        if (group == L"SOLARCOLL")
            item->varsDbObj.Set(L"numColl1", L"2");
        if (group == L"FLEX" && quote::ValueOf(item->varsDbObj, L"LENGHT") == L"16")
            pipe = item;
    }
    ASSERT_NE(pipe, nullptr);
    pipe->varsDbObj.Set(L"LENGHT", GetParam().length);
    quote::QuoteRunReport report;
    quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report);
    ASSERT_TRUE(report.completed) << WideToUtf8(report.error);
    ASSERT_EQ(report.failedQuantities.size(), 1u) << WideToUtf8(quotetest::QuoteText(sub->quoteRows));
    const std::wstring& why = report.failedQuantities[0];
    EXPECT_NE(why.find(L"Tubo solare inox corrugato DN 16 non ha una lunghezza: LENGHT = \"" +
                       std::wstring(GetParam().named) + L"\", che la regola \"Regola Tubi solari\" fattura, è vuoto o 0"),
              std::wstring::npos)
        << WideToUtf8(why);
    // The other pipe, 3 m of DN 20, is billed as calculated.
    EXPECT_NE(quotetest::QuoteText(sub->quoteRows).find(L"Tubo solare inox corrugato DN 20:3"), std::wstring::npos)
        << WideToUtf8(quotetest::QuoteText(sub->quoteRows));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PipeLength,
                         ::testing::Values(PipeLengthCase{"LeftEmpty", L"", L""}, PipeLengthCase{"Zero", L"0", L"0"},
                                           PipeLengthCase{"Blank", L" ", L""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The air-duct sample, with the duct maker's rules of both groups (the interactive quote and the
// air-duct quote of "/pm") and its price list. The design holds one TD 400 duct of 12 m (its
// L_canale), the meeting room, a supply unit and a duct-end fan; by the rules: 12 m of duct, one
// end cap of its diameter and shape (round, DN 400), 12 m of the round ducts' cable suspension, and
// the two units once each; the room is no article. Ordered by the groups of the price list.
TEST_F(SampleQuoteTest, AirDuctGivesTheHandCountedQuote)
{
    const std::wstring path = (std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / "AirDuct.tovra").wstring();
    ASSERT_TRUE(doc.OnOpenDocument(path)) << WideToUtf8(doc.lastError);
    // The sample's items carry their catalogue values, as placed.
    SolarDoc* sub = doc.subProjects[0].get();
    const std::vector<ExpectedRow> expected = {
        {L"Canale microforato TD 400", L"TD-400", L"01 Canali microforati", L"12", 92.5},
        {L"Tappo di fondo TD 400", L"TD-TF-400", L"02 Accessori", L"1", 38.5},
        {L"Kit sospensione a cavo", L"TD-KSC", L"02 Accessori", L"12", 6.4},
        {L"UTA mandata 2900", L"TD-UTA-2900", L"03 Unita trattamento aria", L"1", 4980},
        {L"Ventilatore di testa 80 Pa", L"TD-VT-80", L"03 Unita trattamento aria", L"1", 1240},
    };
    for (const wchar_t* group : {L"OFFER_DESIGN", L"OFFER_DESIGN_VELTAR"}) {
        SCOPED_TRACE(WideToUtf8(group));
        quote::QuoteRunReport report;
        ASSERT_TRUE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, group, &report)) << WideToUtf8(report.error);
        EXPECT_EQ(report.rules, 4);
        ASSERT_EQ(sub->quoteRows.size(), expected.size()) << WideToUtf8(quotetest::QuoteText(sub->quoteRows));
        double total = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            Vars row = sub->quoteRows[i];
            SCOPED_TRACE(WideToUtf8(expected[i].name));
            EXPECT_EQ(row.Get(L"NAME", L""), expected[i].name);
            EXPECT_EQ(row.Get(L"CODE", L""), expected[i].code);
            EXPECT_EQ(row.Get(L"LEVEL1", L""), expected[i].level);
            EXPECT_EQ(row.Get(L"QTY", L""), expected[i].qty);
            EXPECT_NEAR(row.GetFloat(L"PRICE", 0.0f), expected[i].price, 1e-4);
            EXPECT_EQ(row.Get(L"MANUFACTURER", L""), L"Tessilaria Diffusione");
            total += row.GetFloat(L"QTY", 0.0f) * row.GetFloat(L"PRICE", 0.0f);
        }
        EXPECT_NEAR(total, 12 * 92.5 + 38.5 + 12 * 6.4 + 4980 + 1240, 1e-3);
    }
    // The half-round duct takes the ceiling rail and its own end cap instead.
    for (SolarObject* item : sub->items)
        if (quote::ValueOf(item->varsDbObj, L"GROUP") == L"TUBAZIONE") {
            item->varsDbObj.RemoveAll();
            LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Tessilaria Diffusione",
                             L"Canale microforato TD 500 semicircolare");
        }
    TheCommonDb().currentTable = L"objects";
    ASSERT_TRUE(quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN_VELTAR", nullptr));
    EXPECT_EQ(quotetest::QuoteText(sub->quoteRows),
              L"Canale microforato TD 500 semicircolare:15;Tappo di fondo TD 500 semicircolare:1;"
              L"Profilo di fissaggio a soffitto:15;UTA mandata 2900:1;Ventilatore di testa 80 Pa:1");
}

// The equation plant is quoted alike from the quote window (rule group OFFER_DESIGN) and by "/pe"
// (OFFER_DESIGN_EQUATION): every part of the design, by hand from the price list:
//   AEROS 6             1 x 6350.00 = 6350.00   (the heat pump)
//   INTEGRA 24          1 x 1980.00 = 1980.00   (the back-up boiler)
//   SOLIS F25           2 x  820.00 = 1640.00   (its field of 2)
//   ACCUMULO 300 S1     1 x 1190.00 = 1190.00
//   GRUPPO SOLARE 2-12  1 x  420.00 =  420.00   (the maker's pump group for a tank of a design
//                                                 that places none)
//                              total 11580.00
TEST_F(SampleQuoteTest, ModuleRuleGroupsQuoteTheirItems)
{
    SolarDoc* plant = Open("EquationPlant.tovra");
    ASSERT_NE(plant, nullptr) << WideToUtf8(doc.lastError);
    for (const wchar_t* group : {L"OFFER_DESIGN", L"OFFER_DESIGN_EQUATION"}) {
        SCOPED_TRACE(WideToUtf8(group));
        quote::QuoteRunReport report;
        ASSERT_TRUE(quote::GeneraPreventivo(*plant, testsupport::ProgramContext(), nullptr, group, &report)) << WideToUtf8(report.error);
        EXPECT_TRUE(report.unpriced.empty());
        ExpectQuote(*plant,
                    {{L"AEROS 6", L"FN-AEROS6", L"01 Generatori", L"1", 6350},
                     {L"INTEGRA 24", L"FN-INTEGRA24", L"01 Generatori", L"1", 1980},
                     {L"SOLIS F25", L"FN-SOLISF25", L"06 Solare termico", L"2", 820},
                     {L"ACCUMULO 300 S1", L"FN-A300S1", L"06 Solare termico", L"1", 1190},
                     {L"GRUPPO SOLARE 2-12", L"FN-GS212", L"06 Solare termico", L"1", 420}},
                    11580.0);
    }
    SolarDoc* flue = nullptr;
    {
        TovraDoc other;
        const std::wstring path = (std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystem.tovra").wstring();
        ASSERT_TRUE(other.OnOpenDocument(path));
        flue = other.subProjects[0].get();
        for (SolarObject* item : flue->items)
            if (quote::ValueOf(item->varsDbObj, L"GROUP").empty())
                LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Fumaria Nord", item->name_select);
        // The cascade quote bills each boiler model by its units (NUMGEN, as the cascade selection
        // sets it on the model's entry): here two units of the placed boiler.
        for (SolarObject* item : flue->items)
            if (quote::ValueOf(item->varsDbObj, L"GROUP") == L"PYRX_BOILER")
                item->varsDbObj.SetInt(L"NUMGEN", 2);
        TheCommonDb().currentTable = L"objects";
        ASSERT_TRUE(quote::GeneraPreventivo(*flue, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN_TARQ"));
        EXPECT_EQ(quotetest::QuoteText(flue->quoteRows), L"AUREA 24 B:2");
    }
}

// Across the disciplines' samples, in the quote of the design as it stands: a row billed for a placed
// item of its own name, priced by hand (50 cents above its list price, "Modifica riga"), keeps its
// price when the quote is made again with the item in the design; once the item is deleted the
// quote made again bills exactly what the design makes without it, the hand-priced row gone.
class SampleHandEdits : public SampleQuoteTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(SampleHandEdits, AHandPricedRowFollowsItsItem)
{
    SolarDoc* sub = Open(GetParam());
    ASSERT_NE(sub, nullptr) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    const auto generate = [sub] {
        quote::QuoteRunReport report;
        quote::GeneraPreventivo(*sub, testsupport::ProgramContext(), nullptr, L"OFFER_DESIGN", &report);
        return report.completed;
    };
    const auto remade = [&] {
        const quote::HandEdits edits = quote::TakeHandEdits(sub->quoteRows);
        EXPECT_TRUE(generate());
        return quote::PutBackHandEdits(sub->quoteRows, edits);
    };
    const auto total = [sub] { return quote::QuoteTotalsOf(sub->quoteRows, Vars()).total; };
    ASSERT_TRUE(generate());
    // The first row billed for an item the design holds once (some of it).
    SolarObject* item = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < sub->quoteRows.size() && !item; ++i)
        for (SolarObject* placed : sub->items) {
            const std::wstring name = quote::ValueOf(placed->varsDbObj, L"NAME");
            const auto same = [&name](const SolarObject* o) { return quote::ValueOf(o->varsDbObj, L"NAME") == name; };
            if (!name.empty() && quote::ValueOf(sub->quoteRows[i], L"NAME") == name &&
                ReadLeadingDouble(quote::ValueOf(sub->quoteRows[i], L"QTY")) > 0 &&
                std::count_if(sub->items.begin(), sub->items.end(), same) == 1) {
                item = placed;
                at = i;
                break;
            }
        }
    ASSERT_NE(item, nullptr) << "no row billed for an item: " << WideToUtf8(quotetest::QuoteText(sub->quoteRows));
    SCOPED_TRACE(WideToUtf8(quotetest::QuoteText(sub->quoteRows)) + ": " + WideToUtf8(quote::PartLabel(sub->quoteRows[at])));
    Vars& row = sub->quoteRows[at];
    const std::wstring part = quote::PartLabel(row);
    const std::wstring name = quote::ValueOf(row, L"NAME");
    row.Set(quote::kSourceKeyField, quote::GeneratedRowKey(row));
    row.Set(L"MODIFY_ROW", L"MODIFY");
    row.Set(L"PRICE", money::CentsText(quote::RowUnitPrice(row) + 50));
    const money::Cents byHand = total();

    // Made again with the item in the design: the same quote, the hand price kept.
    quote::CarriedEdits carried = remade();
    EXPECT_EQ(carried.kept, std::vector<std::wstring>{part});
    EXPECT_TRUE(carried.dropped.empty());
    EXPECT_EQ(total(), byHand);

    // The item deleted, the quote made again: what the design makes now, to the cent.
    ASSERT_TRUE(SolarDoc::DeleteObject(sub, item, false));
    carried = remade();
    EXPECT_EQ(carried.dropped, std::vector<std::wstring>{part});
    for (const Vars& left : sub->quoteRows)
        EXPECT_TRUE(quote::ValueOf(left, L"MODIFY_ROW").empty()) << WideToUtf8(quote::PartLabel(left));
    const money::Cents billed = total();
    ASSERT_TRUE(generate());
    EXPECT_EQ(billed, total()) << "the quote made again bills more than the design makes";
    for (const Vars& left : sub->quoteRows)
        EXPECT_NE(quote::ValueOf(left, L"NAME"), name) << "the deleted item is billed";
}

INSTANTIATE_TEST_SUITE_P(Disciplines, SampleHandEdits,
                         ::testing::Values("FlueSystem.tovra", "SolarPlantFull.tovra", "EquationPlant.tovra",
                                           "AirDuct.tovra", "SimulationPlant.tovra"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
