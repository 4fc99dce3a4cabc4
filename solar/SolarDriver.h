#pragma once
// The solar calculation driver: a solar sub-project's collectors, tanks, exchangers, loads and
// building are turned into one calculation case per collector model; for each case the collector
// field and the tanks are sized by repeated runs of the solar solver until the renewable fractions
// asked for are met, and the best run is stored in the case's result map.

#include "calc/drivers/StoredResults.h"

#include <string>

class SolarDoc;
struct RunContext;
class Vars;

// The whole calculation (module bit MODULE_SOLAR, batch switch "/c "). True when every case was
// calculated; false on an early stop (a hot-water load without a building, no collector model,
// the hydraulic stage not reached) or when any case failed; a failed case carries
// CALC_DRIVER_ERROR (the cause) in its result project entry.
bool CalcoloSolar(SolarDoc* sub, const RunContext& context);

// Collectors of the call: the collector list's size while the sub-project holds collector objects,
// else 1 (the default collector set).
int GetCollectorCount(const SolarDoc& sub);
// The catalogue query of the collectors (see the .cpp).
std::wstring GetCollectorQuery(SolarDoc& sub);

// What a tank serves: "ACS", "RIS" or "ACS+RIS", from its SOLAR_TYPE, the number of tanks, of
// single-use tanks, of hot-water loads and of heating loads times heated buildings.
std::wstring GetUsoAccumulo(const std::wstring& tankType, unsigned nTank, unsigned nTankS, unsigned nLoadAcs,
                            unsigned nRis);

// The solar plants' rules of what their calculation stores (Discipline::storedResults): the
// solver's results of the case (each a year and its twelve months, IsStoredMonthlySeries) and what
// the run works out for the items of each kind are numbers: the collector field's area plAc, each
// circuit's flow and pressure drops (mArr, dPArrCirc), each pipe's section, velocity and friction
// (velocityDiam, dPArrPipe ...), the fluid's properties, content and pressures with the expansion
// vessel, the circulation unit's total and residual head (dPArrTOT, dPArrRES).
PhysicalFault SolarStoredResultFault(const StoredValue& stored);

// Registers the solar plant's discipline: type "solar", calculated by "/c ", priced by "/p ". Called at start-up.
void RegisterSolarDriver();
