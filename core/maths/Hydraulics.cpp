#include "core/maths/Hydraulics.h"

#include <cmath>

namespace
{

// Propylene-glycol/water mixture: P = A1 + A2 x + A3 tau + A4 x tau + A5 tau^2 with tau = 273.15 / T,
// x the glycol mass fraction and T in kelvin; for the viscosity P is ln(Pa s).
// Rows by kind: 0 density kg/m3, 1 specific heat kJ/(kg K), 2 conductivity W/(m K), 3 ln viscosity,
// 4 and 5 further fits kept for compatibility (not used by the plant calculation).
constexpr float kGlycol[6][5] = {
    {508.4111f, -182.4082f, 965.7651f, 280.29105f, -472.2251f},
    {4.47642f, 0.60863f, -0.71497f, -1.93855f, 0.47873f},
    {1.18886f, -1.4911f, -0.69682f, 1.13633f, 0.06735f},
    {-1.02798f, -10.03298f, -19.93497f, 14.65802f, 14.6205f},
    {6.66139f, -6.9944f, -18.55114f, 12.0464f, 14.47735f},
    {-0.03736f, -0.4005f, 0.0f, 0.0f, 0.0f},
};

constexpr float kPiF = 3.1415927f;
// Surface film resistance added to the insulation's, m2 K / W.
constexpr float kFilmResistance = 0.3333333f;

} // namespace

int CalcFrictionFactor(float& out, float Re, float roughness, float diameter, float tolerance)
{
    out = 0.0f;
    if (tolerance <= 0.0f)
        tolerance = 1e-6f;
    if (Re >= 0.0f && Re <= 1.0f) {
        out = 0.00001f;
    } else if (Re > 1.0f && Re <= 3000.0f) {
        out = 64.0f / Re;
    } else if (Re > 3000.0f) {
        const float relRough = roughness / diameter;
        float g = 0.3f;
        // The fixed point is reached in a handful of steps for physical inputs; the cap keeps inputs
        // such as a zero diameter (which make the step NaN) from looping for ever.
        for (int step = 0; step < kColebrookMaxSteps; ++step) {
            const float next = -1.0f / (2.0f * std::log10(2.51f / (Re * g) + relRough / 3.71f));
            const bool settled = std::fabs(next - g) <= tolerance;
            g = next;
            if (settled)
                break;
        }
        const float f = g * g;
        if (std::isfinite(f))
            out = f;
    }
    return 0;
}

float GlycolProperty(int kind, float x, float T)
{
    if (!(T > 0.0f) || kind < 0 || kind > 5)
        return 0.0f;
    const float tau = 273.15f / T;
    const float* a = kGlycol[kind];
    const float p = a[0] + a[1] * x + a[2] * tau + a[3] * x * tau + a[4] * tau * tau;
    return kind == 3 ? std::exp(p) : p;
}

float CalcTankLossCoeff(float R, float thickness, float conductivity, float surface, float D, float H, float a, float b)
{
    if (!(R > 0.0f)) {
        if (thickness < 0.0f || !(conductivity > 0.0f))
            return 0.0f;
        R = thickness / conductivity;
    }
    if (!(surface > 0.0f)) {
        if (a > 0.0f || b > 0.0f) {
            surface = 2.0f * ((a + b) * H + a * b);
        } else {
            if (!(D > 0.0f) || !(H > 0.0f))
                return 0.0f;
            surface = kPiF * D * H + 0.25f * kPiF * D * D;
        }
    }
    return surface / (R + kFilmResistance);
}

float CalcDhwDailyVolume(float S)
{
    if (S <= 35.0f)
        return 50.0f;
    if (S <= 50.0f)
        return 2.667f * S - 43.33f;
    if (S <= 200.0f)
        return 1.067f * S + 36.67f;
    return 250.0f;
}
