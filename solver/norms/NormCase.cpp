#include "solver/norms/NormCase.h"

#include "core/Strings.h"
#include "solver/api/LibraryLog.h"
#include "solver/norms/En13384_1.h"

#include "solver/norms/NormShared.h"
#include "solver/norms/NormWork.h"
#include "solver/norms/Verifications.h"
#include "solver/physics/DuctFlow.h"
#include "solver/physics/GasProperties.h"

#include <algorithm>
#include <fmt/xchar.h>

namespace dravix
{

namespace
{
} // namespace

NormCase::NormCase(const CaseArgs& args, float weight, int passLimit)
    : m_s(args.state), m_case(args.caseIndex), m_trace(args.trace), m_steps(args.state, args.report),
      m_structuresTolerance(args.structuresTolerance == 0.0f ? 0.01f : args.structuresTolerance),
      m_pressureTolerance(args.pressureTolerance == 0.0f ? 0.01f : args.pressureTolerance), m_weight(weight),
      m_floors(std::clamp(args.state.floorCount, 0, kMaxFloors)), m_passLimit(passLimit)
{
}

int NormCase::Run()
{
    int answer = prepare();
    if (answer < 0)
        return answer;
    answer = iterate();
    if (answer < 0)
        return answer;
    m_ran = true;
    return finish(results());
}

void FailUnsettledCase(CalcState& state, int caseIndex, std::FILE* report, const wchar_t* routine, int passes,
                       bool settled, bool atLowestOutput)
{
    FailCase(state, caseIndex);
    const int n = caseIndex + 1;
    MessageList list;
    list.Append(kMessageCaseNotConverged);
    // The case header names the case again above its own message, whatever was written before.
    state.report.caseNumber = n;
    state.report.caseHeaderPending = 1;
    WriteMessageBlock(state, report, state.report.errorTotal, state.report.warningTotal, fmt::format(L"Caso {}", n), 0,
                      0, list);
    const wchar_t* load = atLowestOutput ? L" al carico minimo" : L"";
    if (settled)
        LogLine(L"\tERROR  ({}) : il caso {} non converge{}: un risultato non e' un numero finito; ogni verifica "
                L"del caso e' fallita",
                routine, n, load);
    else
        LogLine(L"\tERROR  ({}) : il caso {} non converge{}: {} iterazioni senza raggiungere la tolleranza; ogni "
                L"verifica del caso e' fallita",
                routine, n, load, passes);
}

int NormCase::finish(int answer)
{
    restoreGenericSections(m_s.CondottoAria);
    return answer < 0 ? answer : 0;
}

int NormCase::generators(int f) const
{
    return std::clamp(m_s.generatorCount[f], 0, kMaxGenerators);
}

int NormCase::calcSegment(DuctRecord& duct, const DuctRecord& partner, bool pair, float multiplier, int record)
{
    PairStream exchange = PairOf(partner, pair);
    const int answer = CalcSegment(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                                   m_species.specificHeat, exchange, m_site.airDensity, multiplier, record, list());
    // The pair values are taken afresh: the failed call may have changed them.
    if (answer < 0 && record == 0) {
        exchange = PairOf(partner, pair);
        CalcSegment(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                    m_species.specificHeat, exchange, m_site.airDensity, multiplier, 1, list());
    }
    return answer;
}

int NormCase::segment(DuctRecord& duct, const DuctRecord& partner, bool coaxial, int record)
{
    return calcSegment(duct, partner, coaxial, 1.0f, record);
}

int NormCase::mixStreams(DuctRecord& duct, const Composition& composition1, float flow1, float temperature1,
                         const Composition& composition2, float flow2, float temperature2, int record,
                         const wchar_t* label, int floor, int generator)
{
    // The balances may turn a stream flowing backwards to the other's composition: they work on
    // copies.
    Composition first = composition1;
    Composition second = composition2;
    Composition mixture = duct.fv;
    float total = 0.0f;
    int answer = MixComposition(list(), first, second, flow2, mixture, flow1, total, m_species.molarMasses, record);
    if (m_steps.Done(answer, label, floor, generator) < 0)
        return answer;
    float mixed = 0.0f;
    answer =
        MixTemperature(first, mixture, flow1, flow2, total, m_species.molarMasses, temperature1, temperature2, mixed,
                       kReferenceTemperature, m_species.specificHeat, m_structuresTolerance, record, list(), second);
    if (m_steps.Done(answer, label, floor, generator) < 0)
        return answer;
    duct.fv = mixture;
    duct.m = total;
    duct.ti = mixed;
    return 0;
}

int NormCase::prepareSite(OutsidePressureFunction outsidePressure, float airGasConstant)
{
    m_steps.Done(0, L"Inizializzazione Comburente");
    m_species = SpeciesDataOf(m_s);

    float pressure = 0.0f;
    const int answer = outsidePressure(list(), pressure, m_s.altitude, airGasConstant, m_s.airTemperature);
    if (m_steps.Done(answer, L"Esterno") < 0)
        return answer;
    m_site = SiteFromState(m_s, pressure);
    return 0;
}

int NormCase::startState()
{
    const int answer =
        CalcJunctionNetwork(m_s.method, m_s, m_s.CondottoFumi[0], m_site, m_case, m_structuresTolerance, list());
    LastSite() = m_site;
    return m_steps.Done(answer, L"Strutture");
}

void NormCase::storeRoomAir(int floor, float total)
{
    const float S = m_site.flowSafety;
    VentilationRecord& v = m_s.ventilation[floor];
    v.combustionAir = total;
    if (v.ventilationArea <= 0.0f || m_site.airDensity <= 0.0f)
        return;
    v.airPressure =
        S * 0.5f * total * total * v.ventilationZ / (v.ventilationArea * v.ventilationArea) / m_site.airDensity;
}

void NormCase::restoreGenericSections(std::array<DuctRecord, kFloorSlots>& ducts)
{
    for (int f = 0; f <= m_floors; ++f) {
        DuctRecord& duct = ducts[f];
        if (duct.coaxialMark == kCoaxialPair && duct.innerShape == kShapeGeneric) {
            duct.innerArea = duct.innerSideA;
            duct.innerPerimeter = duct.innerSideB;
            duct.innerHydraulicDiameter = duct.innerRadius;
        }
    }
}

int NormCase::iterate()
{
    // Once the change settles, one more pass runs with messages on; the second settled pass ends
    // the iteration. At the pass limit every pass counts as settled.
    int settled = 0;
    int iteration = 0;
    int finalPass = 0;
    for (;;) {
        ++iteration;
        if (finalPass) {
            m_s.report.iterationNumber = iteration;
            m_s.report.iterationHeaderPending = 1;
        }
        float change = 0.0f;
        const int answer = pass(finalPass, iteration, change);
        m_passes = iteration;
        if (answer < 0)
            return answer;
        m_change = change;
        if (m_trace)
            std::fprintf(m_trace, "   %4d          %3d          %3d        %25.20f\r\n", 1, m_case + 1, iteration,
                         static_cast<double>(change));
        // A change that is not a number never settles: it runs to the pass limit. The pressures
        // may settle while the flows still move; the case ends once both have.
        if (!(std::fabs(change) <= m_pressureTolerance && flowsSettled()) && iteration < m_passLimit)
            continue;
        ++settled;
        if (settled == 1) {
            finalPass = 1;
            continue;
        }
        break;
    }
    // The trace reaches its file when the run's call ends (RunFiles), with the other cases'.
    return 0;
}

ChimneyCase::ChimneyCase(const CaseArgs& args, float weight, int passLimit, const ChimneyLabels& labels)
    : NormCase(args, weight, passLimit), m_labels(labels)
{
}

int ChimneyCase::prepareBase()
{
    DuctRecord& base = m_s.CondottoFumi[0];
    if (m_floors >= 1) {
        const DuctRecord& first = m_s.CondottoFumi[1];
        base.exposure = first.exposure;
        CopySectionData(base, first);
    }
    int answer = SectionGeometry(base, list());
    if (m_steps.Done(answer, L"Condotto compensaz.") < 0)
        return answer;
    if (IsCoaxial(base)) {
        answer = AnnularSection(m_s.CondottoAria[0], list(), base);
        if (m_steps.Done(answer, L"Cond. comp. aria") < 0)
            return answer;
    }
    return 0;
}

int ChimneyCase::prepareChimney(OutsidePressureFunction outsidePressure, const wchar_t* annularLabel)
{
    int answer = prepareSite(outsidePressure, 288.0f);
    if (answer < 0)
        return answer;
    answer = prepareBase();
    if (answer < 0)
        return answer;
    answer = prepareFloors(annularLabel);
    if (answer < 0)
        return answer;
    return startState();
}

int ChimneyCase::prepareFloors(const wchar_t* annularLabel)
{
    for (int i = 1; i <= m_floors; ++i) {
        DuctRecord& chimney = m_s.CondottoFumi[i];
        int answer = SectionGeometry(chimney, list());
        if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
            return answer;
        answer = SectionGeometry(m_s.CondottoAria[i], list());
        if (m_steps.Done(answer, L"Condotto aria", i) < 0)
            return answer;
        if (IsCoaxial(chimney)) {
            answer = AnnularSection(m_s.CondottoAria[i], list(), chimney);
            if (m_steps.Done(answer, annularLabel, i) < 0)
                return answer;
        }
        for (int g = 1; g <= generators(i); ++g) {
            answer = prepareGenerator(i, g);
            if (answer < 0)
                return answer;
        }
    }
    return 0;
}

int ChimneyCase::connectingPipeGeometry(int i, int g)
{
    if (m_s.generators[i][g].category == kApplianceRoomSealed) {
        const int answer = SectionGeometry(m_s.CanaleAria[i][g], list());
        if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
            return answer;
    }
    return m_steps.Done(SectionGeometry(m_s.CanaleFumo[i][g], list()), L"Canale da fumo", i, g);
}

int ChimneyCase::airDuctSweep(int record)
{
    for (int f = m_floors; f >= 1; --f) {
        DuctRecord& a = m_s.CondottoAria[f];
        if (a.elementKind != kElementKindAir)
            continue;
        float flow = 0.0f;
        for (int j = 1; j <= f; ++j)
            for (int g = 1; g <= generators(j); ++g)
                if (m_s.CanaleAria[j][g].elementKind == kElementKindAir)
                    flow += m_s.CanaleAria[j][g].m;
        a.m = flow;
        a.fv = m_s.outsideAir;
        // The air enters at the top at the outside temperature of the case: the design one in the
        // case that checks at it.
        const float outside = m_case == SpecialCaseIndex(m_s, m_s.method) ? m_s.projectTemperature : m_s.airTemperature;
        a.ti = f == m_floors ? outside : m_s.CondottoAria[f + 1].tu;
        const int answer = segment(a, m_s.CondottoFumi[f], IsCoaxial(a), record);
        if (m_steps.Done(answer, L"Condotto aria", f) < 0)
            return answer;
    }
    return 0;
}

int ChimneyCase::pass(int record, int iteration, float& change)
{
    DuctRecord& base = m_s.CondottoFumi[0];
    DuctRecord& baseAir = m_s.CondottoAria[0];

    int answer = segment(base, baseAir, IsCoaxial(base), record);
    if (m_steps.Done(answer, m_labels.baseSegment) < 0)
        return answer;
    if (IsCoaxial(baseAir) && baseAir.thermalMode == 2)
        baseAir.secondOutletTemperature = base.tu;

    answer = sweepUp(record, iteration);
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
    if (m_steps.Done(answer, m_labels.opening) < 0)
        return answer;
    base.m = m_weight * base.m + (1.0f - m_weight) * q;

    answer = afterBaseFlow(record);
    if (answer < 0)
        return answer;

    if (base.elementKind == kElementKindAir) {
        baseAir.m = base.m;
        answer = segment(baseAir, base, IsCoaxial(baseAir), record);
        if (m_steps.Done(answer, m_labels.baseAir) < 0)
            return answer;
        base.ti = baseAir.tu;
    }

    change = InletPressure(base) - before;
    return 0;
}

SingleApplianceCase::SingleApplianceCase(const CaseArgs& args, int passLimit, OutsidePressureFunction outsidePressure)
    : ChimneyCase(args, BaseRelaxationWeight(args.state.baseArea, args.fallbackWeight), passLimit,
                  ChimneyLabels{L"Condotto fumi", L"Aria compensazione", L"Condotto aria"}),
      m_outsidePressure(outsidePressure)
{
}

int SingleApplianceCase::prepare()
{
    int answer = prepareChimney(m_outsidePressure, L"Condotto fumi");
    if (answer < 0)
        return answer;

    // First pass over the connecting pipes.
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

int SingleApplianceCase::prepareGenerator(int i, int g)
{
    GeneratorRecord& gen = m_s.generators[i][g];
    // Only the floor's first generator has load states in the case table: every generator of the
    // floor follows it.
    for (int c = 0; c < kMaxCases; ++c)
        m_s.LoadState(m_s.method, c, i, g) = m_s.LoadState(m_s.method, c, i, 1);

    PresetOffLevel(m_s, gen);

    DuctRecord& flue = m_s.CanaleFumo[i][g];
    DuctRecord& air = m_s.CanaleAria[i][g];
    int answer = connectingPipeGeometry(i, g);
    if (answer < 0)
        return answer;
    if (IsCoaxial(flue)) {
        answer = AnnularSection(air, list(), flue);
        if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
            return answer;
    }
    return PrepareCombustion(m_s, m_steps, i, g);
}

int SingleApplianceCase::sweepUp(int record, int /*iteration*/)
{
    for (int i = 1; i <= m_floors; ++i) {
        const int n = generators(i);
        if (n < 1)
            continue;
        int answer = mixIntoSegment(i, n, record);
        if (answer < 0)
            return answer;
        answer = joinFloor(i, n, record);
        if (answer < 0)
            return answer;
    }
    return 0;
}

int SingleApplianceCase::mixIntoSegment(int i, int n, int record)
{
    DuctRecord& below = m_s.CondottoFumi[i - 1];
    DuctRecord& chimney = m_s.CondottoFumi[i];
    DuctRecord& airSegment = m_s.CondottoAria[i];
    DuctRecord& flue = m_s.CanaleFumo[i][n];

    InletPressure(chimney) = 0.0f;
    InletPressure(airSegment) = 0.0f;

    int answer =
        mixStreams(chimney, below.fv, below.m, below.tu, flue.fv, flue.m, flue.tu, record, L"Canale da fumo", i);
    if (answer < 0)
        return answer;

    answer = segment(chimney, airSegment, IsCoaxial(chimney), record);
    return m_steps.Done(answer, L"Condotto fumi", i);
}

int SingleApplianceCase::pipeOfFloor(int i, int n, int record)
{
    DuctRecord& flue = m_s.CanaleFumo[i][n];
    DuctRecord& air = m_s.CanaleAria[i][n];
    const int answer = segment(flue, air, IsCoaxial(flue), record);
    if (m_steps.Done(answer, L"Condotto fumi", i, n) < 0)
        return answer;
    if (IsCoaxial(air) && air.thermalMode == 2)
        air.secondOutletTemperature = flue.tu;
    return 0;
}

float SingleApplianceCase::airPipeVelocityChange(int f, int n) const
{
    static const DuctRecord still{};
    const DuctRecord& air = m_s.CanaleAria[f][n];
    const DuctRecord& from = f == m_floors ? still : m_s.CondottoAria[f + 1];
    return VelocityChange(air, from, FlowSafety(air));
}

const DuctRecord& SingleApplianceCase::airPipeOfFloor(int f) const
{
    // The air pipe whose kind decides whether the air duct of floor f carries air.
    const int floor = std::max(f, 1);
    return m_s.CanaleAria[floor][std::max(generators(floor), 1)];
}

int SingleApplianceCase::sweepDown(int record)
{
    int answer = airDuctSweep(record);
    if (answer < 0)
        return answer;
    // Inlet and junction pressures of every segment from the top down, and of each floor's pipes.
    // The combustion air flows down its duct: the duct's friction and the draught of its warmed
    // air both work against the chimney's draught (the chimney's pressure plus the air duct's is
    // the draught left at the floor).
    for (int f = m_floors; f >= 0; --f) {
        DuctRecord& chimney = m_s.CondottoFumi[f];
        DuctRecord& airSegment = m_s.CondottoAria[f];
        if (f == m_floors) {
            const float terminal = DynamicPressure2(chimney) / 2.0f;
            InletPressure(chimney) =
                chimney.draught - chimney.frictionPressureLoss - m_s.terminalCoefficient * terminal;
            InletPressure(airSegment) =
                -airSegment.draught - airSegment.frictionPressureLoss - m_s.terminalCoefficientAir * terminal;
        } else {
            InletPressure(chimney) =
                InletPressure(m_s.CondottoFumi[f + 1]) + chimney.draught - chimney.frictionPressureLoss;
            if (airPipeOfFloor(f).elementKind == kElementKindAir)
                InletPressure(airSegment) =
                    InletPressure(m_s.CondottoAria[f + 1]) - airSegment.draught - airSegment.frictionPressureLoss;
        }
        JunctionPressure(chimney) = InletPressure(chimney) + JunctionLossA(chimney) - JunctionLossB(chimney);
        JunctionPressure(airSegment) =
            InletPressure(airSegment) + JunctionLossA(airSegment) - JunctionLossB(airSegment);
        if (f == 0)
            continue;

        const int n = generators(f);
        if (n < 1)
            continue;
        pipeInletPressures(f, n);

        DuctRecord& flue = m_s.CanaleFumo[f][n];
        DuctRecord& air = m_s.CanaleAria[f][n];
        answer = segment(flue, air, IsCoaxial(flue), record);
        if (m_steps.Done(answer, L"Canale fumo", f, n) < 0)
            return answer;
        if (IsCoaxial(air) && air.thermalMode == 2)
            air.secondOutletTemperature = flue.tu;
        if (m_s.generators[f][n].category == kApplianceRoomSealed) {
            answer = segment(air, flue, IsCoaxial(air), record);
            if (m_steps.Done(answer, L"Canale aria", f, n) < 0)
                return answer;
        }
    }
    return 0;
}

int SingleApplianceCase::results()
{
    const bool convergedCase = converged();
    for (int i = 1; i <= m_floors; ++i) {
        const int n = generators(i);
        if (n < 1)
            continue;
        DuctRecord& chimney = m_s.CondottoFumi[i];
        const int answer = SegmentVelocityLimits(m_s, m_steps, chimney, L"Condotto fumi", L"Condotto fumi", i, n);
        if (answer < 0)
            return answer;

        for (int g = 1; g <= n; ++g) {
            VerificationRecord& press = EntryOf(m_s, VERPRESS, m_case, i, g);
            VerificationRecord& veloc = EntryOf(m_s, VERVELOC, m_case, i, g);
            VerificationRecord& temp = EntryOf(m_s, VERTEMP, m_case, i, g);
            VerificationRecord& pressG = EntryOf(m_s, VERPRESG, m_case, i, g);
            VerificationRecord& pressCdf = EntryOf(m_s, VERPRCDF, m_case, i, g);

            pressureChecks(i, g, n, press, pressG, pressCdf);

            SetVelocityCheck(veloc, chimney);
            SetTemperatureCheck(temp, chimney, m_s.temperatureCheckMode);

            for (VerificationRecord* r : {&press, &temp, &veloc, &pressG, &pressCdf})
                EvaluateVerification(*r);
            // The value of a case that did not converge says nothing about the draught: in the
            // positive-pressure mode it would pass its "not above" test. It fails.
            if (!convergedCase && press.mode != kNotVerified)
                press.verdict = 0;
        }
    }
    storeLosses();
    return 0;
}

void SingleApplianceCase::storeLosses()
{
    StoreLossPressures(m_s, m_floors);
}

} // namespace dravix
