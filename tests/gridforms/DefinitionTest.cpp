// Reading grid definition files: structure, cell positions, types, looks, copies and the reports
// a broken file gives.

#include "FormTestSupport.h"

#include <array>
#include <cfloat>

using namespace formtest;

namespace
{

struct PositionCase {
    const char* name;
    const char* row;
    const char* col;
    bool loads;
    GridRange range;
};

class CellPosition : public FormTest, public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P(CellPosition, CoversTheRangeOrFailsTheFile)
{
    const PositionCase& c = GetParam();
    const std::string body =
        std::string("<rows/><columns/><cells><cell id=\"A\" row=\"") + c.row + "\" col=\"" + c.col + "\"/></cells>";
    ASSERT_EQ(load(Definition(12, 4, body)), c.loads);
    if (!c.loads) {
        ASSERT_EQ(folder.messages().size(), 1u);
        EXPECT_NE(folder.messages()[0].find(L"cell 1 is wrong"), std::wstring::npos);
        EXPECT_EQ(grid.FindCell(L"A"), nullptr);
        return;
    }
    const GridCell* a = grid.FindCell(L"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CGridWnd::RangeOf(*a), c.range);
}

const PositionCase kPositions[] = {
    {"OneRowThreeColumns", "2", "1,3", true, {2, 1, 2, 3}},
    {"ReversedRowsFail", "3,2", "1", false, {}},
    {"LeadingZeroIsDecimal", "010", "1", true, {10, 1, 10, 1}},
    {"BlankColumnIsColumnZero", "1", "  ", true, {1, 0, 1, 0}},
    {"EmptyColumnIsColumnZero", "1", "", true, {1, 0, 1, 0}},
    {"LetterFails", "1", "x", false, {}},
    {"BeyondRowCountFails", "13", "1", false, {}},
    {"BeyondColCountFails", "1", "2,5", false, {}},
    {"NegativeFails", "-1", "1", false, {}},
    {"BlanksAroundTheComma", " 4,6", "2", true, {4, 2, 6, 2}},
};
INSTANTIATE_TEST_SUITE_P(Rows, CellPosition, ::testing::ValuesIn(kPositions),
                         [](const auto& info) { return std::string(info.param.name); });

class Definitions : public FormTest
{
};

TEST_F(Definitions, AnyRootNameButTheGridMustBeItsChild)
{
    EXPECT_TRUE(load("<anything><grid rowCount=\"1\" colCount=\"1\"><rows/><columns/><cells/></grid></anything>"));
    EXPECT_FALSE(load("<grid rowCount=\"1\" colCount=\"1\"><rows/><columns/><cells/></grid>"));
    EXPECT_FALSE(load("<f><grid rowCount=\"1\"><rows/><columns/><cells/></grid></f>"));      // no colCount
    EXPECT_FALSE(load("<f><grid rowCount=\"1\" colCount=\"1\"><rows/><cells/></grid></f>")); // no columns
}

TEST_F(Definitions, BrokenXmlIsReportedWithThePathAndNothingCrashes)
{
    const std::wstring path = folder.write("broken.xml", "<form><grid rowCount=\"2\"");
    EXPECT_FALSE(grid.LoadXml(path));
    ASSERT_FALSE(folder.messages().empty());
    EXPECT_NE(folder.messages().back().find(L"Cannot read " + path), std::wstring::npos);
    EXPECT_NE(folder.log().find("Cannot read"), std::string::npos);
    EXPECT_EQ(grid.fileName, L"");
}

TEST_F(Definitions, MissingFileIsReported)
{
    EXPECT_FALSE(grid.LoadXml(L"/nonexistent/form.xml"));
    ASSERT_EQ(folder.messages().size(), 1u);
    EXPECT_EQ(folder.messages()[0], L"Cannot read /nonexistent/form.xml");
}

TEST_F(Definitions, OversizedCountsAreRefusedBeforeAnythingIsMade)
{
    EXPECT_FALSE(load(Definition(2000000000, 3, "<rows/><columns/><cells/>")));
    EXPECT_EQ(grid.Table().RowCount(), 0);
    EXPECT_EQ(folder.messages().size(), 1u);
}

TEST_F(Definitions, CommentsAmongRowsBuildNoRecord)
{
    ASSERT_TRUE(load(Definition(3, 2, "<rows><row row=\"1\"/><!-- note --><row row=\"2\"/></rows><columns/><cells/>")));
    EXPECT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(grid.rows[1]->row, 2);
}

TEST_F(Definitions, ARowOutsideTheGridFailsWithItsNumber)
{
    EXPECT_FALSE(load(Definition(3, 2, "<rows><row row=\"1\"/><row row=\"4\"/></rows><columns/><cells/>")));
    ASSERT_EQ(folder.messages().size(), 1u);
    EXPECT_NE(folder.messages()[0].find(L"row 2 is wrong"), std::wstring::npos);
    EXPECT_EQ(grid.rows.size(), 1u); // what was read before stays
}

TEST_F(Definitions, EmptyRowTakesTheRowOfTheCellBefore)
{
    ASSERT_TRUE(load(Definition(5, 3,
                                "<rows/><columns/><cells><cell id=\"A\" row=\"4\" col=\"1\"/>"
                                "<cell id=\"B\" row=\"\" col=\"2\"/></cells>")));
    EXPECT_EQ(grid.FindCell(L"B")->top, 4);
    // A fresh grid window has no row text: the empty row is row 0.
    CGridWnd fresh;
    ASSERT_TRUE(fresh.LoadXml(folder.write("b.xml", Definition(5, 3,
                                                               "<rows/><columns/><cells><cell id=\"B\" row=\"\" "
                                                               "col=\"2\"/></cells>"))));
    EXPECT_EQ(fresh.FindCell(L"B")->top, 0);
}

TEST_F(Definitions, ChoicesGiveTheListAndTheFirstLineTheValue)
{
    ASSERT_TRUE(load(Definition(3, 2,
                                "<rows/><columns/><cells>"
                                "<cell id=\"X\" row=\"1\" col=\"1\" type=\"combobox\" text=\"x\"/>"
                                "<cell id=\"AB\" row=\"2\" col=\"1\" type=\"combobox\" choices=\"a\\nb\"/>"
                                "</cells>")));
    EXPECT_EQ(grid.FindCell(L"X")->value, L"x");
    EXPECT_EQ(style(1, 1).choiceList.value_or(L"?"), L"x");
    EXPECT_EQ(grid.FindCell(L"AB")->value, L"a");
    EXPECT_EQ(style(2, 1).choiceList.value_or(L"?"), L"a\nb");
    EXPECT_EQ(grid.Table().Text(2, 1), L"a");
    EXPECT_EQ(style(2, 1).control, CellControl::ComboBox);
}

TEST_F(Definitions, StaticCellsAreDisabledUnlessEnabledSaysOtherwise)
{
    ASSERT_TRUE(load(Definition(3, 2,
                                "<rows/><columns/><cells>"
                                "<cell row=\"1\" col=\"1\" type=\"static\" text=\"Label\"/>"
                                "<cell row=\"2\" col=\"1\" type=\"static\" text=\"L2\" enabled=\"1\"/>"
                                "</cells>")));
    EXPECT_EQ(style(1, 1).enabled, false);
    EXPECT_EQ(style(2, 1).enabled, true);
    EXPECT_EQ(grid.Table().Text(1, 1), L"Label");
}

TEST_F(Definitions, TypeNamesAreCaseSensitive)
{
    EXPECT_FALSE(
        load(Definition(3, 2, "<rows/><columns/><cells><cell row=\"1\" col=\"1\" type=\"Editbox\"/></cells>")));
    ASSERT_EQ(folder.messages().size(), 1u);
    EXPECT_NE(folder.messages()[0].find(L"cell 1 is wrong"), std::wstring::npos);
}

TEST_F(Definitions, WordsAndColoursAreExact)
{
    ASSERT_TRUE(load(Definition(4, 2,
                                "<rows/><columns/><cells>"
                                "<cell row=\"1\" col=\"1\" bold=\"True\" italic=\"true\"/>"
                                "<cell row=\"2\" col=\"1\" cellcolor=\"255,0,0\" fontcolor=\"SysColor\"/>"
                                "<cell row=\"3\" col=\"1\" cellcolor=\"SysColor\" fontcolor=\"256,1,2\"/>"
                                "</cells>")));
    ASSERT_TRUE(style(1, 1).font.has_value());
    EXPECT_FALSE(style(1, 1).font->bold);
    EXPECT_TRUE(style(1, 1).font->italic);
    EXPECT_EQ(style(2, 1).background, (GridColour{255, 0, 0}));
    EXPECT_FALSE(style(2, 1).textColour.has_value());
    EXPECT_EQ(style(3, 1).background, ButtonFaceColour());
    EXPECT_EQ(style(3, 1).textColour, (GridColour{0, 1, 2})); // only the low 8 bits count
}

TEST_F(Definitions, SpansBecomeOneCoveredCell)
{
    ASSERT_TRUE(load(Definition(4, 4,
                                "<rows/><columns/><cells><cell id=\"S\" row=\"1,2\" col=\"1,3\" text=\"t\"/>"
                                "</cells>")));
    ASSERT_EQ(grid.Table().Covered().size(), 1u);
    EXPECT_EQ(grid.Table().CoveringRange(2, 2), (GridRange{1, 1, 2, 3}));
    EXPECT_EQ(grid.FindCovering(2, 3), grid.FindCell(L"S"));
    EXPECT_EQ(grid.FindCellAt(2, 3), nullptr);
}

TEST_F(Definitions, ColumnWidthIsAPercentageOfTheWindowLessSixteen)
{
    grid.Table().windowWidth = 416;
    ASSERT_TRUE(load(Definition(2, 3, "<rows/><columns><column col=\"2\" width=\"50\"/></columns><cells/>")));
    EXPECT_EQ(grid.Table().ColWidth(2), 200); // 50 % of (416 - 16)
}

TEST_F(Definitions, FitColumnsSharesWhatTheFixedColumnsLeave)
{
    // 600 pixels, columns 0..3 shown, column 1 keeps 50 %: 300 left for the other three.
    grid.Table().windowWidth = 600;
    ASSERT_TRUE(load(Definition(2, 3, "<rows/><columns><column col=\"1\" width=\"50\"/></columns><cells/>")));
    const int fixed = grid.Table().ColWidth(1);
    grid.FitColumns(false);
    EXPECT_EQ(grid.Table().ColWidth(0), 100);
    EXPECT_EQ(grid.Table().ColWidth(2), 100);
    EXPECT_EQ(grid.Table().ColWidth(3), 100);
    EXPECT_EQ(grid.Table().ColWidth(1), fixed);
}

// A column's width is a percentage of what is left: one beyond 100 % (a damaged size file's
// 455555... included, which once overflowed the pixel count) leaves nothing to the others, which
// then show at the default width (80), one below 0 takes nothing from them.
TEST_F(Definitions, FitColumnsTakesAShareBetweenNoneAndAll)
{
    const struct {
        const char* width;
        int others;
    } cases[] = {{"25", 150}, {"250", 80}, {"455555555555555555555555555555555555555555555555555555555555", 80}, {"-40", 200}};
    for (const auto& c : cases) {
        grid.Table().windowWidth = 600;
        ASSERT_TRUE(load(Definition(2, 3, std::string("<rows/><columns><column col=\"1\" width=\"") + c.width +
                                              "\"/></columns><cells/>")));
        grid.FitColumns(false);
        for (int col : {0, 2, 3})
            EXPECT_EQ(grid.Table().ColWidth(col), c.others) << "width " << c.width << ", column " << col;
    }
}

// Rows 0..3 in 400 pixels, row 2 with a height of its own (25): that share of the height comes
// off first (400 - 25 % = 300) and the rest is split among the other shown rows.
struct FitRowsCase {
    const char* name;
    const char* rows;
    std::array<int, 4> heights;
};

class FitRows : public FormTest, public ::testing::WithParamInterface<FitRowsCase>
{
};

TEST_P(FitRows, ShareWhatTheFixedRowsLeave)
{
    grid.Table().windowHeight = 400;
    ASSERT_TRUE(load(Definition(3, 2, std::string("<rows>") + GetParam().rows + "</rows><columns/><cells/>")));
    grid.FitRows();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(grid.Table().RowHeight(row), GetParam().heights[static_cast<size_t>(row)]) << "row " << row;
}

const FitRowsCase kFitRows[] = {
    {"ThreeRowsShareThreeHundred", "<row row=\"2\" height=\"25\"/>", {100, 100, 25, 100}},
    // A hidden first row takes no share; it is sized all the same.
    {"AHiddenFirstRowTakesNoShare",
     "<row row=\"0\" visible=\"0\"/><row row=\"2\" height=\"25\"/>",
     {150, 150, 25, 150}},
};
INSTANTIATE_TEST_SUITE_P(Rows, FitRows, ::testing::ValuesIn(kFitRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Definitions, GridAttributesCarryOverToTheNextFile)
{
    grid.Table().windowWidth = 400;
    ASSERT_TRUE(load(Definition(2, 3, "<rows/><columns/><cells/>", "adjustCols=\"true\"")));
    ASSERT_TRUE(load(Definition(2, 1, "<rows/><columns/><cells/>")));
    EXPECT_EQ(grid.Table().ColWidth(1), 200); // fitted again: 400 / 2
}

TEST_F(Definitions, CopiesRenameTheBasePartOfIds)
{
    grid.replaceIds = 1;
    grid.copyNumber = 2;
    ASSERT_TRUE(load(Definition(2, 2, "<rows/><columns/><cells><cell id=\"T_1\" row=\"1\" col=\"1\"/></cells>",
                                "strBase=\"_1\" strReplace=\"_%i\"")));
    EXPECT_NE(grid.FindCell(L"T_2"), nullptr);
    EXPECT_EQ(grid.FindCell(L"T_1"), nullptr);
}

struct CopyFormatCase {
    const char* name;
    const wchar_t* format;
    int number;
    const wchar_t* expected;
};
class CopyFormat : public ::testing::TestWithParam<CopyFormatCase>
{
};
TEST_P(CopyFormat, FillsOneIntegerAndNeverRunsAsPrintf)
{
    EXPECT_EQ(FormatCopyText(GetParam().format, GetParam().number), GetParam().expected);
}
const CopyFormatCase kCopyFormats[] = {
    {"Plain", L"_%i", 2, L"_2"},
    {"D", L"#%d", 12, L"#12"},
    {"ZeroPadded", L"_%03i", 7, L"_007"},
    {"PercentSign", L"%%_%i", 3, L"%_3"},
    {"StringConversionIsNotAFormat", L"_%s", 2, L"_%s"},
    {"TwoConversionsAreNotAFormat", L"%i_%i", 2, L"%i_%i"},
    {"NoConversion", L"_copy", 2, L"_copy"},
};
INSTANTIATE_TEST_SUITE_P(Rows, CopyFormat, ::testing::ValuesIn(kCopyFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Definitions, UnknownUnitFailsTheFileWithTheDefinitionsPosition)
{
    EXPECT_FALSE(load(Definition(2, 2,
                                 "<rows/><columns/><cells><cell id=\"L\" row=\"1\" col=\"1\"/></cells>"
                                 "<definitions><id name=\"L\" grandezza=\"length\" um=\"m\"/>"
                                 "<id name=\"L\" grandezza=\"length\" um=\"furlong\"/></definitions>")));
    ASSERT_EQ(folder.messages().size(), 1u);
    EXPECT_NE(folder.messages()[0].find(L"definition 2 is wrong"), std::wstring::npos);
    EXPECT_NE(folder.log().find("definition 2 is wrong"), std::string::npos);
}

// A record that does not read fails the file naming its position: rows, columns and cells count
// among their own kind, definitions among every element under "definitions". What was read
// before it stays.
struct FailingRecordCase {
    const char* name;
    const char* body;
    const wchar_t* message;
    size_t (*kept)(const CGridWnd&);
};

class FailingRecord : public FormTest, public ::testing::WithParamInterface<FailingRecordCase>
{
};

TEST_P(FailingRecord, IsNamedByItsPositionAndWhatCameBeforeStays)
{
    const FailingRecordCase& c = GetParam();
    EXPECT_FALSE(load(Definition(3, 2, c.body)));
    ASSERT_EQ(folder.messages().size(), 1u);
    EXPECT_NE(folder.messages()[0].find(c.message), std::wstring::npos) << folder.messages()[0];
    EXPECT_EQ(c.kept(grid), 1u);
}

const FailingRecordCase kFailingRecords[] = {
    {"Row", "<rows><note/><row row=\"1\"/><row row=\"4\"/></rows><columns/><cells/>", L"row 2 is wrong",
     [](const CGridWnd& g) { return g.rows.size(); }},
    {"Column", "<rows/><columns><column col=\"1\"/><note/><column col=\"3\"/></columns><cells/>", L"column 2 is wrong",
     [](const CGridWnd& g) { return g.cols.size(); }},
    {"Cell",
     "<rows/><columns/><cells><cell id=\"A\" row=\"1\" col=\"1\"/><note/>"
     "<cell id=\"B\" row=\"1\" col=\"3\"/></cells>",
     L"cell 2 is wrong", [](const CGridWnd& g) { return g.cells.size(); }},
    {"Definition",
     "<rows/><columns/><cells><cell id=\"L\" row=\"1\" col=\"1\"/></cells>"
     "<definitions><id name=\"L\" grandezza=\"length\" um=\"m\"/><note/>"
     "<id name=\"L\" grandezza=\"length\" um=\"furlong\"/></definitions>",
     L"definition 3 is wrong", [](const CGridWnd& g) { return g.definitions.size(); }},
};
INSTANTIATE_TEST_SUITE_P(Rows, FailingRecord, ::testing::ValuesIn(kFailingRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Definitions, EmptyLimitsAreTheLargestFloats)
{
    ASSERT_TRUE(load(Definition(2, 2,
                                "<rows/><columns/><cells><cell id=\"L\" row=\"1\" col=\"1\"/></cells>"
                                "<definitions><id name=\"L\" grandezza=\"length\" um=\"cm\" min=\"10\"/>"
                                "</definitions>")));
    const GridId& d = *grid.definitions[0];
    EXPECT_EQ(d.maxInternal, FLT_MAX);
    EXPECT_EQ(d.minWarningInternal, -FLT_MAX);
    EXPECT_FLOAT_EQ(d.minInternal, 0.1f); // 10 cm in metres
}

TEST_F(Definitions, RowTextAndTipFillTheBodyCells)
{
    ASSERT_TRUE(load(Definition(2, 3,
                                "<rows><row row=\"1\" text=\"r\" tip=\"a\\nb\" visible=\"0\"/></rows><columns/>"
                                "<cells/>")));
    EXPECT_EQ(grid.Table().Text(1, 0), L""); // the header column is not a body cell
    EXPECT_EQ(grid.Table().Text(1, 3), L"r");
    EXPECT_EQ(style(1, 2).tip.value_or(L"?"), L"a\nb");
    EXPECT_TRUE(grid.Table().IsRowHidden(1));
}

TEST_F(Definitions, ReservedNamesComeFromStrOptimize)
{
    ASSERT_TRUE(load(Definition(2, 2,
                                "<rows/><columns/><cells><cell row=\"1\" col=\"1\" strOptimize=\"AUTO_SIZE\"/>"
                                "</cells>")));
    EXPECT_TRUE(IsReservedName(L"AUTO_SIZE"));
    ReservedNames().erase(L"AUTO_SIZE");
}

} // namespace
