#pragma once
// The fluid library: fluids, the laws that give their properties, and for each law its formulas
// with their parameters or its data series. It is read from the first sheet of the workbook
// "DbFluid.xml" into the five tables fluidLib_fluid, fluidLib_law, fluidLib_formula,
// fluidLib_parameter and fluidLib_serie, which are dropped and rebuilt on every import. No other
// part of the program reads them.
//
// Identities: a fluid by its code, a law by its code within the fluid, a formula by fluid, law,
// state and formula code, a parameter by formula and name, a series by its code within the law.
// Rows that repeat a known fluid, law or formula only add what is new. Values are sent to SQLite as
// bound parameters, so a text with an apostrophe is stored as it is.

#include "catalogue/CommonDb.h"

#include <array>
#include <string>

// One record of the fluid sheet: one text per recognised column (exact, case-sensitive titles).
struct FluidLibRow {
    enum Field {
        FLUID_CODE,
        FLUID_NAME,
        STRUCTURAL_FORMULA,
        FLUID_DESCRIPTION,
        FLUID_NOTE,
        LAW_CODE,
        LAW_NAME,
        LAW_DESCRIPTION,
        LAW_UNIT_NAME,
        FORMULA_CODE,
        FORMULA,
        FORMULA_REFERENCE,
        FORMULA_TYPE,
        FORMULA_OUTRANGE_BEHAVIOUR,
        FORMULA_IMP_ESP,
        STATE,
        PARAMETER_NAME,
        PARAMETER_MAX_VAL,
        PARAMETER_MIN_VAL,
        PARAMETER_DESCRIPTION,
        PARAMETER_INDEX,
        PARAMETER_DEFAULT_VAL,
        PARAMETER_IND_DIP_VAR,
        PARAMETER_UNIT_NAME,
        SERIE_CODE,
        SERIE_INTERPOLATION,
        SERIE_OUTRANGE_BEHAVIOUR,
        SERIE_REFERENCE,
        SERIE_POINT_COORDINATE,
        SERIE_UNIT_NAME,
        FieldCount
    };

    // The column title of a field ("FLUID_CODE" ...).
    static const wchar_t* ColumnName(int field);
    // The field of a column title, or -1 for a column the library does not read.
    static int FieldOfColumn(const std::wstring& title);

    std::array<std::wstring, FieldCount> fields;
    const std::wstring& operator[](Field f) const { return fields[f]; }
};

// The five tables in creation order.
extern const wchar_t* const kFluidTables[5];

// Imports the fluid workbook at path (logs "Importazione del file '%s'." first): drops and
// recreates the five tables with their indexes, then processes every data row of the first sheet.
// True when every row was processed. False when the workbook cannot be read or has no sheet, or
// when a parameter list is not a list in parentheses (the rows before it stay stored). A row whose
// statement fails is logged and skipped; the import goes on with the next row.
bool ImportFluid(CommonDb& db, const std::wstring& path);
