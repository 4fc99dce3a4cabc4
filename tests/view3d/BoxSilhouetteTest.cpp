// The silhouette of a box from its corners' images: a box seen face on, one seen with three faces,
// one whose far corners fall on its near side's edges, one seen edge on and one shrunk to a point.
// The images are laid out by hand (corner k: bit 0 x, bit 1 y, bit 2 z of the box's max) and the
// turns read off the drawing.

#include "view3d/model/BoxSilhouette.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// The images of the eight corners from where corner (cx, cy, cz) shows.
std::array<Vec3, 8> images(const std::function<Vec3(int cx, int cy, int cz)>& at)
{
    std::array<Vec3, 8> screen;
    for (int k = 0; k < 8; ++k)
        screen[static_cast<size_t>(k)] = at(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    return screen;
}

std::vector<int> turns(const BoxSilhouette& s)
{
    return std::vector<int>(s.corners.begin(), s.corners.begin() + s.count);
}

TEST(BoxSilhouette, TurnsCounterClockwiseFromTheLowestImageThroughTheNearestOfThoseThatCoincide)
{
    struct Case {
        const char* what;
        std::function<Vec3(int, int, int)> at;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        // A 4-pixel square at (10, 20); its max-z side nearer (depth 0.4 against 0.6): that
        // side's corners 4 (10, 20), 5 (14, 20), 7 (14, 24), 6 (10, 24).
        {"face on", [](int x, int y, int z) { return Vec3(10 + 4 * x, 20 + 4 * y, z ? 0.4 : 0.6); }, {4, 5, 7, 6}},
        // Seen from above right: z moves the image by (2, 1). Images 0 (0,0), 1 (4,0), 2 (0,4),
        // 3 (4,4), 4 (2,1), 5 (6,1), 6 (2,5), 7 (6,5): a hexagon around 3 and 4.
        {"three faces",
         [](int x, int y, int z) { return Vec3(4 * x + 2 * z, 4 * y + z, 1 - 0.1 * z); },
         {0, 1, 5, 7, 6, 2}},
        // z moves the image by (2, 0): the bottom row reads 0 (0,0), 4 (2,0), 1 (4,0), 5 (6,0) and
        // the top row 2, 6, 3, 7 the same at y = 4; only the ends of each row are turns.
        {"corners on the sides",
         [](int x, int y, int z) { return Vec3(4 * x + 2 * z, 4 * y, 0.5 + 0.1 * z); },
         {0, 5, 7, 2}},
        // Flat along y and seen edge on: x = 0 (corners 0, 2, 4, 6) and x = 3 (1, 3, 5, 7) on one
        // line, the depth growing with the corner's number.
        {"edge on", [](int x, int y, int z) { return Vec3(3 * x, 7, 0.1 * (x + 2 * y + 4 * z)); }, {0, 1}},
        // Every image within a millionth of a pixel of (5, 5), corner 6 the nearest.
        {"a point",
         [](int x, int y, int z) { return Vec3(5 + 1e-8 * x, 5 - 1e-8 * y, x == 0 && y == 1 && z == 1 ? 0.1 : 0.5); },
         {6}},
    };
    for (const Case& c : cases) {
        const BoxSilhouette s = SilhouetteOf(images(c.at));
        EXPECT_EQ(turns(s), c.expected) << c.what;
    }
}

} // namespace
