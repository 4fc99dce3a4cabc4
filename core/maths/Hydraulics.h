#pragma once
// Hydraulic and fluid-property formulas of the solar-plant calculation (single precision, no state).

// Darcy friction factor of a pipe, written to out: 0.00001 for 0 <= Re <= 1, 64/Re up to Re = 3000
// (the laminar switch-over used by the plant calculation), the Colebrook-White equation above, solved
// by fixed-point iteration on sqrt(f) from 0.3 until a step changes it by at most tolerance (1e-6 when
// tolerance <= 0). roughness and diameter in the same length unit. out is 0 for Re < 0 and for inputs
// on which the iteration yields no finite value (diameter 0, NaN); the iteration stops after
// kColebrookMaxSteps steps at the latest. Always returns 0.
int CalcFrictionFactor(float& out, float Re, float roughness, float diameter, float tolerance);
constexpr int kColebrookMaxSteps = 200;

// Property of a propylene-glycol/water mixture at glycol mass fraction x (0..1) and temperature T
// (kelvin): kind 0 density kg/m3, 1 specific heat kJ/(kg K), 2 thermal conductivity W/(m K),
// 3 dynamic viscosity Pa s, 4 and 5 the raw correlation value. 0 when T <= 0 or kind is outside 0..5.
float GlycolProperty(int kind, float x, float T);

// Heat-loss coefficient (surface / resistance, W/K with SI inputs) of a storage tank. The resistance
// is R when R > 0, else thickness / conductivity (result 0 when thickness < 0 or conductivity <= 0);
// the surface is surface when > 0, else a box a x b x H when a > 0 or b > 0, else a vertical cylinder
// D x H with one end disc (result 0 when D <= 0 or H <= 0). A film resistance of 1/3 is added.
float CalcTankLossCoeff(float R, float thickness, float conductivity, float surface, float D, float H, float a,
                        float b);

// Daily domestic hot-water volume in litres of a dwelling of floor area S (m2), after UNI/TS 11300-2:
// 50 up to 35 m2, 2.667 S - 43.33 up to 50, 1.067 S + 36.67 up to 200, 250 above.
float CalcDhwDailyVolume(float S);
