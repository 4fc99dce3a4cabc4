// The re-import commands on a built catalogue: what they replace, and that a failure leaves the
// catalogue as it was.

#include "ImportTestSupport.h"

#include "catalogue/Items.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Units.h"
#include "core/Settings.h"

#include "core/Log.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using importtest::CatalogueTest;
using importtest::Sheet;
using importtest::Workbook;

namespace
{

class ReimportTest : public CatalogueTest
{
  protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        ASSERT_TRUE(buildAll());
    }
    // Every table and index of the catalogue with its statement (a renamed table may come back with
    // its name quoted in the statement: quotes are left out) and every row of every table.
    std::wstring wholeCatalogue()
    {
        std::wstring out = dump(
            L"SELECT type, name, tbl_name, replace(sql, '\"', '') FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
            L"ORDER BY type, name");
        DbResult tables(&TheCommonDb());
        tables.QueryText(L"SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        for (int r = 0; r < tables.rowCount; ++r)
            out += tables.values[static_cast<size_t>(r)] + L":\n" +
                   dump(L"SELECT * FROM " + QuoteIdentifier(tables.values[static_cast<size_t>(r)]) + L" ORDER BY 1");
        return out;
    }
    const std::string acmeObjects = "Data/Manufacturers/Acme/DbObjects.xml";
    std::string acmeWith(const std::string& name, const std::string& diameters)
    {
        return Workbook({{"Caldaie",
                          {{"NAME", "GROUP", "SOLAR_TYPE", "SOLAR_CONNECTIONS_DIAMETER", "SOLAR_CONNECTIONS_SEX",
                            "SOLAR_CONNECTIONS_TYPE"},
                           {name, "GENERATORI", "CALDAIA", diameters, "(F,F)", "(FUMI,ARIA)"}}}});
    }
};

TEST_F(ReimportTest, ManufacturersReimportReplacesTheItemsAndKeepsTheRest)
{
    const std::wstring indexes =
        dump(L"SELECT name FROM sqlite_master WHERE type='index' AND tbl_name IN ('objects','solar_connections') "
             L"ORDER BY name");
    write(acmeObjects, acmeWith("Caldaia nuova", "(100,100)"));
    RecordingArchiveMenu menu;
    std::wstring report;
    ASSERT_TRUE(ImportManufacturers(TheCommonDb(), &report, &menu));

    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Caldaia 24"), 0);
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Caldaia nuova"), 1);
    EXPECT_EQ(items(L"objects"), 2);
    EXPECT_EQ(scalar(L"SELECT diameter FROM solar_connections WHERE objid=1 AND n=1"), L"100.0");
    EXPECT_EQ(count(L"element_class"), 1);
    // Languages, units, towns and stations are not part of it.
    EXPECT_EQ(count(L"language"), 7);
    EXPECT_EQ(count(L"towns"), 3);
    EXPECT_EQ(count(L"fluidLib_serie"), 2);
    // The new tables have their indexes; nothing is left set aside.
    EXPECT_EQ(dump(L"SELECT name FROM sqlite_master WHERE type='index' AND tbl_name IN ('objects','solar_connections') "
                   L"ORDER BY name"),
              indexes);
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'reimport_old_%'"), L"0");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Data/CommonDb.bak"));

    EXPECT_EQ(report.substr(0, 22), L"> Acme\\DbObjects.xml\n>");
    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L""), L"(Acme,Caldaie;;;Generico,Generici)");
    EXPECT_EQ(AppArchiveMenuEntries().size(), 12u);
    EXPECT_EQ(menu.calls.front(), L"clear");
}

