#pragma once
// Text helpers shared by the program and the calculation library. Inside, text is std::wstring;
// UTF-8 is used at the XML, SQLite and file-system boundaries, and the 8-bit "system code page"
// (Windows-1252) where files and reports are written byte by byte.

#include <string>
#include <type_traits>
#include <vector>

// The precision printf gives "%.*f" for fmt's "{:.{}f}": a negative one is taken as the default six.
constexpr int PrintfPrecision(int precision)
{
    return precision < 0 ? 6 : precision;
}

// How the log and XML writers hand an argument to fmt: as printf read it from a varargs call, so a
// line prints as it did when these writers took printf formats. A float is widened to double, a
// flag or an enumerator is its number ("{}" of a flag prints 1, not "true"), an array is its first
// element's address (a wide character array prints as its text); anything else is passed as it is.
template <typename T> struct PrintfArgOf
{
    using type = const std::remove_cvref_t<T>&;
};
template <typename T>
    requires std::is_array_v<std::remove_cvref_t<T>>
struct PrintfArgOf<T>
{
    using type = std::decay_t<T>;
};
template <typename T>
    requires std::is_enum_v<std::remove_cvref_t<T>>
struct PrintfArgOf<T>
{
    using type = std::underlying_type_t<std::remove_cvref_t<T>>;
};
template <typename T>
    requires std::is_same_v<std::remove_cvref_t<T>, float>
struct PrintfArgOf<T>
{
    using type = double;
};
template <typename T>
    requires std::is_same_v<std::remove_cvref_t<T>, bool>
struct PrintfArgOf<T>
{
    using type = int;
};
template <typename T> using PrintfArg = typename PrintfArgOf<T>::type;

std::string WideToUtf8(const std::wstring& text);
// Invalid byte sequences become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
// The same for zero-terminated text ("" for null), without a copy of it first.
std::wstring Utf8ToWide(const char* text);
// Windows-1252 (the 8-bit code page of report and template files).
std::wstring AnsiToWide(const std::string& text);
// Characters outside Windows-1252 become '?'.
std::string WideToAnsi(const std::wstring& text);
// File-system path from wide text (UTF-8 on Linux).
std::string PathToNative(const std::wstring& path);

std::wstring ToUpper(std::wstring text);
std::wstring ToLower(std::wstring text);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
std::wstring Trim(const std::wstring& text, const wchar_t* chars = L" \t\r\n");
// Replaces every occurrence of what by with (left to right, not re-scanning the replacement);
// returns the number of replacements.
int ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with);
int ReplaceAll(std::string& text, const std::string& what, const std::string& with);
