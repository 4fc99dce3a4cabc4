// The offer of an offer document ("/f "): items completed from the price list, missing items,
// generator items found by code or name, totals, the shipped "Offerta" set read back in full.

#include "ProgramContext.h"
#include "document/project/RunContext.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/SolarDoc.h"
#include "reports/report/OfferDocReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

class OfferDocReportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_savedBatch = BatchMode;
        m_savedStrings = LanguageStrings();
        LanguageStrings().assign(1000, std::wstring());
        LanguageStrings()[838] = L"Query failed %s : %s";
        // The labels of the quote window's layout (persons, note), from the language table.
        LanguageStrings()[891] = L"Progettista";
        LanguageStrings()[892] = L"Installatore";
        LanguageStrings()[893] = L"Cliente";
        LanguageStrings()[963] = L"Note";
        // How an item the price list lacks is described where the set has no block of its own.
        LanguageStrings().resize(31100);
        LanguageStrings()[31052] = L"non presente nel listino";
        BatchMode = false; // the catalogue is made read-write
        OpenLogFileNamed(app.folder() + L"test.log");
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(app.folder() + L"test.db").c_str()));
        for (const wchar_t* table : {L"objects", L"elements", L"catalog"})
            ASSERT_TRUE(CreateItemTable(TheCommonDb(), table));
        TheCommonDb().currentTable = L"objects";
        BatchMode = true;
        addItem({{L"CODE", L"COLL-20#2"},
                 {L"NAME", L"Collettore 20"},
                 {L"DESC", L"Collettore 2\"\" piano"},
                 {L"DESC_ADV", L"2 m"},
                 {L"UM", L"pz"},
                 {L"PRICE", L"10.5"},
                 {L"LINK_PDF", L"coll.pdf"}});
        addItem(
            {{L"CODE", L"TANK-300"}, {L"NAME", L"Bollitore 300"}, {L"DESC", L""}, {L"UM", L"pz"}, {L"PRICE", L"900"}});
        addItem({{L"CODE", L"BARE"}, {L"NAME", L"Senza prezzo"}, {L"DESC", L"Raccordo"}, {L"UM", L"pz"}});
        addItem({{L"CODE", L"K24-A"},
                 {L"NAME", L"Caldaia K24"},
                 {L"DESC", L"Caldaia a condensazione"},
                 {L"UM", L"pz"},
                 {L"PRICE", L"1500"}});
        fs::create_directories(app.path() / "Data");
        fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Offerta", app.path() / "Data/Offerta", fs::copy_options::recursive);
        sub.projectVars.Set(L"descProject", L"Impianto solare hotel");
        sub.projectVars.Set(L"modifDate", L"12/12/2026");
        sub.projectVars.Set(L"WEB_IVA", L"22");
    }
    void TearDown() override
    {
        tree.Free();
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        LanguageStrings() = m_savedStrings;
        BatchMode = m_savedBatch;
    }
    void addItem(const Pairs& vars)
    {
        const int objid = ++m_lastObjid;
        for (const auto& [n, v] : vars)
            ASSERT_TRUE(
                TheCommonDb().ExecBound(L"INSERT INTO catalog VALUES (NULL,?,?,?)", {std::to_wstring(objid), n, v}));
    }
    void load(const std::string& xml)
    {
        tree.Free();
        ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    }
    std::string report(const char* file, rtftest::RtfDocument* out = nullptr)
    {
        const rtftest::RtfDocument doc = rtftest::ParseRtf(TempAppFolder::read(app.path() / file));
        EXPECT_TRUE(doc.ok) << doc.error;
        if (out)
            *out = doc;
        return doc.text;
    }

    TempAppFolder app;
    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
    XmlTree tree;

  private:
    bool m_savedBatch = false;
    std::vector<std::wstring> m_savedStrings;
    int m_lastObjid = 0;
};