// A re-import beside a calculation that reads the catalogue (an unattended run holds its read
// transaction for the whole run): the re-import waits for the calculation to end instead of failing
// with "database is locked", and says that it waits; the calculation reads the catalogue whole and
// the same all along, and the new items are there once both are done.
TEST_F(ReimportTest, ManufacturersReimportWaitsForACalculationThatReadsTheCatalogue)
{
    OpenLogFileNamed(Utf8ToWide(folder.file("test.log")));
    write(acmeObjects, acmeWith("Caldaia nuova", "(100,100)"));
    // The names of the catalogue's items as a connection of its own reads them.
    const auto names = [](sqlite3* db) {
        std::string out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT varvalue FROM objects WHERE varname='NAME' ORDER BY objid", -1, &statement,
                               nullptr) != SQLITE_OK)
            return std::string("(no table)");
        while (sqlite3_step(statement) == SQLITE_ROW)
            out += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) + std::string(";");
        sqlite3_finalize(statement);
        return out;
    };
    const std::string before = names(TheCommonDb().db);
    ASSERT_NE(before.find("Caldaia 24;"), std::string::npos) << before;
    std::promise<void> reading;
    std::string first, last;
    std::thread calculation([&] {
        DbConnection reader;
        if (reader.Open(dbFile().c_str()) && reader.Exec("BEGIN")) {
            first = names(reader.db);
            reading.set_value();
            // The calculation's work, the catalogue held meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            last = names(reader.db);
            reader.Exec("COMMIT");
        } else {
            reading.set_value();
        }
        reader.Close();
    });
    reading.get_future().wait();
    const bool imported = ImportManufacturers(TheCommonDb(), nullptr, nullptr);
    calculation.join();
    std::wstring errors;
    for (const std::wstring& line : ImportErrorLines())
        errors += line + L"\n";
    EXPECT_TRUE(imported) << WideToUtf8(errors);
    EXPECT_EQ(first, before);
    EXPECT_EQ(last, before);
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Caldaia nuova"), 1);
    EXPECT_EQ(items(L"objects"), 2);
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'reimport_old_%'"), L"0");
    std::ifstream log(folder.file("test.log"), std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("is in use by another run of the program"), std::string::npos) << logged;
    CloseLogFile();
}

// The state of the start-up switch: the catalogue open, neither its units nor its language loaded.
TEST_F(ReimportTest, ManufacturersReimportLoadsUnitsAndLanguageFirstAndConvertsLikeTheFullBuild)
{
    const std::wstring built = scalar(L"SELECT varvalue FROM objects WHERE varname='POWER' AND objid=1");
    // The workbook says 24 kW; the internal unit of power is W (kW has scale 0.001 in DbUnits.xml).
    ASSERT_EQ(built, L"24000");
    UnitList().clear();
    UnitSystemList().clear();
    LanguageStrings().assign(10, std::wstring());
    ASSERT_TRUE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    EXPECT_EQ(scalar(L"SELECT varvalue FROM objects WHERE varname='POWER' AND objid=1"), built);
    EXPECT_NE(FindUnit(L"kW"), nullptr);
    // The generic manufacturer's folder (text 1236) is known again, so it is imported last.
    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L"").substr(0, 6), L"(Acme,");
    EXPECT_TRUE(ImportErrorLines().empty());
}

TEST_F(ReimportTest, ManufacturerValueThatCannotBeConvertedFailsTheReimportAndKeepsTheCatalogue)
{
    write("Data/Manufacturers/Acme/DbObjects.xml",
          Workbook({{"Caldaie", {{"NAME", "POWER [kW]"}, {"Caldaia 24", "24"}, {"Caldaia 35", "trentacinque"}}}}));
    const std::wstring before = dump(L"SELECT objid, varname, varvalue FROM objects ORDER BY id");
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    ASSERT_TRUE(TheCommonDb().IsOpen());
    EXPECT_EQ(dump(L"SELECT objid, varname, varvalue FROM objects ORDER BY id"), before);
    ASSERT_FALSE(ImportErrorLines().empty());
    const std::string line = WideToUtf8(ImportErrorLines().front());
    EXPECT_NE(line.find("Acme/DbObjects.xml, sheet 'Caldaie', row 3, column 2 'POWER [kW]'"), std::string::npos)
        << line;
}

