// Speed of the full catalogue build: CommonDb::Import of the repository's Data/ folder into a new
// database file, as a first start builds it. Reports the rows written per second over every table
// of the built catalogue.

#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Reimport.h"
#include "core/Globals.h"
#include "core/Strings.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace
{

// Rows of every table of the catalogue.
long long countRows(CommonDb& db)
{
    DbResult tables(&db);
    if (!tables.QueryText(L"SELECT name FROM sqlite_master WHERE type='table'"))
        return 0;
    long long rows = 0;
    for (int t = 0; t < tables.rowCount; ++t) {
        DbResult n(&db);
        if (n.QueryText(L"SELECT COUNT(*) FROM " + QuoteIdentifier(tables.values[static_cast<size_t>(t)])))
            rows += std::stoll(n.GetValue(0));
    }
    return rows;
}

void BM_FullCatalogueBuild(benchmark::State& state)
{
    std::setlocale(LC_ALL, "C");
    // The program folder is the repository (the climatic data are read from its Data/); the
    // database goes to a temporary folder.
    const fs::path source = TOVRA_SOURCE_DIR;
    std::random_device rd;
    const fs::path scratch = fs::temp_directory_path() / ("tovra-bench-import-" + std::to_string(rd()));
    fs::create_directories(scratch);
    const std::string dbFile = (scratch / "CommonDb.db").string();
    AppFolder() = Utf8ToWide(source.string()) + L"/";
    LanguageCode() = L"ITA";
    BatchMode = false;

    CommonDb& db = TheCommonDb();
    long long rows = 0;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        db.Close();
        fs::remove(dbFile);
        db.Open(dbFile.c_str());
        db.currentTable = L"objects";
        state.ResumeTiming();
        int errors = 0;
        ok = Import(db, Utf8ToWide((source / "Data").string()), &errors, true, nullptr) && ok;
        state.PauseTiming();
        rows = countRows(db);
        state.ResumeTiming();
    }
    db.Close();
    fs::remove_all(scratch);
    if (!ok)
        state.SkipWithError("the catalogue build failed");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FullCatalogueBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
