// The offer report with 2-D drawings, written from the shipped "Relaz_Offer" templates and read
// back with a full RTF reader.

#include "ProgramContext.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/objects/Object.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/drawing/Export2D.h"
#include "document/project/TovraDoc.h"
#include "reports/report/OfferReport2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

// Today as dd/mm/yyyy.
std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%d/%m/%Y", std::localtime(&now));
    return text;
}

class OfferReport2DTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_savedStrings = LanguageStrings();
        m_savedBatch = BatchMode;
        BatchMode = true; // a missing template is logged, never shown
        LanguageStrings().assign(25000, std::wstring());
        LanguageStrings()[105] = L"Si";
        LanguageStrings()[106] = L"No";
        // The labels of the head's persons, the note and the cascade discounts, as the quote window
        // words them.
        LanguageStrings()[891] = L"Progettista";
        LanguageStrings()[892] = L"Installatore";
        LanguageStrings()[893] = L"Cliente";
        LanguageStrings()[963] = L"Note";
        LanguageStrings()[1662] = L"Totale";
        LanguageStrings()[1663] = L"Sconto 2 %";
        LanguageStrings()[1664] = L"Sconto 1 %";
        LanguageStrings()[1665] = L"Sconto 3 %";
        LanguageStrings()[24512] = L"Totale dopo gli sconti";
        fs::create_directories(app.path() / "Data");
        fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Offer", app.path() / "Data/Relaz_Offer",
                 fs::copy_options::recursive);
        CurrentDoc() = &doc;
        doc.info.code = L"PRJ-{7}";
        doc.info.description = L"Villa Bianchi \\ solare";
        doc.info.cliente.ragioneSociale = L"Caff\u00e8 dell'Angolo";
        doc.info.modifiedDate = L"12/12/2026";
        home = add(L"Home");
        home->quoteRows.Add(row(L"A1", L"Collettore piano", L"2.000000", L"12"));
        home->quoteRows.Add(row(L"B2", L"Bollitore }{ 300 l", L"1.000000", L"1234.5"));
        home->projectVars.Set(L"OFFERTOT_DIBA", L"1258.50");
    }
    void TearDown() override
    {
        CurrentDoc() = nullptr;
        LanguageStrings() = m_savedStrings;
        BatchMode = m_savedBatch;
    }
    SolarDoc* add(const std::wstring& name)
    {
        doc.subProjects.push_back(std::make_unique<SolarDoc>(&doc, L"solar", L"2d", name, L"P"));
        return doc.subProjects.back().get();
    }
    static Vars row(const wchar_t* code, const wchar_t* desc, const wchar_t* qty, const wchar_t* price)
    {
        Vars v;
        v.Set(L"CODE", code);
        v.Set(L"DESC", desc);
        v.Set(L"QTY", qty);
        v.Set(L"PRICE", price);
        return v;
    }
    // A drawing element or accessory with its drawing number.
    static void place(SolarDoc& sub, const wchar_t* name, const wchar_t* type, uint32_t number)
    {
        auto* item = new SolarObject;
        item->owner = &sub;
        item->id = static_cast<int>(sub.items.size()) + 1;
        item->object = new Object;
        item->object->scene = &sub.scene;
        item->object->placedItemId = item->id;
        item->object->passOrder = number;
        item->object->vars.Set(L"NAME", name);
        item->object->vars.Set(L"OBJ_TYPE", type);
        item->object->vars.Set(L"CODE", std::wstring(L"C-") + name);
        sub.scene.objects.push_back(item->object);
        sub.items.push_back(item);
    }
    rtftest::RtfDocument read(const char* file) const
    {
        return rtftest::ParseRtf(TempAppFolder::read(app.path() / file));
    }

    TempAppFolder app;
    // The drawing's frame and numbers without its items' lines (those are the assembly's painters).
    static bool drawFrameOnly(Vars* options, SolarDoc& sub, const std::wstring& path)
    {
        return Export2DMetafile(options, sub, path, Drawing2DPainters());
    }
    TovraDoc doc{DocumentServices{.export2DMetafile = &drawFrameOnly}};
    SolarDoc* home = nullptr;

  private:
    std::vector<std::wstring> m_savedStrings;
    bool m_savedBatch = false;
};