// A price list whose price went negative (-140 for 140) would bill the part as a credit: the
// re-import refuses it naming where it is and the part keeps the price it had.
TEST_F(ReimportTest, NegativePriceIsRefusedAndTheOldPriceKept)
{
    TheCommonDb().currentTable = L"catalog";
    Vars before;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), before, L"Acme", L"Kit scarico"));
    ASSERT_EQ(before.Get(L"PRICE", L""), L"45");
    TheCommonDb().currentTable = L"objects";
    write("Data/Manufacturers/Acme/DbCatalog.xml",
          Workbook({{"Listino", {{"NAME", "CODE", "PRICE"}, {"Kit scarico", "AC-K1", "-140"}, {"Kit nuovo", "AC-K2", "12"}}}}));
    const std::wstring catalogBefore = dump(L"SELECT objid, varname, varvalue FROM catalog ORDER BY id");
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    ASSERT_TRUE(TheCommonDb().IsOpen());
    EXPECT_EQ(dump(L"SELECT objid, varname, varvalue FROM catalog ORDER BY id"), catalogBefore);
    TheCommonDb().currentTable = L"catalog";
    Vars after;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), after, L"Acme", L"Kit scarico"));
    EXPECT_EQ(after.Get(L"PRICE", L""), L"45");
    EXPECT_EQ(FindObjidByName(TheCommonDb(), L"Kit nuovo"), 0);
    TheCommonDb().currentTable = L"objects";
    ASSERT_FALSE(ImportErrorLines().empty());
    const std::string line = WideToUtf8(ImportErrorLines().front());
    EXPECT_NE(line.find("Acme/DbCatalog.xml, sheet 'Listino', row 2, column 3 'PRICE' : the price '-140' is negative"),
              std::string::npos)
        << line;
}

// A price list as a spreadsheet saves it, each cell with its type: the item "Kit scarico" priced
// 45 in a pack of one on row 2, and on row 3 an item whose price and pack size are given.
struct TypedCell {
    bool number; // a number cell (ss:Type="Number"), else a text cell
    std::string text;
};

std::string priceList(const TypedCell& price, const TypedCell& pack)
{
    auto cell = [](const TypedCell& c) {
        return std::string("<Cell><Data ss:Type=\"") + (c.number ? "Number" : "String") + "\">" + c.text +
               "</Data></Cell>";
    };
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Listino\"><Table>\n"
           "<Row>" +
           cell({false, "NAME"}) + cell({false, "CODE"}) + cell({false, "PRICE"}) + cell({false, "QTY_PACK"}) +
           "</Row>\n<Row>" + cell({false, "Kit scarico"}) + cell({false, "AC-K1"}) + cell({true, "45"}) +
           cell({true, "1"}) + "</Row>\n<Row>" + cell({false, "Kit nuovo"}) + cell({false, "AC-K2"}) + cell(price) +
           cell(pack) + "</Row>\n</Table></Worksheet></Workbook>\n";
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A price or pack size that the workbook does not hold as a number, or that is no price or no
// count of pieces, refuses the re-import naming the cell; the catalogue file stays byte for byte.
struct CountedCase {
    const char* name;
    TypedCell price;
    TypedCell pack;
    const char* refusal; // what the error line says after the workbook's name
};

void PrintTo(const CountedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReimportCountedTest : public ReimportTest, public ::testing::WithParamInterface<CountedCase>
{
};

TEST_P(ReimportCountedTest, RefusesTheWorkbookNamingTheCellAndKeepsTheCatalogue)
{
    const CountedCase& c = GetParam();
    write("Data/Manufacturers/Acme/DbCatalog.xml", priceList(c.price, c.pack));
    const std::wstring before = wholeCatalogue();
    TheCommonDb().Close();
    const std::string bytesBefore = fileBytes(dbFile());
    ASSERT_TRUE(TheCommonDb().Open(dbFile().c_str()));
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    ASSERT_TRUE(TheCommonDb().IsOpen());
    EXPECT_EQ(wholeCatalogue(), before);
    TheCommonDb().Close();
    EXPECT_TRUE(fileBytes(dbFile()) == bytesBefore) << "the catalogue file changed";
    ASSERT_TRUE(TheCommonDb().Open(dbFile().c_str()));
    ASSERT_FALSE(ImportErrorLines().empty());
    const std::string line = WideToUtf8(ImportErrorLines().front());
    EXPECT_NE(line.find(std::string("Acme/DbCatalog.xml, sheet 'Listino', ") + c.refusal), std::string::npos) << line;
    const std::string end = "; nothing of the workbook was imported";
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), end.size())), end) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ReimportCountedTest,
    ::testing::ValuesIn(std::vector<CountedCase>{
        // "1.850" typed as text: 1850 with the Italian thousands point, or 1.85.
        {"PriceAsTextWithAThousandsPoint", {false, "1.850"}, {true, "1"},
         "row 3, column 3 'PRICE' : the price '1.850' is not a number: the cell holds text"},
        {"PriceAsTextWithDecimalComma", {false, "1.850,00"}, {true, "1"},
         "row 3, column 3 'PRICE' : the price '1.850,00' is not a number: the cell holds text"},
        {"PriceAsHexadecimalText", {false, "0x8C"}, {true, "1"},
         "row 3, column 3 'PRICE' : the price '0x8C' is not a number: the cell holds text"},
        // Even a plain figure typed as text is refused: the rule is the cell's type, not its look.
        {"PlainPriceAsText", {false, "1850"}, {true, "1"},
         "row 3, column 3 'PRICE' : the price '1850' is not a number: the cell holds text"},
        {"HexadecimalInANumberCell", {true, "0x8C"}, {true, "1"}, "row 3, column 3 'PRICE' : the price '0x8C' is not a number"},
        {"CommaInANumberCell", {true, "1850,5"}, {true, "1"}, "row 3, column 3 'PRICE' : the price '1850,5' is not a number"},
        {"NotANumberInANumberCell", {true, "NaN"}, {true, "1"}, "row 3, column 3 'PRICE' : the price 'NaN' is not a number"},
        {"PackAsAWord", {true, "20"}, {false, "abc"},
         "row 3, column 4 'QTY_PACK' : the pack size 'abc' is not a number: the cell holds text"},
        {"PackAsHexadecimalText", {true, "20"}, {false, "0x3"},
         "row 3, column 4 'QTY_PACK' : the pack size '0x3' is not a number: the cell holds text"},
        {"PackHexadecimalInANumberCell", {true, "20"}, {true, "0x3"},
         "row 3, column 4 'QTY_PACK' : the pack size '0x3' is not a number"},
        {"PackOfNothing", {true, "20"}, {true, "0"},
         "row 3, column 4 'QTY_PACK' : the pack size '0' is not a whole number of pieces from 1 to 1000000"},
        {"PackOfMinusAMillion", {true, "20"}, {true, "-1e9"},
         "row 3, column 4 'QTY_PACK' : the pack size '-1e9' is not a whole number of pieces from 1 to 1000000"},
        {"PackOfTwoAndAHalf", {true, "20"}, {true, "2.5"},
         "row 3, column 4 'QTY_PACK' : the pack size '2.5' is not a whole number of pieces from 1 to 1000000"},
        {"PackOneAboveTheBound", {true, "20"}, {true, "1000001"},
         "row 3, column 4 'QTY_PACK' : the pack size '1000001' is not a whole number of pieces from 1 to 1000000"},
    }),
    [](const ::testing::TestParamInfo<CountedCase>& info) { return std::string(info.param.name); });

