#include "solver/norms/Uni10640.h"

#include "core/Strings.h"
#include "solver/api/LibraryLog.h"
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
#include <fmt/xchar.h>

namespace dravix
{

namespace
{


// Cooling multiplier of a segment step from the primary segment's coaxial mark: a duct beside the
// other (2) loses a quarter less heat, one inside the other (3) none.
float coolingMultiplier(const DuctRecord& primary)
{
    switch (primary.coaxialMark) {
    case 2:
        return 0.75f;
    case kCoaxialPair:
        return 0.0f;
    default:
        return 1.0f;
    }
}

// One case: a primary duct and the secondary ducts of the floors on the shared skeleton; the pass
// converges on the largest change of the flue pipes' pressures.
class Case : public NormCase
{
  public:
    explicit Case(const CaseArgs& args)
        : NormCase(args, DilutionRelaxationWeight(args.state.generators[1][1].airDraft, args.fallbackWeight),
                   kUNI10640PassLimit)
    {
    }

  private:
    // A failed case keeps the room pressures and sections it has; the primary duct is the one a
    // generic coaxial section is restored on.
    int finish(int answer) override
    {
        if (answer < 0)
            return answer;
        updateRoomPressures();
        restoreGenericSections(m_s.CondottoFumi);
        return 0;
    }

    int prepare() override
    {
        int answer = prepareSite(AtmosphericPressureUNI, 288.15f);
        if (answer < 0)
            return answer;

        if (m_floors >= 1) {
            CopySectionData(m_s.CondottoFumi[0], m_s.CondottoFumi[1]);
            CopySectionData(m_s.CondottoFumiSec[0], m_s.CondottoFumiSec[1]);
        }
        for (int i = 0; i <= m_floors; ++i) {
            DuctRecord& primary = m_s.CondottoFumi[i];
            DuctRecord& secondary = m_s.CondottoFumiSec[i];
            answer = SectionGeometry(primary, list());
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;
            answer = SectionGeometry(secondary, list());
            if (m_steps.Done(answer, L"Condotto fumi sec.", i) < 0)
                return answer;
            if (IsCoaxial(primary)) {
                answer = AnnularSection(primary, list(), secondary);
                if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                    return answer;
            }
            if (i == 0)
                continue;
            for (int g = 1; g <= generators(i); ++g) {
                for (int c = 0; c < kMaxCases; ++c)
                    m_s.LoadState(m_s.method, c, i, g) = m_s.LoadState(m_s.method, c, i, 1);
                PresetOffLevel(m_s, m_s.generators[i][g]);
                answer = SectionGeometry(m_s.CanaleFumo[i][g], list());
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
                answer = PrepareCombustion(m_s, m_steps, i, g);
                if (answer < 0)
                    return answer;
            }
        }

        answer = startState();
        if (answer < 0)
            return answer;

        // The dilution air of every appliance starts from what the start state gave its pipe.
        for (int i = 1; i <= m_floors; ++i) {
            for (int g = 1; g <= generators(i); ++g) {
                DuctRecord& flue = m_s.CanaleFumo[i][g];
                m_dilution[i][g] = std::max(flue.m - m_s.generators[i][g].flueGasMassFlow[level(i, g)], 0.0f);
                answer = calcSegment(flue, flue, false, 1.0f, 1);
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
            }
        }
        // The bases carry no gas of their own; they hand the outside air up at its temperature.
        for (DuctRecord* base : {&m_s.CondottoFumi[0], &m_s.CondottoFumiSec[0]}) {
            if (base->tu <= 0.0f)
                base->tu = base->ti > 0.0f ? base->ti : m_s.airTemperature;
            if (base->m == 0.0f && base->fv == Composition{})
                base->fv = m_s.outsideAir;
        }
        return 0;
    }

