/*
 * Calculates one load case of a chimney whose floors carry rows of appliances on collectors, with
 * the appliances' flows found from the pressures across them. prepare() gives pipes and collectors
 * a first state. In the passes sweepUp() mixes the collectors' gas into the chimney from the
 * bottom, sweepDown() turns the outcome into pressures from the top out to each appliance, and
 * afterBaseFlow() derives new flows and recalculates pipes and collectors for the next sweepUp().
 * The steps hand over through the duct records in m_s and through m_previousFlow, so their order
 * matters. results() fills the verification records and finish() updates the room pressures.
 */
#include "solver/norms/En13384_2.h"

#include "solver/api/LibraryLog.h"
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

// Generator category for which updateRoomPressures() recalculates the room air; with any other
// category it returns at once.
constexpr int kApplianceOpen = 4;

// Branch angle of a junction class: 1 30 degrees, 2 45, 3 90; 0 for no junction loss.
float junctionAngle(int junctionClass)
{
    switch (junctionClass) {
    case 1:
        return 30.0f;
    case 2:
        return 45.0f;
    case 3:
        return 90.0f;
    default:
        return 0.0f;
    }
}

// One case: the chimney of the shared skeleton, with a collector on every floor whose appliances'
// flows follow from the pressures across them.
class Case : public ChimneyCase
{
  public:
    // Floor 1 speaks for the whole case here: its ventilation opening enters the relaxation
    // weight, and the category of its first appliance becomes m_type for every floor. Both are
    // read from args.state, because the base class needs the weight before any member of this
    // class exists.
    explicit Case(const CaseArgs& args)
        : ChimneyCase(args,
                      BaseRelaxationWeightEN13384_2(args.state.baseArea, args.state.ventilation[1].ventilationArea,
                                                    args.fallbackWeight),
                      kEN13384_2PassLimit,
                      ChimneyLabels{L"Condotto compens.", L"Aria Compensazione", L"Condotto compens."}),
          m_type(args.state.generators[1][1].category)
    {
    }

  private:
    // A failed case keeps the room pressures and sections it has.
    int finish(int answer) override
    {
        if (answer < 0)
            return answer;
        // Needs the flows of the last pass in m_previousFlow, so it belongs after the iteration
        // and not in prepare().
        updateRoomPressures();
        restoreGenericSections(m_s.CondottoAria);
        return 0;
    }

    // Answers for the whole case from m_type, while prepareGenerator() tests the category of each
    // generator by itself.
    bool roomSealed() const { return m_type == kApplianceRoomSealed; }

    // The flue-gas flow of generator (f, g) at its state in this case.
    float stateFlow(int f, int g) const { return m_s.generators[f][g].flueGasMassFlow[level(f, g)]; }

    // The collector segment g + 1 of floor f, or an empty record past the floor's last generator.
    const DuctRecord& upstreamCollector(int f, int g) const
    {
        // Static because a reference to it is returned; a local record would be gone when the
        // caller reads it.
        static const DuctRecord none{};
        return g + 1 <= generators(f) ? m_s.CollettoreFumo[f][g + 1] : none;
    }

    int segment(DuctRecord& duct, const DuctRecord& partner, bool coaxial, int record) override
    {
        // The outer duct of a coaxial pair needs the outer diameter of the inner duct for its
        // annular-gap heat transfer.
        float innerPipeDiameter = 0.0f;
        // Any answer of HydraulicDiameter is ignored: if it leaves the diameter at 0 or below, the
        // outer hydraulic diameter stored in the partner is used. A duct that is not coaxial
        // passes 0.
        if (coaxial) {
            HydraulicDiameter(partner.outerShape, list(), innerPipeDiameter, partner.outerRadius, partner.outerSideA,
                              partner.outerSideB, 0);
            if (innerPipeDiameter <= 0.0f)
                innerPipeDiameter = partner.outerHydraulicDiameter;
        }
        PairStream pair = PairOf(partner, coaxial);
        const int answer = CalcSegment2(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                                        m_species.specificHeat, pair, 0.0f, m_site.airDensity, 1.0f, innerPipeDiameter,
                                        record, list());
        // A pass that records nothing and fails would end the case without a reason in the
        // report: the failing element is calculated once more with messages on.
        if (answer < 0 && record == 0) {
            // The pair is built again so that the repeat starts from the partner's record and not
            // from what the first call may have left in pair. The repeat only serves the report:
            // its answer is dropped and the first one is returned.
            pair = PairOf(partner, coaxial);
            CalcSegment2(m_s, duct, m_species.molarMasses, m_species.viscosity, m_species.conductivity,
                         m_species.specificHeat, pair, 0.0f, m_site.airDensity, 1.0f, innerPipeDiameter, 1, list());
        }
        return answer;
    }

