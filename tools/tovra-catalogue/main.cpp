// tovra-catalogue: builds the catalogue database from a data folder, as the program's first start
// does, but with no window (an unattended run of the program opens the catalogue read-only and
// cannot build it). Used by the build, CI and packaging.
//
//   tovra-catalogue [--language CODE] <data folder> [<database file>]
//
// The data folder is a program's "Data" folder (any case); its parent is taken as the program
// folder, where the climatic-data workbook "Data/DbClimaticData.xml" is read. The database
// defaults to <data folder>/CommonDb.db. It is built afresh beside its final name and moved there
// only when the build succeeded, so a failed build leaves no half-built catalogue and an existing
// one untouched. The run's log is <database>.log.
//
// Exit status: 0 when the catalogue was built without errors (every manufacturer workbook
// imported whole, every value of a column with a unit converted, every connection list usable); 1
// when the build failed, with the workbook, sheet, row and column of each import error on standard
// error; 2 for a wrong command line.

#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Reimport.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/RunFolder.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "platform/Platform.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: tovra-catalogue [--language CODE] <data folder> [<database file>]\n");
    return 2;
}

long long count(CommonDb& db, const std::wstring& sql)
{
    DbResult r(&db);
    if (!r.QueryText(sql) || r.rowCount == 0)
        return 0;
    return std::stoll(r.GetValue(0));
}

// The report of what was built: rows per table, items per item table and manufacturer.
long long report(CommonDb& db)
{
    static const wchar_t* const tables[] = {L"language",
                                            L"units",
                                            L"unitsystems",
                                            L"towns",
                                            L"solar_climaticdata",
                                            L"fluidLib_fluid",
                                            L"fluidLib_law",
                                            L"fluidLib_formula",
                                            L"fluidLib_parameter",
                                            L"fluidLib_serie",
                                            L"objects",
                                            L"catalog",
                                            L"elements",
                                            L"solar_connections",
                                            L"solar_tree",
                                            L"element_tree"};
    long long rows = 0;
    std::printf("%-22s %10s\n", "table", "rows");
    for (const wchar_t* table : tables) {
        if (!TableExistsNoCase(db, table))
            continue;
        const long long n = count(db, std::wstring(L"SELECT COUNT(*) FROM ") + table);
        rows += n;
        std::printf("%-22s %10lld\n", WideToUtf8(table).c_str(), n);
    }
    for (const wchar_t* table : {L"objects", L"catalog", L"elements"}) {
        if (!db.TableExists(table))
            continue;
        DbResult r(&db);
        if (!r.QueryText(std::wstring(L"SELECT varvalue, COUNT(DISTINCT objid) FROM ") + table +
                         L" WHERE varname='MANUFACTURER' GROUP BY varvalue ORDER BY varvalue"))
            continue;
        for (int row = 0; row < r.rowCount; ++row)
            std::printf("items %-9s %-20s %6s\n", WideToUtf8(table).c_str(),
                        WideToUtf8(r.values[static_cast<size_t>(row * 2)]).c_str(),
                        WideToUtf8(r.values[static_cast<size_t>(row * 2 + 1)]).c_str());
    }
    return rows;
}

// The error lines of the log, for a reader of the build output.
void printLogErrors(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::string line;
    int shown = 0;
    while (std::getline(in, line) && shown < 40) {
        if (line.find("ERROR") != std::string::npos) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::fprintf(stderr, "  %s\n", line.c_str());
            ++shown;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    // The process tests' write faults, as the program's: in a build's program folder only.
    TakeTestWriteFaultsFromEnvironment();
    std::wstring language = L"ITA";
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--language" && i + 1 < argc)
            language = ToUpper(Utf8ToWide(argv[++i]));
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2)
        return usage();

    std::error_code ec;
    const fs::path dataFolder = fs::absolute(positional[0], ec).lexically_normal();
    if (ec || !fs::is_directory(dataFolder, ec)) {
        std::fprintf(stderr, "tovra-catalogue: %s is not a folder\n", positional[0].c_str());
        return 2;
    }
    fs::path folderPath = dataFolder;
    if (!folderPath.has_filename())
        folderPath = folderPath.parent_path();
    if (!EqualsNoCase(Utf8ToWide(folderPath.filename().string()), L"data")) {
        std::fprintf(stderr, "tovra-catalogue: the data folder must be a program's \"Data\" folder: %s\n",
                     folderPath.string().c_str());
        return 2;
    }
    const fs::path database =
        positional.size() > 1 ? fs::absolute(positional[1], ec).lexically_normal() : folderPath / "CommonDb.db";
    const fs::path partial = database.string() + ".partial";
    const fs::path logPath = database.string() + ".log";
    fs::create_directories(database.parent_path(), ec);

    // A program folder of its own: the parent of the data folder; an interactive-like run (the
    // catalogue is opened for writing) whose messages go to standard error.
    AppFolder() = Utf8ToWide(folderPath.parent_path().string()) + L"/";
    BatchMode = false;
    LanguageCode() = language;
    HeadlessUi ui;
    ui.echoToStderr = true;
    SetUi(&ui);
    fs::remove(logPath, ec);
    OpenLogFileNamed(Utf8ToWide(logPath.string()));

    fs::remove(partial, ec);
    CommonDb& db = TheCommonDb();
    db.currentTable = L"objects";
    if (!db.Open(partial.string().c_str())) {
        std::fprintf(stderr, "tovra-catalogue: cannot create %s\n", partial.string().c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    int errorCount = 0;
    bool built = Import(db, Utf8ToWide(folderPath.string()), &errorCount, true, nullptr);
    // The element classification the assembly generation reads: a first build leaves it to the
    // first generation, which an unattended run (read-only catalogue) cannot make.
    if (built) {
        built = CreateElementClassTable(db);
        db.currentTable = L"objects";
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    long long rows = 0;
    if (built)
        rows = report(db);
    db.Close();
    CloseLogFile();
    SetUi(nullptr);

    if (!built || errorCount > 0) {
        fs::remove(partial, ec);
        std::fprintf(stderr,
                     "tovra-catalogue: the catalogue could not be built from %s (%s, %d item error(s)); log: %s\n",
                     folderPath.string().c_str(), built ? "built with errors" : "import failed", errorCount,
                     logPath.string().c_str());
        // The import's own errors name the workbook, sheet, row and column; without them the log's
        // ERROR lines say what failed.
        if (ImportErrorLines().empty())
            printLogErrors(logPath);
        for (const std::wstring& line : ImportErrorLines())
            std::fprintf(stderr, "  %s\n", WideToUtf8(line).c_str());
        return 1;
    }
    // Synced before it replaces the old catalogue, and the rename synced: a power cut leaves the
    // old catalogue or the whole new one.
    std::string why;
    if (!platform::DurableRename(partial.string(), database.string(), why)) {
        fs::remove(partial, ec);
        std::fprintf(stderr, "tovra-catalogue: cannot write %s (%s)\n", database.string().c_str(), why.c_str());
        return 1;
    }
    std::printf("built %s from %s: %lld rows in %lld ms\n", database.string().c_str(), folderPath.string().c_str(),
                rows, static_cast<long long>(ms));
    return 0;
}
