// Result texts of the calculation report.

#include "CalcTestSupport.h"

#include "calc/drivers/ResultTexts.h"
#include "core/Globals.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace calctest;

// Feeds hand-filled variable sets to the builders of the report's texts and compares the strings
// they write, markup included. Each test fills one Vars with calculation results, passes it to
// BuildPyrxResultText or BuildErrWarTables and reads the outcome from a second Vars. The words
// come from the language strings, which live outside the fixture: it installs known ones before a
// test and puts the former ones back afterwards. Most lookups default to "?", so a key that was
// never written differs from one written empty.
class ResultTextsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The copy has to come before any change to the strings, or TearDown would restore the
        // test's own texts.
        m_saved = LanguageStrings();
        InstallDriverTexts();
        // Indexing does not grow the vector, so entry 1500 must exist by now. The braces let the
        // static-text test see escaping applied to a looked-up string.
        LanguageStrings()[1500] = L"Tiraggio {minimo}";
    }
    // Puts the whole vector back, which also undoes entries a test sets itself, such as 1389 and
    // 1390.
    void TearDown() override { LanguageStrings() = m_saved; }

    // Two load cases, two floors with one generator each.
    static Vars twoByTwo()
    {
        // Gives 2 x 1 = 2 value columns, the suffixes _V1 and _V2, for each of the cases _C1 and
        // _C2.
        Vars v;
        v.Set(L"NUM_CASI", L"2");
        v.Set(L"NUM_PIANI", L"2");
        v.Set(L"NUM_GENXPIANO", L"1");
        return v;
    }

  private:
    std::vector<std::wstring> m_saved;
};

// The generator number runs fastest: 2 floors with 2 generators give 1.1, 1.2, 2.1, 2.2, with tabs
// only between the labels. No check is marked active here, so the index does not depend on the
// ACTIVE_ flags.
TEST_F(ResultTextsTest, IndexHoldsFloorAndGeneratorForEveryColumn)
{
    Vars v = twoByTwo();
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    EXPECT_EQ(texts.Get(L"CALC_VERPRESS_INDEX", L"?"), L"1.1\\tab 2.1");
    Vars wide;
    wide.Set(L"NUM_CASI", L"1");
    wide.Set(L"NUM_PIANI", L"2");
    wide.Set(L"NUM_GENXPIANO", L"2");
    Vars wideTexts;
    ASSERT_EQ(BuildPyrxResultText(wide, wideTexts), 1);
    EXPECT_EQ(wideTexts.Get(L"CALC_VERPRCDF_INDEX", L"?"), L"1.1\\tab 1.2\\tab 2.1\\tab 2.2");
}

// The _VALID flag decides both the look and the word: 1 gives the plain value and "Sì", 0 the
// highlighted value and "No", -1 the plain value and an empty verdict cell. Braces in a value are
// escaped, while those of the highlight group stay as markup.
TEST_F(ResultTextsTest, ActiveCasesListValuesWithFailuresHighlightedAndVerdictWords)
{
    Vars v = twoByTwo();
    v.Set(L"ACTIVE_VERPRESS_C1", L"1");
    v.Set(L"ACTIVE_VERPRESS_C2", L"1");
    v.Set(L"VERPRESS_C1_V1", L"12.5");
    v.Set(L"VERPRESS_C1_V1_VALID", L"1");
    v.Set(L"VERPRESS_C1_V2", L"-3");
    v.Set(L"VERPRESS_C1_V2_VALID", L"0");
    v.Set(L"VERPRESS_C2_V1", L"{x}");
    v.Set(L"VERPRESS_C2_V1_VALID", L"-1");
    v.Set(L"VERPRESS_C2_V2", L"4");
    v.Set(L"VERPRESS_C2_V2_VALID", L"1");
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    // A case takes two lines, its number with the values and then an empty first cell with the
    // verdicts; a blank line separates the cases.
    EXPECT_EQ(texts.Get(L"CALC_VERPRESS_CASI", L"?"), L"1\\tab 12.5\\tab {\\highlight3 -3}\\line \\tab Sì\\tab No"
                                                  L"\\line \\line "
                                                  L"2\\tab \\{x\\}\\tab 4\\line \\tab \\tab Sì");
}

