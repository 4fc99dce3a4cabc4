#include "solver/api/Utilities.h"

#include "core/ListText.h"
#include "core/Strings.h"
#include "core/TextConv.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cwctype>

namespace dravix
{

namespace
{

// One reading of the list grammar shared by both ParseVector forms. Positions are kept as
// size_t; "one past the end" (an item that ran to the end of the text) is len + 1, which makes
// the next reading fail exactly as the list grammar requires, without reading past the text.
template <typename Append>
bool readList(const std::wstring& text, size_t start, const std::wstring& separators, Append append)
{
    const size_t len = text.size();
    auto isSeparator = [&separators](wchar_t c) { return separators.find(c) != std::wstring::npos; };
    size_t pos = start;
    while (pos != len) {
        while (pos < len && isSeparator(text[pos]))
            ++pos;
        if (pos >= len)
            return false;
        size_t end = pos;
        while (end < len && !isSeparator(text[end]))
            ++end;
        append(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

} // namespace

bool ParseVector(const std::wstring& text, std::vector<float>& values)
{
    values.clear();
    size_t start = 0;
    if (!text.empty() && text.front() == L'(') {
        if (text.back() != L')' || text.size() < 2)
            return false;
        start = 1;
    }
    return readList(text, start, L",;)", [&values](const std::wstring& item) { values.push_back(LeadingFloat(item)); });
}

bool ParseVector(std::vector<std::wstring>& items, const std::wstring& text, const std::wstring& separators)
{
    items.clear();
    const std::wstring seps = separators.empty() ? std::wstring(L",;)") : separators;
    size_t start = 0;
    if (seps != L"\r\n" && seps != L" ") {
        if (text.size() < 2 || text.front() != L'(' || text.back() != L')')
            return false;
        start = 1;
    }
    return readList(text, start, seps, [&items](const std::wstring& item) { items.push_back(item); });
}

float LeadingFloat(const std::wstring& text)
{
    // The program's one number reader (core/ListText.h), so the library reads a value as the
    // check of the project's values read it: "0x3" is 0 here as it is there, never 3.
    const double value = ReadLeadingDecimal(text);
    // A number beyond the float range is text like any other.
    const float single = static_cast<float>(value);
    return std::isfinite(value) && std::isfinite(single) ? single : 0.0f;
}

// The reader of every other text of the program (core/ListText.h).
int LeadingInt(const std::wstring& text)
{
    return ReadLeadingInt(text);
}

// The same text as printf's, made without it (core/TextConv.h).
std::wstring FormatInt(int value)
{
    return ::FormatInt(value);
}
std::wstring FormatFloatG(float value)
{
    return FormatDoubleG(static_cast<double>(value), 6);
}
std::wstring FormatFloat(float value)
{
    return FormatDoubleF(static_cast<double>(value), 6);
}
std::wstring FormatFloatPrec(float value, int decimals)
{
    return FormatDoubleF(static_cast<double>(value), decimals);
}

std::wstring VerdictText(int flag)
{
    return flag != 0 ? L"SI" : L"";
}

std::wstring TimeStamp(std::time_t time)
{
    std::tm local{};
    if (!localtime_r(&time, &local))
        return std::wstring();
    char buffer[128];
    const size_t n = std::strftime(buffer, sizeof buffer, "%H:%M:%S - %d/%m/%y", &local);
    if (n == 0)
        return std::wstring();
    return Utf8ToWide(std::string(buffer, n));
}

std::wstring Utf8ToText(const char* text)
{
    return text ? Utf8ToWide(text) : std::wstring();
}

float FloatAbs(float x)
{
    return std::fabs(x);
}

} // namespace dravix
