#pragma once
// What the reports of the simulation and equation sub-projects show, taken from a case's results:
// the equation plant's yearly and monthly energy balance and its monthly chart, the simulation's
// results with their final values and checks.

#include <string>

class Vars;

// The equation plant's balance in kWh (its results hold Wh): EQ_<KEY> the year's figure and
// EQ_<KEY>_<m> the month's (m = 1 .. 12) for KEY HEATING, COOLING, HOTWATER, DEMAND, SOLAR,
// HEATPUMP, BOILER, RENEWABLE, ELECTRIC; EQ_SHARE(_<m>) the renewable share and EQ_COP(_<m>) the
// heat pump's COP as the results give them; EQ_MONTH_<m> the month's name in the program's
// language. With a folder, the monthly chart of demand, solar, heat pump, boiler and renewable
// energy is drawn as a metafile there and set in pictures as the picture GRAPH_EQ (RTF). False,
// nothing set, when the results hold no equation balance (no "EnRichTotAA").
bool AddEquationReportVars(const Vars& results, Vars& out, Vars& pictures, const std::wstring& chartFolder);

// The simulation's results, one numbered row each in name order of the results: SIM_NAME_<k> (its
// alias, else its name), SIM_UNIT_<k>, SIM_VALUE_<k> (the final value in its unit) and
// SIM_CHECK_<k> (the verdict against the result's limits in words with the value's condition, "-"
// for a result without limits); SIM_RESULTS the number of rows. False when the results hold no
// simulated series.
bool AddSimulationReportVars(const Vars& results, Vars& out);
