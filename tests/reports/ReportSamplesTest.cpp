// Reports of the shipped sample projects, written with the shipped catalogue and templates and
// read back in full; the shipped solar template projects load with the shipped catalogue.
//
// Set TOVRA_KEEP_REPORTS to a folder to keep the written reports there (to open them in a word
// processor).

#include "RtfTestSupport.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "document/drawing/Export2D.h"
#include "document/objects/Object.h"
#include "document/ProjectTestSupport.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "reports/report/CalcReport.h"
#include "reports/report/OfferReport2D.h"
#include "reports/report/ReportValues.h"
#include "solar/SolarDriver.h"

#include <cstdlib>

namespace
{

namespace fs = std::filesystem;
using namespace projtest;

class ReportSamplesTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        BatchMode = true;
        // A report's sections follow the sub-project's discipline, as registered in the program.
        RegisterCalcDrivers();
        RegisterSolarDriver();
    }
    // Reads a written report back, keeps a copy when asked to, and returns it.
    static rtftest::RtfDocument readReport(const fs::path& file)
    {
        if (const char* keep = std::getenv("TOVRA_KEEP_REPORTS")) {
            std::error_code ec;
            fs::create_directories(keep, ec);
            fs::copy_file(file, fs::path(keep) / file.filename(), fs::copy_options::overwrite_existing, ec);
        }
        return rtftest::ParseRtf(testsupport::TempAppFolder::read(file));
    }
    static std::wstring appFile(const wchar_t* name) { return AppFolder() + name; }
};

TEST_F(ReportSamplesTest, SolarTemplateProjectsLoadWithTheShippedCatalogue)
{
    const std::pair<const char*, const wchar_t*> templates[] = {{"Solare_F20_200.tovra", L"SOLIS F20"},
                                                                {"Solare_F25_300.tovra", L"SOLIS F25"},
                                                                {"Solare_T30_300.tovra", L"SOLIS T30"}};
    for (const auto& [file, collector] : templates) {
        SCOPED_TRACE(file);
        SolarDoc sub(nullptr, L"solar", L"", L"", L"");
        ASSERT_TRUE(SolarDoc::LoadDocumentFile(&sub, (fs::path(TOVRA_SOURCE_DIR) / "Templates" / file).wstring()))
            << WideToUtf8(sub.loadError);
        // Collector, pipe, tank; building, hot-water load, fluid, circulation unit, back-up boiler.
        ASSERT_EQ(sub.items.size(), 8u);
        for (const wchar_t* group : {L"BUILDING", L"LOAD_ACS", L"LIQUID", L"CIRCUNIT", L"BOILER_SOLAR"})
            EXPECT_EQ(SolarDoc::CountObjectsByVar(&sub, L"GROUP", group), 1) << WideToUtf8(group);
        std::vector<SolarObject*> found;
        SolarDoc::FindObjectsByVar(&sub, L"GROUP", L"SOLARCOLL", found, true);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->object->vars.GetText(L"NAME"), collector);
        EXPECT_EQ(SolarDoc::CountObjectsByVar(&sub, L"GROUP", L"TANK"), 1);
    }
}

TEST_F(ReportSamplesTest, CalculationReportOfTheSolarSample)
{
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample("SolarPlant.tovra").wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    SolarDoc& sub = *doc.subProjects[0];
    sub.resultMaps.resize(1);
    Vars project;
    // Results in the calculation's own units: energies in J (kWh x 3 600 000 J/kWh), fractions 0..1:
    // demand 3100 kWh, solar yield 2480 kWh, 910 kWh of solar heat the loads could not take.
    project.Set(L"QpY", L"11160000000");
    project.Set(L"QsY", L"8928000000");
    project.Set(L"QeY", L"3276000000");
    project.Set(L"FacsY", L"0.682");
    sub.resultMaps[0].Set(0, project);
    for (SolarObject* item : sub.items) {
        Vars results;
        results.Set(L"objectID", std::to_wstring(item->id));
        results.Set(L"NAME", item->object->vars.GetText(L"NAME"));
        results.Set(L"AREA_ABSOR", item->object->vars.GetText(L"AREA_ABSOR"));
        results.Set(L"VOL_TANK", item->object->vars.GetText(L"VOL_TANK"));
        results.Set(L"print_out", L"true");
        sub.resultMaps[0].Set(item->id, results);
    }
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, 0, L"Solare", L"", nullptr, nullptr));
    const rtftest::RtfDocument report = readReport(PathToNative(appFile(L"RelazCalc_Solare.rtf")));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("Impianto solare villetta"), std::string::npos);
    EXPECT_NE(report.text.find("Progetto\tFN-2026-002 - "), std::string::npos) << report.text;
    EXPECT_NE(report.text.find("Committente\tFamiglia Rossi"), std::string::npos);
    EXPECT_NE(report.text.find("Collettore\tSOLIS F20\t"), std::string::npos);
    EXPECT_NE(report.text.find("Bollitore\tACCUMULO 300 S1\t"), std::string::npos);
    EXPECT_NE(report.text.find("Tubazione\t"), std::string::npos);
    // The back-up heat is the demand less the solar yield, 3100 - 2480 = 620 kWh; the surplus is
    // shown under its own name; the overall fraction 2480 / 3100 = 80.0 %.
    for (const char* row : {"Fabbisogno termico annuo [kWh]\t3100\t", "Energia solare utile annua [kWh]\t2480\t",
                            "Fabbisogno integrativo annuo [kWh]\t620\t",
                            "Energia solare eccedente non utilizzata [kWh]\t910\t",
                            "Copertura solare complessiva [%]\t80.0\t"})
        EXPECT_NE(report.text.find(row), std::string::npos) << row << "\n" << report.text;
    EXPECT_EQ(report.text.find("%$"), std::string::npos);
}

