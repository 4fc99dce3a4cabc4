// The calculation report: written from the shipped "Relaz_Calc" sets for a solar plant and a flue
// system, read back with a full RTF reader; the choice of templates, sections and charts; names.

#include "ProgramContext.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/project/ProjectHeader.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/TovraDoc.h"
#include "solar/SolarDriver.h"
#include "reports/report/CalcReport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using testsupport::TempAppFolder;
using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

class CalcReportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_savedBatch = BatchMode;
        BatchMode = true;
        CurrentDoc() = nullptr;
        // What a report holds besides the results follows the sub-project's discipline: every
        // discipline is registered, as the program does.
        RegisterCalcDrivers();
        RegisterSolarDriver();
        fs::create_directories(app.path() / "Data");
        fs::create_directories(app.path() / "Projects");
        fs::copy(fs::path(TOVRA_SOURCE_DIR) / "Data/Relaz_Calc", app.path() / "Data/Relaz_Calc",
                 fs::copy_options::recursive);
        OpenLogFileNamed(app.folder() + L"test.log");
    }
    void TearDown() override
    {
        CloseLogFile();
        CurrentDoc() = nullptr;
        BatchMode = m_savedBatch;
    }
    // A placed item with its design-object variables and its results in case 0 (objectID = id).
    void place(SolarDoc& sub, int id, const Pairs& design, Pairs results)
    {
        auto* item = new SolarObject;
        item->owner = &sub;
        item->id = id;
        item->object = new Object;
        item->object->placedItemId = id;
        for (const auto& [n, v] : design)
            item->object->vars.Set(n, v);
        sub.scene.objects.push_back(item->object);
        sub.items.push_back(item);
        results.insert(results.begin(), {L"objectID", std::to_wstring(id)});
        sub.resultMaps.resize(1);
        sub.resultMaps[0].Set(id, vars(results));
    }
    static Vars vars(const Pairs& pairs)
    {
        Vars v;
        for (const auto& [n, value] : pairs)
            v.Set(n, value);
        return v;
    }
    std::unique_ptr<SolarDoc> solarPlant()
    {
        auto sub = std::make_unique<SolarDoc>(nullptr, L"solar", L"3d", L"Home", L"P");
        sub->projectVars.Set(L"descProject", L"Villa {Rossi}");
        sub->projectVars.Set(L"modifDate", L"12/12/2026");
        place(*sub, 1, {{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_WIZ_CALC", L"SolarColl"}},
              {{L"NAME", L"SOLIS F20"}, {L"AREA_ABSOR", L"1.85"}, {L"numColl1", L"4"}});
        place(*sub, 2, {{L"GROUP", L"SOLARCOLL"}, {L"SOLAR_WIZ_CALC", L"SolarColl"}},
              {{L"NAME", L"SOLIS F25"}, {L"AREA_ABSOR", L"2.30"}, {L"numColl1", L"2"}});
        place(*sub, 3, {{L"GROUP", L"LOAD_ACS"}}, {});
        place(*sub, 4, {{L"GROUP", L"PISCINA"}}, {});
        sub->resultMaps[0].Set(0, vars({{L"QsY", L"3120"},
                                        {L"QeY", L"845"},
                                        {L"FacsY", L"64.5"},
                                        {L"QacsY", L"2900"},
                                        {L"QpscY", L"4100"},
                                        {L"FpscY", L"38"}}));
        return sub;
    }
    std::string reportText(const fs::path& file, rtftest::RtfDocument* out = nullptr)
    {
        const rtftest::RtfDocument doc = rtftest::ParseRtf(TempAppFolder::read(file));
        EXPECT_TRUE(doc.ok) << doc.error;
        if (out)
            *out = doc;
        return doc.text;
    }

    TempAppFolder app;

  private:
    bool m_savedBatch = false;
};

TEST_F(CalcReportTest, BatchSolarReportHasHeaderGroupCellsSectionsAndCharts)
{
    auto sub = solarPlant();
    app.write("Projects/ABC_2_aACS.bmp", rtftest::MakeBmp(640, 480));
    app.write("Projects/ABC_2_aTOT.bmp", rtftest::MakeBmp(320, 240));
    app.write("Projects/ABC_2_aRIS.bmp", rtftest::MakeBmp(10, 10)); // no heating loads: not used
    ProjectInfo info;
    info.cliente.ragioneSociale = L"Famiglia Rossi";
    const std::wstring project = app.folder() + L"Projects/ABC_2.tovra";
    app.write("Projects/ABC_2.tovra", "<document/>");
    ASSERT_TRUE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", project, nullptr, &info));
    EXPECT_EQ(TempAppFolder::read(app.path() / "Projects/ABC_2.tovra"), "<document/>");

    rtftest::RtfDocument doc;
    const std::string text = reportText(app.path() / "Projects/ABC_2_Solare.rtf", &doc);
    EXPECT_NE(text.find("Relazione di calcolo"), std::string::npos);
    EXPECT_NE(text.find("Progetto\tABC - Villa {Rossi}\t\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Data del progetto\t12/12/2026\t\n"), std::string::npos);
    // The client's line holds what the header gives, no separator beside the empty address.
    EXPECT_NE(text.find("Committente\tFamiglia Rossi\t"), std::string::npos) << text;
    // Outside the flue modules every object has a section of its own.
    EXPECT_NE(text.find("Collettore\tSOLIS F20\t\n"), std::string::npos);
    EXPECT_NE(text.find("Collettore\tSOLIS F25\t\n"), std::string::npos);
    EXPECT_NE(text.find("Acqua calda sanitaria"), std::string::npos);
    EXPECT_NE(text.find("Piscina"), std::string::npos);
    EXPECT_EQ(text.find("Riscaldamento"), std::string::npos);
    EXPECT_EQ(text.find("%$"), std::string::npos);
    // The plant's schematic; each use's fraction and energy charts; the total balance. The charts
    // put beside the project are used, re-encoded as JPEG (aACS 640 x 480 at 16 cm: 94 %; aTOT
    // 320 x 240: 188 %), the others are drawn as metafiles shown 16 cm across (9071 twips; the
    // percentage truncated from the drawing's width, so a little less).
    ASSERT_EQ(doc.pictures.size(), 6u);
    const char* blips[] = {"emfblip", "emfblip", "jpegblip", "emfblip", "emfblip", "jpegblip"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(doc.pictures[i].blip, blips[i]) << i;
        EXPECT_GT(doc.pictures[i].goalWidth, 0) << i;
        ASSERT_GT(doc.pictures[i].bytes.size(), 2u);
        if (std::string(blips[i]) == "emfblip") {
            const int shown = doc.pictures[i].goalWidth * doc.pictures[i].scaleX / 100;
            EXPECT_GE(shown, 8900) << i;
            EXPECT_LE(shown, 9071) << i;
        }
    }
    EXPECT_EQ(doc.pictures[2].scaleX, 94);
    EXPECT_EQ(doc.pictures[5].scaleX, 188);
    EXPECT_EQ(doc.pictures[2].bytes[0], 0xFF);
    EXPECT_EQ(doc.pictures[2].bytes[1], 0xD8);
}

TEST_F(CalcReportTest, TotalChartBesideTheProjectOnlyWithEnergyFromOtherSources)
{
    auto sub = solarPlant();
    sub->resultMaps[0].Find(0)->Set(L"QeY", L"0");
    app.write("Projects/P_aTOT.bmp", rtftest::MakeBmp(32, 32));
    ASSERT_TRUE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", app.folder() + L"Projects/P.tovra", nullptr, nullptr));
    rtftest::RtfDocument doc;
    reportText(app.path() / "Projects/P_Solare.rtf", &doc);
    ASSERT_FALSE(doc.pictures.empty());
    // The last picture is the drawn total (a metafile), not the 32 x 32 bitmap.
    EXPECT_EQ(doc.pictures.back().blip, "emfblip");
}

TEST_F(CalcReportTest, FlueReportCarriesTheModuleTextsAndSkipsFlexWithoutPrintOut)
{
    CalcReportTexts texts;
    texts.flueVerdicts = [](Vars&, Vars& fragments) {
        fragments.Set(L"TRANSLATE_GLOBAL_VERPRESS", L"VERIFICATA");
        return 1;
    };
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"F");
    place(sub, 1, {{L"GROUP", L"PYRX_BOILER"}},
          {{L"SOLAR_WIZ_CALC", L"Boiler"}, {L"NAME", L"Caldaia 24"}, {L"POWER", L"24"}});
    place(sub, 2, {{L"GROUP", L"FLEX"}}, {{L"SOLAR_WIZ_CALC", L"Flex"}, {L"NAME", L"Tubo flessibile"}});
    for (int id = 3; id <= 5; ++id)
        place(sub, id, {{L"GROUP", L"PYRX_CONN_PIPE"}, {L"SOLAR_TYPE", L"PYRX_CONN_PIPE"}},
              {{L"SOLAR_WIZ_CALC", L"ConnPipe"},
               {L"NAME", L"Canale " + std::to_wstring(id)},
               {L"CALC_iPiano", std::to_wstring(6 - id)}});
    sub.resultMaps[0].Set(0, vars({{L"NUM_PIANI", L"3"}, {L"VER_GLOBALE", L"SI"}}));
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, L"Fumi", L"", nullptr, nullptr, nullptr, nullptr, nullptr, texts));
    const std::string text = reportText(app.path() / "RelazCalc_Fumi.rtf");
    // Each value is the cell after its label's cell (a table row ends in "\t\n").
    EXPECT_NE(text.find("Generatori di calore\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Elemento\tCaldaia 24\t\n"), std::string::npos) << text;
    // Three pipes of one kind: one section, one tab-separated value per pipe, by floor.
    EXPECT_NE(text.find("Elemento\tCanale 5\tCanale 4\tCanale 3\t\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Piano\t1\t2\t3\t\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tubo flessibile"), std::string::npos);
    EXPECT_NE(text.find("Verifica della pressione\tVERIFICATA\t\n"), std::string::npos) << text;
    // Without a project header (no current document, no project path) the results section still
    // states the global verdict.
    EXPECT_NE(text.find("Verifica globale del sistema\t"), std::string::npos) << text;
    // The stored results stay without the module texts.
    EXPECT_FALSE(sub.resultMaps[0].Find(0)->Contains(L"TRANSLATE_GLOBAL_VERPRESS"));

    sub.resultMaps[0].Find(2)->Set(L"print_out", L"VERO");
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, L"Fumi", L"", nullptr, nullptr));
    EXPECT_NE(reportText(app.path() / "RelazCalc_Fumi.rtf").find("Tubo flessibile"), std::string::npos);
}

