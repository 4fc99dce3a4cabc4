#pragma once
// NearestWhole: std::llround without the library call, for the many points the drawing rounds to
// a grain of the screen each time it looks for items or outline segments that show the same.

#include <cmath>
#include <cstdint>

// The nearest whole number to v, halves away from zero: std::llround(v).
inline int64_t NearestWhole(double v)
{
    // Below 2^52 the whole part is exact and so is what is left of v after it.
    if (!(std::fabs(v) < 4503599627370496.0))
        return std::llround(v);
    const auto whole = static_cast<int64_t>(v);
    const double left = v - static_cast<double>(whole);
    return left >= 0.5 ? whole + 1 : left <= -0.5 ? whole - 1 : whole;
}
