// Start state of a case: generator flows into the pipes, collector mixing, outside conditions.
#include "solver/PhysicsTestSupport.h"
#include "solver/physics/DuctFlow.h"
#include "solver/physics/StartState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace physics_start_state_test {

namespace
{

using namespace dravix;

using solvertest::HoldsMessage;

// Flue gas of methane with 20 % excess air.
const Composition kFlueGas{1.0f / 12.428571f, 0.4f / 12.428571f, 2.0f / 12.428571f, 9.028571f / 12.428571f};

class StartStateTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_state = std::make_unique<CalcState>();
        CalcState& s = *m_state;
        s.floorCount = 1;
        s.generatorCount[1] = 3;
        s.caseCounts[kMethodEN13384_1] = 4;
        s.airTemperature = 288.15f;
        s.projectTemperature = 258.15f;
        s.R_L = 288.0f;
        s.outsideAir = {0.0f, 0.21f, 0.0f, 0.79f};
        s.S_E = 1.5f;
        s.S_H = 0.5f;
        // Constant molar heats (kJ/(kmol K)): CO2 37.1, O2 29.4, H2O 33.6, N2 29.1.
        const float masses[4] = {44.0f, 32.0f, 18.0f, 28.0f};
        const float heats[4] = {37.1f, 29.4f, 33.6f, 29.1f};
        for (int j = 0; j < 4; ++j) {
            s.species[j].molarMass = masses[j];
            s.species[j].sets[kSetSpecificHeat].a = {heats[j], 0.0f, 0.0f, 0.0f};
        }
        // Three boilers on floor 1, all at maximum in case 0: 0.01, 0.02, 0.03 kg/s at 450, 400,
        // 350 K; combustion air 0.009, 0.018, 0.027 kg/s. Level 0 carries a trickle of air.
        const float flows[4] = {0.0f, 0.01f, 0.02f, 0.03f};
        const float temps[4] = {0.0f, 450.0f, 400.0f, 350.0f};
        for (int g = 1; g <= 3; ++g) {
            GeneratorRecord& gen = s.generators[1][g];
            gen.category = 2;
            gen.flueGasMassFlow = {1e-6f, flows[g] * 0.5f, flows[g]};
            gen.flueGasTemperature = {288.15f, temps[g] - 20.0f, temps[g]};
            gen.combustionAirFlow = {0.0f, flows[g] * 0.45f, flows[g] * 0.9f};
            gen.availablePressure = {0.0f, 5.0f, 10.0f};
            for (int j = 0; j < 4; ++j) {
                gen.flueGasFractions[j] = {s.outsideAir[j], kFlueGas[j], kFlueGas[j]};
            }
            s.LoadState(kMethodEN13384_1, 0, 1, g) = 2;
        }
        s.CondottoFumi[0].length = 1.0f;
        s.CondottoFumi[0].height = 1.0f;
        s.CondottoFumi[1].length = 10.0f;
        s.CondottoFumi[1].height = 10.0f;
        m_site = SiteFromState(s, 97000.0f);
    }

    int run(int caseIndex)
    {
        return CalcJunctionNetwork(kMethodEN13384_1, *m_state, m_base, m_site, caseIndex, 0.01f, m_list);
    }

    std::unique_ptr<CalcState> m_state;
    DuctRecord m_base;
    SiteRecord m_site;
    MessageList m_list;
};

TEST_F(StartStateTest, PipesCarryTheirGeneratorsAndTheCollectorSumsThem)
{
    ASSERT_GE(run(0), 0);
    const CalcState& s = *m_state;
    EXPECT_NEAR(s.CanaleFumo[1][2].m, 0.02f, 1e-7f);
    EXPECT_NEAR(s.CanaleFumo[1][2].ti, 400.0f, 1e-4f);
    EXPECT_NEAR(s.CanaleFumo[1][2].tu, 400.0f, 1e-4f);
    EXPECT_NEAR(s.CanaleFumo[1][2].fv[2], kFlueGas[2], 1e-6f);
    // Air pipes: the level's air plus 1e-6 kg/s, at the outside temperature.
    EXPECT_NEAR(s.CanaleAria[1][3].m, 0.027f + 1e-6f, 1e-8f);
    EXPECT_NEAR(s.CanaleAria[1][3].ti, 288.15f, 1e-4f);
    // Collector segment 1 carries the sum of the three pipe flows.
    EXPECT_NEAR(s.CollettoreFumo[1][1].m, 0.06f, 1e-6f);
    EXPECT_NEAR(s.CollettoreFumo[1][3].m, 0.03f, 1e-7f);
    // The last collector segment holds its pipe alone; a segment further down mixes its pipe with
    // the outlet of the segment above, which starts at the outside temperature: the same gas with
    // constant heats gives (0.01 * 450 + 0.05 * 288.15) / 0.06 = 315.125 K.
    EXPECT_NEAR(s.CollettoreFumo[1][3].ti, 350.0f, 0.02f);
    EXPECT_NEAR(s.CollettoreFumo[1][1].ti, 315.125f, 0.02f);
    EXPECT_NEAR(s.CollettoreAria[1][3].m, 0.054f + 3e-6f, 1e-6f);
    // Outside conditions outside the special case: T_a outside, the site's S_E and S_H.
    EXPECT_NEAR(s.CanaleFumo[1][1].outsideTemperature, 288.15f, 1e-4f);
    EXPECT_NEAR(FlowSafety(s.CollettoreFumo[1][2]), 1.5f, 1e-7f);
    EXPECT_NEAR(TemperatureCorrection(s.CondottoFumi[1]), 0.5f, 1e-7f);
    EXPECT_NEAR(s.CondottoFumi[1].m, 1e-6f, 1e-12f);
    EXPECT_NEAR(s.CondottoFumi[1].pressure, 97000.0f, 1e-2f);
    EXPECT_NEAR(s.CondottoFumi[1].fv[1], 0.21f, 1e-7f);
    // Outside air density 97000 / (288 * 288.15) = 1.168855 kg/m3.
    EXPECT_NEAR(m_site.airDensity, 1.168855f, 1e-5f);
    // The base starts empty, full of air.
    EXPECT_EQ(m_base.wallsDone, -1);
    EXPECT_NEAR(m_base.fv[3], 0.79f, 1e-7f);
    EXPECT_EQ(m_base.m, 0.0f);
}

