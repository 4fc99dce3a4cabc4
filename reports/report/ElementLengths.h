#pragma once
// The lengths a flue calculation used for one element, as the report's drawing prints them beside
// the element's number: the drawing shows each element at the size of its drawn module, the label
// the figures the calculation took (a chimney calculated 12 m high, drawn as its 3 m module, reads
// "H 12,00 m").

#include <string>

class Vars;

// From an element's values (its catalogue values with the case's results over them), in metres
// with two decimals and the report language's separators: a base "H <ALTEZZA_BASE> m"; an element
// with a developed length "L <SVILUPPO> m, H <ALTEZZA> m", or "H <ALTEZZA> m" alone when the two
// are equal within half a centimetre (a straight vertical run); a flexible liner "L <LENGTH> m".
// A height without a developed length (an appliance's own size) is no calculated length. Values
// missing or not above 0 are left out; "" when none is given (a boiler, a terminal).
std::wstring CalculatedLengthsText(const Vars& values);
