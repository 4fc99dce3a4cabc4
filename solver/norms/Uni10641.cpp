#include "solver/norms/Uni10641.h"

#include "solver/norms/En13384_1.h"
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

constexpr float kReferenceTemperature = 273.15f;
constexpr int kApplianceRoomSealed = 5;
constexpr int kElementKindAir = 2;

// The whole calculation of one case; members keep what the steps share.
class Case
{
  public:
    Case(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
         float pressureTolerance, float fallbackWeight)
        : m_s(state), m_case(caseIndex), m_trace(trace), m_steps(state, report),
          m_structuresTolerance(structuresTolerance == 0.0f ? 0.01f : structuresTolerance),
          m_pressureTolerance(pressureTolerance == 0.0f ? 0.01f : pressureTolerance),
          m_weight(BaseRelaxationWeight(state.baseArea, fallbackWeight)),
          m_floors(std::clamp(state.floorCount, 0, kMaxFloors))
    {
    }

    int Run()
    {
        int answer = prepare();
        if (answer < 0)
            return answer;
        answer = iterate();
        if (answer < 0)
            return answer;
        answer = results();
        restoreGenericAirSections();
        return answer < 0 ? answer : 0;
    }

  private:
    MessageList& list() { return m_steps.List(); }
    int generators(int f) const { return std::clamp(m_s.generatorCount[f], 0, kMaxGenerators); }

    int segment(DuctRecord& duct, const DuctRecord& partner, bool coaxial, int record)
    {
        PairStream pair = PairOf(partner, coaxial);
        const int answer = CalcSegment(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                                       m_species.specificHeat, pair, m_site.airDensity, 1.0f, record, list());
        // A pass that records nothing and fails would end the case without a reason in the
        // report: the failing element is calculated once more with messages on.
        if (answer < 0 && record == 0) {
            pair = PairOf(partner, coaxial);
            CalcSegment(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                        m_species.specificHeat, pair, m_site.airDensity, 1.0f, 1, list());
        }
        return answer;
    }

    int prepare()
    {
        // 1. Property data of the four species.
        m_steps.Done(0, L"Inizializzazione Comburente");
        m_species = SpeciesDataOf(m_s);

        // 2. Outside air.
        float outsidePressure = 0.0f;
        // The UNI outside pressure, with the gas constant of air 288.
        int answer = AtmosphericPressureUNI(list(), outsidePressure, m_s.altitude, 288.0f, m_s.airTemperature);
        if (m_steps.Done(answer, L"Esterno") < 0)
            return answer;
        m_site = SiteFromState(m_s, outsidePressure);

        // 3. The base segment takes the section of segment 1.
        DuctRecord& base = m_s.CondottoFumi[0];
        if (m_floors >= 1) {
            const DuctRecord& first = m_s.CondottoFumi[1];
            base.exposure = first.exposure;
            CopySectionData(base, first);
        }
        answer = SectionGeometry(base, list());
        if (m_steps.Done(answer, L"Condotto compensaz.") < 0)
            return answer;
        if (IsCoaxial(base)) {
            answer = AnnularSection(m_s.CondottoAria[0], list(), base);
            if (m_steps.Done(answer, L"Cond. comp. aria") < 0)
                return answer;
        }

        // 4. Geometry and the appliances, floor by floor.
        for (int i = 1; i <= m_floors; ++i) {
            DuctRecord& segment = m_s.CondottoFumi[i];
            answer = SectionGeometry(segment, list());
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;
            answer = SectionGeometry(m_s.CondottoAria[i], list());
            if (m_steps.Done(answer, L"Condotto aria", i) < 0)
                return answer;
            if (IsCoaxial(segment)) {
                answer = AnnularSection(m_s.CondottoAria[i], list(), segment);
                if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                    return answer;
            }
            for (int g = 1; g <= generators(i); ++g) {
                answer = prepareGenerator(i, g);
                if (answer < 0)
                    return answer;
            }
        }

        // 5. Start state of the case.
        answer = CalcJunctionNetwork(m_s.method, m_s, base, m_site, m_case, m_structuresTolerance, list());
        LastSite() = m_site;
        if (m_steps.Done(answer, L"Strutture") < 0)
            return answer;

        // 6. First pass over the connecting pipes.
        for (int i = 1; i <= m_floors; ++i) {
            for (int g = 1; g <= generators(i); ++g) {
                DuctRecord& flue = m_s.CanaleFumo[i][g];
                DuctRecord& air = m_s.CanaleAria[i][g];
                if (air.elementKind == kElementKindAir) {
                    air.secondOutletTemperature = m_s.airTemperature;
                    answer = segment(air, flue, IsCoaxial(air), 1);
                    if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
                        return answer;
                }
                answer = segment(flue, air, IsCoaxial(flue), 1);
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
            }
        }
        return 0;
    }