// A report without a project to write beside goes where the program keeps its own files: never
// into an installed program folder, but into the user's state folder.
TEST_F(CalcReportTest, WithoutAProjectAnInstalledProgramFolderIsNotWritten)
{
    app.write(kInstallationMark, "installed");
    TempAppFolder user;         // the user's home, a folder of its own
    AppFolder() = app.folder(); // (which it made the program folder: the program's is app)
    const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "state").string());
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"F");
    place(sub, 1, {{L"GROUP", L"PYRX_BOILER"}}, {{L"SOLAR_WIZ_CALC", L"Boiler"}, {L"NAME", L"Caldaia 24"}});
    sub.resultMaps[0].Set(0, vars({{L"NUM_PIANI", L"1"}, {L"VER_GLOBALE", L"SI"}}));
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, L"Fumi", L"", nullptr, nullptr));
    EXPECT_TRUE(fs::exists(user.path() / "state/tovra/RelazCalc_Fumi.rtf"));
    EXPECT_FALSE(fs::exists(app.path() / "RelazCalc_Fumi.rtf"));
}

// A simulation's results, as the engine's result file and the limits checks leave them, become one
// table row each in the order of the results: its caption (a placed item's curve with the item's
// name and number, as the results window titles its row), unit, final value as the window shows it
// (one decimal) and the verdict in the window's words: the limit the value broke ("sotto il limite
// di avviso (20.5 °C)"), never the condition the value should have met ("20.4 > (20.5)", which
// reads as a false statement), "-" without limits. The time axis is no result; the results window's
// own "LISTERRWAR_" copy of a curve beyond its limits is no second row. The simulated period is
// the one the project's solver parameters give.
TEST_F(CalcReportTest, SimulationResultsAreRowsWithTheirChecks)
{
    const auto saved = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 26050));
    LanguageStrings()[1373] = L"Verificato";
    LanguageStrings()[24630] = L"%s: %s %s, sotto il limite di errore (%s %s)";
    LanguageStrings()[24631] = L"%s: %s %s, sopra il limite di errore (%s %s)";
    LanguageStrings()[24632] = L"%s: %s %s, sotto il limite di avviso (%s %s)";
    LanguageStrings()[24633] = L"%s: %s %s, sopra il limite di avviso (%s %s)";
    SolarDoc sub(nullptr, L"sim", L"3d", L"Home", L"P");
    place(sub, 7, {{L"GROUP", L"SIM_COMPONENT"}}, {});
    sub.items.back()->varsDbObj.Set(L"NAME", L"Ufficio");
    const std::wstring roomCurve = L"Troom_7";
    sub.resultMaps[0].Set(
        0, vars({{L"PARAMETER", L"(Name,Value,Type;StartTime,3600,Value;StopTime,176400,Value;Step,600,Value)"},
                 {L"Time_graph_lastVal_um", L"8760"},
                 {roomCurve + L"_text", L"Temperatura ambiente"},
                 {roomCurve + L"_um", L"°C"},
                 {roomCurve + L"_graph_lastVal_um", L"20.4"},
                 {roomCurve + L"_warMIN", L"20.5"},
                 {roomCurve + L"_graph_lastVal_st", L"WAR"},
                 {roomCurve + L"_graph_lastVal_cond", L"20.4 > (20.5)"},
                 {L"LISTERRWAR_" + roomCurve + L"_graph_lastVal_um", L"20.4"},
                 {L"LISTERRWAR_" + roomCurve + L"_graph_lastVal_st", L"WAR"},
                 {L"Pheat_um", L"kW"},
                 {L"Pheat_graph_lastVal_um", L"3.2"},
                 {L"Pheat_errMAX", L"3"},
                 {L"Pheat_graph_lastVal_st", L"ERR"},
                 {L"Pheat_graph_lastVal_cond", L"3.2 < (3)"},
                 {L"Tsupply_text", L"Mandata"},
                 {L"Tsupply_um", L"°C"},
                 {L"Tsupply_graph_lastVal_um", L"45"},
                 {L"Tsupply_graph_lastVal_st", L"OK"},
                 {L"Eyear_text", L"Energia annua"},
                 {L"Eyear_graph_lastVal_um", L"1200"}}));
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, L"Simulazione", app.folder() + L"Projects/S_1.tovra", nullptr, nullptr));
    rtftest::RtfDocument doc;
    const std::string text = reportText(app.path() / "Projects/S_1_Simulazione.rtf", &doc);
    LanguageStrings() = saved;
    std::vector<std::vector<std::string>> rows;
    bool inTable = false;
    for (const auto& row : doc.tableRows) {
        if (!row.empty() && row[0] == "Risultato")
            inTable = true;
        else if (inTable && row.size() == 4)
            rows.push_back(row);
    }
    const std::string room = "Temperatura ambiente \x96 Ufficio (7)";
    const std::vector<std::vector<std::string>> expected = {
        {room, "\xB0" "C", "20.4", room + ": 20.4 \xB0" "C, sotto il limite di avviso (20.5 \xB0" "C)"},
        {"Pheat", "kW", "3.2", "Pheat: 3.2 kW, sopra il limite di errore (3 kW)"},
        {"Mandata", "\xB0" "C", "45.0", "Verificato"},
        {"Energia annua", "-", "1200.0", "-"}}; // the reader gives the text's code page 1252 bytes
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_EQ(rows[r][c].substr(0, rows[r][c].find_last_not_of(" \n") + 1), expected[r][c]) << r << "," << c;
    // From 1 h to 49 h in steps of 10 minutes: two days.
    EXPECT_NE(text.find("Periodo simulato: da 3600 s a 176400 s (48 h), con un passo di calcolo di 600 s."),
              std::string::npos)
        << text;
}

