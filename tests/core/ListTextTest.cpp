/*
 * Runs the functions that read lists, numbers, points and tables out of wide text on short literal
 * inputs and compares the results with values written by hand. The larger groups are table driven:
 * a row type holds input and expected outcome, a vector or array holds the rows, and one
 * parameterised test body runs once per row under that row's name. The double reader is checked
 * differently at the end, against the C library's own conversion over fixed and random texts. The
 * tests share no data, but one of them switches the process locale and puts it back.
 */
#include "core/ListText.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cwchar>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace list_text_test
{

namespace
{

// Turns the row's name into the test's name suffix. GoogleTest accepts only letters, digits and
// underscores here and requires names to be unique within a suite, so a new row needs a name of
// that form not used in its table.
template <typename T> std::string rowName(const testing::TestParamInfo<T>& info)
{
    return info.param.name;
}

// One call of SplitList. For a failing row, items is empty, because failure must also leave the
// output empty.
struct SplitCase {
    const char* name;
    std::wstring text;
    std::wstring separators;
    bool ok;
    StringArray items;
};

class ListTextSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(ListTextSplit, Items)
{
    const SplitCase& c = GetParam();
    // The old item proves that SplitList replaces the contents of its output: it would show up in
    // the comparison if the function appended, or returned false without clearing.
    StringArray out{L"stale"};
    EXPECT_EQ(SplitList(c.text, c.separators, false, out), c.ok);
    EXPECT_EQ(out, c.items);
    // The allow-empty flag never changes the outcome.
    StringArray again;
    EXPECT_EQ(SplitList(c.text, c.separators, true, again), c.ok);
    EXPECT_EQ(again, c.items);
}

// The separators also decide how parentheses are treated. With ",;)" the text must open with a
// parenthesis and contain the closing one, so "(a,b;c)" is cut after a, b and c with no empty item
// at the end. With "," alone the closing one is ordinary text and stays in "b)". With line ends or
// a blank as separators the whole text is split and needs no parentheses.
const std::vector<SplitCase> kSplitCases = {
    {"DefaultSeparators", L"(a,b;c)", L",;)", true, {L"a", L"b", L"c"}},
    {"EmptySeparatorsMeanDefault", L"(a,b;c)", L"", true, {L"a", L"b", L"c"}},
    {"RunsOfSeparatorsCountAsOne", L"(a,,b)", L",;)", true, {L"a", L"b"}},
    {"BlanksAroundTextIgnoredInsideKept", L"  ( a ,b c)  ", L",;)", true, {L" a ", L"b c"}},
    {"LineSeparatorsSplitWholeText", L"a\r\nb\r\n\r\n", L"\r\n", true, {L"a", L"b"}},
    {"LineSeparatorsKeepParentheses", L"(a,b)", L"\r\n", true, {L"(a,b)"}},
    {"BlankSeparatorSplitsWholeText", L"1 2  3", L" ", true, {L"1", L"2", L"3"}},
    {"ClosingParenthesisStaysWhenNotSeparator", L"(a,b)", L",", true, {L"a", L"b)"}},
    {"MissingOpeningParenthesisFails", L"a,b)", L",;)", false, {}},
    {"MissingClosingParenthesisFails", L"(a,b", L",;)", false, {}},
    {"EmptyParenthesesGiveNoItems", L"()", L",;)", true, {}},
    {"EmptyTextFails", L"", L",;)", false, {}},
};

// ValuesIn copies the rows during static initialisation, which runs from top to bottom within a
// source file, so the table has to be defined above this line.
INSTANTIATE_TEST_SUITE_P(Lists, ListTextSplit, testing::ValuesIn(kSplitCases), rowName<SplitCase>);

// One call of ParseFloatList. An item that does not start with a number still takes its place in
// the list, as 0.
struct FloatListCase {
    const char* name;
    std::wstring text;
    bool ok;
    std::vector<float> values;
};

class ListTextFloats : public testing::TestWithParam<FloatListCase>
{
};

TEST_P(ListTextFloats, Values)
{
    const FloatListCase& c = GetParam();
    std::vector<float> out{99.0f};
    EXPECT_EQ(ParseFloatList(c.text, out), c.ok);
    // Must be an ASSERT: it stops the test on a size mismatch, since the loop below indexes both
    // vectors by the size of one.
    ASSERT_EQ(out.size(), c.values.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], c.values[i], 1e-6) << i;
}

// Parentheses are checked on one side only: "(1,2" fails, while "1,2)" and "3;4" are read. The
// comma is a separator in every position, so "(1,5)" is the two values 1 and 5, and an item is
// read up to its first character that cannot continue the number, so "3.5.1" gives 3.5.
const std::vector<FloatListCase> kFloatCases = {
    {"NumbersAndTextItem", L"(1.5, 2;x)", true, {1.5f, 2.0f, 0.0f}},
    {"OpenWithoutCloseFails", L"(1,2", false, {}},
    {"CloseWithoutOpenIsAccepted", L"1,2)", true, {1.0f, 2.0f}},
    {"NoParentheses", L"3;4", true, {3.0f, 4.0f}},
    {"EmptyText", L"", true, {}},
    {"EmptyParentheses", L"()", true, {}},
    {"BlankParentheses", L"(  )", true, {}},
    {"ExponentsAndSigns", L"(1e3;-2.5;+4)", true, {1000.0f, -2.5f, 4.0f}},
    {"TrailingTextIgnored", L"(12kg,3.5.1)", true, {12.0f, 3.5f}},
    {"CommaIsNeverADecimalPoint", L"(1,5)", true, {1.0f, 5.0f}},
};

INSTANTIATE_TEST_SUITE_P(Lists, ListTextFloats, testing::ValuesIn(kFloatCases), rowName<FloatListCase>);

TEST(ListTextNumbers, IntListSumAndMinMax)
{
    std::vector<int> ints;
    // The text item becomes 0 and 3.7 loses its fraction, giving 3, so positions in the result
    // still match positions in the text.
    EXPECT_TRUE(ParseIntList(L"(1, -2;x;3.7)", ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 0, 3}));
    // The vector still holds the four values of the call before, so the emptiness check shows that
    // a failed parse clears it.
    EXPECT_FALSE(ParseIntList(L"(1", ints));
    EXPECT_TRUE(ints.empty());

    EXPECT_NEAR(SumFloatList(L"(1,2.5;0.25)"), 3.75f, 1e-6);
    // A malformed list sums to 0, not to the 3 that its readable items would give.
    EXPECT_EQ(SumFloatList(L"(1,2"), 0.0f);

    float lo = -1;
    float hi = -1;
    // A null output pointer is refused, and an empty list succeeds without writing. The -1 values
    // checked after both calls show that neither touched the outputs, so a caller has to set its
    // own defaults.
    EXPECT_FALSE(GetMinMax({1.0f}, nullptr, &hi));
    EXPECT_TRUE(GetMinMax({}, &lo, &hi));
    EXPECT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, -1.0f);
    EXPECT_TRUE(GetMinMax({3.0f, -2.0f, 7.5f}, &lo, &hi));
    EXPECT_EQ(lo, -2.0f);
    EXPECT_EQ(hi, 7.5f);
}

