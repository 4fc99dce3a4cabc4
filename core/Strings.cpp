// Text helpers: the conversions between wide text, UTF-8 and the 8-bit code page, and case and
// trimming helpers.

#include "core/Strings.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string_view>

// Converts and compares text without ever reporting an error: input that cannot be represented is
// replaced, by U+FFFD in the UTF-8 conversions and by '?' in the code page one. Both UTF-8
// directions copy the leading ASCII run directly and go through the general loop only from the
// first other character. The two Utf8ToWide overloads share one decoder, the two code page
// functions share one table (indexed one way, searched the other), and the ReplaceAll overloads
// share one template. No state is kept between calls, but the case helpers follow the C locale in
// force.
std::string WideToUtf8(const std::wstring& text)
{
    // Most texts are ASCII: one byte per character, written in place.
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<uint32_t>(text[ascii]) < 0x80)
        ++ascii;
    std::string out(ascii, '\0');
    for (size_t i = 0; i < ascii; ++i)
        out[i] = static_cast<char>(text[i]);
    if (ascii == text.size())
        return out;
    // Room for the worst case, four bytes for each remaining character: "aé" has one ASCII
    // character of two, so 2 + 1 * 3 = 5 = 1 + 4.
    out.reserve(text.size() + (text.size() - ascii) * 3);
    for (wchar_t wc : std::wstring_view(text).substr(ascii)) {
        auto c = static_cast<uint32_t>(wc);
        // Surrogates and values above U+10FFFF have no valid UTF-8 form, so each is written as
        // U+FFFD (EF BF BD).
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The lead byte takes the top four bits and two bytes take six each: U+20AC gives E2
            // 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace
{
std::wstring utf8ToWide(std::string_view text)
{
    // Most texts are ASCII: one character per byte, written in place.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && s[i] < 0x80)
        ++i;
    std::wstring out(i, L'\0');
    for (size_t k = 0; k < i; ++k)
        out[k] = static_cast<wchar_t>(s[k]);
    if (i == n)
        return out;
    // A sequence never yields more characters than it has bytes, so n is enough.
    out.reserve(n);
    while (i < n) {
        unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        int len = 0;
        uint32_t c = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            c = b & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, cannot start a sequence.
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        // Checked before the continuation bytes are read, so a sequence cut off by the end of the
        // text is not read past it.
        if (i + static_cast<size_t>(len) > n) {
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cb = s[i + static_cast<size_t>(k)];
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It rejects overlong forms:
        // C0 AF decodes to 0x2F, below 0x80.
        const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += static_cast<wchar_t>(0xFFFD);
            // Only the lead byte is skipped, so decoding resumes at the very next byte and a valid
            // character after a broken sequence is kept. C0 AF thus becomes two U+FFFD.
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += static_cast<size_t>(len);
    }
    return out;
}
} // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    return utf8ToWide(text);
}

std::wstring Utf8ToWide(const char* text)
{
    // A string_view must not be built from a null pointer, hence the test first.
    return text ? utf8ToWide(text) : std::wstring();
}

namespace
{
// Windows-1252 code points for the bytes 0x80..0x9F (0 = unassigned, kept as the C1 control).
const wchar_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

std::wstring AnsiToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and spoil both the range test
        // and the table index.
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            out += kCp1252High[b - 0x80];
        else
            out += static_cast<wchar_t>(b);
    }
    return out;
}

std::string WideToAnsi(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        if (wc < 0x80 || (wc >= 0xA0 && wc <= 0xFF)) {
            out += static_cast<char>(static_cast<unsigned char>(wc));
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] != 0 && kCp1252High[k] == wc) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        // The five codes without a table entry (81, 8D, 8F, 90, 9D) go back to the bytes
        // AnsiToWide read them from.
        if (mapped == '?' && wc >= 0x80 && wc <= 0x9F)
            mapped = static_cast<char>(static_cast<unsigned char>(wc));
        out += mapped;
    }
    return out;
}

std::string PathToNative(const std::wstring& path)
{
    return WideToUtf8(path);
}

std::wstring ToUpper(std::wstring text)
{
    // Converts one character to one character, so the length never changes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return text;
}

std::wstring ToLower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    // Equal characters need no case folding.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

std::wstring Trim(const std::wstring& text, const wchar_t* chars)
{
    size_t b = text.find_first_not_of(chars);
    // Nothing but trimmed characters, or an empty text; substr would throw on npos.
    if (b == std::wstring::npos)
        return {};
    size_t e = text.find_last_not_of(chars);
    return text.substr(b, e - b + 1);
}

template <class S> static int replaceAllImpl(S& text, const S& what, const S& with)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (what.empty())
        return 0;
    int count = 0;
    size_t pos = 0;
    while ((pos = text.find(what, pos)) != S::npos) {
        text.replace(pos, what.size(), with);
        // Continues after the inserted text, so replacing "a" by "aa" ends. Replacing "aa" by "a"
        // in "aaa" leaves "aa" and counts 1.
        pos += with.size();
        ++count;
    }
    return count;
}

int ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    return replaceAllImpl(text, what, with);
}
int ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    return replaceAllImpl(text, what, with);
}