    int prepare() override
    {
        // The chimney must be prepared before the loop below, which already calculates pipes and
        // collectors as full segments. When the loop ends, each floor's collector segment 1 holds
        // the flow, composition and outlet temperature that sweepUp() mixes into the chimney.
        int answer = prepareChimney(AtmosphericPressureEN, L"Condotto  aria");
        if (answer < 0)
            return answer;

        // First pass over the collectors, from the far end of each floor's collector to the chimney.
        for (int i = 1; i <= m_floors; ++i) {
            for (int g = generators(i); g >= 1; --g) {
                DuctRecord& flue = m_s.CanaleFumo[i][g];
                DuctRecord& air = m_s.CanaleAria[i][g];
                // The iteration starts from the flow listed for the appliance's level;
                // afterBaseFlow() later replaces it with the flow that fits the pressures.
                flue.m = stateFlow(i, g);
                // The air pipe is calculated before the flue pipe, with the outside air
                // temperature at its second outlet, so that the flue pipe meets a partner that
                // already has a state.
                if (roomSealed() && air.elementKind == kElementKindAir) {
                    air.secondOutletTemperature = m_s.airTemperature;
                    answer = segment(air, flue, IsCoaxial(air), 1);
                    if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
                        return answer;
                }
                answer = segment(flue, air, IsCoaxial(flue), 1);
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
                answer = collectorStep(i, g, 1, L"Raccordo");
                if (answer < 0)
                    return answer;
            }
        }
        return 0;
    }

    int prepareGenerator(int i, int g) override
    {
        GeneratorRecord& gen = m_s.generators[i][g];
        PresetOffLevel(m_s, gen);
        int answer = SectionGeometry(m_s.CollettoreFumo[i][g], list());
        if (m_steps.Done(answer, L"Collettore fumo", i, g) < 0)
            return answer;
        // Comes before the annular section below, which takes the flue pipe as the inner wall of
        // the ring.
        answer = connectingPipeGeometry(i, g);
        if (answer < 0)
            return answer;
        DuctRecord& flue = m_s.CanaleFumo[i][g];
        DuctRecord& air = m_s.CanaleAria[i][g];
        // With a coaxial pipe the air runs in the ring around the flue pipe, so the section of the
        // air pipe follows from both. With separate pipes the air collector needs a section of its
        // own instead. Other categories skip both.
        if (gen.category == kApplianceRoomSealed) {
            if (IsCoaxial(flue)) {
                answer = AnnularSection(air, list(), flue);
                if (m_steps.Done(answer, L"Canale fumo/aria coassiali", i, g) < 0)
                    return answer;
            } else {
                answer = SectionGeometry(m_s.CollettoreAria[i][g], list());
                if (m_steps.Done(answer, L"Collettore aria", i, g) < 0)
                    return answer;
            }
        }
        return PrepareCombustion(m_s, m_steps, i, g);
    }

    // Collector segment g of floor f takes the flow of segment g + 1 and of flue pipe g, is
    // calculated, and gets its junction losses; loss A adds to its friction loss.
    int collectorStep(int f, int g, int record, const wchar_t* mixLabel)
    {
        DuctRecord& collector = m_s.CollettoreFumo[f][g];
        DuctRecord& flue = m_s.CanaleFumo[f][g];
        const DuctRecord& upstream = upstreamCollector(f, g);
        // Reads the results of segment g + 1 and of pipe g, so callers go from the last generator
        // down to 1 and calculate the pipe first. In the opposite order a segment would mix in the
        // flow of the previous pass.
        if (upstream.m > 0.0f) {
            const int answer = mixStreams(collector, upstream.fv, upstream.m, upstream.tu, flue.fv, flue.m, flue.tu,
                                          record, mixLabel, f, g);
            if (answer < 0)
                return answer;
        } else {
            // The far end of the collector carries the pipe's gas alone.
            collector.fv = flue.fv;
            collector.m = flue.m;
            collector.ti = flue.tu;
        }

        DuctRecord& airCollector = m_s.CollettoreAria[f][g];
        int answer = segment(collector, airCollector, IsCoaxial(airCollector), record);
        if (m_steps.Done(answer, L"Collettore fumo", f, g) < 0)
            return answer;
        return junctionLosses(collector, flue, L"Collettore fumo", f, g);
    }