TEST(ListTextNumbers, LeadingNumberReaders)
{
    EXPECT_EQ(ReadLeadingInt(L"  -12abc"), -12);
    EXPECT_EQ(ReadLeadingInt(L"abc"), 0);
    // Too large for an int: the value is clamped to the highest int instead of wrapping.
    EXPECT_EQ(ReadLeadingInt(L"99999999999"), 2147483647);
    EXPECT_DOUBLE_EQ(ReadLeadingDouble(L" 2.5e2x"), 250.0);
    EXPECT_DOUBLE_EQ(ReadLeadingDouble(L"x"), 0.0);
    size_t end = 0;
    // The reported end is an index into the whole text, not a distance from start: reading from
    // index 1 skips the blank, takes "1.5" at indexes 2 to 4 and reports 5.
    ReadLeadingDouble(L"a 1.5 b", 1, &end);
    EXPECT_EQ(end, 5u);
    double out[3] = {7, 8, 9};
    // Only blanks separate numbers here, so the comma stops the scan after two values and the
    // third slot keeps its 9.
    EXPECT_EQ(ScanDoubles(L"1 2,3", out, 3), 2);
    EXPECT_EQ(out[2], 9.0);
}

// The integer reader every text of the program goes through (stored files, language ids, the
// calculation library's inputs): what it reads and how many digits it took.
struct LeadingIntCase {
    const char* name;
    std::wstring text;
    int value;
    // Digits taken, without blanks or sign. It tells a real zero from no number: "+0" gives 0 with
    // 1 digit, "-x" gives 0 with none. Counting goes on after the value is clamped, hence 20 for
    // the twenty nines.
    size_t digits;
};

