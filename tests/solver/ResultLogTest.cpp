#include "solver/inputs/ResultLog.h"

#include "solver/LogCapture.h"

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

} // namespace
