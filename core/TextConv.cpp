#include "core/TextConv.h"

#include "core/Globals.h"
#include "core/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <fmt/format.h>
#include <fmt/xchar.h>

namespace
{

// Appends ASCII bytes widened, in one step (append from a char range would build a temporary
// wide text first).
void appendAscii(std::wstring& text, const char* begin, const char* end)
{
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(end - begin));
    wchar_t* out = text.data() + at;
    for (const char* c = begin; c != end; ++c)
        *out++ = static_cast<wchar_t>(static_cast<unsigned char>(*c));
}

} // namespace

std::wstring FormatInt(int value)
{
    std::wstring text;
    AppendInt(text, value);
    return text;
}
std::wstring BoolToText(unsigned char value)
{
    return fmt::format(L"{}", static_cast<int>(value));
}
std::wstring FormatFloat(float value)
{
    return FormatDoubleF(static_cast<double>(value), 6);
}
std::wstring FormatFloatG(float value)
{
    return FormatDoubleG(static_cast<double>(value), 6);
}

namespace
{

// "%.<precision>g" of a value from its shortest exact digits, when they number at most
// precision (1 to 15): the value then lies closer to those digits than half a unit of the last of
// precision digits, so printf's rounding gives the same digits and the same exponent. False
// (nothing written) for any other value or precision.
bool shortestAsG(std::wstring& text, double value, int precision)
{
    // Only normal numbers: a subnormal's exact value can lie far from its shortest digits.
    if (precision < 1 || precision > 15 || !std::isnormal(value))
        return false;
    char shortest[40];
    const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    if (ec != std::errc())
        return false;
    // "-d.ddde-XX": the sign, the digits without the point, the exponent.
    const char* at = shortest;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[24];
    int count = 0;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.') {
            if (count == static_cast<int>(sizeof digits))
                return false;
            digits[count++] = *at;
        }
    if (at == end || count > precision)
        return false;
    int exponent = 0;
    std::from_chars(at + 1 + (at[1] == '+' ? 1 : 0), end, exponent);
    char out[64];
    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent < -4 || exponent >= precision) {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            for (int i = 1; i < count; ++i)
                *o++ = digits[i];
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *o++ = '0';
        o = std::to_chars(o, out + sizeof out, magnitude).ptr;
    } else if (exponent >= 0) {
        // count <= precision and exponent < precision: at most 15 characters before the point.
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *o++ = '.';
            for (int i = exponent + 1; i < count; ++i)
                *o++ = digits[i];
        }
    } else {
        *o++ = '0';
        *o++ = '.';
        for (int i = -1; i > exponent; --i)
            *o++ = '0';
        for (int i = 0; i < count; ++i)
            *o++ = digits[i];
    }
    appendAscii(text, out, o);
    return true;
}

} // namespace

