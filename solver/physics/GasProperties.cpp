#include "solver/physics/GasProperties.h"

#include "core/Strings.h"
#include "solver/api/LibraryLog.h"

#include <algorithm>
#include <cmath>
#include <fmt/xchar.h>

namespace dravix
{

namespace
{

// Product and sum of the exponents b_0..b_n: a zero product means a term x^0, a nonzero sum a
// term that has no real value for a negative argument in general.
void exponentProductAndSum(const LimitPolynomial& series, double& product, double& sum)
{
    product = 1.0;
    sum = 0.0;
    const int last = std::min(series.lastTerm, 3);
    for (int i = 0; i <= last; ++i) {
        product *= series.b[i];
        sum += series.b[i];
    }
}

bool outsideBounds(const LimitPolynomial& series, float x)
{
    return x < series.lower || x > series.upper;
}

// std::pow(x, e) of an x that came from a float, without the call for the exponents the property
// series mostly hold: x^0 is 1 and x^1 is x, and x^2 of a float's value is exact in double, which
// pow answers exactly too. The one difference, the sign of a NaN, never leaves a series: a sum that
// is not finite is refused.
double powerOfFloat(double x, double e)
{
    if (e == 0.0)
        return 1.0;
    if (e == 1.0)
        return x;
    if (e == 2.0)
        return x * x;
    return std::pow(x, e);
}

} // namespace

int PropertyPolynomial(MessageList& list, const LimitPolynomial& series, float x, float& value, int record)
{
    value = 0.0f;
    double product = 0.0;
    double sum = 0.0;
    exponentProductAndSum(series, product, sum);
    bool failed = false;
    if (x == 0.0f && product == 0.0) {
        AppendMessage(list, record, 48);
        failed = true;
    }
    if (x < 0.0f && sum != 0.0) {
        AppendMessage(list, record, 49);
        return -1;
    }
    if (failed) {
        return -1;
    }
    int answer = 0;
    if (outsideBounds(series, x)) {
        AppendMessage(list, record, 50);
        answer = 1;
    }
    double v = 0.0;
    const int last = std::min(series.lastTerm, 3);
    for (int i = 0; i <= last; ++i) {
        v += series.a[i] * powerOfFloat(static_cast<double>(x), static_cast<double>(series.b[i]));
    }
    // A negative argument with fractional exponents summing to 0 has no real value: no NaN may
    // leave the library's correlations.
    if (!std::isfinite(v)) {
        AppendMessage(list, record, 49);
        return -1;
    }
    value = static_cast<float>(v);
    return answer;
}

int MeanPropertyPolynomial(const LimitPolynomial& series, float x, float& value, float x0, int record,
                           MessageList& list)
{
    value = 0.0f;
    double product = 0.0;
    double sum = 0.0;
    exponentProductAndSum(series, product, sum);
    const int last = std::min(series.lastTerm, 3);
    bool failed = false;
    if (x == 0.0f && x0 == 0.0f && product == 0.0) {
        AppendMessage(list, record, 48);
        failed = true;
    }
    if (x < 0.0f && sum != 0.0) {
        AppendMessage(list, record, 49);
        failed = true;
    }
    for (int i = 0; i <= last; ++i) {
        if (series.b[i] == -1.0f && x != x0) {
            AppendMessage(list, record, 51);
            failed = true;
            break;
        }
    }
    if (x0 < 0.0f && x0 != x) {
        AppendMessage(list, record, 49);
        return -1;
    }
    if (failed) {
        return -1;
    }
    int answer = 0;
    if (outsideBounds(series, x)) {
        AppendMessage(list, record, 50);
        answer = 1;
    }
    const double xd = x;
    const double x0d = x0;
    double v = 0.0;
    if (x != x0) {
        for (int i = 0; i <= last; ++i) {
            const double e = static_cast<double>(series.b[i]) + 1.0;
            v += series.a[i] * (powerOfFloat(xd, e) - powerOfFloat(x0d, e)) / (e * (xd - x0d));
        }
    } else {
        for (int i = 0; i <= last; ++i) {
            v += series.a[i] * powerOfFloat(xd, static_cast<double>(series.b[i]));
        }
    }
    if (!std::isfinite(v)) {
        AppendMessage(list, record, 49);
        return -1;
    }
    value = static_cast<float>(v);
    return answer;
}

int GasDensity(float& density, MessageList& list, int record, float p, float R, float T, ValidRange pRange,
               ValidRange tRange)
{
    density = 0.0f;
    bool failed = false;
    if (R == 0.0f) {
        AppendMessage(list, record, 52);
        failed = true;
    }
    if (T == 0.0f) {
        AppendMessage(list, record, 53);
        return -1;
    }
    if (failed) {
        return -1;
    }
    int answer = 0;
    if (!pRange.Contains(p)) {
        AppendMessage(list, record, 54);
        answer = 1;
    }
    if (!tRange.Contains(T)) {
        AppendMessage(list, record, 55);
        answer = 1;
    }
    density = static_cast<float>(static_cast<double>(p) / R / T);
    return answer;
}

namespace
{

int atmosphericPressure(MessageList& list, float& pressure, double seaLevelPressure, double offset, float z,
                        float airGasConstant, float airTemperature)
{
    pressure = 0.0f;
    bool failed = false;
    if (airGasConstant == 0.0f) {
        list.Append(104);
        failed = true;
    }
    if (airTemperature == 0.0f) {
        list.Append(105);
        return -1;
    }
    if (failed) {
        return -1;
    }
    const double exponent = -static_cast<double>(kGravity) * z / (static_cast<double>(airGasConstant) * airTemperature);
    pressure = static_cast<float>(seaLevelPressure * std::exp(exponent) - offset);
    return 0;
}

} // namespace

int AtmosphericPressureUNI(MessageList& list, float& pressure, float z, float airGasConstant, float airTemperature)
{
    return atmosphericPressure(list, pressure, 101325.0, 4300.0, z, airGasConstant, airTemperature);
}

int AtmosphericPressureEN(MessageList& list, float& pressure, float z, float airGasConstant, float airTemperature)
{
    return atmosphericPressure(list, pressure, 97000.0, 0.0, z, airGasConstant, airTemperature);
}

float DryCO2(float x, float y, float e)
{
    const double xd = x;
    const double yd = y;
    const double n = yd / 2.0 + xd + (yd / 4.0 + xd) * (4.76 * e + 3.76);
    if (n == 0.0) {
        return 0.0f;
    }
    const double dryShare = 100.0 - 100.0 * (yd / 2.0) / n;
    if (dryShare == 0.0) {
        // Only water in the flue gas: no dry gas to hold CO2.
        return 0.0f;
    }
    return static_cast<float>((100.0 * xd / n) / dryShare * 100.0);
}

float WaterDewPoint(float x)
{
    const double xd = x;
    double celsius = 0.0;
    if (xd <= 0.01) {
        celsius = 6.9;
    } else if (xd <= 0.1) {
        celsius = 894.0 * xd - 0.595 - 4385.98 * xd * xd;
    } else if (xd <= 0.5) {
        celsius = 171.9 * xd + 30.47 - 141.85 * xd * xd;
    } else {
        // Pure water vapour condenses at the boiling point: fractions of 1 and above keep the
        // last branch's value at 1 (99.61 degrees) instead of dropping to 0 degrees.
        const double xc = xd < 1.0 ? xd : 1.0;
        celsius = 67.1 * xc + 52.97 - 20.46 * xc * xc;
    }
    return static_cast<float>(celsius + 273.0);
}

float SolvePolynomialTemperature(float v, float f, float c0, float c1, float c2, float c3, float c4, float lower,
                                 float upper)
{
    const auto residual = [&](double x) { return c0 + x * (c1 + x * (c2 + x * (c3 + x * c4))) - v; };
    double h = lower;
    double u = upper;
    // Bisection halves the interval each step: 200 steps reach 1e-6 from any float interval; the
    // limit only guards against a NaN bound.
    for (int step = 0; step < 200 && std::fabs(u - h) > 1e-6; ++step) {
        const double m = (u + h) / 2.0;
        if (residual(m) * residual(h) >= 0.0) {
            h = m;
        } else {
            u = m;
        }
    }
    if (!(std::fabs(static_cast<double>(upper) - h) > 1e-6)) {
        return 0.0f;
    }
    const double answer = f * h;
    return std::isfinite(answer) ? static_cast<float>(answer) : 0.0f;
}

float MixtureSpecificHeat(const Composition& fractions, const Composition& molarHeats, const Composition& molarMasses)
{
    double heat = 0.0;
    double mass = 0.0;
    for (size_t j = 0; j < fractions.size(); ++j) {
        heat += static_cast<double>(fractions[j]) * molarHeats[j];
        mass += static_cast<double>(fractions[j]) * molarMasses[j];
    }
    if (mass == 0.0) {
        return 0.0f;
    }
    return static_cast<float>(heat * 1000.0 / mass);
}

namespace
{

// Element order of the fuel data.
constexpr int kElemC = 0;
constexpr int kElemH = 1;
constexpr int kElemO = 2;
constexpr int kElemN = 3;
constexpr int kElemS = 4;

constexpr int kStateSolid = 1;
constexpr int kStateLiquid = 2;
constexpr int kStateGas = 3;

// Range given to the species' specific-heat series when the flue-gas temperature is computed.
constexpr float kCombustionSeriesLower = 0.0f;
constexpr float kCombustionSeriesUpper = 10273.0f;

// Atoms of each element per fuel unit: per mole for a gas, per carbon atom for a solid or a liquid.
std::array<double, kElementCount> fuelElements(const FuelRecord& fuel)
{
    std::array<double, kElementCount> n{};
    std::array<double, kMaxFuelComponents> componentMass{};
    for (int k = 0; k < kMaxFuelComponents; ++k) {
        for (int e = 0; e < kElementCount; ++e) {
            componentMass[k] += static_cast<double>(fuel.atoms[k][e]) * fuel.elementMasses[e];
        }
    }
    if (fuel.state == kStateGas) {
        for (int e = 0; e < kElementCount; ++e) {
            for (int k = 0; k < kMaxFuelComponents; ++k) {
                n[e] += static_cast<double>(fuel.atoms[k][e]) * fuel.fractions[k];
            }
        }
    } else if (fuel.state == kStateSolid || fuel.state == kStateLiquid) {
        std::array<double, kElementCount> w{};
        double wSum = 0.0;
        for (int e = 0; e < kElementCount; ++e) {
            for (int k = 0; k < kMaxFuelComponents; ++k) {
                if (componentMass[k] > 0.0) {
                    w[e] += static_cast<double>(fuel.atoms[k][e]) * fuel.elementMasses[e] * fuel.fractions[k] /
                            componentMass[k];
                }
            }
            wSum += w[e];
        }
        // Atoms per carbon atom, that is per (mass_C / w_C) kg of fuel. A fuel without carbon is
        // taken per mass_C kg of fuel instead: every figure of the combustion is a ratio per unit
        // of fuel mass, so the choice of unit changes no result and no division by zero occurs.
        const double fuelMassPerUnit = w[kElemC] > 0.0 ? 1.0 / w[kElemC] : (wSum > 0.0 ? 1.0 / wSum : 0.0);
        for (int e = 0; e < kElementCount; ++e) {
            if (w[e] > 0.0 && fuel.elementMasses[e] > 0.0f) {
                n[e] =
                    (static_cast<double>(fuel.elementMasses[kElemC]) / fuel.elementMasses[e]) * w[e] * fuelMassPerUnit;
            }
        }
    }
    return n;
}

} // namespace

int CombustionGas(int method, FuelRecord& fuel, FlueGasComposition& flueGas, const Composition& air,
                  const std::array<SpeciesRecord, 4>& species, float measuredCO2, Composition& stoichiometricDry,
                  float referenceTemperature, float referencePressure, float baseTemperature, float usefulPower,
                  float efficiency, float losses, CombustionResult& result, MessageList& list)
{
    result = CombustionResult{};
    flueGas = {};
    stoichiometricDry = {};
    if (method < 1 || method > 12) {
        return 1;
    }

    // 1. Element balance.
    const std::array<double, kElementCount> n = fuelElements(fuel);
    double fuelUnitMass = 0.0;
    bool anyElement = false;
    for (int e = 0; e < kElementCount; ++e) {
        fuelUnitMass += n[e] * fuel.elementMasses[e];
        anyElement = anyElement || n[e] != 0.0;
    }

    // 2. Air and fuel present.
    const double airCO2 = air[0];
    const double airO2 = air[1];
    const double airH2O = air[2];
    const double airN2 = air[3];
    bool failed = false;
    if (airO2 <= 0.0) {
        list.Append(115);
        failed = true;
    }
    // Elements without mass would make every flow per unit of fuel infinite.
    if (!anyElement || !(fuelUnitMass > 0.0)) {
        list.Append(116);
        failed = true;
    }
    if (failed) {
        return -1;
    }

    // 3. Stoichiometric combustion.
    const double nC = n[kElemC];
    const double nH = n[kElemH];
    const double nO = n[kElemO];
    const double nN = n[kElemN];
    const double nS = n[kElemS];
    const double a0 = (nC + nH / 4.0 + nS - nO / 2.0) / airO2;
    const double stCO2 = airCO2 * a0 + nC;
    const double stH2O = airH2O * a0 + nH / 2.0;
    const double stN2 = airN2 * a0 + nN / 2.0;
    const double stSO2 = nS;
    const double wet = stCO2 + stH2O + stN2 + stSO2;
    const double dry = wet - stH2O;
    result.flueGasMoles = static_cast<float>(wet);
    if (!(dry > 0.0)) {
        list.Append(119);
        return -1;
    }
    stoichiometricDry = {static_cast<float>(stCO2 / dry), 0.0f, static_cast<float>(stH2O / dry),
                         static_cast<float>(stN2 / dry)};
    fuel.maxCO2 = stoichiometricDry[0];

    // 4./5. Excess air from the measured CO2.
    if (fuel.maxCO2 < measuredCO2) {
        list.Append(36);
        failed = true;
    }
    const double c = measuredCO2;
    const double D = (airO2 + airN2 + airCO2) * c * a0 - a0 * airCO2;
    if (D <= 0.0) {
        list.Append(117);
        return -1;
    }
    if (failed) {
        return -1;
    }
    const double numerator = (nC + a0 * airCO2) - (nS + nC + nN / 2.0 + (airCO2 + airN2) * a0) * c;
    const double e = numerator / D;
    result.excessAir = static_cast<float>(e);

    // 6. A measured CO2 at or above the stoichiometric value leaves no excess air: logged, the
    // calculation goes on.
    if (e <= 0.0) {
        const std::wstring figures =
            fmt::format(L"{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}\n{:.3f}", nC,
                        a0, airCO2, c, nS, nN, airN2, airO2, numerator, D, e);
        LogLine(L"\tSolutore [{}] : {}", L"Errore", figures);
    }

    // 7. Flue gas per fuel unit.
    const double lambda = e + 1.0;
    double moles[5] = {nC + airCO2 * a0 * lambda, e * a0 * airO2, lambda * a0 * airH2O + nH / 2.0,
                       airN2 * lambda * a0 + nN / 2.0, nS};
    const double N = moles[0] + moles[1] + moles[2] + moles[3] + moles[4];
    result.flueGasMoles = static_cast<float>(N);
    double mass = 0.0;
    for (int j = 0; j < 4; ++j) {
        mass += static_cast<double>(species[j].molarMass) * moles[j];
    }

    // 8. Checks.
    if (N <= 0.0) {
        list.Append(118);
        failed = true;
    }
    if (N - moles[2] <= 0.0) {
        list.Append(119);
        failed = true;
    }
    if (mass <= 0.0) {
        list.Append(120);
        return -1;
    }
    if (failed) {
        return -1;
    }
    const double pci = fuel.lowerHeatingValue;
    if (pci <= 0.0) {
        list.Append(127);
        return -1;
    }

    // 9. Molar mass, fractions, gas constant, heating values.
    double Mg = mass / N;
    for (int j = 0; j < 5; ++j) {
        flueGas[j] = static_cast<float>(moles[j] / N);
    }
    result.molarMass = static_cast<float>(Mg);
    result.gasConstant = static_cast<float>(kUniversalGasConstant / Mg);
    double airSum = 0.0;
    for (float a : air) {
        airSum += a;
    }
    double Ma = 0.0;
    if (airSum != 0.0) {
        for (int j = 0; j < 4; ++j) {
            Ma += (air[j] / airSum) * species[j].molarMass;
        }
    }
    if (fuel.state == kStateGas && fuel.molarMass != 0.0f) {
        result.volumetricHeatingValue =
            static_cast<float>((referencePressure / (kUniversalGasConstant / static_cast<double>(fuel.molarMass))) /
                               referenceTemperature * pci);
    }
    const double d = fuel.density != 0.0f ? static_cast<double>(fuel.density)
                                          : (Ma != 0.0 ? static_cast<double>(fuel.molarMass) / Ma : 0.0);
    if (d != 0.0) {
        result.lowerHeatingRatio = static_cast<float>(pci / d);
        result.higherHeatingRatio = static_cast<float>(fuel.higherHeatingValue / d);
    }

    // 10. Flows.
    const double s = (N / fuelUnitMass) * Mg / pci / 1000.0;
    result.specificFlueGasFlow = static_cast<float>(s);
    double massFlow = 0.0;
    if (efficiency > 0.0f) {
        const double P = usefulPower;
        const double eta = efficiency;
        massFlow = P * s / (eta / 100.0);
        result.massFlow = static_cast<float>(massFlow);
        result.specificAirFlow = static_cast<float>((massFlow - ((P / eta) / 10.0) / pci) / ((P / eta) * 100.0));
    }

    // 11. Flue-gas temperature from the loss balance, with the mean specific heat between the base
    // temperature and the flue-gas temperature.
    const double lossShare = (100.0 - std::min(100.0, static_cast<double>(efficiency) + losses)) / 100.0;
    double T = 373.15;
    bool settled = false;
    for (int step = 0; step < kFlueGasTemperatureStepLimit && !settled; ++step) {
        Composition heats{};
        for (int j = 0; j < 4; ++j) {
            const LimitPolynomial series =
                ToPolynomial(species[j].sets[kSetSpecificHeat], kCombustionSeriesLower, kCombustionSeriesUpper);
            MeanPropertyPolynomial(series, static_cast<float>(T), heats[j], baseTemperature, 1, list);
        }
        const Composition fractions{flueGas[0], flueGas[1], flueGas[2], flueGas[3]};
        Composition masses{};
        for (int j = 0; j < 4; ++j) {
            masses[j] = species[j].molarMass;
        }
        const double cp = MixtureSpecificHeat(fractions, heats, masses);
        const double next = lossShare * 1000.0 / s / cp + baseTemperature;
        if (!std::isfinite(next)) {
            break;
        }
        settled = std::fabs(next - T) <= 0.001;
        T = next;
    }
    if (!settled) {
        list.Append(135);
        return -1;
    }
    result.flueGasTemperature = static_cast<float>(T);

    // 12. Fractions within 0..1.
    for (int j = 0; j < 5; ++j) {
        if (flueGas[j] < 0.0f || flueGas[j] > 1.0f) {
            list.Append(121 + j);
            failed = true;
        }
    }
    if (failed) {
        return -1;
    }

    // 13. Dew point.
    result.dewPoint = WaterDewPoint(flueGas[2]);

    // 14. Condensate of a gaseous fuel.
    if (fuel.state == kStateGas) {
        const double pcs = fuel.higherHeatingValue;
        if (pcs <= 0.0 || pcs - pci <= 0.0) {
            list.Append(127);
            return -1;
        }
        const double H = (pcs / pci) * 100.0 - 100.0;
        const double water = (static_cast<double>(flueGas[2]) * species[2].molarMass / Mg) * massFlow;
        result.waterVapourFlow = static_cast<float>(water);
        result.condensateFlow =
            static_cast<float>((std::max(0.0, static_cast<double>(efficiency) + losses - 100.0) / H) * water);
        const double r = std::max(0.0, static_cast<double>(efficiency) - 100.0);
        if (r > 0.0) {
            const double h2oMoles = flueGas[2] * N;
            const double reducedN = N - flueGas[2] * N * r / H;
            if (!(reducedN > 0.0)) {
                list.Append(118);
                return -1;
            }
            double newMoles[5];
            for (int j = 0; j < 5; ++j) {
                newMoles[j] = flueGas[j] * N;
            }
            newMoles[2] = h2oMoles - r * h2oMoles / H;
            Mg = 0.0;
            for (int j = 0; j < 5; ++j) {
                flueGas[j] = static_cast<float>(newMoles[j] / reducedN);
                if (j < 4) {
                    Mg += static_cast<double>(flueGas[j]) * species[j].molarMass;
                }
            }
            result.molarMass = static_cast<float>(Mg);
            result.gasConstant = static_cast<float>(kUniversalGasConstant / Mg);
        }
    }
    return 1;
}

} // namespace dravix