TEST_F(StartStateTest, AGeneratorOffCarriesItsLevelZeroValues)
{
    m_state->LoadState(kMethodEN13384_1, 1, 1, 1) = 1;
    ASSERT_GE(run(1), 0);
    const CalcState& s = *m_state;
    EXPECT_NEAR(s.CanaleFumo[1][2].m, 1e-6f, 1e-12f);
    EXPECT_NEAR(s.CanaleFumo[1][2].ti, 288.15f, 1e-4f);
    EXPECT_NEAR(s.CanaleFumo[1][2].fv[1], 0.21f, 1e-7f);
    EXPECT_NEAR(s.CanaleAria[1][2].m, 1e-6f, 1e-12f);
    EXPECT_NEAR(s.CanaleFumo[1][1].m, 0.005f, 1e-8f); // minimum
    EXPECT_NEAR(s.CanaleFumo[1][1].ti, 430.0f, 1e-4f);
}

TEST_F(StartStateTest, SpecialCaseUsesTheDesignTemperatureByExposure)
{
    m_state->CanaleFumo[1][1].exposure = 100.0f;
    m_state->CanaleFumo[1][2].exposure = 0.0f;
    m_state->CollettoreFumo[1][1].exposure = 50.0f;
    m_state->CondottoFumi[1].exposure = 100.0f;
    for (int g = 1; g <= 3; ++g) {
        m_state->LoadState(kMethodEN13384_1, 3, 1, g) = 2;
    }
    ASSERT_EQ(SpecialCaseIndex(*m_state, kMethodEN13384_1), 3);
    ASSERT_GE(run(3), 0);
    const CalcState& s = *m_state;
    EXPECT_NEAR(s.CanaleFumo[1][1].outsideTemperature, 258.15f, 1e-4f);
    EXPECT_NEAR(s.CanaleFumo[1][2].outsideTemperature, 288.15f, 1e-4f);
    EXPECT_NEAR(s.CollettoreFumo[1][1].outsideTemperature, 273.15f, 1e-4f);
    EXPECT_NEAR(s.CondottoFumi[1].outsideTemperature, 258.15f, 1e-4f);
    EXPECT_NEAR(s.CondottoFumiSec[1].outsideTemperature, 258.15f, 1e-4f);
    EXPECT_NEAR(TemperatureCorrection(s.CanaleFumo[1][1]), 1.0f, 1e-7f);
    // The outside air is taken at the design temperature: 97000 / (288 * 258.15) = 1.304689.
    EXPECT_NEAR(m_site.airDensity, 1.304689f, 1e-5f);
}

TEST_F(StartStateTest, ASegmentHigherThanLongFails)
{
    m_state->CondottoFumi[0].length = 3.0f;
    m_state->CondottoFumi[0].height = 4.0f;
    EXPECT_EQ(run(0), -1);
    EXPECT_TRUE(HoldsMessage(m_list, 97));
}

TEST_F(StartStateTest, MissingOutsideValuesFail)
{
    m_site.airGasConstant = 0.0f;
    m_site.airTemperature = 0.0f;
    EXPECT_EQ(run(0), -1);
    EXPECT_TRUE(HoldsMessage(m_list, 99));
    EXPECT_TRUE(HoldsMessage(m_list, 100));
    m_list.Clear();
    m_site = SiteFromState(*m_state, 97000.0f);
    m_site.designTemperature = 0.0f;
    EXPECT_EQ(run(3), -1);
    EXPECT_TRUE(HoldsMessage(m_list, 98));
}

