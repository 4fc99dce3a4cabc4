#include "solver/norms/En13384_1.h"

#include "solver/norms/NormCase.h"
#include "solver/norms/NormShared.h"
#include "solver/norms/NormStep.h"
#include "solver/norms/NormWork.h"
#include "solver/norms/Verifications.h"
#include "solver/physics/DuctFlow.h"
#include "solver/physics/GasProperties.h"
#include "solver/physics/StartState.h"

#include <algorithm>
#include <cmath>

namespace dravix
{

namespace
{

// One case: the chimney of the shared skeleton with the outside pressure, the junction losses and
// the pressure balances of this norm.
class Case : public SingleApplianceCase
{
  public:
    explicit Case(const CaseArgs& args) : SingleApplianceCase(args, kEN13384_1PassLimit, AtmosphericPressureEN) {}

  private:
    // The junction of the combining flows at the branch angle of the segment's junction class,
    // the velocity at the appliance's outlet, then the floor's connecting pipe.
    int joinFloor(int i, int n, int record) override
    {
        DuctRecord& chimney = m_s.CondottoFumi[i];
        DuctRecord& flue = m_s.CanaleFumo[i][n];
        const GeneratorRecord& gen = m_s.generators[i][n];

        float zetaA = 0.0f;
        float zetaB = 0.0f;
        int answer = 0;
        if (chimney.junctionClass == 2 || chimney.junctionClass == 3) {
            const float angle = chimney.junctionClass == 2 ? 45.0f : 90.0f;
            answer = JunctionLossCombining(zetaA, zetaB, flue.m, chimney.m, std::min(flue.innerArea, chimney.innerArea),
                                           chimney.innerArea, angle);
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;
        }
        StoreJunctionLosses(chimney, zetaA, zetaB);
        // Loss B (the passage side) goes to the chimney segment's friction.
        chimney.frictionPressureLoss += JunctionLossB(chimney);

        // Velocity at the appliance's outlet, from its flue spigot when it has one.
        float outletVelocity = 0.0f;
        const float outletArea =
            gen.fluePipeDiameter > 0.0f ? kPi * gen.fluePipeDiameter * gen.fluePipeDiameter / 4.0f : flue.innerArea;
        answer = FlowVelocity(list(), outletVelocity, record, flue.m, flue.density, outletArea, {0.0f, 1000.0f});
        if (m_steps.Done(answer, L"Canale fumo", i, n) < 0)
            return answer;

        answer = pipeOfFloor(i, n, record);
        if (answer < 0)
            return answer;

        // Acceleration from the appliance's outlet into the pipe.
        const float wp = flue.meanVelocity;
        const float acceleration = flue.density * (wp * wp - outletVelocity * outletVelocity) *
                                   (wp > outletVelocity ? FlowSafety(flue) / 2.0f : 0.5f);
        flue.frictionPressureLoss += acceleration;
        return 0;
    }

    void pipeInletPressures(int f, int n) override
    {
        const DuctRecord& chimney = m_s.CondottoFumi[f];
        DuctRecord& flue = m_s.CanaleFumo[f][n];
        DuctRecord& air = m_s.CanaleAria[f][n];
        const float D = VelocityChange(chimney, flue, FlowSafety(flue));
        InletPressure(flue) = flue.draught - flue.frictionPressureLoss - D;

        const float E = airPipeVelocityChange(f, n);
        // The air flows in through the pipe: its draught, friction and velocity change are all
        // losses of the air side, as in the air duct (the pipe's pressure is relative to the
        // outside air, negative below it).
        InletPressure(air) = -air.draught - air.frictionPressureLoss - E;
    }