TEST_F(OfferDocReportTest, SampleOfferDocumentGivesTheFullOffer)
{
    load(TempAppFolder::read(fs::path(TOVRA_FIXTURES_DIR) / "reports/rtf/offer_document.tovra"));
    const std::wstring project = app.folder() + L"house.tovra";
    app.write("house.tovra", "project");
    app.write("house_Offerta.rtf", "old report");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", project));
    EXPECT_EQ(TempAppFolder::read(app.path() / "house.tovra"), "project");
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");

    const std::string text = report("house_Offerta.rtf");
    EXPECT_NE(text.find("Offerta n. WEB-118"), std::string::npos);
    EXPECT_NE(text.find("Spett.le Hotel Bellavista {sede}"), std::string::npos);
    // Found by code: printed up to '#', description joined with DESC_ADV, prices in two decimals.
    EXPECT_NE(text.find("COLL-20\tCollettore 2\" piano, 2 m\tpz\t2\t10.50\t21.00\t"), std::string::npos);
    EXPECT_NE(text.find("BARE\tRaccordo\tpz\t1\t0.00\t0.00\t"), std::string::npos);
    EXPECT_NE(text.find("Totale impianto solare: 21.00"), std::string::npos);
    // Missing from the catalogue (or without description): only in the missing block.
    EXPECT_NE(text.find("Articoli non presenti nel listino"), std::string::npos);
    EXPECT_NE(text.find("TANK-300\t\t1\t"), std::string::npos);
    EXPECT_NE(text.find("GHOST' OR '1'='1\t\t5\t"), std::string::npos);
    // The generator given by its NAME is printed with its CODE; one found nowhere is listed in its
    // block as not in the price list, priced 0.
    EXPECT_NE(text.find("K24-A\tCaldaia a condensazione\tpz\t1\t1500.00\t1500.00\t"), std::string::npos);
    EXPECT_NE(text.find("NOWHERE\tnon presente nel listino\t\t1\t0.00\t0.00\t"), std::string::npos) << text;
    EXPECT_NE(text.find("Totale generatori: 1500.00"), std::string::npos);
    EXPECT_NE(text.find("Totale di listino: 1521.00"), std::string::npos);
    EXPECT_NE(text.find("IVA: 22.0 %"), std::string::npos);
    EXPECT_NE(text.find("Trasporto: 0.0 %"), std::string::npos);
    EXPECT_NE(text.find("Totale offerta: 1855.62"), std::string::npos);
    EXPECT_NE(text.find("Note: Consegna in cantiere entro aprile"), std::string::npos);
    EXPECT_EQ(text.find("%$"), std::string::npos);
}

