#include "core/Strings.h"

#include <cstdarg>
#include <gtest/gtest.h>

namespace
{
// FormatTextV called as the varargs log writers call it.
std::wstring formatV(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    return text;
}
} // namespace

TEST(FormatTextV, WideStringDirectivesTakeWideArguments)
{
    EXPECT_EQ(formatV(L"%s-%s", L"a", L"\u00e8"), L"a-\u00e8");
    EXPECT_EQ(formatV(L"[%5s|%-3s]", L"ab", L"c"), L"[   ab|c  ]");
    EXPECT_EQ(formatV(L"%S", "narrow"), L"narrow");
    EXPECT_EQ(formatV(L"%c%c", L'x', L'\u00e9'), L"x\u00e9");
    EXPECT_EQ(formatV(L"%i %X %.3f %g %%", 42, 255u, 1.5, 0.25), L"42 FF 1.500 0.25 %");
    EXPECT_EQ(formatV(L"%I64d", static_cast<long long>(1) << 40), L"1099511627776");
}

TEST(FormatTextV, LongResultsAreNotCut)
{
    std::wstring big(5000, L'z');
    EXPECT_EQ(formatV(L"<%s>", big.c_str()), L"<" + big + L">");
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
