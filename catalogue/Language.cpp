#include "catalogue/Language.h"

#include "core/Log.h"

#include <climits>
#include <cwctype>

namespace
{

// Reads blanks, a sign and digits from text[i]; digits counts the digits read.
long long readLeadingInteger(const std::wstring& text, size_t& digits)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
        if (value <= LLONG_MAX / 100)
            value = value * 10 + (text[i] - L'0');
    }
    return negative ? -value : value;
}

} // namespace

int ParseLeadingInt(const std::wstring& text)
{
    size_t digits = 0;
    const long long value = readLeadingInteger(text, digits);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool ParseLanguageId(const std::wstring& text, int& id)
{
    size_t digits = 0;
    const long long value = readLeadingInteger(text, digits);
    if (digits == 0 || value < 0 || value > kMaxLanguageId)
        return false;
    id = static_cast<int>(value);
    return true;
}

std::wstring TranslateText(const std::wstring& text)
{
    if (text.empty() || text[0] != L'#')
        return text;
    return GetLanguageString(ParseLeadingInt(text.substr(1)));
}
