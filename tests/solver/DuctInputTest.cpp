// Reading duct elements: junction classes, section shapes, fittings, limits and warnings.

#include "solver/inputs/DuctInput.h"

#include "solver/LogCapture.h"
#include "solver/api/VarsAccess.h"

#include <string>

namespace
{

using namespace dravix;
using solvertest::CountLinesStartingWith;
using solvertest::HasLine;

// Checks how text variables become a DuctRecord: ReadDuct looks up each name, converts and derives
// the fields, and logs a warning when a variable is missing or invalid. Most tests start from
// completePipe, change a few variables and compare the record and the captured log. ReadDuct also
// writes defaults back into the Vars it is given, so a second read of the same object behaves
// differently from the first. The smaller suites check the helpers for junction classes, shape
// codes and secondary names directly.
struct AngleRow {
    const char* name;
    const wchar_t* angle;
    int junctionClass;
};

class JunctionAngle : public ::testing::TestWithParam<AngleRow>
{
};

TEST_P(JunctionAngle, ClassOfTheSmallerOfAngleAndSupplement)
{
    EXPECT_EQ(JunctionAngleClass(GetParam().angle), GetParam().junctionClass);
}

// The class rises with the smaller angle, and the bounds belong to the lower class: 150 leaves 30,
// still class 1, and 135 leaves 45, still class 2, while 90 gives class 3. Empty or non-numeric
// text ends in class 0, as an angle of zero does.
const AngleRow kAngles[] = {
    {"RightAngleIsClass3", L"90", 3},
    {"A135IsClass2BecauseM45IsNotAbove45", L"135", 2},
    {"A150IsClass1BecauseM30IsNotAbove30", L"150", 1},
    {"A45IsClass2", L"45", 2},
    {"A10IsClass1", L"10", 1},
    {"ZeroIsClass0", L"0", 0},
    {"StraightIsClass0", L"180", 0},
    {"EmptyIsClass0", L"", 0},
    {"NotANumberIsClass0", L"abc", 0},
};

INSTANTIATE_TEST_SUITE_P(Angles, JunctionAngle, ::testing::ValuesIn(kAngles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeCodes, ExactUpperCaseNamesOnly)
{
    EXPECT_EQ(ShapeCode(L"CIRC"), kShapeCircular);
    EXPECT_EQ(ShapeCode(L"RECT"), kShapeRectangular);
    EXPECT_EQ(ShapeCode(L"GENERIC"), kShapeGeneric);
    // 0 stands for a name that is not recognised; ReadDuct then falls back to a circular section
    // and warns.
    EXPECT_EQ(ShapeCode(L"circ"), 0);
    EXPECT_EQ(ShapeCode(L"CIRC "), 0);
}

// A complete circular pipe: every variable ReadDuct asks for is present.
Vars completePipe()
{
    Vars v;
    // The offset coefficients and the view are left out, which causes no warning while
    // ENABLE_SPOST is 0. COEFF_C3 is 1 with a quantity of 0, so it must add nothing to the loss
    // sum.
    for (const auto& [name, value] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"ALTEZZA", L"0.5"},        {L"SVILUPPO", L"1.5"},
             {L"ESPOSIZIONE", L"0.25"},   {L"RACCORDO_ANGLE", L"90"},
             {L"ENABLE_SPOST", L"0"},     {L"COEFF_C0", L"0.3"},
             {L"QTYELEM_C0", L"2"},       {L"COEFF_C1", L"0.5"},
             {L"QTYELEM_C1", L"1"},       {L"COEFF_C2", L"0"},
             {L"QTYELEM_C2", L"0"},       {L"COEFF_C3", L"1"},
             {L"QTYELEM_C3", L"0"},       {L"RT", L"0.12"},
             {L"SHAPE_INT", L"CIRC"},     {L"DIAM_INT", L"0.08"},
             {L"RUGOSITY_INT", L"0.001"}, {L"SHAPE_EXT", L"CIRC"},
             {L"DIAM_EXT", L"0.13"},      {L"RUGOSITY_EXT", L"0.002"},
             {L"PRESS_LIMIT", L"6000"},   {L"TEMP_LIMIT", L"0"}})
        vars::Set(v, name, value);
    return v;
}

