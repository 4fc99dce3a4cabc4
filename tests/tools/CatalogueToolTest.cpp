// The catalogue build tool and the catalogue the build made from the repository's Data/: its
// counts against the shipped workbooks and a few items end to end.

#include "catalogue/CatalogueTestSupport.h"

#include "catalogue/Items.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "catalogue/Units.h"
#include "core/ListText.h"
#include "platform/Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cwchar>
#include <map>
#include <set>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{

const fs::path kShippedData = fs::path(TOVRA_SOURCE_DIR) / "Data";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Worksheets readWorkbook(const fs::path& path)
{
    Worksheets sheets;
    EXPECT_TRUE(XmlWorksheet::ReadWorkbook(sheets, Utf8ToWide(path.string()))) << path;
    return sheets;
}

int column(const XmlWorksheet& sheet, const std::wstring& title)
{
    for (size_t c = 0; c < sheet.columnNames.size(); ++c) {
        if (EqualsNoCase(sheet.columnNames[c], title))
            return static_cast<int>(c);
    }
    return -1;
}

// Distinct non-empty texts of one column of the first sheet.
std::set<std::wstring> distinct(const fs::path& workbook, const std::wstring& title, size_t sheetIndex = 0)
{
    std::set<std::wstring> out;
    Worksheets sheets = readWorkbook(workbook);
    if (sheets.size() <= sheetIndex)
        return out;
    const XmlWorksheet& sheet = *sheets[sheetIndex];
    const int c = column(sheet, title);
    for (int r = 0; c >= 0 && r < sheet.rowCount; ++r) {
        if (!sheet.Cell(r, c).empty())
            out.insert(sheet.Cell(r, c));
    }
    return out;
}

// The manufacturer folders the build imports.
std::vector<fs::path> manufacturerFolders()
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(kShippedData / "Manufacturers")) {
        if (entry.is_directory() && entry.path().filename() != "Disabled")
            out.push_back(entry.path());
    }
    return out;
}

class BuiltCatalogueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(TOVRA_BUILT_CATALOGUE)) << "build the target catalogue_data first";
        // Read-only, as an unattended run opens it: the test must not change the build's catalogue.
        BatchMode = true;
        ASSERT_TRUE(TheCommonDb().Open(TOVRA_BUILT_CATALOGUE));
        TheCommonDb().currentTable = L"objects";
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
    }
    std::wstring scalar(const std::wstring& sql)
    {
        DbResult r(&TheCommonDb());
        EXPECT_TRUE(r.QueryText(sql)) << WideToUtf8(sql);
        return r.GetValue(0);
    }
    size_t count(const std::wstring& sql) { return static_cast<size_t>(std::stoul(scalar(sql))); }

    cattest::TempFolder folder;
};

TEST_F(BuiltCatalogueTest, HoldsOneRowPerRecordOfTheShippedWorkbooks)
{
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM language"), distinct(kShippedData / "DbLanguages.xml", L"ID").size());
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM units"), distinct(kShippedData / "DbUnits.xml", L"name", 0).size());
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM unitsystems"), distinct(kShippedData / "DbUnits.xml", L"name", 1).size());
    Worksheets towns = readWorkbook(kShippedData / "DbTowns.xml");
    ASSERT_FALSE(towns.empty());
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM towns"), static_cast<size_t>(towns[0]->rowCount));
    Worksheets stations = readWorkbook(kShippedData / "DbClimaticData.xml");
    ASSERT_FALSE(stations.empty());
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM solar_climaticdata"), static_cast<size_t>(stations[0]->rowCount));
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM fluidLib_fluid"),
              distinct(kShippedData / "DbFluid.xml", L"FLUID_CODE").size());
    EXPECT_GT(count(L"SELECT COUNT(*) FROM fluidLib_law"), 0u);

    // Every data row of every sheet of every manufacturer's workbook is one item.
    for (const auto& [file, table] : {std::pair{"DbObjects.xml", L"objects"}, std::pair{"DbCatalog.xml", L"catalog"},
                                      std::pair{"DbElements.xml", L"elements"}}) {
        size_t rows = 0;
        for (const fs::path& maker : manufacturerFolders()) {
            if (!fs::exists(maker / file))
                continue;
            for (const auto& sheet : readWorkbook(maker / file))
                rows += static_cast<size_t>(sheet->rowCount);
        }
        EXPECT_EQ(count(std::wstring(L"SELECT COUNT(DISTINCT objid) FROM ") + table), rows) << file;
    }
}

