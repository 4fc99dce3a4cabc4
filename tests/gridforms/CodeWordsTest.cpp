// Catalogue codes shown in words: the grid shows the words the table of codes gives, the cell keeps
// and hands back the code, and what a user types in their place is taken as typed.

#include "FormTestSupport.h"

#include "core/Vars.h"

using namespace formtest;

namespace
{

const char* kForm = "<rows/><columns/><cells>"
                    "<cell id=\"TIPOLOGY\" row=\"1\" col=\"1\"/>"
                    "<cell id=\"STATO\" row=\"2\" col=\"1\" type=\"combobox\" choices=\"GAS\\nLIQUIDO\"/>"
                    "<cell id=\"OTHER\" row=\"3\" col=\"1\"/>"
                    "<cell id=\"SPAN\" row=\"4\" col=\"1,2\"/>"
                    "</cells>";

class CodeWords : public FormTest
{
  protected:
    void SetUp() override
    {
        std::filesystem::create_directories(std::filesystem::path(AppFolder()) / "Data/Relaz_Calc");
        folder.write("Data/Relaz_Calc/ValueTexts.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><valueTexts>"
                                                       "<value name=\"TIPOLOGY\" code=\"BOILERS_B\" text=\"1001\"/>"
                                                       "<value name=\"TIPOLOGY\" code=\"BOILERS_C\" text=\"1002\"/>"
                                                       "<value name=\"STATO\" code=\"GAS\" text=\"1003\"/>"
                                                       "<value name=\"SPAN\" code=\"(CH4,100)\" text=\"1004\"/>"
                                                       "<value name=\"OTHER\" code=\"X\" text=\"0\"/>"
                                                       "</valueTexts>");
        LanguageStrings()[1001] = L"type B appliance";
        LanguageStrings()[1002] = L"type C appliance";
        LanguageStrings()[1003] = L"gaseous";
        LanguageStrings()[1004] = L"methane 100 %";
        grid.owner = &owner;
        ASSERT_TRUE(load(Definition(4, 2, kForm)));
        owner.events.clear();
    }
    const std::wstring& shown(int row, int col = 1) const { return grid.Table().Text(row, col); }
};

struct CodeCase {
    const wchar_t* cell;
    const wchar_t* value;
    int row;
    const wchar_t* expectedShown;
};

// Which cells show a value in words: only a plain value cell of a variable the table names, with a
// code the table names for that variable; a list keeps its own entries, and a row with no text id
// (0) names no words.
const CodeCase kCases[] = {
    {L"TIPOLOGY", L"BOILERS_B", 1, L"type B appliance"},
    {L"TIPOLOGY", L"BOILERS_C", 1, L"type C appliance"},
    {L"TIPOLOGY", L"BOILERS_EL", 1, L"BOILERS_EL"}, // a code the table does not name
    {L"TIPOLOGY", L"GAS", 1, L"GAS"},               // another variable's code
    {L"STATO", L"GAS", 2, L"GAS"},                  // a list cell shows its own entry
    {L"OTHER", L"X", 3, L"X"},                      // no language text given
    {L"SPAN", L"(CH4,100)", 4, L"methane 100 %"},   // every column the cell covers
};

TEST_F(CodeWords, ReadVarsShowsTheWordsAndEveryReadGivesTheCode)
{
    for (const CodeCase& c : kCases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.cell) + L"=" + c.value));
        Vars vars;
        vars.Set(c.cell, c.value);
        grid.ReadVars(&vars, L"");
        EXPECT_EQ(shown(c.row), c.expectedShown);
        if (std::wstring(c.cell) == L"SPAN") {
            EXPECT_EQ(shown(c.row, 2), c.expectedShown);
        }
        EXPECT_EQ(grid.GetValue(c.cell), c.value);
        Vars written;
        grid.SetVars(&written);
        EXPECT_EQ(written.Get(c.cell, L""), c.value);
    }
}

TEST_F(CodeWords, AnEditEndedOnTheWordsKeepsTheCodeAndSendsNoChange)
{
    grid.SetValue(L"TIPOLOGY", L"BOILERS_B");
    owner.events.clear();
    ASSERT_TRUE(grid.OnGridEditStarted(1, 1));
    grid.OnGridTextModified(1, 1, L"type B appliance");
    ASSERT_TRUE(grid.OnGridEditEnded(1, 1, L"type B appliance"));
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(grid.GetValue(L"TIPOLOGY"), L"BOILERS_B");
    EXPECT_EQ(shown(1), L"type B appliance");
}

TEST_F(CodeWords, WhatIsTypedOverTheWordsIsTheNewValue)
{
    grid.SetValue(L"SPAN", L"(CH4,100)");
    ASSERT_TRUE(grid.OnGridEditStarted(4, 1));
    grid.OnGridTextModified(4, 1, L"(CH4,90,C2H6,10)");
    ASSERT_TRUE(grid.OnGridEditEnded(4, 1, L"(CH4,90,C2H6,10)"));
    EXPECT_EQ(grid.GetValue(L"SPAN"), L"(CH4,90,C2H6,10)");
    EXPECT_EQ(shown(4), L"(CH4,90,C2H6,10)");
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back().value, L"(CH4,90,C2H6,10)");
    // A typed text that happens to be a code the table names is a code like any other.
    grid.SetValue(L"SPAN", L"(CH4,100)");
    EXPECT_EQ(shown(4), L"methane 100 %");
}

TEST_F(CodeWords, ACodeReplacedByOneWithoutWordsShowsItself)
{
    grid.SetValue(L"TIPOLOGY", L"BOILERS_C");
    grid.SetValue(L"TIPOLOGY", L"BOILERS_EL");
    EXPECT_EQ(shown(1), L"BOILERS_EL");
    EXPECT_EQ(grid.GetValue(L"TIPOLOGY"), L"BOILERS_EL");
}

} // namespace