    // Junction coefficients of element by its junction class with the branch's flow, and its two
    // junction losses; loss A adds to its friction loss.
    int junctionLosses(DuctRecord& element, const DuctRecord& branch, const wchar_t* label, int f, int g)
    {
        float zetaA = 0.0f;
        float zetaB = 0.0f;
        const float angle = junctionAngle(element.junctionClass);
        int answer = 0;
        // The branch area is capped at the area of the element: a 0.03 m2 pipe on a 0.02 m2
        // collector counts as 0.02. Without a junction angle the call is skipped and both
        // coefficients are stored as 0, which also clears earlier values.
        if (angle > 0.0f)
            answer = JunctionLossCombining(zetaA, zetaB, branch.m, element.m,
                                           std::min(branch.innerArea, element.innerArea), element.innerArea, angle);
        if (m_steps.Done(answer, label, f, g) < 0)
            return answer;
        JunctionCoefficientA(element) = zetaA;
        JunctionCoefficientB(element) = zetaB;
        // A segment without a positive flow safety coefficient ends the case.
        if (FittingLosses(element) < 0)
            return -1;
        // Adds to the friction loss instead of setting it, so each call must follow a new
        // segment() of the same element. Calling this twice in a row would count loss A twice.
        element.frictionPressureLoss += JunctionLossA(element);
        return 0;
    }

    int sweepUp(int record, int iteration) override
    {
        // Goes upwards because each floor mixes in the flow, composition and outlet temperature of
        // the segment below it; for floor 1 that is the base segment 0.
        for (int i = 1; i <= m_floors; ++i) {
            if (generators(i) < 1)
                continue;
            DuctRecord& below = m_s.CondottoFumi[i - 1];
            DuctRecord& chimney = m_s.CondottoFumi[i];
            DuctRecord& airSegment = m_s.CondottoAria[i];
            DuctRecord& collector = m_s.CollettoreFumo[i][1];
            // Clears the pressures of the previous pass; sweepDown() sets them again from the top.
            InletPressure(chimney) = 0.0f;
            InletPressure(airSegment) = 0.0f;

            // Mixing works on copies, and the chimney record is changed only after both
            // composition and temperature have succeeded.
            Composition fromBelow = below.fv;
            Composition fromCollector = collector.fv;
            Composition mixture = chimney.fv;
            float total = 0.0f;
            // Mind the order of the arguments: the flow of the second stream stands before the
            // mixture and the flow of the first stream after it. The call in afterBaseFlow()
            // follows the same order.
            int answer = MixComposition(list(), fromBelow, fromCollector, collector.m, mixture, below.m, total,
                                        m_species.molarMasses, record);
            if (m_steps.Done(answer, L"Collettore fumo", i) < 0)
                return answer;
            float mixed = 0.0f;
            answer = MixTemperature(fromBelow, mixture, below.m, collector.m, total, m_species.molarMasses, below.tu,
                                    collector.tu, mixed, kReferenceTemperature, m_species.specificHeat,
                                    m_structuresTolerance, record, list(), fromCollector);
            // Logged before the step is reported, while the inputs of the failed balance are still
            // in place.
            if (answer < 0)
                logFailedBalance(i, iteration, mixture);
            if (m_steps.Done(answer, L"Raccordo", i) < 0)
                return answer;
            chimney.fv = mixture;
            chimney.m = total;
            chimney.ti = mixed;

            answer = segment(chimney, airSegment, IsCoaxial(chimney), record);
            if (m_steps.Done(answer, L"Condotto fumi", i) < 0)
                return answer;
            answer = junctionLosses(chimney, collector, L"Condotto fumi", i, 0);
            if (answer < 0)
                return answer;
        }
        return 0;
    }

