// Speed of the catalogue layer on catalogue-sized data: copying a workbook sheet into a
// temporary table row by row, reading a whole table back as text, building filter clauses,
// evaluating a formula, and the check every start makes of the shipped catalogue.

#include "catalogue/CatalogueFile.h"
#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/FilterSql.h"
#include "core/Globals.h"
#include "core/Formula.h"
#include "core/Vars.h"

#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

namespace
{

// A sheet of rows x 6 texts, as a manufacturer's workbook gives them.
Worksheets makeSheet(int rows)
{
    auto sheet = std::make_unique<XmlWorksheet>();
    sheet->name = L"Objects";
    sheet->columnNames = {L"NAME", L"CODE", L"POWER [kW]", L"D", L"TYPE", L"NOTE"};
    sheet->columnCount = 6;
    sheet->rowCount = rows;
    for (int r = 0; r < rows; ++r) {
        sheet->cells.insert(sheet->cells.end(),
                            {L"Item " + std::to_wstring(r), L"C" + std::to_wstring(r * 7), std::to_wstring(10 + r % 90),
                             std::to_wstring(80 + (r % 5) * 20), L"GAS", L"a text\\nwith a line break"});
    }
    Worksheets sheets;
    sheets.push_back(std::move(sheet));
    return sheets;
}

void BM_ImportWorksheets(benchmark::State& state)
{
    DbConnection db;
    db.Open(":memory:");
    const Worksheets sheets = makeSheet(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportWorksheets(db, sheets));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportWorksheets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

void BM_QueryWholeTable(benchmark::State& state)
{
    DbConnection db;
    db.Open(":memory:");
    ImportWorksheets(db, makeSheet(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        DbResult result(&db);
        benchmark::DoNotOptimize(result.QueryText(L"SELECT * FROM temp_objects"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryWholeTable)->Arg(10000)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

void BM_BuildConditionQuery(benchmark::State& state)
{
    InitFilterOperators();
    Vars vars;
    vars.Set(L"MINPOWER", L"24");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BuildConditionQuery(L"(POWER>=MINPOWER;TYPE=GAS;D BETWEEN 80 AND 120;NAME LIKE %Item%)", &vars));
}
BENCHMARK(BM_BuildConditionQuery)->Apply(benchspread::Spread);

void BM_EvaluateFormula(benchmark::State& state)
{
    Vars vars;
    vars.Set(L"POWER", L"24.5");
    vars.Set(L"TYPE", L"GAS");
    const std::wstring formula = ReplaceQuotedNames(L"if(TYPE == \"GAS\" AND POWER > 20, rint(POWER * 1.1), 0)");
    for (auto _ : state) {
        FormulaParser parser;
        DefineParserConstants(vars, parser);
        parser.SetFormula(formula);
        benchmark::DoNotOptimize(parser.Eval());
    }
}
BENCHMARK(BM_EvaluateFormula)->Apply(benchspread::Spread);

// The check of the catalogue file every start makes before it reads the catalogue (its header,
// then SQLite's quick check of every page and the language table), on the shipped catalogue
// (3.4 MB) opened read-only as an unattended run opens it. Target: well under the 0.2 s a flue
// calculation run takes as a whole (about 10 ms).
void BM_CheckShippedCatalogue(benchmark::State& state)
{
    const std::string path = std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Data/CommonDb.db";
    BatchMode = true; // read-only
    for (auto _ : state) {
        DbConnection db;
        if (!db.Open(path.c_str())) {
            state.SkipWithError("no shipped catalogue");
            return;
        }
        CatalogueFault fault = CheckCatalogueHeader(path);
        benchmark::DoNotOptimize(CheckCatalogueIntegrity(db, fault));
        if (fault.kind != CatalogueFault::None) {
            state.SkipWithError("the shipped catalogue does not pass its check");
            return;
        }
    }
}
BENCHMARK(BM_CheckShippedCatalogue)->Unit(benchmark::kMillisecond)->Apply(benchspread::Spread);

} // namespace