TEST_F(BuiltCatalogueTest, FirstItemOfEverySheetIsFoundByManufacturerAndName)
{
    int checked = 0;
    for (const fs::path& maker : manufacturerFolders()) {
        if (!fs::exists(maker / "DbObjects.xml"))
            continue;
        const std::wstring manufacturer = Utf8ToWide(maker.filename().string());
        for (const auto& sheet : readWorkbook(maker / "DbObjects.xml")) {
            const int name = column(*sheet, L"NAME");
            if (name < 0 || sheet->rowCount == 0)
                continue;
            Vars item;
            EXPECT_TRUE(LoadObjectByName(TheCommonDb(), item, manufacturer, sheet->Cell(0, name)))
                << WideToUtf8(manufacturer + L"/" + sheet->name + L"/" + sheet->Cell(0, name));
            EXPECT_EQ(item.GetText(L"MANUFACTURER"), manufacturer);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(BuiltCatalogueTest, DerivedTablesAndTextsArePresent)
{
    // One first-level node per GROUP of the objects.
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM solar_tree WHERE parentid=0"),
              count(L"SELECT COUNT(DISTINCT varvalue) FROM objects WHERE varname='GROUP'"));
    EXPECT_GT(count(L"SELECT COUNT(*) FROM solar_connections"), 0u);
    EXPECT_FALSE(scalar(L"SELECT ita FROM language WHERE id=1236").empty());
    EXPECT_FALSE(scalar(L"SELECT eng FROM language WHERE id=1236").empty());
    EXPECT_EQ(count(L"SELECT COUNT(*) FROM sqlite_master WHERE substr(name,1,5)='temp_'"), 0u);
    // Every unit a unit system offers is a unit of the table.
    DbResult systems(&TheCommonDb());
    ASSERT_TRUE(systems.QueryText(L"SELECT * FROM unitsystems"));
    for (int r = 0; r < systems.rowCount; ++r) {
        for (int c = 3; c < systems.columnCount; ++c) {
            for (const std::wstring& unit :
                 SplitUnitNames(systems.values[static_cast<size_t>(r * systems.columnCount + c)])) {
                DbResult found(&TheCommonDb());
                ASSERT_TRUE(found.QueryBound(L"SELECT id FROM units WHERE name=?", {unit}));
                EXPECT_EQ(found.rowCount, 1) << WideToUtf8(systems.columnNames[static_cast<size_t>(c)] + L": " + unit);
            }
        }
    }
}

// A condensing boiler has a fan that pushes its flue gas: the workbooks state that push as its
// available pressure (PREVAL_, > 0) and no draught it would need (PRESS_, not above 0). Taking the
// push for a needed draught makes every chimney of such a boiler fail its pressure check.
TEST(ShippedWorkbooks, CondensingBoilersStateTheirFanPressureAsAvailablePressure)
{
    int checked = 0;
    for (const fs::path& maker : manufacturerFolders()) {
        if (!fs::exists(maker / "DbObjects.xml"))
            continue;
        for (const auto& sheet : readWorkbook(maker / "DbObjects.xml")) {
            // Sheets of boilers with their flue-gas data (a cascade sheet has none).
            const int condensing = column(*sheet, L"CONDENSING");
            if (condensing < 0 || column(*sheet, L"PRESS_MAX") < 0)
                continue;
            const int name = column(*sheet, L"NAME");
            for (int r = 0; r < sheet->rowCount; ++r) {
                if (sheet->Cell(r, condensing) != L"1")
                    continue;
                for (const wchar_t* level : {L"MIN", L"MAX"}) {
                    const std::string where =
                        WideToUtf8(maker.filename().wstring() + L"/" + sheet->Cell(r, name) + L" " + level);
                    const int press = column(*sheet, std::wstring(L"PRESS_") + level);
                    const int preval = column(*sheet, std::wstring(L"PREVAL_") + level);
                    ASSERT_GE(press, 0) << where;
                    ASSERT_GE(preval, 0) << where;
                    EXPECT_LE(std::stod(sheet->Cell(r, press)), 0.0) << where;
                    EXPECT_GT(std::stod(sheet->Cell(r, preval)), 0.0) << where;
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The quote prints the extended description beside the short one ("DESC_ADV, DESC"): it must add
// to it, not repeat it. A boiler's extended description states its full-load efficiency, read here
// from the objects workbook.
TEST(ShippedWorkbooks, ExtendedDescriptionsSayMoreThanTheShortOnes)
{
    std::map<std::wstring, std::wstring> efficiency; // boiler name -> "97.5 %"
    for (const auto& sheet : readWorkbook(kShippedData / "Manufacturers/Fumaria Nord/DbObjects.xml")) {
        const int name = column(*sheet, L"NAME");
        const int rend = column(*sheet, L"REND_MAX");
        for (int r = 0; rend >= 0 && r < sheet->rowCount; ++r) {
            wchar_t text[32];
            std::swprintf(text, 32, L"%.1f %%", std::wcstod(sheet->Cell(r, rend).c_str(), nullptr) * 100.0);
            efficiency[sheet->Cell(r, name)] = text;
        }
    }
    ASSERT_GE(efficiency.size(), 10u);
    int boilers = 0;
    for (const fs::path& maker : manufacturerFolders()) {
        if (!fs::exists(maker / "DbCatalog.xml"))
            continue;
        for (const auto& sheet : readWorkbook(maker / "DbCatalog.xml")) {
            const int name = column(*sheet, L"NAME"), desc = column(*sheet, L"DESC"), adv = column(*sheet, L"DESC_ADV");
            ASSERT_GE(adv, 0);
            for (int r = 0; r < sheet->rowCount; ++r) {
                const std::wstring d = sheet->Cell(r, desc), a = sheet->Cell(r, adv);
                const std::string where = WideToUtf8(sheet->Cell(r, name));
                EXPECT_FALSE(a.empty()) << where;
                EXPECT_EQ(a.find(d), std::wstring::npos) << where << ": repeats the short description";
                EXPECT_EQ(d.find(a), std::wstring::npos) << where;
                const auto boiler = efficiency.find(sheet->Cell(r, name));
                if (boiler != efficiency.end()) {
                    EXPECT_NE(a.find(boiler->second), std::wstring::npos) << where << " " << WideToUtf8(boiler->second);
                    ++boilers;
                }
            }
        }
    }
    EXPECT_GE(boilers, 10);
}

// The cascade's solution table shows the summed primary flow x 3.6 as m3/h, so a module's flow is
// in l/s: a module of P kW heating its primary water by 20 K moves P / (4.186 x 20) l/s.
TEST(ShippedWorkbooks, CascadeModulesStatePrimaryFlowInLitresPerSecond)
{
    int checked = 0;
    for (const auto& sheet : readWorkbook(kShippedData / "Manufacturers/Fumaria Nord/DbObjects.xml")) {
        const int power = column(*sheet, L"POWER_NOM [kW]"), flow = column(*sheet, L"QPRIMARIO");
        if (power < 0 || flow < 0)
            continue;
        for (int r = 0; r < sheet->rowCount; ++r) {
            if (sheet->Cell(r, power).empty())
                continue;
            const double kw = std::wcstod(sheet->Cell(r, power).c_str(), nullptr);
            const double expected = kw / (4.186 * 20.0);
            EXPECT_NEAR(std::wcstod(sheet->Cell(r, flow).c_str(), nullptr), expected, 0.02 * expected)
                << WideToUtf8(sheet->name + L"/" + sheet->Cell(r, 0));
            ++checked;
        }
    }
    EXPECT_GE(checked, 16);
}

// The tool on a folder of its own.
class CatalogueToolTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fs::copy(fs::path(TOVRA_FIXTURES_DIR) / "catalogue/import/program", folder.path(), fs::copy_options::recursive);
        // The tool runs from the folder as the tests' own copy, where it honours their write faults.
        testsupport::CopyProgram(TOVRA_CATALOGUE_TOOL, folder.path());
    }
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "tovra-catalogue");
        const platform::ProcessResult result =
            platform::RunProcess((folder.path() / fs::path(TOVRA_CATALOGUE_TOOL).filename()).string(), args, "", 120000);
        EXPECT_TRUE(result.started && result.finished) << result.error;
        return result.exitCode;
    }
    void write(const std::string& relative, const std::string& bytes)
    {
        std::ofstream(folder.path() / relative, std::ios::binary) << bytes;
    }
    std::string data() const { return (folder.path() / "Data").string(); }
    std::string db() const { return (folder.path() / "Data/CommonDb.db").string(); }

    cattest::TempFolder folder;
};

TEST_F(CatalogueToolTest, BuildsTheCatalogueOfAFolderAndExitsWithZero)
{
    ASSERT_EQ(run({data()}), 0);
    EXPECT_FALSE(fs::exists(db() + ".partial"));
    ASSERT_TRUE(TheCommonDb().Open(db().c_str()));
    DbResult r(&TheCommonDb());
    ASSERT_TRUE(r.QueryText(L"SELECT COUNT(DISTINCT objid) FROM objects"));
    EXPECT_EQ(r.GetValue(0), L"4");
    TheCommonDb().Close();
}

struct ToolFailure {
    const char* name;
    const char* file; // "" : nothing broken
    const char* contents;
    bool otherFolder; // run on a folder that is not named Data
    int exitCode;
    const char* failingWrites = ""; // files whose names end with it cannot be written or synced
};

class CatalogueToolFailureTest : public CatalogueToolTest, public ::testing::WithParamInterface<ToolFailure>
{
};

TEST_P(CatalogueToolFailureTest, LeavesAnEarlierCatalogueUntouched)
{
    ASSERT_EQ(run({data()}), 0);
    const std::string before = readFile(db());
    const ToolFailure& c = GetParam();
    if (*c.file)
        write(c.file, c.contents);
    ::setenv("TOVRA_TEST_FAIL_WRITES", c.failingWrites, 1);
    EXPECT_EQ(run({c.otherFolder ? (folder.path() / "Data/Manufacturers").string() : data()}), c.exitCode);
    ::unsetenv("TOVRA_TEST_FAIL_WRITES");
    EXPECT_EQ(readFile(db()), before);
    EXPECT_FALSE(fs::exists(db() + ".partial"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueToolFailureTest,
                         ::testing::ValuesIn(std::vector<ToolFailure>{
                             {"UnreadableLanguageWorkbook", "Data/DbLanguages.xml", "<Workbook", false, 1},
                             {"UnreadableManufacturerWorkbook", "Data/Manufacturers/Beta/DbCatalog.xml",
                              "not a workbook", false, 1},
                             {"FolderNotNamedData", "", "", true, 2},
                             // The disk cannot take the built catalogue (sync fails): the new one
                             // must not replace the old one.
                             {"BuiltCatalogueCannotBeSynced", "", "", false, 1, "CommonDb.db"},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// A workbook whose values cannot all be stored as they should: the build fails and says where.
struct ToolImportError {
    const char* name;
    const char* file;
    std::string contents;
    const char* place; // in standard error, after the workbook's path
};

void PrintTo(const ToolImportError& c, std::ostream* os)
{
    *os << c.name;
}

class CatalogueToolImportErrorTest : public CatalogueToolTest, public ::testing::WithParamInterface<ToolImportError>
{
  protected:
    // Runs the tool on the data folder; keeps its standard error.
    int runKeepingErrors()
    {
        const std::string errors = (folder.path() / "stderr.txt").string();
        const std::string cmd = std::string("'") + TOVRA_CATALOGUE_TOOL + "' '" + data() + "' >/dev/null 2>'" + errors + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = readFile(errors);
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string stderrText;
};

TEST_P(CatalogueToolImportErrorTest, ExitsNonZeroNamingWorkbookSheetRowAndColumn)
{
    const ToolImportError& c = GetParam();
    write(c.file, c.contents);
    EXPECT_EQ(runKeepingErrors(), 1);
    EXPECT_NE(stderrText.find((folder.path() / c.file).string() + ", sheet " + c.place), std::string::npos)
        << stderrText;
    EXPECT_FALSE(fs::exists(db()));
}

// A workbook as a spreadsheet saves it: a cell of digits is a number cell, any other a text cell.
std::string workbook(const std::string& sheet, const std::vector<std::vector<std::string>>& rows)
{
    std::string out = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"" +
                      sheet + "\"><Table>";
    for (const auto& row : rows) {
        out += "<Row>";
        for (const std::string& cell : row) {
            const bool digits = !cell.empty() && cell.find_first_not_of("0123456789") == std::string::npos;
            out += std::string("<Cell><Data ss:Type=\"") + (digits ? "Number" : "String") + "\">" + cell +
                   "</Data></Cell>";
        }
        out += "</Row>";
    }
    return out + "</Table></Worksheet></Workbook>";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueToolImportErrorTest,
    ::testing::ValuesIn(std::vector<ToolImportError>{
        {"ValueThatIsNoNumberInAKilowattColumn", "Data/Manufacturers/Acme/DbObjects.xml",
         workbook("Caldaie", {{"NAME", "POWER [kW]"}, {"Caldaia 24", "24"}, {"Caldaia 35", "trentacinque"}}),
         "'Caldaie', row 3, column 2 'POWER [kW]'"},
        {"UnitThatIsNotInTheUnitsWorkbook", "Data/Manufacturers/Acme/DbObjects.xml",
         workbook("Caldaie", {{"NAME", "POWER [cavalli]"}, {"Caldaia 24", "24"}}),
         "'Caldaie', row 2, column 2 'POWER [cavalli]'"},
        {"PropertyTitledTwice", "Data/Manufacturers/Acme/DbCatalog.xml",
         workbook("Listino", {{"NAME", "PRICE", "Price"}, {"A", "1", "2"}}), "'Listino', row 1, column 3 'Price'"},
        {"TitleIndexOfAMillion", "Data/Manufacturers/Acme/DbElements.xml",
         "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"E\"><Table><Row>"
         "<Cell><Data>NAME</Data></Cell><Cell ss:Index=\"1000000\"><Data>X</Data></Cell></Row></Table></Worksheet>"
         "</Workbook>",
         "'E', row 1, column 1000000"},
        {"UnitsTitleTwice", "Data/DbUnits.xml", workbook("units", {{"name", "scale", "Name"}, {"m", "1", "x"}}),
         "'units', row 1, column 3 'Name'"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueToolTest, WrongCommandLinesExitWithTwo)
{
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"--bogus", data()}), 2);
    EXPECT_EQ(run({(folder.path() / "missing/Data").string()}), 2);
}

} // namespace