TEST_F(CalcReportTest, InteractiveHeaderFromTheCurrentDocument)
{
    TovraDoc doc;
    doc.info.code = L"IMP-7";
    CurrentDoc() = &doc;
    auto sub = solarPlant();
    ASSERT_TRUE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", L"", nullptr, nullptr));
    const std::string text = reportText(app.path() / "RelazCalc_Solare.rtf");
    EXPECT_NE(text.find("Progetto\tIMP-7 - "), std::string::npos) << text;
}

// The solar set reads the solar plants' own texts (SOLAR_...): a case of a solar plant or of the
// solar pre-sizing gets its report, a case of another discipline's type is refused, the set named
// as one of the solar plants.
TEST_F(CalcReportTest, SolarSetIsASetOfTheSolarPlantsAndThePreSizing)
{
    struct Row {
        const char* name;
        const wchar_t* type;
        bool written;
    };
    const Row rows[] = {
        {"SolarPlant", L"solar", true},
        {"SolarPreSizing", L"solar-v", true},
        {"AirDuct", L"veltar", false},
        {"EquationPlant", L"equation", false},
    };
    for (const Row& row : rows) {
        auto sub = solarPlant();
        sub->typeKey = row.type;
        std::wstring why;
        bool refused = false;
        EXPECT_EQ(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", L"", nullptr, nullptr, &why, &refused), row.written)
            << row.name << ": " << WideToUtf8(why);
        if (row.written)
            continue;
        EXPECT_TRUE(refused) << row.name;
        EXPECT_NE(why.find(L"is a set of another module (it reports solar plants): it reads SOLAR_"), std::wstring::npos)
            << row.name << ": " << WideToUtf8(why);
    }
}

TEST_F(CalcReportTest, TypeFolderWinsAndConfigurationSectionsComeFromIt)
{
    auto sub = solarPlant();
    sub->projectVars.Set(L"configuration", L"(A,B)");
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title t}}";
    app.write("Data/solar_Relaz_Calc/Solare/PrjRef.rtf", head + "TIPO %$CODPRO$%\\par }");
    app.write("Data/solar_Relaz_Calc/scA.rtf", head + "CONF-A %$1_NAME$%\\par }");
    app.write("Data/solar_Relaz_Calc/scB.rtf", head + "CONF-B\\par }");
    app.write("Data/solar_Relaz_Calc/scB.bmp", rtftest::MakeBmp(8, 8));
    app.write("Data/solar_Relaz_Calc/Solare/ResultCalc.rtf", head + "RIS %$IMAGE_CONFIGURATION1$%\\par }");
    ASSERT_TRUE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", app.folder() + L"Projects/X_1.tovra", nullptr, nullptr));
    rtftest::RtfDocument doc;
    const std::string text = reportText(app.path() / "Projects/X_1_Solare.rtf", &doc);
    EXPECT_EQ(text, "TIPO X\nCONF-A SOLIS F20\nCONF-B\nRIS  \n"); // the picture text ends with a blank
    ASSERT_EQ(doc.pictures.size(), 1u);
}