    // Writes the inputs of a failed enthalpy balance to the library log. The composition of the
    // chimney segment comes from the mixture argument, but its m and ti are read from the record
    // and are still those from before this mixing, since sweepUp() has not stored the new ones
    // yet.
    void logFailedBalance(int floor, int iteration, const Composition& mixture)
    {
        const DuctRecord& c = m_s.CollettoreFumo[floor][1];
        const DuctRecord& b = m_s.CondottoFumi[floor - 1];
        const DuctRecord& s = m_s.CondottoFumi[floor];
        const auto four = [](const wchar_t* label, const std::array<float, 4>& v) {
            LogLine(L"{} :{:f}, {:f}, {:f}, {:f}", label, static_cast<double>(v[0]), static_cast<double>(v[1]),
                    static_cast<double>(v[2]), static_cast<double>(v[3]));
        };
        LogLine(L"\tBilancioEntalpia, caso:{}, piano{}, k:{}, iterazioni:{}", m_case, floor, generators(floor),
                iteration);
        four(L"\t\tCollettoreFumo[piano][1].fv", c.fv);
        four(L"\t\tCondottoFumi[piano-1].fv", b.fv);
        four(L"\t\tCondottoFumi[piano].fv", mixture);
        LogLine(L"\t\tCollettoreFumo[piano][1].m :{:f}", static_cast<double>(c.m));
        LogLine(L"\t\tCondottoFumi[piano-1].m :{:f}", static_cast<double>(b.m));
        LogLine(L"\t\tCondottoFumi[piano].m :{:f}", static_cast<double>(s.m));
        LogLine(L"\t\tCollettoreFumo[piano][1].tu :{:f}", static_cast<double>(c.tu));
        LogLine(L"\t\tCondottoFumi[piano-1].tu :{:f}", static_cast<double>(b.tu));
        LogLine(L"\t\tCondottoFumi[piano].ti :{:f}", static_cast<double>(s.ti));
        four(L"\t\tMM", m_species.molarMasses);
        static const wchar_t* const aLabels[] = {L"\t\taCp[0]", L"\t\taCp[1]", L"\t\taCp[2]", L"\t\taCp[3]"};
        static const wchar_t* const bLabels[] = {L"\t\tbCp[0]", L"\t\tbCp[1]", L"\t\tbCp[2]", L"\t\tbCp[3]"};
        for (int j = 0; j < 4; ++j)
            four(aLabels[j], m_species.specificHeat[j].a);
        for (int j = 0; j < 4; ++j)
            four(bLabels[j], m_species.specificHeat[j].b);
    }

    int sweepDown(int record) override
    {
        static const DuctRecord none{};
        // The air duct goes first: the loop below reads the draught and friction loss of its
        // segments, and the coaxial flue pipes and collectors depend on the air side as well.
        const int airAnswer = airDuctSweep(record);
        if (airAnswer < 0)
            return airAnswer;
        // Goes downwards because each segment starts from the inlet pressure of the one above, and
        // a floor's collector can start only when the junction pressure of its chimney segment is
        // known.
        for (int f = m_floors; f >= 0; --f) {
            DuctRecord& s = m_s.CondottoFumi[f];
            DuctRecord& a = m_s.CondottoAria[f];
            // Floor 0 has nothing below it and no collector, so the empty record keeps the
            // references valid; the branch for floor 0 does not read them.
            const DuctRecord& b = f > 0 ? m_s.CondottoFumi[f - 1] : none;
            const DuctRecord& aBelow = f > 0 ? m_s.CondottoAria[f - 1] : none;
            const DuctRecord& c1 = f > 0 ? m_s.CollettoreFumo[f][1] : none;
            const float Ss = FlowSafety(s);
            const float Sa = FlowSafety(a);
            // The friction loss already contains loss A, added by junctionLosses(). For the
            // pressure at the junction, loss A is given back and loss B taken instead. With a
            // draught of 10, a friction loss of 3 that includes A = 1, and B = 0.4, head is 7 and
            // the junction side starts from 7.6.
            const float lossesS = JunctionLossA(s) - JunctionLossB(s);
            const float lossesA = JunctionLossA(a) - JunctionLossB(a);
            if (f == m_floors) {
                const float T = m_s.terminalCoefficient * DynamicPressure2(s) / 2.0f;
                const float Ta = m_s.terminalCoefficientAir * DynamicPressure2(s) / 2.0f;
                // The top segment has no segment above to start from, so its balance begins at
                // zero and takes the terminal loss T instead.
                const float head = s.draught - s.frictionPressureLoss;
                InletPressure(s) = head - VelocityChange(s, b, Ss) - Ss * T;
                JunctionPressure(s) = head + lossesS - VelocityChange(s, c1, Ss) - Ss * T;
                // The draught of the air duct is subtracted, unlike that of the chimney, because
                // the air flows down against its own buoyancy.
                const float headA = -a.draught - a.frictionPressureLoss;
                InletPressure(a) = headA - VelocityChange(aBelow, a, Sa) - Ta;
                JunctionPressure(a) = headA - Ta + lossesA;
            } else if (f == 0) {
                // The base segment continues from floor 1 without a velocity change term, as no
                // flow joins from a segment below.
                InletPressure(s) = InletPressure(m_s.CondottoFumi[1]) + s.draught - s.frictionPressureLoss;
                JunctionPressure(s) = InletPressure(s) + lossesS;
                InletPressure(a) = InletPressure(m_s.CondottoAria[1]) - a.draught - a.frictionPressureLoss;
                JunctionPressure(a) = InletPressure(a) + lossesA;
            } else {
                const float head = InletPressure(m_s.CondottoFumi[f + 1]) + s.draught - s.frictionPressureLoss;
                InletPressure(s) = head - VelocityChange(s, b, Ss);
                JunctionPressure(s) = head + lossesS - VelocityChange(s, c1, Ss);
                const float headA = InletPressure(m_s.CondottoAria[f + 1]) - a.draught - a.frictionPressureLoss;
                InletPressure(a) = headA - VelocityChange(aBelow, a, Sa);
                JunctionPressure(a) = headA + lossesA;
            }
            if (f == 0 || generators(f) < 1)
                continue;

            const int answer = sweepCollectors(f, record);
            if (answer < 0)
                return answer;
        }
        return 0;
    }

