/*
 * Supplies the steps the norm calculations share around their pressure iteration. Before it,
 * combustion data and velocity limits are derived into the generator and duct records; during it,
 * junction losses are looked up and stored; after it, friction losses are copied into the results
 * and check records take their values and limits. The functions keep no state of their own: they
 * work on the records passed in, and a failing step hands its negative answer back to the caller.
 */
#include "solver/norms/NormShared.h"

#include "solver/norms/NormWork.h"
#include "solver/physics/DuctFlow.h"
#include "solver/physics/GasProperties.h"

#include <algorithm>

namespace dravix
{

namespace
{
constexpr float kOffFlow = 1e-6f;
constexpr float kReferencePressure = 101325.0f;
constexpr float kEnthalpyBase = 293.15f;
} // namespace

// Both losses share one factor q, and the halving of DynamicPressure2 happens here. With a flow
// safety of 1.5 and a DynamicPressure2 of 8, q is 6, so a coefficient of 0.5 gives a loss of 3.
void StoreJunctionLosses(DuctRecord& element, float zetaA, float zetaB)
{
    JunctionCoefficientA(element) = zetaA;
    JunctionCoefficientB(element) = zetaB;
    const float q = FlowSafety(element) * DynamicPressure2(element) / 2.0f;
    JunctionLossA(element) = zetaA * q;
    JunctionLossB(element) = zetaB * q;
}

// Class 2 looks the coefficients up from mean velocities, class 3 from the m values. Any other
// class leaves both at 0 and still stores them, which clears losses left from an earlier pass.
// When a table fails, the element keeps its previous losses.
int JunctionByTables(NormSteps& steps, DuctRecord& element, int junctionClass, const DuctRecord& branch,
                     const DuctRecord& passage, const DuctRecord& combined, float branchArea, float combinedArea,
                     int record, const wchar_t* label, int floor)
{
    float zetaA = 0.0f;
    float zetaB = 0.0f;
    int answer = 0;
    if (junctionClass == 2)
        answer = JunctionLossTableB(zetaA, zetaB, branch.meanVelocity, passage.meanVelocity, combined.meanVelocity,
                                    branchArea, combinedArea, record, steps.List());
    else if (junctionClass == 3)
        answer = JunctionLossTable(steps.List(), zetaA, zetaB, branch.m, passage.m, combined.m, branchArea,
                                   combinedArea, record);
    if (steps.Done(answer, label, floor) < 0)
        return answer;
    StoreJunctionLosses(element, zetaA, zetaB);
    return 0;
}

// The limits are read from the segment, so SegmentVelocityLimits must have filled them first.
void SetVelocityCheck(VerificationRecord& check, DuctRecord& segment)
{
    check.value = segment.outletVelocity;
    check.lower = MinimumVelocity(segment);
    check.upper = MaximumVelocity(segment);
}

void SetTemperatureCheck(VerificationRecord& check, const DuctRecord& segment, int checkMode)
{
    check.value = segment.innerWallTemperature;
    // Mode 1 demands a wall no colder than the dew point, so that no condensate forms; other modes
    // only demand 273.15 K, the freezing point of water.
    check.lower = checkMode == 1 ? segment.dewPoint : 273.15f;
    check.upper = segment.temperatureLimit;
}

// An appliance that is off counts as a trace of outside air at air temperature: its flow is tiny
// but not zero.
void PresetOffLevel(const CalcState& state, GeneratorRecord& gen)
{
    gen.flueGasMassFlow[kLevelOff] = kOffFlow;
    gen.flueGasTemperature[kLevelOff] = state.airTemperature;
    for (int j = 0; j < kSpeciesCount; ++j)
        gen.flueGasFractions[j][kLevelOff] = state.outsideAir[j];
    gen.availablePressure[kLevelOff] = 0.0f;
    gen.heatInput[kLevelOff] = 0.0f;
}

int PrepareCombustion(CalcState& state, NormSteps& steps, int floor, int g)
{
    GeneratorRecord& gen = state.generators[floor][g];
    for (int level : {kLevelMin, kLevelMax}) {
        // The fuel record is shared by the generators, so it takes this generator's values before
        // each combustion call and keeps them afterwards.
        state.fuel.x = gen.x;
        state.fuel.y = gen.y;
        FlueGasComposition flueGas{};
        Composition stoichiometric{};
        CombustionResult result;
        const int answer =
            CombustionGas(state.method, state.fuel, flueGas, state.outsideAir, state.species, gen.co2[level] / 100.0f,
                          stoichiometric, kReferenceTemperature, kReferencePressure, kEnthalpyBase,
                          gen.usefulPower[level], gen.efficiency[level], gen.losses[level], result, steps.List());
        if (steps.Done(answer, L"Generatore", floor, g) < 0)
            return answer;
        for (int j = 0; j < kSpeciesCount; ++j)
            gen.flueGasFractions[j][level] = flueGas[j];
        const float share = gen.efficiency[level] / 100.0f;
        // Efficiency is a percentage: a useful power of 18 at 90 gives a heat input of 20. An
        // efficiency of 0 or less gives 0 instead of a division by zero, and the combustion air
        // flow then becomes 0 too.
        gen.heatInput[level] = share > 0.0f ? gen.usefulPower[level] / share : 0.0f;
        gen.combustionAirFlow[level] = gen.heatInput[level] * result.specificAirFlow;
        gen.dewPoint[level] = result.dewPoint;
        gen.condensateFlow[level] = result.condensateFlow;
        gen.waterVapourFlow[level] = result.waterVapourFlow;
        gen.gasConstant[level] = result.gasConstant;
        gen.molarMass[level] = result.molarMass;
        gen.excessAir[level] = result.excessAir;
    }
    return 0;
}

int SegmentVelocityLimits(CalcState& state, NormSteps& steps, DuctRecord& segment, const wchar_t* minimumLabel,
                          const wchar_t* maximumLabel, int floor, int g)
{
    // A negative area stops here with message 87, before either polynomial is evaluated; an area
    // of 0 passes on.
    if (segment.innerArea < 0.0f) {
        steps.List().Append(87);
        steps.Done(-1, minimumLabel, floor, g);
        return -1;
    }
    int answer =
        PropertyPolynomial(steps.List(), state.velocityLimits[0], segment.innerArea, MinimumVelocity(segment), 1);
    if (steps.Done(answer, minimumLabel, floor, g) < 0)
        return answer;
    answer = PropertyPolynomial(steps.List(), state.velocityLimits[1], segment.innerArea, MaximumVelocity(segment), 1);
    if (steps.Done(answer, maximumLabel, floor, g) < 0)
        return answer;
    return 0;
}

int LevelOf(const CalcState& state, int caseIndex, int floor, int g)
{
    // The clamp keeps the level usable as an index into the per-level arrays, whatever load state
    // is stored.
    return std::clamp(state.LoadState(state.method, caseIndex, floor, g), 0, kLevels - 1);
}

void StoreLossPressures(CalcState& state, int floors)
{
    for (int f = 0; f <= floors; ++f) {
        for (DuctRecord* d : {&state.CondottoFumi[f], &state.CondottoAria[f], &state.CondottoFumiSec[f]})
            d->lossPressureChange = d->frictionPressureLoss;
        // Floor 0 has no generators, so only its vertical ducts are copied.
        if (f == 0)
            continue;
        // Generators count from 1, and the clamp keeps a bad count inside the arrays.
        const int n = std::clamp(state.generatorCount[f], 0, kMaxGenerators);
        for (int g = 1; g <= n; ++g)
            for (DuctRecord* d : {&state.CanaleFumo[f][g], &state.CanaleAria[f][g], &state.CollettoreFumo[f][g],
                                  &state.CollettoreAria[f][g]})
                d->lossPressureChange = d->frictionPressureLoss;
    }
}

} // namespace dravix
