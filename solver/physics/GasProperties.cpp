#include "solver/physics/GasProperties.h"

#include <algorithm>
#include <cmath>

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
        v += series.a[i] * std::pow(static_cast<double>(x), static_cast<double>(series.b[i]));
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
            v += series.a[i] * (std::pow(xd, e) - std::pow(x0d, e)) / (e * (xd - x0d));
        }
    } else {
        for (int i = 0; i <= last; ++i) {
            v += series.a[i] * std::pow(xd, static_cast<double>(series.b[i]));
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

} // namespace dravix
