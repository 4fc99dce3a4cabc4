// The solar solver's result table read into variables: the worked example of the reader's
// documentation from a fixture, then the layout and derived-value rules from small tables.

#include "TestSupport.h"

#include "core/Strings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace result_table_test {

namespace
{

using Expected = std::vector<std::pair<std::wstring, std::wstring>>;

// A name that was never set gives the text "<missing>", which no expected value here equals, so an
// absent variable fails the comparison and can't pass as "0" or as empty text.
std::wstring valueOf(const Vars& vars, const std::wstring& name)
{
    const int i = vars.IndexOf(name);
    return i < 0 ? L"<missing>" : vars.values[i];
}

// Yearly, scale 10: rows Q (100, 12, 15) and QSMx (120, 10, 20).
TEST(ResultTableTest, WorkedExampleGivesScaledRowsDifferencesAndMonthlySums)
{
    Vars vars;
    vars.Set(L"stale", L"1");
    ASSERT_TRUE(vars.LoadResultTable(Utf8ToWide(TOVRA_FIXTURES_DIR "/core/result_table_worked_example.out"), 10, true));
    // The scaled rows are QSMx divided by 10: 120, 10 and 20 give 12, 1 and 2. Qe is QSMx less Q,
    // column by column and not below zero: A is 10 - 12, so 0, and B is 20 - 15 = 5. QeY is then 0
    // + 5. The names that end the list have no row in the table and still exist, as 0.
    const Expected expected = {
        {L"QY", L"100"},   {L"QA", L"12"},     {L"QB", L"15"},    {L"QSMxY", L"120"}, {L"QSMxA", L"10"},
        {L"QSMxB", L"20"}, {L"QSMxRY", L"12"}, {L"QSMxRA", L"1"}, {L"QSMxRB", L"2"},  {L"QeA", L"0"},
        {L"QeB", L"5"},    {L"QeY", L"5"}, // year column 20, replaced by the months' sum
        {L"QeacsY", L"0"}, {L"QerisY", L"0"},  {L"QepscY", L"0"}, {L"IbMax", L"0"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(valueOf(vars, name), value) << WideToUtf8(name);
    EXPECT_FALSE(vars.Contains(L"stale")) << "the set is emptied first";
}

// A failed load must return before it empties the set, unlike a successful one, which drops what
// was there.
TEST(ResultTableTest, UnreadableFileLeavesTheSetUnchanged)
{
    testsupport::TempAppFolder app;
    Vars vars;
    vars.Set(L"keep", L"1");
    EXPECT_FALSE(vars.LoadResultTable(app.folder() + L"missing.out", 1, true));
    // Stops the test here on a wrong count, since reading values[0] of an emptied set would be out
    // of bounds.
    ASSERT_EQ(vars.Count(), 1);
    EXPECT_EQ(vars.values[0], L"1");
}

struct TableCase {
    const char* name;
    std::string table;
    // Divisor of the scaled rows; 0 means that none are made.
    float scale;
    // When true, the first number of a row takes the suffix Y and the next ones A, B and so on;
    // when false, the first is already A.
    bool yearly;
    // Compared as text, so the number of digits written counts too.
    Expected present;                 // name -> value
    std::vector<std::wstring> absent; // names that must not exist
};

class ResultTableCaseTest : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(ResultTableCaseTest, ReadsAsDocumented)
{
    const TableCase& c = GetParam();
    testsupport::TempAppFolder app;
    app.write("table.out", c.table);
    Vars vars;
    ASSERT_TRUE(vars.LoadResultTable(app.folder() + L"table.out", c.scale, c.yearly));
    for (const auto& [name, value] : c.present)
        EXPECT_EQ(valueOf(vars, name), value) << WideToUtf8(name);
    for (const std::wstring& name : c.absent)
        EXPECT_FALSE(vars.Contains(name)) << WideToUtf8(name);
}

// Worked numbers: 20 - 50 is below zero, so QeacsA is 0; 45 - 30 gives QeA 15; 780000 / 2 gives
// QsRY 390000. Of the 24 values 0 to 23, the twenty-second is 21 and lands in QV, so QW and QX
// don't exist. Text that is no number is kept as it stands in QSxY and counts as 0 only when
// scaled.
const TableCase kTableCases[] = {
    {"LfOnlyLineEndsReadLikeCrLf",
     "Q 100 12\nR 1 2\n\n",
     0,
     true,
     {{L"QY", L"100"}, {L"QA", L"12"}, {L"RY", L"1"}, {L"RA", L"2"}},
     {}},
    {"RunsOfBlanksMakeNoEmptyColumn", "  Q  100   12 \r\n", 0, true, {{L"QY", L"100"}, {L"QA", L"12"}}, {L"QB"}},
    {"TabsArePartOfAField", "Q 1\t2 3\r\n", 0, true, {{L"QY", L"1\t2"}, {L"QA", L"3"}}, {}},
    {"NotYearlyStartsAtColumnA",
     "Qe 4 6\r\n",
     0,
     false,
     {{L"QeA", L"4"}, {L"QeB", L"6"}, {L"QeY", L"10"}, {L"QeacsY", L"0"}, {L"IbMax", L"0"}},
     {}},
    {"IbRowsOnlyGiveTheirLargestValue",
     "Ib-1 3 7\r\nIb-2 5\r\n",
     0,
     true,
     {{L"IbMax", L"7"}},
     {L"Ib-1Y", L"Ib-1A", L"Ib-2Y"}},
    {"ScaleZeroGivesNoScaledRows",
     "QSMx 120 10\r\n",
     0,
     true,
     {{L"QSMxY", L"120"}, {L"QeA", L"10"}},
     {L"QSMxRY", L"QSMxRA"}},
    {"DifferenceBelowItsSubtrahendIsZero",
     "Qacs 1 50\r\nQSacsMx 1 20\r\n",
     0,
     true,
     {{L"QeacsA", L"0"}, {L"QeacsY", L"0"}},
     {}},
    {"QsMaxSubtractsQp", "Qp 0 30\r\nQsMax 0 45\r\n", 0, true, {{L"QeA", L"15"}, {L"QeY", L"15"}}, {}},
    // 780000 / 0.78 * factor / 1e6 = factor
    {"QsRowGivesTheFuelFigures",
     "Qs 780000\r\n",
     2,
     true,
     {{L"MetanoY", L"0.0549"},
      {L"GasolioY", L"0.0791"},
      {L"GPLY", L"0.0637"},
      {L"ElettrY", L"0.13"},
      {L"QsRY", L"390000"}},
     {}},
    {"MalformedNumberReadsAsZero", "QSx abc\r\n", 4, true, {{L"QSxY", L"abc"}, {L"QSxRY", L"0"}}, {}},
    {"ValuesAfterTheTwentySecondAreIgnored",
     "Q 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23\r\n",
     0,
     false,
     {{L"QA", L"0"}, {L"QV", L"21"}},
     {L"QW", L"QX"}},
    {"ARowNameAloneGivesNothing", "Lonely\r\n", 0, true, {}, {L"LonelyY", L"LonelyA"}},
};

// Each case's name becomes part of its test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ResultTableCaseTest, ::testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace result_table_test
