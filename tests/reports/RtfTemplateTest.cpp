// The report writer: template joining, placeholders (value, column, table, unit forms), number
// format, escaping, the variable setters and picture lookup.

#include "LanguageTexts.h"
#include "RtfTestSupport.h"
#include "TestSupport.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "reports/rtf/MakeRtf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

namespace
{

using testsupport::TempAppFolder;

// Writes the given templates (bytes, trimEnd) into one report and returns the report's bytes.
class RtfWriterTest : public ::testing::Test
{
  protected:
    std::string run(const std::vector<std::pair<std::string, bool>>& templates,
                    const std::function<void(CMakeRtf&)>& setVars = nullptr)
    {
        CMakeRtf rtf;
        const std::wstring report = m_app.folder() + L"out.rtf";
        EXPECT_TRUE(rtf.OpenReport(report, nullptr));
        if (setVars)
            setVars(rtf);
        int k = 0;
        for (const auto& [bytes, trim] : templates) {
            const std::string name = "t" + std::to_string(k++) + ".rtf";
            m_app.write(name, bytes);
            EXPECT_TRUE(rtf.OpenTemplate(m_app.folder() + Utf8ToWide(name), true));
            EXPECT_TRUE(rtf.WriteTemplate(trim));
            rtf.CloseTemplate();
        }
        EXPECT_TRUE(rtf.reportFile.Commit());
        return TempAppFolder::read(m_app.path() / "out.rtf");
    }
    std::string one(const std::string& body, const std::function<void(CMakeRtf&)>& setVars)
    {
        // A template "<body>}" whose last byte is dropped: the output is the filled body.
        return run({{body + "}", false}}, setVars);
    }

    TempAppFolder m_app;
};

TEST_F(RtfWriterTest, SecondTemplateLosesItsHeaderAndEachItsLastByte)
{
    const std::string first = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title A}}AAA\\par }";
    const std::string second = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\info{\\title B}}BBB\\par }";
    const std::string out = run({{first, false}, {second, false}});
    EXPECT_EQ(out, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title A}}AAA\\par "
                   "{\\info{\\title B}}BBB\\par ");
}

TEST_F(RtfWriterTest, TrimEndReplacesFinalParagraphAndBracesByOneBrace)
{
    const std::string body = "{\\rtf1{\\info{\\title A}}{\\pard X\\par }}";
    EXPECT_EQ(run({{body, true}}), "{\\rtf1{\\info{\\title A}}{\\pard X}");
}

TEST_F(RtfWriterTest, PlaceholderAtTheVeryEndStillGetsTheClosingBraceOfTrimEnd)
{
    const std::string out = run({{"{\\rtf1{\\pard %$V$%", true}}, [](CMakeRtf& r) { r.SetVar(L"V", L"v"); });
    EXPECT_EQ(out, "{\\rtf1{\\pard v}");
}

struct PlaceholderCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> vars;
    std::string body;
    std::string expected;
};

class PlaceholderTest : public RtfWriterTest, public ::testing::WithParamInterface<PlaceholderCase>
{
};

TEST_P(PlaceholderTest, WritesTheExpectedBytes)
{
    const PlaceholderCase& c = GetParam();
    const std::string out = one(c.body, [&](CMakeRtf& r) {
        for (const auto& [n, v] : c.vars)
            r.reportVars.Set(n, v);
    });
    EXPECT_EQ(out, c.expected);
}

