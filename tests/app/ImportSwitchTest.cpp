// The start-up import switches run as a process on a copy of the built program: what they store,
// and that an import error fails the run naming where it lies and keeps the catalogue.

#include "core/Strings.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace {

class ImportSwitch : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::CopyProgram(TOVRA3D_EXE, program.path());
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data", program.path() / "Data", fs::copy_options::recursive);
        fs::remove(program.path() / "Data" / "CommonDb.db.log");
    }

    int run(const std::string& args, const std::string& failing = "")
    {
        const std::string env = failing.empty() ? "" : "TOVRA_TEST_FAIL_WRITES='" + failing + "' ";
        const std::string cmd = "cd '" + program.path().string() + "' && " + env + "./Tovra3D " + args + " 2> '" +
                                (program.path() / "stderr.txt").string() + "'";
        const int rc = std::system(cmd.c_str());
        stderrText = TempAppFolder::read(program.path() / "stderr.txt");
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }

    // The one value of a query on the program's catalogue ("" when there is none).
    std::string scalar(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        std::string value;
        if (sqlite3_open_v2((program.path() / "Data/CommonDb.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
                sqlite3_column_text(st, 0))
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return value;
    }

    std::string itemValue(const std::string& name, const std::string& property) const
    {
        return scalar("SELECT v.varvalue FROM objects v JOIN objects n ON n.objid=v.objid WHERE n.varname='NAME' AND "
                      "n.varvalue='" + name + "' AND v.varname='" + property + "'");
    }

    TempAppFolder program;
    std::string stderrText;
};

}  // namespace

TEST_F(ImportSwitch, ManufacturersReimportStoresPowersInWattsLikeTheFullBuild)
{
    // The shipped workbook gives AUREA 24 B as 24 kW (column POWER_NOM [kW]); power is held in W.
    ASSERT_EQ(itemValue("AUREA 24 B", "POWER_NOM"), "24000");
    EXPECT_EQ(run("/importManufacturers"), 0) << stderrText;
    EXPECT_EQ(itemValue("AUREA 24 B", "POWER_NOM"), "24000");
    EXPECT_EQ(itemValue("MODULA 35", "POWER_MIN"), "7000");
}

TEST_F(ImportSwitch, ValueThatCannotBeConvertedFailsNamingItsPlaceAndKeepsTheCatalogue)
{
    const fs::path workbook = program.path() / "Data/Manufacturers/Zeta/DbObjects.xml";
    program.write("Data/Manufacturers/Zeta/DbObjects.xml",
                  "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Caldaie\">"
                  "<Table><Row><Cell><Data>NAME</Data></Cell><Cell><Data>POWER_NOM [kW]</Data></Cell></Row>"
                  "<Row><Cell><Data>Z 24</Data></Cell><Cell><Data>24</Data></Cell></Row>"
                  "<Row><Cell><Data>Z 30</Data></Cell><Cell><Data>30 kW</Data></Cell></Row></Table></Worksheet>"
                  "</Workbook>");
    EXPECT_EQ(run("/importManufacturers"), 1);
    EXPECT_NE(stderrText.find(workbook.string() + ", sheet 'Caldaie', row 3, column 2 'POWER_NOM [kW]'"),
              std::string::npos)
        << stderrText;
    EXPECT_EQ(itemValue("AUREA 24 B", "POWER_NOM"), "24000");
    EXPECT_EQ(itemValue("Z 24", "POWER_NOM"), "");  // nothing of the failed import stays
}

TEST_F(ImportSwitch, UnitsWorkbookWithARepeatedTitleFailsNamingIt)
{
    const std::string units = "SELECT COUNT(*) FROM units";
    const std::string before = scalar(units);
    program.write("Data/DbUnits.xml",
                  "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"units\">"
                  "<Table><Row><Cell><Data>name</Data></Cell><Cell><Data>scale</Data></Cell><Cell><Data>bias</Data>"
                  "</Cell><Cell><Data>SCALE</Data></Cell></Row><Row><Cell><Data>m</Data></Cell></Row></Table>"
                  "</Worksheet></Workbook>");
    EXPECT_EQ(run("/importUnits"), 1);
    EXPECT_NE(stderrText.find("DbUnits.xml, sheet 'units', row 1, column 4 'SCALE'"), std::string::npos)
        << stderrText;
    EXPECT_EQ(scalar(units), before);
}

TEST_F(ImportSwitch, TownsWorkbookWithATownTwiceFailsNamingItsRow)
{
    const std::string towns = "SELECT COUNT(*) FROM towns";
    const std::string before = scalar(towns);
    const std::string row = "<Row><Cell><Data>Italia</Data></Cell><Cell><Data>Piemonte</Data></Cell><Cell><Data>TO</Data>"
                            "</Cell><Cell><Data>Torino</Data></Cell><Cell><Data>45.07</Data></Cell><Cell><Data>7.69</Data></Cell>"
                            "</Row>";
    program.write("Data/DbTowns.xml",
                  "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"towns\">"
                  "<Table><Row><Cell><Data>state</Data></Cell><Cell><Data>region</Data></Cell><Cell><Data>country</Data>"
                  "</Cell><Cell><Data>town</Data></Cell><Cell><Data>latitude</Data></Cell><Cell><Data>longitude</Data>"
                  "</Cell></Row>" +
                      row + row + "</Table></Worksheet></Workbook>");
    EXPECT_EQ(run("/importTowns"), 1);
    EXPECT_NE(stderrText.find("DbTowns.xml, sheet 'towns', row 3 : the town cannot be stored"), std::string::npos)
        << stderrText;
    EXPECT_EQ(scalar(towns), before);
}

