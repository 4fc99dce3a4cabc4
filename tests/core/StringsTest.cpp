#include "core/Strings.h"

#include <gtest/gtest.h>

TEST(FormatText, WideStringDirectivesTakeWideArguments)
{
    EXPECT_EQ(FormatText(L"%s-%s", L"a", L"\u00e8"), L"a-\u00e8");
    EXPECT_EQ(FormatText(L"[%5s|%-3s]", L"ab", L"c"), L"[   ab|c  ]");
    EXPECT_EQ(FormatText(L"%S", "narrow"), L"narrow");
    EXPECT_EQ(FormatText(L"%c%c", L'x', L'\u00e9'), L"x\u00e9");
    EXPECT_EQ(FormatText(L"%i %X %.3f %g %%", 42, 255u, 1.5, 0.25), L"42 FF 1.500 0.25 %");
    EXPECT_EQ(FormatText(L"%I64d", static_cast<long long>(1) << 40), L"1099511627776");
}

TEST(FormatText, LongResultsAreNotCut)
{
    std::wstring big(5000, L'z');
    EXPECT_EQ(FormatText(L"<%s>", big.c_str()), L"<" + big + L">");
}

TEST(Utf8, RoundTripAndInvalidBytes)
{
    const std::wstring text = L"Caldaia \u00e8 \u20ac \U0001F525";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(Utf8ToWide("a\xff" "b"), L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xc3"), L"\uFFFD");       // truncated sequence
    EXPECT_EQ(Utf8ToWide("\xc0\xaf"), L"\uFFFD\uFFFD");  // overlong form
    // A whole string with a zero byte inside; zero-terminated text ends at its zero; null is "".
    EXPECT_EQ(Utf8ToWide(std::string("a\0\xc3\xa8", 4)), std::wstring(L"a\0\u00e8", 3));
    EXPECT_EQ(Utf8ToWide("caff\xc3\xa8\0x"), L"caff\u00e8");
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
}

TEST(Ansi, Windows1252Mapping)
{
    EXPECT_EQ(AnsiToWide("\xe8\x80"), L"\u00e8\u20ac");
    EXPECT_EQ(WideToAnsi(L"\u00e8\u20ac\u4e2d"), "\xe8\x80?");
}

TEST(Strings, ReplaceAllDoesNotRescanReplacement)
{
    std::wstring s = L"a\\b\\";
    EXPECT_EQ(ReplaceAll(s, L"\\", L"\\\\"), 2);
    EXPECT_EQ(s, L"a\\\\b\\\\");
    EXPECT_EQ(ReplaceAll(s, L"", L"x"), 0);
}