TEST_F(OfferDocReportTest, GrandTotalWithBothSurcharges)
{
    sub.projectVars.Set(L"WEB_TRASPO", L"0");
    load("<document><projects><project type=\"solar\"><solarOffer><list><i><c>COLL-20#2</c><q>2</q></i></list>"
         "</solarOffer></project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    EXPECT_NE(report("p_Offerta.rtf").find("Totale offerta: 25.62"), std::string::npos);
}

// Each quantity printed as the figure it is, its amount that figure times the price to the cent,
// the total the sum of the amounts printed: 12.35 m x 17.90 = 221.065, 221.07; 16,777,217 pieces
// (one more than single precision holds) x 0.01 = 167,772.17; 1234.5678 m x 10.00 = 12,345.678,
// 12,345.68 (1234.57 printed would make 12,345.70); together 180,338.92.
TEST_F(OfferDocReportTest, QuantitiesArePrintedWholeAndTheirAmountsAddUp)
{
    addItem({{L"CODE", L"TUBO-16"}, {L"NAME", L"Tubo"}, {L"DESC", L"Tubo inox"}, {L"UM", L"m"}, {L"PRICE", L"17.90"}});
    addItem({{L"CODE", L"CLIP"}, {L"NAME", L"Clip"}, {L"DESC", L"Fermatubo"}, {L"UM", L"pz"}, {L"PRICE", L"0.01"}});
    addItem({{L"CODE", L"CAVO"}, {L"NAME", L"Cavo"}, {L"DESC", L"Cavo sonda"}, {L"UM", L"m"}, {L"PRICE", L"10"}});
    load("<document><projects><project type=\"solar\"><solarOffer><list>"
         "<i><c>TUBO-16</c><q>12.350000</q></i><i><c>CLIP</c><q>16777217.000000</q></i>"
         "<i><c>CAVO</c><q>1234.5678</q></i><i><c>ALTROVE</c><q>16777217.000000</q></i>"
         "</list></solarOffer></project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    const std::string text = report("p_Offerta.rtf");
    for (const char* line : {"TUBO-16\tTubo inox\tm\t12.35\t17.90\t221.07\t",
                             "CLIP\tFermatubo\tpz\t16777217\t0.01\t167772.17\t",
                             "CAVO\tCavo sonda\tm\t1234.5678\t10.00\t12345.68\t",
                             "Totale impianto solare: 180338.92", "ALTROVE\t\t16777217\t"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The report reads the template set and the price list its context names, and nothing of the
// program's own: the set is moved out of the program folder and the program's catalogue is closed.
TEST_F(OfferDocReportTest, WrittenFromTheTemplatesAndPriceListOfItsContext)
{
    fs::create_directories(app.path() / "elsewhere/Data");
    fs::rename(app.path() / "Data/Offerta", app.path() / "elsewhere/Data/Offerta");
    CommonDb catalogue;
    ASSERT_TRUE(catalogue.Open(WideToUtf8(app.folder() + L"test.db").c_str()));
    TheCommonDb().Close();
    const std::wstring folder = app.folder() + L"elsewhere/";
    Vars settings;
    const RunContext context{catalogue, folder, settings};

    sub.projectVars.Set(L"WEB_TRASPO", L"0");
    load("<document><projects><project type=\"solar\"><solarOffer><list><i><c>COLL-20#2</c><q>2</q></i></list>"
         "</solarOffer></project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, context, &tree, L"Offerta", app.folder() + L"p.tovra"));
    // 2 x 10.50 = 21.00 from the price list, with 22 % VAT: 21.00 x 1.22 = 25.62.
    EXPECT_NE(report("p_Offerta.rtf").find("Totale offerta: 25.62"), std::string::npos);
    catalogue.Close();
}

// An offer list that is there but empty is an offer of nothing: head and zero totals.
TEST_F(OfferDocReportTest, EmptyOfferListHasHeadAndZeroTotals)
{
    load("<document><info code=\"X\"/><projects><project type=\"solar\"><solarOffer><list/></solarOffer>"
         "</project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    const std::string text = report("p_Offerta.rtf");
    EXPECT_NE(text.find("Offerta n. X"), std::string::npos);
    EXPECT_NE(text.find("Totale offerta: 0.00"), std::string::npos);
    EXPECT_EQ(text.find("Impianto solare\n"), std::string::npos);
    EXPECT_EQ(text.find("Generatori di calore"), std::string::npos);
}

// A sub-project without description and date leaves the document header's in the offer.
TEST_F(OfferDocReportTest, HeaderDescriptionAndDateWhenTheSubProjectHasNone)
{
    sub.projectVars.RemoveAll();
    load("<document><info code=\"X\" description=\"Richiesta dal sito\" modifiedDate=\"01/02/2027\"/><projects>"
         "<project type=\"solar\"><solarOffer><list/></solarOffer></project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    const std::string text = report("p_Offerta.rtf");
    EXPECT_NE(text.find("Richiesta dal sito"), std::string::npos) << text;
    EXPECT_NE(text.find("Data del progetto: 01/02/2027"), std::string::npos) << text;
}

// A document without any offer list (a flue project, or one only quoted with "/p") is not an offer
// document: nothing is written, an earlier report stays, and the reason is given.
TEST_F(OfferDocReportTest, DocumentWithoutOfferListsFailsAndKeepsTheEarlierReport)
{
    app.write("p_Offerta.rtf", "earlier");
    for (const char* xml : {"<document><info code=\"X\"/><projects><project type=\"solar\"/></projects></document>",
                            "<document><projects><project type=\"pyr-x\"><offerList_pyrx/></project></projects>"
                            "</document>"}) {
        load(xml);
        std::wstring why;
        EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra", &why)) << xml;
        EXPECT_NE(why.find(L"holds no offer document"), std::wstring::npos) << xml;
        EXPECT_EQ(TempAppFolder::read(app.path() / "p_Offerta.rtf"), "earlier");
    }
}

struct MalformedCase {
    const char* name;
    const char* xml;
};
class MalformedOfferTest : public OfferDocReportTest, public ::testing::WithParamInterface<MalformedCase>
{
};
TEST_P(MalformedOfferTest, NoReport)
{
    load(GetParam().xml);
    TheCommonDb().currentTable = L"elements";
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    EXPECT_FALSE(fs::exists(app.path() / "p_Offerta.rtf"));
    EXPECT_EQ(TheCommonDb().currentTable, L"elements");
}
const MalformedCase kMalformed[] = {
    {"ProjectWithoutType", "<document><projects><project/></projects></document>"},
    {"OfferWithoutList", "<document><projects><project type=\"solar\"><solarOffer/></project></projects></document>"},
    {"ItemWithOneChild",
     "<document><projects><project type=\"solar\"><boilerOffer><list><i><c>A</c></i></list></boilerOffer>"
     "</project></projects></document>"},
};
INSTANTIATE_TEST_SUITE_P(Offer, MalformedOfferTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfferDocReportTest, UnsafeSetNameOrMissingArgumentsWriteNothing)
{
    load("<document><projects/></document>");
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"", app.folder() + L"p.tovra"));
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"../Offerta", app.folder() + L"p.tovra"));
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", L""));
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), nullptr, L"Offerta", app.folder() + L"p.tovra"));
}

TEST_F(OfferDocReportTest, LookupBindsTheValueAndKeepsOtherVariables)
{
    DbResult result;
    std::wstring desc, unit, price, code;
    Vars others;
    others.Set(L"OLD", L"x");
    ASSERT_TRUE(FindCatalogItemByVar(result, L"NAME", L"Collettore 20", desc, unit, price, code, &others));
    EXPECT_EQ(desc, L"Collettore 2\" piano, 2 m");
    EXPECT_EQ(code, L"COLL-20#2");
    EXPECT_EQ(price, L"10.5");
    EXPECT_EQ(others.ToText(), L"NAME Collettore 20\nLINK_PDF coll.pdf\n");
    desc = L"kept";
    EXPECT_FALSE(FindCatalogItemByVar(result, L"CODE", L"x' OR '1'='1", desc, unit, price, code, &others));
    EXPECT_FALSE(
        FindCatalogItemByVar(result, L"CODE", L"x'); DROP TABLE catalog; --", desc, unit, price, code, nullptr));
    EXPECT_EQ(desc, L"kept");
    EXPECT_TRUE(FindCatalogItemByVar(result, L"CODE", L"BARE", desc, unit, price, code, nullptr));
}

// The closing block in the separators of the report's language, transport and VAT as amounts
// beside their percentages: 200 x 10.50 = 2100.00 list total, 2 % transport 42.00, taxable
// 2142.00, 22 % VAT 471.24, offer total 2613.24.
struct SeparatorCase {
    const wchar_t* point;     // language text of the decimal separator (nullptr: none)
    const wchar_t* thousands; // language text of the thousands separator
    const char* lines[6];
};
const SeparatorCase kSeparators[] = {
    {L",", L".",
     {"Totale di listino: 2.100,00", "Trasporto: 2,0 % (42,00 ", "Imponibile: 2.142,00", "IVA: 22,0 % (471,24 ",
      "Totale offerta: 2.613,24", "\t200\t10,50\t2.100,00\t"}},
    {L".", L",",
     {"Totale di listino: 2,100.00", "Trasporto: 2.0 % (42.00 ", "Imponibile: 2,142.00", "IVA: 22.0 % (471.24 ",
      "Totale offerta: 2,613.24", "\t200\t10.50\t2,100.00\t"}},
    {nullptr, nullptr,
     {"Totale di listino: 2100.00", "Trasporto: 2.0 % (42.00 ", "Imponibile: 2142.00", "IVA: 22.0 % (471.24 ",
      "Totale offerta: 2613.24", "\t200\t10.50\t2100.00\t"}},
};

class OfferSeparatorTest : public OfferDocReportTest, public ::testing::WithParamInterface<SeparatorCase>
{
};

TEST_P(OfferSeparatorTest, AmountsInTheLanguagesSeparators)
{
    if (GetParam().point) {
        LanguageStrings().resize(26050);
        LanguageStrings()[26048] = GetParam().point;
        LanguageStrings()[26049] = GetParam().thousands;
    }
    sub.projectVars.Set(L"WEB_TRASPO", L"2");
    load("<document><projects><project type=\"solar\"><solarOffer><list><i><c>COLL-20#2</c><q>200</q></i></list>"
         "</solarOffer></project></projects></document>");
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"p.tovra"));
    const std::string text = report("p_Offerta.rtf");
    for (const char* line : GetParam().lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Offer, OfferSeparatorTest, ::testing::ValuesIn(kSeparators));