// Every re-import promises its backup: when CommonDb.bak cannot be made (a full disk, a read-only
// installation), nothing is imported and the catalogue stays byte for byte as it was. The units'
// and the climatic data's re-imports went on to compact the catalogue (VACUUM) after saying that
// nothing was imported, rewriting it.
TEST_F(ImportSwitch, BackupThatCannotBeMadeFailsBeforeAnyChange)
{
    const fs::path catalogue = program.path() / "Data/CommonDb.db";
    const std::string before = TempAppFolder::read(catalogue);
    for (const char* importSwitch : {"/importManufacturers", "/importUnits", "/importTowns", "/importClimaticData"}) {
        SCOPED_TRACE(importSwitch);
        EXPECT_EQ(run(importSwitch, "CommonDb.bak"), 1);
        EXPECT_NE(stderrText.find("CommonDb.bak"), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find("nothing was imported"), std::string::npos) << stderrText;
        EXPECT_EQ(stderrText.find("compacted"), std::string::npos) << stderrText;
        EXPECT_TRUE(TempAppFolder::read(catalogue) == before) << "the catalogue was rewritten";
        EXPECT_FALSE(fs::exists(program.path() / "Data/CommonDb.bak"));
    }
}

// A re-import killed at any moment (its tables set aside, a transaction half written) leaves a
// catalogue that the next unattended run, which reads it only, puts back and works with.
TEST_F(ImportSwitch, KilledImportLeavesTheNextUnattendedRunWorking)
{
    const fs::path built(TOVRA_BUILT_PROGRAM_DIR);
    if (fs::exists(built / "TOVRAPLU.INI"))
        fs::copy_file(built / "TOVRAPLU.INI", program.path() / "TOVRAPLU.INI");
    fs::create_directories(program.path() / "Projects");
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra", program.path() / "Projects/Plant.tovra");
    const fs::path catalogue = program.path() / "Data/CommonDb.db";
    const std::string whole = TempAppFolder::read(catalogue);
    const std::string items = scalar("SELECT count(*) FROM objects");
    // How long a whole re-import takes on this machine: the kills are spread over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run("/importManufacturers"), 0) << stderrText;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (int k = 1; k <= 6; ++k) {
        std::error_code ec;
        fs::remove(program.path() / "Data/CommonDb.db-journal", ec);
        fs::remove(program.path() / "Data/CommonDb.bak", ec);
        program.write("Data/CommonDb.db", whole);
        const std::string kill = "cd '" + program.path().string() + "' && { ./Tovra3D /importManufacturers & p=$!; sleep " +
                                 std::to_string(seconds * k / 7) + "; kill -9 $p; wait $p; } > /dev/null 2>&1";
        std::system(kill.c_str());
        EXPECT_EQ(run("/cc Projects/Plant.tovra"), 0) << "killed after " << k << "/7 of an import: " << stderrText;
        EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'reimport%'"), "0") << k;
        EXPECT_EQ(scalar("SELECT count(*) FROM objects"), items) << k;
    }
}

// A manufacturer's workbook of more cells than a workbook may have (4,200,000 in 113 MB, above the
// bound of 4,000,000): parsed whole before its cells were counted it took tens of seconds and
// gigabytes, then said only that the workbook cannot be read. It is refused as the bound is
// passed, naming the bound and where, in a few hundred MB, and the catalogue stays. The memory is
// the measure: read whole first, the workbook's tree alone passes it many times over, whatever the
// machine's load, where a time would also measure the load.
TEST_F(ImportSwitch, WorkbookBeyondItsCellsIsRefusedAsTheBoundIsPassed)
{
    std::string workbook = "<?xml version=\"1.0\"?>\n<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
                           "<Worksheet ss:Name=\"Caldaie\"><Table>";
    std::string row = "<Row>";
    for (int c = 0; c < 4000; ++c)
        row += "<Cell><Data>1</Data></Cell>";
    row += "</Row>\n";
    workbook.reserve(1050 * row.size() + 100);
    for (int r = 0; r < 1050; ++r) // 1050 rows x 4000 cells = 4,200,000
        workbook += row;
    workbook += "</Table></Worksheet></Workbook>";
    program.write("Data/Manufacturers/Zeta/DbObjects.xml", workbook);
    workbook.clear();
    workbook.shrink_to_fit();

    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string errors = (program.path() / "stderr.txt").string();
        if (::chdir(program.path().c_str()) != 0 || !std::freopen(errors.c_str(), "w", stderr))
            ::_exit(120);
        ::execl("./Tovra3D", "./Tovra3D", "/importManufacturers", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    stderrText = TempAppFolder::read(program.path() / "stderr.txt");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << stderrText;
    // 4,000,001 cells: row 1001 (1000 rows of 4000), its first cell.
    EXPECT_NE(stderrText.find("DbObjects.xml, sheet 'Caldaie', row 1001, column 1 : the workbook holds more than "
                              "4000000 cells, the most a workbook may have"),
              std::string::npos)
        << stderrText;
    EXPECT_LT(usage.ru_maxrss / 1024, 512) << "MB";
    EXPECT_EQ(itemValue("AUREA 24 B", "POWER_NOM"), "24000");
}