TEST_F(OfferReport2DTest, ShippedLayoutsGiveBalancedReportsWithHeadRowsAndClosing)
{
    for (const char* layout : {"OfferDX", "OfferSX", "Offer"}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer\\" + Utf8ToWide(layout), L"", nullptr));
        const rtftest::RtfDocument report = read((std::string(layout) + ".rtf").c_str());
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_NE(report.text.find("Offerta PRJ-{7}"), std::string::npos);
        EXPECT_NE(report.text.find("Villa Bianchi \\ solare"), std::string::npos);
        EXPECT_NE(report.text.find("Caff\xe8 dell'Angolo"), std::string::npos);
        // Whole quantities as integers, amounts quantity x price: 2 x 12 = 24.00, 1 x 1234.5 = 1234.50,
        // total 1258.50 (this language table gives no separators: the plain form).
        // No discount given: its cell is empty and the amount is the list amount.
        EXPECT_NE(report.text.find("A1\tCollettore piano\t2 \t12.00\t\t24.00\t"), std::string::npos) << report.text;
        EXPECT_NE(report.text.find("B2\tBollitore }{ 300 l\t1 \t1234.50\t\t1234.50\t"), std::string::npos);
        // The persons given are named under their labels; those not given leave no label.
        EXPECT_NE(report.text.find("Cliente: Caff\xe8 dell'Angolo"), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("Progettista"), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("Installatore"), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("Note"), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("Sconto 1 %"), std::string::npos) << report.text;
        EXPECT_NE(report.text.find("Totale offerta (IVA esclusa) [\x80]: 1258.50"), std::string::npos) << report.text;
        EXPECT_EQ(report.text.find("%$"), std::string::npos);
        EXPECT_TRUE(report.pictures.empty());
        // The project's date and the offer's own date of issue, today.
        EXPECT_NE(report.text.find("Data del progetto: 12/12/2026"), std::string::npos) << report.text;
        EXPECT_NE(report.text.find("Data di emissione: " + today()), std::string::npos) << report.text;
    }
    // The stored rows keep their prices.
    EXPECT_EQ(home->quoteRows[0].GetText(L"PRICE"), L"12");
}

// The quote's discounts printed as the quote window holds them: a row discount of 10 % on the
// collectors and the cascade discounts 10 % and 5 %. By hand: 2 x 12 = 24.00 less 10 % = 21.60;
// rows 21.60 + 1234.50 = 1256.10; less 10 % (125.61) = 1130.49; less 5 % (56.52) = 1073.97. The
// offer printed before the discounts and the one after differ only in the discounted row's cells
// and the discount lines of the closing block.
TEST_F(OfferReport2DTest, DiscountsAreStatedAndTheTotalIsThePriceAgreed)
{
    for (const char* layout : {"OfferDX", "OfferSX", "Offer"}) {
        SCOPED_TRACE(layout);
        home->quoteRows[0].Remove(L"DISCOUNT");
        home->projectVars.Remove(L"DISC1");
        home->projectVars.Remove(L"DISC2");
        const std::string file = std::string(layout) + ".rtf";
        ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer\\" + Utf8ToWide(layout), L"", nullptr));
        const rtftest::RtfDocument before = read(file.c_str());
        ASSERT_TRUE(before.ok) << before.error;

        home->quoteRows[0].Set(L"DISCOUNT", L"10");
        home->projectVars.Set(L"DISC1", L"10.0");
        home->projectVars.Set(L"DISC2", L"5.0");
        ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer\\" + Utf8ToWide(layout), L"", nullptr));
        const rtftest::RtfDocument after = read(file.c_str());
        ASSERT_TRUE(after.ok) << after.error;
        EXPECT_NE(after.text.find("A1\tCollettore piano\t2 \t12.00\t10.0\t21.60\t"), std::string::npos)
            << after.text;
        EXPECT_NE(after.text.find("B2\tBollitore }{ 300 l\t1 \t1234.50\t\t1234.50\t"), std::string::npos);
        EXPECT_NE(after.text.find("Totale\t1256.10\t"), std::string::npos) << after.text;
        EXPECT_NE(after.text.find("Sconto 1 % 10.0\t-125.61\t"), std::string::npos) << after.text;
        EXPECT_NE(after.text.find("Sconto 2 % 5.0\t-56.52\t"), std::string::npos) << after.text;
        EXPECT_EQ(after.text.find("Sconto 3 %"), std::string::npos) << after.text;
        EXPECT_NE(after.text.find("Totale dopo gli sconti\t1073.97\t"), std::string::npos) << after.text;
        EXPECT_NE(after.text.find("Totale offerta (IVA esclusa) [\x80]: 1073.97"), std::string::npos) << after.text;

        // Line by line, what differs is the discounted row and the discount lines.
        auto lines = [](const std::string& text) {
            std::vector<std::string> out;
            size_t from = 0;
            for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
                out.push_back(text.substr(from, end - from));
            out.push_back(text.substr(from));
            return out;
        };
        std::vector<std::string> a = lines(before.text), b = lines(after.text);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::vector<std::string> onlyBefore, onlyAfter;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyBefore));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyAfter));
        for (const std::string& line : onlyBefore)
            EXPECT_TRUE(line.find("Collettore piano") != std::string::npos || line.find("1258.50") != std::string::npos)
                << "only before: " << line;
        for (const std::string& line : onlyAfter)
            EXPECT_TRUE(line.find("Collettore piano") != std::string::npos || line.find("Totale") != std::string::npos ||
                        line.find("Sconto") != std::string::npos)
                << "only after: " << line;
    }
    // The stored quote is as the window left it.
    EXPECT_EQ(home->quoteRows[0].GetText(L"DISCOUNT"), L"10");
    EXPECT_EQ(home->projectVars.GetText(L"DISC1"), L"10.0");
}