class ReadLeadingIntTest : public testing::TestWithParam<LeadingIntCase>
{
};

TEST_P(ReadLeadingIntTest, ReadsTheValueAndCountsItsDigits)
{
    size_t digits = 99;
    EXPECT_EQ(ReadLeadingInt(GetParam().text, &digits), GetParam().value);
    EXPECT_EQ(digits, GetParam().digits);
}

const LeadingIntCase kLeadingInts[] = {
    {"EveryCBlankIsSkipped", L" \t\n\v\f\r42", 42, 2},
    {"SignWithoutDigitsIsNoNumber", L"-x", 0, 0},
    {"PlusZero", L"+0", 0, 1},
    {"LowestInt", L"-2147483648", -2147483647 - 1, 10},
    {"OneAboveTheHighestIsClamped", L"2147483648", 2147483647, 10},
    {"FarBelowIsClamped", L"-99999999999999999999", -2147483647 - 1, 20},
    {"BlankBetweenSignAndDigits", L"- 5", 0, 0},
    {"WideSpaceIsNoBlank", L"\u30007", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingIntTest, testing::ValuesIn(kLeadingInts), rowName<LeadingIntCase>);

// The window program runs in the user's character locale (the toolkit sets it), the unattended
// runs in "C": a text reads the same in both.
TEST(ReadLeadingIntLocale, AWideSpaceIsNoBlankInAUnicodeLocaleEither)
{
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string before = setlocale(LC_CTYPE, nullptr);
    // A null result means the locale was not changed, so the skip has nothing to restore.
    if (!setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    // Both readings are taken before the locale is put back and checked after it, so the tests
    // that follow run in the earlier locale whatever the outcome.
    const int ideographic = ReadLeadingInt(L"\u30007");
    const int emSpace = ReadLeadingInt(L"\u20037");
    setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(ideographic, 0);
    EXPECT_EQ(emSpace, 0);
}

// One call of CheckFloatList: count is the exact number of items required, and the range includes
// both ends, as "(1,2)" passes with a maximum of 2.
struct CheckCase {
    const char* name;
    std::wstring text;
    int count;
    float min;
    float max;
    bool expected;
};

class ListTextCheck : public testing::TestWithParam<CheckCase>
{
};

TEST_P(ListTextCheck, Result)
{
    const CheckCase& c = GetParam();
    EXPECT_EQ(CheckFloatList(c.text, c.count, c.min, c.max), c.expected);
}

// Empty text fails even with a count of 0, while "()" passes. ParseFloatList accepts both, so this
// check is stricter than the parser.
const std::vector<CheckCase> kCheckCases = {
    {"ValueAboveMax", L"(1,2)", 2, 0.0f, 1.0f, false},
    {"AllWithinRange", L"(1,2)", 2, 0.0f, 2.0f, true},
    {"WrongCount", L"(1,2)", 3, 0.0f, 2.0f, false},
    {"EmptyParenthesesCountZero", L"()", 0, 0.0f, 1.0f, true},
    {"EmptyParenthesesCountOne", L"()", 1, 0.0f, 1.0f, false},
    {"EmptyText", L"", 0, 0.0f, 1.0f, false},
    {"Malformed", L"(1,2", 2, 0.0f, 2.0f, false},
};

INSTANTIATE_TEST_SUITE_P(Lists, ListTextCheck, testing::ValuesIn(kCheckCases), rowName<CheckCase>);

TEST(ListTextPoints, Vec3AndVec4Lists)
{
    std::vector<Vec3> points{Vec3(9, 9, 9)};
    // Semicolons part the points and blanks part the coordinates. A coordinate left out is 0, so
    // "1 2" becomes (1, 2, 0).
    EXPECT_TRUE(ParseVec3List(L"(1 2;4 5 6)", points));
    EXPECT_EQ(points, (std::vector<Vec3>{Vec3(1, 2, 0), Vec3(4, 5, 6)}));
    EXPECT_TRUE(ParseVec3List(L"0 0 0.8", points));
    EXPECT_EQ(points, (std::vector<Vec3>{Vec3(0, 0, 0.8)}));
    // Doubled and trailing semicolons add no points, so two remain.
    EXPECT_TRUE(ParseVec3List(L"(1 1 1;;2 2 2;)", points));
    EXPECT_EQ(points.size(), 2u);
    EXPECT_FALSE(ParseVec3List(L"(1 2 3", points));
    EXPECT_TRUE(points.empty());
    // Text that is no number is not an error: it yields one point at the origin. The return value
    // reports the shape of the list, not the quality of its numbers.
    EXPECT_TRUE(ParseVec3List(L"abc", points));
    EXPECT_EQ(points, (std::vector<Vec3>{Vec3(0, 0, 0)}));

    std::vector<Vec4> colours;
    EXPECT_TRUE(ParseVec4List(L"1 0.5 0 1;0.2 0.3 0.4", colours));
    EXPECT_EQ(colours, (std::vector<Vec4>{Vec4(1, 0.5, 0, 1), Vec4(0.2, 0.3, 0.4, 0)}));
    EXPECT_TRUE(ParseVec4List(L"", colours));
    EXPECT_TRUE(colours.empty());
}

TEST(ListTextTables, ParseTableKeepsClosingParenthesisOnLastCell)
{
    TableRows rows{{L"stale"}};
    // The closing parenthesis is in neither separator list, so it ends up in the cells. The first
    // row's last cell carries one too, although the text has none at that place.
    EXPECT_TRUE(ParseTable(L"(a,b;c,d)", rows, L";", L","));
    EXPECT_EQ(rows, (TableRows{{L"a", L"b)"}, {L"c", L"d)"}}));
    // Without an opening parenthesis the call still returns true, with no rows, so a caller has to
    // look at the rows and not only at the result.
    EXPECT_TRUE(ParseTable(L"a,b;c,d", rows));
    EXPECT_TRUE(rows.empty());
}

struct TableCase {
    const char* name;
    bool transpose; // false: RegroupTableByStride
    std::wstring text;
    // The stride for RegroupTableByStride, or the number of rows in a block for
    // TransposeTableBlocks. Zero fails in both.
    int n;
    bool ok;
    std::wstring out;
};

class ListTextReshape : public testing::TestWithParam<TableCase>
{
};

TEST_P(ListTextReshape, Output)
{
    const TableCase& c = GetParam();
    std::wstring out = L"stale";
    const bool ok = c.transpose ? TransposeTableBlocks(c.text, out, c.n) : RegroupTableByStride(c.text, out, c.n);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(out, c.out);
}

// Regrouping by 2 takes every second cell of a row: a,b,c,d gives a,c and then b,d, and a row of
// three gives a,c and b without borrowing from the next row. Transposing blocks of 2 reads two
// rows column by column into one: a,b and c,d give a,c,b,d. That needs a row count divisible by
// the block size and rows of equal length within a block, otherwise the call fails with empty
// output.
const std::vector<TableCase> kReshapeCases = {
    {"RegroupExample", false, L"(a,b,c,d;e,f,g,h)", 2, true, L"(a,c;b,d;e,g;f,h)"},
    {"RegroupStrideOneKeepsRows", false, L"(a,b;c,d)", 1, true, L"(a,b;c,d)"},
    {"RegroupIrregularRowDoesNotRunIntoNext", false, L"(a,b,c;d,e,f,g)", 2, true, L"(a,c;b;d,f;e,g)"},
    {"RegroupZeroStrideFails", false, L"(a,b)", 0, false, L""},
    {"RegroupNoRowsFails", false, L"a,b", 2, false, L""},
    {"TransposeExample", true, L"(a,b;c,d;e,f;g,h)", 2, true, L"(a,c,b,d;e,g,f,h)"},
    {"TransposeRowCountNotMultipleFails", true, L"(a,b;c,d;e,f)", 2, false, L""},
    {"TransposeShortRowInBlockFails", true, L"(a,b,c;d,e)", 2, false, L""},
    {"TransposeZeroBlockFails", true, L"(a,b)", 0, false, L""},
};

INSTANTIATE_TEST_SUITE_P(Tables, ListTextReshape, testing::ValuesIn(kReshapeCases), rowName<TableCase>);

struct LookupCase {
    const char* name;
    std::wstring table;
    std::wstring key;
    std::wstring column;
    std::wstring expected;
};

class ListTextLookup : public testing::TestWithParam<LookupCase>
{
};

TEST_P(ListTextLookup, Cell)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(LookupTableCell(c.table, c.key, c.column), c.expected);
}

// Has to stay above the rows that copy it, since both are built during static initialisation in
// the order written.
const std::wstring kTable = L"(NAME,A,B;P1,10,20;P2,30,40)";

// The first row names the columns and is not searched for the key. A row whose first cell equals
// the key wins over an earlier one that only starts with it: key P1 passes over P10 and gives 2.
// Without an equal cell the first row starting with the key is used. An empty result stands for a
// key or column not found, a row too short, and an empty key.
const std::vector<LookupCase> kLookupCases = {
    {"ExactKey", kTable, L"P2", L"B", L"40"},
    {"KeyAsStartOfFirstCell", kTable, L"P", L"A", L"10"},
    {"ExactFirstCellWinsOverEarlierPrefix", L"(NAME,A;P10,1;P1,2)", L"P1", L"A", L"2"},
    {"PrefixWhenNoExactRow", L"(NAME,A;P10,1;P11,2)", L"P1", L"A", L"1"},
    {"KeyOnlyInLaterCellSkipsRow", L"(NAME,A,B;X,P2,1;P2,5,6)", L"P2", L"B", L"6"},
    {"LastEqualHeaderCellIsTheColumn", L"(NAME,A,A;P,1,2)", L"P", L"A", L"2"},
    {"UnknownColumn", kTable, L"P1", L"C", L""},
    {"UnknownKey", kTable, L"Q", L"A", L""},
    {"HeaderOnly", L"(NAME,A)", L"NAME", L"A", L""},
    {"RowTooShortForColumn", L"(NAME,A,B;P1,10)", L"P1", L"B", L""},
    {"EmptyKey", kTable, L"", L"A", L""},
};

INSTANTIATE_TEST_SUITE_P(Tables, ListTextLookup, testing::ValuesIn(kLookupCases), rowName<LookupCase>);

TEST(ListTextCatalogue, CleanListTextAndArray)
{
    // Quotes are dropped, a repeated item is kept once at its first place, and each item ends with
    // a newline, the last one included.
    EXPECT_EQ(CleanListText(L"(\"A\",\"B\",\"A\")"), L"A\nB\n");
    EXPECT_EQ(CleanListText(L"\n(\"A\")\n"), L"A\n");
    EXPECT_EQ(CleanListText(L"\"A\",\"B\""), L"");
    Vars vars;
    vars.Set(L"L", L"(\"x\",\"x\")");
    vars.Set(L"M", L"plain");
    // Both values are rewritten but the result is 1: "plain" is not a list in parentheses and
    // becomes empty. Its entry stays, so names and values still match by index.
    EXPECT_EQ(CleanListArray(vars), 1);
    EXPECT_EQ(vars.values, (StringArray{L"x\n", L""}));
    EXPECT_EQ(vars.names, (StringArray{L"L", L"M"}));
}

TEST(ListTextSmall, Helpers)
{
    const StringArray items{L"a", L"b", L"a"};
    EXPECT_EQ(JoinLines(&items), L"a\nb\na\n");
    EXPECT_EQ(JoinLines(nullptr), L"");
    // A hash in first place does not cut, so the result is not emptied. Later ones cut at the
    // first: "ab#c#d" gives "ab".
    EXPECT_EQ(CutAtHash(L"#abc"), L"#abc");
    EXPECT_EQ(CutAtHash(L"ab#c#d"), L"ab");
    EXPECT_EQ(CutAtHash(L"abc"), L"abc");
    EXPECT_EQ(FirstNotEmpty({L"", L"x", L"y"}), L"x");
    EXPECT_EQ(FirstNotEmpty({L"", L""}), L"");
    EXPECT_EQ(FindInArray(L"a", items), 0);
    EXPECT_EQ(FindInArray(L"A", items), -1);
    EXPECT_EQ(CountChar(L"a;b;;c", L';'), 3);
    // Capitals sort before small letters, so the order is by character code and not alphabetical.
    EXPECT_LT(CompareTexts(L"B", L"a"), 0);
    EXPECT_EQ(CompareTexts(L"a", L"a"), 0);
    EXPECT_GT(CompareTexts(L"b", L"a"), 0);
}

} // namespace

