#include "solver/inputs/ResultLog.h"

#include "solver/LogCapture.h"

#include <cstdio>
#include <limits>
#include <string>

namespace
{

using namespace dravix;

TEST(ResultLog, NoFloorsLogsTheHeadingOnly)
{
    solvertest::LogCapture log;
    auto state = std::make_unique<CalcState>();
    LogResult(*state, 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "\tINFO - ExecuteSolver, LogResult CASO N. 1 ------------------------------");
}

TEST(ResultLog, WalksFloorsAndGeneratorsWith26LinesPerElement)
{
    solvertest::LogCapture log;
    auto state = std::make_unique<CalcState>();
    state->floorCount = 2;
    state->generatorCount[1] = 2;
    state->generatorCount[2] = 1;
    LogResult(*state, 3);
    const auto lines = log.lines();
    // Heading, then per floor 2 elements and per generator 3 elements, each a heading and 26 rows.
    const size_t elements = 2 * 2 + 3 * 3;
    ASSERT_EQ(lines.size(), 1 + elements * 27);
    EXPECT_EQ(lines[0], "\tINFO - ExecuteSolver, LogResult CASO N. 4 ------------------------------");
    EXPECT_EQ(lines[1], "\t\tCondotto Fumi Piano:1 ------------------------------");
    EXPECT_EQ(lines[28], "\t\tCondotto Fumi Secondario Piano:1 ------------------------------");
    EXPECT_EQ(lines[55], "\t\tCanale Fumo Piano:1 - Generatore:1 ------------------------------");
    EXPECT_EQ(lines[109], "\t\tCollettore Fumo Piano:1 - Generatore:1 --------------------------");
    EXPECT_EQ(solvertest::CountLinesStartingWith(lines, "\t\tCanale Aria Piano:2 - Generatore:1 "), 1);
    EXPECT_EQ(solvertest::CountLinesStartingWith(lines, "\t\tCanale Aria Piano:2 - Generatore:2"), 0);
}

TEST(ResultLog, DuctRecordRowsConvertUnitsAndFractions)
{
    solvertest::LogCapture log;
    DuctRecord r;
    r.m = 0.01f;                      // 36 kg/h
    r.meanTemperature = 373.15f;      // 100 degrees Celsius
    r.outerWallTemperature = 293.15f; // 20 degrees Celsius
    r.fv = {0.09f, 0.04f, 0.1f, 0.77f};
    r.dynamicViscosity = 0.0000215f;
    r.junctionClass = 2;
    LogDuctRecord(r);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "\t\tPortata massica  [kg/h] : 36.00");
    EXPECT_EQ(lines[1], "\t\tVeloci\xE0 media    [m/s]  : 0.00");
    EXPECT_EQ(lines[3], "\t\tTemp. fumi media [\xB0"
                        "C]   : 100.00");
    EXPECT_EQ(lines[7], "\t\tViscosit\xE0 din.   [Pa*s] : 0.000022");
    EXPECT_EQ(lines[16], "\t\tCO2 Fumi secchi  [%]    : 10.00");
    EXPECT_EQ(lines[17], "\t\tCO2              [%]    : 9.00");
    EXPECT_EQ(lines[20], "\t\tN2               [%]    : 77.00");
    EXPECT_EQ(lines[21], "\t\tTemp.Max Pare.Ext[\xB0"
                         "C]   : 20.00");
    EXPECT_EQ(lines[25], "\t\tTipo di Raccordo []     : 2");
}

// Numbers of any size and sign, and the values that are no number, are written as printf writes
// them with the row's decimals.
TEST(ResultLog, DuctRecordRowsOfAnyNumberAreWrittenAsPrintfWritesThem)
{
    const auto printed = [](const char* label, float value, int decimals) {
        char text[256];
        std::snprintf(text, sizeof text, "%s%.*f", label, decimals, static_cast<double>(value));
        return std::string(text);
    };
    solvertest::LogCapture log;
    DuctRecord r;
    r.pressure = -12.345f;
    r.reynolds = 3.0e38f;
    r.nusselt = std::numeric_limits<float>::infinity();
    r.frictionFactor = std::numeric_limits<float>::quiet_NaN();
    r.smoothFrictionFactor = -std::numeric_limits<float>::infinity();
    r.dynamicViscosity = 1.0e-12f;
    LogDuctRecord(r);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[2], printed("\t\tPressione Pri    [Pa]   : ", r.pressure, 2));
    EXPECT_EQ(lines[7], printed("\t\tViscosit\xE0 din.   [Pa*s] : ", r.dynamicViscosity, 6));
    EXPECT_EQ(lines[8], printed("\t\tNum. di Reynolds []     : ", r.reynolds, 2));
    EXPECT_EQ(lines[9], printed("\t\tNum. di Nusselt  []     : ", r.nusselt, 2));
    EXPECT_EQ(lines[10], printed("\t\tFattore attrito  []     : ", r.frictionFactor, 3));
    EXPECT_EQ(lines[11], printed("\t\tFatt.Attr.T.Lis. []     : ", r.smoothFrictionFactor, 3));
}

} // namespace
