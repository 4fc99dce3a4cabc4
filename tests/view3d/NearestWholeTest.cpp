#include "view3d/model/NearestWhole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The rounding of screen positions to a grain gives what the library's llround gives: halves away
// from zero on both sides, just below and above a half, whole numbers, values past 2^52 where
// every double is whole, and the largest finite values.
TEST(NearestWhole, RoundsAsLlround)
{
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.5,
                            -1.5,
                            2.5,
                            -2.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            std::nextafter(0.5, 1.0),
                            std::nextafter(-0.5, -1.0),
                            3.0,
                            -7.0,
                            123456.4999,
                            -123456.5001,
                            4503599627370495.5,
                            -4503599627370495.5,
                            4503599627370496.0,
                            9007199254740993.0,
                            -9007199254740992.0,
                            1e18,
                            -1e18,
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min()};
    for (double v : cases)
        EXPECT_EQ(NearestWhole(v), std::llround(v)) << v;
}
