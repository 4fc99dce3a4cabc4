// Speed of the full catalogue build: CommonDb::Import of the repository's Data/ folder into a new
// database file, as a first start builds it. Reports the rows written per second over every table
// of the built catalogue, and two ratios of the build's time over a bare SQLite load of the same
// rows into the same schema with the same pragmas in one transaction, with one prepared insert per
// table (measured here in the same run, right after each build): "ratio_memory" over the load into
// a database in memory (target: at most 3), "ratio" over the load into a new file.

#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Reimport.h"
#include "core/Globals.h"
#include "core/Strings.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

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

// Every table of a built catalogue: its CREATE statement and its rows (as text or NULL).
struct TableCopy {
    std::string create;
    std::string name;
    int columns = 0;
    std::vector<std::vector<std::pair<bool, std::string>>> rows; // (is null, text)
};

std::vector<TableCopy> readTables(const std::string& file, std::vector<std::string>& indexes)
{
    std::vector<TableCopy> tables;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        if (type == "index") {
            indexes.push_back(sql);
            continue;
        }
        if (type != "table")
            continue;
        TableCopy t;
        t.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        t.create = sql;
        tables.push_back(t);
    }
    sqlite3_finalize(st);
    for (TableCopy& t : tables) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t.name + "\"").c_str(), -1, &rows, nullptr);
        t.columns = sqlite3_column_count(rows);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::vector<std::pair<bool, std::string>> row;
            for (int c = 0; c < t.columns; ++c) {
                const unsigned char* text = sqlite3_column_text(rows, c);
                row.emplace_back(text == nullptr, text ? reinterpret_cast<const char*>(text) : "");
            }
            t.rows.push_back(std::move(row));
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return tables;
}

// Seconds to write the tables into a new file (":memory:": a database in memory) the bare way.
double bareLoad(const std::string& file, const std::vector<TableCopy>& tables, const std::vector<std::string>& indexes)
{
    if (file != ":memory:")
        std::filesystem::remove(file);
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA locking_mode=NORMAL; PRAGMA temp_store = MEMORY; BEGIN", nullptr,
                 nullptr, nullptr);
    for (const TableCopy& t : tables) {
        sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr);
        std::string insert = "INSERT INTO \"" + t.name + "\" VALUES (";
        for (int c = 0; c < t.columns; ++c)
            insert += c ? ",?" : "?";
        insert += ")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
        for (const auto& row : t.rows) {
            for (int c = 0; c < t.columns; ++c) {
                const auto& [isNull, text] = row[static_cast<size_t>(c)];
                if (isNull)
                    sqlite3_bind_null(st, c + 1);
                else
                    sqlite3_bind_text(st, c + 1, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    for (const std::string& index : indexes)
        sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    double buildSeconds = 0, bareSeconds = 0, memorySeconds = 0;
    std::vector<std::string> indexes;
    std::vector<TableCopy> tables;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        state.PauseTiming();
        db.Close();
        fs::remove(dbFile);
        db.Open(dbFile.c_str());
        db.currentTable = L"objects";
        state.ResumeTiming();
        int errors = 0;
        ok = Import(db, Utf8ToWide((source / "Data").string()), &errors, true, nullptr) && ok;
        state.PauseTiming();
        buildSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows = countRows(db);
        // The reference, right after each build so that both see the same load of the machine:
        // the rows of the catalogue built first, loaded the bare way.
        if (tables.empty())
            tables = readTables(dbFile, indexes);
        bareSeconds += bareLoad((scratch / "bare.db").string(), tables, indexes);
        memorySeconds += bareLoad(":memory:", tables, indexes);
        state.ResumeTiming();
    }
    db.Close();
    state.counters["ratio"] = bareSeconds > 0 ? buildSeconds / bareSeconds : 0.0;
    state.counters["ratio_memory"] = memorySeconds > 0 ? buildSeconds / memorySeconds : 0.0;
    fs::remove_all(scratch);
    if (!ok)
        state.SkipWithError("the catalogue build failed");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_FullCatalogueBuild)->Unit(benchmark::kMillisecond)->Iterations(10)->Apply(benchspread::Spread);