const PlaceholderCase kPlaceholderCases[] = {
    {"MissingVariableLeavesNoTrace", {}, "a%$NOPE$%b", "ab"},
    {"ValueFilled", {{L"NAME", L"Caldaia"}}, "[%$NAME$%]", "[Caldaia]"},
    {"ExactNameWinsOverColumnForm", {{L"AB", L"(1,2,3)"}, {L"ABC", L"own"}}, "%$ABC$%", "own"},
    {"ColumnLetterPicksListItem", {{L"AB", L"(1,2,3)"}}, "%$ABC$%", "3"},
    {"ColumnBeyondListGivesWholeValue", {{L"AB", L"(1,2)"}}, "%$ABC$%", "(1,2)"},
    {"DigitBelowAGivesWholeList", {{L"X", L"(a;b)"}}, "%$X1$%", "(a;b)"},
    {"UnclosedBracketNameFallsToColumnForm", {{L"V", L"x"}}, "%$V[$%", "x"},
    {"UnclosedBracketNameMatchesNothingElse", {{L"W", L"x"}}, "%$V[$%", ""},
    {"UnknownUnitIsIgnored", {{L"V", L"2.5"}}, "%$V[nounit]$%", "2.5"},
    {"DecimalsWithoutUnitOnlyRound", {{L"V", L"2.000000 m, 0.126"}}, "%$V[][2]$%", "2.00 m, 0.13"},
    {"ApostropheAndLineBreak", {{L"V", L"l'a\nb"}}, "%$V$%", "l\\rquote a\\par b"},
    {"PathBackslashesDoubled", {{L"V", L"C:\\dir\\f"}}, "%$V$%", "C:\\\\dir\\\\f"},
    {"TabInPlainTextIsText", {{L"V", L"a\\tab b"}}, "%$V$%", "a\\\\tab b"},
    {"BracesInValueAreEscaped", {{L"V", L"x}{\\par y"}}, "%$V$%", "x\\}\\{\\\\par y"},
    {"PictureLikePlainTextIsText", {{L"V", L"{\\*\\x y}"}}, "%$V$%", "\\{\\\\*\\\\x y\\}"},
    {"AccentedCharacterAsHexEscape", {{L"V", L"perch\u00e9"}}, "%$V$%", "perch\\'e9"},
    {"LetterOutsideTheCodePageAsUnicodeEscape", {{L"V", L"\u0141ukasz"}}, "%$V$%", "\\u321?ukasz"},
    {"TableRowJoinedByTabs", {{L"ROW_1", L"a"}, {L"ROW_2", L""}}, "%$ROW_tab$%", "a\\tab "},
    {"TableWithoutFirstRowWritesNothing", {{L"ROW_2", L"b"}}, "%$ROW_tab$%", ""},
    // Table rows that repeat while their '#' variables exist: k is written by "%$#$%".
    {"RowRepeatsForEachNumberedVariable",
     {{L"A_1", L"a1"}, {L"A_2", L"a2"}, {L"A_4", L"a4"}},
     "x\\trowd\\cellx900 %$#$%\\cell %$A_#$%\\cell\\row y",
     "x\\trowd\\cellx900 1\\cell a1\\cell\\row\\trowd\\cellx900 2\\cell a2\\cell\\row y"},
    {"RowGoesOnWhileAnyOfItsVariablesExists",
     {{L"A_1", L"a"}, {L"B_2", L"b"}},
     "\\trowd %$A_#$%|%$B_#$%\\row}",
     "\\trowd a|\\row\\trowd |b\\row}"},
    {"RowThatNoNumberFillsIsLeftOut", {}, "a\\trowd %$#$%:%$A_#$%\\row b\\trowd c\\row", "a b\\trowd c\\row"},
    {"NumberedUnitOptionConvertsEachRow",
     {{L"V_C1", L"1.23456"}, {L"V_C2", L"2"}},
     "\\trowd %$V_C#[][1]$%\\row",
     "\\trowd 1.2\\row\\trowd 2.0\\row"},
    {"HashOutsideATableRowIsNoRow", {{L"A_1", L"a"}}, "%$A_#$%|%$#$%", "|"},
    {"RowControlWordIsNotRowd", {{L"A_1", L"a"}}, "\\trowd\\rowdx %$A_#$%\\row", "\\trowd\\rowdx a\\row"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, PlaceholderTest, ::testing::ValuesIn(kPlaceholderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfWriterTest, TableStopsAfter1024Rows)
{
    const std::string out = one("%$R_tab$%", [](CMakeRtf& r) {
        for (int k = 1; k <= 1100; ++k)
            r.reportVars.Set(L"R_" + std::to_wstring(k), L"x");
    });
    std::string expected = "x";
    for (int k = 2; k <= 1024; ++k)
        expected += "\\tab x";
    EXPECT_EQ(out, expected);
}

TEST_F(RtfWriterTest, UnitOptionConvertsValueAndTableCells)
{
    auto unit = std::make_unique<Unit>();
    unit->name = L"kW\u00b7rtf"; // a name no other test loads; stored in templates as "kW\\'b7rtf"
    unit->scale = 1000.0;
    unit->bias = 0.0;
    UnitList().push_back(std::move(unit));
    const std::string out = one("%$P[kW\\'b7rtf]$%|%$P_tab[kW\\'b7rtf]$%", [](CMakeRtf& r) {
        r.reportVars.Set(L"P", L"2.5");
        r.reportVars.Set(L"P_1", L"2.5");
    });
    UnitList().pop_back();
    EXPECT_EQ(out, "2500|2500");
}

// The values a template prints as numbers: its placeholders with a unit the units table holds or
// with decimals. Plain placeholders, tables and units no table holds print the value as it stands.
TEST_F(RtfWriterTest, NumberPlaceholdersAreThoseWithAUnitOrDecimals)
{
    auto unit = std::make_unique<Unit>();
    unit->name = L"m\u00b2rtf"; // a name no other test loads; stored in templates as "m\\'b2rtf"
    unit->scale = 1.0;
    UnitList().push_back(std::move(unit));
    std::set<std::wstring> names;
    CMakeRtf::NumberPlaceholders("{\\rtf1 %$NAME$% %$plAc[m\\'b2rtf][2]$% %$annuale[][0]$% %$COUNT[m\\'b2rtf]$% "
                                 "%$P_tab[m\\'b2rtf][1]$% %$ODD[nounit]$% %$GRAPH_aACS$%\\par}",
                                 names);
    UnitList().pop_back();
    EXPECT_EQ(names, (std::set<std::wstring>{L"plAc", L"annuale", L"COUNT"}));
}

// "NAME[unit][d]": every converted number with d decimals, rounded, in values (each tab-separated
// cell of a group) and table rows alike. The unit here turns kelvin into degrees Celsius
// (scale 1, bias -273.15): 332.686 K = 59.536 °C -> 59.5; 312.197 K = 39.047 °C -> 39.0;
// 263.15 K = -10.0 °C; 273.16 K = 0.01 °C -> 0.0 (never "-0.0").
TEST_F(RtfWriterTest, DecimalsAfterTheUnitRoundEveryConvertedNumber)
{
    auto unit = std::make_unique<Unit>();
    unit->name = L"degC\u00b7rtf";
    unit->scale = 1.0;
    unit->bias = -273.15;
    UnitList().push_back(std::move(unit));
    const std::string out =
        one("%$T[degC\\'b7rtf][1]$%|%$G[degC\\'b7rtf][1]$%|%$T_tab[degC\\'b7rtf][0]$%|%$Z[degC\\'b7rtf][1]$%|"
            "%$T[degC\\'b7rtf]$%",
            [](CMakeRtf& r) {
                r.reportVars.Set(L"T", L"332.686");
                r.SetRtf(L"G", L"312.197\\tab 263.15");
                r.reportVars.Set(L"T_1", L"332.686");
                r.reportVars.Set(L"T_2", L"312.197");
                r.reportVars.Set(L"Z", L"273.16");
            });
    UnitList().pop_back();
    EXPECT_EQ(out, "59.5|39.0\\tab -10.0|60\\tab 39|0.0|59.54");
}

struct NumberCase {
    const char* name;
    float value;
    const wchar_t* expected;
};
class NumberFormatTest : public ::testing::TestWithParam<NumberCase>
{
};
TEST_P(NumberFormatTest, FormatsByMagnitude)
{
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatConvertedNumber(GetParam().value), GetParam().expected);
}
const NumberCase kNumberCases[] = {
    {"Half", 0.5f, L"0.5"},
    {"ThreeSignificantTruncated", 0.123456f, L"0.123"},
    {"OneToNineThreeDecimals", 5.0f, L"5.000"},
    {"TensTwoDecimals", 12.346f, L"12.35"},
    {"ThousandsNoDecimals", 1234.6f, L"1235"},
    {"TinyThreeDecimals", 0.00005f, L"0.000"},
    {"NegativeFractionThreeDecimals", -0.5f, L"-0.500"},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), L"Error!"},
};
INSTANTIATE_TEST_SUITE_P(Rtf, NumberFormatTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfWriterTest, AppendVarsPutsSeparatorBeforeEveryValue)
{
    CMakeRtf rtf;
    Vars a;
    a.Set(L"V", L"a");
    Vars b;
    b.Set(L"V", L"b");
    rtf.AppendVars(L"\\tab ", a);
    rtf.AppendVars(L"\\tab ", b);
    EXPECT_EQ(rtf.reportVars.GetText(L"V"), L"\\tab a\\tab b");
    EXPECT_TRUE(rtf.IsRtf(L"V"));
}