// The offer layout of the quote window printed from an offer document: its total and note are the
// document's; a set reading a value the offer document does not give is refused, naming the set
// and the value, and the earlier report stays.
TEST_F(OfferDocReportTest, EveryValueOfTheSetIsFilledOrTheSetIsRefused)
{
    fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
             fs::copy_options::recursive);
    load(TempAppFolder::read(fs::path(TOVRA_FIXTURES_DIR) / "reports/rtf/offer_document.tovra"));
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Relaz_Offer/Offer", app.folder() + L"house.tovra"));
    const std::string text = report("house_Offer.rtf");
    // 2 x 10.50 + 1 x 0.00 + 1 x 1500.00: the rows' amounts without transport and VAT.
    EXPECT_NE(text.find("Totale offerta (IVA esclusa) [\x80]: 1521.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Note: Consegna in cantiere entro aprile"), std::string::npos) << text;
    EXPECT_NE(text.find("Offerta WEB-118"), std::string::npos) << text;

    fs::create_directories(app.path() / "Data/Odd");
    app.write("Data/Odd/PrjRef.rtf", "{\\rtf1\\ansi{\\info{\\title t}}Offerta %$CODPRO$% %$DISCOUNT$%\\par }");
    app.write("Data/Odd/CloseOffer.rtf", "{\\rtf1\\ansi{\\info{\\title t}}%$TOT_LIST$%\\par }");
    app.write("house_Odd.rtf", "old report");
    std::wstring error;
    EXPECT_FALSE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Odd", app.folder() + L"house.tovra", &error));
    EXPECT_NE(error.find(L"\"Odd\""), std::wstring::npos) << WideToUtf8(error);
    EXPECT_NE(error.find(L"DISCOUNT"), std::wstring::npos) << WideToUtf8(error);
    EXPECT_EQ(TempAppFolder::read(app.path() / "house_Odd.rtf"), "old report");
}