class ReadDuctTest : public ::testing::Test
{
  protected:
    // A cap of 0 means no pressure cap, and an empty prefix reads the plain names.
    int read(Vars& v, float cap = 0.0f, const std::wstring& prefix = L"")
    {
        // The position text already carries the "iPiano/iGen:" label and ReadDuct puts its own in
        // front, so the expected warnings show it twice. The nullptr means the duct has no shaft.
        return ReadDuct(v, m_record, cap, L"(AllocSolver) : pVarsCdf", L"iPiano/iGen:1/1", nullptr, prefix);
    }
    std::vector<std::string> lines() const { return m_log.lines(); }
    DuctRecord m_record;
    solvertest::LogCapture m_log;
};

TEST_F(ReadDuctTest, CompletePipeReadsWithoutWarnings)
{
    Vars v = completePipe();
    ASSERT_EQ(read(v), 1);
    EXPECT_NEAR(m_record.height, 0.5f, 1e-6);
    EXPECT_NEAR(m_record.length, 1.5f, 1e-6);
    // The share 0.25 is stored as a percentage.
    EXPECT_NEAR(m_record.exposure, 25.0f, 1e-5);
    EXPECT_EQ(m_record.junctionClass, 3);
    // Each coefficient is multiplied by its quantity: 0.3 * 2 + 0.5 * 1 + 0 * 0 + 1 * 0 = 1.1.
    EXPECT_NEAR(m_record.localLossSum, 0.3f * 2 + 0.5f * 1, 1e-6);
    EXPECT_NEAR(m_record.wallResistance, 0.12f, 1e-6);
    EXPECT_EQ(m_record.innerShape, kShapeCircular);
    EXPECT_NEAR(m_record.innerRadius, 0.04f, 1e-7);
    EXPECT_NEAR(m_record.innerCharacteristicSize, 0.08f, 1e-7);
    EXPECT_NEAR(m_record.outerRadius, 0.065f, 1e-7);
    EXPECT_NEAR(m_record.innerRoughness, 0.001f, 1e-7);
    EXPECT_NEAR(m_record.outerRoughness, 0.002f, 1e-7);
    EXPECT_NEAR(m_record.pressureLimit, 6000.0f, 1e-3);
    // A TEMP_LIMIT of 0 is replaced by this default instead of being kept as a limit of zero.
    EXPECT_NEAR(m_record.temperatureLimit, 973.15f, 1e-3);
    // No shaft: the shaft fields take their no-shaft values.
    EXPECT_NEAR(m_record.shaftTemperatureLimit, 293.15f, 1e-4);
    for (float t : m_record.wallTemperatures)
        EXPECT_NEAR(t, 293.15f, 1e-4);
    EXPECT_TRUE(lines().empty());
}

TEST_F(ReadDuctTest, MissingVariableWarnsWithItsNameAndIsStoredBack)
{
    Vars v = completePipe();
    v.Remove(L"ALTEZZA");
    ASSERT_EQ(read(v), 1);
    EXPECT_EQ(m_record.height, 0.0f);
    EXPECT_TRUE(HasLine(lines(), "\tWARNING (AllocSolver) : pVarsCdf <ALTEZZA> not found iPiano/iGen:iPiano/iGen:1/1"));
    // The default is stored as text with six decimals, which is why the next read finds the
    // variable.
    EXPECT_EQ(vars::Peek(v, L"ALTEZZA"), L"0.000000");
    // A second read finds the stored default: one warning only.
    ASSERT_EQ(read(v), 1);
    EXPECT_EQ(CountLinesStartingWith(lines(), "\tWARNING"), 1);
}