// The cells AppendVars joins are text: a cell holding RTF of its own ("\tab ", a brace) is
// escaped, the separator between cells is not; a plain value already there becomes the first cell.
TEST_F(RtfWriterTest, AppendVarsEscapesEachCell)
{
    CMakeRtf rtf;
    rtf.SetVar(L"V", L"x{");
    Vars b;
    b.Set(L"V", L"a\\tab }");
    rtf.AppendVars(L"\\tab ", b);
    EXPECT_EQ(rtf.reportVars.GetText(L"V"), L"x\\{\\tab a\\\\tab \\}");
}

TEST_F(RtfWriterTest, SettersMakeDoubledQuotesSingle)
{
    CMakeRtf rtf;
    rtf.SetVar(L"D", L"3\"\" tubo");
    EXPECT_EQ(rtf.reportVars.GetText(L"D"), L"3\" tubo");
}

TEST_F(RtfWriterTest, AddVarsStoresFoundPictureUnderBareNameAndMissingOneWithPrefix)
{
    m_app.write("Data/Images/logo.bmp", rtftest::MakeBmp(4, 2));
    CMakeRtf rtf;
    rtf.programFolder = m_app.folder();
    Vars found;
    found.Set(L"IMAGE_LOGO", L"logo.bmp");
    rtf.AddVars(L"12_", found);
    EXPECT_EQ(rtf.reportVars.GetText(L"IMAGE_LOGO").rfind(L"{\\*\\shppict{\\pict\\picscalex100", 0), 0u);
    EXPECT_FALSE(rtf.reportVars.Contains(L"12_IMAGE_LOGO"));

    Vars missing;
    missing.Set(L"IMAGE_LOGO", L"nothere.jpg");
    CMakeRtf other;
    other.programFolder = m_app.folder();
    other.AddVars(L"12_", missing);
    EXPECT_EQ(other.reportVars.GetText(L"12_IMAGE_LOGO"), L"nothere.jpg");
}