// ReadLeadingDouble reads plain decimals itself and hands everything else to wcstod: value (to the
// bit) and end must be wcstod's in the "C" locale for every text, at every start.
TEST(ListTextNumbers, LeadingDoubleIsWcstodsValueAndEnd)
{
    // A "C" locale of its own fixes the point as the decimal sign for the reference conversion,
    // whatever locale the process is in.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(cLocale, static_cast<locale_t>(nullptr));
    auto check = [&](const std::wstring& text, size_t start) {
        const wchar_t* begin = text.c_str() + start;
        wchar_t* stop = nullptr;
        double expected = wcstod_l(begin, &stop, cLocale);
        size_t expectedEnd = start + static_cast<size_t>(stop - begin);
        // When nothing can be converted, wcstod leaves stop at begin. The reader then has to give
        // 0 and report start itself, even if blanks come first.
        if (stop == begin) {
            expected = 0.0;
            expectedEnd = start;
        }
        size_t end = 12345;
        const double value = ReadLeadingDouble(text, start, &end);
        // Any NaN is accepted for a NaN, since its bits may differ. Other values are compared by
        // their bits because == would take -0.0 for 0.0.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(value)) << std::string(text.begin(), text.end());
        else
            EXPECT_EQ(std::bit_cast<uint64_t>(value), std::bit_cast<uint64_t>(expected))
                << std::string(text.begin(), text.end()) << " from " << start << ": " << value << " vs " << expected;
        EXPECT_EQ(end, expectedEnd) << std::string(text.begin(), text.end()) << " from " << start;
    };
    // Chosen around the places where reading gets difficult: an exponent without digits ("1e+" is
    // 1, ending at index 1), hexadecimal, infinity and NaN, overflow and underflow, and more
    // digits than a double holds. 9007199254740993, for example, is 2^53 + 1 and has to round to
    // 9007199254740992.
    const std::vector<std::wstring> texts = {L"0",
                                             L"-0",
                                             L"12",
                                             L"-12.5",
                                             L"3.",
                                             L".5",
                                             L"-.5",
                                             L".",
                                             L"-",
                                             L"+3",
                                             L" 4",
                                             L"\t-4.25",
                                             L"1e5",
                                             L"1E-5",
                                             L"2.5e+3",
                                             L"1e",
                                             L"1e+",
                                             L"1e-x",
                                             L"7.e2",
                                             L"1.5.3",
                                             L"12,5",
                                             L"0x1A",
                                             L"0X1p3",
                                             L"-0x10",
                                             L"00x1",
                                             L"0.x",
                                             L"inf",
                                             L"-Infinity",
                                             L"nan",
                                             L"NaN(12)",
                                             L"1e308",
                                             L"1e309",
                                             L"-1e400",
                                             L"1e-310",
                                             L"1e-400",
                                             L"2.2250738585072011e-308",
                                             L"4.9406564584124654e-324",
                                             L"9007199254740993",
                                             L"0.1000000000000000055511151231257827",
                                             L"123456789012345678901234567890123456789012345678901234567890123456789",
                                             L"0.0000000000000000000000000000000000000000000000000000000000000000001",
                                             L"1.7976931348623157e308",
                                             L"1.7976931348623159e308",
                                             L"(1.5,2)",
                                             L"20.000000)",
                                             L"-0.000000",
                                             L"1e0000000000000000000000000000000000000000000000000000000000000000005",
                                             L"",
                                             L"abc",
                                             L"\u0661\u0662"};
    // Starting at every index adds the tails as texts of their own, such as "x1A" and "e5". The
    // last start equals the size and points at the terminating zero, which is an empty text.
    for (const std::wstring& text : texts)
        for (size_t start = 0; start <= text.size(); ++start)
            check(text, start);
    // Numbers as the program writes them (%f, %g, %.17g, %e) and random digit runs.
    std::mt19937_64 random(51);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-40, 40), length(1, 30), digitOf(0, 9);
    for (int i = 0; i < 20000; ++i) {
        // The magnitude stays below 1e40, so the longest form, %f, needs at most 48 characters and
        // fits the buffer.
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        for (const wchar_t* format : {L"%f", L"%g", L"%.17g", L"%e", L"%.3f"}) {
            wchar_t text[512];
            std::swprintf(text, 512, format, v);
            check(text, 0);
        }
        std::wstring digits = random() % 2 ? L"-" : L"";
        // Up to 30 digits, well past the 17 that are enough to identify a double, so rounding of
        // long runs is covered too.
        const int n = length(random);
        for (int k = 0; k < n; ++k)
            digits += static_cast<wchar_t>(L'0' + digitOf(random));
        // Half of the runs get a point, placed n/2 digits from the end: "-12345" becomes
        // "-123.45", and a single digit gets it at the end, as in "7.".
        if (random() % 2)
            digits.insert(digits.size() - static_cast<size_t>(n) / 2, 1, L'.');
        check(digits, 0);
    }
    freelocale(cLocale);
}

} // namespace list_text_test