TEST_F(ReadDuctTest, PrefixedNamesWarnUnderTheirPlainNameAndPositionIsTakenUnprefixed)
{
    Vars v = completePipe();
    // Renaming in place leaves no plain names behind, so a lookup that ignored the prefix would
    // miss its variable and warn.
    for (size_t i = 0; i < v.names.size(); ++i)
        v.names[i] = L"SEC_" + v.names[i];
    vars::Set(v, L"SEC_ENABLE_SPOST", L"1");
    vars::Set(v, L"SEC_CURVA_SPOST_COEFF", L"0.4");
    vars::Set(v, L"SEC_CURVA_SPOST1_COEFF", L"0.7");
    // The view keeps its plain name even when all other variables are read with the prefix.
    vars::Set(v, L"CONF_POSIZIONE", L"VIEW2");
    ASSERT_EQ(read(v, 0.0f, L"SEC_"), 1);
    // The offsets replace the sum of coefficients and quantities: 2 * 0.4 + 0.7 = 1.5, without the
    // 1.1 that the pipe's own fittings would give.
    EXPECT_NEAR(m_record.localLossSum, 2 * 0.4f + 0.7f, 1e-6);
    EXPECT_NEAR(m_record.innerRadius, 0.04f, 1e-7);
    EXPECT_TRUE(lines().empty());
}

struct FittingRow {
    const char* name;
    // A null pointer leaves CONF_POSIZIONE unset, which is not the same as setting it to an empty
    // text.
    const wchar_t* view;
    float sum;
};

class OffsetFittings : public ::testing::TestWithParam<FittingRow>
{
};

TEST_P(OffsetFittings, AddTheOffsetsOfTheView)
{
    solvertest::LogCapture log;
    Vars v = completePipe();
    vars::Set(v, L"ENABLE_SPOST", L"1");
    vars::Set(v, L"CURVA_SPOST_COEFF", L"0.4");
    vars::Set(v, L"CURVA_SPOST1_COEFF", L"0.7");
    vars::Set(v, L"CURVA_SPOST2_COEFF", L"0.9");
    if (GetParam().view)
        vars::Set(v, L"CONF_POSIZIONE", GetParam().view);
    DuctRecord r;
    ReadDuct(v, r, 0.0f, L"k", L"p", nullptr, L"");
    EXPECT_NEAR(r.localLossSum, GetParam().sum, 1e-6);
}

// Twice the first coefficient is the base, 2 * 0.4 = 0.8. VIEW2 adds 0.7 to reach 1.5, and VIEW3
// adds 0.9 more to reach 2.4. The view name is matched with its case.
const FittingRow kFittings[] = {
    {"NoViewKeepsTwiceTheOffset", nullptr, 0.8f},
    {"View2AddsTheFirstOffset", L"VIEW2", 1.5f},
    {"View3AddsBothOffsets", L"VIEW3", 2.4f},
    {"LowerCaseView2AddsNothing", L"view2", 0.8f},
};

