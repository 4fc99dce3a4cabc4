#include "catalogue/Language.h"

#include "core/ListText.h"
#include "core/Log.h"

bool ParseLanguageId(const std::wstring& text, int& id)
{
    size_t digits = 0;
    const int value = ReadLeadingInt(text, &digits);
    if (digits == 0 || value < 0 || value > kMaxLanguageId)
        return false;
    id = value;
    return true;
}

std::wstring TranslateText(const std::wstring& text)
{
    if (text.empty() || text[0] != L'#')
        return text;
    return GetLanguageString(ReadLeadingInt(text.substr(1)));
}
