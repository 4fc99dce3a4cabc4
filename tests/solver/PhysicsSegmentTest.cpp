// The segment calculation on a single straight duct, against a hand calculation.
#include "solver/physics/DuctFlow.h"
#include "solver/physics/Messages.h"
#include "solver/physics/SegmentCalculation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using namespace dravix;

int occurrences(const MessageList& list, int number)
{
    return static_cast<int>(std::count(list.numbers.begin(), list.numbers.end(), number));
}

SpeciesSeries constantSeries(float co2, float o2, float h2o, float n2)
{
    SpeciesSeries s{};
    const float v[4] = {co2, o2, h2o, n2};
    for (int j = 0; j < 4; ++j) {
        s[j].a = {v[j], 0.0f, 0.0f, 0.0f};
    }
    return s;
}

// Flue gas of methane with 20 % excess air: 1 CO2, 0.4 O2, 2 H2O, 9.02857 N2 per 12.42857 moles.
const Composition kFlueGas{1.0f / 12.428571f, 0.4f / 12.428571f, 2.0f / 12.428571f, 9.028571f / 12.428571f};

class StraightDuct : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_state = std::make_unique<CalcState>();
        BuildQuantityTables(*m_state);
        // Round steel flue, D 0.2 m inside, 0.25 m outside, 10 m straight up.
        m_duct.innerShape = kShapeCircular;
        m_duct.innerRadius = 0.1f;
        m_duct.outerShape = kShapeCircular;
        m_duct.outerRadius = 0.125f;
        MessageList geometry;
        ASSERT_EQ(SectionGeometry(m_duct, geometry), 0);
        m_duct.length = 10.0f;
        m_duct.height = 10.0f;
        m_duct.wallResistance = 0.1f;
        m_duct.innerRoughness = 0.001f;
        m_duct.m = 0.05f;
        m_duct.fv = kFlueGas;
        m_duct.ti = 473.15f;
        m_duct.outsideTemperature = 288.15f;
        m_duct.exposure = 0.0f;
        m_duct.localLossSum = 1.0f;
        m_duct.pressure = 97000.0f;
        m_duct.elementKind = 1;
        m_duct.thermalMode = 1;
        FlowSafety(m_duct) = 1.5f;
        TemperatureCorrection(m_duct) = 0.5f;
    }

    int run(int record = 1)
    {
        // Constant properties keep the hand calculation short: viscosity 2.5e-5 Pa s, conductivity
        // 0.035 W/(m K), molar heats CO2 37.1, O2 29.4, H2O 33.6, N2 29.1 kJ/(kmol K).
        PairStream pair;
        return CalcSegment(*m_state, m_duct, Composition{44.0f, 32.0f, 18.0f, 28.0f},
                           constantSeries(2.5e-5f, 2.5e-5f, 2.5e-5f, 2.5e-5f),
                           constantSeries(0.035f, 0.035f, 0.035f, 0.035f), constantSeries(37.1f, 29.4f, 33.6f, 29.1f),
                           pair, kAirDensity, 1.0f, record, m_list);
    }

    // Outside air at 15 degC and 97000 Pa, R_L = 288: 97000 / (288 * 288.15) = 1.168855 kg/m3.
    static constexpr float kAirDensity = 1.168855f;
    std::unique_ptr<CalcState> m_state;
    DuctRecord m_duct;
    MessageList m_list;
};

