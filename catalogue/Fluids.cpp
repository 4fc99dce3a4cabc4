/*
 * Rebuilds the fluid tables from a flat sheet in which one row can carry a fluid, a law, a
 * formula, its parameters and a series together. A row is worked from the top down: the id found
 * or created for the law is needed to store a formula or series, and the formula's id to store
 * parameters, so the order of the blocks in the row loop matters. Sheet columns are matched to
 * record fields by title, so their order in the workbook is free. The lookups and inserts share
 * one connection, and a failing one rolls back whatever transaction it left open before the next
 * statement runs.
 */
#include "catalogue/Fluids.h"

#include "catalogue/SpreadsheetReader.h"
#include "core/ListText.h"
#include "core/Log.h"

#include <vector>

namespace
{

// Indexed by FluidLibRow::Field, so the titles must stand in the order of the enum. A field added
// there without a title here leaves a null pointer at the end, which FieldOfColumn would then
// compare with.
const wchar_t* const kColumnNames[FluidLibRow::FieldCount] = {
    L"FLUID_CODE",
    L"FLUID_NAME",
    L"STRUCTURAL_FORMULA",
    L"FLUID_DESCRIPTION",
    L"FLUID_NOTE",
    L"LAW_CODE",
    L"LAW_NAME",
    L"LAW_DESCRIPTION",
    L"LAW_UNIT_NAME",
    L"FORMULA_CODE",
    L"FORMULA",
    L"FORMULA_REFERENCE",
    L"FORMULA_TYPE",
    L"FORMULA_OUTRANGE_BEHAVIOUR",
    L"FORMULA_IMP_ESP",
    L"STATE",
    L"PARAMETER_NAME",
    L"PARAMETER_MAX_VAL",
    L"PARAMETER_MIN_VAL",
    L"PARAMETER_DESCRIPTION",
    L"PARAMETER_INDEX",
    L"PARAMETER_DEFAULT_VAL",
    L"PARAMETER_IND_DIP_VAR",
    L"PARAMETER_UNIT_NAME",
    L"SERIE_CODE",
    L"SERIE_INTERPOLATION",
    L"SERIE_OUTRANGE_BEHAVIOUR",
    L"SERIE_REFERENCE",
    L"SERIE_POINT_COORDINATE",
    L"SERIE_UNIT_NAME",
};

// The table statements keep the library's declared columns, including the FOREIGN KEY clauses that
// name columns the referenced tables do not have: foreign keys stay off on the connection, so the
// clauses are inert and the declared schema is the one other tools expect.
const wchar_t* const kCreateStatements[5][2] = {
    {L"CREATE TABLE IF NOT EXISTS fluidLib_fluid (id_fluid INTEGER PRIMARY KEY NOT NULL, fluid_code TEXT NOT NULL, "
     L"name TEXT NOT NULL, structural_formula TEXT, description TEXT, note TEXT)",
     L"CREATE INDEX IF NOT EXISTS index_fluidLib_fluid ON fluidLib_fluid (fluid_code)"},
    {L"CREATE TABLE IF NOT EXISTS fluidLib_law (id_law INTEGER PRIMARY KEY NOT NULL, law_code TEXT NOT NULL, "
     L"name TEXT NOT NULL, description TEXT, id_unit_name TEXT NOT NULL, id_fluid INTEGER NOT NULL, "
     L"FOREIGN KEY(id_fluid) REFERENCES fluidLib_fluid (fluid_id))",
     L"CREATE INDEX IF NOT EXISTS index_fluidLib_law ON fluidLib_law (law_code,name,id_fluid)"},
    {L"CREATE TABLE IF NOT EXISTS fluidLib_formula (id_formula INTEGER PRIMARY KEY NOT NULL, formula_code TEXT NOT "
     L"NULL, formula TEXT NOT NULL, formula_reference TEXT, type TEXT NOT NULL, state TEXT NOT NULL, "
     L"outrange_behaviour TEXT NOT NULL, imp_esp BOOL NOT NULL, id_law INTEGER NOT NULL, FOREIGN KEY(id_law) "
     L"REFERENCES fluidLib_law (law_id))",
     L"CREATE INDEX IF NOT EXISTS index_fluidLib_formula ON fluidLib_formula (state,formula_code)"},
    {L"CREATE TABLE IF NOT EXISTS fluidLib_parameter (id_parameter INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
     L"max_val FLOAT NOT NULL, min_val FLOAT NOT NULL, description TEXT, param_index INTEGER, default_value TEXT NOT "
     L"NULL, ind_dip_var BOOL NOT NULL, id_unit_name TEXT NOT NULL, id_formula TEXT NOT NULL, FOREIGN "
     L"KEY(id_formula) REFERENCES fluidLib_formula (formula_id))",
     L"CREATE INDEX IF NOT EXISTS index_fluidLib_parameter ON fluidLib_parameter (id_formula,param_index)"},
    {L"CREATE TABLE IF NOT EXISTS fluidLib_serie (id_serie INTEGER PRIMARY KEY NOT NULL, serie_code TEXT NOT NULL, "
     L"serie TEXT NOT NULL, id_unit_name_serie TEXT, serie_reference TEXT, outrange_behaviour TEXT NOT NULL, "
     L"interpolation TEXT NOT NULL, state TEXT NOT NULL, id_law INTEGER NOT NULL, FOREIGN KEY(id_law) REFERENCES "
     L"fluidLib_law (law_id))",
     L"CREATE INDEX IF NOT EXISTS index_fluidLib_serie ON fluidLib_serie (id_law,serie_code)"},
};

// The first column of the first row of a lookup; "" when there is no row or the query fails. A
// failed statement may leave a transaction open on the connection; it is rolled back so the next
// row starts clean.
std::wstring lookup(CommonDb& db, const std::wstring& sql, const std::vector<DbValue>& values)
{
    DbResult result(&db);
    // Callers take "" to mean "not stored yet", so a failed query also leads them on to the
    // insert.
    if (!result.QueryBound(sql, values)) {
        RollBackOpenTransaction(db);
        return std::wstring();
    }
    return result.rowCount > 0 ? result.GetValue(0) : std::wstring();
}

// ImportFluid does not use the result. For a fluid, law or formula it repeats the lookup instead,
// and a failed insert shows there as an id that is still empty.
bool run(CommonDb& db, const std::wstring& sql, const std::vector<DbValue>& values)
{
    if (db.ExecBound(sql, values))
        return true;
    RollBackOpenTransaction(db);
    return false;
}

// Guards the inserts: a row that lacks a required text adds no record at that level. Pointers are
// passed because an initializer_list cannot hold references, and strings would be copied. Only a
// zero-length text counts as missing; a blank one passes.
bool allSet(std::initializer_list<const std::wstring*> texts)
{
    for (const std::wstring* t : texts) {
        if (t->empty())
            return false;
    }
    return true;
}

} // namespace