// Number cells are read as the workbook stores them: a point before the decimals, an exponent.
TEST_F(ReimportTest, PriceAndPackOfNumberCellsAreReadAsTheWorkbookStoresThem)
{
    write("Data/Manufacturers/Acme/DbCatalog.xml", priceList({true, "1.85E3"}, {true, "12"}));
    ASSERT_TRUE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    TheCommonDb().currentTable = L"catalog";
    Vars item;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), item, L"Acme", L"Kit nuovo"));
    EXPECT_DOUBLE_EQ(std::wcstod(item.Get(L"PRICE", L"").c_str(), nullptr), 1850.0);
    EXPECT_EQ(item.Get(L"QTY_PACK", L""), L"12");
    Vars old;
    ASSERT_TRUE(LoadObjectByName(TheCommonDb(), old, L"Acme", L"Kit scarico"));
    EXPECT_EQ(old.Get(L"PRICE", L""), L"45");
    TheCommonDb().currentTable = L"objects";
}

TEST_F(ReimportTest, ReimportWithoutTheLanguageInTheCatalogueFailsAndChangesNothing)
{
    const std::wstring before = dump(L"SELECT objid, varname, varvalue FROM objects ORDER BY id");
    LanguageCode() = L"XYZ";
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    EXPECT_FALSE(ReimportTowns(TheCommonDb()));
    EXPECT_EQ(dump(L"SELECT objid, varname, varvalue FROM objects ORDER BY id"), before);
    ASSERT_FALSE(ImportErrorLines().empty());
    EXPECT_NE(ImportErrorLines().front().find(L"the language 'XYZ' cannot be read"), std::wstring::npos);
}

