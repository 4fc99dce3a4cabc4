#pragma once
// The EN 13384-1 pressure balance and cooling of one appliance's connecting pipe and chimney
// segment, worked out by hand from the design's inputs, for tests that check a calculated design
// end to end (the driver's run, the program's unattended run). The equations are the standard's:
//   outside air      p_L = 97000 exp(-g z / (R_L T_L)), rho_L = p_L / (R_L T_L)
//   gas density      rho = p_L / (R T_m), R = 8314 / M
//   velocity         w = m / (rho A)
//   draught          P_H = (rho_L - rho) g H
//   friction         R = S_E (psi L / D_h + sum zeta) rho w^2 / 2
//   psi              Colebrook-White, roughness r
//   cooling          T_out = T_u + (T_in - T_u) e^-K, K = U L k / (m c_p)
//   inner wall       T_iob = T_out - k / alpha_i (T_out - T_u)
// with the flue gas of methane burnt to the dry CO2 fraction of the load (combustion balance) and
// the velocity changes and the combining junction's passage loss as the calculation charges them
// (the junction at 90 degrees with one appliance). What needs the heat-transfer and property
// model is read from the calculated elements: the mean gas temperature, the gas inlet
// temperature, the viscosity, k, c_p and alpha_i.

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>

namespace fluehand
{

constexpr double kPi = 3.14159265358979;
constexpr double kG = 9.81;     // m/s2
constexpr double kRL = 288.0;   // J/(kg K), air
constexpr double kMolar[4] = {44.0095, 31.9988, 18.01528, 28.0134}; // CO2, O2, H2O, N2

// A calculated value of an element: (element id, name with the case suffix) -> value.
using Calculated = std::function<double(int, const std::wstring&)>;

// Methane burnt with air of 21 % O2 and 79 % N2 to a dry CO2 fraction c: per mole CH4 the flue gas
// holds 1 CO2, 2 H2O, e a0 0.21 O2 and (1 + e) a0 0.79 N2 with a0 = 2 / 0.21; 1/c = 1 + a0 e + 0.79 a0.
inline double methaneFlueGasMolarMass(double c)
{
    const double a0 = 2.0 / 0.21;
    const double e = (1.0 / c - 1.0 - 0.79 * a0) / a0;
    const double moles[4] = {1.0, e * a0 * 0.21, 2.0, (1.0 + e) * a0 * 0.79};
    const double n = moles[0] + moles[1] + moles[2] + moles[3];
    double M = 0.0;
    for (int j = 0; j < 4; ++j)
        M += moles[j] / n * kMolar[j];
    return M;
}

inline double colebrookWhite(double Re, double roughness, double D)
{
    if (Re <= 3000.0)
        return 64.0 / Re;
    double s = 0.3; // sqrt(psi)
    for (int i = 0; i < 100; ++i)
        s = 1.0 / (-2.0 * std::log10(2.51 / (Re * s) + roughness / D / 3.71));
    return s * s;
}

// The design: a round pipe joining the appliance to a round chimney segment, no exposure.
struct Design {
    int chimneyId = 0, pipeId = 0;
    double chimneyD = 0, chimneyL = 0, chimneyH = 0, chimneyZeta = 0;
    double pipeD = 0, pipeL = 0, pipeH = 0, pipeZeta = 0;
    double outletD = 0;      // the appliance's flue spigot
    double terminalZeta = 0; // the open terminal
    double roughness = 0.001;
    double altitude = 0, airTemperature = 288.15; // z, T_L
    double roomPressure = 0;                      // P_L, the room's under-pressure
    bool positive = false;                        // positive-pressure mode
};

// One load of the appliance.
struct Load {
    std::wstring suffix; // the case's "_Cn"
    double flow;         // kg/s
    double co2;          // dry fraction
    double available;    // PRESS_ - PREVAL_ of the load (fan pressure negative), Pa
};

inline double outsidePressure(const Design& d)
{
    return 97000.0 * std::exp(-kG * d.altitude / (kRL * d.airTemperature));
}

struct Element {
    double area, density, velocity, friction, draught;
};

// A round element of diameter D, length L and height H carrying flow (kg/s) of a gas of molar mass
// M at its reported mean temperature.
inline Element elementOf(const Calculated& calc, const Design& d, int id, const std::wstring& suffix, double flow,
                         double M, double D, double L, double H, double zeta, double S)
{
    Element e{};
    e.area = kPi * D * D / 4.0;
    e.density = outsidePressure(d) / (8314.0 / M * calc(id, L"CALC_TFMED" + suffix));
    e.velocity = flow / (e.density * e.area);
    const double Re = e.density * e.velocity * D / calc(id, L"CALC_MU" + suffix);
    e.friction = S * (colebrookWhite(Re, d.roughness, D) * L / D + zeta) * e.density * e.velocity * e.velocity / 2.0;
    const double rhoL = outsidePressure(d) / (kRL * d.airTemperature);
    e.draught = (rhoL - e.density) * kG * H;
    return e;
}

inline Element element(const Calculated& calc, const Design& d, int id, const Load& load, double D, double L,
                       double H, double zeta, double S)
{
    return elementOf(calc, d, id, load.suffix, load.flow, methaneFlueGasMolarMass(load.co2), D, L, H, zeta, S);
}

struct Balance {
    double chimneyInlet; // the chimney's static pressure at the pipe's inlet, draught positive
    double pipeInlet;    // the pipe's, draught positive
    double value, limit; // the pressure check as the design shows it
    bool passes;
};

// The pressure check of one load: negative pressure P_Z >= P_W + P_FV + P_B + P_L, positive
// pressure P_ZO <= P_WO - P_FV - P_B - P_L.
inline Balance pressureBalance(const Calculated& calc, const Design& d, const Load& load)
{
    const double S = d.positive ? 1.2 : 1.5; // S_E, the flow safety coefficient of EN 13384-1
    const Element s = element(calc, d, d.chimneyId, load, d.chimneyD, d.chimneyL, d.chimneyH, d.chimneyZeta, S);
    const Element p = element(calc, d, d.pipeId, load, d.pipeD, d.pipeL, d.pipeH, d.pipeZeta, S);

    // Passage loss of the combining junction at 90 degrees, one appliance: y = the segment's area
    // over the smaller of the two.
    const double y = s.area / std::min(s.area, p.area);
    const double zetaB = -((y * std::cos(kPi / 2.0) - 1.0) * 1.62 + 1.0 - (1.0 - 1.0 / y) * 0.38);
    const double qs = s.density * s.velocity * s.velocity;

    Balance b{};
    b.chimneyInlet = s.draught - (s.friction + zetaB * S * qs / 2.0) - d.terminalZeta * qs / 2.0;
    const double wo = load.flow / (p.density * kPi * d.outletD * d.outletD / 4.0);
    const double acceleration = p.density * (p.velocity * p.velocity - wo * wo) * (p.velocity > wo ? S / 2 : 0.5);
    const double change = (qs - p.density * p.velocity * p.velocity) * (p.velocity < s.velocity ? S / 2 : 0.5);
    b.pipeInlet = p.draught - p.friction - acceleration - change;
    if (d.positive) {
        b.value = -b.chimneyInlet;
        b.limit = b.pipeInlet - d.roomPressure - load.available;
        b.passes = b.value <= b.limit;
    } else {
        b.value = b.chimneyInlet;
        b.limit = d.roomPressure - b.pipeInlet + std::max(load.available, 0.0);
        b.passes = b.value >= b.limit;
    }
    return b;
}

// The passage coefficient of a combining junction (EN 13384-2), x the branch's flow over the
// combined flow, y the combined section over the smaller of the two, theta the branch's angle:
//   zeta = (1 - x) x (2 - 1/y) + (1 - x)^2 0.03 - x^2 ((y cos theta - 1) 1.62 + 1 - (1 - 1/y) 0.38)
inline double junctionPassageCoefficient(double x, double y, double degrees)
{
    const double c = std::cos(degrees * kPi / 180.0);
    return (1.0 - x) * x * (2.0 - 1.0 / y) + (1.0 - x) * (1.0 - x) * 0.03 -
           x * x * ((y * c - 1.0) * 1.62 + 1.0 - (1.0 - 1.0 / y) * 0.38);
}

// The terms of one floor's pressure check as the report and the result file print them, in Pa,
// each positive in the direction the check adds it.
struct FloorBalance {
    double draught = 0;           // P_H: the chimney's segments from the floor to the top
    double chimneyResistance = 0; // P_R: their friction, fittings and junction passage losses, the terminal
    double pipeResistance = 0;    // P_FV: the floor's connecting pipe, its draught taken off
    double airResistance = 0;     // P_B: the appliance's air pipe
    double room = 0;              // P_L: the room's under-pressure
    double appliance = 0;         // P_W: the fan pressure in hand (positive pressure), the draught needed
    double value = 0, limit = 0;  // the check: P_Z against its limit
    bool passes = false;
};

// The flue sample's chimney and pipe on two floors, one appliance a floor, by EN 13384-1. The
// standard calculates one appliance, floor 1's; floor 2's stands idle and its pipe carries the idle
// appliance's trickle of room air (1e-6 kg/s), so both segments carry floor 1's flue gas. With
// q = rho w^2 / 2 of an element, for floor i (segments f = i .. top):
//   P_H = sum of P_H,f
//   P_R = sum of (R_f + B_f) + zeta_T q_top,  B_f = zeta_B S q_f with zeta_B the passage
//         coefficient of the junction at 90 degrees, x = the pipe's flow over the segment's
//   P_FV = R_p + (rho_p w_p^2 - rho_p w_o^2) S' - P_H,p + (rho_s w_s^2 - rho_p w_p^2) S''
//         (the pipe's friction, the acceleration from the spigot's w_o, less its draught, and the
//         velocity change into the segment; S' = S / 2 when w_p > w_o, S'' = S / 2 when w_p < w_s,
//         else 1 / 2)
//   natural draught:   P_Z = P_H - P_R >= P_W + P_FV + P_B + P_L, P_W the draught the appliance needs
//   positive pressure: P_Z = P_R - P_H <= P_W - P_FV - P_B - P_L, P_W the fan pressure in hand
// The idle appliance needs and gives nothing (P_W = 0); without an air pipe P_B = 0.
inline std::array<FloorBalance, 2> twoFloorBalances(const Calculated& calc, const Design& d,
                                                    const int (&chimneyIds)[2], const int (&pipeIds)[2],
                                                    const Load& load)
{
    const double S = d.positive ? 1.2 : 1.5;
    const double gas = methaneFlueGasMolarMass(load.co2);
    const double air = 0.21 * kMolar[1] + 0.79 * kMolar[3];
    const double pipeFlows[2] = {load.flow, 1e-6};
    auto q = [](const Element& e) { return e.density * e.velocity * e.velocity / 2.0; };
    Element s[2], p[2];
    double passage[2];
    double segmentFlow = 0.0;
    for (int f = 0; f < 2; ++f) {
        segmentFlow += pipeFlows[f];
        s[f] = elementOf(calc, d, chimneyIds[f], load.suffix, segmentFlow, gas, d.chimneyD, d.chimneyL, d.chimneyH,
                         d.chimneyZeta, S);
        p[f] = elementOf(calc, d, pipeIds[f], load.suffix, pipeFlows[f], f == 0 ? gas : air, d.pipeD, d.pipeL, d.pipeH,
                         d.pipeZeta, S);
        const double y = s[f].area / std::min(s[f].area, p[f].area);
        passage[f] = junctionPassageCoefficient(pipeFlows[f] / segmentFlow, y, 90.0) * S * q(s[f]);
    }
    std::array<FloorBalance, 2> out{};
    for (int i = 0; i < 2; ++i) {
        FloorBalance& b = out[static_cast<size_t>(i)];
        b.chimneyResistance = d.terminalZeta * q(s[1]);
        for (int f = i; f < 2; ++f) {
            b.draught += s[f].draught;
            b.chimneyResistance += s[f].friction + passage[f];
        }
        const double wo = pipeFlows[i] / (p[i].density * kPi * d.outletD * d.outletD / 4.0);
        const double wp = p[i].velocity;
        const double acceleration = p[i].density * (wp * wp - wo * wo) * (wp > wo ? S / 2.0 : 0.5);
        const double change = 2.0 * (q(s[i]) - q(p[i])) * (wp < s[i].velocity ? S / 2.0 : 0.5);
        b.pipeResistance = p[i].friction + acceleration + change - p[i].draught;
        b.room = d.roomPressure;
        b.appliance = i > 0 ? 0.0 : d.positive ? -load.available : std::max(load.available, 0.0);
        if (d.positive) {
            b.value = b.chimneyResistance - b.draught;
            b.limit = b.appliance - b.pipeResistance - b.airResistance - b.room;
            b.passes = b.value <= b.limit;
        } else {
            b.value = b.draught - b.chimneyResistance;
            b.limit = b.appliance + b.pipeResistance + b.airResistance + b.room;
            b.passes = b.value >= b.limit;
        }
    }
    return out;
}

// EN 13384-2, one appliance on a one-floor chimney: the segment's static pressure at the inlet,
// draught positive, p_s = P_H - (R + A) - D(s, base; S) - S zeta_T rho w^2 / 2, where the base
// carries no flow (D = S/2 rho w^2) and A, the junction's branch loss (a table look-up), is read
// from the calculation (CALC_DPRACC).
inline double chimneyInletOneFloor(const Calculated& calc, const Design& d, const Load& load)
{
    const double S = d.positive ? 1.2 : 1.5;
    const Element s = element(calc, d, d.chimneyId, load, d.chimneyD, d.chimneyL, d.chimneyH, d.chimneyZeta, S);
    const double q = s.density * s.velocity * s.velocity;
    return s.draught - s.friction - calc(d.chimneyId, L"CALC_DPRACC" + load.suffix) - S / 2.0 * q -
           S * d.terminalZeta * q / 2.0;
}

// EN 13384-2: the flow an appliance with the pressure curve c0 + c2 x^2 (x its flow over the
// nominal one) reaches against the static pressure p at its pipe's inlet (draught positive).
inline double flowOnTheCurve(double nominal, double c0, double c2, double p)
{
    return nominal * std::sqrt((p - c0) / c2);
}

struct Cooling {
    double outlet; // K, gas at the element's outlet
    double wall;   // K, inner wall there
};

// The cooling of a round element of diameter D and length L in air at T_u.
inline Cooling cooling(const Calculated& calc, int id, const std::wstring& suffix, double D, double L, double Tu)
{
    const double k = calc(id, L"CALC_COEFFK" + suffix);
    const double K = kPi * D * L * k / (calc(id, L"CALC_QMASS" + suffix) * calc(id, L"CALC_CP" + suffix));
    Cooling c{};
    c.outlet = Tu + (calc(id, L"CALC_TFIN" + suffix) - Tu) * std::exp(-K);
    c.wall = c.outlet - (c.outlet - Tu) * k / calc(id, L"CALC_ALFAI" + suffix);
    return c;
}

// The gas velocity at the outlet of a round element of diameter D at its outlet temperature.
inline double outletVelocity(const Design& d, double flow, double co2, double D, double outletTemperature)
{
    const double rho = outsidePressure(d) / (8314.0 / methaneFlueGasMolarMass(co2) * outletTemperature);
    return flow / (rho * kPi * D * D / 4.0);
}

// The two numbers of a comparison text "v>(lo)" or "v<(hi)".
inline std::pair<double, double> comparison(const std::wstring& text)
{
    const size_t open = text.find(L'(');
    return {std::wcstod(text.c_str(), nullptr),
            open == std::wstring::npos ? NAN : std::wcstod(text.c_str() + open + 1, nullptr)};
}

// The three numbers of a range text "(lo)<v<(hi)".
struct Range {
    double lower = NAN, value = NAN, upper = NAN;
};
inline Range range(const std::wstring& text)
{
    Range r;
    const size_t first = text.find(L")<");
    const size_t second = first == std::wstring::npos ? first : text.find(L"<(", first + 2);
    if (text.empty() || text[0] != L'(' || second == std::wstring::npos)
        return r;
    r.lower = std::wcstod(text.c_str() + 1, nullptr);
    r.value = std::wcstod(text.c_str() + first + 2, nullptr);
    r.upper = std::wcstod(text.c_str() + second + 2, nullptr);
    return r;
}

// The flue sample's project text saved for EN 13384-2: the method changed and its boiler given the
// fan curve curveConstant + 4000 x^2 Pa at both loads (x the flow over the nominal one), with flue
// gas at 70 degC (62 degC at the lowest output). Empty when the sample no longer holds a value the
// edit replaces.
inline std::string FlueSampleByEN13384_2(std::string text, int curveConstant)
{
    const std::string curve = "(" + std::to_string(curveConstant) + ",0,4000,0,0)";
    const std::pair<std::string, std::string> edits[] = {
        {"<METHOD>UNI EN 13384-1</METHOD>", "<METHOD>UNI EN 13384-2</METHOD>"},
        {"<METHOD_IDCALC>EN_13384-1p</METHOD_IDCALC>", "<METHOD_IDCALC>EN_13384-2p</METHOD_IDCALC>"},
        {"<B_MIN>(0,0,0,0,0)</B_MIN>", "<B_MIN>" + curve + "</B_MIN>"},
        {"<B_MAX>(0,0,0,0,0)</B_MAX>", "<B_MAX>" + curve + "</B_MAX>"},
        {"<Y_MIN>(0,0,0)</Y_MIN>", "<Y_MIN>(0,62,0)</Y_MIN>"},
        {"<Y_MAX>(0,0,0)</Y_MAX>", "<Y_MAX>(0,70,0)</Y_MAX>"}};
    for (const auto& [from, to] : edits) {
        size_t at = text.find(from);
        if (at == std::string::npos)
            return {};
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

// The flue sample's project text made a system of two floors with one appliance each: the sample's
// boiler, pipe and chimney module (items 1, 2 and 3) copied as items 9, 10 and 8; floor 1 is the
// copied module 8 on the base, fed by boiler 1 through pipe 2, floor 2 the sample's module 3 under
// the terminal, fed by boiler 9 through pipe 10. The method's pressure mode is the one asked, the
// building's room under-pressure roomPressure (Pa). With natural draught the boiler needs the
// draught needFull (Pa) at full load and needLowest at its lowest output and has no fan. Empty when
// the sample no longer holds a value the edit replaces.
inline std::string FlueSampleOnTwoFloors(std::string text, bool positive, int roomPressure, int needFull = 0,
                                         int needLowest = 0)
{
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        size_t at = text.find(from);
        if (at == std::string::npos)
            return false;
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return true;
    };
    bool ok = replaceAll("<METHOD_IDCALC>EN_13384-1p</METHOD_IDCALC>",
                         positive ? "<METHOD_IDCALC>EN_13384-1p</METHOD_IDCALC>"
                                  : "<METHOD_IDCALC>EN_13384-1d</METHOD_IDCALC>") &&
              replaceAll("<AIR_PRESSION>0</AIR_PRESSION>",
                         "<AIR_PRESSION>" + std::to_string(roomPressure) + "</AIR_PRESSION>");
    if (!positive)
        ok = ok && replaceAll("<PRESS_MIN>0</PRESS_MIN>", "<PRESS_MIN>" + std::to_string(needLowest) + "</PRESS_MIN>") &&
             replaceAll("<PRESS_MAX>0</PRESS_MAX>", "<PRESS_MAX>" + std::to_string(needFull) + "</PRESS_MAX>") &&
             replaceAll("<PREVAL_MIN>25</PREVAL_MIN>", "<PREVAL_MIN>0</PREVAL_MIN>") &&
             replaceAll("<PREVAL_MAX>110</PREVAL_MAX>", "<PREVAL_MAX>0</PREVAL_MAX>");
    std::string copies;
    for (const auto& [from, to] : {std::pair{"1", "9"}, std::pair{"2", "10"}, std::pair{"3", "8"}}) {
        const std::string open = std::string("<solarobject id=\"") + from + "\">";
        const size_t first = text.find(open);
        const size_t end = text.find("</solarobject>", first);
        if (first == std::string::npos || end == std::string::npos)
            return {};
        copies += std::string("<solarobject id=\"") + to + "\">" +
                  text.substr(first + open.size(), end + 14 - first - open.size()) + "\n";
    }
    const size_t objectsEnd = text.find("</solarobjects>");
    const size_t joints = text.find("<joints>");
    const size_t jointsEnd = text.find("</joints>");
    if (!ok || objectsEnd == std::string::npos || joints == std::string::npos || jointsEnd == std::string::npos)
        return {};
    const std::string identity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    std::string joined = "<joints>\n";
    // boiler - pipe - module's side inlet, base - module 8 - module 3 - terminal: each joint both ways.
    for (const auto& [a, b] : {std::pair{"1,1", "2,1"}, std::pair{"2,2", "8,3"}, std::pair{"7,1", "8,1"},
                               std::pair{"8,2", "3,1"}, std::pair{"3,2", "4,1"}, std::pair{"9,1", "10,1"},
                               std::pair{"10,2", "3,3"}})
        for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}})
            joined += std::string("<joint object1=\"") + x + "\" object2=\"" + y + "\"><matrix1>" + identity +
                      "</matrix1><matrix2>" + identity + "</matrix2></joint>\n";
    text.replace(joints, jointsEnd - joints, joined);
    text.insert(text.find("</solarobjects>"), copies);
    return text;
}

} // namespace fluehand
