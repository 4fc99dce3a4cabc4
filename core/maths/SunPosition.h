#pragma once
// Solar geometry and climate formulas of the plant calculations. Angles are in degrees at every
// interface; the hour angle is positive before noon (omega = (12 - t) * 15). Irradiation values keep
// the energy unit of the daily value given (J/m2 where it is compared with the extraterrestrial one).

#include <string>
#include <vector>

// Declination delta = 23.45 sin((284 + n) * 360/365) of day n. Returns 0, or -1 when n < 0 or n > 365
// (the value is written anyway).
int SolarDeclination(float n, float& delta);
// Eccentricity correction E0 = 1 + 0.033 cos(n * 360/365). Returns 1, or -1 when n < 0 or n > 365
// (the value is written anyway).
int EccentricityFactor(float n, float& E0);
// Sunset hour angle acos(-tan(phi) tan(delta)). Where the sun does not set (polar day) it is 180, where
// it does not rise (polar night) 0. Returns 1.
int SunsetHourAngle(float phi, float delta, float& omegaS);
// Daily extraterrestrial irradiation on the horizontal, J/m2 per day (solar constant 1353.055 W/m2).
// Returns 1.
int DailyExtraterrestrial(float E0, float phi, float delta, float omegaS, float& H0);
// Ratio of hourly to daily global irradiation (Collares-Pereira and Rabl). Returns -1 without writing
// rt when the denominator is exactly 0 (omegaS = 0), else 1.
int HourlyGlobalFraction(float omega, float omegaS, float& rt);
// Ratio of hourly to daily diffuse irradiation (Liu and Jordan). Returns -1 without writing rd when
// the denominator is exactly 0 (omegaS = 0), else 1.
int HourlyDiffuseFraction(float omega, float omegaS, float& rd);
// Incidence angle (degrees) of the beam on a plane of tilt beta and azimuth gamma at latitude phi,
// declination delta and hour angle omega; a tilt of 0 gives the zenith angle.
float SunIncidenceAngle(float phi, float beta, float delta, float omega, float gamma);
// The same angle, written to theta. Returns 1.
int IncidenceAngleOnPlane(float phi, float gamma, float delta, float beta, float omega, float& theta);
// Diffuse fraction of the daily global irradiation from the clearness index Kt by correlation type:
// 1 Liu-Jordan cubic, 2 linear 1 - 1.13 Kt, 3 Erbs-type piecewise, 4 from the relative sunshine
// duration n/N (taken as 0 when N <= 0), 5 by season from omegaS, 6 cubic; out = 0 for other types.
// No clamping to [0, 1]. Returns 1.
int DiffuseFraction(int type, float& out, float Kt, float n, float N, float omegaS);
// Hourly irradiation at hour t of day n on a plane (tilt beta, azimuth gamma) at latitude phi from the
// daily global horizontal irradiation H (J/m2), isotropic sky with ground albedo rho; diffuse fraction
// by correlation type (truncated to an integer). Outputs: IT on the plane, Ib beam, Id diffuse and I
// global on the horizontal, per hour. Below the horizon all are 0. Returns DiffuseFraction's result.
int CalcSunPosition(float phi, float n, float t, float beta, float gamma, float H, float type, float rho, float& IT,
                    float& Ib, float& Id, float& I);
// Collectors (length lc up the slope, width wc, tilt betaC) that fit without winter (betaC <= betaS)
// or summer noon shading on a roof surface of length L, width W and tilt betaS at latitude phi, with
// the gap g kept between rows and at both sides. Returns rows x columns and writes the column count,
// the row count and the row pitch; returns 0 with the outputs untouched for non-positive sizes,
// negative tilts or gap, a sun that never clears the collector rows, or a zero row spacing.
int CalcCollectorRows(float L, float W, float betaS, float betaC, float lc, float wc, float g, float phi, int& columns,
                      int& rows, float& pitch);

// Probability of the 1-degree outdoor-temperature bin centred on T in month (0 = January): a normal
// density around the month's mean temperature whose spread grows with the month's irradiation, and in
// January and February with the distance of January's mean from the design temperature designT (C).
// meanTemps and irradiation hold the twelve monthly values.
float BinProbability(float T, int month, const std::vector<float>& meanTemps, const std::vector<float>& irradiation,
                     float designT);
// Appends month's 46 bin temperatures (-15 .. 30 C, "%g" each, comma-separated) to binTemps and the
// hours of the month (hours in all) spent in each bin to binHours. Bins with a probability below
// 0.015 get 0 hours; the others share the month's hours in proportion (all 0 when none qualifies).
void CalcMonthValues(int month, float hours, const std::vector<float>& meanTemps, const std::vector<float>& irradiation,
                     float designT, std::wstring& binTemps, std::wstring& binHours);
// The monthly outdoor-temperature bins of the solar solver: binTemps and binHours become
// "(t,t,...;t,...)" and "(h,h,...;h,...)", one group of 46 values a month. Returns false and writes
// nothing unless monthlyTemps and monthlyIrradiation are lists of exactly 12 numbers.
bool BuildMonthlyTables(std::wstring& binTemps, const std::wstring& monthlyTemps,
                        const std::wstring& monthlyIrradiation, float designT, std::wstring& binHours);
