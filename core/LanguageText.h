#pragma once
// The program's texts in the user's language, by id (the language table read from the catalogue's
// language workbook, see LanguageStrings), and their arguments.

#include <string>
#include <vector>

// The language text of id; "No language is available (String ID:%i)." outside the table.
std::wstring GetLanguageString(int id);
// The language text of id where the table holds a non-empty one, else fallback (a text added to
// the table later than the catalogue a user may run with).
std::wstring LanguageStringOr(int id, const std::wstring& fallback);
// One argument of a language text: a text or a number, kept with its kind so that the conversion
// the text asks for can be checked against it.
struct LanguageArg {
    enum class Kind { Text, Integer, Real };
    Kind kind = Kind::Text;
    std::wstring text;
    long long integer = 0;
    double real = 0;

    LanguageArg(const wchar_t* t) : text(t ? t : L"(null)") {}
    LanguageArg(const std::wstring& t) : text(t) {}
    LanguageArg(int v) : kind(Kind::Integer), integer(v) {}
    LanguageArg(long v) : kind(Kind::Integer), integer(v) {}
    LanguageArg(long long v) : kind(Kind::Integer), integer(v) {}
    LanguageArg(unsigned v) : kind(Kind::Integer), integer(v) {}
    LanguageArg(unsigned long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    LanguageArg(unsigned long long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    LanguageArg(double v) : kind(Kind::Real), real(v) {}
};

// A language text (data from the catalogue, never trusted as a printf format) filled with args:
// each printf conversion takes the next argument ("%%" is '%'); flags, width (up to 3 digits) and
// precision apply as printf applies them to the argument's own kind. A conversion with no
// argument left, "%n", a '*' width and anything that is not a conversion are printed as they
// stand; arguments left over are not shown.
std::wstring FormatLanguageText(const std::wstring& text, const std::vector<LanguageArg>& args);
// FormatLanguageText of the language text of id. These two fill printf-style texts that come from
// data (language texts, rows of a message table); a format written in the code goes through
// fmt::format instead, checked when it compiles.
std::wstring FormatLanguageString(int id, const std::vector<LanguageArg>& args);
// Whether text is the language text format filled with some arguments, as FormatLanguageText fills
// it: its words as they stand, any text where a conversion is. A format of conversions alone is
// nobody's: false. (A message a program stored in words is known again by its text this way.)
bool IsFilledLanguageText(const std::wstring& format, const std::wstring& text);

// Why a file could not be written, as the user reads it: the system's reason at the end of a
// writer's message ("cannot write <file>: No space left on device") in the program's language where
// it is a common one (a full disk, a missing permission, a read-only disk, a used-up quota), else
// as the system gives it; the program's words for a document that cannot be made when there is no
// reason at all.
std::wstring WriteFailureCause(const std::wstring& error);
