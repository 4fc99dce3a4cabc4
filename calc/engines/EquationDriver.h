#pragma once
// The equation-plant calculation: a building heated (optionally cooled) by a heat pump with a
// back-up heater, solar collectors, a store and a hot-water load, calculated month by month by the
// equation engine on input files made from the two templates, followed by the energy balances.
// One calculation case. Reached by the batch switch "/ce".

#include "calc/drivers/StoredResults.h"

class SolarDoc;
struct RunContext;

// True when the twelve months ran and the case was stored. False when an item group is missing
// (nothing touched), a template cannot be loaded, a climate list is short, or a month fails
// (its file cannot be written, the engine is missing, fails or runs out of time, its results
// cannot be read, its climate profile is undefined): the case is then stored with the project's
// variables and the reason in CALC_DRIVER_ERROR, without any month's results. The months' engines
// run side by side: the reason is the first failing month's in month order, but the files of the
// months after it (up to a month whose file could not be made) are written and run too.
bool CalcoloEquation(SolarDoc* sub, const RunContext& context);

// The equation plants' rules of what their calculation stores (Discipline::storedResults): the
// engine's state of a run that gave results (Status 1), its steps and days (counts), its heater's
// peak, unmet cooling and store loss (numbers, HeaterUndersized 1 or 0), every figure of the
// plant's balance (the energies, shares and COPs of the year ..AA, of each month ..MM_<m> and
// its day ..GG_<m>, the months' shares Perc.._<m>) and of its table (a year and its twelve
// months, IsStoredMonthlySeries) numbers, and the engine's curves as EngineCurveStoredFault reads
// them.
PhysicalFault EquationStoredResultFault(const StoredValue& stored);

// Registers the equation plants' discipline: type "equation", calculated by "/ce" and in the windows,
// priced by "/pe".
void RegisterEquationDriver();