// With case 1 off, the text must start directly at "2". The values have no _VALID flag, which
// leaves them plain with empty verdict cells. VERVELOC has no active case, yet its key is written,
// as an empty text.
TEST_F(ResultTextsTest, InactiveCaseAddsNothingAndNoSeparator)
{
    Vars v = twoByTwo();
    v.Set(L"ACTIVE_VERTEMP_C1", L"0");
    v.Set(L"ACTIVE_VERTEMP_C2", L"1");
    v.Set(L"VERTEMP_C2_V1", L"a");
    v.Set(L"VERTEMP_C2_V2", L"b");
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    EXPECT_EQ(texts.Get(L"CALC_VERTEMP_CASI", L"?"), L"2\\tab a\\tab b\\line \\tab \\tab ");
    EXPECT_EQ(texts.Get(L"CALC_VERVELOC_CASI", L"?"), L"");
}

// A temperature check made at the nominal and the lowest output names the load that governs the
// verdict and shows the other load's figure; a check made at one load adds no such lines.
TEST_F(ResultTextsTest, TemperatureCheckAtTwoLoadsNamesTheGoverningLoad)
{
    LanguageStrings()[1389] = L"Governing load";
    LanguageStrings()[1390] = L"Other load";
    Vars v = twoByTwo();
    v.Set(L"ACTIVE_VERTEMP_C1", L"1");
    v.Set(L"VERTEMP_C1_V1", L"40.1 > 52.3");
    v.Set(L"VERTEMP_C1_V1_VALID", L"0");
    v.Set(L"VERTEMP_C1_V1_CARICO", L"ON 30%");
    // The other load's figure has its own VERTEMPALTRO prefix but the same case and column suffix.
    v.Set(L"VERTEMPALTRO_C1_V1", L"61.0 > 52.3");
    v.Set(L"VERTEMPALTRO_C1_V1_VALID", L"1");
    v.Set(L"VERTEMPALTRO_C1_V1_CARICO", L"ON 100%");
    // This column has no _CARICO, so its cells in the two load lines stay empty and the columns
    // keep their alignment.
    v.Set(L"VERTEMP_C1_V2", L"70.0 > 52.3");
    v.Set(L"VERTEMP_C1_V2_VALID", L"1");
    v.Set(L"ACTIVE_VERPRESS_C1", L"1");
    v.Set(L"VERPRESS_C1_V1_CARICO", L"ON 30%"); // only the temperature check is made at two loads
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    const std::wstring text = texts.Get(L"CALC_VERTEMP_CASI", L"?");
    const std::wstring no = LanguageStrings()[106], yes = LanguageStrings()[105];
    EXPECT_EQ(text, L"1\\tab {\\highlight3 40.1 > 52.3}\\tab 70.0 > 52.3\\line \\tab " + no + L"\\tab " + yes +
                        L"\\line Governing load\\tab ON 30%\\tab \\line Other load\\tab ON 100%: 61.0 > 52.3 " + yes +
                        L"\\tab ");
    EXPECT_EQ(texts.Get(L"CALC_VERPRESS_CASI", L"?").find(L"Governing load"), std::wstring::npos);
}

struct GlobalCase {
    const char* name;
    const wchar_t* value;
    const wchar_t* text;
};

class GlobalVerdictTest : public ResultTextsTest, public ::testing::WithParamInterface<GlobalCase>
{
};

TEST_P(GlobalVerdictTest, GlobalVerdictIsTranslated)
{
    // The counts must be above zero even for a global verdict, since the builder otherwise writes
    // nothing.
    Vars v = twoByTwo();
    v.Set(L"GLOBAL_VERPRESG", GetParam().value);
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    EXPECT_EQ(texts.Get(L"TRANSLATE_GLOBAL_VERPRESG", L"?"), GetParam().text);
}

// A value other than 1, 0 and -1 gives an empty text, not a missing key.
const GlobalCase kGlobals[] = {
    {"Passed", L"1", L"Verificato"},
    {"Failed", L"0", L"Non verificato"},
    {"Undetermined", L"-1", L"Non determinato"},
    {"Other", L"2", L""},
};

INSTANTIATE_TEST_SUITE_P(Verdicts, GlobalVerdictTest, ::testing::ValuesIn(kGlobals),
                         [](const ::testing::TestParamInfo<GlobalCase>& info) { return std::string(info.param.name); });

