// The catalogue build from a data folder: the full build of the fixture folder, the partial build
// of the manufacturers' re-import, and the failing steps.

#include "ImportTestSupport.h"

#include "catalogue/Import.h"
#include "catalogue/Items.h"
#include "catalogue/Reimport.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/UiServices.h"

#include <sqlite3.h>

using importtest::CatalogueTest;
using importtest::Sheet;
using importtest::Workbook;

namespace
{

class ImportTest : public CatalogueTest
{
};

TEST_F(ImportTest, FullBuildFillsEveryTableFromTheFixtureFolder)
{
    std::wstring report;
    ASSERT_TRUE(buildAll(&report));

    EXPECT_EQ(count(L"language"), 7);
    EXPECT_EQ(count(L"units"), 6);
    EXPECT_EQ(count(L"unitsystems"), 2);
    EXPECT_EQ(count(L"towns"), 3);
    EXPECT_EQ(count(L"solar_climaticdata"), 4);
    // The fluid workbook is spelled "dbfluid.xml" in the fixture.
    EXPECT_EQ(count(L"fluidLib_fluid"), 2);
    // Acme's two sheets and the generic folder; "Disabled" is skipped.
    EXPECT_EQ(items(L"objects"), 4);
    EXPECT_EQ(items(L"catalog"), 3);
    EXPECT_EQ(items(L"elements"), 1);
    // Connection points of three objects and one element, two each.
    EXPECT_EQ(count(L"solar_connections"), 8);
    // Two groups with their types; the element classes are left to the assembly generator.
    EXPECT_EQ(count(L"solar_tree"), 5);
    EXPECT_FALSE(TheCommonDb().TableExists(L"element_class"));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'temp\\_%' ESCAPE '\\'"), L"0");
    EXPECT_FALSE(transactionOpen());

    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L""), L"(Acme,Caldaie,Camini;;;Generico,Generici)");
    EXPECT_EQ(report, L"> Acme\\DbObjects.xml\n> Acme\\DbCatalog.xml\n> Acme\\DbElements.xml\n"
                      L"> Beta\\DbCatalog.xml\n> Zeta\\DbCatalog.xml\n> Generico\\DbObjects.xml\n");
}

TEST_F(ImportTest, ItemsGetObjidsInImportOrderAndValuesInInternalUnits)
{
    ASSERT_TRUE(buildAll());
    // Units are loaded before the manufacturers, so "POWER [kW]" is stored in watts.
    Vars boiler;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), boiler, L"Acme", L"Caldaia 24"));
    EXPECT_EQ(boiler.GetText(L"ID"), L"1");
    EXPECT_EQ(boiler.GetText(L"POWER"), L"24000");
    EXPECT_EQ(boiler.GetText(L"CODE"), L"AC-024");
    // Objects 1-3 of Acme, then its catalog (4) and element (5), Beta's catalog (6), Zeta's (7),
    // the generic folder (language text 1236) last (8).
    Vars generic;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), generic, L"", L"Curva 90"));
    EXPECT_EQ(generic.GetText(L"ID"), L"8");
    EXPECT_EQ(generic.GetText(L"MANUFACTURER"), L"Generico");
    EXPECT_EQ(scalar(L"SELECT objid FROM catalog WHERE varname='NAME' AND varvalue='Beta kit'"), L"6");
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Dismesso"), 0);
}

TEST_F(ImportTest, LanguageTableTakesTheCustomOverlayAndIsLoaded)
{
    ASSERT_TRUE(buildAll());
    EXPECT_EQ(scalar(L"SELECT ita FROM language WHERE id=2000"), L"Testo con l'apostrofo");
    EXPECT_EQ(scalar(L"SELECT eng FROM language WHERE id=2000"), L"Two\nlines and \"quotes\"");
    EXPECT_EQ(scalar(L"SELECT ita FROM language WHERE id=2001"), L"Scelta dell'utente");
    EXPECT_EQ(scalar(L"SELECT eng FROM language WHERE id=2001"), L"User\tchoice");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM language WHERE id=9999"), L"0");
    EXPECT_EQ(GetLanguageString(1236), L"Generico");
    EXPECT_EQ(GetLanguageString(2001), L"Scelta dell'utente");
}