    // Pressures along the collector of floor f from the chimney junction outwards. The collector
    // segments record their messages in every pass, the last pipe only in the final passes.
    int sweepCollectors(int f, int record)
    {
        // Works outwards from g = 1, against the direction of the gas, since each segment needs
        // the pressure of the one nearer to the chimney.
        const int n = generators(f);
        DuctRecord& s = m_s.CondottoFumi[f];
        DuctRecord& a = m_s.CondottoAria[f];
        // Slot 0 of the collector is no real segment: it stands for the chimney at the junction,
        // so that the g - 1 below also works for the first segment.
        DuctRecord& head = m_s.CollettoreFumo[f][0];
        InletPressure(head) = JunctionPressure(s);
        head.density = s.density;
        head.meanVelocity = s.meanVelocity;
        for (int g = 1; g <= n; ++g) {
            DuctRecord& c = m_s.CollettoreFumo[f][g];
            const DuctRecord& cNext = upstreamCollector(f, g);
            DuctRecord& p = m_s.CanaleFumo[f][g];
            DuctRecord& q = m_s.CanaleAria[f][g];
            DuctRecord& airCollector = m_s.CollettoreAria[f][g];
            int answer = segment(c, airCollector, IsCoaxial(airCollector), 1);
            if (m_steps.Done(answer, L"Collettore fumo", f, g) < 0)
                return answer;
            answer = junctionLosses(c, p, L"Collettore fumo", f, g);
            if (answer < 0)
                return answer;
            // For example, with 5 at the segment nearer the chimney, a draught of 1 and a friction
            // loss of 2 that includes loss A, before is 4. The next segment continues from this
            // value less the velocity change, while the pipe's branch starts from it with loss A
            // exchanged for loss B.
            const float before = InletPressure(m_s.CollettoreFumo[f][g - 1]) + c.draught - c.frictionPressureLoss;
            InletPressure(c) = before - VelocityChange(c, cNext, FlowSafety(c));
            JunctionPressure(c) = before + JunctionLossA(c) - JunctionLossB(c) - VelocityChange(c, p, FlowSafety(p));
            InletPressure(p) = JunctionPressure(c) + p.draught - p.frictionPressureLoss;
            // Only a room-sealed case ties the air pipe to the air duct; otherwise the inlet
            // pressure of the pipe keeps its value.
            if (roomSealed())
                InletPressure(q) =
                    JunctionPressure(a) - q.draught - q.frictionPressureLoss - VelocityChange(q, a, FlowSafety(p));
        }
        DuctRecord& lastFlue = m_s.CanaleFumo[f][n];
        DuctRecord& lastAir = m_s.CanaleAria[f][n];
        int answer = segment(lastFlue, lastAir, IsCoaxial(lastFlue), record);
        if (m_steps.Done(answer, L"Canale fumo", f, n) < 0)
            return answer;
        // Must stand between the two segment calls: it takes the flue gas outlet temperature just
        // calculated, and the air pipe calculation that follows uses it.
        if (IsCoaxial(lastAir) && lastAir.thermalMode == 2)
            lastAir.secondOutletTemperature = lastFlue.tu;
        if (roomSealed()) {
            answer = segment(lastAir, lastFlue, IsCoaxial(lastAir), record);
            if (m_steps.Done(answer, L"Canale aria", f, n) < 0)
                return answer;
        }
        return 0;
    }

