#pragma once
// The simulation driver of the "sim", "plant" and "equation" sub-projects started from the results
// dialog (module bit MODULE_SIM): one case, the model file written for the simulation engine, the
// engine's results read back, per-item copies, the output limits checked and the project's output
// formula table evaluated.

#include "calc/drivers/StoredResults.h"

class SolarDoc;
struct RunContext;

// True when the case was calculated and stored. False when the sub-project has no placed items
// (nothing touched), or when the model cannot be written or saved, the engine is missing, fails or
// runs out of time, or its results cannot be read or report a failure: the case is then stored with
// the project's variables and the reason in CALC_DRIVER_ERROR.
bool CalculateSimulation(SolarDoc* sub, const RunContext& context);

// The simulations' rules of what their calculation stores (Discipline::storedResults): the
// engine's state of a run that gave results (Status 1) and its curves as EngineCurveStoredFault
// reads them (their last values, extremes and states).
PhysicalFault SimStoredResultFault(const StoredValue& stored);

// Registers the simulations' discipline: types "sim" and "plant", calculated in the windows only.
void RegisterSimDriver();

// The name of the model file in the program folder.
extern const wchar_t* const kSimModelName; // "ExportPrj_Sim-0"