TEST_F(CalcReportTest, NothingWrittenForEmptyNameMissingCaseOrUnsafeName)
{
    auto sub = solarPlant();
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"", L"", nullptr, nullptr));
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 1, L"Solare", L"", nullptr, nullptr));
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"../Solare", L"", nullptr, nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "RelazCalc_.rtf"));
    EXPECT_FALSE(fs::exists(app.path() / "RelazCalc_Solare.rtf"));
}

TEST_F(CalcReportTest, UnknownTemplateSetFailsLogsItsFolderAndKeepsAnEarlierReport)
{
    auto sub = solarPlant();
    app.write("Projects/X_1_Nessuno.rtf", "earlier");
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Nessuno", app.folder() + L"Projects/X_1.tovra", nullptr, nullptr));
    EXPECT_EQ(TempAppFolder::read(app.path() / "Projects/X_1_Nessuno.rtf"), "earlier");
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Nessuno", L"", nullptr, nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "RelazCalc_Nessuno.rtf"));
    // A type folder of its own without the set does not borrow the common one.
    fs::create_directories(app.path() / "Data/solar_Relaz_Calc/Altro");
    EXPECT_FALSE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", L"", nullptr, nullptr));
    EXPECT_FALSE(fs::exists(app.path() / "RelazCalc_Solare.rtf"));
    CloseLogFile();
    const std::string log = TempAppFolder::read(app.path() / "test.log");
    EXPECT_NE(log.find("the template set \"Nessuno\" is unknown: sets are looked for in " + WideToUtf8(app.folder()) +
                       "Data/Relaz_Calc/"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\"Solare\" is unknown: sets are looked for in " + WideToUtf8(app.folder()) +
                       "Data/solar_Relaz_Calc/"),
              std::string::npos)
        << log;
}

