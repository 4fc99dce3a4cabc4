#pragma once
// How the model readers read the text of a COLLADA document: its number lists and counts, written
// in the C locale, and its ids. The document reader (ColladaReader.cpp) and the converter's
// streaming read-back of the line models it writes (assembly/LineModelReadBack.cpp) read them
// alike, so both take the same numbers from the same text.

#include "core/maths/Geometry.h"

#include <string>
#include <vector>

namespace daetext
{

// The numbers of a list separated by blanks, a '+' before a digit skipped, up to the first word
// that is no finite number (as a value the format cannot hold ends the list).
std::vector<double> Numbers(const std::string& text);

// The next number of such a list from at (blanks before it skipped), at moved past it; false at
// the end of the list (at its end when the text ended, elsewhere at a word that is no finite
// number). A reader of the text in pieces reads the numbers so, without the whole text.
bool NextNumber(const char*& at, const char* end, double& out);

// The whole text as one number (blanks around it allowed); false for anything else ("abc",
// "0.001mm", "").
bool StrictNumber(const std::string& text, double& out);

// The text in lower case (ASCII letters only, as ids are written).
std::string Lower(std::string text);

// Sets the coordinate axis ('X', 'Y' or 'Z'; another leaves p as it is) of p to v.
void SetAxis(Vec3& p, char axis, double v);

} // namespace daetext