// The quote window's layout printed from an offer document lists its rows as the window's print
// does: the first row right under the column heads, every row right under the one above it, no
// empty paragraph in between (that put the first code one line lower than the others). The
// "Offerta" set's head, which ends with paragraphs of its own, is still written whole.
TEST_F(OfferDocReportTest, FirstRowStandsRightUnderTheColumnHeads)
{
    fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
             fs::copy_options::recursive);
    load(TempAppFolder::read(fs::path(TOVRA_FIXTURES_DIR) / "reports/rtf/offer_document.tovra"));
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Relaz_Offer/Offer", app.folder() + L"house.tovra"));
    rtftest::RtfDocument doc;
    const std::string text = report("house_Offer.rtf", &doc);
    // Every item of the document: COLL-20 (printed without "#2"), TANK-300 (no description) and the
    // code the price list lacks, both as not in the price list (this set has no block of missing
    // items), BARE (found, no price), K24-A (the generator given by its name) and NOWHERE (not in
    // the price list).
    const std::string heads = "Codice\tDescrizione\tQ.t\xe0\tPrezzo \x80\tSconto %\tTotale \x80\t\n";
    const size_t at = text.find(heads);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t first = at + heads.size();
    EXPECT_EQ(text.compare(first, 8, "COLL-20\t"), 0) << text.substr(at);
    const size_t close = text.find("Totale offerta", first);
    ASSERT_NE(close, std::string::npos) << text;
    const std::string rows = text.substr(first, close - first);
    // Six rows, one line each and none empty in between, then the closing block.
    const char* codes[] = {"COLL-20\t", "TANK-300\tnon presente nel listino\t", "GHOST' OR '1'='1\tnon presente",
                           "BARE\t",    "K24-A\t",                              "NOWHERE\tnon presente nel listino\t"};
    std::vector<std::string> lines;
    for (size_t from = 0, end;
         (end = rows.find('\n', from)) != std::string::npos && lines.size() < std::size(codes); from = end + 1)
        lines.push_back(rows.substr(from, end - from));
    ASSERT_EQ(lines.size(), std::size(codes)) << rows;
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(lines[i].rfind(codes[i], 0), 0u) << "line " << i + 1 << " of\n" << rows;
    // Column heads and rows are consecutive rows of the table.
    bool headsRowFollowedByFirst = false;
    for (size_t r = 0; r + 1 < doc.tableRows.size(); ++r)
        if (!doc.tableRows[r].empty() && doc.tableRows[r][0] == "Codice")
            headsRowFollowedByFirst = !doc.tableRows[r + 1].empty() && doc.tableRows[r + 1][0] == "COLL-20";
    EXPECT_TRUE(headsRowFollowedByFirst);

    // The "Offerta" set: its head's last paragraphs stay, the report stays whole.
    ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", app.folder() + L"house.tovra"));
    const std::string offerta = report("house_Offerta.rtf");
    EXPECT_NE(offerta.find("Bormio"), std::string::npos) << offerta;
}