TEST_F(CalcReportTest, ProjectPathWithoutTovraNeverBecomesTheReport)
{
    auto sub = solarPlant();
    app.write("Projects/plain.xml", "keep");
    ASSERT_TRUE(GeneraRelazioneCalcolo(*sub, testsupport::ProgramContext(), 0, L"Solare", app.folder() + L"Projects/plain.xml", nullptr, nullptr));
    EXPECT_EQ(TempAppFolder::read(app.path() / "Projects/plain.xml"), "keep");
    EXPECT_TRUE(fs::exists(app.path() / "Projects/plain.xml_Solare.rtf"));
}

struct ProjectCodeCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* code;
};
class BatchProjectCodeTest : public ::testing::TestWithParam<ProjectCodeCase>
{
};
TEST_P(BatchProjectCodeTest, FromTheFileName)
{
    EXPECT_EQ(BatchProjectCode(GetParam().path), GetParam().code);
}
const ProjectCodeCase kCodeCases[] = {
    {"TextBeforeLastUnderscore", L"/data/prj/ABC_2.tovra", L"ABC"},
    {"NoUnderscore", L"/data/prj/house.tovra", L"n.d."},
    {"OnlyLeadingUnderscore", L"_house.tovra", L"n.d."},
    {"UnderscoreInFolderOnly", L"/da_ta/house.tovra", L""},
    {"BackslashSeparators", L"C:\\p\\X_Y_3.tovra", L"X_Y"},
};
INSTANTIATE_TEST_SUITE_P(Calc, BatchProjectCodeTest, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace
{

struct OutsideNameCase {
    const char* name;
    const wchar_t* variable; // where the project carries the template name
    bool absolute;           // the name is the outside file's absolute path (without ".rtf")
};
class CalcReportOutsideName : public CalcReportTest, public ::testing::WithParamInterface<OutsideNameCase>
{
};

// A project names the section template of its items; a name that climbs out of the template set
// or is an absolute path must never copy a file from elsewhere into the report.
TEST_P(CalcReportOutsideName, TemplateNamesCarriedByTheProjectStayInTheSet)
{
    const OutsideNameCase& c = GetParam();
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title t}}";
    app.write("secret.rtf", head + "SEGRETO\\par }");
    const std::wstring name =
        c.absolute ? app.folder() + L"secret" : std::wstring(L"../../../secret");
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"F");
    Pairs design{{L"GROUP", L"PYRX_BOILER"}};
    Pairs results{{L"NAME", L"Caldaia"}, {L"CALC_CX_C1", L"1"}};
    if (std::wstring(c.variable) == L"design")
        design.push_back({L"SOLAR_WIZ_CALC", name});
    else
        results.push_back({c.variable, name});
    place(sub, 1, design, results);
    sub.resultMaps[0].Set(0, vars({{L"VER_GLOBALE", L"SI"}}));
    ASSERT_TRUE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, L"Fumi", app.folder() + L"Projects/F_1.tovra", nullptr, nullptr));
    const std::string text = reportText(app.path() / "Projects/F_1_Fumi.rtf");
    EXPECT_EQ(text.find("SEGRETO"), std::string::npos) << text;
    EXPECT_NE(text.find("Verifiche e risultati del calcolo"), std::string::npos) << text;
}

