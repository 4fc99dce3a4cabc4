#include "core/TextConv.h"
#include "core/Globals.h"
#include "core/Strings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <limits>
#include <random>
#include <vector>

TEST(NumberFormats, FixedPrintfForms)
{
    EXPECT_EQ(FormatInt(-12), L"-12");
    EXPECT_EQ(BoolToText(1), L"1");
    EXPECT_EQ(BoolToText(0), L"0");
    EXPECT_EQ(FormatFloat(1.5f), L"1.500000");
    EXPECT_EQ(FormatFloatG(0.1f), L"0.1");
    EXPECT_EQ(FormatFloatG(1234567.0f), L"1.23457e+06");
    EXPECT_EQ(FormatFloatPrec(2.345f, 1), L"2.3");
}

// A shown figure never says "-0.0": water's 273.15 K held in single precision lies just below
// 0 C, and a small negative margin rounds to zero; a figure that stays negative keeps its sign.
TEST(NumberFormats, AFigureThatRoundsToZeroHasNoSign)
{
    const struct {
        double value;
        int decimals;
        const wchar_t* shown;
    } cases[] = {
        {static_cast<double>(273.15f) - 273.15, 1, L"0.0"},
        {-0.04, 1, L"0.0"},
        {-0.4, 0, L"0"},
        {-0.0, 2, L"0.00"},
        {-0.06, 1, L"-0.1"},
        {-12.345, 2, L"-12.35"}, // -12.3450000000000006
        {0.5, -1, L"0.500000"},  // a negative count of decimals is printf's six
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixedFigure(c.value, c.decimals), c.shown) << c.value << " to " << c.decimals;
}

struct LocaleCase {
    const char* name;
    const wchar_t* decimal;
    const wchar_t* thousand;
    const wchar_t* text;
    float expected;
};

