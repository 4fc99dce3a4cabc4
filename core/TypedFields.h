#pragma once
// A number a person typed into one field of a window, read by the one reader of typed numbers
// (core/TypedNumber.h) as the program's language writes it, with the sentence that refuses what it
// cannot read whole; and a number written back as the program stores numbers in values and files
// ('.' before the decimals, no grouping), so that what the windows took reaches every reader of
// the value as the person typed it.

#include <string>

// text typed into the field label names: true with value; false with refusal, one sentence that
// names the field and quotes the text (TypedNumberRefusal: not a number, an ambiguous point, a
// number too large, nothing but blanks).
bool ReadTypedFigure(const std::wstring& label, const std::wstring& text, double& value, std::wstring& refusal);

// A count or a length in whole millimetres: as ReadTypedFigure, and refused as "not a whole
// number" when the number read has decimals ("2,5" pieces). value is then within +-2^53.
bool ReadTypedWholeFigure(const std::wstring& label, const std::wstring& text, long long& value,
                          std::wstring& refusal);

// value as the program stores a number: the shortest text in the "C" notation that reads back as
// value ("12.5", "1850.5", "0.1", "1e+20"), without a sign for zero.
std::wstring StoredNumberText(double value);