TEST_F(StartStateTest, SlopedSegmentAdvancesByItsLength)
{
    // A 5 m segment rising 3 m runs 4 m sideways (3-4-5 triangle); a vertical one not at all.
    m_state->floorCount = 2;
    m_state->CondottoFumi[0].length = 5.0f;
    m_state->CondottoFumi[0].height = 3.0f;
    m_state->CondottoFumi[1].length = 2.5f;
    m_state->CondottoFumi[1].height = 2.5f;
    ASSERT_GE(run(0), 0);
    EXPECT_NEAR(m_state->CondottoFumi[1].horizontalPosition, 4.0f, 1e-5f);
    EXPECT_NEAR(m_state->CondottoFumi[1].heightPosition, 3.0f, 1e-6f);
    EXPECT_NEAR(m_state->CondottoFumi[2].horizontalPosition, 4.0f, 1e-5f);
    EXPECT_NEAR(m_state->CondottoFumi[2].heightPosition, 5.5f, 1e-6f);
}

TEST_F(StartStateTest, DraughtDiverterDilutesTheFlueGas)
{
    // Type 4 appliance with a draught diverter (opening 0.01 m2, zeta 1) at 10 Pa: with
    // R1 = 0.01 / (2 rho_L), R2 = 1 / (2 rho_L 1e-4), rho_L = 1.168855, the dilution air solves
    // 10 = R1 (q + 0.01)^2 + R2 q^2: q = 0.0483498 kg/s. Mixed with 0.01 kg/s of flue gas at
    // 450 K (c_p 1096.04) the air at 288.15 K (c_p 1011.20) gives the enthalpy balance
    // (1096.04 * 0.01 * 450 + 1011.20 * 0.0483498 * 288.15) / (10.9604 + 48.8913) = 317.79 K.
    m_state->generatorCount[1] = 1;
    GeneratorRecord& gen = m_state->generators[1][1];
    gen.category = 4;
    gen.zinttir = 1.0f;
    gen.airDraft = 0.01f;
    ASSERT_GE(run(0), 0);
    const DuctRecord& pipe = m_state->CanaleFumo[1][1];
    EXPECT_NEAR(pipe.m, 0.01f + 0.0483498f, 1e-6f);
    EXPECT_NEAR(pipe.ti, 317.79f, 0.02f);
    EXPECT_NEAR(pipe.meanTemperature, pipe.ti, 1e-4f);
    EXPECT_LT(pipe.fv[2], kFlueGas[2]);
}

TEST_F(StartStateTest, AFullFloorOfElevenGeneratorsStaysInsideItsArrays)
{
    CalcState& s = *m_state;
    s.generatorCount[1] = kMaxGenerators;
    for (int g = 1; g <= kMaxGenerators; ++g) {
        s.generators[1][g] = s.generators[1][1];
        s.LoadState(kMethodEN13384_1, 0, 1, g) = 2;
    }
    ASSERT_GE(run(0), 0);
    EXPECT_NEAR(s.CollettoreFumo[1][kMaxGenerators].m, 0.01f, 1e-7f);
    EXPECT_NEAR(s.CollettoreFumo[1][1].m, 0.11f, 1e-6f);
}

TEST_F(StartStateTest, ACaseOutsideTheTableFails)
{
    EXPECT_EQ(run(kMaxCases), -1);
    EXPECT_EQ(run(-1), -1);
}

TEST(ClearRecords, KeepLimitsAndShaftFields)
{
    DuctRecord d;
    d.innerShape = 1;
    d.innerArea = 0.03f;
    d.m = 0.2f;
    d.tu = 400.0f;
    d.elementKind = 3;
    d.pressureLimit = 200.0f;
    d.temperatureLimit = 573.15f;
    d.shaftId = 7;
    d.wallTemperatures.fill(293.15f);
    FlowSafety(d) = 1.5f;
    ClearSegmentResult(d);
    EXPECT_EQ(d.innerShape, 0);
    EXPECT_EQ(d.innerArea, 0.0f);
    EXPECT_EQ(d.m, 0.0f);
    EXPECT_EQ(d.tu, 0.0f);
    EXPECT_EQ(d.elementKind, 0);
    EXPECT_EQ(FlowSafety(d), 0.0f);
    EXPECT_EQ(d.pressureLimit, 200.0f);
    EXPECT_EQ(d.temperatureLimit, 573.15f);
    EXPECT_EQ(d.shaftId, 7);
    EXPECT_EQ(d.wallTemperatures[9], 293.15f);

    GeneratorRecord g;
    g.usefulPower = {0.0f, 10.0f, 20.0f};
    g.zinttir = 1.0f;
    g.B[1] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    g.yValue = {1.0f, 2.0f, 3.0f};
    ClearNodeRecord(g);
    EXPECT_EQ(g.name, std::string(30, ' '));
    EXPECT_EQ(g.usefulPower[2], 0.0f);
    EXPECT_EQ(g.zinttir, 0.0f);
    EXPECT_EQ(g.B[1][4], 5.0f);
    EXPECT_EQ(g.yValue[2], 3.0f);
}

} // namespace

}  // namespace physics_start_state_test