void AppendDoubleG(std::wstring& text, double value, int precision)
{
    char buffer[64];
    // A whole number of at most precision digits (the frames' 0, 1 and -1 and round lengths): "%g"
    // writes its digits alone, as the integer's own conversion does at a fraction of the cost.
    static constexpr double kWholeLimits[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (precision >= 1 && std::fabs(value) < kWholeLimits[std::min(precision, 15)] && value == std::trunc(value)) {
        char* at = buffer;
        if (std::signbit(value))
            *at++ = '-'; // "-0" as well
        const char* end = std::to_chars(at, buffer + sizeof buffer, static_cast<long long>(std::fabs(value))).ptr;
        appendAscii(text, buffer, end);
        return;
    }
    if (shortestAsG(text, value, precision))
        return;
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (ec != std::errc()) {
        text += fmt::format(L"{:.{}g}", value, PrintfPrecision(precision));
        return;
    }
    appendAscii(text, buffer, end); // ASCII digits, signs, '.', 'e', "inf", "nan"
}

std::wstring FormatDoubleG(double value, int precision)
{
    std::wstring text;
    AppendDoubleG(text, value, precision);
    return text;
}
std::wstring FormatFloatPrec(float value, int decimals)
{
    return FormatDoubleF(static_cast<double>(value), decimals);
}

void AppendDoubleF(std::wstring& text, double value, int precision)
{
    if (precision < 0)
        precision = 6;
    char buffer[128];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (ec != std::errc()) {
        // Longer than the buffer (a very large number or precision): printf itself.
        text += fmt::format(L"{:.{}f}", value, precision);
        return;
    }
    appendAscii(text, buffer, end); // ASCII digits, '-', '.', "inf", "nan"
}

std::wstring FormatDoubleF(double value, int precision)
{
    std::wstring text;
    AppendDoubleF(text, value, precision);
    return text;
}

void AppendInt(std::wstring& text, long long value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    appendAscii(text, buffer, end);
}

double ParseLeadingDouble(const std::wstring& text, size_t* consumed)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    // Only the characters a decimal number can hold; from_chars is locale-independent.
    std::string narrow;
    if (i < text.size() && text[i] == L'+')
        ++i;
    for (size_t k = i; k < text.size(); ++k) {
        wchar_t c = text[k];
        if ((c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E')
            narrow += static_cast<char>(c);
        else
            break;
    }
    double value = 0.0;
    auto res = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (res.ec != std::errc()) {
        if (consumed)
            *consumed = 0;
        return 0.0;
    }
    if (consumed)
        *consumed = i + static_cast<size_t>(res.ptr - narrow.data());
    return value;
}

float ParseLocaleFloat(const std::wstring& text)
{
    std::wstring t = text;
    if (!ThousandSeparator().empty())
        ReplaceAll(t, ThousandSeparator(), L"");
    if (!DecimalSeparator().empty() && DecimalSeparator() != L".")
        ReplaceAll(t, DecimalSeparator(), L".");
    return static_cast<float>(ParseLeadingDouble(t));
}

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool startsWith(const std::string& s, size_t pos, const char* what)
{
    return s.compare(pos, std::char_traits<char>::length(what), what) == 0;
}

// The Windows-1252 byte of a character above 0x7F, or -1 when the code page lacks it.
int cp1252Byte(wchar_t c)
{
    const std::string byte = WideToAnsi(std::wstring(1, c));
    if (byte.size() != 1 || byte[0] == '?')
        return -1;
    return static_cast<unsigned char>(byte[0]);
}

// One character outside ASCII as RTF: "\'hh" of its Windows-1252 byte, else "\uN?" with N the
// signed 16-bit code unit (a character beyond the basic plane as its two surrogates).
void appendEncoded(std::string& out, wchar_t c)
{
    const int byte = c <= 0xFFFF ? cp1252Byte(c) : -1;
    if (byte >= 0) {
        fmt::format_to(std::back_inserter(out), "\\'{:02x}", byte);
        return;
    }
    auto unit = [&](long u) { fmt::format_to(std::back_inserter(out), "\\u{}?", u > 32767 ? u - 65536 : u); };
    const long code = static_cast<long>(static_cast<unsigned long>(c));
    if (code > 0xFFFF && code <= 0x10FFFF) {
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        unit(code & 0xFFFF);
    }
}

} // namespace

std::wstring RtfToText(const std::string& rtf)
{
    // One left-to-right pass, so an escaped backslash followed by "par " or "'e9" stays literal text.
    std::wstring out;
    std::string run; // 8-bit text waiting for conversion
    auto flush = [&]() {
        out += AnsiToWide(run);
        run.clear();
    };
    for (size_t i = 0; i < rtf.size();) {
        if (rtf[i] != '\\') {
            run += rtf[i++];
            continue;
        }
        if (i + 3 < rtf.size() && rtf[i + 1] == '\'' && hexValue(rtf[i + 2]) >= 0 && hexValue(rtf[i + 3]) >= 0) {
            run += static_cast<char>(hexValue(rtf[i + 2]) * 16 + hexValue(rtf[i + 3]));
            i += 4;
        } else if (startsWith(rtf, i, "\\\\")) {
            run += '\\';
            i += 2;
        } else if (startsWith(rtf, i, "\\rquote ")) {
            run += '\'';
            i += 8;
        } else if (startsWith(rtf, i, "\\par ")) {
            flush();
            out += L'\n';
            i += 5;
        } else if (startsWith(rtf, i, "\\{") || startsWith(rtf, i, "\\}")) {
            run += rtf[i + 1];
            i += 2;
        } else if (i + 2 < rtf.size() && rtf[i + 1] == 'u' &&
                   (rtf[i + 2] == '-' || (rtf[i + 2] >= '0' && rtf[i + 2] <= '9'))) {
            // "\uN" and the one character that stands in for it in older readers.
            size_t j = i + 2;
            long n = 0;
            const bool negative = rtf[j] == '-';
            if (negative)
                ++j;
            while (j < rtf.size() && rtf[j] >= '0' && rtf[j] <= '9' && n < 100000)
                n = n * 10 + (rtf[j++] - '0');
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            if (j + 3 < rtf.size() && rtf[j] == '\\' && rtf[j + 1] == '\'')
                j += 4;
            else if (j < rtf.size())
                ++j;
            const long unit = negative ? 65536 - n : n;
            flush();
            if (unit >= 0xDC00 && unit <= 0xDFFF && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) {
                const long high = out.back();
                out.back() = static_cast<wchar_t>(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            } else {
                out += static_cast<wchar_t>(unit);
            }
            i = j;
        } else {
            run += rtf[i++];
        }
    }
    flush();
    return out;
}

std::wstring EscapeRtfText(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\' || c == L'{' || c == L'}') {
            out += L'\\';
            out += c;
        } else if (c == L'\'') {
            out += L"\\rquote ";
        } else if (c == L'\n') {
            out += L"\\par ";
        } else if (c == L'\r') {
            if (i + 1 >= text.size() || text[i + 1] != L'\n')
                out += L"\\par ";
        } else if (c == L'\t') {
            out += L"\\tab ";
        } else if (c < 0x20) {
            // Other control characters have no place in a document's text.
        } else {
            out += c;
        }
    }
    return out;
}