TEST_F(ImportTest, UnitsGetMasksFromTheirTypeInAnyOrderAndCase)
{
    ASSERT_TRUE(buildAll());
    const std::wstring temperatureAndDelta = UnitTypeMask(L"temperature delta_temperature");
    EXPECT_EQ(scalar(L"SELECT type FROM units WHERE name='K'"), temperatureAndDelta);
    EXPECT_EQ(scalar(L"SELECT type FROM units WHERE name='degC'"), temperatureAndDelta);
    EXPECT_EQ(scalar(L"SELECT type FROM units WHERE name='mm'"), scalar(L"SELECT type FROM units WHERE name='m'"));
    // The quantity columns are copied as the workbook writes them.
    EXPECT_EQ(scalar(L"SELECT length FROM unitsystems WHERE name='SI'"), L"m; mm");
    ASSERT_FALSE(UnitSystemList().empty());
    EXPECT_EQ(CurrentUnitSystem().name, L"SI");
    ASSERT_EQ(CurrentUnitSystem().units[5].size(), 2u);
    EXPECT_EQ(CurrentUnitSystem().units[5][0]->name, L"kW");
}

TEST_F(ImportTest, EveryStepLogsItsDurationAlsoWhenThePartialBuildSkipsIt)
{
    ASSERT_TRUE(buildAll());
    for (const wchar_t* table : kManufacturerTables)
        TheCommonDb().ExecFormat(L"DROP TABLE IF EXISTS %s;", table);
    const std::string before = folder.log();
    int errors = -1;
    ASSERT_TRUE(Import(TheCommonDb(), dataFolder(), &errors, false, nullptr));
    EXPECT_EQ(errors, 0);
    const std::string log = folder.log().substr(before.size());
    for (const char* line :
         {"CommonDb::Import.ImportLanguage [msec] : ", "CommonDb::Import.Custom\\DbLanguages [msec] : ",
          "CommonDb::Import.LoadLanguage [msec] : ", "CommonDb::Import.ImportUnits [msec] : ",
          "CommonDb::Import.InitUnits [msec] : ", "CommonDb::Import.ImportTowns [msec] : ",
          "CommonDb::Import.ImportFluid [msec] : ",
          "CommonDb::Import.ImportManufacturerDb-Acme\\DbObjects.xml [msec] : ",
          "CommonDb::Import.ImportCommonDb [msec] : ", "CommonDb::Import.CreateConnectionTable [msec] : ",
          "CommonDb::Import.CreateMenuTable [msec] : ", "CommonDb::Import.CreateElementClassTable [msec] : ",
          "Fine procedura d'importazione del database"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The partial build did not touch the languages; it rebuilt the items and built the classes.
    EXPECT_EQ(log.find("Importazione del file di lingua"), std::string::npos);
    EXPECT_EQ(items(L"objects"), 4);
    EXPECT_EQ(count(L"element_class"), 1);
    EXPECT_EQ(count(L"solar_connections"), 8);
}

TEST_F(ImportTest, ManufacturersAreOptionalAndAnUnreadableWorkbookIsCountedNotFatal)
{
    write("Data/Manufacturers/Beta/DbObjects.xml", "this is not a workbook");
    int errors = -1;
    ASSERT_TRUE(Import(TheCommonDb(), dataFolder(), &errors, true, nullptr));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(items(L"objects"), 4);
    // Beta's row has no sheets.
    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L""), L"(Acme,Caldaie,Camini;;;Generico,Generici)");
}

TEST_F(ImportTest, SheetNamesReadAtStartAreThoseTheImportStoresAndFollowTheWorkbooks)
{
    // Beta's objects workbook cannot be read: both give it an empty row.
    write("Data/Manufacturers/Beta/DbObjects.xml", "this is not a workbook");
    ASSERT_TRUE(Import(TheCommonDb(), dataFolder(), nullptr, true, nullptr));
    EXPECT_EQ(ReadWorkSheetsNames(dataFolder()), ConfigVars().Get(L"workSheetsNames", L""));
    // A workbook given after the build (a catalogue built elsewhere) is listed by the next start,
    // in the import's order: by name, the generic folder last.
    write("Data/Manufacturers/Zeta/DbObjects.xml", Workbook({{"Fumi", {{"NAME"}, {"F1"}}}, {"Tubi", {{"NAME"}}}}));
    EXPECT_EQ(ReadWorkSheetsNames(dataFolder()), L"(Acme,Caldaie,Camini;;Zeta,Fumi,Tubi;Generico,Generici)");
    remove("Data/Manufacturers");
    EXPECT_EQ(ReadWorkSheetsNames(dataFolder()), L")");
}