INSTANTIATE_TEST_SUITE_P(Views, OffsetFittings, ::testing::ValuesIn(kFittings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadDuctTest, LowerCaseShapeIsReadAsCircularWithAWarning)
{
    Vars v = completePipe();
    vars::Set(v, L"SHAPE_INT", L"circ");
    ASSERT_EQ(read(v), 1);
    EXPECT_EQ(m_record.innerShape, kShapeCircular);
    // The fallback also reads DIAM_INT, so the radius is half of 0.08 as for a valid circular
    // section.
    EXPECT_NEAR(m_record.innerRadius, 0.04f, 1e-7);
    EXPECT_TRUE(
        HasLine(lines(), "\tWARNING (AllocSolver) : pVarsCdf <SHAPE_INT> not valid iPiano/iGen:iPiano/iGen:1/1"));
}

TEST_F(ReadDuctTest, RectangularAndGenericSections)
{
    Vars v = completePipe();
    vars::Set(v, L"SHAPE_INT", L"RECT");
    vars::Set(v, L"A_INT", L"0.2");
    vars::Set(v, L"B_INT", L"0.3");
    vars::Set(v, L"RADIUS_INT", L"0.02");
    vars::Set(v, L"SHAPE_EXT", L"GENERIC");
    vars::Set(v, L"DIAM_H_EXT", L"0.35");
    vars::Set(v, L"AREA_EXT", L"0.11");
    ASSERT_EQ(read(v), 1);
    EXPECT_EQ(m_record.innerShape, kShapeRectangular);
    EXPECT_NEAR(m_record.innerSideA, 0.2f, 1e-7);
    EXPECT_NEAR(m_record.innerSideB, 0.3f, 1e-7);
    // For a rectangle the radius comes from RADIUS_INT, halved from 0.02. DIAM_INT is still
    // present and would have given 0.04.
    EXPECT_NEAR(m_record.innerRadius, 0.01f, 1e-7);
    EXPECT_NEAR(m_record.innerCharacteristicSize, 0.2f, 1e-7);
    EXPECT_NEAR(m_record.innerShapeFactor, 1.1f, 1e-7);
    EXPECT_EQ(m_record.outerShape, kShapeGeneric);
    EXPECT_NEAR(m_record.outerHydraulicDiameter, 0.35f, 1e-7);
    EXPECT_NEAR(m_record.outerArea, 0.11f, 1e-7);
    // A generic section takes its hydraulic diameter as the characteristic size; the DIAM_EXT of
    // 0.13 left in the variables plays no part.
    EXPECT_NEAR(m_record.outerCharacteristicSize, 0.35f, 1e-7);
}

struct LimitRow {
    const char* name;
    float cap;
    const wchar_t* pressure;
    const wchar_t* temperature;
    float pressureLimit;
    float temperatureLimit;
};

class DuctLimits : public ::testing::TestWithParam<LimitRow>
{
};

TEST_P(DuctLimits, CapAndDefault)
{
    solvertest::LogCapture log;
    const LimitRow& row = GetParam();
    Vars v = completePipe();
    vars::Set(v, L"PRESS_LIMIT", row.pressure);
    vars::Set(v, L"TEMP_LIMIT", row.temperature);
    DuctRecord r;
    ReadDuct(v, r, row.cap, L"k", L"p", nullptr, L"");
    EXPECT_NEAR(r.pressureLimit, row.pressureLimit, 1e-3);
    EXPECT_NEAR(r.temperatureLimit, row.temperatureLimit, 1e-3);
}

// The cap only lowers: with 5000, a limit of 6000 becomes 5000 and 4000 stays. For the
// temperature, zero alone triggers the default, so -5 is kept as given.
const LimitRow kLimits[] = {
    {"PressureAboveTheCapIsCapped", 5000.0f, L"6000", L"500", 5000.0f, 500.0f},
    {"PressureBelowTheCapStays", 5000.0f, L"4000", L"500", 4000.0f, 500.0f},
    {"NoCapCapsNothing", 0.0f, L"6000", L"500", 6000.0f, 500.0f},
    {"TemperatureLimitZeroMeans973", 0.0f, L"10", L"0", 10.0f, 973.15f},
    {"NegativeTemperatureLimitStays", 0.0f, L"10", L"-5", 10.0f, -5.0f},
};

INSTANTIATE_TEST_SUITE_P(Limits, DuctLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecondaryNames, SecVariablesReplaceTheirPlainNames)
{
    Vars v;
    vars::Set(v, L"DIAM_INT", L"0.2");
    vars::Set(v, L"SEC_DIAM_INT", L"0.3");
    vars::Set(v, L"SEC_NEW", L"1");
    vars::Set(v, L"sec_DIAM_EXT", L"9");
    // The result is a separate copy in which SEC_DIAM_INT overrides the existing DIAM_INT, and
    // SEC_NEW creates NEW although no plain variable of that name existed.
    const Vars copy = WithSecondaryNames(v);
    EXPECT_EQ(vars::Peek(copy, L"DIAM_INT"), L"0.3");
    EXPECT_EQ(vars::Peek(copy, L"NEW"), L"1");
    EXPECT_EQ(vars::Peek(copy, L"DIAM_EXT"), L""); // the prefix is compared exactly
    EXPECT_EQ(vars::Peek(v, L"DIAM_INT"), L"0.2"); // the original is untouched
}

} // namespace
