#pragma once
// The figures of an equation plant's results as the designer reads them: one row per quantity with
// its yearly value and its twelve months, in the unit and with the decimals the result table
// prints (energies in kWh, shares in per cent, the heat pump's COP). The unattended run's result
// table and the results window show the same rows from this one table.

#include "core/Vars.h"

#include <string>
#include <vector>

struct EquationResultRow {
    const wchar_t* label;       // the row's caption
    const wchar_t* yearly;      // the yearly variable of the case
    const wchar_t* monthlyBase; // the month m variable is monthlyBase + "_" + m (m = 0 for January)
    float factor;               // stored value x factor = the printed value
    int decimals;               // decimals printed
    const wchar_t* key;         // the figures' own names (see WriteEquationFigures)
};

// The rows in the order the result table prints them (the heat pump's COP twice, under heating
// and under cooling).
const std::vector<EquationResultRow>& EquationResultRows();

// A row's value as printed: the stored number (0 when missing or not a number) x factor, "%.*f".
std::wstring EquationFigure(const Vars& results, const std::wstring& name, float factor, int decimals);

// Writes the figures of every row into the case's results, once per key: key + "Y" the yearly
// figure and key + "A" ... key + "L" the months, each as printed; key + "_graph" the monthly curve
// as (month number, figure) pairs, month 1 to 12. Reading never adds a variable.
void WriteEquationFigures(Vars& results);
// The same through index, an index of results (the caller's, when it has one).
void WriteEquationFigures(Vars& results, VarsIndex& index);
