#pragma once
// Flow side of a flue system: section geometry of a duct, mean velocity, friction factor, Nusselt
// numbers, friction and local pressure losses, flow through an opening or a second resistance and
// the loss coefficients of junctions (tables of the UNI norms, formulas of the EN norms).
//
// The conventions of GasProperties.h hold (output 0 first, messages under the record switch,
// answer -1 failed / 1 outside a validity range / 0). Lengths in m, areas in m2, flows in kg/s,
// densities in kg/m3, pressures in Pa.

#include "solver/inputs/Records.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

namespace dravix
{

// Per-element flow safety coefficient S_E and correction factor S_H for non-constant temperature.
// The duct record keeps them in two of its working values; every routine reaches them through
// these two functions only.
constexpr size_t kWorkFlowSafety = 6;
constexpr size_t kWorkTemperatureCorrection = 7;
inline float& FlowSafety(DuctRecord& duct)
{
    return duct.work[kWorkFlowSafety];
}
inline float FlowSafety(const DuctRecord& duct)
{
    return duct.work[kWorkFlowSafety];
}
inline float& TemperatureCorrection(DuctRecord& duct)
{
    return duct.work[kWorkTemperatureCorrection];
}
inline float TemperatureCorrection(const DuctRecord& duct)
{
    return duct.work[kWorkTemperatureCorrection];
}

// Inner and outer area, perimeter and hydraulic diameter of the record from its shapes (1 circle
// of the given radius, 2 rectangle a x b with rounded corners of radius r, 3 generic: area and
// hydraulic diameter given). Messages, whatever a switch would say: 101 generic inner section with
// no hydraulic diameter, 102 the same outside; answer -1 after either.
int SectionGeometry(DuctRecord& duct, MessageList& list);

// Hydraulic diameter of a section: shape 1 2 r, shape 2 4 A / U, shape 3 the given value (message
// 101 and answer -1 when it is 0), any other shape 0.
int HydraulicDiameter(int shape, MessageList& list, float& hydraulicDiameter, float radius, float sideA, float sideB,
                      int record);

// The gap of a coaxial pair: the outer record's inner section less the inner record's outer
// section. Message 103 (answer -1) when the outer record has no inner perimeter.
int AnnularSection(DuctRecord& outer, MessageList& list, const DuctRecord& inner);

// Copies the shapes, sides, radii, areas, hydraulic diameters, wall resistance and roughnesses.
void CopySectionData(DuctRecord& target, const DuctRecord& source);

// Mean velocity w = m / (rho A). Messages: 56 rho = 0, 57 A = 0 (failed); 58 rho outside
// densityRange (answer 1).
int FlowVelocity(MessageList& list, float& velocity, int record, float massFlow, float density, float area,
                 ValidRange densityRange);

// Darcy friction factor: 1e-5 for Re <= 1, 64/Re up to Re 3000, Colebrook-White above (fixed
// point on sqrt(psi) from 0.3 until a step changes it by at most the tolerance, 1e-6 when the
// tolerance is not positive). Messages: 59 Re < 0, 60 r D_h < 0, 61 D_h = 0 (failed); 62 Re and
// 63 r outside their ranges (answer 1). An iteration that does not settle within
// kColebrookStepLimit steps records 135 and answers -1 with psi 0.
constexpr int kColebrookStepLimit = 100;
int FrictionFactor(float& psi, int record, float reynolds, float roughness, float hydraulicDiameter, float tolerance,
                   ValidRange reynoldsRange, ValidRange roughnessRange, MessageList& list);

// Nu = (psi/psi_smooth)^0.67 0.0354 (Re^0.75 - 180), 0 when not above 0. Messages: 66 psi_smooth
// = 0, 67 psi/psi_smooth < 0, 68 Re < 0 (failed); 69 the ratio and 70 Re outside their ranges.
int NusseltNumber(MessageList& list, float& nusselt, int record, float psi, float psiSmooth, float reynolds,
                  ValidRange ratioRange, ValidRange reynoldsRange);

// Nu = (psi/psi_smooth)^0.67 0.0214 (Re^0.8 - 100) Pr^0.4 (1 + (D_h/L)^0.67), 0 when not above 0
// or not finite; the checks and messages of NusseltNumber.
int NusseltGnielinski(float psi, float psiSmooth, float reynolds, float prandtl, float hydraulicDiameter, float length,
                      ValidRange ratioRange, ValidRange reynoldsRange, float& nusselt, int record, MessageList& list);

// P_R = S_E (psi L / D_h + sum zeta) rho / 2 w^2. Messages: 72 D_h = 0 (failed), 73 w outside
// velocityRange (answer 1).
int FrictionPressureLoss(float& loss, float density, float velocity, float length, float psi, float hydraulicDiameter,
                         float zetaSum, float S_E, ValidRange velocityRange, int record, MessageList& list);

// The two local losses of a segment from its junction coefficients, with the dynamic pressure
// rho/2 w^2 of its density and mean velocity: junctionPressureChange = junctionLossCoefficient q
// (loss A) and collectorPressureChange = collectorLossCoefficient q (loss B), each multiplied by
// the element's S_E only when its coefficient is not negative (a junction's pressure gain is never
// increased by the safety factor). Answers -1 and changes nothing when S_E is not above 0.
int FittingLosses(DuctRecord& duct);

// Mass flow through an opening, rho A sqrt(2 dp / (rho zeta)); 0 for dp < 0; zeta = 0 counts as
// 1e-5. Message 86 (answer -1) for rho = 0.
int FlowFromPressure(MessageList& list, float& massFlow, float pressureDifference, float area, float zeta,
                     float density, int record);

// The flow x through a second resistance (A2, zeta2) when the pressure dp drives the existing flow
// u through the first (A1, zeta1) as well: dp = R1 (x + u)^2 + R2 x^2 with R = zeta / (2 rho A^2)
// (1e6 when A rho = 0). 0 when dp cannot drive u through R1. Messages: 107 R1 + R2 = 0, 108 no
// real solution (both failed).
int VelocityFromDraught(MessageList& list, int record, float existingFlow, float pressureDifference, float area1,
                        float zeta1, float area2, float zeta2, float density, float& flow);

// Branch and passage coefficients of a junction by table (UNI norms): area ratio d/e, flow ratios
// a/c (branch) and b/c. Messages 110 area ratio outside 0.02..1, 111 a flow ratio outside 0..1
// (answer 1, values computed where the ratios allow).
int JunctionLossTable(MessageList& list, float& zetaBranch, float& zetaPassage, float a, float b, float c, float d,
                      float e, int record);

// The two coefficients of the second junction table (UNI norms): ratios B = a/c, C = b/c and the
// area ratio d/e. All three flows below 1e-4: both 0, answer 1. Message 113 area ratio outside
// 0.1..1 (answer 1).
int JunctionLossTableB(float& zeta1, float& zeta2, float a, float b, float c, float d, float e, int record,
                       MessageList& list);

// Coefficients of a combining junction (EN norms) with x = a/b, y = d/c and the branch angle in
// degrees. Always answers 0; a result that is not a number is given as 0.
int JunctionLossCombining(float& zeta1, float& zeta2, float a, float b, float c, float d, float angle);
// Coefficients of a dividing junction (EN norms), the same arguments.
int JunctionLossDividing(float& zeta1, float& zeta2, float a, float b, float c, float d, float angle);

} // namespace dravix