    int sweepUp(int record)
    {
        static const DuctRecord still{};
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& primary = m_s.CondottoFumi[i];
            DuctRecord& secondary = m_s.CondottoFumiSec[i];
            DuctRecord& below = m_s.CondottoFumi[i - 1];
            DuctRecord& secondaryBelow = m_s.CondottoFumiSec[i - 1];
            DuctRecord& flue = m_s.CanaleFumo[i][n];
            // The secondary duct and the primary segment form a pair when the primary carries the
            // coaxial mark: each then exchanges heat with the other's stream.
            const bool pair = IsCoaxial(primary);
            const float multiplier = coolingMultiplier(primary);

            InletPressure(primary) = 0.0f;
            m_previousPipePressure[i] = InletPressure(flue);
            InletPressure(flue) = 0.0f;
            InletPressure(secondary) = 0.0f;

            secondary.m = flue.m;
            secondary.fv = flue.fv;
            secondary.ti = flue.tu;
            int answer = calcSegment(secondary, primary, pair, multiplier, record);
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;

            Composition fromBelow = below.fv;
            Composition fromSecondary = secondaryBelow.fv;
            Composition mixture = primary.fv;
            float total = 0.0f;
            answer = MixComposition(list(), fromBelow, fromSecondary, secondaryBelow.m, mixture, below.m, total,
                                    m_species.molarMasses, record);
            if (m_steps.Done(answer, L"Raccordo", i) < 0)
                return answer;
            float mixed = 0.0f;
            if (total > 0.0f) {
                answer = MixTemperature(fromBelow, mixture, below.m, secondaryBelow.m, total, m_species.molarMasses,
                                        below.tu, secondaryBelow.tu, mixed, kReferenceTemperature,
                                        m_species.specificHeat, m_structuresTolerance, record, list(), fromSecondary);
                if (m_steps.Done(answer, L"Raccordo", i) < 0)
                    return answer;
            } else {
                // Nothing flows in from below (the floor above the base): the segment starts with
                // the still air of the base.
                mixed = below.tu;
            }
            primary.fv = mixture;
            primary.m = total;
            primary.ti = mixed;

            answer = calcSegment(primary, secondary, pair, multiplier, record);
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;

            // The junctions by the UNI tables; their losses scale with each element's own dynamic
            // pressure and flow safety coefficient.
            answer = JunctionByTables(m_steps, secondary, secondary.junctionClass, flue, still, secondary,
                                      flue.innerArea, secondary.innerArea, record, L"Condotto fumi sec.", i);
            if (answer < 0)
                return answer;
            answer = JunctionByTables(m_steps, primary, primary.junctionClass, secondaryBelow, below, primary,
                                      secondaryBelow.innerArea, primary.innerArea, record, L"Condotto fumi", i);
            if (answer < 0)
                return answer;
            secondary.frictionPressureLoss += JunctionLossB(primary) + JunctionLossB(secondary);
            primary.frictionPressureLoss += JunctionLossA(primary);

            answer = calcSegment(flue, flue, false, 1.0f, record);
            if (m_steps.Done(answer, L"Condotto fumi", i, n) < 0)
                return answer;
            if (primary.coaxialMark == kCoaxialPair) {
                answer = calcSegment(secondary, primary, pair, 0.0f, record);
                if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                    return answer;
                // The second calculation sets the duct's friction afresh: the junction losses it
                // carries belong to the balance all the same.
                secondary.frictionPressureLoss += JunctionLossB(primary) + JunctionLossB(secondary);
            }
        }
        return 0;
    }

    void sweepDown()
    {
        for (int i = m_floors; i >= 1; --i) {
            DuctRecord& primary = m_s.CondottoFumi[i];
            DuctRecord& secondary = m_s.CondottoFumiSec[i];
            if (i == m_floors) {
                InletPressure(primary) = primary.draught - primary.frictionPressureLoss -
                                         m_s.terminalCoefficient * DynamicPressure2(primary) / 2.0f;
                InletPressure(secondary) = secondary.draught - secondary.frictionPressureLoss -
                                           m_s.terminalCoefficientSec * DynamicPressure2(secondary) / 2.0f;
            } else {
                const float above = InletPressure(m_s.CondottoFumi[i + 1]);
                InletPressure(primary) = above + primary.draught - primary.frictionPressureLoss;
                InletPressure(secondary) = above + secondary.draught - secondary.frictionPressureLoss;
            }
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& flue = m_s.CanaleFumo[i][n];
            InletPressure(flue) = flue.draught + InletPressure(secondary) - flue.frictionPressureLoss;
        }
    }