    // The flows of the appliances of every floor from the pressures across them, once the base
    // flow of the pass is known.
    int afterBaseFlow(int record) override
    {
        // Starts again in each pass, so that flowsSettled() judges the largest change of this pass
        // alone.
        m_flowChange = 0.0f;
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            float previous = 0.0f;
            float nominalMax = 0.0f;
            for (int g = 1; g <= n; ++g) {
                previous += m_previousFlow[i][g];
                nominalMax += m_s.generators[i][g].flueGasMassFlow[kLevelMax];
            }
            // Share of the floor's full-output flow that ran in the previous pass. Two appliances
            // of 0.010 kg/s at full output that carried 0.008 and 0.007 give r = 0.75. In the
            // first pass m_previousFlow is still zero, so r is 0; a floor without any full-output
            // flow gets 1.
            const float r = nominalMax > 0.0f ? previous / nominalMax : 1.0f;
            // From the last generator to the first, as collectorStep() needs segment g + 1 with
            // its flow of this pass.
            for (int g = n; g >= 1; --g) {
                GeneratorRecord& gen = m_s.generators[i][g];
                DuctRecord& flue = m_s.CanaleFumo[i][g];
                DuctRecord& air = m_s.CanaleAria[i][g];
                const int lv = level(i, g);
                if (air.elementKind == kElementKindAir) {
                    air.secondOutletTemperature = m_s.airTemperature;
                    const int answer = segment(air, flue, IsCoaxial(air), record);
                    if (m_steps.Done(answer, L"Canale aria", i, g) < 0)
                        return answer;
                }
                const float airPressure = m_s.ventilation[i].airPressure;
                // The pressure goes with the square of the flow: r = 0.75 turns an air pressure of
                // 4 into 2.25. Each generator overwrites the floor's value, so results() sees the
                // one set by generator 1, the last in this loop.
                m_roomPressure[i] = gen.flueGasMassFlow[lv] > 0.0f ? airPressure * r * r : airPressure;

                // What drives the appliance: the inlet pressures that the last sweepDown() left at
                // the air and flue pipes, less the pressure of the room.
                const float dp = InletPressure(air) + InletPressure(flue) - m_roomPressure[i];
                // An appliance that is off is measured against its full-output flow, both in the
                // curve and in the ratio m / nominal used for the temperature.
                const float nominal = lv == kLevelOff ? gen.flueGasMassFlow[kLevelMax] : gen.flueGasMassFlow[lv];
                const std::array<float, 5>& B = gen.B[lv];
                // Despite the function's name the result is used as a flow: it is blended with the
                // flow of the previous pass to give the new one.
                const float solved =
                    SolvePolynomialTemperature(dp, nominal, B[0], B[1], B[2], B[3], B[4], 0.0f, 100.0f);
                const float m = BlendedApplianceFlow(solved, m_previousFlow[i][g]);
                const float scale = gen.flueGasMassFlow[kLevelMax] > 0.0f ? gen.flueGasMassFlow[kLevelMax] : 1.0f;
                // Relative to full output: a step from 0.0100 to 0.0102 kg/s at 0.020 counts as
                // 0.01. Once the maximum is not a number it stays so, because std::max returns its
                // first argument when the comparison fails; swapping the arguments below would
                // lose that.
                const float moved = std::fabs(m - m_previousFlow[i][g]) / scale;
                // A flow that is not a number never settles.
                m_flowChange = std::isnan(moved) ? moved : std::max(m_flowChange, moved);
                m_previousFlow[i][g] = m;
                flue.m = m;
                air.m = CombustionAirOfFlow(m, gen.heatInput[lv], m_s.fuel.lowerHeatingValue);

                float celsius = 0.0f;
                // The guard keeps std::pow and the division away from a zero or negative ratio;
                // such a flow gets 0 degrees C. At m = nominal the power is 1 and the two
                // temperatures add up in Celsius: 293.15 K and 373.15 K give 20 + 100 = 120
                // degrees C, stored as 393.15 K.
                if (m * nominal > 0.0f)
                    celsius = std::pow(m / nominal, gen.yValue[lv]) * (gen.yTemperatures[lv][1] - 273.15f) +
                              (gen.yTemperatures[lv][0] - 273.15f);
                flue.ti = celsius + 273.15f;

                // The appliance's flue gas with the air drawn in beyond it (or given back).
                Composition flueGas{};
                // The fractions are indexed by species first and level second, the other way round
                // from B and the y values.
                for (int j = 0; j < kSpeciesCount; ++j)
                    flueGas[j] = gen.flueGasFractions[j][lv];
                Composition outside = m_s.outsideAir;
                Composition mixture = flue.fv;
                float total = 0.0f;
                // The second flow is the difference from the appliance's own flow: with 0.010 kg/s
                // at this level, m = 0.013 adds 0.003 of outside air, and m = 0.009 gives -0.001.
                int answer = MixComposition(list(), flueGas, outside, m - gen.flueGasMassFlow[lv], mixture,
                                            gen.flueGasMassFlow[lv], total, m_species.molarMasses, record);
                if (m_steps.Done(answer, L"Uscita fumi mwcj", i, g) < 0)
                    return answer;
                flue.fv = mixture;

                // Has to follow the new flow, temperature and composition of the pipe and precede
                // collectorStep(), which takes the pipe's outlet temperature.
                answer = segment(flue, air, IsCoaxial(flue), record);
                if (m_steps.Done(answer, L"Canale da fumo", i, g) < 0)
                    return answer;
                answer = collectorStep(i, g, record, L"Canale da fumo");
                if (answer < 0)
                    return answer;
            }
        }
        return 0;
    }

    int results() override
    {
        const bool convergedCase = converged();
        const bool positive = m_s.pressureMode == 1;
        for (int i = 1; i <= m_floors; ++i) {
            const int n = generators(i);
            if (n < 1)
                continue;
            DuctRecord& chimney = m_s.CondottoFumi[i];
            const DuctRecord& airSegment = m_s.CondottoAria[i];
            const int answer = SegmentVelocityLimits(m_s, m_steps, chimney, L"Condotto fumi", L"Condotto fumi", i, n);
            if (answer < 0)
                return answer;
            for (int g = 1; g <= n; ++g) {
                // One appliance is verified on its chimney segment, several each on its collector.
                const DuctRecord& element = n < 2 ? chimney : m_s.CollettoreFumo[i][g];
                const DuctRecord& flue = m_s.CanaleFumo[i][g];
                VerificationRecord& press = EntryOf(m_s, VERPRESS, m_case, i, g);
                VerificationRecord& veloc = EntryOf(m_s, VERVELOC, m_case, i, g);
                VerificationRecord& temp = EntryOf(m_s, VERTEMP, m_case, i, g);
                VerificationRecord& pressG = EntryOf(m_s, VERPRESG, m_case, i, g);
                VerificationRecord& pressCdf = EntryOf(m_s, VERPRCDF, m_case, i, g);

                // With one appliance the air duct's pressure is added to that of the chimney, with
                // several the collector's pressure stands alone. Overpressure is negative here, so
                // the positive-pressure mode turns the sign: p = -30 is checked as 30 against the
                // upper limit, while otherwise p itself must reach the room pressure.
                const float p = n < 2 ? InletPressure(airSegment) + InletPressure(chimney) : InletPressure(element);
                if (!convergedCase)
                    press.value = kNotConvergedPressureEN13384_2;
                else
                    press.value = positive ? -p : p;
                if (positive)
                    press.upper = element.pressureLimit;
                else
                    press.lower = m_roomPressure[i];

                // Without CO2 and H2O the element carries plain air, which has no minimum velocity
                // and no dew point to stay above; the temperature then only has to stay above
                // freezing.
                const bool flueGas = element.fv[kSpeciesCO2] != 0.0f || element.fv[kSpeciesH2O] != 0.0f;
                veloc.value = element.outletVelocity;
                // The velocity and temperature limits come from the chimney segment even where the
                // values are those of a collector.
                veloc.lower = flueGas ? MinimumVelocity(chimney) : 0.0f;
                veloc.upper = MaximumVelocity(chimney);

                temp.value = element.innerWallTemperature;
                temp.lower = m_s.temperatureCheckMode == 1 && flueGas ? chimney.dewPoint : 273.15f;
                temp.upper = chimney.temperatureLimit;

                // In this calculation the VERPRESG record holds a flow, not a pressure: the
                // appliance must reach the flow listed for its level, or merely 0 when it is off.
                pressG.value = flue.m;
                pressG.lower = level(i, g) == kLevelOff ? 0.0f : stateFlow(i, g);
                pressCdf.value = -InletPressure(flue);
                pressCdf.upper = flue.pressureLimit;

                for (VerificationRecord* r : {&press, &temp, &veloc, &pressG, &pressCdf})
                    EvaluateVerification(*r);
                // The value of a case that did not converge says nothing about the draught: in
                // the positive-pressure mode it would pass its "not above" test. It fails.
                if (!convergedCase && press.mode != kNotVerified)
                    press.verdict = 0;
            }
        }
        StoreLossPressures(m_s, m_floors);
        return 0;
    }

    // Open appliances draw their air from the room: the room pressure of every floor follows from
    // the flows of this case through the ventilation opening, and the next case starts from it.
    void updateRoomPressures()
    {
        if (m_type != kApplianceOpen)
            return;
        for (int i = 1; i <= m_floors; ++i) {
            float total = 0.0f;
            // Uses the flows of the last pass, and the combustion air at the level each appliance
            // has in this case.
            for (int g = 1; g <= generators(i); ++g)
                total += m_previousFlow[i][g] + m_s.generators[i][g].combustionAirFlow[level(i, g)];
            storeRoomAir(i, total);
        }
    }

    // The pressures of a pass may settle while the appliances' flows still move towards the ones
    // their pressure curves give: the case ends only when the flows have settled too.
    bool flowsSettled() const override { return m_flowChange <= kApplianceFlowTolerance; }

    // Category of generator 1 on floor 1, taken for all appliances of the case.
    int m_type;
    // The largest change of an appliance's flow in the last pass, over its flow at full output.
    float m_flowChange = 1.0f;
    // Flow of each appliance after the last pass, starting at zero. afterBaseFlow() both reads it,
    // for the floor's share r and for the blending, and replaces it; updateRoomPressures() takes
    // the final values.
    std::array<std::array<float, kGeneratorSlots>, kFloorSlots> m_previousFlow{};
    // Room pressure per floor as of the last pass, the lower limit for the draught in results().
    std::array<float, kFloorSlots> m_roomPressure{};
};

} // namespace

