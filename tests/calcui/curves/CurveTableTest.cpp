// The curve editor's table: read from and written back to its one-text form, with the labels the
// callers give, and the cell colours of the colour scale.

#include "calcui/curves/model/CurveTable.h"
#include "ItalianTyping.h"

#include <gtest/gtest.h>

namespace
{

using Texts = std::vector<std::wstring>;

CurveTable table(const std::wstring& rows, const std::wstring& columns, const std::wstring& text)
{
    CurveTable t;
    t.ParseList2(rows, L"\t");
    t.ParseList1(columns, L",");
    t.SetCurveData(text, L",", L";", L"(", L")");
    return t;
}

} // namespace

TEST(CurveTable, ReadsAndWritesTheTableText)
{
    struct Case {
        const wchar_t* text;
        Texts cells;
        const wchar_t* written;
    };
    const Case cases[] = {
        {L"(1,2,3;4,5,6)", {L"1", L"2", L"3", L"4", L"5", L"6"}, L"(1,2,3;4,5,6)"},
        // An empty item disappears and the rest of its row moves left.
        {L"(1,,3;4,5,6)", {L"1", L"3", L"", L"4", L"5", L"6"}, L"(1,3;4,5,6)"},
        // A short row is padded; its trailing empty items are dropped again when written.
        {L"(1;4,5,6)", {L"1", L"", L"", L"4", L"5", L"6"}, L"(1;4,5,6)"},
        // An empty row in the middle disappears: one row read, the second padded and not written.
        {L"(1,2,3;;)", {L"1", L"2", L"3", L"", L"", L""}, L"(1,2,3)"},
    };
    for (const Case& c : cases) {
        CurveTable t = table(L"a\tb", L"x,y,z", c.text);
        ASSERT_TRUE(t.IsConsistent()) << c.text;
        EXPECT_EQ(t.cells, c.cells) << c.text;
        std::wstring result;
        ASSERT_TRUE(t.WriteResult(result));
        EXPECT_EQ(result, c.written);
    }
}

// SetCell takes the text as it is: a separator in it makes two values of one (the editor's typing
// goes through TypeCell, which reads the number first).
TEST(CurveTable, ACellSetWithASeparatorAddsAnItemWhenWritten)
{
    CurveTable t = table(L"a\tb", L"x,y,z", L"(1,2,3;4,5,6)");
    t.SetCell(1, 2, L"1,5");
    EXPECT_EQ(t.ShownText(t.Cell(1, 2)), L"15");
    std::wstring result;
    ASSERT_TRUE(t.WriteResult(result));
    EXPECT_EQ(result, L"(1,1,5,3;4,5,6)");
}

TEST(CurveTable, MoreRowsThanLabelsCopyTheFirstLabel)
{
    CurveTable t = table(L"a", L"x,y", L"(1,2;3,4;5,6)");
    EXPECT_EQ(t.rowLabels, (Texts{L"a", L"a", L"a"}));
    EXPECT_EQ(t.nRows, 3);
    EXPECT_TRUE(t.IsConsistent());
}

TEST(CurveTable, AnInconsistentTableHandsBackNothing)
{
    // A row longer than the column labels, and a table without column labels.
    for (CurveTable t : {table(L"a\tb", L"x,y", L"(1,2,3;4,5)"), table(L"a", L"", L"(1,2)")}) {
        EXPECT_FALSE(t.IsConsistent());
        std::wstring result = L"(kept)";
        EXPECT_FALSE(t.WriteResult(result));
        EXPECT_EQ(result, L"(kept)");
    }
}

TEST(CurveTable, ColumnLabelsMayComeFromTheFirstRow)
{
    CurveTable t;
    t.colLabelsInData = true;
    t.ParseList2(L"labels\tone\ttwo", L"\t");
    t.SetCurveData(L"(a,b,c;1,2,3;4,5,6)", L",", L";", L"(", L")");
    EXPECT_EQ(t.colLabels, (Texts{L"a", L"b", L"c"}));
    ASSERT_TRUE(t.IsConsistent());
    std::wstring result;
    ASSERT_TRUE(t.WriteResult(result));
    EXPECT_EQ(result, L"(a,b,c;1,2,3;4,5,6)");
}

TEST(CurveTable, TicksAreReadWithoutBlanks)
{
    CurveTable t;
    t.ticks = true;
    t.ParseList2(L"a\tb", L"\t");
    t.ParseList1(L"x,y", L",");
    t.SetCurveData(L"( 1,0 ; 0,1 )", L",", L";", L"(", L")");
    EXPECT_EQ(t.cells, (Texts{L"1", L"0", L"0", L"1"}));
}

TEST(CurveTable, TheColourScaleRunsFromBlueToRed)
{
    CurveTable t;
    t.SetColorScale(0, 10);
    struct Case {
        const wchar_t* text;
        CurveColour background;
        CurveColour foreground;
    };
    // f = (v - 0) / 10; background = f red + (1 - f) blue; text = 1 - background.
    const Case cases[] = {
        {L"5", {0.5, 0, 0.5, 1}, {0.5, 1, 0.5, 0}},
        {L"20", {1, 0, 0, 1}, {0, 1, 1, 0}},
        {L"-3", {0, 0, 1, 1}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        CurveColour background, foreground;
        t.CellColours(c.text, background, foreground);
        EXPECT_EQ(background, c.background) << c.text;
        EXPECT_EQ(foreground, c.foreground) << c.text;
    }
}

// A number typed into the editor's cell (1, 2), column "Feb" of row "Lun", in the program's
// language: written into the table's text as the program writes numbers, or refused with the cell
// named and its value kept. By hand: "12,5" is 12.5 and "1.850,50" 1850.5.
TEST(CurveTable, ATypedCellIsReadAsWrittenOrRefused)
{
    typingtest::ItalianTyping italian;
    struct Case {
        const wchar_t* typed;
        const wchar_t* written;
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {L"12,5", L"(1,12.5,3;4,5,6)", L""},
        {L"1.850,50", L"(1,1850.5,3;4,5,6)", L""},
        {L"0x3", L"(1,2,3;4,5,6)", L"Feb della riga «Lun»: «0x3» non è un numero, che si scrive come 12,5"},
        {L"", L"(1,2,3;4,5,6)", L"Feb della riga «Lun»: una cella vuota non è un numero; il valore resta 2"},
        {L" ", L"(1,2,3;4,5,6)", L"Feb della riga «Lun»: una cella vuota non è un numero; il valore resta 2"},
        {L"1e308", L"(1,2,3;4,5,6)", L"Feb della riga «Lun»: «1e308» non è un numero, che si scrive come 12,5"},
        {L"-0,5", L"(1,-0.5,3;4,5,6)", L""},
    };
    for (const Case& c : cases) {
        CurveTable t = table(L"Lun\tMar", L"Gen,Feb,Mar", L"(1,2,3;4,5,6)");
        std::wstring refusal;
        EXPECT_EQ(t.TypeCell(1, 2, c.typed, refusal), *c.refusal == 0) << c.typed;
        EXPECT_EQ(refusal, c.refusal);
        std::wstring result;
        ASSERT_TRUE(t.WriteResult(result));
        EXPECT_EQ(result, c.written);
    }
    // A cell a short row left empty may stay empty; check boxes keep their "1" and "0".
    CurveTable shortRow = table(L"Lun\tMar", L"Gen,Feb,Mar", L"(1;4,5,6)");
    std::wstring refusal;
    EXPECT_TRUE(shortRow.TypeCell(1, 3, L"", refusal));
    EXPECT_EQ(refusal, L"");
}