std::string RtfToAscii(const std::wstring& rtf)
{
    std::string out;
    out.reserve(rtf.size() + 16);
    for (wchar_t c : rtf) {
        if (c >= 0 && c < 0x80)
            out += static_cast<char>(c);
        else
            appendEncoded(out, c);
    }
    return out;
}

std::string TextToRtf(const std::wstring& text)
{
    return RtfToAscii(EscapeRtfText(text));
}

bool RtfGroupsBalanced(const std::wstring& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        const wchar_t c = rtf[i];
        if (c == L'\\') {
            if (i + 1 == rtf.size())
                return false;
            ++i; // the escaped character
            continue;
        }
        if (c == L'{')
            ++depth;
        else if (c == L'}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

bool IsNumberText(const std::wstring& text)
{
    std::wstring rest;
    int points = 0, exps = 0, pluses = 0, minuses = 0;
    for (wchar_t c : text) {
        switch (c) {
        case L'.':
            ++points;
            break;
        case L'e':
        case L'E':
            ++exps;
            break;
        case L'+':
            ++pluses;
            break;
        case L'-':
            ++minuses;
            break;
        default:
            rest += c;
        }
    }
    for (wchar_t c : rest)
        if (c < L'0' || c > L'9')
            return false;
    return points <= 1 && exps <= 1 && pluses <= 1 && minuses <= 2;
}

std::wstring FormatFixedFigure(double value, int decimals)
{
    std::wstring text = FormatDoubleF(value, decimals);
    if (!text.empty() && text.front() == L'-' && text.find_first_not_of(L"-0.") == std::wstring::npos)
        text.erase(0, 1);
    return text;
}
