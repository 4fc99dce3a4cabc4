#include "core/maths/SunPosition.h"

#include "core/ListText.h"
#include "core/Strings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/xchar.h>

namespace
{

// The constants are those of the published formulas as the plant calculation has always used them:
// a double pi for the day-based formulas, a single-precision pi for the incidence on a vertical plane.
constexpr double kPi = 3.14159265359;
constexpr float kPiF = 3.1415927f;
constexpr double kDegPerDay = 0.98630136;   // 360 / 365
constexpr double kSolarConstant = 1353.055; // W/m2

double rad(double deg)
{
    return deg * kPi / 180.0;
}

float incidence(float phi, float gamma, float delta, float beta, float omega, float pi)
{
    const float k = pi / 180.0f;
    const float sp = std::sin(phi * k), cp = std::cos(phi * k);
    const float sd = std::sin(delta * k), cd = std::cos(delta * k);
    const float sb = std::sin(beta * k), cb = std::cos(beta * k);
    const float sg = std::sin(gamma * k), cg = std::cos(gamma * k);
    const float so = std::sin(omega * k), co = std::cos(omega * k);
    const float cosTheta =
        sd * sp * cb - sd * cp * sb * cg + cd * cp * cb * co + cd * sp * sb * cg * co + cd * sb * sg * so;
    // Rounding can take the cosine a hair beyond +-1, where acos has no value.
    return std::acos(std::clamp(cosTheta, -1.0f, 1.0f)) / k;
}

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kBinLowest = -15;
constexpr int kBinHighest = 30;
// Bins less likely than this are not counted at all.
constexpr float kBinCutoff = 0.015f;

// "%g" of a value; a value without a number (NaN, infinity) is written as 0 so that the text always
// reads back as numbers.
std::wstring formatG(float v)
{
    return fmt::format(L"{:g}", std::isfinite(v) ? static_cast<double>(v) : 0.0);
}

void trimTrailingCommas(std::wstring& text)
{
    while (!text.empty() && text.back() == L',')
        text.pop_back();
}

int toCount(double v)
{
    if (!(v > 0.0))
        return 0;
    return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

} // namespace

int SolarDeclination(float n, float& delta)
{
    delta = static_cast<float>(23.45 * std::sin(rad((284.0 + n) * kDegPerDay)));
    return n < 0.0f || n > 365.0f ? -1 : 0;
}

int EccentricityFactor(float n, float& E0)
{
    E0 = static_cast<float>(1.0 + 0.033 * std::cos(rad(n * kDegPerDay)));
    return n < 0.0f || n > 365.0f ? -1 : 1;
}

int SunsetHourAngle(float phi, float delta, float& omegaS)
{
    const double c = -std::tan(rad(phi)) * std::tan(rad(delta));
    // Beyond the polar circles |c| > 1: the sun stays up (180) or down (0) all day; acos would give NaN.
    omegaS = static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / kPi);
    return 1;
}

int DailyExtraterrestrial(float E0, float phi, float delta, float omegaS, float& H0)
{
    H0 = static_cast<float>(24.0 / kPi * kSolarConstant * E0 *
                            (std::cos(rad(phi)) * std::cos(rad(delta)) * std::sin(rad(omegaS)) +
                             rad(omegaS) * std::sin(rad(phi)) * std::sin(rad(delta))) *
                            3600.0);
    return 1;
}

int HourlyGlobalFraction(float omega, float omegaS, float& rt)
{
    const double den = std::sin(rad(omegaS)) - rad(omegaS) * std::cos(rad(omegaS));
    if (den == 0.0)
        return -1;
    const double a = 0.409 + 0.5016 * std::sin(rad(omegaS - 60.0));
    const double b = 0.6609 - 0.4767 * std::sin(rad(omegaS - 60.0));
    rt = static_cast<float>(kPi / 24.0 * (a + b * std::cos(rad(omega))) *
                            (std::cos(rad(omega)) - std::cos(rad(omegaS))) / den);
    return 1;
}

int HourlyDiffuseFraction(float omega, float omegaS, float& rd)
{
    const double den = std::sin(rad(omegaS)) - rad(omegaS) * std::cos(rad(omegaS));
    // Same denominator as the global fraction: at omegaS = 0 (no sunrise) the ratio has no value.
    if (den == 0.0)
        return -1;
    rd = static_cast<float>(kPi / 24.0 * (std::cos(rad(omega)) - std::cos(rad(omegaS))) / den);
    return 1;
}

