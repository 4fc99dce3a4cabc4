#pragma once
// The key figures of one calculated flue case, as the results window's summary row and the
// unattended solution table ("solutionList_pyrx" of "/cc") both show them: one reading of the
// results for both, so the two never print different figures under the same heading.

#include <string>

class SolarDoc;
class Vars;

struct FlueCaseSummary {
    bool calculated = false;   // the case has results (a case holding the driver's reason has none)
    std::wstring verdict;      // VER_GLOBALE: "SI" when every check of the case passed
    bool pressurised = false;  // VER_INPRESSIONE "SI": the system runs above the outside air pressure
    const Vars* firstFloorChimney = nullptr; // the results of the (last) chimney object of floor 1
    const Vars* topChimney = nullptr;        // ... of the top floor (NUM_PIANI)
    const Vars* pipe = nullptr;              // the first connecting pipe (a single one, else a coaxial one)
    // "Verifica della pressione": the pressure check of load case 1 and the first appliance as the
    // calculation wrote it ("5.2<(108.0)"); empty when the case does not make that check.
    std::wstring pressureCheck;
    // "Velocità [m/s]": the mean velocity in the top chimney at load case 1; 0 without one.
    double velocity = 0.0;
    // "Temperatura di uscita [°C]": the flue gas leaving the top chimney at load case 1; 0 without one.
    double outletTemperature = 0.0;
};

// The summary of case c (0-based) of sub; calculated is false, and nothing else is filled, when the
// case has no results or was not calculated (CALC_DRIVER_ERROR).
FlueCaseSummary SummariseFlueCase(SolarDoc& sub, int c);

// The NAME of an element's results; empty without them.
std::wstring FlueElementName(const Vars* results);