TEST_F(RtfWriterTest, ManufacturerPictureFolderAndItsExtensionSubfolderComeFirst)
{
    m_app.write("Data/Manufacturers/M1/bmp/p.bmp", rtftest::MakeBmp(2, 4));
    m_app.write("Data/Images/p.bmp", rtftest::MakeBmp(4, 2));
    CMakeRtf rtf;
    rtf.programFolder = m_app.folder();
    Vars item;
    item.Set(L"MANUFACTURER", L"M1");
    item.Set(L"IMAGE_P", L"p.bmp");
    ASSERT_TRUE(rtf.FindManufacturerImage(&item, L"IMAGE_P", L""));
    // The portrait picture of the manufacturer (natural size: height brought to its width, 50 %).
    EXPECT_NE(rtf.reportVars.GetText(L"IMAGE_P").find(L"\\picscalex50\\"), std::wstring::npos);
}

TEST_F(RtfWriterTest, PictureNameLeavingTheDataTreeIsNoPicture)
{
    m_app.write("secret.bmp", rtftest::MakeBmp(2, 2));
    CMakeRtf rtf;
    rtf.programFolder = m_app.folder();
    EXPECT_FALSE(rtf.FindManufacturerImage(nullptr, L"IMAGE_X", L"../../secret.bmp"));
    EXPECT_FALSE(rtf.FindManufacturerImage(nullptr, L"IMAGE_X", m_app.folder() + L"secret.bmp"));
    rtf.SetVar(L"IMAGE_X", L"../../secret.bmp");
    EXPECT_EQ(rtf.reportVars.GetText(L"IMAGE_X"), L"../../secret.bmp");
}