float SunIncidenceAngle(float phi, float beta, float delta, float omega, float gamma)
{
    return incidence(phi, gamma, delta, beta, omega, kPiF);
}

int IncidenceAngleOnPlane(float phi, float gamma, float delta, float beta, float omega, float& theta)
{
    theta = incidence(phi, gamma, delta, beta, omega, static_cast<float>(kPi));
    return 1;
}

int DiffuseFraction(int type, float& out, float Kt, float n, float N, float omegaS)
{
    const float k2 = Kt * Kt, k3 = k2 * Kt;
    switch (type) {
    case 1:
        out = 1.39f - 4.027f * Kt + 5.531f * k2 - 3.108f * k3;
        break;
    case 2:
        out = 1.0f - 1.13f * Kt;
        break;
    case 3:
        if (Kt <= 0.17f)
            out = 0.99f;
        else if (Kt <= 0.75f)
            out = 1.188f - 2.272f * Kt + 9.473f * k2 - 21.865f * k3 + 14.648f * k2 * k2;
        else if (Kt <= 0.8f)
            out = 0.632f - 0.54f * Kt;
        else
            out = 0.2f;
        break;
    case 4:
        // Without a sunshine duration (N = 0) the relative sunshine is taken as 0 rather than 0/0.
        out = 0.791f - 0.635f * (N > 0.0f ? n / N : 0.0f);
        break;
    case 5:
        if (omegaS < 81.4f)
            out = 1.391f - 3.56f * Kt + 4.189f * k2 - 2.137f * k3;
        else
            out = 1.311f - 3.022f * Kt + 3.427f * k2 - 1.821f * k3;
        break;
    case 6:
        out = 1.0045f - 0.04349f * Kt - 3.5227f * k2 + 2.6313f * k3;
        break;
    default:
        out = 0.0f;
        break;
    }
    return 1;
}

int CalcSunPosition(float phi, float n, float t, float beta, float gamma, float H, float type, float rho, float& IT,
                    float& Ib, float& Id, float& I)
{
    const float omega = (12.0f - t) * 15.0f;
    float E0 = 0, delta = 0, omegaS = 0, H0 = 0;
    EccentricityFactor(n, E0);
    SolarDeclination(n, delta);
    SunsetHourAngle(phi, delta, omegaS);
    DailyExtraterrestrial(E0, phi, delta, omegaS, H0);

    float theta = 0, thetaZ = 0;
    IncidenceAngleOnPlane(phi, gamma, delta, beta, omega, theta);
    IncidenceAngleOnPlane(phi, gamma, delta, 0.0f, omega, thetaZ);

    float Rb = 0, rt = 0, rd = 0;
    if (std::fabs(omega) <= std::fabs(omegaS)) {
        const float cosZ = std::cos(thetaZ * static_cast<float>(kPi) / 180.0f);
        // At the exact sunset instant cos(thetaZ) is 0; the beam then contributes nothing.
        if (cosZ > 0.0f)
            Rb = std::max(0.0f, std::cos(theta * static_cast<float>(kPi) / 180.0f) / cosZ);
        if (HourlyGlobalFraction(omega, omegaS, rt) != 1)
            rt = 0;
        if (HourlyDiffuseFraction(omega, omegaS, rd) != 1)
            rd = 0;
    }

    // No extraterrestrial irradiation (polar night): the clearness index is taken as 0, not H/0.
    const float Kt = H0 > 0.0f ? H / H0 : 0.0f;
    float fd = 0;
    const int result = DiffuseFraction(static_cast<int>(type), fd, Kt, 0.0f, 0.0f, omegaS);
    const float Hd = fd * H;

    I = H * rt;
    Id = std::max(0.0f, Hd * rd);
    Ib = std::max(0.0f, I - Id);
    const float cb = std::cos(beta * static_cast<float>(kPi) / 180.0f);
    IT = Ib * Rb + Id * (1.0f + cb) / 2.0f + I * rho * (1.0f - cb) / 2.0f;
    return result;
}