TEST_F(ResultTextsTest, StaticTextsAreTranslatedAndEscaped)
{
    Vars v = twoByTwo();
    // "#1500" is replaced by language string 1500 and then escaped; the path below has no "#", so
    // it is kept and only its backslash is doubled.
    v.Set(L"STATIC_TXT_VERVELOC", L"#1500");
    v.Set(L"STATIC_DESCADV_VERVELOC", L"C:\\dati");
    Vars texts;
    ASSERT_EQ(BuildPyrxResultText(v, texts), 1);
    EXPECT_EQ(texts.Get(L"TRANSLATE_TXT_VERVELOC", L"?"), L"Tiraggio \\{minimo\\}");
    EXPECT_EQ(texts.Get(L"TRANSLATE_DESCADV_VERVELOC", L"?"), L"C:\\\\dati");
}

struct EmptyCase {
    const char* name;
    const wchar_t* cases;
    const wchar_t* floors;
    const wchar_t* perFloor;
};

class NothingToWriteTest : public ResultTextsTest, public ::testing::WithParamInterface<EmptyCase>
{
};

TEST_P(NothingToWriteTest, WritesNothingAndAnswersZero)
{
    Vars v;
    v.Set(L"NUM_CASI", GetParam().cases);
    v.Set(L"NUM_PIANI", GetParam().floors);
    v.Set(L"NUM_GENXPIANO", GetParam().perFloor);
    Vars texts;
    EXPECT_EQ(BuildPyrxResultText(v, texts), 0);
    // Contains is stricter than comparing texts: a key written with an empty value would fail too.
    EXPECT_FALSE(texts.Contains(L"CALC_VERPRESS_INDEX"));
    EXPECT_FALSE(texts.Contains(L"TRANSLATE_GLOBAL_VERPRESS"));
}

// One count is zero in each row, which shows that any of the three is enough to stop the builder.
const EmptyCase kEmpty[] = {
    {"NoLoadCase", L"0", L"2", L"1"},
    {"NoFloor", L"2", L"0", L"1"},
    {"NoGeneratorPerFloor", L"2", L"2", L"0"},
};

INSTANTIATE_TEST_SUITE_P(Empty, NothingToWriteTest, ::testing::ValuesIn(kEmpty),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// The part between LISTERRWAR_ and the field name, here T_5, ties the fields of one row together.
// The state ERR sends the row to the error table with the errMIN and errMAX limits, and the table
// left without rows says so in words.
TEST_F(ResultTextsTest, ErrorAndWarningTablesListResultsOutsideTheirLimits)
{
    Vars v;
    v.Set(L"LISTERRWAR_T_5_graph_lastVal_st", L"ERR");
    v.Set(L"LISTERRWAR_T_5_textName", L"Temperatura {serbatoio}");
    v.Set(L"LISTERRWAR_T_5_textVar", L"T");
    v.Set(L"LISTERRWAR_T_5_um", L"°C");
    v.Set(L"LISTERRWAR_T_5_graph_lastVal_um", L"95 °C");
    v.Set(L"LISTERRWAR_T_5_graph_lastVal_cond", L">");
    v.Set(L"LISTERRWAR_T_5_errMIN", L"10");
    v.Set(L"LISTERRWAR_T_5_errMAX", L"90");
    v.Set(L"LISTERRWAR_P_2_graph_lastVal_st", L"OK"); // neither list
    v.Set(L"OTHER_graph_lastVal_st", L"ERR");         // no LISTERRWAR_ prefix
    Vars texts;
    BuildErrWarTables(v, texts);
    EXPECT_EQ(texts.Get(L"CALC_ERROR_TABLE", L"?"),
              L"Temperatura \\{serbatoio\\}\\tab T\\tab °C\\tab 95 °C\\tab >\\tab 10\\tab 90\\line ");
    EXPECT_EQ(texts.Get(L"CALC_WARNING_TABLE", L"?"), L"Nessuna voce");
}

// Fields that are not set leave empty cells, so five tabs precede the limits 1 and 2. The errMIN
// of 0 is there to show that a warning row ignores it.
TEST_F(ResultTextsTest, WarningRowsUseTheWarningLimits)
{
    Vars v;
    v.Set(L"LISTERRWAR_Q_graph_lastVal_st", L"WAR");
    v.Set(L"LISTERRWAR_Q_warMIN", L"1");
    v.Set(L"LISTERRWAR_Q_warMAX", L"2");
    v.Set(L"LISTERRWAR_Q_errMIN", L"0");
    Vars texts;
    BuildErrWarTables(v, texts);
    EXPECT_EQ(texts.Get(L"CALC_WARNING_TABLE", L"?"), L"\\tab \\tab \\tab \\tab \\tab 1\\tab 2\\line ");
    EXPECT_EQ(texts.Get(L"CALC_ERROR_TABLE", L"?"), L"Nessuna voce");
}

} // namespace
