// The colours of the summary's rows in every discipline: a failed case in the error colour, a case
// passed with warnings in the warning colour, a passed case in the colour of a pass, each over the
// whole row and with its own picture, never one in the colour of another.

#include "ResultsTestSupport.h"

// The file's own names, apart from the other tests compiled with it in one unit.
namespace verdict_colours_test
{

using namespace resultstest;
using results::CalcResultModel;

struct DisciplineRow {
    const char* name;
    const wchar_t* type;
    int moduleBit;
    Fields passed; // the results of a case its discipline's checks pass
};

// A row's name in the test's messages.
void PrintTo(const DisciplineRow& row, std::ostream* os)
{
    *os << row.name;
}

class VerdictColours : public ResultsFixture, public ::testing::WithParamInterface<DisciplineRow>
{
  protected:
    VerdictColours() : ResultsFixture(GetParam().type) {}
};

TEST_P(VerdictColours, PaintAFailedRowInTheErrorColourAndAWarnedOneInTheWarningColour)
{
    const DisciplineRow& d = GetParam();
    Fields warned = d.passed, failed = d.passed;
    warned.push_back({L"CALC_DRIVER_WARNINGS", L"the store is small for the load"});
    failed.push_back({L"CALC_DRIVER_ERROR", L"the engine stopped"});
    result(0, 0, d.passed);
    result(1, 0, warned);
    result(2, 0, failed);
    CalcResultModel& m = model(d.moduleBit);
    ASSERT_NE(m.colours.invalid, m.colours.warning);
    ASSERT_NE(m.colours.invalid, m.colours.valid);
    ASSERT_NE(m.colours.warning, m.colours.valid);
    m.FillSummary();
    const GridTable& t = summary.Table();
    ASSERT_GE(t.ColCount(), 2);
    const struct {
        int row;
        const wchar_t* picture;
        GridColour colour;
        const char* what;
    } rows[] = {{1, results::kTickPicture, m.colours.valid, "passed"},
                {2, results::kWarningPicture, m.colours.warning, "passed with warnings"},
                {3, results::kCrossPicture, m.colours.invalid, "failed"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(t.Text(r.row, 2), std::wstring(r.picture));
        for (int c = 1; c <= t.ColCount(); ++c)
            EXPECT_EQ(t.Style(r.row, c).background, r.colour) << "column " << c;
    }
}

const DisciplineRow kDisciplines[] = {
    {"FlueSystem", L"pyr-x", 2048, {{L"VER_GLOBALE", L"SI"}}},
    {"Simulation", L"sim", 128, {{L"Status", L"1"}, {L"T1", L"21.5"}}},
    {"EquationPlant", L"equation", 128, {{L"Status", L"1"}, {L"EnRichTotAA", L"1250"}}},
    {"AirDuct", L"veltar", 256, {{L"RISC_PressPs", L"12"}, {L"RISC_VelocIn", L"3.5"}}},
    {"Solar", L"solar", 512, {{L"FPrimRinnacsY", L"0.7"}, {L"QpY", L"3600000"}}},
};

INSTANTIATE_TEST_SUITE_P(Disciplines, VerdictColours, ::testing::ValuesIn(kDisciplines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace verdict_colours_test
