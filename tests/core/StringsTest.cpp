#include "core/Strings.h"

#include <gtest/gtest.h>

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