TEST_F(RtfWriterTest, ImageFolderAddsDibEmfAndJpegFilesByTitle)
{
    m_app.write("pics/chart.DIB", rtftest::MakeBmp(640, 480));
    m_app.write("pics/draw.emf", rtftest::MakeEmf(0, 603));
    m_app.write("pics/other.png", "ignored");
    CMakeRtf rtf;
    rtf.AddImageFolder(m_app.folder() + L"pics");
    EXPECT_NE(rtf.reportVars.GetText(L"chart").find(
                  L"\\picscalex94\\picscaley94\\picw640\\pich480\\picwgoal9600\\pichgoal7200\\jpegblip ffd8"),
              std::wstring::npos);
    EXPECT_NE(rtf.reportVars.GetText(L"draw").find(L"\\picscalex100\\picscaley100\\picw0\\pich0\\picwgoal9060"
                                                   L"\\pichgoal1515\\emfblip 01000000"),
              std::wstring::npos);
    EXPECT_FALSE(rtf.reportVars.Contains(L"other"));
}

TEST_F(RtfWriterTest, MissingTemplateIsShownOutsideBatchAndLoggedInBatch)
{
    const testsupport::ShippedLanguageTexts texts;
    HeadlessUi ui;
    SetUi(&ui);
    const bool savedBatch = BatchMode;
    BatchMode = false;
    CMakeRtf rtf;
    EXPECT_FALSE(rtf.OpenTemplate(m_app.folder() + L"none.rtf", true));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"ERRORE !");
    EXPECT_EQ(ui.messages[0].text, L"File della relazione non trovato !\nFile Name : " + m_app.folder() + L"none.rtf");
    BatchMode = true;
    EXPECT_FALSE(rtf.OpenTemplate(m_app.folder() + L"none.rtf", true));
    EXPECT_EQ(ui.messages.size(), 1u);
    // The English program says it in English, with the same path: the template and where it was
    // looked for.
    const auto savedStrings = LanguageStrings();
    LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 26033));
    LanguageStrings()[26032] = L"Report template not found!\nLooked for:";
    BatchMode = false;
    EXPECT_FALSE(rtf.OpenTemplate(m_app.folder() + L"Relaz_Calc/set/none.rtf", true));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, L"Report template not found!\nLooked for: " + m_app.folder() + L"Relaz_Calc/set/none.rtf");
    LanguageStrings() = savedStrings;
    BatchMode = savedBatch;
    SetUi(nullptr);
}

TEST_F(RtfWriterTest, ReportThatCannotBeCreatedAsksRetryOnlyWithAWindow)
{
    HeadlessUi ui;
    SetUi(&ui);
    CMakeRtf rtf;
    const std::wstring bad = m_app.folder() + L"no/such/folder/r.rtf";
    EXPECT_FALSE(rtf.OpenReport(bad, nullptr));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(rtf.OpenReport(bad, reinterpret_cast<ReportWindow*>(&ui)));
    EXPECT_EQ(ui.messages.size(), 1u); // the headless answer is no retry
    SetUi(nullptr);
}

// The groups an RTF text opens: its braces that no backslash escapes.
int groupsOpened(const std::string& rtf)
{
    int groups = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i; // the escaped character (a control word's letters are no brace either)
        else if (rtf[i] == '{')
            ++groups;
    }
    return groups;
}

// Whether word ("\\cf1") stands in rtf as a control word, not as escaped text ("\\\\cf1").
bool controlWordIn(const std::string& rtf, const std::string& word)
{
    for (size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1)) {
        size_t backslashes = 0;
        while (backslashes < at && rtf[at - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return true;
    }
    return false;
}

// Writes body into a report of one template with its variables set by setVars; the report's
// bytes.
std::string writeReport(TempAppFolder& app, const std::string& body, const std::function<void(CMakeRtf&)>& setVars)
{
    const std::string head = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                             "{\\info{\\title R}}";
    CMakeRtf rtf;
    EXPECT_TRUE(rtf.OpenReport(app.folder() + L"h.rtf", nullptr));
    setVars(rtf);
    app.write("h.tpl", head + body);
    EXPECT_TRUE(rtf.OpenTemplate(app.folder() + L"h.tpl", false));
    EXPECT_TRUE(rtf.WriteTemplate(true));
    rtf.CloseTemplate();
    EXPECT_TRUE(rtf.FinishReport());
    return TempAppFolder::read(app.path() / "h.rtf");
}

TEST_F(RtfWriterTest, HostileValuesNeverChangeTheReportStructure)
{
    const std::string bytes =
        writeReport(m_app, "{\\pard %$A$% \\tab %$B$% \\tab %$C_tab$%\\par }}", [](CMakeRtf& rtf) {
            rtf.SetVar(L"A", L"}}}{\\rtf1 evil");
            rtf.SetVar(L"B", L"\\tab }");
            rtf.SetVar(L"C_1", L"{\\*\\x");
        });
    const rtftest::RtfDocument doc = rtftest::ParseRtf(bytes);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.text, "}}}{\\rtf1 evil \t\\tab } \t{\\*\\x");
}

