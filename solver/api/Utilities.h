#pragma once
// Small tools of the library: list parsing, number formatting, verdict and time texts.

#include <ctime>
#include <string>
#include <vector>

namespace dravix
{

// Reads a list text into floats. With a leading "(" the text must end with ")"; items are
// separated by runs of ',', ';' or ')'; each item is read by its leading number (0 when it has
// none). A text without parentheses must end with a separator ("1,2;" gives 1 and 2, "1,2" is
// refused). "(1,2,)" and "()" are refused; the empty text gives true and no items. The array is
// emptied first; false leaves what was read before the failure.
bool ParseVector(const std::wstring& text, std::vector<float>& values);
// The same reading into texts. Empty separators mean ",;)". With the separators "\r\n" or " " no
// parentheses are expected; with any other set the text must begin with "(" and end with ")".
bool ParseVector(std::vector<std::wstring>& items, const std::wstring& text, const std::wstring& separators);

// The leading decimal number of a text as the program reads it (ReadLeadingDecimal: blanks
// skipped first, no hexadecimal, "inf" or "nan"; 0 when there is none), 0 for a number beyond the
// float range.
float LeadingFloat(const std::wstring& text);
// The leading integer of a text (blanks and one sign allowed; 0 when there is none; clamped to
// the int range), as the program reads it (ReadLeadingInt).
int LeadingInt(const std::wstring& text);

std::wstring FormatInt(int value);                       // "%i"
std::wstring FormatFloatG(float value);                  // "%g"
std::wstring FormatFloat(float value);                   // "%f"
std::wstring FormatFloatPrec(float value, int decimals); // "%.*f"
// "SI" when flag is not 0, else the empty text.
std::wstring VerdictText(int flag);
// Local time written "%H:%M:%S - %d/%m/%y"; the empty text when the time cannot be converted.
std::wstring TimeStamp(std::time_t time);
// The bytes read as UTF-8; null gives the empty text.
std::wstring Utf8ToText(const char* text);
float FloatAbs(float x);

} // namespace dravix