class LocaleNumbers : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(LocaleNumbers, ReadWithTheUsersSeparators)
{
    const std::wstring savedDec = DecimalSeparator(), savedThou = ThousandSeparator();
    DecimalSeparator() = GetParam().decimal;
    ThousandSeparator() = GetParam().thousand;
    EXPECT_FLOAT_EQ(ParseLocaleFloat(GetParam().text), GetParam().expected);
    DecimalSeparator() = savedDec;
    ThousandSeparator() = savedThou;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleNumbers,
                         ::testing::Values(LocaleCase{"ItalianGrouped", L",", L".", L"1.234,5", 1234.5f},
                                           LocaleCase{"ItalianDotIsGrouping", L",", L".", L"1.5", 15.0f},
                                           LocaleCase{"EnglishGrouped", L".", L",", L"1,234.5", 1234.5f},
                                           LocaleCase{"LeadingBlanksAndSign", L".", L"", L"  -2.5e1 m", -25.0f},
                                           LocaleCase{"NoNumber", L".", L"", L"abc", 0.0f},
                                           LocaleCase{"Empty", L",", L".", L"", 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RtfCase {
    const char* name;
    const char* rtf;
    const wchar_t* text;
};

class RtfToPlain : public ::testing::TestWithParam<RtfCase>
{
};

TEST_P(RtfToPlain, Decodes)
{
    EXPECT_EQ(RtfToText(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Fragments, RtfToPlain,
                         ::testing::Values(RtfCase{"HexEscape", "caff\\'e9", L"caff\u00e9"},
                                           RtfCase{"Rquote", "l\\rquote acqua", L"l'acqua"},
                                           RtfCase{"Par", "a\\par b", L"a\nb"},
                                           RtfCase{"DoubledBackslash", "C:\\\\dir", L"C:\\dir"},
                                           RtfCase{"EscapedBackslashBeforePar", "x\\\\par y", L"x\\par y"},
                                           RtfCase{"Braces", "\\{a\\}", L"{a}"},
                                           RtfCase{"Cp1252Byte", "\x80", L"\u20ac"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToRtfCase {
    const char* name;
    const wchar_t* text;
    const char* rtf;
};

class PlainToRtf : public ::testing::TestWithParam<ToRtfCase>
{
};

// Plain text is written as text whatever it holds: no control word, group or picture of its own
// reaches the document, and every letter prints (Windows-1252 as "\'hh", any other as "\uN?" with
// N the signed 16-bit unit: L with stroke U+0141 = 321, Greek alpha U+03B1 = 945, Cyrillic Zhe
// U+0416 = 1046, U+FB01 = 64257 - 65536 = -1279, U+1F525 = the surrogates D83D DD25 = -10179 -8923).
TEST_P(PlainToRtf, Encodes)
{
    EXPECT_EQ(TextToRtf(GetParam().text), GetParam().rtf);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainToRtf,
                         ::testing::Values(ToRtfCase{"Backslash", L"a\\b", "a\\\\b"},
                                           ToRtfCase{"TabTextIsText", L"a\\tab b", "a\\\\tab b"},
                                           ToRtfCase{"HighlightTextIsText", L"{\\highlight7 x}", "\\{\\\\highlight7 x\\}"},
                                           ToRtfCase{"PictureLikeTextIsText", L"{\\*\\x}\\cf2\\fs72 Rossi",
                                                     "\\{\\\\*\\\\x\\}\\\\cf2\\\\fs72 Rossi"},
                                           ToRtfCase{"AccentedLetter", L"\u00e8", "\\'e8"},
                                           ToRtfCase{"EuroSign", L"\u20ac", "\\'80"},
                                           ToRtfCase{"NoBreakSpace", L"\u00a0", "\\'a0"},
                                           ToRtfCase{"PolishName", L"\u0141ukasz", "\\u321?ukasz"},
                                           ToRtfCase{"GreekName", L"\u0391\u03bb\u03ad\u03be\u03b7\u03c2",
                                                     "\\u913?\\u955?\\u941?\\u958?\\u951?\\u962?"},
                                           ToRtfCase{"CyrillicLetter", L"\u0416", "\\u1046?"},
                                           ToRtfCase{"HighUnitIsNegative", L"\ufb01", "\\u-1279?"},
                                           ToRtfCase{"BeyondTheBasicPlane", L"\U0001F525", "\\u-10179?\\u-8923?"},
                                           ToRtfCase{"ApostropheAndLineFeed", L"l'a\nb", "l\\rquote a\\par b"},
                                           ToRtfCase{"CarriageReturnLineFeedIsOneBreak", L"a\r\nb", "a\\par b"},
                                           ToRtfCase{"TabCharacter", L"a\tb", "a\\tab b"},
                                           ToRtfCase{"OtherControlCharacterLeftOut", L"a\x01" L"b", "ab"},
                                           ToRtfCase{"BracesEscaped", L"{\\b x}", "\\{\\\\b x\\}"},
                                           ToRtfCase{"LastBackslash", L"x\\", "x\\\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's own RTF keeps its control words and groups; only its letters outside ASCII are
// written as escapes.
TEST(RtfFragments, KeepTheirControlWordsAndEncodeTheirLetters)
{
    EXPECT_EQ(RtfToAscii(L"{\\highlight7 Non verificato}\\tab \u00e8\\tab \u0141"),
              "{\\highlight7 Non verificato}\\tab \\'e8\\tab \\u321?");
    EXPECT_TRUE(RtfGroupsBalanced(L"{\\*\\x y}\\tab {a}"));
    EXPECT_FALSE(RtfGroupsBalanced(L"{\\*\\x}}{\\rtf1"));
    EXPECT_FALSE(RtfGroupsBalanced(L"{x}\\"));
    EXPECT_TRUE(RtfGroupsBalanced(L"\\{ \\}"));
}

TEST(RtfRoundTrip, PlainTextSurvives)
{
    for (const wchar_t* text : {L"C:\\par x\\'e9 {y}", L"l'acqua\ne \u00e8 \\rquote", L"}{", L"100% \\\\ ok",
                                L"\u0141ukasz \u0416 \u03b1\u03b2 \U0001F525 \u20ac", L"{\\*\\x}\\tab \\u321?"}) {
        EXPECT_EQ(RtfToText(TextToRtf(text)), text) << WideToUtf8(text);
    }
}

namespace
{

struct NumberTextCase {
    const char* name;
    std::wstring text;
    bool number;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase>
{
};

TEST_P(NumberText, CountsSignsPointsAndExponents)
{
    EXPECT_EQ(IsNumberText(GetParam().text), GetParam().number);
}

const NumberTextCase kNumberTextCases[] = {
    {"Integer", L"3", true},           {"NegativeDecimal", L"-1.5", true},
    {"Exponent", L"1e+5", true},       {"TwoLeadingMinus", L"--1", true},
    {"TwoInnerMinus", L"1-2-3", true}, {"EmptyText", L"", true},
    {"TwoPoints", L"1..2", false},     {"ThreeMinus", L"1-2-3-4", false},
    {"TwoExponents", L"1e5e", false},  {"Letters", L"abc", false},
    {"Blank", L" 1", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, NumberText, ::testing::ValuesIn(kNumberTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace
{

// The fast "%.15g" must print what printf prints, digit for digit: stored projects and results are
// compared byte for byte.
TEST(DoubleG, MatchesPrintfForTheNumbersProjectsHold)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             1.0 / 3.0,
                             2.0 / 3.0,
                             123456789012345.0,
                             1234567890123456.0,
                             1e15,
                             1e-5,
                             0.0001,
                             0.00012345678901234567,
                             6.02214076e23,
                             -2.5e-300,
                             4.9406564584124654e-324,
                             1.7976931348623157e308,
                             0.7071067811865476,
                             999999999999999.5,
                             // whole numbers, around the precisions' limits
                             9.0,
                             10.0,
                             -7.0,
                             80.0,
                             123456.0,
                             1234567.0,
                             -100000000000000.0,
                             999999999999999.0,
                             4503599627370496.0,
                             0.5,
                             1.0 - 1e-16,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (int precision : {1, 6, 15, 17}) {
        for (double v : values) {
            wchar_t expected[128];
            std::swprintf(expected, 128, L"%.*g", precision, v);
            EXPECT_EQ(FormatDoubleG(v, precision), std::wstring(expected))
                << "value " << v << " precision " << precision;
        }
    }
    std::wstring text = L"x=";
    AppendDoubleG(text, 0.25, 15);
    EXPECT_EQ(text, L"x=0.25");
}

// The same over many values of the kinds projects hold (lengths and coordinates with a few
// decimals, sines and cosines, results of divisions, any bit pattern), at the precisions used.
TEST(DoubleG, MatchesPrintfOverManyValues)
{
    std::mt19937_64 random(51);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> decimals(0, 6), scale(-12, 15);
    int mismatches = 0;
    for (int i = 0; i < 60000 && mismatches < 5; ++i) {
        double v = 0;
        switch (i % 4) {
        case 0: // a few decimals: 0.08, 12.5, -3.125
            v = std::round(unit(random) * 1e5) / std::pow(10.0, decimals(random));
            break;
        case 1: // an angle's sine or cosine, or a quotient
            v = i % 8 == 1 ? std::sin(unit(random) * 7) : unit(random) / 3.0;
            break;
        case 2: // any magnitude
            v = unit(random) * std::pow(10.0, scale(random));
            break;
        default: { // any bit pattern that is a number
            const unsigned long long bits = random();
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                v = 1.5;
        }
        }
        for (int precision : {1, 6, 15}) {
            wchar_t expected[128];
            std::swprintf(expected, 128, L"%.*g", precision, v);
            if (FormatDoubleG(v, precision) != expected) {
                ++mismatches;
                ADD_FAILURE() << "value " << v << " precision " << precision << ": "
                              << WideToUtf8(FormatDoubleG(v, precision)) << " against " << WideToUtf8(expected);
            }
        }
    }
}

// "%.*f", "%f", "%g" and "%i" made without printf give printf's own text: halves that round to even
// or away by the binary value (0.125, 2.675), the sign of a zero and of a negative that rounds to
// zero, precisions 0 and negative, huge and tiny values, infinities and not-a-number.
TEST(DoubleF, MatchesPrintfForTheNumbersCalculationsWrite)
{
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -2.5,
                             0.125,
                             0.375,
                             2.675,
                             1.005,
                             -0.001,
                             -0.004999,
                             273.15,
                             1.0 / 3.0,
                             999.995,
                             9.9999999,
                             123456789.125,
                             1e15 + 0.5,
                             1e20,
                             1e-7,
                             static_cast<double>(3.4028234663852886e38f),
                             static_cast<double>(1.17549435e-38f),
                             1.7976931348623157e308,
                             4.9406564584124654e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (int precision : {-1, 0, 1, 2, 3, 6, 10}) {
        for (double v : values) {
            std::vector<wchar_t> expected(512);
            std::swprintf(expected.data(), expected.size(), L"%.*f", precision, v);
            EXPECT_EQ(FormatDoubleF(v, precision), std::wstring(expected.data()))
                << "value " << v << " precision " << precision;
        }
    }
    // Floats of every magnitude a calculation meets (random bit patterns, fixed seed), through the
    // float entries.
    std::mt19937 random(13384);
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(random()));
        if (!std::isfinite(v) || std::fabs(v) > 1.0e9f)
            continue;
        wchar_t expected[512];
        std::swprintf(expected, 512, L"%.2f", static_cast<double>(v));
        EXPECT_EQ(FormatFloatPrec(v, 2), std::wstring(expected)) << v;
        std::swprintf(expected, 512, L"%f", static_cast<double>(v));
        EXPECT_EQ(FormatFloat(v), std::wstring(expected)) << v;
        std::swprintf(expected, 512, L"%g", static_cast<double>(v));
        EXPECT_EQ(FormatFloatG(v), std::wstring(expected)) << v;
    }
    for (long long n : {0LL, -1LL, 7LL, 2147483647LL, -2147483648LL}) {
        std::wstring text = L"n=";
        AppendInt(text, n);
        wchar_t expected[64];
        std::swprintf(expected, 64, L"n=%lld", n);
        EXPECT_EQ(text, std::wstring(expected));
    }
    EXPECT_EQ(FormatInt(-42), L"-42");
}

} // namespace