TEST_F(ReimportTest, DuplicateNamesAreReportedAndTheReimportSucceeds)
{
    write("Data/Manufacturers/Generico/DbObjects.xml",
          Workbook({{"Generici", {{"NAME", "GROUP", "SOLAR_TYPE"}, {"Caldaia 24", "SCARICO", "CURVA"}}}}));
    std::wstring report;
    ASSERT_TRUE(ImportManufacturers(TheCommonDb(), &report, nullptr));
    EXPECT_NE(report.find(L"Tb. objects, error NAME, count : 1\n"), std::wstring::npos) << WideToUtf8(report);
    EXPECT_NE(folder.log().find("Check NAME, table : objects"), std::string::npos);
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}

// A broken source and why it breaks the manufacturers' re-import.
struct BrokenManufacturers {
    const char* name;
    const char* file;
    std::string contents;
};

class ManufacturersFailureTest : public ReimportTest, public ::testing::WithParamInterface<BrokenManufacturers>
{
};

TEST_P(ManufacturersFailureTest, LeavesTheCatalogueAsItWas)
{
    const std::wstring before = wholeCatalogue();
    ConfigVars().Set(L"workSheetsNames", L"(Acme,Caldaie,Camini;;;Generico,Generici)");
    write(GetParam().file, GetParam().contents);
    std::wstring report;
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), &report, nullptr));
    ASSERT_TRUE(TheCommonDb().IsOpen());
    EXPECT_EQ(wholeCatalogue(), before);
    EXPECT_EQ(ConfigVars().Get(L"workSheetsNames", L""), L"(Acme,Caldaie,Camini;;;Generico,Generici)");
    EXPECT_EQ(AppArchiveMenuEntries().size(), 13u);
    EXPECT_FALSE(transactionOpen());
}

std::vector<BrokenManufacturers> brokenManufacturers()
{
    return {
        {"UnreadableObjectsWorkbook", "Data/Manufacturers/Acme/DbObjects.xml", "<Workbook><Worksheet"},
        {"ConnectionListsOfDifferentLengths", "Data/Manufacturers/Acme/DbObjects.xml",
         Workbook({{"Caldaie",
                    {{"NAME", "SOLAR_CONNECTIONS_DIAMETER", "SOLAR_CONNECTIONS_SEX", "SOLAR_CONNECTIONS_TYPE"},
                     {"Caldaia rotta", "(80,80)", "(F)", "(FUMI,ARIA)"}}}})},
        {"ObjectsWorkbookWithAnIdColumn", "Data/Manufacturers/Beta/DbObjects.xml",
         Workbook({{"Beta", {{"NAME", "ID"}, {"x", "1"}}}})},
        {"UnreadableFluids", "Data/dbfluid.xml", "not xml"},
    };
}

