#pragma once
// The numbers of a placement as a project or a case document holds them: a placed item's position,
// rotation and world matrix, its stretch, height and flags, a connection's frame, a joint's
// matrices, each point of a pipe or a dimension line. Each is read as every number a file holds:
// whole, with '.' before the decimals (core/ListText.h, ReadNumberText), within what the
// calculation holds (core/PhysicalRanges.h, FindNumberFault): "3,5" and "0x3" are no numbers (they
// were read as 3), nor is an empty text (read as 1 or 0). A child that is not there is no fault: the caller keeps its own value, so that
// files written without the child stay readable.

#include <string>

class XmlNode;

enum class PlacementRead {
    Absent,  // no such child: nothing read
    Read,    // out holds the child's numbers
    Refused, // the child is there and holds no such number: why says what it holds
};

// The child name of element as exactly count numbers separated by blanks, into out. Refused: why
// quotes the child's text as it stands and says what is wrong ("\"1,5 0 0\" holds \"1,5\", which is
// not a number: ...", "\"0 0\" holds 2 numbers, where 3 are required", "\"\" is empty: 3 numbers are
// required").
PlacementRead ReadPlacementNumbers(const XmlNode* element, const wchar_t* name, double* out, int count,
                                   std::wstring& why);
// The same for a text already read: a point of a list, a child's text.
PlacementRead ReadPlacementNumbersText(const std::wstring& text, double* out, int count, std::wstring& why);
// The child name as one number ("\"3,5\" is not a number: ..."); as ReadPlacementNumbers otherwise.
PlacementRead ReadPlacementNumber(const XmlNode* element, const wchar_t* name, double& out, std::wstring& why);
// The child name as a whole number read as the calculation reads a count, by its digits: a flag
// ("%i"), an index ("\"0.5\" is not a whole number written in digits").
PlacementRead ReadPlacementWhole(const XmlNode* element, const wchar_t* name, int& out, std::wstring& why);