    // The draught at the floor against what the appliance and the room need, in either pressure
    // mode; the limits of the chimney and of the pipe in the positive-pressure mode.
    void pressureChecks(int i, int g, int n, VerificationRecord& press, VerificationRecord& pressG,
                        VerificationRecord& pressCdf) override
    {
        const bool positive = m_s.pressureMode == 1;
        const DuctRecord& chimney = m_s.CondottoFumi[i];
        const DuctRecord& airSegment = m_s.CondottoAria[i];
        const DuctRecord& flue = m_s.CanaleFumo[i][n];
        const DuctRecord& air = m_s.CanaleAria[i][n];
        const float airPressure = m_s.ventilation[i].airPressure;
        const float available = m_s.generators[i][n].availablePressure[level(i, n)];

        const float p = InletPressure(chimney) + InletPressure(airSegment);
        if (!converged())
            press.value = kNotConvergedPressure;
        else
            press.value = positive ? -p : p;
        // The air pipe's losses (a pressure below the outside air) add to what the draught must
        // cover, or take from what the fan may spend on the chimney; an appliance without an air
        // pipe has none.
        if (!positive)
            press.lower = airPressure - InletPressure(flue) - InletPressure(air) + std::max(available, 0.0f);
        else
            press.upper = InletPressure(flue) + InletPressure(air) - airPressure - available;

        // The terms of the balance as a reader checks it: the chimney's pressure is its draught less
        // its resistance (the air duct around it counted as resistance), the limit the appliance's
        // figure with the pipes and the room on the side they act on.
        float draught = 0.0f;
        for (int f = i; f <= m_floors; ++f)
            draught += m_s.CondottoFumi[f].draught;
        press.balance.present = true;
        press.balance.draught = draught;
        press.balance.chimneyResistance = draught - p;
        press.balance.pipeResistance = -InletPressure(flue);
        press.balance.airResistance = -InletPressure(air);
        press.balance.roomPressure = airPressure;
        press.balance.appliance = positive ? -available : std::max(available, 0.0f);

        if (!positive) {
            pressG.lower = airPressure;
            pressG.value = InletPressure(chimney);
        } else {
            pressG.upper = chimney.pressureLimit;
            pressG.value = -InletPressure(chimney);
            pressCdf.upper = flue.pressureLimit;
            pressCdf.value = -InletPressure(chimney) - InletPressure(flue);
        }
    }

    // The sweep and the checks take the connecting pipe's own pressure change (its draught less its
    // losses, whose negative is P_FV); the pipe's result is the pressure at its inlet, relative to
    // the outside air as every element's and every method's: the chimney's pressure where the pipe
    // joins it plus that change.
    int results() override
    {
        const int answer = SingleApplianceCase::results();
        if (answer < 0)
            return answer;
        for (int f = 1; f <= m_floors; ++f)
            if (const int n = generators(f); n > 0)
                InletPressure(m_s.CanaleFumo[f][n]) += InletPressure(m_s.CondottoFumi[f]);
        return answer;
    }

    // Only the chimney, its air duct and the floors' pipes get their loss pressure change here;
    // the collector and secondary records keep what they hold.
    void storeLosses() override
    {
        for (int f = 0; f <= m_floors; ++f) {
            for (DuctRecord* d : {&m_s.CondottoFumi[f], &m_s.CondottoAria[f]})
                d->lossPressureChange = d->frictionPressureLoss;
            for (int g = 1; g <= generators(f) && f > 0; ++g)
                for (DuctRecord* d : {&m_s.CanaleFumo[f][g], &m_s.CanaleAria[f][g]})
                    d->lossPressureChange = d->frictionPressureLoss;
        }
    }
};

} // namespace

float BaseRelaxationWeight(float area, float fallback)
{
    if (area == 0.0f)
        return 0.5f;
    if (area > 0.0f && area < 0.01f)
        return 0.5f + 45.0f * area;
    if (area >= 0.01f)
        return 0.95f;
    return fallback;
}

int CalcEN13384_1(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                  float pressureTolerance, float fallbackWeight)
{
    return RunNormCase<Case>(state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight,
                             L"CalcEN13384_1", true);
}

} // namespace dravix