INSTANTIATE_TEST_SUITE_P(Sources, ManufacturersFailureTest, ::testing::ValuesIn(brokenManufacturers()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReimportTest, WithoutABackupAFailedReimportKeepsTheRestoredCatalogueOpen)
{
    // A folder in the backup's place: no backup file can be made.
    std::filesystem::create_directories(folder.path() / "Data/CommonDb.bak/keep");
    const std::wstring before = wholeCatalogue();
    write(acmeObjects, "<Workbook");
    EXPECT_FALSE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    ASSERT_TRUE(TheCommonDb().IsOpen());
    EXPECT_EQ(wholeCatalogue(), before);
}

TEST_F(ReimportTest, ManufacturersReimportWithoutFluidWorkbookKeepsTheFluids)
{
    remove("Data/dbfluid.xml");
    ASSERT_TRUE(ImportManufacturers(TheCommonDb(), nullptr, nullptr));
    EXPECT_EQ(count(L"fluidLib_fluid"), 2);
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='fluidLib_fluid'"), L"1");
}

TEST_F(ReimportTest, LanguagesAreReplacedAndReloaded)
{
    write("Data/DbLanguages.xml", Workbook({{"l", {{"ID", "ITA"}, {"1236", "Generico nuovo"}, {"2001", "x"}}}}));
    ASSERT_TRUE(ImportLanguages(TheCommonDb()));
    EXPECT_EQ(count(L"language"), 2);
    EXPECT_EQ(GetLanguageString(1236), L"Generico nuovo");
    EXPECT_EQ(GetLanguageString(2001), L"Scelta dell'utente");
}

struct BrokenLanguages {
    const char* name;
    const char* file;
    std::string contents;
    const wchar_t* language;
};

class LanguagesFailureTest : public ReimportTest, public ::testing::WithParamInterface<BrokenLanguages>
{
};

TEST_P(LanguagesFailureTest, KeepsTheOldTableAndTexts)
{
    const std::wstring before = dump(L"SELECT * FROM language ORDER BY id");
    if (GetParam().contents.empty())
        remove(GetParam().file);
    else
        write(GetParam().file, GetParam().contents);
    LanguageCode() = GetParam().language;
    EXPECT_FALSE(ImportLanguages(TheCommonDb()));
    EXPECT_EQ(dump(L"SELECT * FROM language ORDER BY id"), before);
    EXPECT_EQ(GetLanguageString(1236), L"Generico");
}

INSTANTIATE_TEST_SUITE_P(Sources, LanguagesFailureTest,
                         ::testing::ValuesIn(std::vector<BrokenLanguages>{
                             {"MissingWorkbook", "Data/DbLanguages.xml", "", L"ITA"},
                             {"RepeatedId", "Data/DbLanguages.xml",
                              Workbook({{"l", {{"ID", "ITA"}, {"1", "a"}, {"1", "b"}}}}), L"ITA"},
                             {"BrokenCustomWorkbook", "Data/Custom/DbLanguages.xml", "<Workbook", L"ITA"},
                             {"CustomColumnTheTableLacks", "Data/Custom/DbLanguages.xml",
                              Workbook({{"c", {{"ID", "klingon"}, {"2001", "x"}}}}), L"ITA"},
                             {"UnknownLanguageCode", "", "", L"XYZ"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReimportTest, TownsClimaticDataAreRebuiltOrKept)
{
    ASSERT_TRUE(ReimportTownsClimaticData(TheCommonDb()));
    EXPECT_EQ(count(L"townsClimaticData"), 3);
    const std::wstring before = dump(L"SELECT * FROM townsClimaticData ORDER BY 1");
    // Without towns the rebuild fails: the table built before stays.
    TheCommonDb().ExecText(L"DELETE FROM towns");
    EXPECT_FALSE(ReimportTownsClimaticData(TheCommonDb()));
    EXPECT_EQ(dump(L"SELECT * FROM townsClimaticData ORDER BY 1"), before);
}

// The start-up switches' imports: a broken workbook leaves the table as it was, a good one
// replaces it.
struct SwitchCase {
    const char* name;
    bool (*reimport)(CommonDb&);
    const char* file;
    const wchar_t* table;
    std::string broken;
    std::string good;
    int goodRows;
};

class SwitchReimportTest : public ReimportTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(SwitchReimportTest, BrokenWorkbookKeepsTheTableAndAGoodOneReplacesIt)
{
    const SwitchCase& c = GetParam();
    const std::wstring before = dump(std::wstring(L"SELECT * FROM ") + c.table + L" ORDER BY 1");
    write(c.file, c.broken);
    EXPECT_FALSE(c.reimport(TheCommonDb()));
    EXPECT_EQ(dump(std::wstring(L"SELECT * FROM ") + c.table + L" ORDER BY 1"), before);
    EXPECT_FALSE(transactionOpen());
    // Like the manufacturers' re-import, each keeps the file backup of the catalogue it started from.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "Data/CommonDb.bak"));
    write(c.file, c.good);
    EXPECT_TRUE(c.reimport(TheCommonDb()));
    EXPECT_EQ(count(c.table), c.goodRows);
}

const std::vector<std::string> kStationTitles = {
    "state",   "region",     "country",    "town",       "latitude", "longitude",    "sea_level", "Tn_med",
    "Tn_estr", "Tx_med",     "Tx_estr",    "Tmed",       "Profilo",  "Eliof",        "Radiaz",    "Nuvol",
    "G_ser",   "p_dir_wind", "s_dir_wind", "G_ven",      "V_med",    "V_max",        "Precip",    "G_piov",
    "UR_min",  "UR_max",     "Tmed_UNI",   "DeltaT_UNI", "Rad_UNI",  "Bin_Temp_UNI", "Bin_UNI"};

std::vector<std::string> station(const std::string& town, const std::string& latitude)
{
    std::vector<std::string> r = {"Italia", "R", "C", town, latitude, "9", "100"};
    r.resize(kStationTitles.size(), "(1,2,3,4,5,6,7,8,9,10,11,12)");
    return r;
}

// A unit-systems sheet needs every quantity column.
Sheet unitSystemsSheet()
{
    Sheet sheet{"UnitSystems", {{"name", "icon"}, {"SI", ""}}};
    for (const std::wstring& key : QuantityKeys()) {
        sheet.rows[0].push_back(WideToUtf8(key));
        sheet.rows[1].push_back(key == L"length" ? "m" : "");
    }
    return sheet;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchReimportTest,
    ::testing::ValuesIn(std::vector<SwitchCase>{
        {"Units", ReimportUnits, "Data/DbUnits.xml", L"units",
         Workbook({{"units", {{"name", "scale", "bias", "type"}, {"m", "1", "0", "length"}}}}),
         Workbook({{"units", {{"name", "scale", "bias", "type"}, {"m", "1", "0", "length"}}}, unitSystemsSheet()}), 1},
        {"Towns", ReimportTowns, "Data/DbTowns.xml", L"towns",
         Workbook({{"t", {{"state", "town", "latitude", "longitude"}, {"I", "A", "1", "2"}, {"I", "A", "1", "2"}}}}),
         Workbook({{"t", {{"state", "town", "latitude", "longitude"}, {"I", "A", "1", "2"}}}}), 1},
        {"ClimaticData", ReimportClimaticData, "Data/DbClimaticData.xml", L"solar_climaticdata",
         Workbook({{"climaticdata", {kStationTitles, station("A", "45"), station("", "46")}}}),
         Workbook({{"climaticdata", {kStationTitles, station("A", "45"), station("B", "46")}}}), 2},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReimportTest, UnitListsFollowTheUnitsTableAfterAFailedReimport)
{
    write("Data/DbUnits.xml", "<Workbook");
    EXPECT_FALSE(ReimportUnits(TheCommonDb()));
    EXPECT_EQ(UnitList().size(), 6u);
    EXPECT_EQ(CurrentUnitSystem().name, L"SI");
}

// TableSwap on its own: an index of the set-aside table comes back with it.
TEST_F(ReimportTest, TableSwapRestoresTablesWithTheirIndexesAndDropsWhatTheImportBuilt)
{
    const std::wstring before = wholeCatalogue();
    {
        TableSwap swap(TheCommonDb(), {L"towns", L"not_there_before"});
        ASSERT_TRUE(swap.Begin());
        EXPECT_FALSE(TableExistsNoCase(TheCommonDb(), L"towns"));
        TheCommonDb().ExecText(L"CREATE TABLE towns (x)");
        TheCommonDb().ExecText(L"CREATE INDEX index_towns ON towns (x)");
        TheCommonDb().ExecText(L"CREATE TABLE not_there_before (y)");
        ASSERT_TRUE(swap.Restore());
    }
    EXPECT_EQ(wholeCatalogue(), before);
    {
        // Neither Commit nor Restore: the destructor restores.
        TableSwap swap(TheCommonDb(), {L"towns"});
        ASSERT_TRUE(swap.Begin());
    }
    EXPECT_EQ(wholeCatalogue(), before);
}

// A re-import that ends between setting the tables aside and putting them back or dropping them (a
// crash, a killed process): the next start puts them back with their indexes and drops what the
// import had built.
TEST_F(ReimportTest, InterruptedSwapIsPutBackAtTheNextStart)
{
    const std::wstring before = wholeCatalogue();
    EXPECT_TRUE(RecoverInterruptedReimport(TheCommonDb())); // nothing left over: nothing changes
    EXPECT_EQ(wholeCatalogue(), before);

    const std::string path = TheCommonDb().path;
    TheCommonDb().Close();
    // A process that ends with the import half done (killed: nothing of it is cleaned up, and the
    // system releases what it held).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DbConnection db;
        bool ok = db.Open(path.c_str());
        auto* swap = new TableSwap(db, {L"towns", L"units", L"not_there_before"});
        ok = ok && swap->Begin() && db.ExecText(L"CREATE TABLE towns (x); INSERT INTO towns VALUES (1)") &&
             db.ExecText(L"CREATE INDEX index_towns ON towns (x)") && db.ExecText(L"CREATE TABLE not_there_before (y)");
        std::_Exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(TheCommonDb().Open(path.c_str()));
    EXPECT_TRUE(RecoverInterruptedReimport(TheCommonDb()));
    EXPECT_EQ(wholeCatalogue(), before);
}

} // namespace
