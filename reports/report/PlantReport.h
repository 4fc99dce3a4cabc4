#pragma once
// What the reports of the simulation and equation sub-projects show, taken from a case's results:
// the equation plant's yearly and monthly energy balance and its monthly chart, the simulation's
// results with their final values and checks.

#include <string>

class SolarDoc;
class Vars;

// The equation plant's balance in kWh (its results hold Wh): EQ_<KEY> the year's figure and
// EQ_<KEY>_<m> the month's (m = 1 .. 12) for KEY HEATING, COOLING, HOTWATER, DEMAND, SOLAR,
// HEATPUMP, BOILER, RENEWABLE, ELECTRIC; EQ_SHARE(_<m>) the renewable share and EQ_COP(_<m>) the
// heat pump's COP as the results give them; EQ_MONTH_<m> the month's name in the program's
// language. With a folder, the monthly chart of demand, solar, heat pump, boiler and renewable
// energy is drawn as a metafile there and set in pictures as the picture GRAPH_EQ (RTF). False,
// nothing set, when the results hold no equation balance (no "EnRichTotAA").
bool AddEquationReportVars(const Vars& results, Vars& out, Vars& pictures, const std::wstring& chartFolder);

// The collector loop's fluid of an equation plant as its verdict judges it, from the fluid's and the
// building's values in the case (merged over the items' own): EQ_FLUID its name as it is filled
// (the fraction the calculation used), EQ_GLYCOL its glycol share in per cent, EQ_FREEZING its
// freezing point and EQ_DESIGN_TEMP the design outdoor temperature of the building's town, in
// degrees Celsius with one decimal ("-" when not known).
void AddPlantFluidReportVars(const Vars& fluid, const Vars& building, Vars& out);

// The simulation's results, one numbered row per curve in name order of the results (the time,
// the axis of every curve, left out): SIM_NAME_<k> (its caption, a placed item's curve with the
// item's name and number, as the results window titles it), SIM_UNIT_<k> ("-" without one),
// SIM_VALUE_<k> (the final value with one decimal, as the window shows it) and SIM_CHECK_<k>
// ("Verificato", the window's sentence of the limit it broke, "-" for a result without limits);
// SIM_RESULTS the number of rows; SIM_PERIOD_START, SIM_PERIOD_STOP, SIM_PERIOD_STEP (seconds) and
// SIM_PERIOD_HOURS, the simulated period the project's solver parameters give. False when the
// results hold no simulated series.
bool AddSimulationReportVars(const SolarDoc& sub, const Vars& results, Vars& out);