const OutsideNameCase kOutsideNames[] = {
    {"RtfNameClimbing", L"RTF_SOLAR_WIZ_CALC", false},
    {"ResultNameClimbing", L"SOLAR_WIZ_CALC", false},
    {"DesignNameClimbing", L"design", false},
    {"RtfNameAbsolute", L"RTF_SOLAR_WIZ_CALC", true},
    {"DesignNameAbsolute", L"design", true},
};
INSTANTIATE_TEST_SUITE_P(Report, CalcReportOutsideName, ::testing::ValuesIn(kOutsideNames),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace
{

class CalcReportWithoutResults : public CalcReportTest, public ::testing::WithParamInterface<const char*>
{
};

// A module that calculated nothing (its items carry only their catalogue variables, as in "/r" on
// a project that was never calculated) gets no report: the call fails saying why, and a report
// written earlier under that name stays as it was.
TEST_P(CalcReportWithoutResults, FailsAndKeepsTheEarlierReport)
{
    SolarDoc sub(nullptr, L"solar", L"3d", L"Home", L"P");
    place(sub, 1, {{L"GROUP", L"TANK"}}, {{L"SOLAR_WIZ_CALC", L"Tank_1c"}, {L"NAME", L"ACCUMULO 200 S1"}, {L"VOL_TANK", L"0.2"}});
    sub.resultMaps[0].Set(0, vars({{L"descProject", L"Villa"}, {L"FacsY", L"0.000000"}}));
    const fs::path earlier = app.write("Projects/P_1_" + std::string(GetParam()) + ".rtf", "{\\rtf1 earlier}");
    std::wstring error;
    EXPECT_FALSE(GeneraRelazioneCalcolo(sub, testsupport::ProgramContext(), 0, Utf8ToWide(GetParam()), app.folder() + L"Projects/P_1.tovra", nullptr,
                                        nullptr, &error));
    EXPECT_NE(error.find(L"holds no calculated results"), std::wstring::npos) << WideToUtf8(error);
    EXPECT_EQ(TempAppFolder::read(earlier), "{\\rtf1 earlier}");
}

INSTANTIATE_TEST_SUITE_P(Report, CalcReportWithoutResults, ::testing::Values("Solare", "Simulazione", "Fumi"));

} // namespace