// A price the price list raises (its change VARIAZ of 10 %, billed as the quote window bills it,
// a discount of -10 %) is printed as a surcharge, not as a discount: by hand 2 x 12 = 24.00 plus
// 10 % = 26.40; rows 26.40 + 1234.50 = 1260.90. A plain discount beside it keeps its figure.
TEST_F(OfferReport2DTest, APriceRaisedByThePriceListIsPrintedAsASurcharge)
{
    LanguageStrings().resize(32768);
    LanguageStrings()[32767] = L"maggiorazione %s";
    home->quoteRows[0].Set(L"VARIAZ", L"10");
    home->quoteRows[1].Set(L"DISCOUNT", L"0");
    for (const char* layout : {"OfferDX", "OfferSX", "Offer"}) {
        SCOPED_TRACE(layout);
        ASSERT_TRUE(
            GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer\\" + Utf8ToWide(layout), L"", nullptr));
        const rtftest::RtfDocument report = read((std::string(layout) + ".rtf").c_str());
        ASSERT_TRUE(report.ok) << report.error;
        EXPECT_NE(report.text.find("A1\tCollettore piano\t2 \t12.00\tmaggiorazione 10.0\t26.40\t"), std::string::npos)
            << report.text;
        EXPECT_EQ(report.text.find("-10.0"), std::string::npos) << report.text;
        EXPECT_NE(report.text.find("Totale offerta (IVA esclusa) [\x80]: 1260.90"), std::string::npos) << report.text;
    }
}

// The head names every person given, each under its label, and the note closes the offer only
// when there is one.
TEST_F(OfferReport2DTest, PersonsAndNoteUnderTheirLabelsWhenGiven)
{
    doc.info.progettista.ragioneSociale = L"Studio Rossi";
    doc.info.installatore.ragioneSociale = L"Idraulica Verdi";
    doc.info.cliente.residence.address = L"Via Roma 1";
    home->projectVars.Set(L"PREV_NOTE", L"Consegna in cantiere");
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer\\OfferDX", L"", nullptr));
    const rtftest::RtfDocument report = read("OfferDX.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("Cliente: Caff\xe8 dell'Angolo\nVia Roma 1"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Progettista: Studio Rossi\tInstallatore: Idraulica Verdi"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("Note: Consegna in cantiere"), std::string::npos) << report.text;
}

TEST_F(OfferReport2DTest, DrawingPageHasTheMetafileAndTheMergedPartsList)
{
    add(L"#1524"); // no items: no page, yet it takes index 0
    SolarDoc* drawing = add(L"#1524");
    place(*drawing, L"A", L"STANDARD", 4);
    place(*drawing, L"A", L"STANDARD", 3);
    place(*drawing, L"B", L"STANDARD", 5);
    place(*drawing, L"Q", L"QUOTE", 1);
    place(*drawing, L"X", L"ACCESSORY", 0);
    place(*drawing, L"Y", L"ACCESSORY", 0);
    place(*drawing, L"X", L"ACCESSORY", 0);
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", L"", nullptr));
    // The drawing is in the report; no metafile is left in the program's folder.
    EXPECT_FALSE(fs::exists(app.path() / "Data/Images"));

    const rtftest::RtfDocument report = read("OfferDX.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(report.pictures.size(), 1u);
    const rtftest::Picture& emf = report.pictures[0];
    EXPECT_EQ(emf.blip, "emfblip");
    ASSERT_GT(emf.bytes.size(), 88u);
    EXPECT_EQ(emf.bytes[0], 1);                                                     // EMR_HEADER
    EXPECT_EQ(std::string(emf.bytes.begin() + 40, emf.bytes.begin() + 44), " EMF"); // signature
    // The metafile whole: the size its header gives (bytes 48-51, nBytes).
    const uint32_t size = emf.bytes[48] | emf.bytes[49] << 8 | emf.bytes[50] << 16 | emf.bytes[51] << 24;
    EXPECT_EQ(emf.bytes.size(), size);

    // The drawing renumbers the elements in positioning order (here their list order).
    EXPECT_NE(report.text.find("1 - 2\tA\tC-A\t\n3\tB\tC-B\t"), std::string::npos);
    EXPECT_EQ(report.text.find("C-Q"), std::string::npos);
    EXPECT_NE(report.text.find("2\tX\tC-X\t"), std::string::npos);
    EXPECT_NE(report.text.find("1\tY\tC-Y\t"), std::string::npos);
}

// In English the drawing's parts list names the elements and accessories by their English names
// where the design objects carry them (NAME.ENG), under the English headings; an item without one
// keeps its name. Runs are still merged by the name itself (two "A" elements named alike).
TEST_F(OfferReport2DTest, EnglishPartsListNamesTheItemsInEnglish)
{
    const std::wstring savedLanguage = LanguageCode();
    LanguageCode() = L"ENG";
    SolarDoc* drawing = add(L"#1524");
    place(*drawing, L"A", L"STANDARD", 1);
    place(*drawing, L"A", L"STANDARD", 2);
    place(*drawing, L"B", L"STANDARD", 3);
    place(*drawing, L"X", L"ACCESSORY", 0);
    for (SolarObject* item : drawing->items) {
        const std::wstring name = item->object->vars.Get(L"NAME", L"");
        if (name != L"B")
            item->object->vars.Set(L"NAME.ENG", name == L"A" ? L"Pipe" : L"Bracket");
    }
    const bool written = GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", L"", nullptr);
    LanguageCode() = savedLanguage;
    ASSERT_TRUE(written);
    const rtftest::RtfDocument report = read("OfferDX.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("No.\tElement\tCode\t\n1 - 2\tPipe\tC-A\t\n3\tB\tC-B\t"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("Qty\tAccessory\tCode\t\n1\tBracket\tC-X\t"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("2-D layout - "), std::string::npos);
    for (const char* italian : {"Offerta", "Elementi", "Elemento", "Accessorio\t", "Codice", "Schema"})
        EXPECT_EQ(report.text.find(italian), std::string::npos) << italian << "\n" << report.text;
    // The design keeps its names.
    EXPECT_EQ(drawing->items[0]->object->vars.Get(L"NAME", L""), L"A");
}

TEST_F(OfferReport2DTest, EqualNamesMergeOnlyWhenNeighboursInNumberOrder)
{
    SolarDoc* drawing = add(L"#1524");
    place(*drawing, L"A", L"STANDARD", 1);
    place(*drawing, L"B", L"STANDARD", 2);
    place(*drawing, L"A", L"STANDARD", 3);
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", L"", nullptr));
    const rtftest::RtfDocument report = read("OfferDX.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("1\tA\tC-A\t\n2\tB\tC-B\t\n3\tA\tC-A\t"), std::string::npos);
}

TEST_F(OfferReport2DTest, DrawingSwitchedOffInHomeEndsAfterClosing)
{
    home->projectVars.Set(L"PRINT_ENABLE_DRAW", L"No");
    place(*add(L"#1524"), L"A", L"STANDARD", 1);
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferSX", L"", nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "Data/Images"));
    const rtftest::RtfDocument report = read("OfferSX.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_TRUE(report.pictures.empty());
}

TEST_F(OfferReport2DTest, FolderWithoutRowTemplatesAndRowlevelFallback)
{
    fs::remove(app.path() / "Data/Relaz_Offer/Offer/row.rtf");
    Vars level;
    level.Set(L"LEVEL1", L"Solare");
    level.Set(L"PRICE", L"99");
    home->quoteRows2.Add(level);
    // A print row of the quote window: its group name is the window's RTF, highlighted for a
    // plant group, the name's own braces escaped in it.
    Vars plant;
    plant.Set(L"LEVEL1", L"Impianto");
    plant.Set(L"DESC", L"{\\highlight3 Gruppo \\{A\\}}");
    plant.Set(L"PRICE", L"10");
    home->quoteRows2.Add(plant);
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/Offer", L"", nullptr));
    rtftest::RtfDocument report = read("Offer.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("Solare\t\t \t99.00\t"), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Impianto\tGruppo {A}\t"), std::string::npos) << report.text;
    EXPECT_NE(TempAppFolder::read(app.path() / "Offer.rtf").find("{\\highlight3 Gruppo \\{A\\}}"), std::string::npos);
    EXPECT_EQ(report.text.find("Collettore piano"), std::string::npos);

    fs::remove(app.path() / "Data/Relaz_Offer/Offer/rowlevel.rtf");
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/Offer", L"", nullptr));
    report = read("Offer.rtf");
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.text.find("Solare\t"), std::string::npos);
    EXPECT_NE(report.text.find("Totale offerta (IVA esclusa)"), std::string::npos);
}

TEST_F(OfferReport2DTest, NothingWrittenWithoutRowsOrFolderOrWithAProtectedDestination)
{
    SolarDoc* empty = add(L"Other");
    EXPECT_FALSE(GeneraOfferta2D(*empty, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", L"", nullptr));
    EXPECT_FALSE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"", L"", nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "OfferDX.rtf"));
    app.write("house.tovra", "<document/>");
    EXPECT_FALSE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", app.folder() + L"house.tovra", nullptr));
    EXPECT_EQ(TempAppFolder::read(app.path() / "house.tovra"), "<document/>");
    EXPECT_FALSE(
        GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", app.folder() + L"Data/Relaz_Offer/OfferDX/row.rtf", nullptr));
}

// An offer with a destination is written there and nowhere else; a destination that cannot be
// written fails with nothing written.
TEST_F(OfferReport2DTest, ReportWrittenAtItsDestinationOnly)
{
    fs::create_directories(app.path() / "out");
    app.write("out/offerta.rtf", "old");
    ASSERT_TRUE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", app.folder() + L"out/offerta.rtf", nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "OfferDX.rtf"));
    EXPECT_TRUE(read("out/offerta.rtf").ok);
    EXPECT_FALSE(GeneraOfferta2D(*home, testsupport::ProgramContext(), L"Relaz_Offer/OfferDX", app.folder() + L"no/such/dir/x.rtf", nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "OfferDX.rtf"));
    EXPECT_FALSE(fs::exists(app.path() / "no"));
}

TEST(OfferReportName, LastComponentOfTheTemplateFolder)
{
    EXPECT_EQ(OfferReportName(L"Relaz_Offer\\OfferDX"), L"OfferDX");
    EXPECT_EQ(OfferReportName(L"Relaz_Offer/OfferSX/"), L"OfferSX");
    EXPECT_EQ(OfferReportName(L"Offer"), L"Offer");
}

} // namespace