// The drawing's frame and numbers without its items' lines (those are the assembly's painters).
bool drawFrameOnly(Vars* options, SolarDoc& sub, const std::wstring& path)
{
    return Export2DMetafile(options, sub, path, Drawing2DPainters());
}

TEST_F(ReportSamplesTest, OfferReportOfTheFlueSample)
{
    TovraDoc doc{DocumentServices{.export2DMetafile = &drawFrameOnly}};
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystem.tovra").wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    SolarDoc& sub = *doc.subProjects[0];
    // The quote rows as the quote generation leaves them: one per placed item.
    for (SolarObject* item : sub.items) {
        Vars row;
        row.Set(L"CODE", item->object->vars.GetText(L"CODE"));
        row.Set(L"DESC", item->object->vars.GetText(L"DESC"));
        row.Set(L"QTY", L"1.000000");
        row.Set(L"PRICE", L"100");
        sub.quoteRows.Add(row);
    }
    ASSERT_FALSE(sub.quoteRows.empty());
    ASSERT_TRUE(GeneraOfferta2D(sub, L"Relaz_Offer\\OfferDX", L"", nullptr));
    const rtftest::RtfDocument report = readReport(PathToNative(appFile(L"OfferDX.rtf")));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_NE(report.text.find("Offerta " + WideToAnsi(doc.info.code)), std::string::npos);
    for (const Vars& row : sub.quoteRows) {
        Vars copy(row);
        EXPECT_NE(
            report.text.find(WideToAnsi(copy.GetText(L"CODE") + L"\t" + copy.GetText(L"DESC") + L"\t1 \t100.00\t\t100.00")),
            std::string::npos)
            << WideToUtf8(copy.GetText(L"CODE"));
    }
}

// The air-duct sample's report as the unattended report run writes it (beside the project, no
// window), its results rows read cell by cell. The sample: the duct TD 400 fed with 0.8 m3/s for
// heating and cooling, the duct-end fan of 80 Pa, the room's comfort velocities 0.2 m/s (heating)
// and 0.25 m/s (cooling); here the duct is also given the velocity limits 3 and 8 m/s. Each row:
// the side; the static pressure (1 decimal) beside the fan's pressure it is checked against; the
// inlet velocity, by hand 0.8 / (pi 0.4^2 / 4) = 6.37 m/s, shown 6.4, beside the duct's limits; the
// reference velocity (2 decimals) beside the comfort velocity; the holes' lowest and highest exit
// velocity (1 decimal each); the side's verdict. The cooling side's pressure is above the fan's,
// its reference velocity above its comfort velocity: not verified; the heating side passes.
TEST_F(ReportSamplesTest, AirDuctReportRowsGiveEveryFigureOfTheCase)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ITA"));
    const fs::path project = work() / "AirDuct.tovra";
    fs::copy_file(sample("AirDuct.tovra"), project);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(project.wstring())) << WideToUtf8(doc.lastError);
    SolarDoc& sub = *doc.subProjects[0];
    for (SolarObject* item : sub.items)
        if (item->object && item->object->vars.GetText(L"GROUP") == L"TUBAZIONE") {
            item->varsDbObj.Set(L"vel_Min_canale", L"3");
            item->varsDbObj.Set(L"vel_Max_canale", L"8");
        }
    ASSERT_TRUE(CalcoloVeltar(&sub));
    std::wstring why;
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, 0, L"Veltar", project.wstring(), nullptr, nullptr, &why))
        << WideToUtf8(why);
    const rtftest::RtfDocument report = readReport(work() / "AirDuct_Veltar.rtf");
    ASSERT_TRUE(report.ok) << report.error;

    // The rows under the table's heading (its first cell "Lato").
    std::vector<std::vector<std::string>> rows;
    for (size_t r = 0; r < report.tableRows.size(); ++r)
        if (!report.tableRows[r].empty() && report.tableRows[r][0] == "Lato")
            rows.assign(report.tableRows.begin() + static_cast<std::ptrdiff_t>(r) + 1, report.tableRows.end());
    ASSERT_GE(rows.size(), 2u) << report.text;
    auto trimmed = [](std::string cell) {
        while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\n'))
            cell.pop_back();
        return cell;
    };

    Vars P = *sub.resultMaps[0].Find(0);
    auto figure = [&P](const std::wstring& name, int decimals) {
        return fmt::format("{:.{}f}", P.GetFloat(name, 0.0f), decimals);
    };
    const std::string inlet = fmt::format("{:.1f}", 0.8 / (3.14159265358979 * 0.4 * 0.4 / 4.0));
    ASSERT_EQ(inlet, "6.4");
    struct Side {
        const char* name;
        std::wstring prefix;
        const char* comfort;
        const char* verdict;
    };
    const Side sides[] = {{"Riscaldamento", L"RISC_", "0.2", "Verificato"},
                          {"Raffrescamento", L"RAFF_", "0.25", "Non verificato"}};
    for (size_t k = 0; k < 2; ++k) {
        const Side& side = sides[k];
        SCOPED_TRACE(side.name);
        // The holes blow unevenly (the far end faster): their range has two ends to tell apart.
        ASSERT_NE(figure(side.prefix + L"VelocMin", 1), figure(side.prefix + L"VelocMax", 1));
        ASSERT_GT(P.GetFloat(side.prefix + L"VelocMin", 0.0f), 0.5f);
        const std::vector<std::string> expected = {
            side.name,
            figure(side.prefix + L"PressPs", 1) + " (80)",
            inlet + " (3 - 8)",
            figure(side.prefix + L"VelocMaxRef", 2) + " (" + side.comfort + ")",
            figure(side.prefix + L"VelocMin", 1) + " - " + figure(side.prefix + L"VelocMax", 1),
            side.verdict,
        };
        ASSERT_EQ(rows[k].size(), expected.size());
        for (size_t c = 0; c < expected.size(); ++c)
            EXPECT_EQ(trimmed(rows[k][c]), expected[c]) << "column " << c + 1;
    }
    // The verdicts follow the checks: cooling's pressure above the fan's, its reference velocity
    // above its comfort velocity; heating's within both.
    EXPECT_GT(P.GetFloat(L"RAFF_PressPs", 0.0f), 80.0f);
    EXPECT_GT(P.GetFloat(L"RAFF_VelocMaxRef", 0.0f), 0.25f);
    EXPECT_LE(P.GetFloat(L"RISC_PressPs", 0.0f), 80.0f);
    EXPECT_LE(P.GetFloat(L"RISC_VelocMaxRef", 0.0f), 0.2f);
}