    float largestPipeChange() const
    {
        float M = 0.0f;
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n >= 1)
                M = std::max(M, std::fabs(InletPressure(m_s.CanaleFumo[i][n]) - m_previousPipePressure[i]));
        }
        return M;
    }

    // The air each draught diverter draws from the room with the draught at its pipe, mixed into
    // the pipe with the appliance's flue gas.
    int dilutionAir(int record)
    {
        for (int i = 1; i <= m_floors; ++i) {
            const VentilationRecord& room = m_s.ventilation[i];
            for (int g = 1; g <= generators(i); ++g) {
                const GeneratorRecord& gen = m_s.generators[i][g];
                DuctRecord& flue = m_s.CanaleFumo[i][g];
                const int lv = level(i, g);
                const float flueGasFlow = gen.flueGasMassFlow[lv];
                float q = 0.0f;
                int answer = VelocityFromDraught(list(), record, flueGasFlow, InletPressure(flue), room.ventilationArea,
                                                 room.ventilationZ, gen.airDraft, gen.zinttir, m_site.airDensity, q);
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
                m_dilution[i][g] = (1.0f - m_weight) * q + m_weight * m_dilution[i][g];

                Composition flueGas{};
                for (int j = 0; j < kSpeciesCount; ++j)
                    flueGas[j] = gen.flueGasFractions[j][lv];
                answer = mixStreams(flue, flueGas, flueGasFlow, gen.flueGasTemperature[lv], m_s.outsideAir,
                                    m_dilution[i][g], m_s.airTemperature, record, L"Raccordo", i, g);
                if (answer < 0)
                    return answer;
            }
        }
        return 0;
    }

    int pass(int record, int iteration, float& change) override
    {
        const int answer = sweepUp(record);
        if (answer < 0)
            return answer;
        sweepDown();
        change = largestPipeChange();
        return dilutionAir(record);
    }

    int results() override
    {
        const bool convergedCase = converged();
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& primary = m_s.CondottoFumi[i];
            DuctRecord& secondary = m_s.CondottoFumiSec[i];
            int answer = SegmentVelocityLimits(m_s, m_steps, primary, L"Condotto fumi primario",
                                               L"Condotto fumi primario", i, n);
            if (answer < 0)
                return answer;
            answer = SegmentVelocityLimits(m_s, m_steps, secondary, L"Condotto fumi secondario",
                                           L"Condotto fumi secondario", i, n);
            if (answer < 0)
                return answer;
            const GeneratorRecord& gen = m_s.generators[i][n];
            const float available = gen.availablePressure[level(i, n)];
            for (int g = 1; g <= n; ++g) {
                VerificationRecord& press = EntryOf(m_s, VERPRESS, m_case, i, g);
                VerificationRecord& veloc = EntryOf(m_s, VERVELOC, m_case, i, g);
                VerificationRecord& velocSec = EntryOf(m_s, kSecondaryVelocityTable, m_case, i, g);
                VerificationRecord& temp = EntryOf(m_s, VERTEMP, m_case, i, g);

                press.value = convergedCase ? InletPressure(m_s.CanaleFumo[i][n]) : kNotConvergedPressure;
                press.lower = available + m_s.ventilation[i].airPressure;

                SetVelocityCheck(veloc, primary);
                SetVelocityCheck(velocSec, secondary);
                SetTemperatureCheck(temp, primary, m_s.temperatureCheckMode);

                for (int table = 0; table < kVerificationTables; ++table)
                    EvaluateVerification(EntryOf(m_s, table, m_case, i, g));
                if (!convergedCase && press.mode != kNotVerified)
                    press.verdict = 0;
            }
            if (convergedCase && floorIdle(i))
                checkIdleDiverter(i, n);
        }
        StoreLossPressures(m_s, m_floors);
        return 0;
    }

    bool floorIdle(int i) const
    {
        for (int g = 1; g <= generators(i); ++g)
            if (level(i, g) != 0)
                return false;
        return true;
    }

    // An appliance that is off keeps its flue pipe and its secondary duct open to the shared duct.
    // Its room draws no combustion air, so it is at the outside pressure. While the pressure at the
    // draught diverter stays a draught, room air goes up the idle duct; when it is below zero by
    // more than the calculation's pressure tolerance, the flue gas of the working appliances comes
    // out of the diverter into the room. No verification of the case covers that floor, so it is a
    // warning.
    void checkIdleDiverter(int i, int n)
    {
        const float pressure = InletPressure(m_s.CanaleFumo[i][n]);
        if (!(pressure < -m_pressureTolerance))
            return;
        list().Append(kMessageIdleBackDraught);
        m_steps.Done(0, L"Canale da fumo", i, n);
        const std::wstring text = fmt::format(L"Caso {}, piano {}: apparecchio spento con tiraggio {:.3f} Pa "
                                              L"all'interruttore di tiraggio: i fumi degli altri apparecchi escono "
                                              L"nel locale",
                                              m_case + 1, i, static_cast<double>(pressure));
        LogLine(L"\tWARNING (CalcUNI10640) : {}", text);
        m_s.calculationWarnings.push_back(text);
    }

    // The room of every floor feeds its appliances' combustion air through the ventilation opening;
    // the next case starts from the pressure loss of that flow.
    void updateRoomPressures()
    {
        for (int i = 1; i <= m_floors; ++i) {
            float total = 0.0f;
            for (int g = 1; g <= generators(i); ++g)
                total += m_s.generators[i][g].combustionAirFlow[level(i, g)];
            storeRoomAir(i, total);
        }
    }

    std::array<float, kFloorSlots> m_previousPipePressure{};
    std::array<std::array<float, kGeneratorSlots>, kFloorSlots> m_dilution{};
};

} // namespace

float DilutionRelaxationWeight(float airDraft, float fallback)
{
    if (airDraft == 0.0f)
        return 0.5f;
    if (airDraft > 0.0f && airDraft <= 0.015f)
        return 0.5f + 30.0f * airDraft;
    if (airDraft > 0.015f)
        return 0.95f;
    return fallback;
}

int CalcUNI10640(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                 float pressureTolerance, float fallbackWeight)
{
    return RunNormCase<Case>(state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight,
                             L"CalcUNI10640", true);
}

} // namespace dravix
