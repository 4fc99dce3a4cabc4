#pragma once
// Number formats and the conversions between plain text, RTF fragments and locale numbers.

#include <string>

std::wstring FormatInt(int value);            // "%i"
std::wstring BoolToText(unsigned char value); // "%i" of the byte: "1" / "0"
std::wstring FormatFloat(float value);        // "%f"
std::wstring FormatFloatG(float value);       // "%g"
// The text printf's "%.<precision>g" gives in the C locale, made without printf (a fast path for
// the many numbers a project or a calculation writes).
std::wstring FormatDoubleG(double value, int precision);
void AppendDoubleG(std::wstring& text, double value, int precision);
std::wstring FormatFloatPrec(float value, int decimals); // "%.*f"
// The text printf's "%.<precision>f" gives in the C locale (a negative precision is 6, as printf
// takes it), made without printf.
std::wstring FormatDoubleF(double value, int precision);
void AppendDoubleF(std::wstring& text, double value, int precision);
// A figure as the results, checks and reports show it: FormatDoubleF, and a value that rounds to
// zero without its sign ("0.0", not "-0.0": 273.15 K in single precision is just below 0 C).
std::wstring FormatFixedFigure(double value, int decimals);
// The text of "%i", made without printf.
void AppendInt(std::wstring& text, long long value);

// A number typed in the user's locale: every ThousandSeparator removed, DecimalSeparator turned into
// '.', then the leading decimal number (0 when there is none).
float ParseLocaleFloat(const std::wstring& text);
// Leading decimal number of a text in the "C" format (leading blanks allowed); 0 when none.
// consumed, when given, receives the number of characters read (0 when none).
double ParseLeadingDouble(const std::wstring& text, size_t* consumed = nullptr);

// RTF fragment (8-bit, Windows-1252) to plain text: "\'hh" gives the character hh, "\uN" (and the
// character standing in for it) the Unicode character N, "\\" a backslash, "\rquote " an
// apostrophe, "\par " a line break, "\{" and "\}" braces.
std::wstring RtfToText(const std::string& rtf);
// Plain text as an RTF fragment in which every character stands for itself: backslashes and braces
// escaped, apostrophes as "\rquote ", line breaks as "\par ", tabs as "\tab ", other control
// characters left out; characters outside ASCII stay as they are (RtfToAscii writes them).
std::wstring EscapeRtfText(const std::wstring& text);
// An RTF fragment in 7-bit ASCII, as an RTF file holds it: every character outside ASCII as
// "\'hh" of its Windows-1252 byte, or as the Unicode escape "\uN?" (N the signed 16-bit code unit;
// a character beyond 0xFFFF as its two surrogates) when the code page lacks it. Control words and
// groups stay as they are.
std::string RtfToAscii(const std::wstring& rtf);
// Plain text for an RTF document: RtfToAscii(EscapeRtfText(text)). Whatever the text holds
// ("{\*\", "\tab ", braces, letters of any script) it is written as text and opens, closes or
// controls nothing.
std::string TextToRtf(const std::wstring& text);
// True when every '}' of the fragment closes one of its own '{' and all are closed at its end
// (escaped characters skipped; a last lone backslash counts as unbalanced, as it would take the
// character after the fragment).
bool RtfGroupsBalanced(const std::wstring& rtf);

// True when the text without '.', '-', '+', 'e', 'E' is digits only and it holds at most one '.',
// one 'e'/'E', one '+' and two '-'. Counts only, not positions: "", "e" and "1-2-3" pass.
bool IsNumberText(const std::wstring& text);
