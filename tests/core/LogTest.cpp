#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "platform/Platform.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fmt/xchar.h>
#include <vector>

using testsupport::TempAppFolder;

namespace {

struct LogFixture : ::testing::Test {
    TempAppFolder app;
    HeadlessUi ui;
    void SetUp() override
    {
        SetUi(&ui);
        BatchMode = false;
        LogMuted = 0;
        LanguageStrings().clear();
    }
    void TearDown() override
    {
        SetUi(nullptr);
        LogMuted = 0;
        BatchMode = false;
        LanguageStrings().clear();
    }
    std::string logText() const { return TempAppFolder::read(PathToNative(GetLogFilePath())); }
    static std::string interactiveName(unsigned n)
    {
        return WideToUtf8(fmt::format(L"Log.{}.{}.{:X}.txt", Utf8ToWide(platform::ComputerName()),
                                      Utf8ToWide(platform::UserName()), n));
    }
};

}  // namespace

TEST_F(LogFixture, ClosedLogHasTitleOneAndWritesNothing)
{
    EXPECT_FALSE(IsLogOpen());
    EXPECT_EQ(GetLogFileName(), L"1");
    WriteLog(L"nothing {}", 1);  // must not crash or create anything
    EXPECT_TRUE(std::filesystem::is_empty(app.path()));
}

TEST_F(LogFixture, InteractiveLogIsNamedAfterComputerUserAndNumber)
{
    OpenLogFile();
    ASSERT_TRUE(IsLogOpen());
    EXPECT_EQ(WideToUtf8(GetLogFileName()), interactiveName(0));
    EXPECT_EQ(GetLogFilePath(), app.folder() + GetLogFileName());  // program folder first
}

TEST_F(LogFixture, SecondInstanceTakesTheNextNumberAndLeavesTheFirstLogAlone)
{
    // Another running instance, started from the program folder, holds log number 0 open.
    testsupport::CurrentFolder here(app.path());
    const std::string first = (app.path() / interactiveName(0)).string();
    platform::File other;
    ASSERT_TRUE(other.OpenWriteExclusive(first));
    ASSERT_TRUE(other.Write("first instance\r\n", 16));

    OpenLogFile();
    EXPECT_EQ(WideToUtf8(GetLogFileName()), interactiveName(1));
    WriteLog(L"second");
    EXPECT_EQ(TempAppFolder::read(first), "first instance\r\n");
}

TEST_F(LogFixture, LinesEndWithCrLfAndWideCharactersBecomeBytes)
{
    ASSERT_TRUE(OpenLogFileNamed(L"Plant.log"));
    WriteLog(L"START - {} : {}", L"Caldaia \u00e8", 5);
    WriteLog(L"{}", L"100% sure \u4e2d");  // a text that is not a format
    WriteLogText(L"raw %d");
    EXPECT_EQ(logText(), "START - Caldaia \xe8 : 5\r\n100% sure ?\r\nraw %d\r\n");
    EXPECT_EQ(GetLogFileName(), L"Plant.log");
}

// A table written at once (WriteLogLines) is, in the file and for a capture, the lines written one
// by one in their place; a muted log takes none of it.
TEST_F(LogFixture, LinesWrittenTogetherAreTheLinesOneByOne)
{
    ASSERT_TRUE(OpenLogFileNamed(L"table.log"));
    LogLineCapture capture;
    WriteLogText(L"before");
    WriteLogLines({L"TMP ---- : Caldaia \u00e8", L"    ---- : 1\t2", L"wide \u4e2d"});
    WriteLogLines({});
    LogMuted = 1;
    WriteLogLines({L"hidden"});
    LogMuted = 0;
    WriteLogText(L"after");
    EXPECT_EQ(logText(), "before\r\nTMP ---- : Caldaia \xe8\r\n    ---- : 1\t2\r\nwide ?\r\nafter\r\n");
    EXPECT_EQ(capture.lines, (std::vector<std::wstring>{L"before", L"TMP ---- : Caldaia \u00e8", L"    ---- : 1\t2",
                                                        L"wide \u4e2d", L"after"}));
}

// The log's lines were written with printf formats before: an argument still prints as printf read
// it from a varargs call. The expected lines are what printf prints for "%d %d" of two flags, "%d
// %d" of two enumerators, "%g %.2f" of two floats, "[%5s|%-3s]" of a character array and a
// literal, and "<%s>" of a text longer than any buffer.
enum PlainKind { kFirstKind = 4, kSecondKind };
enum class ScopedKind : short { Seventh = 7 };