// Must keep the order of kCreateStatements, since ImportFluid uses one index for both. With the
// first two names swapped, pass 0 would drop the laws and pass 1 would drop the fluids after their
// create statement had already run, leaving no fluid table.
const wchar_t* const kFluidTables[5] = {L"fluidLib_fluid", L"fluidLib_law", L"fluidLib_formula", L"fluidLib_parameter",
                                        L"fluidLib_serie"};

const wchar_t* FluidLibRow::ColumnName(int field)
{
    // Valid fields run from 0 to FieldCount - 1. Others give an empty text rather than a null
    // pointer, so the result can go straight into a log line.
    return field >= 0 && field < FieldCount ? kColumnNames[field] : L"";
}

int FluidLibRow::FieldOfColumn(const std::wstring& title)
{
    // The position of the title is the field number: "LAW_CODE" gives 5, while "law_code" matches
    // nothing and gives -1.
    for (int f = 0; f < FieldCount; ++f) {
        if (title == kColumnNames[f])
            return f;
    }
    return -1;
}

bool ImportFluid(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file '{}'.", path);
    Worksheets sheets;
    // Reading comes before the tables are dropped, so an unreadable workbook leaves the stored
    // fluids as they were. The empty() test also protects front() below.
    if (!XmlWorksheet::ReadWorkbook(sheets, path) || sheets.empty()) {
        WriteLogText(L"ERROR CommonDb::ImportFluid - ReadWorkbook : " + path);
        return false;
    }
    const XmlWorksheet& sheet = *sheets.front();

    // The drop is needed because CREATE TABLE IF NOT EXISTS would keep an old table with its rows.
    // SQLite drops a table's indexes with it, so the index is made again after the table.
    for (int t = 0; t < 5; ++t) {
        db.ExecText(std::wstring(L"DROP table IF EXISTS ") + kFluidTables[t]);
        db.ExecText(kCreateStatements[t][0]);
        db.ExecText(kCreateStatements[t][1]);
    }

    // Which field each column of the sheet fills (-1: not read).
    std::vector<int> fieldOfColumn(sheet.columnNames.size());
    // Worked out once for the whole sheet. If two columns have the same title, both fill the same
    // field and the one further right wins, even when its cell is empty.
    for (size_t c = 0; c < sheet.columnNames.size(); ++c)
        fieldOfColumn[c] = FluidLibRow::FieldOfColumn(sheet.columnNames[c]);

    using F = FluidLibRow;
    // Reused for all rows, yet nothing carries over: a field with a column is overwritten even by
    // an empty cell, and a field without one stays empty throughout.
    FluidLibRow row;
    // The eight parameter lists survive from row to row: an empty field keeps the list of the last
    // row that gave one.
    std::array<StringArray, 8> lists;
    std::wstring formulaId;

    for (int r = 0; r < sheet.rowCount; ++r) {
        for (size_t c = 0; c < fieldOfColumn.size(); ++c) {
            if (fieldOfColumn[c] >= 0)
                row.fields[static_cast<size_t>(fieldOfColumn[c])] = sheet.Cell(r, static_cast<int>(c));
        }
        std::wstring fluidId, lawId;

        // Fluid.
        fluidId = lookup(db, L"SELECT id_fluid FROM fluidLib_fluid WHERE fluid_code = ?", {row[F::FLUID_CODE]});
        // The first complete row of a fluid decides its name and texts; later rows with the same
        // code find the id and change nothing.
        if (fluidId.empty() && allSet({&row[F::FLUID_NAME], &row[F::FLUID_CODE]})) {
            run(db,
                L"INSERT INTO fluidLib_fluid (fluid_code, name, structural_formula, description, note) "
                L"VALUES (?,?,?,?,?)",
                {row[F::FLUID_CODE], row[F::FLUID_NAME], row[F::STRUCTURAL_FORMULA], row[F::FLUID_DESCRIPTION],
                 row[F::FLUID_NOTE]});
            // SQLite assigns id_fluid itself, as the insert leaves it out, so the new id has to be
            // read back.
            fluidId = lookup(db,
                             L"SELECT id_fluid FROM fluidLib_fluid WHERE name = ? AND fluid_code = ? AND "
                             L"structural_formula = ? AND description = ? AND note = ?",
                             {row[F::FLUID_NAME], row[F::FLUID_CODE], row[F::STRUCTURAL_FORMULA],
                              row[F::FLUID_DESCRIPTION], row[F::FLUID_NOTE]});
        }

        // Law, by its code within the fluid.
        const std::wstring lawLookup = L"SELECT L.id_law FROM fluidLib_fluid AS F JOIN fluidLib_law AS L "
                                       L"ON F.id_fluid = L.id_fluid WHERE L.law_code = ? AND F.fluid_code = ?";
        // The join on the fluid makes a law code unique only within its fluid: the same code under
        // two fluids gives two laws.
        lawId = lookup(db, lawLookup, {row[F::LAW_CODE], row[F::FLUID_CODE]});
        if (lawId.empty() && allSet({&row[F::LAW_NAME], &row[F::LAW_UNIT_NAME], &row[F::LAW_CODE]})) {
            run(db,
                L"INSERT INTO fluidLib_law (law_code, name, description, id_fluid, id_unit_name) VALUES (?,?,?,?,?)",
                {row[F::LAW_CODE], row[F::LAW_NAME], row[F::LAW_DESCRIPTION], fluidId, row[F::LAW_UNIT_NAME]});
            // If the insert failed this stays empty, and the row then stores neither a new formula
            // nor a series, because both require lawId.
            lawId = lookup(db, lawLookup, {row[F::LAW_CODE], row[F::FLUID_CODE]});
        }

        // Formula, by fluid, law, state and code.
        const std::wstring formulaLookup =
            L"SELECT FO.id_formula FROM fluidLib_fluid AS F JOIN fluidLib_law AS L ON F.id_fluid = L.id_fluid "
            L"JOIN fluidLib_formula AS FO ON L.id_law = FO.id_law WHERE F.fluid_code = ? AND L.law_code = ? "
            L"AND FO.state = ? AND FO.formula_code = ?";
        // Kept in one list because the same lookup runs before and after the insert. The order
        // follows the question marks in formulaLookup. As the state is part of the key, one
        // formula code can be stored once per state.
        const std::vector<DbValue> formulaKey = {row[F::FLUID_CODE], row[F::LAW_CODE], row[F::STATE],
                                                 row[F::FORMULA_CODE]};
        formulaId = lookup(db, formulaLookup, formulaKey);
        if (formulaId.empty() && allSet({&row[F::FORMULA_CODE], &row[F::FORMULA], &row[F::FORMULA_TYPE], &row[F::STATE],
                                         &row[F::FORMULA_OUTRANGE_BEHAVIOUR], &row[F::FORMULA_IMP_ESP], &lawId})) {
            run(db,
                L"INSERT INTO fluidLib_formula (formula_code, formula, formula_reference, type, state, "
                L"outrange_behaviour, imp_esp, id_law) VALUES (?,?,?,?,?,?,?,?)",
                {row[F::FORMULA_CODE], row[F::FORMULA], row[F::FORMULA_REFERENCE], row[F::FORMULA_TYPE], row[F::STATE],
                 row[F::FORMULA_OUTRANGE_BEHAVIOUR], row[F::FORMULA_IMP_ESP], lawId});
            formulaId = lookup(db, formulaLookup, formulaKey);
        }

        // Parameters: eight parallel lists "(a,b,...)".
        if (!row[F::PARAMETER_NAME].empty()) {
            // Relies on the eight PARAMETER_ fields being consecutive in the enum: k = 0 is the
            // names, 1 the maxima, 2 the minima, up to 7 for the units.
            for (int k = 0; k < 8; ++k) {
                const std::wstring& text = row.fields[static_cast<size_t>(F::PARAMETER_NAME + k)];
                if (text.empty())
                    continue;
                if (!SplitList(text, L",;)", false, lists[static_cast<size_t>(k)])) {
                    // r counts data rows from 0 and the titles take the sheet's first row, so r =
                    // 3 is reported as row 5.
                    WriteLog(L"ERROR CommonDb::ImportFluid - {}, row {} : '{}' is not a list",
                             F::ColumnName(F::PARAMETER_NAME + k), r + 2, text);
                    // The fluid, law and formula of this same row have been handled by now and are
                    // not undone.
                    return false;
                }
            }
            // One index j reads all eight lists, so they must have equal length. Names "(T,P)"
            // with maxima "(100)" give 2 against 1: no parameter is stored, and the row goes on to
            // its series. The lengths compared include lists kept from earlier rows.
            const size_t n = lists[0].size();
            bool same = n > 0;
            for (const StringArray& list : lists)
                same = same && list.size() == n;
            for (size_t j = 0; same && !formulaId.empty() && j < n; ++j) {
                const std::wstring& name = lists[0][j];
                DbResult found(&db);
                // The table has no unique constraint, so this query is what prevents duplicates
                // when several rows repeat a formula. If it fails, only this parameter is skipped.
                if (!found.QueryBound(L"SELECT * FROM fluidLib_parameter WHERE id_formula = ? AND name = ?",
                                      {formulaId, name})) {
                    RollBackOpenTransaction(db);
                    continue;
                }
                if (found.rowCount > 0)
                    continue;
                // The statement names id_formula before id_unit_name, which is why the unit,
                // lists[7], comes last, after formulaId.
                run(db,
                    L"INSERT INTO fluidLib_parameter (name, max_val, min_val, description, param_index, "
                    L"default_value, ind_dip_var, id_formula, id_unit_name) VALUES (?,?,?,?,?,?,?,?,?)",
                    {name, lists[1][j], lists[2][j], lists[3][j], lists[4][j], lists[5][j], lists[6][j], formulaId,
                     lists[7][j]});
            }
        }

        // Series, by its code within the law.
        DbResult serie(&db);
        if (!serie.QueryBound(L"SELECT * FROM fluidLib_serie WHERE serie_code = ? AND id_law = ?",
                              {row[F::SERIE_CODE], lawId})) {
            RollBackOpenTransaction(db);
            // The series is the last step of a row, so nothing else is lost by moving on.
            continue;
        }
        // The state is required and stored but is not part of the identity: a code already present
        // in the law is not added again for another state.
        if (serie.rowCount == 0 && allSet({&row[F::SERIE_CODE], &row[F::SERIE_POINT_COORDINATE],
                                           &row[F::SERIE_OUTRANGE_BEHAVIOUR], &row[F::STATE], &lawId})) {
            // The values follow the column order of the statement, which differs from the enum:
            // the out-of-range behaviour comes before the interpolation.
            run(db,
                L"INSERT INTO fluidLib_serie (serie_code, serie, serie_reference, outrange_behaviour, interpolation, "
                L"state, id_unit_name_serie, id_law) VALUES (?,?,?,?,?,?,?,?)",
                {row[F::SERIE_CODE], row[F::SERIE_POINT_COORDINATE], row[F::SERIE_REFERENCE],
                 row[F::SERIE_OUTRANGE_BEHAVIOUR], row[F::SERIE_INTERPOLATION], row[F::STATE], row[F::SERIE_UNIT_NAME],
                 lawId});
        }
    }
    // Also reached when single inserts failed; once the sheet has been read, only a malformed
    // parameter list makes the import return false.
    return true;
}
