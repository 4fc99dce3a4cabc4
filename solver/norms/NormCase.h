#pragma once
// The skeleton of one load case that the four norm calculations share. NormCase holds the run
// settings and the order of a case (prepare, iterate, results, finish) with the pass loop, its
// convergence test and its trace line. ChimneyCase adds the chimney with a compensation opening at
// its foot and an air duct beside or around it; SingleApplianceCase the arrangement where the
// last appliance of each floor joins that chimney through its own connecting pipe. Each norm keeps
// in its own file what only it does, through the virtual steps below.

#include "solver/norms/LowestOutput.h"
#include "solver/norms/NormShared.h"
#include "solver/norms/NormStep.h"
#include "solver/norms/Verifications.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/SegmentCalculation.h"
#include "solver/physics/StartState.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace dravix
{

// Appliance category that takes its air from outside through its own air pipe.
constexpr int kApplianceRoomSealed = 5;

// The outside pressure of a norm (Pa) at altitude z (m) from the gas constant of air (J/kg K) and
// the air temperature (K); answers 0 or negative with its messages in list.
using OutsidePressureFunction = int (*)(MessageList& list, float& pressure, float z, float airGasConstant,
                                        float airTemperature);

// What the run hands a norm's case: the state, the case (0-based), the report and trace files
// (either may be null), the two tolerances and the relaxation weight that holds where the norm's
// own rule gives none.
struct CaseArgs {
    CalcState& state;
    int caseIndex;
    std::FILE* report;
    std::FILE* trace;
    float structuresTolerance;
    float pressureTolerance;
    float fallbackWeight;
};

class NormCase
{
  public:
    virtual ~NormCase() = default;
    NormCase(const NormCase&) = delete;
    NormCase& operator=(const NormCase&) = delete;

    // Calculates the case: prepare, iterate until the pass change settles, results, finish.
    // Answers 0 or the negative answer of the step that failed.
    int Run();

    // The last pass's change stayed within the pressure tolerance (false before Run and when the
    // iteration stopped at its pass limit unsettled).
    bool Settled() const { return m_ran && converged(); }
    // Passes the iteration ran, the final ones included.
    int Passes() const { return m_passes; }

  protected:
    // Tolerances of 0 count as 0.01. weight is the relaxation weight of the flow the norm iterates;
    // passLimit the most passes before the case is given up as not converged.
    NormCase(const CaseArgs& args, float weight, int passLimit);

    virtual int prepare() = 0;
    // One pass over every element; record is 1 in the final passes, when the elements record their
    // messages. change (Pa) is the value whose size decides whether the case has settled.
    virtual int pass(int record, int iteration, float& change) = 0;
    virtual int results() = 0;
    // Closes the case after its results (answer 0 or negative) and answers the case's answer. By
    // default a generic air duct gets its own section back, whether or not the results succeeded.
    virtual int finish(int answer);

    // The change of the last pass stayed within the pressure tolerance and the flows the norm
    // iterates have settled too.
    bool converged() const { return std::fabs(m_change) <= m_pressureTolerance && flowsSettled(); }
    // Whether the flows a norm solves beside the pressures moved little enough in the last pass
    // for the case to end; a norm whose flows follow from the pressures alone answers true.
    virtual bool flowsSettled() const { return true; }

    MessageList& list() { return m_steps.List(); }
    int generators(int f) const;
    int level(int f, int g) const { return LevelOf(m_s, m_case, f, g); }

    // CalcSegment of duct with partner's pair values when pair, and the cooling multiplier. A
    // pass that records nothing and fails is calculated once more with messages on, so the
    // report names the reason.
    int calcSegment(DuctRecord& duct, const DuctRecord& partner, bool pair, float multiplier, int record);
    // The segment step of the norm; by default calcSegment with multiplier 1.
    virtual int segment(DuctRecord& duct, const DuctRecord& partner, bool coaxial, int record);

    // Two streams mixed into duct: its composition by a mole balance, its flow as their sum and its
    // inlet temperature by an enthalpy balance, each balance's messages under label (floor,
    // generator). Stream 1 has composition1, flow1 (kg/s) and temperature1 (K), stream 2 likewise.
    int mixStreams(DuctRecord& duct, const Composition& composition1, float flow1, float temperature1,
                   const Composition& composition2, float flow2, float temperature2, int record, const wchar_t* label,
                   int floor, int generator = 0);

    // Species data and the outside air from the norm's outside pressure; messages under "Esterno".
    int prepareSite(OutsidePressureFunction outsidePressure, float airGasConstant);
    // The start state of the case from the base segment; messages under "Strutture".
    int startState();
    // The combustion air (kg/s) the room of floor takes through its ventilation opening, and the
    // room pressure (Pa) of that flow; without an opening or air density the pressure stays as it was.
    void storeRoomAir(int floor, float total);
    // Every duct of floors 0..m_floors in ducts that is the generic outer duct of a coaxial pair
    // gets its own section back for the next case.
    void restoreGenericSections(std::array<DuctRecord, kFloorSlots>& ducts);

    CalcState& m_s;
    int m_case;
    std::FILE* m_trace;
    NormSteps m_steps;
    float m_structuresTolerance;
    float m_pressureTolerance;
    float m_weight;
    int m_floors;
    SpeciesData m_species;
    SiteRecord m_site;

  private:
    int iterate();

    int m_passLimit;
    float m_change = 0.0f;
    int m_passes = 0;
    bool m_ran = false;
};

// A case that ended without settling or with a result that is not a finite number: every verified
// record of the case gets the verdict 0, the error report gets the case's own message row and the
// library log says which case, after how many passes and why. routine names the norm's calculation.
// atLowestOutput marks the calculation of the temperature case at the appliances' lowest output.
void FailUnsettledCase(CalcState& state, int caseIndex, std::FILE* report, const wchar_t* routine, int passes,
                       bool settled, bool atLowestOutput = false);

// The labels under which a chimney pass reports its base steps.
struct ChimneyLabels {
    const wchar_t* baseSegment; // the base segment
    const wchar_t* opening;     // the air through the compensation opening
    const wchar_t* baseAir;     // the base air duct
};

// A chimney with a compensation opening at its foot and an air duct beside or around it.
class ChimneyCase : public NormCase
{
  protected:
    ChimneyCase(const CaseArgs& args, float weight, int passLimit, const ChimneyLabels& labels);

    // The base, the sweep up, the sweep down, the base flow through the compensation opening and
    // the base air duct; change is the change of the base inlet pressure over the sweep down.
    int pass(int record, int iteration, float& change) override;

    virtual int sweepUp(int record, int iteration) = 0;
    virtual int sweepDown(int record) = 0;
    // Runs after the base flow of a pass is relaxed, before the base air duct.
    virtual int afterBaseFlow(int record) { return 0; }
    virtual int prepareGenerator(int i, int g) = 0;

    // The air duct segments of the floors (those of element kind air), from the top down: each
    // carries the combustion air of the air pipes of its floor and the floors below, enters at the
    // temperature the segment above hands down (the outside air at the top) and is calculated
    // like any segment, so its draught and friction enter the pressure balance.
    int airDuctSweep(int record);

    // The base segment takes the section of segment 1 (and the air duct around it its annulus).
    int prepareBase();
    // The sections of every floor's chimney segment and air duct, then its generators; the annulus
    // of a coaxial air duct reports under annularLabel.
    int prepareFloors(const wchar_t* annularLabel);
    // The site by the norm's outside pressure with the gas constant of air 288, the base, the floors
    // (prepareFloors with annularLabel) and the start state.
    int prepareChimney(OutsidePressureFunction outsidePressure, const wchar_t* annularLabel);
    // The sections of generator g's connecting pipe on floor i: its air pipe first when the
    // appliance is room-sealed, then its flue pipe.
    int connectingPipeGeometry(int i, int g);

  private:
    ChimneyLabels m_labels;
};

// That chimney where the last appliance of each floor joins its segment through one connecting
// pipe; the outside pressure is the norm's, with the gas constant of air 288.
class SingleApplianceCase : public ChimneyCase
{
  protected:
    // The base flow relaxes by the weight of the base opening (BaseRelaxationWeight).
    SingleApplianceCase(const CaseArgs& args, int passLimit, OutsidePressureFunction outsidePressure);

    int prepare() override;
    int prepareGenerator(int i, int g) override;
    // One pass up the chimney: at each floor with appliances the mixing into its segment
    // (mixIntoSegment), then joinFloor.
    int sweepUp(int record, int iteration) override;
    int sweepDown(int record) override;
    int results() override;

    // The junction losses of chimney segment i where the pipe of the floor's appliance n joins it,
    // and that pipe (pipeOfFloor) with its entry into the chimney.
    virtual int joinFloor(int i, int n, int record) = 0;

    // The inlet pressures of the pipes of floor f's appliance n in the sweep down.
    virtual void pipeInletPressures(int f, int n) = 0;
    // The pressure checks of generator g of floor f (n appliances): VERPRESS, VERPRESG, VERPRCDF.
    virtual void pressureChecks(int f, int g, int n, VerificationRecord& press, VerificationRecord& pressG,
                                VerificationRecord& pressCdf) = 0;
    // The friction loss of the elements becomes their loss pressure change in the results.
    virtual void storeLosses();

    // Flow, composition and temperature of chimney segment i from the segment below and the pipe
    // of appliance n, then the segment itself; its inlet pressures start from 0.
    int mixIntoSegment(int i, int n, int record);
    // The connecting pipe of appliance n of floor i in the sweep up, with the air temperature it
    // hands to a coaxial air pipe.
    int pipeOfFloor(int i, int n, int record);
    // The pressure change of the combustion air entering the air pipe of floor f's appliance n by
    // its velocity change: from the air duct segment above the floor, from still outside air on
    // the top floor (VelocityChange with the pipe's flow safety coefficient).
    float airPipeVelocityChange(int f, int n) const;

  private:
    const DuctRecord& airPipeOfFloor(int f) const;

    OutsidePressureFunction m_outsidePressure;
};

// How one calculation of a case ended.
struct CaseOutcome {
    int answer = 0;
    bool unsettled = false; // did not settle, or a verified value is not finite
    bool settled = false;
    int passes = 0;
};

template <class Case>
CaseOutcome CalculateCase(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace,
                          float structuresTolerance, float pressureTolerance, float fallbackWeight)
{
    Case run(CaseArgs{state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight});
    CaseOutcome outcome;
    outcome.answer = run.Run();
    outcome.settled = run.Settled();
    outcome.passes = run.Passes();
    outcome.unsettled = outcome.answer >= 0 && (!outcome.settled || !CaseResultsFinite(state, caseIndex));
    return outcome;
}

// Calculates case caseIndex (0-based) with a norm's Case class, built from the run's arguments.
// Answers -1 for a case index out of range, else the answer of the case; every verified record
// of a failed case gets the verdict 0. A case that did not settle within its pass limit, or whose
// verified values or limits are not all finite, answers 0 with every verified record failed
// (FailUnsettledCase): no check of an unsettled iterate is taken for a pass.
// With lowestOutputToo, the temperature case (kTemperatureCaseIndex) whose appliances' lowest
// output differs from the nominal one is calculated first at the lowest output (without a trace),
// then at the nominal one; the worse temperature check decides (CombineTemperatureChecks), and
// either calculation failing or not settling fails the whole case.
template <class Case>
int RunNormCase(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                float pressureTolerance, float fallbackWeight, const wchar_t* routine, bool lowestOutputToo = false)
{
    if (caseIndex < 0 || caseIndex >= kMaxCases)
        return -1;
    const bool twoLoads =
        lowestOutputToo && caseIndex == kTemperatureCaseIndex && LowestOutputDiffers(state, caseIndex);
    CaseOutcome lowest;
    std::vector<VerificationRecord> atLowest;
    if (twoLoads) {
        const std::vector<int> saved = LowerFullLoads(state, caseIndex);
        lowest = CalculateCase<Case>(state, caseIndex, report, nullptr, structuresTolerance, pressureTolerance,
                                     fallbackWeight);
        atLowest = TemperatureRecords(state, caseIndex);
        RestoreLoads(state, caseIndex, saved);
        if (lowest.answer < 0) {
            FailCase(state, caseIndex);
            return lowest.answer;
        }
    }
    const CaseOutcome nominal =
        CalculateCase<Case>(state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight);
    // The records of a failed case would still hold the previous case's verdicts.
    if (nominal.answer < 0) {
        FailCase(state, caseIndex);
        return nominal.answer;
    }
    if (twoLoads)
        CombineTemperatureChecks(state, caseIndex, atLowest, routine);
    if (lowest.unsettled)
        FailUnsettledCase(state, caseIndex, report, routine, lowest.passes, lowest.settled, true);
    else if (nominal.unsettled)
        FailUnsettledCase(state, caseIndex, report, routine, nominal.passes, nominal.settled);
    return nominal.answer;
}

} // namespace dravix
