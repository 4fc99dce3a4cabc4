#pragma once
// Numbers a person types into a window (the quote window's discounts, quantities and prices), read
// as the program's language writes them in its documents: in Italian "1.850,5" (a comma before
// the decimals, a point between groups of three digits), in English "1,850.5". A text is read
// whole or refused whole: it is never cut at the first character the reader does not take, so
// "12,5" is 12.5 in Italian and refused in English, never 12.
//
// Where the language's decimal separator is not the point, the point is read as a decimal point
// too, since the windows show their numbers with it ("12.50" in a quote cell): "12.5" is 12.5 in
// Italian. A point followed by exactly three digits after a first group of one to three digits
// ("1.850", "12.500") could be either the decimal point or a thousands point there, and is
// refused as ambiguous rather than read one way the person may not have meant.
//
// Taken: blanks around the number, one sign ('+' or '-') in front, digits with the language's
// thousands separator only between groups of three (the first group one to three digits, not
// starting with 0), at most one decimal separator with digits on at least one side of it ("12,"
// is 12 and ",5" is 0.5). Refused: anything else (letters, a unit, an exponent, hexadecimal,
// "inf", two decimal separators, a misplaced thousands separator) and a number beyond the single
// precision range the quote keeps its figures in.

#include <string>

// How a language writes a number.
struct NumberWriting {
    wchar_t decimal = L'.'; // before the decimals
    wchar_t thousands = 0;  // between groups of three digits; 0: none
};

// The writing of the program's language: its language texts 26048 (the decimal separator) and
// 26049 (the thousands separator), the ones the printed offers and reports use, each one character;
// '.' and no grouping where the table gives no single character.
NumberWriting LanguageNumberWriting();

enum class TypedNumberFault {
    None,       // read
    Empty,      // nothing but blanks
    NotANumber, // a character or a form the reader does not take
    Ambiguous,  // a point that may be a thousands or a decimal point ("1.850" in Italian)
    TooLarge,   // beyond the single precision range (3.4e38)
};

struct TypedNumber {
    TypedNumberFault fault = TypedNumberFault::Empty;
    double value = 0; // the number read; 0 unless fault is None
    bool Read() const { return fault == TypedNumberFault::None; }
};

// text read as writing writes numbers (see the top of this header).
TypedNumber ReadTypedNumber(const std::wstring& text, const NumberWriting& writing);

// A short example of a number as writing writes it, "12,5" or "12.5", for the message that refuses
// a text.
std::wstring TypedNumberExample(const NumberWriting& writing);

// The sentence that refuses a text ReadTypedNumber did not read, in the program's language, for the
// field label names as the user reads it ("Sconto 1 %", "PRICE [EUR] della riga «3»"): an ambiguous
// point with both readings spelt out, a number too large, or not a number with an example of one.
// Empty when read is a number.
std::wstring TypedNumberRefusal(const std::wstring& label, const std::wstring& text, const TypedNumber& read,
                                const NumberWriting& writing);
