// The language texts: the text of an id from the language table, and a text filled with its
// arguments, each conversion checked against the argument's kind (the text is data, never a printf
// format).

#include "core/LanguageText.h"

#include "core/Globals.h"
#include "core/Strings.h"
#include "core/texts/DiskCanOnlyBe.h"
#include "core/texts/DiskIsFull.h"
#include "core/texts/DiskQuotaIsUsed.h"
#include "core/texts/DocumentCannotBeMade.h"
#include "core/texts/ThereIsNoPermission.h"

#include <cwchar>
#include <utility>
#include <fmt/printf.h>
#include <fmt/xchar.h>

std::wstring GetLanguageString(int id)
{
    const auto& strings = LanguageStrings();
    if (id >= 0 && static_cast<size_t>(id) < strings.size())
        return strings[static_cast<size_t>(id)];
    return fmt::format(L"No language is available (String ID:{}).", id);
}

std::wstring LanguageStringOr(int id, const std::wstring& fallback)
{
    const auto& strings = LanguageStrings();
    if (id >= 0 && static_cast<size_t>(id) < strings.size() && !strings[static_cast<size_t>(id)].empty())
        return strings[static_cast<size_t>(id)];
    return fallback;
}

namespace
{

// One conversion of a language text at text[i] ('%'): its parts, checked, or false when what
// follows is not a conversion this formatter fills.
struct Conversion {
    std::wstring flags;
    std::wstring width;
    std::wstring precision; // with its '.'
    wchar_t type = 0;
    size_t end = 0; // index after the conversion
};

bool readConversion(const std::wstring& text, size_t i, Conversion& c)
{
    size_t k = i + 1;
    while (k < text.size() && std::wcschr(L"-+ #0", text[k]) && c.flags.size() < 5)
        c.flags += text[k++];
    while (k < text.size() && text[k] >= L'0' && text[k] <= L'9')
        c.width += text[k++];
    if (k < text.size() && text[k] == L'.') {
        c.precision = L".";
        ++k;
        while (k < text.size() && text[k] >= L'0' && text[k] <= L'9')
            c.precision += text[k++];
    }
    if (c.width.size() > 3 || c.precision.size() > 4)
        return false; // no text of thousands of blanks from a data file
    if (text.compare(k, 3, L"I64") == 0)
        k += 3;
    else
        while (k < text.size() && std::wcschr(L"hlLqjzt", text[k]))
            ++k;
    if (k >= text.size() || !std::wcschr(L"diouxXcCeEfFgGaAsSp", text[k]))
        return false; // "%n", '*', an unknown letter: printed as they stand
    c.type = text[k];
    c.end = k + 1;
    return true;
}

// The argument in the conversion's shape. The format handed to fmt's printf is built here from the
// checked parts and the argument's own kind, never taken from the text.
std::wstring formatArgument(const Conversion& c, const LanguageArg& a)
{
    const std::wstring head = L"%" + c.flags + c.width + c.precision;
    const bool integerType = std::wcschr(L"diouxXcCp", c.type) != nullptr;
    const bool realType = std::wcschr(L"eEfFgGaA", c.type) != nullptr;
    switch (a.kind) {
    case LanguageArg::Kind::Integer:
        if (realType)
            return fmt::sprintf(head + c.type, static_cast<double>(a.integer));
        if (integerType && c.type != L'c' && c.type != L'C' && c.type != L'p')
            return fmt::sprintf(head + L"ll" + c.type, a.integer);
        return fmt::sprintf(L"%" + c.flags + c.width + L"lld", a.integer);
    case LanguageArg::Kind::Real:
        if (realType)
            return fmt::sprintf(head + c.type, a.real);
        return fmt::sprintf(L"%" + c.flags + c.width + L"g", a.real);
    case LanguageArg::Kind::Text:
    default:
        return fmt::sprintf(L"%" + c.flags + c.width + (c.type == L's' || c.type == L'S' ? c.precision : L"") + L"s",
                            a.text);
    }
}

} // namespace

std::wstring FormatLanguageText(const std::wstring& text, const std::vector<LanguageArg>& args)
{
    std::wstring out;
    size_t next = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != L'%') {
            out += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        Conversion c;
        if (next < args.size() && readConversion(text, i, c)) {
            out += formatArgument(c, args[next++]);
            i = c.end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::wstring FormatLanguageString(int id, const std::vector<LanguageArg>& args)
{
    return FormatLanguageText(GetLanguageString(id), args);
}

namespace
{

// The format as a pattern: its characters as they stand ("%%" as '%'), a conversion as a wildcard
// (several in a row as one), and whether it holds any character.
struct FormatPattern {
    std::vector<wchar_t> chars; // 0: a wildcard
    bool literal = false;
};

FormatPattern patternOf(const std::wstring& format)
{
    FormatPattern p;
    for (size_t i = 0; i < format.size();) {
        Conversion c;
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L'%') {
            p.chars.push_back(L'%');
            p.literal = true;
            i += 2;
        } else if (format[i] == L'%' && readConversion(format, i, c)) {
            if (p.chars.empty() || p.chars.back() != 0)
                p.chars.push_back(0);
            i = c.end;
        } else {
            p.chars.push_back(format[i++]);
            p.literal = true;
        }
    }
    return p;
}

// Wildcard matching: on a mismatch the last wildcard takes one character more (linear passes, no
// recursion whatever the text).
bool matches(const std::vector<wchar_t>& pattern, const std::wstring& text)
{
    size_t p = 0, t = 0, star = std::wstring::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == 0) {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == 0)
        ++p;
    return p == pattern.size();
}

} // namespace

bool IsFilledLanguageText(const std::wstring& format, const std::wstring& text)
{
    // A format of conversions alone would take any text for its own.
    const FormatPattern pattern = patternOf(format);
    return pattern.literal && matches(pattern.chars, text);
}

std::wstring WriteFailureCause(const std::wstring& error)
{
    const size_t colon = error.rfind(L": ");
    const std::wstring reason = colon == std::wstring::npos ? error : error.substr(colon + 2);
    const std::pair<const wchar_t*, int> known[] = {{L"No space left on device", txt::DiskIsFull},
                                                    {L"Permission denied", txt::ThereIsNoPermission},
                                                    {L"Read-only file system", txt::DiskCanOnlyBe},
                                                    {L"Disk quota exceeded", txt::DiskQuotaIsUsed}};
    for (const auto& [system, text] : known)
        if (reason.find(system) != std::wstring::npos)
            return GetLanguageString(text);
    return reason.empty() ? GetLanguageString(txt::DocumentCannotBeMade) : reason;
}