TEST_F(LogFixture, ArgumentsPrintAsPrintfReadThem)
{
    ASSERT_TRUE(OpenLogFileNamed(L"args.log"));
    const bool on = true;
    const float ratio = 0.1f;
    wchar_t name[8] = L"ab";
    const std::wstring big(5000, L'z');
    WriteLog(L"{} {}", on, false);
    WriteLog(L"{} {}", kSecondKind, ScopedKind::Seventh);
    WriteLog(L"{:g} {:.2f}", ratio, 2.5f);
    WriteLog(L"[{:>5}|{:<3}]", name, L"c");
    WriteLog(L"<{}>", big);
    EXPECT_EQ(logText(), "1 0\r\n5 7\r\n0.1 2.50\r\n[   ab|c  ]\r\n<" + std::string(5000, 'z') + ">\r\n");
}

TEST_F(LogFixture, MutedLogSkipsWriteLogButKeepsErrors)
{
    LanguageStrings() = {L"", L"File %s not found"};
    ASSERT_TRUE(OpenLogFileNamed(L"muted.log"));
    LogMuted = 1;
    WriteLog(L"hidden");
    ShowErrorById(1, L"a.xml");
    EXPECT_EQ(logText(), ": File a.xml not found\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"File a.xml not found");
    EXPECT_EQ(ui.messages[0].caption, L"");
    EXPECT_EQ(ui.messages[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(LogFixture, ErrorsInBatchModeAreLoggedNotShown)
{
    BatchMode = true;
    ASSERT_TRUE(OpenLogFileNamed(L"batch.log"));
    ShowError(L"disk full");
    EXPECT_EQ(logText(), ": disk full\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

// A refusal is logged in the one wording of every run and shown in the program's language; with
// no log, standard error gets the logged wording.
TEST_F(LogFixture, AnErrorWithTwoWordingsLogsOneAndShowsTheOther)
{
    ASSERT_TRUE(OpenLogFileNamed(L"two.log"));
    ShowError(L"the file cannot be read", L"il file non si pu\u00f2 leggere");
    EXPECT_EQ(logText(), ": the file cannot be read\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"il file non si pu\u00f2 leggere");

    CloseLogFile();
    ::testing::internal::CaptureStderr();
    ShowError(L"disk full", L"disco pieno");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "disk full\n");
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(LogFixture, EmptyLanguageTextShowsNothing)
{
    LanguageStrings() = {L"", L""};
    ASSERT_TRUE(OpenLogFileNamed(L"empty.log"));
    ShowErrorById(1);
    EXPECT_EQ(logText(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LogFixture, ErrorWithClosedLogGoesToStandardError)
{
    ::testing::internal::CaptureStderr();
    ShowError(L"catalogue missing");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("catalogue missing"), std::string::npos);
    EXPECT_TRUE(ui.messages.empty());
}

struct LanguageCase {
    const char* name;
    int id;
    const wchar_t* expected;
};

class LanguageStringLookup : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageStringLookup, OutOfTableIdsGiveTheNoLanguageText)
{
    LanguageStrings() = {L"zero", L"", L"two"};
    EXPECT_EQ(GetLanguageString(GetParam().id), GetParam().expected);
    LanguageStrings().clear();
}

INSTANTIATE_TEST_SUITE_P(
    Ids, LanguageStringLookup,
    ::testing::Values(LanguageCase{"First", 0, L"zero"}, LanguageCase{"MissingRowIsEmpty", 1, L""},
                      LanguageCase{"Last", 2, L"two"},
                      LanguageCase{"Negative", -1, L"No language is available (String ID:-1)."},
                      LanguageCase{"PastTheEnd", 3, L"No language is available (String ID:3)."}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct FramedUi : HeadlessUi {
    bool HasMainFrame() const override { return true; }
};
}  // namespace

TEST(StatusProgress, ClampsPositionAndNeedsAMainFrame)
{
    HeadlessUi noFrame;
    SetUi(&noFrame);
    SetStatusProgress(0, L"hidden", 0);
    EXPECT_TRUE(noFrame.statuses.empty());

    FramedUi ui;
    SetUi(&ui);
    SetStatusProgress(3, L"full", 150.0f);
    SetStatusProgress(3, L"empty", -5.0f);
    SetStatusProgress(3, L"half", 49.9f);
    SetStatusProgress(2, L"ignored", 0);
    SetStatusProgress(9, L"unknown mode", 0);
    SetUi(nullptr);
    ASSERT_EQ(ui.statuses.size(), 4u);
    EXPECT_EQ(ui.statuses[0].position, 100);
    EXPECT_EQ(ui.statuses[1].position, 0);
    EXPECT_EQ(ui.statuses[2].position, 49);
    EXPECT_EQ(ui.statuses[3].text, L"Ready");
}

struct LanguageTextCase {
    const char* name;
    const wchar_t* text;
    std::vector<LanguageArg> args;
    const wchar_t* expected;
};

class LanguageTexts : public ::testing::TestWithParam<LanguageTextCase>
{
};

// A language text comes from the catalogue: its conversions take the arguments there are, and
// whatever has no argument is printed as it stands (never read from beyond the arguments).
TEST_P(LanguageTexts, AreFilledNotTrustedAsFormats)
{
    const LanguageTextCase& c = GetParam();
    EXPECT_EQ(FormatLanguageText(c.text, c.args), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LanguageTexts,
    ::testing::Values(
        LanguageTextCase{"OneTextArgument", L"Cannot read file %s", {L"/w/a.tovra"}, L"Cannot read file /w/a.tovra"},
        LanguageTextCase{"MoreConversionsThanArguments",
                         L"%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s",
                         {L"x"},
                         L"x%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s"},
        LanguageTextCase{"WriteConversionIsPrintedAsItStands", L"done %n of %s", {L"a"}, L"done %n of a"},
        LanguageTextCase{"PercentSignAndStar", L"100%% at %*d", {7}, L"100% at %*d"},
        LanguageTextCase{"NumberShapes", L"line %d, %.2f m, %5s|", {12, 3.14159, L"ab"}, L"line 12, 3.14 m,    ab|"},
        LanguageTextCase{"KindDecidesNotTheLetter", L"%d and %s", {L"text", 4}, L"text and 4"},
        LanguageTextCase{"HugeWidthIsNotAConversion", L"[%99999s]", {L"a"}, L"[%99999s]"},
        LanguageTextCase{"ArgumentsLeftOverAreNotShown", L"only %s", {L"one", L"two"}, L"only one"},
        // A percent sign written after a figure, as the sizing warnings write it: no conversion.
        LanguageTextCase{"PercentSignBeforeAParenthesis",
                         L"Coverage target not met (%s %): %s collectors (%s)",
                         {L"58.3", L"8", L"8"},
                         L"Coverage target not met (58.3 %): 8 collectors (8)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A data text filled from the program's own values as they are: texts without .c_str(), sizes,
// unsigned counts and single-precision numbers, a null text as "(null)"; each value keeps its own
// kind whatever letter the text gives it.
TEST(DataTexts, TakeTextsAndNumbersOfEveryKind)
{
    const std::wstring file = L"a.xls";
    const wchar_t* none = nullptr;
    EXPECT_EQ(FormatLanguageText(L"%s: %d of %u rows (%zu) %s", {file, size_t{3}, 4u, size_t{5}, none}),
              L"a.xls: 3 of 4 rows (5) (null)");
    EXPECT_EQ(FormatLanguageText(L"%s|%d|%.1f|%g", {7, L"x", 2, 0.5f}), L"7|x|2.0|0.5");
    EXPECT_EQ(FormatLanguageText(L"%x %X %o %04d %-3d|", {255, 255, 8, 7, 5}), L"ff FF 10 0007 5  |");
    EXPECT_EQ(FormatLanguageText(L"%d of %d, 100%%", {3}), L"3 of %d, 100%");
}

// The text that brought the program down on the first unreadable project: sixteen "%s" for the
// one path given.
TEST_F(LogFixture, LanguageTextWithManyConversionsShowsTheGivenPath)
{
    LanguageStrings() = {L"", L"%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s"};
    ASSERT_TRUE(OpenLogFileNamed(L"many.log"));
    BatchMode = true;
    ShowErrorById(1, L"/w/a.tovra");
    EXPECT_EQ(logText(), ": /w/a.tovra%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s\r\n");
}