// The catalogue values reports print in words, with the shipped table and language texts: codes in
// both languages, and in English the values the catalogue writes in Italian (a boiler's fuel, a
// flue element's wall, a hot-water load's method, a fluid's mixture). Values the table does not
// name, and variables it does not name, stay as they are.
struct ValueWords {
    const wchar_t* language;
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* printed;
};

const ValueWords kValueWords[] = {
    {L"ita", L"TIPOLOGY", L"BOILERS_C", L"apparecchio di tipo C (stagno, aria comburente dall'esterno)"},
    {L"eng", L"TIPOLOGY", L"BOILERS_C", L"type C appliance (room-sealed, combustion air from outside)"},
    {L"ita", L"STATO", L"LIQUIDO", L"liquido"},
    {L"eng", L"STATO", L"SOLIDO", L"solid"},
    {L"eng", L"TYPE_SOLARCOLL", L"COLL_SOTTOVUOTO", L"evacuated-tube collector"},
    {L"eng", L"FRACTION", L"(C3H8,95,C4H10,5)", L"propane 95 %, butane 5 %"},
    {L"ita", L"FUEL", L"Metano", L"Metano"},
    {L"eng", L"FUEL", L"Metano", L"Methane"},
    {L"eng", L"FUEL", L"Gasolio", L"Heating oil"},
    {L"ita", L"WALL", L"Parete singola inox", L"Parete singola inox"},
    {L"eng", L"WALL", L"Parete singola inox", L"Single wall stainless steel"},
    {L"eng", L"WALL", L"Doppia parete inox isolata", L"Insulated double wall stainless steel"},
    {L"eng", L"METHOD_ACS", L"Stima standard", L"Standard estimate"},
    {L"eng", L"LIQUID_MIX", L"Glicole propilenico", L"Propylene glycol"},
    {L"eng", L"WALL", L"Parete di mattoni", L"Parete di mattoni"}, // not in the table
    {L"eng", L"NAME", L"Metano", L"Metano"},                       // another variable
};

class ValueWordsTest : public ShippedCatalogueTest, public ::testing::WithParamInterface<ValueWords>
{
  protected:
    void TearDown() override
    {
        LanguageCode() = m_saved;
        ShippedCatalogueTest::TearDown();
    }
    std::wstring m_saved = LanguageCode();
};

TEST_P(ValueWordsTest, ReportsPrintTheValueInTheReportsLanguage)
{
    const ValueWords& c = GetParam();
    ASSERT_TRUE(TheCommonDb().LoadLanguage(c.language));
    LanguageCode() = std::wstring(c.language) == L"eng" ? L"ENG" : L"ITA";
    Vars vars;
    vars.Set(c.name, c.value);
    ApplyValueTexts(vars);
    EXPECT_EQ(vars.Get(c.name, L""), c.printed);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ValueWordsTest, ::testing::ValuesIn(kValueWords));

} // namespace