    int prepareGenerator(int i, int g)
    {
        GeneratorRecord& gen = m_s.generators[i][g];
        // Only the floor's first generator has load states in this norm's case table: every
        // generator of the floor follows it.
        for (int c = 0; c < kMaxCases; ++c)
            m_s.LoadState(m_s.method, c, i, g) = m_s.LoadState(m_s.method, c, i, 1);

        PresetOffLevel(m_s, gen);

        DuctRecord& flue = m_s.CanaleFumo[i][g];
        DuctRecord& air = m_s.CanaleAria[i][g];
        int answer = 0;
        if (gen.category == kApplianceRoomSealed) {
            answer = SectionGeometry(air, list());
            if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
                return answer;
        }
        answer = SectionGeometry(flue, list());
        if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
            return answer;
        if (IsCoaxial(flue)) {
            answer = AnnularSection(air, list(), flue);
            if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
                return answer;
        }

        return PrepareCombustion(m_s, m_steps, i, g);
    }

    // One pass up the chimney: mixing at each floor, the segment, its junction losses and the
    // floor's connecting pipe.
    int sweepUp(int record)
    {
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& below = m_s.CondottoFumi[i - 1];
            DuctRecord& segment = m_s.CondottoFumi[i];
            DuctRecord& airSegment = m_s.CondottoAria[i];
            DuctRecord& flue = m_s.CanaleFumo[i][n];
            DuctRecord& air = m_s.CanaleAria[i][n];

            InletPressure(segment) = 0.0f;
            InletPressure(airSegment) = 0.0f;

            Composition fromBelow = below.fv;
            Composition fromPipe = flue.fv;
            Composition mixture = segment.fv;
            float total = 0.0f;
            int answer = MixComposition(list(), fromBelow, fromPipe, flue.m, mixture, below.m, total,
                                        m_species.molarMasses, record);
            if (m_steps.Done(answer, L"Canale da fumo", i) < 0)
                return answer;
            float mixed = 0.0f;
            answer = MixTemperature(fromBelow, mixture, below.m, flue.m, total, m_species.molarMasses, below.tu,
                                    flue.tu, mixed, kReferenceTemperature, m_species.specificHeat,
                                    m_structuresTolerance, record, list(), fromPipe);
            if (m_steps.Done(answer, L"Canale da fumo", i) < 0)
                return answer;
            segment.fv = mixture;
            segment.m = total;
            segment.ti = mixed;

            answer = this->segment(segment, airSegment, IsCoaxial(segment), record);
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;

            float zetaA = 0.0f;
            float zetaB = 0.0f;
            // The junction tables take the branch (the floor's pipe), the passage from below and
            // the combined flow above: velocities for class 2, mass flows for class 3.
            if (segment.junctionClass == 2) {
                answer = JunctionLossTableB(zetaA, zetaB, flue.meanVelocity, below.meanVelocity, segment.meanVelocity,
                                            flue.innerArea, segment.innerArea, record, list());
            } else if (segment.junctionClass == 3) {
                answer = JunctionLossTable(list(), zetaA, zetaB, flue.m, below.m, segment.m, flue.innerArea,
                                           segment.innerArea, record);
            }
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;
            JunctionCoefficientA(segment) = zetaA;
            JunctionCoefficientB(segment) = zetaB;
            const float q = FlowSafety(segment) * DynamicPressure2(segment) / 2.0f;
            JunctionLossA(segment) = zetaA * q;
            JunctionLossB(segment) = zetaB * q;
            segment.frictionPressureLoss += JunctionLossA(segment);

            answer = this->segment(flue, air, IsCoaxial(flue), record);
            if (m_steps.Done(answer, L"Condotto fumi", i, n) < 0)
                return answer;
            if (IsCoaxial(air) && air.thermalMode == 2)
                air.secondOutletTemperature = flue.tu;

            // The pipe's flow changes velocity where it enters the chimney.
            flue.frictionPressureLoss += VelocityChange(segment, flue, FlowSafety(flue));
        }
        return 0;
    }

    // The air pipe whose kind decides whether the air duct of floor f carries air.
    const DuctRecord& airPipeOfFloor(int f) const
    {
        const int floor = std::max(f, 1);
        return m_s.CanaleAria[floor][std::max(generators(floor), 1)];
    }

    // One pass down the chimney: inlet and junction pressures of every segment and of each floor's
    // connecting pipes.
    int sweepDown(int record)
    {
        for (int f = m_floors; f >= 0; --f) {
            DuctRecord& segment = m_s.CondottoFumi[f];
            DuctRecord& airSegment = m_s.CondottoAria[f];
            if (f == m_floors) {
                const float terminal = DynamicPressure2(segment) / 2.0f;
                InletPressure(segment) =
                    segment.draught - segment.frictionPressureLoss - m_s.terminalCoefficient * terminal;
                InletPressure(airSegment) =
                    airSegment.draught - airSegment.frictionPressureLoss - m_s.terminalCoefficientAir * terminal;
            } else {
                InletPressure(segment) =
                    InletPressure(m_s.CondottoFumi[f + 1]) + segment.draught - segment.frictionPressureLoss;
                if (airPipeOfFloor(f).elementKind == kElementKindAir)
                    InletPressure(airSegment) =
                        InletPressure(m_s.CondottoAria[f + 1]) + airSegment.draught - airSegment.frictionPressureLoss;
            }
            JunctionPressure(segment) = InletPressure(segment) + JunctionLossA(segment) - JunctionLossB(segment);
            JunctionPressure(airSegment) =
                InletPressure(airSegment) + JunctionLossA(airSegment) - JunctionLossB(airSegment);
            if (f == 0)
                continue;

            const int n = generators(f);
            if (n < 1)
                continue;
            DuctRecord& flue = m_s.CanaleFumo[f][n];
            DuctRecord& air = m_s.CanaleAria[f][n];
            InletPressure(flue) = flue.draught + JunctionPressure(segment) - flue.frictionPressureLoss +
                                  VelocityChange(segment, flue, FlowSafety(flue));

            const float wa = air.meanVelocity;
            float E = 0.0f;
            if (f == m_floors) {
                E = DynamicPressure2(air) * (wa > 0.0f ? FlowSafety(air) / 2.0f : 0.5f);
            } else {
                const DuctRecord& above = m_s.CondottoAria[f + 1];
                E = (DynamicPressure2(air) - DynamicPressure2(above)) *
                    (above.meanVelocity < wa ? FlowSafety(air) / 2.0f : 0.5f);
            }
            InletPressure(air) = air.draught + JunctionPressure(airSegment) - air.frictionPressureLoss + E;

            int answer = this->segment(flue, air, IsCoaxial(flue), record);
            if (m_steps.Done(answer, L"Canale fumo", f, n) < 0)
                return answer;
            if (IsCoaxial(air) && air.thermalMode == 2)
                air.secondOutletTemperature = flue.tu;
            if (m_s.generators[f][n].category == kApplianceRoomSealed) {
                answer = this->segment(air, flue, IsCoaxial(air), record);
                if (m_steps.Done(answer, L"Canale aria", f, n) < 0)
                    return answer;
            }
        }
        return 0;
    }

    int iterate()
    {
        int converged = 0;
        int iteration = 0;
        int finalPass = 0;
        DuctRecord& base = m_s.CondottoFumi[0];
        DuctRecord& baseAir = m_s.CondottoAria[0];
        for (;;) {
            ++iteration;
            if (finalPass) {
                m_s.report.iterationNumber = iteration;
                m_s.report.iterationHeaderPending = 1;
            }
            const int record = finalPass;

            int answer = segment(base, baseAir, IsCoaxial(base), record);
            if (m_steps.Done(answer, L"Condotto fumi") < 0)
                return answer;
            if (IsCoaxial(baseAir) && baseAir.thermalMode == 2)
                baseAir.secondOutletTemperature = base.tu;

            answer = sweepUp(record);
            if (answer < 0)
                return answer;

            const float before = InletPressure(base);
            answer = sweepDown(record);
            if (answer < 0)
                return answer;

            // Air through the compensation opening at the foot.
            float q = 0.0f;
            answer = FlowFromPressure(list(), q, InletPressure(baseAir) + InletPressure(base), m_s.baseArea,
                                      m_s.baseCoefficient, base.density, record);
            if (m_steps.Done(answer, L"Aria compensazione") < 0)
                return answer;
            base.m = m_weight * base.m + (1.0f - m_weight) * q;
            if (base.elementKind == kElementKindAir) {
                baseAir.m = base.m;
                answer = segment(baseAir, base, IsCoaxial(baseAir), record);
                if (m_steps.Done(answer, L"Condotto aria") < 0)
                    return answer;
                base.ti = baseAir.tu;
            }

            const float delta = InletPressure(base) - before;
            m_delta = delta;
            if (m_trace)
                std::fprintf(m_trace, "   %4d          %3d          %3d        %25.20f\r\n", 1, m_case + 1, iteration,
                             static_cast<double>(delta));
            if (std::fabs(delta) > m_pressureTolerance && iteration < kUNI10641PassLimit)
                continue;
            ++converged;
            if (converged == 1) {
                finalPass = 1;
                continue;
            }
            break;
        }
        if (m_trace)
            std::fflush(m_trace);
        return 0;
    }

    int results()
    {
        const bool convergedCase = std::fabs(m_delta) <= m_pressureTolerance;
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& segment = m_s.CondottoFumi[i];
            const DuctRecord& airSegment = m_s.CondottoAria[i];
            const int answer = SegmentVelocityLimits(m_s, m_steps, segment, L"Condotto fumi", L"Condotto fumi", i, n);
            if (answer < 0)
                return answer;

            for (int g = 1; g <= n; ++g) {
                VerificationRecord& press = EntryOf(m_s, VERPRESS, m_case, i, g);
                VerificationRecord& veloc = EntryOf(m_s, VERVELOC, m_case, i, g);
                VerificationRecord& temp = EntryOf(m_s, VERTEMP, m_case, i, g);
                VerificationRecord& pressG = EntryOf(m_s, VERPRESG, m_case, i, g);
                VerificationRecord& pressCdf = EntryOf(m_s, VERPRCDF, m_case, i, g);
                const GeneratorRecord& gen = m_s.generators[i][g];

                press.value =
                    convergedCase ? InletPressure(airSegment) + InletPressure(segment) : kNotConvergedPressure;
                press.lower = 0.0f;

                veloc.value = segment.outletVelocity;
                veloc.lower = MinimumVelocity(segment);
                veloc.upper = MaximumVelocity(segment);

                temp.value = segment.innerWallTemperature;
                temp.lower = m_s.temperatureCheckMode == 1 ? segment.dewPoint : 273.15f;
                temp.upper = segment.temperatureLimit;

                // What the appliance's pipes need against what its fan gives, both as overpressures.
                pressG.lower = -(InletPressure(m_s.CanaleAria[i][g]) + InletPressure(m_s.CanaleFumo[i][g]));
                pressG.value = -gen.availablePressure[LevelOf(m_s, m_case, i, g)];

                for (VerificationRecord* r : {&press, &temp, &veloc, &pressG, &pressCdf})
                    EvaluateVerification(*r);
                if (!convergedCase && press.mode != kNotVerified)
                    press.verdict = 0;
            }
        }
        StoreLossPressures(m_s, m_floors);
        return 0;
    }

    // A generic air duct around the chimney gets its own section back for the next case.
    void restoreGenericAirSections()
    {
        for (int f = 0; f <= m_floors; ++f) {
            DuctRecord& air = m_s.CondottoAria[f];
            if (air.coaxialMark == kCoaxialPair && air.innerShape == kShapeGeneric) {
                air.innerArea = air.innerSideA;
                air.innerPerimeter = air.innerSideB;
                air.innerHydraulicDiameter = air.innerRadius;
            }
        }
    }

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
    float m_delta = 0.0f;
};

} // namespace

int CalcUNI10641(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                 float pressureTolerance, float fallbackWeight)
{
    if (caseIndex < 0 || caseIndex >= kMaxCases)
        return -1;
    Case run(state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight);
    const int answer = run.Run();
    // The records of a failed case would still hold the previous case's verdicts.
    if (answer < 0)
        FailCase(state, caseIndex);
    return answer;
}

} // namespace dravix