TEST_F(ImportTest, WithoutManufacturersTheSheetSettingIsAClosingParenthesis)
{
    remove("Data/Manufacturers");
    int errors = -1;
    ASSERT_TRUE(Import(TheCommonDb(), dataFolder(), &errors, true, nullptr));
    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L""), L")");
}

// A full build holds its new file for itself while it runs; once it is over, another connection
// (the program's next start, the catalogue tool's check) reads and writes the catalogue at once,
// and a rollback of the building connection still undoes what it began.
TEST_F(ImportTest, AfterAFullBuildTheCatalogueIsFreeForOtherConnections)
{
    ASSERT_TRUE(Import(TheCommonDb(), dataFolder(), nullptr, true, nullptr));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dbFile().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(other, 0); // a lock still held fails at once instead of waiting
    EXPECT_EQ(sqlite3_exec(other, "SELECT COUNT(*) FROM language", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE written_elsewhere (x)", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(other);
    sqlite3_close(other);

    ASSERT_TRUE(TheCommonDb().Exec("BEGIN TRANSACTION"));
    ASSERT_TRUE(TheCommonDb().Exec("DELETE FROM language"));
    ASSERT_TRUE(TheCommonDb().Exec("ROLLBACK TRANSACTION"));
    EXPECT_EQ(count(L"language"), 7);
}

TEST_F(ImportTest, ATransactionLeftOpenBeforeTheBuildIsRolledBackAndTheBuildIsCommitted)
{
    TheCommonDb().ExecText(L"CREATE TABLE scratch (x)");
    TheCommonDb().ExecText(L"BEGIN TRANSACTION");
    TheCommonDb().ExecText(L"INSERT INTO scratch VALUES (1)");
    ASSERT_TRUE(transactionOpen());
    ASSERT_TRUE(buildAll());
    EXPECT_FALSE(transactionOpen());
    // What the build wrote is on disk: a second connection sees it.
    TheCommonDb().Close();
    ASSERT_TRUE(TheCommonDb().Open(dbFile().c_str()));
    EXPECT_EQ(items(L"objects"), 4);
    EXPECT_EQ(count(L"language"), 7);
    EXPECT_EQ(count(L"scratch"), 0);
}

TEST_F(ImportTest, RollBackOpenTransactionEndsOnlyAnOpenTransaction)
{
    EXPECT_FALSE(RollBackOpenTransaction(TheCommonDb()));
    TheCommonDb().ExecText(L"BEGIN TRANSACTION");
    EXPECT_TRUE(RollBackOpenTransaction(TheCommonDb()));
    EXPECT_FALSE(transactionOpen());
    TheCommonDb().Close();
    EXPECT_FALSE(RollBackOpenTransaction(TheCommonDb()));
}

// A status sink with a main frame, recording what the status bar would show.
class FrameUi : public HeadlessUi
{
  public:
    bool HasMainFrame() const override { return true; }
};

TEST_F(ImportTest, StatusBarFollowsTheStepsAndTheManufacturerFolders)
{
    FrameUi ui;
    SetUi(&ui);
    const bool built = buildAll();
    SetUi(nullptr);
    ASSERT_TRUE(built);
    std::vector<std::wstring> shown;
    for (const auto& s : ui.statuses)
        shown.push_back(std::to_wstring(s.mode) + L" " + std::to_wstring(s.position) + L" " + s.text);
    const std::vector<std::wstring> expected = {
        L"1 0 Import : DbLanguages :                          ",
        L"3 10 Import : Custom/DbLanguages : ",
        L"3 20 Import : DbUnits : ",
        L"3 30 Import : DbTowns : ",
        L"3 40 Import : Manufacturers <Acme> : ",
        L"3 40 Import : Manufacturers <Beta> : ",
        L"3 40 Import : Manufacturers <Zeta> : ",
        L"3 50 Import : Manufacturers <Generico> : ",
        L"3 60 Import : CommonDb : ",
        L"3 70 Import : CreateConnectionTable : ",
        L"3 80 Import : CreateMenuTable : ",
        L"3 90 Import : CreateElementClassTable : ",
        L"2 0 Ready",
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(ImportTest, UnitsOfAnExistingNameReplaceTheirRow)
{
    ASSERT_TRUE(buildAll());
    const std::wstring oldId = scalar(L"SELECT id FROM units WHERE name='m'");
    ASSERT_TRUE(ImportUnits(TheCommonDb(), dataFolder() + L"/DbUnits.xml"));
    EXPECT_EQ(count(L"units"), 6);
    EXPECT_EQ(count(L"unitsystems"), 2);
    EXPECT_NE(scalar(L"SELECT id FROM units WHERE name='m'"), oldId);
    ASSERT_NE(FindUnit(L"mm"), nullptr);
    EXPECT_DOUBLE_EQ(FindUnit(L"mm")->scale, 1000.0);
}

// A failing step: what to break, the log line that names the step, and whether the language
// message box is shown.
struct StepFailure {
    const char* name;
    const char* file;     // file to write ("" : none)
    std::string contents; // its contents ("" : delete the file)
    const wchar_t* language;
    const char* logLine;
    bool messageBox;
};

const std::string kBadWorkbook = "<Workbook";

std::vector<StepFailure> stepFailures()
{
    return {
        {"MissingLanguageWorkbook", "Data/DbLanguages.xml", "", L"ITA", "ERROR CommonDb::Import.ImportLanguage", true},
        {"LanguageColumnTheTableLacks", "Data/DbLanguages.xml",
         Workbook({{"l", {{"ID", "ITA", "KLINGON"}, {"1", "uno", "wa'"}}}}), L"ITA",
         "ERROR CommonDb::ImportLanguage - Exec(sqlcmd) : ", false},
        {"BrokenCustomLanguages", "Data/Custom/DbLanguages.xml", kBadWorkbook, L"ITA",
         "ERROR CommonDb::Import.Custom\\DbLanguages", true},
        {"UnknownLanguageCode", "", "", L"XYZ", "ERROR CommonDb::Import.LoadLanguage", false},
        {"UnitsWithoutUnitSystemsSheet", "Data/DbUnits.xml",
         Workbook({{"units", {{"name", "scale", "bias", "type"}, {"m", "1", "0", "length"}}}}), L"ITA",
         "ERROR CommonDb::Import.ImportUnits", false},
        {"RepeatedTown", "Data/DbTowns.xml",
         Workbook({{"t", {{"state", "town", "latitude", "longitude"}, {"I", "A", "1", "2"}, {"I", "A", "1", "2"}}}}),
         L"ITA", "ERROR CommonDb::Import.ImportTowns", false},
        {"FluidParameterListWithoutParentheses", "Data/dbfluid.xml",
         Workbook(
             {{"f", {{"FLUID_CODE", "FLUID_NAME", "PARAMETER_NAME"}, {"W", "Water", "(a)"}, {"W", "Water", "a,b"}}}}),
         L"ITA", "ERROR CommonDb::Import.ImportFluid", false},
        {"MissingClimaticData", "Data/DbClimaticData.xml", "", L"ITA", "ERROR CommonDb::Import.ImportCommonDb", false},
    };
}

class ImportStepFailureTest : public CatalogueTest, public ::testing::WithParamInterface<StepFailure>
{
};

TEST_P(ImportStepFailureTest, EndsTheBuildWithItsLogLineAndNoOpenTransaction)
{
    const StepFailure& c = GetParam();
    if (*c.file) {
        if (c.contents.empty())
            remove(c.file);
        else
            write(c.file, c.contents);
    }
    LanguageCode() = c.language;
    int errors = -1;
    EXPECT_FALSE(Import(TheCommonDb(), dataFolder(), &errors, true, nullptr));
    EXPECT_NE(folder.log().find(c.logLine), std::string::npos) << folder.log();
    EXPECT_FALSE(transactionOpen());
    bool shown = false;
    for (const auto& m : DefaultHeadlessUi().messages)
        shown = shown || m.text == L"Impossibile trovare il database della lingua da importare!";
    EXPECT_EQ(shown, c.messageBox);
    // The end of the build is never reached.
    EXPECT_EQ(folder.log().find("Fine procedura d'importazione"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Steps, ImportStepFailureTest, ::testing::ValuesIn(stepFailures()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnitTypeMaskTest, MarksEveryKnownKeyAndIgnoresTheRest)
{
    std::wstring lengthOnly(kQuantityCount, L'0');
    lengthOnly[0] = L'1';
    EXPECT_EQ(UnitTypeMask(L"length"), lengthOnly);
    EXPECT_EQ(UnitTypeMask(L" LENGTH ;; bogus"), lengthOnly);
    std::wstring lastTwo(kQuantityCount, L'0');
    lastTwo[40] = lastTwo[41] = L'1';
    EXPECT_EQ(UnitTypeMask(L"Temperature_Specific_Power delta_temperature"), lastTwo);
    EXPECT_EQ(UnitTypeMask(L""), std::wstring(kQuantityCount, L'0'));
}

} // namespace
