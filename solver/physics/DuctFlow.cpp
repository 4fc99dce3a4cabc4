/*
 * Computes the section figures, velocity, friction, heat-transfer number, pressure losses, flows
 * and junction coefficients of a duct from plain numbers or from its DuctRecord. The functions
 * keep no state between calls: results go into the record or into reference arguments, and
 * problems go as numbers into the caller's MessageList. Where a function can fail or leave its
 * range, -1 means no usable result and 1 a result with a reservation, usually an input outside its
 * valid range that was still used. Section geometry comes first, because the annular gap needs the
 * perimeters and outer area it fills in; the friction factor psi is in turn an input of the
 * Nusselt and pressure loss formulas.
 */
#include "solver/physics/DuctFlow.h"

#include <cmath>

namespace dravix
{

namespace
{

// Generic-section message when an implicit "always record" applies.
constexpr int kAlways = 1;

// The r is the corner radius: the four corner squares are taken off and a full circle is put back.
// With sides 0.2 and 0.3 and r 0.05 this is 0.06 - 0.01 + 0.00785 = 0.05785; r = 0 gives the plain
// rectangle.
float roundedRectangleArea(double a, double b, double r)
{
    return static_cast<float>(a * b - 4.0 * r * r + static_cast<double>(kPi) * r * r);
}

// Each rounded corner removes two lengths r from the straight sides, 8 r in all, and the four arcs
// add one full circle. Sides 0.2 and 0.3 with r 0.05 give 1.0 - 0.4 + 0.314 = 0.914.
float roundedRectanglePerimeter(double a, double b, double r)
{
    return static_cast<float>(2.0 * (a + b) - 8.0 * r + 2.0 * static_cast<double>(kPi) * r);
}

float circleArea(double r)
{
    return static_cast<float>(static_cast<double>(kPi) * r * r);
}

float circlePerimeter(double r)
{
    return static_cast<float>(2.0 * static_cast<double>(kPi) * r);
}

// The hydraulic diameter of any section. A perimeter that is not above 0 answers 0, so an empty
// section never divides by zero.
float fourAreaOverPerimeter(float area, float perimeter)
{
    return perimeter > 0.0f ? static_cast<float>(4.0 * area / perimeter) : 0.0f;
}

// Turns an infinity or a not-a-number into 0, so that a degenerate input ends as "no flow" or "no
// loss" and does not spread through later sums.
float finiteOrZero(double v)
{
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

} // namespace

// Fills area, perimeter and hydraulic diameter of the inner and outer section from shape, sides
// and radius. A generic section works the other way round: its area and hydraulic diameter are
// inputs and only the perimeter is derived. On -1 none of the record's fields has been changed.
int SectionGeometry(DuctRecord& duct, MessageList& list)
{
    bool failed = false;
    if (duct.innerShape == kShapeGeneric && duct.innerHydraulicDiameter == 0.0f) {
        AppendMessage(list, kAlways, 101);
        failed = true;
    }
    // The inner check only sets a flag, so a record lacking both diameters gets both messages, 101
    // and 102, from one call.
    if (duct.outerShape == kShapeGeneric && duct.outerHydraulicDiameter == 0.0f) {
        AppendMessage(list, kAlways, 102);
        return -1;
    }
    if (failed) {
        return -1;
    }

    switch (duct.innerShape) {
    case kShapeCircular:
        duct.innerArea = circleArea(duct.innerRadius);
        duct.innerPerimeter = circlePerimeter(duct.innerRadius);
        break;
    case kShapeRectangular:
        duct.innerArea = roundedRectangleArea(duct.innerSideA, duct.innerSideB, duct.innerRadius);
        duct.innerPerimeter = roundedRectanglePerimeter(duct.innerSideA, duct.innerSideB, duct.innerRadius);
        break;
    case kShapeGeneric:
        // The definition D = 4 A / P solved for P: area 0.04 and diameter 0.2 give a perimeter of
        // 0.8. The check above has already ruled out a zero diameter here.
        duct.innerPerimeter = static_cast<float>(4.0 * duct.innerArea / duct.innerHydraulicDiameter);
        break;
    default:
        break;
    }

    switch (duct.outerShape) {
    case kShapeCircular:
        duct.outerArea = circleArea(duct.outerRadius);
        duct.outerPerimeter = circlePerimeter(duct.outerRadius);
        duct.outerHydraulicDiameter = fourAreaOverPerimeter(duct.outerArea, duct.outerPerimeter);
        break;
    case kShapeRectangular:
        duct.outerArea = roundedRectangleArea(duct.outerSideA, duct.outerSideB, duct.outerRadius);
        duct.outerPerimeter = roundedRectanglePerimeter(duct.outerSideA, duct.outerSideB, duct.outerRadius);
        duct.outerHydraulicDiameter = fourAreaOverPerimeter(duct.outerArea, duct.outerPerimeter);
        break;
    case kShapeGeneric:
        duct.outerPerimeter = static_cast<float>(4.0 * duct.outerArea / duct.outerHydraulicDiameter);
        break;
    default:
        // Without a known outer shape the duct takes up no room: AnnularSection then subtracts and
        // adds nothing for it. The inner switch instead leaves area and perimeter as they stand.
        duct.outerArea = 0.0f;
        duct.outerPerimeter = 0.0f;
        duct.outerHydraulicDiameter = 0.0f;
        break;
    }

    // A generic section keeps the diameter it was given, since its perimeter was derived from it.
    // For a circle 4 A / P comes to 2 r.
    if (duct.innerShape != kShapeGeneric) {
        duct.innerHydraulicDiameter = fourAreaOverPerimeter(duct.innerArea, duct.innerPerimeter);
    }
    return 0;
}

// Works out only the diameter, without a DuctRecord. For a generic shape hydraulicDiameter is an
// input that must not be 0 and is left unchanged; for the other shapes it is purely an output.
int HydraulicDiameter(int shape, MessageList& list, float& hydraulicDiameter, float radius, float sideA, float sideB,
                      int record)
{
    switch (shape) {
    case kShapeGeneric:
        if (hydraulicDiameter == 0.0f) {
            AppendMessage(list, record, 101);
            return -1;
        }
        return 0;
    case kShapeCircular:
        hydraulicDiameter = static_cast<float>(2.0 * radius);
        return 0;
    case kShapeRectangular:
        hydraulicDiameter = fourAreaOverPerimeter(roundedRectangleArea(sideA, sideB, radius),
                                                  roundedRectanglePerimeter(sideA, sideB, radius));
        return 0;
    default:
        hydraulicDiameter = 0.0f;
        return 0;
    }
}

// Turns the bore of the outer duct into the gap around the inner one, in place. The area shrinks
// by the inner duct's outer area, while the perimeter grows because the gas touches both walls. A
// bore of radius 0.1 around a pipe of outer radius 0.06 gives area 0.0201, perimeter 1.005 and
// diameter 0.08, twice the gap width. Both records need SectionGeometry first, and the call
// belongs once to each geometry: a second one would subtract the inner duct again.
int AnnularSection(DuctRecord& outer, MessageList& list, const DuctRecord& inner)
{
    // A zero perimeter means the outer duct has no section worked out yet, or none at all. Area
    // and perimeter are left alone then; only the diameter is zeroed.
    if (outer.innerPerimeter == 0.0f) {
        outer.innerHydraulicDiameter = 0.0f;
        AppendMessage(list, kAlways, 103);
        return -1;
    }
    if (outer.innerShape == kShapeGeneric) {
        // A generic section keeps its own figures in the side and radius fields, so that the gap
        // can be undone from them.
        outer.innerSideA = outer.innerArea;
        outer.innerSideB = outer.innerPerimeter;
        outer.innerRadius = outer.innerHydraulicDiameter;
    }
    outer.innerArea = outer.innerArea - inner.outerArea;
    outer.innerPerimeter = outer.innerPerimeter + inner.outerPerimeter;
    outer.innerHydraulicDiameter = fourAreaOverPerimeter(outer.innerArea, outer.innerPerimeter);
    return 0;
}

// Copies shape, dimensions, areas, hydraulic diameters, wall resistance and roughness. The
// perimeters are not copied: the target keeps its own until SectionGeometry derives them. Flow
// figures such as density and mean velocity stay the target's too.
void CopySectionData(DuctRecord& target, const DuctRecord& source)
{
    target.innerShape = source.innerShape;
    target.outerShape = source.outerShape;
    target.innerSideA = source.innerSideA;
    target.innerSideB = source.innerSideB;
    target.innerRadius = source.innerRadius;
    target.outerSideA = source.outerSideA;
    target.outerSideB = source.outerSideB;
    target.outerRadius = source.outerRadius;
    target.innerArea = source.innerArea;
    target.outerArea = source.outerArea;
    target.innerHydraulicDiameter = source.innerHydraulicDiameter;
    target.outerHydraulicDiameter = source.outerHydraulicDiameter;
    target.wallResistance = source.wallResistance;
    target.innerRoughness = source.innerRoughness;
    target.outerRoughness = source.outerRoughness;
}

// Mass flow over density and area: 0.05 with density 0.8 and area 0.025 gives 2.5. A density
// outside densityRange is reported and answered with 1, but the velocity is still computed from
// it.
int FlowVelocity(MessageList& list, float& velocity, int record, float massFlow, float density, float area,
                 ValidRange densityRange)
{
    velocity = 0.0f;
    if (density == 0.0f) {
        AppendMessage(list, record, 56);
    }
    if (area == 0.0f) {
        AppendMessage(list, record, 57);
        return -1;
    }
    // Density is tested again only here so that a zero area is reported as well when both are
    // zero.
    if (density == 0.0f) {
        return -1;
    }
    int answer = 0;
    if (!densityRange.Contains(density)) {
        AppendMessage(list, record, 58);
        answer = 1;
    }
    velocity = static_cast<float>(static_cast<double>(massFlow) / density / area);
    return answer;
}

// Chooses psi by flow regime: a small constant up to Reynolds 1, the laminar law up to 3000, and
// an iterated rough-pipe formula above. Inputs outside the two ranges are reported and still used.
// On -1 psi is 0.
int FrictionFactor(float& psi, int record, float reynolds, float roughness, float hydraulicDiameter, float tolerance,
                   ValidRange reynoldsRange, ValidRange roughnessRange, MessageList& list)
{
    psi = 0.0f;
    // Written as a negation so that a not-a-number tolerance is replaced too, not just zero or a
    // negative one. With such a value the convergence test below could never succeed.
    if (!(tolerance > 0.0f)) {
        tolerance = 0.000001f;
    }
    bool failed = false;
    if (reynolds < 0.0f) {
        AppendMessage(list, record, 59);
        failed = true;
    }
    // The product is negative only when roughness and diameter have opposite signs, so one test
    // covers a negative value of either.
    if (roughness * hydraulicDiameter < 0.0f) {
        AppendMessage(list, record, 60);
        failed = true;
    }
    if (hydraulicDiameter == 0.0f) {
        AppendMessage(list, record, 61);
        return -1;
    }
    if (failed) {
        return -1;
    }
    int answer = 0;
    if (!reynoldsRange.Contains(reynolds)) {
        AppendMessage(list, record, 62);
        answer = 1;
    }
    if (!roughnessRange.Contains(roughness)) {
        AppendMessage(list, record, 63);
        answer = 1;
    }

    // 64 / Re would grow without bound as the flow stops, so nearly still gas gets a tiny constant
    // factor. Reynolds 0 therefore never reaches a division.
    if (reynolds <= 1.0f) {
        psi = 0.00001f;
        return answer;
    }
    // Laminar flow, where roughness plays no part: Reynolds 1600 gives 0.04.
    if (reynolds <= 3000.0f) {
        psi = static_cast<float>(64.0 / reynolds);
        return answer;
    }
    // Colebrook-White on x = sqrt(psi). From 0.3 the fixed point settles in well under ten steps
    // over the whole turbulent range, so the step limit changes no converged result; it stops a
    // NaN (a non-number Reynolds number) from looping for ever.
    const double relativeRoughness = static_cast<double>(roughness) / hydraulicDiameter / 3.71;
    double x = 0.3;
    for (int step = 0; step < kColebrookStepLimit; ++step) {
        // For Reynolds 10000 and a smooth wall, x goes from 0.3 to 0.1625, then 0.1779, and
        // settles near 0.1757, so psi is about 0.0309. The tolerance is compared with the change
        // of x, not of psi.
        const double next = -1.0 / (2.0 * std::log10(2.51 / reynolds / x + relativeRoughness));
        if (!std::isfinite(next)) {
            break;
        }
        if (std::fabs(next - x) <= tolerance) {
            psi = static_cast<float>(next * next);
            return answer;
        }
        x = next;
    }
    // Reached when a step gave a non-finite value or the step limit ran out; psi is still the 0
    // set at the start.
    AppendMessage(list, record, 135);
    return -1;
}

namespace
{

// Checks shared by both Nusselt forms; answers -1 (failed), 1 (outside a range) or 0.
int checkNusseltInputs(float psi, float psiSmooth, float reynolds, ValidRange ratioRange, ValidRange reynoldsRange,
                       int record, MessageList& list, double& ratio)
{
    ratio = 0.0;
    bool failed = false;
    if (psiSmooth == 0.0f) {
        AppendMessage(list, record, 66);
        failed = true;
    } else {
        ratio = static_cast<double>(psi) / psiSmooth;
        // Both Nusselt forms raise this ratio to the power 0.67, which has no real value for a
        // negative base, so a negative ratio is a failure and not merely out of range.
        if (ratio < 0.0) {
            AppendMessage(list, record, 67);
            failed = true;
        }
    }
    if (reynolds < 0.0f) {
        AppendMessage(list, record, 68);
        return -1;
    }
    if (failed) {
        return -1;
    }
    int answer = 0;
    if (!ratioRange.Contains(static_cast<float>(ratio))) {
        AppendMessage(list, record, 69);
        answer = 1;
    }
    if (!reynoldsRange.Contains(reynolds)) {
        AppendMessage(list, record, 70);
        answer = 1;
    }
    return answer;
}

} // namespace

// With a ratio of 1 and Reynolds 10000 the result is 0.0354 * (1000 - 180) = 29.0. The bracket
// turns negative below a Reynolds number of about 1016, and the result is then held at 0 while the
// answer still comes from the input checks alone.
int NusseltNumber(MessageList& list, float& nusselt, int record, float psi, float psiSmooth, float reynolds,
                  ValidRange ratioRange, ValidRange reynoldsRange)
{
    nusselt = 0.0f;
    double ratio = 0.0;
    const int answer = checkNusseltInputs(psi, psiSmooth, reynolds, ratioRange, reynoldsRange, record, list, ratio);
    if (answer < 0) {
        return answer;
    }
    const double nu = std::pow(ratio, 0.67) * 0.0354 * (std::pow(static_cast<double>(reynolds), 0.75) - 180.0);
    nusselt = (nu > 0.0 && std::isfinite(nu)) ? static_cast<float>(nu) : 0.0f;
    return answer;
}

// Adds the Prandtl number and an inlet term that fades with length: diameter 0.2 over length 10
// raises the result by about 7 percent. Ratio 1, Reynolds 10000 and Prandtl 0.7 then give about
// 29.6. Below a Reynolds number of about 316 the first bracket is negative and the result is 0.
int NusseltGnielinski(float psi, float psiSmooth, float reynolds, float prandtl, float hydraulicDiameter, float length,
                      ValidRange ratioRange, ValidRange reynoldsRange, float& nusselt, int record, MessageList& list)
{
    nusselt = 0.0f;
    double ratio = 0.0;
    const int answer = checkNusseltInputs(psi, psiSmooth, reynolds, ratioRange, reynoldsRange, record, list, ratio);
    if (answer < 0) {
        return answer;
    }
    const double nu = std::pow(ratio, 0.67) * 0.0214 * (std::pow(static_cast<double>(reynolds), 0.8) - 100.0) *
                      std::pow(static_cast<double>(prandtl), 0.4) *
                      (1.0 + std::pow(static_cast<double>(hydraulicDiameter) / length, 0.67));
    // A negative Prandtl number or a zero length has no meaning: such a value ends as 0 like any
    // result that is not above 0.
    nusselt = (nu > 0.0 && std::isfinite(nu)) ? static_cast<float>(nu) : 0.0f;
    return answer;
}

int FrictionPressureLoss(float& loss, float density, float velocity, float length, float psi, float hydraulicDiameter,
                         float zetaSum, float S_E, ValidRange velocityRange, int record, MessageList& list)
{
    loss = 0.0f;
    if (hydraulicDiameter == 0.0f) {
        AppendMessage(list, record, 72);
        return -1;
    }
    int answer = 0;
    if (!velocityRange.Contains(velocity)) {
        AppendMessage(list, record, 73);
        answer = 1;
    }
    const double w = velocity;
    loss =
        static_cast<float>(static_cast<double>(S_E) *
                           (static_cast<double>(psi) * length / hydraulicDiameter + zetaSum) * density / 2.0 * w * w);
    return answer;
}

// Sets the junction and collector pressure changes from the loss coefficients already in the
// record, so density, mean velocity and both coefficients must be filled first. If the safety
// factor is not above 0 it answers -1 without a message and leaves both old pressure changes in
// place.
int FittingLosses(DuctRecord& duct)
{
    const float se = FlowSafety(duct);
    if (!(se > 0.0f)) {
        return -1;
    }
    const double q = static_cast<double>(duct.density) / 2.0 * duct.meanVelocity * duct.meanVelocity;
    // The safety factor enlarges losses only. A negative coefficient is a pressure gain, and
    // scaling it would make the result more favourable. With q 3.6 and factor 1.2, a zeta of 0.5
    // gives 2.16 but -0.5 gives -1.8.
    const auto loss = [&](float zeta) {
        const double v = zeta * q;
        return static_cast<float>(zeta >= 0.0f ? v * se : v);
    };
    duct.junctionPressureChange = loss(duct.junctionLossCoefficient);
    duct.collectorPressureChange = loss(duct.collectorLossCoefficient);
    return 0;
}

// Solves pressure = zeta * density / 2 * w * w for w and turns it into a mass flow. Pressure 6,
// density 1.2 and zeta 2.5 give w = 2, hence 0.024 through an area of 0.01. A negative pressure
// difference is no error: the flow is 0 and the answer 0.
int FlowFromPressure(MessageList& list, float& massFlow, float pressureDifference, float area, float zeta,
                     float density, int record)
{
    massFlow = 0.0f;
    if (density == 0.0f) {
        AppendMessage(list, record, 86);
        return -1;
    }
    if (pressureDifference < 0.0f) {
        return 0;
    }
    // An opening without resistance would divide by zero, so it gets a very small coefficient
    // instead.
    const double z = zeta == 0.0f ? static_cast<double>(zeta) + 0.00001 : static_cast<double>(zeta);
    double x = 2.0 * pressureDifference / (static_cast<double>(density) * z);
    // The pressure is not negative here, so this catches a negative zeta or density before the
    // square root.
    if (x < 0.0) {
        x = 0.0;
    }
    massFlow = finiteOrZero(static_cast<double>(density) * area * std::sqrt(x));
    return 0;
}

// Finds the extra flow x that passes resistance 2 alone and then resistance 1 together with
// existingFlow u: dp = r1 (u + x)^2 + r2 x^2. The result is a flow in the measure of existingFlow.
// With r1 1, r2 2, u 1 and dp 6 the discriminant is 16 and x = (4 - 1) / 3 = 1; check: 4 + 2 = 6.
int VelocityFromDraught(MessageList& list, int record, float existingFlow, float pressureDifference, float area1,
                        float zeta1, float area2, float zeta2, float density, float& flow)
{
    flow = 0.0f;
    const double rho = density;
    // A zero area or density stands for a nearly closed path: a very large resistance takes the
    // place of a division by zero.
    const double r1 = (static_cast<double>(area1) * rho == 0.0)
                          ? 1000000.0
                          : zeta1 / (2.0 * rho * area1 * static_cast<double>(area1));
    const double r2 = (rho * area2 == 0.0) ? 1000000.0 : zeta2 / (2.0 * rho * area2 * static_cast<double>(area2));
    const double u = existingFlow;
    const double dp = pressureDifference;
    // If the existing flow alone uses up more than the available pressure, nothing more can be
    // drawn in: flow 0, answer 0, no message. The negated form sends a not-a-number the same way.
    if (!(dp >= u * u * r1)) {
        return 0;
    }
    const double sum = r1 + r2;
    bool failed = false;
    if (sum == 0.0) {
        AppendMessage(list, record, 107);
        failed = true;
    }
    if (!failed && u == 0.0 && dp / sum < 0.0) {
        AppendMessage(list, record, 108);
        failed = true;
    }
    const double discriminant = dp * sum - u * u * r1 * r2;
    if (u != 0.0 && discriminant < 0.0) {
        AppendMessage(list, record, 108);
        return -1;
    }
    if (failed) {
        return -1;
    }
    // The larger root of the quadratic, the one that is not negative for positive resistances.
    // Without existing flow it reduces to the square root of dp over the total resistance.
    const double x = (u != 0.0) ? (std::sqrt(discriminant) - u * r1) / sum : std::sqrt(dp / sum);
    flow = finiteOrZero(x);
    return 0;
}

namespace
{

// Junction loss coefficients of the UNI flue calculations (branch entering a chimney or a
// collector). Branch table: rows flow ratio t = 0, 0.1, ..., 1.0, columns area ratio m. The row
// for t = 1.0 is stored twice so that the row after the last interval exists. The cells -3.7
// (t 0.1, m 0.2) and -0.8 (t 0.3, m 1.0) break the trend of their neighbours; they are kept as the
// calculation has always used them, so that results stay comparable.
constexpr float kJunctionAreaGrid[8] = {0.02f, 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 1.0f};
constexpr float kJunctionFlowGrid[11] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr float kJunctionBranch[12][8] = {
    {-1.0f, -1.0f, -1.0f, -1.0f, -0.9f, -0.9f, -0.9f, -0.9f},
    {10.0f, 0.4f, -3.7f, -0.51f, -0.46f, -0.5f, -0.51f, -0.52f},
    {95.0f, 3.8f, 0.72f, 0.17f, -0.2f, -0.14f, -0.18f, -0.24f},
    {230.0f, 9.2f, 2.3f, 1.0f, 0.44f, 0.21f, 0.11f, -0.8f},
    {400.0f, 16.0f, 4.3f, 2.1f, 0.94f, 0.54f, 0.4f, 0.32f},
    {650.0f, 26.0f, 6.8f, 3.2f, 1.1f, 0.66f, 0.49f, 0.42f},
    {925.0f, 37.0f, 9.7f, 4.7f, 1.6f, 0.92f, 0.69f, 0.57f},
    {1075.0f, 43.0f, 13.0f, 6.3f, 2.1f, 1.2f, 0.88f, 0.72f},
    {1625.0f, 65.0f, 17.0f, 7.9f, 2.7f, 1.5f, 1.1f, 0.86f},
    {2050.0f, 82.0f, 21.0f, 9.7f, 3.4f, 1.8f, 1.2f, 0.99f},
    {2525.0f, 101.0f, 26.0f, 12.0f, 4.0f, 2.1f, 1.4f, 1.1f},
    {2525.0f, 101.0f, 26.0f, 12.0f, 4.0f, 2.1f, 1.4f, 1.1f},
};
// Passage coefficient at t = 0, 0.1, ..., 1.0.
constexpr float kJunctionPassage[11] = {0.0f, 0.16f, 0.27f, 0.38f, 0.46f, 0.53f, 0.57f, 0.59f, 0.6f, 0.59f, 0.55f};

// Second junction table. Columns area ratio A; table 1 rows by B = a/c, table 2 rows by C = b/c.
// The cell 0.1 of table 2 (C 1.0, A 0.4) breaks the trend of its row and is kept as used.
constexpr float kJunctionBAreaGrid[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f, 1.0f};
// The steps of this grid and of kJunctionCGrid are uneven (0.1 then 0.5 here, 0.2 then 0.1 there),
// so the row is searched for and cannot be computed from the value.
constexpr float kJunctionBGrid[11] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
constexpr float kJunctionBTable1[11][7] = {
    {-0.56f, -0.44f, -0.35f, -0.28f, -0.15f, -0.04f, 0.05f},
    {-0.48f, -0.37f, -0.28f, -0.21f, -0.09f, 0.02f, 0.11f},
    {-0.38f, -0.27f, -0.19f, -0.12f, 0.0f, 0.1f, 0.18f},
    {-0.26f, -0.16f, -0.08f, -0.01f, 0.1f, 0.2f, 0.28f},
    {-0.21f, -0.02f, 0.05f, 0.12f, 0.23f, 0.32f, 0.4f},
    {0.04f, 0.13f, 0.21f, 0.27f, 0.37f, 0.46f, 0.53f},
    {0.22f, 0.31f, 0.38f, 0.44f, 0.53f, 0.62f, 0.69f},
    {1.4f, 1.5f, 1.5f, 1.6f, 1.7f, 1.7f, 1.8f},
    {3.1f, 3.2f, 3.2f, 3.2f, 3.3f, 3.3f, 3.3f},
    {5.3f, 5.3f, 5.3f, 5.4f, 5.4f, 5.4f, 5.4f},
    {8.0f, 8.0f, 8.0f, 8.0f, 8.0f, 8.0f, 8.0f},
};
constexpr float kJunctionCGrid[10] = {0.0f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr float kJunctionBTable2[10][7] = {
    {-8.6f, -4.1f, -2.5f, -1.7f, -0.97f, -0.58f, -0.34f},  {-6.7f, -3.1f, -1.9f, -1.3f, -0.67f, -0.36f, -0.18f},
    {-5.0f, -2.2f, -1.3f, -0.88f, -0.42f, -0.19f, -0.05f}, {-3.5f, -1.5f, -0.88f, -0.55f, -0.21f, -0.05f, 0.05f},
    {-2.3f, -0.95f, -0.51f, -0.28f, -0.06f, 0.06f, 0.13f}, {-1.3f, -0.5f, -0.22f, -0.09f, 0.05f, 0.12f, 0.17f},
    {-0.63f, -0.18f, -0.03f, 0.04f, 0.12f, 0.16f, 0.18f},  {-0.18f, 0.01f, 0.07f, 0.1f, 0.13f, 0.15f, 0.17f},
    {0.03f, 0.07f, 0.08f, 0.09f, 0.1f, 0.11f, 0.13f},      {0.01f, 0.0f, 0.0f, 0.1f, 0.02f, 0.04f, 0.05f},
};

// Does not hold x between x0 and x1: outside them the line is simply extended. The two grid points
// must differ.
double lerp(double x, double x0, double x1, double y0, double y1)
{
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// Linear in the column variable between columns i and i+1 on rows j and j+1, then linear in the
// row variable between the two rows.
template <size_t Columns>
double bilinear(const float (*table)[Columns], const float* rowGrid, const float* columnGrid, int j, int i, double row,
                double column)
{
    const double lowRow = lerp(column, columnGrid[i], columnGrid[i + 1], table[j][i], table[j][i + 1]);
    const double highRow = lerp(column, columnGrid[i], columnGrid[i + 1], table[j + 1][i], table[j + 1][i + 1]);
    return lerp(row, rowGrid[j], rowGrid[j + 1], lowRow, highRow);
}

// Callers here pass 1e9 as the fallback, which lies far beyond every table, so a zero denominator
// is handled as an out-of-range ratio.
double ratioOr(double numerator, double denominator, double fallback)
{
    return denominator == 0.0 ? fallback : numerator / denominator;
}

} // namespace

// Reads the branch coefficient at flow ratio t = a / c and area ratio m = d / e. For t 0.25 and m
// 0.35 the rows at 0.2 and 0.3 give -0.015 and 0.72, so the result is 0.3525. A flow ratio outside
// 0 to 1 leaves its own coefficient at 0, with message 111 and answer 1.
int JunctionLossTable(MessageList& list, float& zetaBranch, float& zetaPassage, float a, float b, float c, float d,
                      float e, int record)
{
    zetaBranch = 0.0f;
    zetaPassage = 0.0f;
    int answer = 0;
    double m = e == 0.0f ? 1.0 : static_cast<double>(d) / e;
    if (m > 1.0) {
        m = 1.0;
    }
    // An area ratio below the first column is reported but still evaluated, by extending the first
    // two columns: at t 0.1, m 0.01 gives 11.2 where the column at 0.02 holds 10.
    if (m < 0.02 || m > 1.0) {
        AppendMessage(list, record, 110);
        answer = 1;
    }
    const double t = ratioOr(a, c, 1e9);
    const double o = ratioOr(b, c, 1e9);
    if (t < 0.0 || t > 1.0) {
        AppendMessage(list, record, 111);
        answer = 1;
    }
    if (o < 0.0 || o > 1.0) {
        AppendMessage(list, record, 111);
        answer = 1;
    }
    // The search starts at the last but one column so that i + 1 always exists. A ratio of exactly
    // 1.0 gets i = 6 and interpolates to the end of the last interval; the flow index j works
    // likewise.
    int i = 0;
    for (int k = 6; k >= 0; --k) {
        if (m >= kJunctionAreaGrid[k]) {
            i = k;
            break;
        }
    }
    int j = 0;
    for (int k = 9; k >= 0; --k) {
        if (kJunctionFlowGrid[k] <= t) {
            j = k;
            break;
        }
    }
    if (t >= 0.0 && t <= 1.0) {
        zetaBranch = static_cast<float>(bilinear(kJunctionBranch, kJunctionFlowGrid, kJunctionAreaGrid, j, i, t, m));
    }
    // The ratio o only decides whether a passage coefficient is given; its value is read from the
    // table at t.
    if (o >= 0.0 && o <= 1.0) {
        zetaPassage = static_cast<float>(
            lerp(t, kJunctionFlowGrid[j], kJunctionFlowGrid[j + 1], kJunctionPassage[j], kJunctionPassage[j + 1]));
    }
    return answer;
}

// Looks up zeta1 by B = a / c and zeta2 by C = b / c, both over the area ratio A = d / e. Unlike
// JunctionLossTable, a flow ratio outside the tables takes an end value without a message; only
// the area ratio is reported.
int JunctionLossTableB(float& zeta1, float& zeta2, float a, float b, float c, float d, float e, int record,
                       MessageList& list)
{
    zeta1 = 0.0f;
    zeta2 = 0.0f;
    const double B = ratioOr(a, c, 1e9);
    const double C = ratioOr(b, c, 1e9);
    double A = e == 0.0f ? 1.0 : static_cast<double>(d) / e;
    if (A > 1.0) {
        A = 1.0;
    }
    // With practically no flow anywhere the ratios mean nothing: both coefficients stay 0 and the
    // answer is 1, without a message.
    if (std::fabs(a) < 0.0001f && std::fabs(b) < 0.0001f && std::fabs(c) < 0.0001f) {
        return 1;
    }
    int answer = 0;
    if (A < 0.1 || A > 1.0) {
        AppendMessage(list, record, 113);
        answer = 1;
    }
    int i = 0;
    for (int k = 5; k >= 0; --k) {
        if (A >= kJunctionBAreaGrid[k]) {
            i = k;
            break;
        }
    }

    // Beyond the rows the coefficient is taken from the column at or below A, without
    // interpolation: A 0.5 uses the column for 0.4, which is -0.28 here.
    if (B < 0.4) {
        zeta1 = kJunctionBTable1[0][i];
    } else if (B > 3.0) {
        // The last row of table 1 is 8.0 in every column, so the area ratio does not matter here.
        zeta1 = 8.0f;
    } else {
        int j = 0;
        for (int k = 9; k >= 0; --k) {
            if (B >= kJunctionBGrid[k]) {
                j = k;
                break;
            }
        }
        // For B 1.25 and A 0.7 the rows at 1.0 and 1.5 give 0.575 and 1.7, so zeta1 is 1.1375.
        zeta1 = static_cast<float>(bilinear(kJunctionBTable1, kJunctionBGrid, kJunctionBAreaGrid, j, i, B, A));
    }

    // A negative ratio means b runs against c and takes the first row; a ratio above 1, including
    // the 1e9 of a zero c, takes the last.
    if (C < 0.0) {
        zeta2 = kJunctionBTable2[0][i];
    } else if (C > 1.0) {
        zeta2 = kJunctionBTable2[9][i];
    } else {
        int k = 0;
        for (int n = 8; n >= 0; --n) {
            if (C >= kJunctionCGrid[n]) {
                k = n;
                break;
            }
        }
        zeta2 = static_cast<float>(bilinear(kJunctionBTable2, kJunctionCGrid, kJunctionBAreaGrid, k, i, C, A));
    }
    return answer;
}

// Closed formulas in the flow ratio x = a / b, the area ratio y = d / c and the angle in degrees;
// there is no range check and the answer is 0 in every case. For x 0.5, y 1 and 90 degrees, s is
// 0.25, zeta1 is 0.32 and zeta2 is 0.4125.
int JunctionLossCombining(float& zeta1, float& zeta2, float a, float b, float c, float d, float angle)
{
    const double x = ratioOr(a, b, 1e9);
    const double y = ratioOr(d, c, 1e9);
    const double cosTheta = std::cos(static_cast<double>(angle) * static_cast<double>(kPi) / 180.0);
    const double s = (1.0 - x) * x * (2.0 - 1.0 / y);
    const double z1 = s - (x * x * ((1.0 - y * y) * 0.8 + (y * cosTheta - 1.0) * 1.2 - cosTheta * y * (1.0 - 1.0 / y)) +
                           (1.0 - x) * (1.0 - x) * 0.92);
    const double z2 =
        s + ((1.0 - x) * (1.0 - x) * 0.03 - x * x * ((y * cosTheta - 1.0) * 1.62 + 1.0 - (1.0 - 1.0 / y) * 0.38));
    // A zero area ratio has no junction: its coefficients are 0 rather than not-a-number.
    zeta1 = finiteOrZero(z1);
    zeta2 = finiteOrZero(z2);
    return 0;
}

// Takes its arguments as JunctionLossCombining does, but zeta2 depends on the flow ratio alone.
// For x 0.5, y 1 and 90 degrees zeta1 is 1.25 * 0.722, about 0.903, and zeta2 is 0.0875.
int JunctionLossDividing(float& zeta1, float& zeta2, float a, float b, float c, float d, float angle)
{
    const double x = ratioOr(a, b, 1e9);
    const double y = ratioOr(d, c, 1e9);
    const double cosTheta = std::cos(static_cast<double>(angle) * static_cast<double>(kPi) / 180.0);
    const double xy = x * y;
    const double z1 = (1.0 - 2.0 * cosTheta * xy + xy * xy) * (1.0 - 0.3 * std::pow(x, 0.11) * std::pow(y, 0.27));
    const double z2 = 0.35 * x * x;
    // Negative ratios (a flow against the branch) have no real power: such coefficients are 0.
    zeta1 = finiteOrZero(z1);
    zeta2 = finiteOrZero(z2);
    return 0;
}

} // namespace dravix