// Every number of an offer document is read as the program's language writes numbers, as the quote
// window reads what a user types (here Italian: "12,5" is 12.5), or the offer is refused in one
// sentence naming the file, the item, its key and the text as it stands; nothing is written and an
// earlier report stays. Hand figures: 12.5 m of pipe at 12.00 = 150.00 (12 m billed 144.00 once).
struct DocumentNumberCase {
    const char* name;
    const char* quantity;
    const wchar_t* vat;       // WEB_IVA
    const wchar_t* transport; // WEB_TRASPO
    std::vector<std::string> printed; // lines of the offer; empty: refused
    const char* refusal;              // the sentence, "%s" for the project path
};

const DocumentNumberCase kDocumentNumbers[] = {
    // 150.00 with 22 % VAT (33.00): 183.00.
    {"DecimalCommaQuantity", "12,5", L"22", L"0",
     {"TUBO-20\tTubo DN 20\tm\t12,5\t12,00\t150,00\t", "Totale di listino: 150,00", "IVA: 22,0 % (33,00 ",
      "Totale offerta: 183,00"},
     nullptr},
    // 2.5 % transport on 150.00 = 3.75, taxable 153.75, 22 % VAT 33.825 (33.83): 187.58.
    {"DecimalCommaTransport", "12,5", L"22", L"2,5",
     {"Trasporto: 2,5 % (3,75 ", "Imponibile: 153,75", "IVA: 22,0 % (33,83 ", "Totale offerta: 187,58"},
     nullptr},
    // 22.5 % of 150.00 = 33.75: 183.75.
    {"VatWithTwoDecimals", "12,5", L"22,5", L"", {"IVA: 22,5 % (33,75 ", "Totale offerta: 183,75"}, nullptr},
    {"LettersForAQuantity", "abc", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"abc\", which is not a number (a quantity is "
     "written as 12,5); no offer was written"},
    {"EmptyQuantity", "", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"\", which is empty; no offer was written"},
    {"HexadecimalQuantity", "0x10", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"0x10\", which is not a number (a quantity "
     "is written as 12,5); no offer was written"},
    {"ExponentQuantity", "1e9", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"1e9\", which is not a number (a quantity "
     "is written as 12,5); no offer was written"},
    {"NegativeQuantity", "-2", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"-2\", which is negative; no offer was "
     "written"},
    {"ThousandsOrDecimals", "1.500", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"1.500\", where the point may mean "
     "thousands or decimals; no offer was written"},
    // 10^14 m at 12.00 is more than any price kept (10^13 EUR).
    {"QuantityBeyondAnyPrice", "100000000000000", L"22", L"0", {},
     "item 1 (\"TUBO-20\") of \"solarOffer\" in %s has the quantity q \"100000000000000\", a number too large to "
     "bill; no offer was written"},
    {"NegativeVat", "12,5", L"-10", L"0", {},
     "the VAT WEB_IVA of %s is \"-10\", outside 0 to 100 %; no offer was written"},
    {"VatAboveTheWhole", "12,5", L"150", L"0", {},
     "the VAT WEB_IVA of %s is \"150\", outside 0 to 100 %; no offer was written"},
    {"VatWithThreeDecimals", "12,5", L"22,125", L"0", {},
     "the VAT WEB_IVA of %s is \"22,125\", with more than the two decimals an offer prints; no offer was written"},
    {"TransportInExponentForm", "12,5", L"22", L"1e3", {},
     "the transport WEB_TRASPO of %s is \"1e3\", which is not a number (a percent is written as 12,5); no offer "
     "was written"},
};

