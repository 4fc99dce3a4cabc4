#pragma once
// The orientation of a solar collector: its tilt from the horizontal ("inclinazColl1", degrees) and
// its azimuth ("supAngAzim1", degrees, 0 south, east negative) are what its plane receives of the
// sun, so a collector is never calculated without them.
//
// A collector placed from the catalogue takes the orientation solar design programs start a
// collector field with when the designer has not drawn its roof yet: facing south, tilted 45
// degrees, close to the latitude of the catalogue's towns (37 to 47 degrees north), where a field
// gives most of its yearly hot water. The catalogue's items carry no orientation of their own
// (a collector's orientation is its place's, not its model's), so the catalogue's value, were one
// given, would stand.

#include "core/Vars.h"

#include <string>

class SolarObject;

// The tilt (degrees) and azimuth (degrees, south) of a collector placed from the catalogue.
inline constexpr int kPlacedCollectorTilt = 45;
inline constexpr int kPlacedCollectorAzimuth = 0;

// When vars is a solar collector's (GROUP "SOLARCOLL") and lacks its tilt or azimuth (missing or
// blank), sets the placed collector's: inclinazColl1 "45", supAngAzim1 "0" with its compass word
// supOrientamento1 "SUD". Values it holds stay. True when something was set.
bool GivePlacedCollectorItsOrientation(Vars& vars);

// The value of key in vars when it reads whole as a number (blanks around it allowed): false when
// missing, blank or not a number. Nothing is added to vars.
bool CollectorAngleGiven(const Vars& vars, const wchar_t* key, double* value = nullptr);

// The same for an item just placed from the catalogue: its design object's variables get the
// placed collector's orientation where they lack it, and so do its own variables (those its page
// stores and the calculations read), so that the page shows it and every calculation uses it.
bool GivePlacedCollectorItsOrientation(SolarObject& item);

// The sentence that refuses to calculate a collector (its variables as the calculation reads them)
// without a tilt or an azimuth, naming the collector and the row of its page to give: true with
// the sentence set, in the program's language (and key, when given, the key of that row:
// inclinazColl1 or supAngAzim1); false when both are given.
bool CollectorOrientationRefusal(const Vars& collector, std::wstring& sentence, std::wstring* key = nullptr);