// A client's name is text whatever it holds: one beginning "{\*\" (a group a reader skips, then
// red text of 36 points) or holding "\tab " and "\b " prints as it was typed, and the report keeps
// the one group of its paragraph; names of other scripts print letter for letter ("\uN?").
TEST_F(RtfWriterTest, ClientNamesPrintAsTyped)
{
    const std::wstring names[] = {L"{\\*\\x}\\cf1\\fs72 Rossi", L"Rossi\\tab \\b Impianti", L"\u0141ukasz Nowak",
                                  L"\u0391\u03bb\u03ad\u03be\u03b7\u03c2 \u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2",
                                  L"\u0416\u0430\u043d\u043d\u0430 \u0418\u0432\u0430\u043d\u043e\u0432\u0430"};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(WideToUtf8(name));
        Vars header;
        header.Set(L"CLIRAGSOC", name);
        const std::string bytes = writeReport(m_app, "{\\pard Cliente: %$CLIRAGSOC$%\\par }}",
                                              [&](CMakeRtf& rtf) { rtf.AddVars(L"", header); });
        const rtftest::RtfDocument doc = rtftest::ParseRtf(bytes);
        ASSERT_TRUE(doc.ok) << doc.error;
        EXPECT_EQ(doc.unicodeText, L"Cliente: " + name);
        EXPECT_EQ(groupsOpened(bytes), 7) << bytes; // the template's own: the name opened none
        for (const char* word : {"\\cf1", "\\fs72", "\\b ", "\\tab "})
            EXPECT_FALSE(controlWordIn(bytes, word)) << word << " is written as a control word";
        for (unsigned char c : bytes)
            EXPECT_LT(c, 0x80u) << "an 8-bit byte outside an escape";
    }
}

// The program's own RTF keeps its control words: a highlighted verdict, cells joined by tabs, a
// picture; its letters outside ASCII are escaped too, a unit option converts only the numbers of
// its text, and a fragment whose groups do not close within it is written as text.
TEST_F(RtfWriterTest, TheProgramsOwnRtfKeepsItsControlWords)
{
    auto unit = std::make_unique<Unit>();
    unit->name = L"kW\u00b7frag";
    unit->scale = 1000.0;
    unit->bias = 0.0;
    UnitList().push_back(std::move(unit));
    const std::string bytes = writeReport(
        m_app, "{\\pard %$V$%|%$W$%|%$P[kW\\'b7frag][0]$%|%$U$%|%$T$%\\par }}", [](CMakeRtf& rtf) {
            rtf.SetRtf(L"V", L"{\\highlight7 Non verificato}");
            Vars cells;
            cells.Set(L"W", L"\u0141\\tab \u00e8");
            cells.Set(L"P", L"{\\highlight7 2.5}\\tab 1.25");
            rtf.AddRtfVars(L"", cells);
            rtf.SetRtf(L"U", L"{\\b x}}{\\b y");
            rtf.SetRtf(L"T", L"a");
            rtf.SetVar(L"T", L"{\\b plain}"); // set again as text: text it is
        });
    UnitList().pop_back();
    EXPECT_NE(bytes.find("{\\highlight7 Non verificato}|\\u321?\\tab \\'e8|{\\highlight7 2500}\\tab 1250|"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("|\\{\\\\b x\\}\\}\\{\\\\b y|\\{\\\\b plain\\}"), std::string::npos) << bytes;
    EXPECT_TRUE(rtftest::ParseRtf(bytes).ok);
}

} // namespace
