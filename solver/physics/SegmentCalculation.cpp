/*
 * Computes the gas state of one duct element by running one chain of correlations twice, first at
 * the inlet temperature and then at the mean temperature the first run produced. CalcSegment and
 * CalcSegment2 share calcSegment and differ in the En2Extras pointer they hand it: null selects
 * the plain method, a filled one the EN 13384-2 method. After the input checks, a lambda goes from
 * density and velocity through friction, heat transfer and cooling to the outlet and wall
 * temperatures. The DuctRecord is input, output and carrier between the runs, so the order of the
 * steps decides which run a value comes from. SpeciesDataOf collects the species tables that
 * callers pass in.
 */
#include "solver/physics/SegmentCalculation.h"

#include "solver/physics/DuctFlow.h"
#include "solver/physics/HeatTransfer.h"

#include <cmath>

namespace dravix
{

namespace
{

// Limits handed to ToPolynomial for each property series, in K; they correspond to -50 and 3000
// degrees Celsius.
constexpr float kSeriesLower = 223.15f;
constexpr float kSeriesUpper = 3273.15f;
// For this kind the cooling factor is computed whatever the thermal mode, and in mode 1
// coolingMultiplier scales it for the outlet temperature.
constexpr int kElementKindChimney = 3;

// Rows 0, 1 and 2 hold pressure, velocity and temperature, in the order calcSegment asks for them.
// An id of 0 marks a row that was not filled, and then the caller's limits apply.
ValidRange quantityRange(const CalcState& state, int row, float lower, float upper)
{
    const QuantityRange& q = state.quantities[row];
    // A state whose quantity table was not built yet uses the library's standard ranges.
    if (q.id == 0) {
        return {lower, upper};
    }
    return {q.lower, q.upper};
}

// Mixture property at T: sum of weight_j times the species series at T. Answers the first negative
// answer of PropertyPolynomial at once, else the last answer.
int mixtureProperty(const SpeciesSeries& series, const Composition& weights, float T, int record, MessageList& list,
                    double& value)
{
    // On a negative answer value is left with the partial sum of the species before the failing
    // one, so callers test the answer before they use it.
    value = 0.0;
    int answer = 0;
    for (size_t j = 0; j < series.size(); ++j) {
        float v = 0.0f;
        answer = PropertyPolynomial(list, ToPolynomial(series[j], kSeriesLower, kSeriesUpper), T, v, record);
        if (answer < 0) {
            return answer;
        }
        // The weights must follow the species order of the series. The caller chooses their kind:
        // mass fractions for viscosity, the plain fractions of the record for conductivity.
        value += static_cast<double>(weights[j]) * v;
    }
    return answer;
}

// Inputs that only the EN 13384-2 variant has. The pointer to this struct is also the switch
// between the variants, so a null pointer must be tested before any field is read.
struct En2Extras {
    float pairCoefficient = 0.0f;
    float innerPipeDiameter = 0.0f;
};

// Returns -1 or a correlation's negative answer on failure, else 0. Results are written into duct
// as each step finishes, so after a failure the record holds a mix of new values and those it came
// with.
int calcSegment(CalcState& state, DuctRecord& duct, const Composition& molarMasses, const SpeciesSeries& viscosity,
                const SpeciesSeries& conductivity, const SpeciesSeries& specificHeat, PairStream& pair,
                float airDensity, float coolingMultiplier, int record, MessageList& list, const En2Extras* en2)
{
    // These ranges apply to the state at the mean temperature. The outlet density and velocity of
    // step 17 are checked against fixed limits instead, whatever the quantity table says.
    const ValidRange pressureRange = quantityRange(state, 0, 0.0f, 150000.0f);
    const ValidRange velocityRange = quantityRange(state, 1, -1000.0f, 1000.0f);
    const ValidRange temperatureRange = quantityRange(state, 2, 0.0f, 3000.0f);

    // No outlet temperature is known yet, so the first pass takes the whole element at its inlet
    // temperature.
    duct.meanTemperature = duct.ti;
    double M = 0.0;
    bool failed = false;
    bool speciesWithoutMass = false;
    for (size_t j = 0; j < molarMasses.size(); ++j) {
        // Molar mass of the mixture: fractions 0.21 and 0.79 of species with 32 and 28 kg/kmol
        // give 6.72 + 22.12 = 28.84.
        M += static_cast<double>(duct.fv[j]) * molarMasses[j];
        // A species with zero molar mass is refused even when its fraction in this gas is zero.
        speciesWithoutMass = speciesWithoutMass || molarMasses[j] == 0.0f;
    }
    // The checks set a flag instead of returning, so that one call can report several bad inputs
    // together. M, Dh and SH are all divisors further down.
    if (speciesWithoutMass) {
        AppendMessage(list, record, 88);
        failed = true;
    }
    if (M == 0.0) {
        AppendMessage(list, record, 89);
        failed = true;
    }
    const float Dh = duct.innerHydraulicDiameter;
    if (Dh == 0.0f) {
        AppendMessage(list, record, 90);
        failed = true;
    }
    const float SH = TemperatureCorrection(duct);
    if (SH == 0.0f) {
        AppendMessage(list, record, 91);
        // This is the last check, so returning here loses no other message.
        return -1;
    }
    if (failed) {
        return -1;
    }

    const bool pairOuter = duct.coaxialMark == kCoaxialPair;
    const bool chimneyKind = duct.elementKind == kElementKindChimney;
    const float Tu = duct.outsideTemperature;
    const float ti = duct.ti;
    const float m = duct.m;
    Composition massWeights{};
    for (size_t j = 0; j < massWeights.size(); ++j) {
        // Turns volume fractions into mass fractions. In the example above the weights become 6.72
        // / 28.84 = 0.233 and 22.12 / 28.84 = 0.767, which add up to 1 again.
        massWeights[j] = static_cast<float>(molarMasses[j] * static_cast<double>(duct.fv[j]) / M);
    }

    // One pass of the calculation at the mean temperature the record holds, recording under s.
    const auto runPass = [&](int s) -> int {
        // Read once at the start, because step 18 overwrites the field with the value meant for
        // the next pass.
        const float Tm = duct.meanTemperature;

        // 1.-3. Gas constant, density, mean velocity.
        const float R = static_cast<float>(kUniversalGasConstant / M);
        float rho = 0.0f;
        int answer = GasDensity(rho, list, s, duct.pressure, R, Tm, pressureRange, temperatureRange);
        if (answer < 0) {
            return answer;
        }
        duct.density = rho;
        float w = 0.0f;
        // The velocity range is the one given as the density range: the check of the density
        // against it stays as the calculation has always made it.
        answer = FlowVelocity(list, w, s, m, rho, duct.innerArea, velocityRange);
        if (answer < 0) {
            return answer;
        }
        duct.meanVelocity = w;

        // 4.-5. Viscosity (mass-fraction weights) and Reynolds number.
        double eta = 0.0;
        answer = mixtureProperty(viscosity, massWeights, Tm, s, list, eta);
        if (answer < 0) {
            return answer;
        }
        duct.dynamicViscosity = static_cast<float>(eta);
        // The Reynolds number divides by eta, so a zero viscosity has to end the pass here.
        if (eta == 0.0) {
            AppendMessage(list, s, 64);
            return -1;
        }
        // For example, 0.8 kg/m3, 2 m/s, 0.2 m and 2.5e-5 Pa s give Re = 0.32 / 2.5e-5 = 12800.
        const float Re = static_cast<float>(static_cast<double>(rho) * w * Dh / eta);
        duct.reynolds = Re;
        // A velocity outside its range is only reported; the pass goes on with it.
        if (!velocityRange.Contains(w)) {
            AppendMessage(list, s, 65);
        }

        // 6.-7. Friction factor and friction loss.
        float psi = 0.0f;
        answer = FrictionFactor(psi, s, Re, duct.innerRoughness, Dh, 1e-6f, {0.0f, 1.5e8f}, {0.0f, 10.0f}, list);
        if (answer < 0) {
            return answer;
        }
        duct.frictionFactor = psi;
        float PR = 0.0f;
        answer = FrictionPressureLoss(PR, rho, w, duct.length, psi, Dh, duct.localLossSum, FlowSafety(duct),
                                      velocityRange, s, list);
        if (answer < 0) {
            return answer;
        }
        duct.frictionPressureLoss = PR;

        // 8.-10. Conductivity, smooth-pipe friction, Nusselt number.
        double lambda = 0.0;
        // Conductivity is weighted with the fractions of the record itself, not with the mass
        // fractions used for viscosity.
        answer = mixtureProperty(conductivity, duct.fv, Tm, s, list, lambda);
        if (answer < 0) {
            return answer;
        }
        duct.thermalConductivity = static_cast<float>(lambda);
        float psiSmooth = 0.0f;
        // Same Reynolds number but zero roughness: the Nusselt correlations take both the rough
        // and the smooth friction factor.
        answer = FrictionFactor(psiSmooth, s, Re, 0.0f, Dh, 1e-6f, {0.0f, 1.5e8f}, {0.0f, 10.0f}, list);
        if (answer < 0) {
            return answer;
        }
        duct.smoothFrictionFactor = psiSmooth;
        float Nu = 0.0f;
        if (en2 == nullptr) {
            answer = NusseltNumber(list, Nu, s, psi, psiSmooth, Re, {0.0f, 3.0f}, {0.0f, 10000000.0f});
        } else {
            // Heat transfer below 0.5 m/s is taken at 0.5 m/s, and never below the laminar limit.
            float reHeat = w < 0.5f ? static_cast<float>(static_cast<double>(rho) * 0.5 * Dh / eta) : Re;
            // At 0.2 m/s and Re 1500 the value for 0.5 m/s is 1500 * 2.5 = 3750 and is kept. At
            // 0.1 m/s and Re 300 it is 1500 and is raised to 2300.
            reHeat = std::max(reHeat, 2300.0f);
            // duct.specificHeat is set only in step 14, so the second pass uses the value of the
            // first, and the first uses the one the record came with.
            const double prandtl = eta * duct.specificHeat / lambda;
            // The lower bound on the length keeps a zero length from reaching the correlation.
            answer = NusseltGnielinski(psi, psiSmooth, reHeat, static_cast<float>(prandtl), Dh,
                                       std::max(duct.length, 0.00001f), {0.0f, 3.0f}, {0.0f, 10000000.0f}, Nu, s, list);
        }
        if (answer < 0) {
            return answer;
        }
        // Step 12a applies its own factor to the uncorrected number, so it is kept before the gap
        // correction changes Nu.
        const float NuPlain = Nu;
        const bool annularGap = en2 != nullptr && pairOuter && duct.thermalMode == 2;
        if (annularGap) {
            // Correction for the inner wall of the gap: with Dh 0.1 m around a pipe of 0.2 m the
            // factor is 0.86 * 0.5^0.16, about 0.77.
            Nu = static_cast<float>(0.86 * Nu * std::pow(static_cast<double>(Dh) / en2->innerPipeDiameter, 0.16));
            // An inner pipe diameter of 0 makes the ratio infinite. Nu then becomes 0 and the
            // floor of step 11 supplies the coefficient.
            if (!std::isfinite(Nu)) {
                Nu = 0.0f;
            }
        }
        duct.nusselt = Nu;

        // 11. Inner heat transfer with its floor.
        const float alphaFloor = en2 == nullptr ? 5.0f : 4.0f;
        // With lambda 0.04 and Dh 0.2, Nu 30 gives 6 and is kept, while Nu 15 gives 3 and is
        // raised to 5, or to 4 in the EN 13384-2 variant.
        float alphaInner = static_cast<float>(lambda * Nu / Dh);
        if (alphaInner < alphaFloor) {
            alphaInner = alphaFloor;
        }
        duct.alphaInner = alphaInner;

        // 12a. Wall side of an annular gap: the Nusselt number of the outer wall and its diameter.
        float transmissionDiameter = Dh;
        if (annularGap) {
            // A generic section keeps its own hydraulic diameter in the radius field once the
            // gap was taken from it (AnnularSection).
            float di = duct.innerShape == kShapeGeneric ? duct.innerRadius : 0.0f;
            answer =
                HydraulicDiameter(duct.innerShape, list, di, duct.innerRadius, duct.innerSideA, duct.innerSideB, s);
            if (answer < 0) {
                return answer;
            }
            // With an inner pipe of 0.2 m in an outer duct of 0.3 m the factor is 1 - 0.14 *
            // 0.667^0.6, about 0.89.
            double nuWall = (1.0 - 0.14 * std::pow(static_cast<double>(en2->innerPipeDiameter) / di, 0.6)) * NuPlain;
            if (!std::isfinite(nuWall)) {
                nuWall = 0.0;
            }
            // The record ends the pass with this wall-side number in nusselt. alphaInner, in
            // contrast, is put back to its gas-side value before the pass returns.
            duct.nusselt = static_cast<float>(nuWall);
            duct.alphaInner = std::max(static_cast<float>(lambda * nuWall / Dh), alphaFloor);
            transmissionDiameter = di;
        }

        // 12. Outer heat transfer: the partner's in a pair, else by exposure.
        float alphaOuter = 0.0f;
        if (pairOuter && duct.thermalMode == 1) {
            alphaOuter = pair.alpha;
        } else {
            // Interpolates between 8 W/(m2 K) at exposure 0 and 23 at exposure 100; an exposure of
            // 25 gives 6 + 5.75 = 11.75.
            alphaOuter = static_cast<float>((1.0 - duct.exposure / 100.0) * 8.0 + duct.exposure / 100.0 * 23.0);
        }
        duct.alphaOuter = alphaOuter;

        // 13. Heat transmission.
        float k = 0.0f;
        // The inner diameter passed here is Dh, except for an annular gap, where it is the
        // diameter of the outer wall found in step 12a.
        answer = HeatTransmission(k, duct.alphaInner, alphaOuter, duct.wallResistance, transmissionDiameter,
                                  duct.outerHydraulicDiameter, SH, duct.coaxialMark, {0.5f, 1.0f}, s, list);
        if (answer < 0) {
            return answer;
        }
        duct.transmission = k;

        // 14. Specific heat of the mixture from the molar heats.
        Composition molarHeats{};
        for (size_t j = 0; j < molarHeats.size(); ++j) {
            // The molar heats are evaluated one by one rather than through mixtureProperty,
            // because MixtureSpecificHeat needs each species' own value next to its molar mass.
            answer = PropertyPolynomial(list, ToPolynomial(specificHeat[j], kSeriesLower, kSeriesUpper), Tm,
                                        molarHeats[j], s);
            if (answer < 0) {
                return answer;
            }
        }
        const float cp = MixtureSpecificHeat(duct.fv, molarHeats, molarMasses);
        duct.specificHeat = cp;
        // A zero means the caller gave no value for the partner stream. The first pass fills it,
        // and the second leaves it alone unless it is still zero; the caller sees the change in
        // its PairStream.
        if (pair.specificHeat == 0.0f) {
            pair.specificHeat = cp;
        }

        // 15. Cooling factor.
        float K = duct.coolingFactor;
        if (en2 == nullptr) {
            if (chimneyKind || duct.thermalMode == 1) {
                answer = CoolingFactor(K, s, duct.innerPerimeter, k, duct.length, m, cp, pair.massFlow,
                                       pair.specificHeat, duct.coaxialMark, list);
                if (answer < 0) {
                    return answer;
                }
            } else if (duct.thermalMode == 2) {
                K = 0.0f;
            }
        } else if (chimneyKind || duct.thermalMode == 1 || duct.thermalMode == 2) {
            // cp divides below, so zero and negative values both end the pass.
            if (cp <= 0.0f) {
                AppendMessage(list, s, 80);
                return -1;
            }
            // The inner pipe of an annular gap does not cool the gas towards the outside.
            const double perimeter = (chimneyKind || duct.thermalMode == 1)
                                         ? static_cast<double>(duct.innerPerimeter)
                                         : duct.innerPerimeter - static_cast<double>(kPi) * en2->innerPipeDiameter;
            // For example, 0.628 m * 5 m * 2 W/(m2 K) / (0.02 kg/s * 1050 J/(kg K)) is about 0.3.
            // Without flow the factor is set to 1000, where exp(-K) is practically zero, instead
            // of dividing by zero.
            K = m == 0.0f ? 1000.0f : static_cast<float>(perimeter * duct.length * k / (static_cast<double>(m) * cp));
        }
        duct.coolingFactor = K;

        // 16. Outlet temperature.
        if (pairOuter && duct.thermalMode == 1 && !chimneyKind) {
            float tu = 0.0f;
            answer = OutletTemperature(tu, Tu, ti, m, cp, K, pair.temperature, pair.massFlow, pair.specificHeat,
                                       duct.coaxialMark, s, list);
            if (answer < 0) {
                return answer;
            }
            float second = 0.0f;
            answer = OutletTemperatureB(second, Tu, ti, m, cp, K, pair.temperature, pair.massFlow, pair.specificHeat,
                                        duct.coaxialMark, s, list);
            if (answer < 0) {
                return answer;
            }
            if (en2 != nullptr) {
                answer = OutletTemperatureC(duct.coaxialMark, Tu, ti, m, cp, K, pair.temperature, pair.massFlow,
                                            pair.specificHeat, en2->pairCoefficient, tu, second, s, list);
                if (answer < 0) {
                    return answer;
                }
            }
            // Both temperatures go into the record only after every call of this branch has
            // succeeded.
            duct.tu = tu;
            duct.secondOutletTemperature = second;
        } else if (chimneyKind) {
            if (duct.thermalMode == 1) {
                float tu = 0.0f;
                // The multiplier acts on this outlet temperature alone. The stored cooling factor
                // and the mean temperature of step 18 use the unscaled K.
                answer = OutletTemperature(tu, Tu, ti, m, cp, K * coolingMultiplier, pair.temperature, pair.massFlow,
                                           pair.specificHeat, duct.coaxialMark, s, list);
                if (answer < 0) {
                    return answer;
                }
                duct.tu = tu;
            } else if (duct.thermalMode == 2) {
                // Exponential approach to the outside temperature: from 473 K towards 273 K with K
                // = 0.2 the outlet is 273 + 0.819 * 200, about 436.7 K.
                duct.tu = static_cast<float>(Tu + std::exp(-static_cast<double>(K)) * (static_cast<double>(ti) - Tu));
            }
        } else if (pairOuter) {
            if (duct.thermalMode == 2) {
                // Nothing is computed for this stream: its outlet temperature must already be in
                // secondOutletTemperature when the function is called.
                duct.tu = duct.secondOutletTemperature;
            }
        } else {
            float tu = 0.0f;
            answer = OutletTemperature(tu, Tu, ti, m, cp, K, pair.temperature, pair.massFlow, pair.specificHeat,
                                       duct.coaxialMark, s, list);
            if (answer < 0) {
                return answer;
            }
            duct.tu = tu;
        }

        // 17. Outlet density and velocity.
        float rhoOut = 0.0f;
        // Uses the same pressure as the mean state; only the temperature changes to that of the
        // outlet. The density itself is not stored, only the velocity that follows from it.
        answer = GasDensity(rhoOut, list, s, duct.pressure, R, duct.tu, {0.0f, 150000.0f}, {0.0f, 3000.0f});
        if (answer < 0) {
            return answer;
        }
        float wOut = 0.0f;
        answer = FlowVelocity(list, wOut, s, m, rhoOut, duct.innerArea, {0.0f, 1000.0f});
        if (answer < 0) {
            return answer;
        }
        duct.outletVelocity = wOut;

        // 18. Mean temperature of the segment (log-mean for the exponential profile).
        if (pairOuter) {
            // In a pair the gas does not approach one fixed outside temperature, so the
            // exponential profile does not apply and the plain average of inlet and outlet is
            // taken.
            duct.meanTemperature = static_cast<float>((static_cast<double>(ti) + duct.tu) / 2.0);
        } else if (K == 0.0f) {
            duct.meanTemperature = ti;
        } else {
            // Continuing the example of 473 K, 273 K and K = 0.2: 273 + 0.1813 * 200 / 0.2 is
            // about 454.3 K, slightly below the arithmetic mean of 454.9 K.
            duct.meanTemperature =
                static_cast<float>(Tu + (1.0 - std::exp(-static_cast<double>(K))) * (static_cast<double>(ti) - Tu) / K);
        }

        // 19.-20. Wall temperatures.
        if (duct.alphaInner == 0.0f) {
            AppendMessage(list, s, 85);
            return -1;
        }
        // The drop from gas to wall is the share k / alphaInner of the whole difference: with k 2
        // and alphaInner 8, a quarter of it.
        duct.innerWallTemperature =
            static_cast<float>(duct.tu - (static_cast<double>(duct.tu) - Tu) * k / duct.alphaInner);
        const double a = static_cast<double>(duct.outerHydraulicDiameter) * alphaOuter / (static_cast<double>(Dh) * SH);
        // a is the outer coefficient referred to the inner diameter and divided by SH. It is zero
        // when the outer diameter or coefficient is zero, and the wall then takes the outside
        // temperature.
        duct.outerWallTemperature = a == 0.0 ? Tu : static_cast<float>(Tu + (static_cast<double>(ti) - Tu) * k / a);

        // 21.-22. Draught and dew point.
        duct.draught = static_cast<float>((static_cast<double>(airDensity) - rho) * duct.height * kGravity);
        duct.dewPoint = WaterDewPoint(duct.fv[2]);

        // The wall-side coefficient of a gap served its heat transmission and wall temperature;
        // the element keeps the coefficient of its gas side.
        if (annularGap) {
            duct.alphaInner = alphaInner;
        }
        return 0;
    };

    // The first pass records nothing, so that no message is recorded twice. When it fails, it is
    // run once more with the caller's switch: a call that fails must leave the reason in the
    // list rather than an empty report.
    int answer = runPass(0);
    if (answer < 0) {
        if (record == 1) {
            // A pass that failed after step 18 has already replaced the mean temperature, so the
            // repeat is set back to the inlet temperature the first one started from.
            duct.meanTemperature = ti;
            runPass(record);
        }
        // The caller gets the answer of the first pass; the repeat serves only to fill the message
        // list.
        return answer;
    }
    answer = runPass(record);
    // Positive answers of the correlations are reduced to 0, so callers only need to tell negative
    // from zero.
    return answer < 0 ? answer : 0;
}

} // namespace

int CalcSegment(CalcState& state, DuctRecord& duct, const Composition& molarMasses, const SpeciesSeries& viscosity,
                const SpeciesSeries& conductivity, const SpeciesSeries& specificHeat, PairStream& pair,
                float airDensity, float coolingMultiplier, int record, MessageList& list)
{
    return calcSegment(state, duct, molarMasses, viscosity, conductivity, specificHeat, pair, airDensity,
                       coolingMultiplier, record, list, nullptr);
}

int CalcSegment2(CalcState& state, DuctRecord& duct, const Composition& molarMasses, const SpeciesSeries& viscosity,
                 const SpeciesSeries& conductivity, const SpeciesSeries& specificHeat, PairStream& pair,
                 float pairCoefficient, float airDensity, float coolingMultiplier, float innerPipeDiameter, int record,
                 MessageList& list)
{
    const En2Extras extras{pairCoefficient, innerPipeDiameter};
    return calcSegment(state, duct, molarMasses, viscosity, conductivity, specificHeat, pair, airDensity,
                       coolingMultiplier, record, list, &extras);
}

// Returns copies, so later changes to the state do not reach them. Index j is the same species in
// all four arrays, which the weighted sums above rely on.
SpeciesData SpeciesDataOf(const CalcState& state)
{
    SpeciesData data;
    for (size_t j = 0; j < data.molarMasses.size(); ++j) {
        const SpeciesRecord& s = state.species[j];
        data.molarMasses[j] = s.molarMass;
        data.specificHeat[j] = s.sets[kSetSpecificHeat];
        data.conductivity[j] = s.sets[kSetThermalConductivity];
        data.viscosity[j] = s.sets[kSetViscosity];
    }
    return data;
}

} // namespace dravix