// The order of the tests matters: an area of 0 gets 0.5 only if there is no ventilation opening
// either. An area of 0.004 gives 0.5 + 0.18 = 0.68, and the slope reaches 0.95 at 0.01, so the
// weight does not jump there.
float BaseRelaxationWeightEN13384_2(float area, float ventilationArea, float fallback)
{
    if (area == 0.0f && ventilationArea == 0.0f)
        return 0.5f;
    if (area > 0.0f && area < 0.01f)
        return 0.5f + 45.0f * area;
    if (area >= 0.01f)
        return 0.95f;
    // Reached with an area of 0 or below; a ventilation opening then counts like a large base
    // opening.
    if (ventilationArea > 0.0f)
        return 0.95f;
    return fallback;
}

float CombustionAirOfFlow(float flueGasFlow, float heatInput, float lowerHeatingValue)
{
    // heat input kW / 1000 = MW; MW / (MJ/kg) = kg/s of fuel.
    const float fuel = lowerHeatingValue > 0.0f ? heatInput / 1000.0f / lowerHeatingValue : 0.0f;
    // For example, 25 kW at 50 MJ/kg burn 0.0005 kg/s, so 0.0125 kg/s of flue gas need 0.0120 of
    // air. The result never falls below 0, and without a heating value the whole flue gas flow
    // counts as air.
    return std::max(flueGasFlow - fuel, 0.0f);
}

// A case that does not converge still gets its records from results(), with
// kNotConvergedPressureEN13384_2 as the pressure value and a failed verdict where the pressure is
// verified.
int CalcEN13384_2(CalcState& state, int caseIndex, std::FILE* report, std::FILE* trace, float structuresTolerance,
                  float pressureTolerance, float fallbackWeight)
{
    return RunNormCase<Case>(state, caseIndex, report, trace, structuresTolerance, pressureTolerance, fallbackWeight,
                             L"CalcEN13384_2");
}

} // namespace dravix