int CalcCollectorRows(float L, float W, float betaS, float betaC, float lc, float wc, float g, float phi, int& columns,
                      int& rows, float& pitch)
{
    if (!(L > 0) || !(W > 0) || betaS < 0 || betaC < 0 || !(lc > 0) || !(wc > 0) || g < 0)
        return 0;
    // Design day: the winter solstice (day 355) when the collectors are steeper than the roof, where
    // the low sun casts the longest shadow; the summer solstice (day 173) otherwise.
    const double x = betaC <= betaS ? 10.999878261985335 : 7.866892325223186;
    const float delta = 23.45f * std::sin(static_cast<float>(x));
    const float alpha = SunIncidenceAngle(phi, 90.0f, delta, 0.0f, 0.0f);
    if (betaC + alpha >= 180.0f)
        return 0;

    const float m = std::fabs(lc * static_cast<float>(std::cos(rad(betaC - betaS))));
    const float v = std::sqrt(std::max(0.0f, lc * lc - m * m));
    const float s = std::fabs(static_cast<float>(std::tan(rad(alpha - 90.0f + betaC))) * v);
    const float P = m + (g > s ? g : s);
    const float spacing = P + g;
    // A collector standing at right angles to the roof with no shadow and no gap takes no length.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return 0;
    const int rowCount = toCount(std::floor(L / spacing)) + (m < std::fmod(L, spacing) ? 1 : 0);
    float usableWidth = W - 2.0f * g;
    if (usableWidth < 0.0f)
        usableWidth = 0.01f;
    const int columnCount = toCount(std::floor(usableWidth / wc));

    columns = columnCount;
    rows = rowCount;
    pitch = P;
    return static_cast<int>(std::min<long long>(static_cast<long long>(rowCount) * columnCount, INT_MAX));
}

float BinProbability(float T, int month, const std::vector<float>& meanTemps, const std::vector<float>& irradiation,
                     float designT)
{
    const float tm = meanTemps[month];
    const float tm1 = meanTemps[0];
    const float r = irradiation[month];
    const float r1 = irradiation[0];
    const float k = month == 0 ? 1.0f : (month == 1 ? 0.5f : 0.0f);
    const float d = tm1 - designT;
    const float sigma = k * (0.06375f * d * d - 0.15825f * d - 0.502f - 0.16f * r1) + 0.16f * r + 1.8f;
    const float z = (T - tm) / sigma;
    return std::exp(-z * z / 2.0f) / (std::sqrt(6.28318530718f) * sigma) * 1.0f;
}

void CalcMonthValues(int month, float hours, const std::vector<float>& meanTemps, const std::vector<float>& irradiation,
                     float designT, std::wstring& binTemps, std::wstring& binHours)
{
    std::vector<float> weights;
    float sum = 0.0f;
    for (int t = kBinLowest; t <= kBinHighest; ++t) {
        binTemps += formatG(static_cast<float>(t)) + L",";
        const float p = BinProbability(static_cast<float>(t), month, meanTemps, irradiation, designT);
        // A spread of 0 or below (odd irradiation data) gives no usable density: such bins count 0.
        const float w = std::isfinite(p) && p >= kBinCutoff ? p * hours : 0.0f;
        weights.push_back(w);
        sum += w;
    }
    trimTrailingCommas(binTemps);
    for (float w : weights)
        binHours += formatG(sum > 0.0f ? w * hours / sum : 0.0f) + L",";
    trimTrailingCommas(binHours);
}

bool BuildMonthlyTables(std::wstring& binTemps, const std::wstring& monthlyTemps,
                        const std::wstring& monthlyIrradiation, float designT, std::wstring& binHours)
{
    std::vector<float> temps, irradiation;
    if (!ParseFloatList(monthlyTemps, temps) || !ParseFloatList(monthlyIrradiation, irradiation) ||
        temps.size() != 12 || irradiation.size() != 12)
        return false;
    std::wstring t = L"(", h = L"(";
    for (int month = 0; month < 12; ++month) {
        if (month > 0) {
            t += L";";
            h += L";";
        }
        CalcMonthValues(month, static_cast<float>(kDaysInMonth[month] * 24), temps, irradiation, designT, t, h);
    }
    binTemps = t + L")";
    binHours = h + L")";
    return true;
}