TEST_F(StraightDuct, MatchesTheHandCalculation)
{
    // Hand calculation (independent script, textbook relations), two passes:
    // M = 345.6 / 12.42857 = 27.8069, R = 298.99; c_p = 1000 * 378.791 / 345.6 = 1096.04.
    // Pass 0 at T_m = 473.15 K: rho 0.68567, w 2.32116, Re = rho w D / eta = 12732.4 (the mass
    // flux is fixed, so Re is the same in both passes); Colebrook (r/D 0.005) psi 0.036334,
    // smooth 0.028994; Nu = (psi/psi0)^0.67 0.0354 (Re^0.75 - 180) = 41.945; alpha_i = 0.035 Nu /
    // 0.2 = 7.3404; alpha_a = 8; k = 1 / (1/7.3404 + 0.5 (0.1 + 0.2 / (0.25 * 8))) = 4.23312;
    // K = pi 0.2 * 10 * k / (0.05 c_p) = 0.485337; T_out = 288.15 + 185 e^-K = 402.016 K;
    // T_m = 288.15 + (1 - e^-K) 185 / K = 434.717 K.
    // Pass 1 at T_m = 434.717 K: rho = 97000 / (298.99 * 434.717) = 0.74629, w 2.13262,
    // P_R = 1.5 (psi 10 / 0.2 + 1) rho / 2 w^2 = 7.1703 Pa, draught (1.168855 - 0.74629) 10 *
    // 9.816 = 41.479 Pa; outlet density 97000 / (R 402.016) = 0.80702, velocity 1.97219 m/s.
    // Walls: inside T_out - (T_out - T_u) k / alpha_i = 336.351 K; outside T_u + (T_in - T_u) k /
    // (0.25 * 8 / (0.2 * 0.5)) = 327.306 K. Dew point of 16.09 % water vapour: 327.459 K.
    ASSERT_EQ(run(), 0);
    EXPECT_NEAR(m_duct.density, 0.746290f, 1e-4f);
    EXPECT_NEAR(m_duct.meanVelocity, 2.132615f, 5e-4f);
    EXPECT_NEAR(m_duct.reynolds, 12732.4f, 2.0f);
    EXPECT_NEAR(m_duct.frictionFactor, 0.0363345f, 2e-5f);
    EXPECT_NEAR(m_duct.smoothFrictionFactor, 0.0289942f, 2e-5f);
    EXPECT_NEAR(m_duct.frictionPressureLoss, 7.17031f, 5e-3f);
    EXPECT_NEAR(m_duct.nusselt, 41.9451f, 0.03f);
    EXPECT_NEAR(m_duct.alphaInner, 7.34039f, 5e-3f);
    EXPECT_NEAR(m_duct.alphaOuter, 8.0f, 1e-6f);
    EXPECT_NEAR(m_duct.transmission, 4.23312f, 2e-3f);
    EXPECT_NEAR(m_duct.specificHeat, 1096.04f, 0.05f);
    EXPECT_NEAR(m_duct.coolingFactor, 0.485337f, 3e-4f);
    EXPECT_NEAR(m_duct.tu, 402.016f, 0.05f);
    EXPECT_NEAR(m_duct.meanTemperature, 434.717f, 0.05f);
    EXPECT_NEAR(m_duct.outletVelocity, 1.97219f, 5e-4f);
    EXPECT_NEAR(m_duct.innerWallTemperature, 336.351f, 0.05f);
    EXPECT_NEAR(m_duct.outerWallTemperature, 327.306f, 0.05f);
    EXPECT_NEAR(m_duct.draught, 41.479f, 0.02f);
    EXPECT_NEAR(m_duct.dewPoint, 327.459f, 0.01f);
    EXPECT_NEAR(m_duct.dynamicViscosity, 2.5e-5f, 1e-10f);
    EXPECT_NEAR(m_duct.thermalConductivity, 0.035f, 1e-7f);
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(StraightDuct, NoFlowLeavesTheGasAtTheOutsideTemperature)
{
    m_duct.m = 0.0f;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(m_duct.meanVelocity, 0.0f);
    EXPECT_EQ(m_duct.reynolds, 0.0f);
    EXPECT_NEAR(m_duct.frictionFactor, 0.00001f, 1e-10f);
    EXPECT_EQ(m_duct.coolingFactor, 1000.0f);
    EXPECT_NEAR(m_duct.tu, 288.15f, 1e-3f);
    // Nusselt 0 still gives the floor of 5 W/(m2 K).
    EXPECT_EQ(m_duct.nusselt, 0.0f);
    EXPECT_EQ(m_duct.alphaInner, 5.0f);
}

struct ExposureCase {
    const char* name;
    float exposure;
    float alphaOuter;
};

class ExposureRows : public StraightDuct, public ::testing::WithParamInterface<ExposureCase>
{
};

TEST_P(ExposureRows, OuterTransferGrowsWithExposure)
{
    m_duct.exposure = GetParam().exposure;
    ASSERT_EQ(run(), 0);
    EXPECT_NEAR(m_duct.alphaOuter, GetParam().alphaOuter, 1e-5f);
}

const ExposureCase kExposureCases[] = {
    {"Sheltered", 0.0f, 8.0f},
    {"HalfExposed", 50.0f, 15.5f},
    {"FullyExposed", 100.0f, 23.0f},
};

INSTANTIATE_TEST_SUITE_P(Segment, ExposureRows, ::testing::ValuesIn(kExposureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StraightDuct, TooFastStillSucceedsAndRecordsOnce)
{
    // 40 kg/s through 0.0314 m2 at about 0.75 kg/m3: some 1700 m/s.
    m_duct.m = 40.0f;
    ASSERT_EQ(run(), 0);
    EXPECT_GT(m_duct.meanVelocity, 1000.0f);
    EXPECT_EQ(occurrences(m_list, 65), 1);
    EXPECT_EQ(occurrences(m_list, 73), 1);
}

TEST_F(StraightDuct, SwitchOffRecordsNothing)
{
    m_duct.m = 40.0f;
    ASSERT_EQ(run(0), 0);
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(StraightDuct, ChecksBeforeThePasses)
{
    m_duct.innerHydraulicDiameter = 0.0f;
    TemperatureCorrection(m_duct) = 0.0f;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(occurrences(m_list, 90), 1);
    EXPECT_EQ(occurrences(m_list, 91), 1);
}

TEST_F(StraightDuct, AFailureInTheFirstPassLeavesItsReason)
{
    // The first pass records nothing; a call that fails there still names the reason, once.
    m_duct.outerHydraulicDiameter = 0.0f;
    EXPECT_EQ(run(), -1);
    EXPECT_EQ(occurrences(m_list, 76), 1);
    m_list.Clear();
    EXPECT_EQ(run(0), -1);
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(StraightDuct, En2SegmentUsesGnielinskiAndItsFloor)
{
    // Pr = eta c_p / lambda with the c_p the record holds: 2.5e-5 * 1096.04 / 0.035 = 0.78289.
    // With Re 12732.4, psi/psi0 as above and D/L = 0.02: Nu = (psi/psi0)^0.67 0.0214 (12732.4^0.8
    // - 100) Pr^0.4 (1 + 0.02^0.67) = 1.163227 * 0.0214 * 1822.77 * 0.90673 * 1.07273 = 44.135.
    m_duct.specificHeat = 1096.04f;
    PairStream pair;
    ASSERT_EQ(CalcSegment2(*m_state, m_duct, Composition{44.0f, 32.0f, 18.0f, 28.0f},
                           constantSeries(2.5e-5f, 2.5e-5f, 2.5e-5f, 2.5e-5f),
                           constantSeries(0.035f, 0.035f, 0.035f, 0.035f), constantSeries(37.1f, 29.4f, 33.6f, 29.1f),
                           pair, 0.0f, kAirDensity, 1.0f, 0.0f, 1, m_list),
              0);
    EXPECT_NEAR(m_duct.nusselt, 44.135f, 0.05f);
    EXPECT_NEAR(m_duct.alphaInner, 0.035f * 44.135f / 0.2f, 0.01f);
    // K by the single-duct form: U L k / (m c_p).
    EXPECT_NEAR(m_duct.coolingFactor, 0.6283185f * 10.0f * m_duct.transmission / (0.05f * m_duct.specificHeat), 1e-5f);
}

TEST_F(StraightDuct, CoaxialGapExchangesWithItsPartner)
{
    // The gap of a coaxial pair in thermal mode 1 takes the partner's heat-transfer coefficient
    // outside and exchanges heat with the partner stream: the heat one stream loses is the heat
    // the other gains, m c_p (T_in - T_out) = m2 c_p2 (T2_out - T2).
    m_duct.coaxialMark = 3;
    m_duct.thermalMode = 1;
    PairStream pair;
    pair.alpha = 12.0f;
    pair.massFlow = 0.045f;
    pair.specificHeat = 1010.0f;
    pair.temperature = 283.15f;
    ASSERT_EQ(CalcSegment(*m_state, m_duct, Composition{44.0f, 32.0f, 18.0f, 28.0f},
                          constantSeries(2.5e-5f, 2.5e-5f, 2.5e-5f, 2.5e-5f),
                          constantSeries(0.035f, 0.035f, 0.035f, 0.035f), constantSeries(37.1f, 29.4f, 33.6f, 29.1f),
                          pair, kAirDensity, 1.0f, 1, m_list),
              0);
    EXPECT_EQ(m_duct.alphaOuter, 12.0f);
    const double lost = 0.05 * m_duct.specificHeat * (473.15 - m_duct.tu);
    const double gained = 0.045 * 1010.0 * (m_duct.secondOutletTemperature - 283.15);
    EXPECT_GT(lost, 0.0);
    EXPECT_NEAR(lost, gained, 1e-3 * lost);
    // The mean temperature of a pair is the arithmetic mean of inlet and outlet.
    EXPECT_NEAR(m_duct.meanTemperature, (473.15f + m_duct.tu) / 2.0f, 1e-3f);
}

TEST_F(StraightDuct, ChimneyKindScalesTheCoolingByTheExchangeFactor)
{
    // Element kind 3 in thermal mode 1: T_out = T_u + (T_in - T_u) e^-(K f_K).
    m_duct.elementKind = 3;
    PairStream pair;
    ASSERT_EQ(CalcSegment(*m_state, m_duct, Composition{44.0f, 32.0f, 18.0f, 28.0f},
                          constantSeries(2.5e-5f, 2.5e-5f, 2.5e-5f, 2.5e-5f),
                          constantSeries(0.035f, 0.035f, 0.035f, 0.035f), constantSeries(37.1f, 29.4f, 33.6f, 29.1f),
                          pair, kAirDensity, 2.0f, 1, m_list),
              0);
    EXPECT_NEAR(m_duct.tu, 288.15f + 185.0f * std::exp(-2.0f * m_duct.coolingFactor), 1e-3f);
}

TEST_F(StraightDuct, En2AnnularGapUsesTheOuterWall)
{
    // The gap between a 0.2 m pipe and an inner pipe of 0.13 m outer diameter (D_h 0.07 m), thermal
    // mode 2: the gas-side Nusselt number is corrected by 0.86 (D_h/d_o)^0.16, the wall side is
    // (1 - 0.14 (d_o/d_i)^0.6) times the plain value, and only the outer wall (pi 0.2) cools the
    // gas towards the outside.
    DuctRecord inner;
    inner.innerShape = kShapeCircular;
    inner.innerRadius = 0.06f;
    inner.outerShape = kShapeCircular;
    inner.outerRadius = 0.065f;
    MessageList geometry;
    ASSERT_EQ(SectionGeometry(inner, geometry), 0);
    ASSERT_EQ(AnnularSection(m_duct, geometry, inner), 0);
    ASSERT_NEAR(m_duct.innerHydraulicDiameter, 0.07f, 1e-5f);
    m_duct.coaxialMark = 3;
    m_duct.thermalMode = 2;
    m_duct.specificHeat = 1096.04f;
    m_duct.secondOutletTemperature = 300.0f;
    PairStream pair;
    ASSERT_EQ(CalcSegment2(*m_state, m_duct, Composition{44.0f, 32.0f, 18.0f, 28.0f},
                           constantSeries(2.5e-5f, 2.5e-5f, 2.5e-5f, 2.5e-5f),
                           constantSeries(0.035f, 0.035f, 0.035f, 0.035f), constantSeries(37.1f, 29.4f, 33.6f, 29.1f),
                           pair, 0.0f, kAirDensity, 1.0f, 0.13f, 1, m_list),
              0);
    const double ratio = std::pow(m_duct.frictionFactor / m_duct.smoothFrictionFactor, 0.67);
    const double prandtl = 2.5e-5 * 1096.04 / 0.035;
    const double plain = ratio * 0.0214 * (std::pow(static_cast<double>(m_duct.reynolds), 0.8) - 100.0) *
                         std::pow(prandtl, 0.4) * (1.0 + std::pow(0.07 / 10.0, 0.67));
    EXPECT_NEAR(m_duct.nusselt, (1.0 - 0.14 * std::pow(0.13 / 0.2, 0.6)) * plain, 1e-3 * plain);
    EXPECT_NEAR(m_duct.alphaInner, std::max(4.0, 0.035 * 0.86 * plain * std::pow(0.07 / 0.13, 0.16) / 0.07), 1e-2);
    EXPECT_NEAR(m_duct.coolingFactor, 0.6283185 * 10.0 * m_duct.transmission / (0.05 * m_duct.specificHeat), 1e-5);
    // The gap's outlet in mode 2 is the second outlet temperature the record holds.
    EXPECT_NEAR(m_duct.tu, 300.0f, 1e-4f);
}

} // namespace
