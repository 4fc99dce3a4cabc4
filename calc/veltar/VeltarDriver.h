#pragma once
// The air-duct calculation of a Veltar sub-project: a micro-perforated duct (TUBAZIONE) in a room
// (AMBIENTE) fed by an air-handling unit (UTA). One duct solver per case, calculated for heating
// ("RISC") and/or cooling ("RAFF"); the results of both go into the case's result set as named
// values and chart series. With automatic bands and a second unit that states the pressure it
// provides (DP_<type>), the velocity factor K_VEL_F_MAX is corrected pass by pass until the duct's
// static pressure matches it.

#include "calc/drivers/StoredResults.h"

#include <memory>
#include <string>
#include <vector>

class CSolverVeltar;
class SolarDoc;
struct RunContext;

// Passes of the pressure matching before the case fails.
constexpr int kVeltarMaxMatchingPasses = 30;

// One decision of the pressure matching after a pass that gave the duct's static pressure Pc for
// the required pressure Pr (both Pa, means over the calculation types), with the factor K used.
class VeltarPressureMatching
{
  public:
    enum Outcome {
        Accept,       // within 5 % of Pr: this pass's results
        StopThis,     // overshoot (or K <= 0): this pass's results
        StopPrevious, // overshoot further from Pr than the pass before: that pass's results
        NextPass,     // run again with K() (the bands laid out again)
        Fail,         // no pressure to match, or no match within kVeltarMaxMatchingPasses; Why()
    };
    explicit VeltarPressureMatching(float K) : m_K(K) {}
    Outcome Step(float Pc, float Pr);
    float K() const { return m_K; }
    int Direction() const { return m_direction; }
    int Passes() const { return m_pass; }
    const std::wstring& Why() const { return m_why; }
    // The same for the designer, in the program's language ("" when the pressure to match is none).
    const std::wstring& Message() const { return m_message; }

  private:
    float m_K;
    float m_P0 = 0.0f;
    int m_direction = 0;
    int m_pass = 0;
    std::wstring m_why;
    std::wstring m_message;
};

// Calculates every case and stores its result set as key 0 of the case's result map. A case that
// cannot be calculated (impossible duct data, a calculation type that is not one of the codes
// 10034/10035/10036, pressure matching without a pressure or without a match within the pass
// limit) stores only "CALC_DRIVER_ERROR" with the reason and, where the designer can be told,
// "CALC_DRIVER_MESSAGE" with it in the program's language; warnings of a calculated case go into
// "CALC_DRIVER_WARNINGS". False without a duct, a room or a unit (nothing touched), or when a case
// failed; true when every case was calculated.
bool CalcoloVeltar(SolarDoc* sub, const RunContext& context);

// The sub-project's solvers (one per case of the last run; empty before any run).
std::vector<std::unique_ptr<CSolverVeltar>>& VeltarSolvers(SolarDoc& sub);
// Deletes every solver of the sub-project. Returns true.
bool DeleteVeltarSolvers(SolarDoc* sub);

// The calculation type of a duct sub-project: "tipo_calcolo" of the first placed object whose
// GROUP is "AMBIENTE" (its catalogue item over its design object; "" without one). Read without
// adding the name. VeltarCaseCalcType: the same as case c calculated it (its result or input entry
// of the room first; "" for a case that does not exist).
std::wstring VeltarCalcType(const SolarDoc& sub);
std::wstring VeltarCaseCalcType(SolarDoc& sub, int c);
// The type is the code of its language text, compared as a code (never with the translated text,
// which changes with the language): heating for 10035 and 10034, cooling for 10036 and 10034.
bool VeltarHeating(const std::wstring& calcType);
bool VeltarCooling(const std::wstring& calcType);

// Registers the air ducts' discipline: type "veltar", calculated in the windows, priced by "/pm".
// The air ducts' rules of what their calculation stores (Discipline::storedResults): each side's
// figures of the case (RISC_..., RAFF_...: pressures, velocities, the holes' bands, the charts'
// extremes) are numbers; the charts' series (.._graph) are lists.
PhysicalFault VeltarStoredResultFault(const StoredValue& stored);

void RegisterVeltarDriver();
