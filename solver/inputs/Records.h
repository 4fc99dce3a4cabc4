#pragma once
// Plain numeric records of the calculation input. SI units: metres, square metres, Pa, kelvin,
// kg/s; single precision as the norm calculations use it.

#include <array>

namespace dravix
{

// Section shape codes.
constexpr int kShapeCircular = 1;
constexpr int kShapeRectangular = 2;
constexpr int kShapeGeneric = 3;

// One duct element: chimney segment of a floor, connecting pipe, collector or air duct.
struct DuctRecord {
    int innerShape = 0;
    int outerShape = 0;
    float innerSideA = 0, innerSideB = 0, innerRadius = 0;
    float outerSideA = 0, outerSideB = 0, outerRadius = 0;
    float innerArea = 0, outerArea = 0;
    float innerPerimeter = 0, outerPerimeter = 0;
    float innerHydraulicDiameter = 0, outerHydraulicDiameter = 0;
    float length = 0;         // SVILUPPO, m
    float height = 0;         // ALTEZZA, m
    float wallResistance = 0; // RT, m2K/W
    float innerRoughness = 0, outerRoughness = 0;
    float alphaInner = 0;      // W/m2K
    float alphaOuter = 0;      // W/m2K
    float transmission = 0;    // heat transmission coefficient k, W/m2K
    float m = 0;               // mass flow, kg/s
    std::array<float, 4> fv{}; // volume fractions CO2, O2, H2O, N2 (0..1)
    float density = 0;         // kg/m3
    float meanVelocity = 0;    // m/s
    float outletVelocity = 0;  // m/s
    float ti = 0;              // inlet temperature, K
    float meanTemperature = 0;
    float tu = 0; // outlet temperature, K
    float secondOutletTemperature = 0;
    float innerWallTemperature = 0;
    float outerWallTemperature = 0;
    float dewPoint = 0;
    float lossPressureChange = 0;      // Pa
    float collectorPressureChange = 0; // Pa
    float junctionPressureChange = 0;  // Pa
    float staticPressure = 0;          // Pa
    float pressure = 0;                // pressure at the element (CALC_PRI), Pa
    float pressureLimit = 0;           // Pa
    float temperatureLimit = 0;        // K
    float frictionFactor = 0;
    float smoothFrictionFactor = 0;
    float localLossSum = 0;
    float collectorLossCoefficient = 0;
    float junctionLossCoefficient = 0;
    float nusselt = 0;
    float reynolds = 0;
    float specificHeat = 0;          // J/kgK
    float dynamicViscosity = 0;      // Pa s
    float thermalConductivity = 0;   // W/mK
    float exposure = 0;              // percent
    int junctionClass = 0;           // 0..3
    float shaftTemperatureLimit = 0; // K
    int wallGeometryError = 0;
    int shaftId = 0;
    int wallsDone = 0;
    float innerShapeFactor = 0, outerShapeFactor = 0;
    float innerCharacteristicSize = 0, outerCharacteristicSize = 0;
    std::array<float, 10> wallTemperatures{}; // K
};

// Power series a0 x^b0 + ... + an x^bn over [lower, upper].
struct LimitPolynomial {
    int lastTerm = 0;
    std::array<float, 4> a{};
    std::array<float, 4> b{};
    float lower = 0;
    float upper = 0;
};

} // namespace dravix