void PrintTo(const DocumentNumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class DocumentNumberTest : public OfferDocReportTest, public ::testing::WithParamInterface<DocumentNumberCase>
{
};

TEST_P(DocumentNumberTest, ReadAsTheLanguageWritesThemOrRefusedNamingItemAndKey)
{
    const DocumentNumberCase& c = GetParam();
    LanguageStrings()[26048] = L",";
    LanguageStrings()[26049] = L".";
    addItem({{L"CODE", L"TUBO-20"}, {L"NAME", L"Tubo 20"}, {L"DESC", L"Tubo DN 20"}, {L"UM", L"m"}, {L"PRICE", L"12"}});
    sub.projectVars.Set(L"WEB_IVA", c.vat);
    sub.projectVars.Set(L"WEB_TRASPO", c.transport);
    load(std::string("<document><projects><project type=\"solar\"><solarOffer><list><i><c>TUBO-20</c><q>") +
         c.quantity + "</q></i></list></solarOffer></project></projects></document>");
    const std::wstring project = app.folder() + L"p.tovra";
    app.write("p_Offerta.rtf", "earlier");
    std::wstring why;
    bool refused = false;
    const bool written =
        GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, L"Offerta", project, &why, &refused);
    if (c.printed.empty()) {
        EXPECT_FALSE(written);
        EXPECT_TRUE(refused);
        std::string sentence = c.refusal;
        sentence.replace(sentence.find("%s"), 2, WideToUtf8(project));
        EXPECT_EQ(WideToUtf8(why), sentence);
        EXPECT_EQ(TempAppFolder::read(app.path() / "p_Offerta.rtf"), "earlier");
        return;
    }
    ASSERT_TRUE(written) << WideToUtf8(why);
    const std::string text = report("p_Offerta.rtf");
    for (const std::string& line : c.printed)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

INSTANTIATE_TEST_SUITE_P(Offer, DocumentNumberTest, ::testing::ValuesIn(kDocumentNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

// An item the price list lacks is printed in every layout: in "Offerta" a solar item in its block
// of missing items and a generator in its own block, in the quote window's layout "Offer" each in
// its block, described as not in the price list and priced 0; the caller is given every item priced
// 0 for want of a price, to name them. The totals are the priced items': 2 x 10.50 = 21.00.
TEST_F(OfferDocReportTest, ItemsThePriceListLacksArePrintedInEveryLayoutAndNamed)
{
    fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
             fs::copy_options::recursive);
    sub.projectVars.Set(L"WEB_IVA", L"0");
    load("<document><projects><project type=\"solar\"><solarOffer><list><i><c>COLL-20#2</c><q>2</q></i>"
         "<i><c>GHOST</c><q>3</q></i></list></solarOffer><boilerOffer><list><i><c>CALDAIA-X</c><q>1</q></i>"
         "<i><c>MEMO</c><q>Posa inclusa</q></i></list></boilerOffer></project></projects></document>");
    for (const wchar_t* set : {L"Offerta", L"Relaz_Offer/Offer"}) {
        SCOPED_TRACE(WideToUtf8(set));
        std::vector<std::wstring> unpriced;
        std::wstring why;
        ASSERT_TRUE(GeneraOffertaRtf(sub, testsupport::ProgramContext(), &tree, set, app.folder() + L"p.tovra", &why,
                                     nullptr, &unpriced))
            << WideToUtf8(why);
        EXPECT_EQ(unpriced, (std::vector<std::wstring>{L"GHOST", L"CALDAIA-X"}));
        const bool offerta = std::wstring(set) == L"Offerta";
        rtftest::RtfDocument doc;
        const std::string text = report(offerta ? "p_Offerta.rtf" : "p_Offer.rtf", &doc);
        if (offerta) {
            EXPECT_NE(text.find("Articoli non presenti nel listino"), std::string::npos) << text;
            EXPECT_NE(text.find("GHOST\t\t3\t"), std::string::npos) << text;
            EXPECT_NE(text.find("CALDAIA-X\tnon presente nel listino\t\t1\t0.00\t0.00\t"), std::string::npos) << text;
            EXPECT_NE(text.find("Totale offerta: 21.00"), std::string::npos) << text;
        } else {
            std::map<std::string, std::vector<std::string>> rows;
            for (const std::vector<std::string>& cells : doc.tableRows)
                if (cells.size() == 6)
                    rows[cells[0]] = cells;
            for (const char* code : {"GHOST", "CALDAIA-X"}) {
                ASSERT_TRUE(rows.count(code)) << code << "\n" << text;
                EXPECT_EQ(rows[code][1], "non presente nel listino") << code;
                EXPECT_EQ(rows[code][5], "0.00") << code;
            }
            EXPECT_NE(text.find("Totale offerta (IVA esclusa) [\x80]: 21.00"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("MEMO\t"), std::string::npos) << text;
    }
}

} // namespace
