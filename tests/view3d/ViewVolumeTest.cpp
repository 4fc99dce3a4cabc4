// Which boxes a view volume leaves out: orthographic and perspective volumes, the margin in pixels
// that keeps boxes just past a side, and boxes judged through the ground shadow's projection. The
// volumes and the expected answers are worked by hand from the glOrtho / gluPerspective formulas.

#include "view3d/model/ViewVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct BoxCase {
    const char* what;
    Vec3 min, max;
    bool excluded;
};

void expectCases(const ViewVolume& volume, const std::vector<BoxCase>& cases)
{
    for (const BoxCase& c : cases)
        EXPECT_EQ(volume.Excludes(c.min, c.max), c.excluded) << c.what;
}

// A camera at the origin looking down -Z (the identity view).
GlViewport cameraAtOrigin(const Matrice& projection, int width, int height)
{
    GlViewport v;
    v.projection = projection;
    v.width = width;
    v.height = height;
    return v;
}

TEST(ViewVolume, AnOrthographicVolumeLeavesOutBoxesWhollyPastOneSide)
{
    // glOrtho(-2, 2, -1, 1, 1, 11): x in -2..2, y in -1..1, seen from 1 to 11 in front (z -1..-11).
    const ViewVolume volume(OrthoMatrix(-2, 2, -1, 1, 1, 11));
    expectCases(volume, {
                            {"inside", {-1, -0.5, -3}, {1, 0.5, -2}, false},
                            {"reaching in from the right", {1.5, 0, -3}, {2.5, 0.5, -2}, false},
                            {"right of the volume", {2.1, 0, -3}, {4, 0.5, -2}, true},
                            {"left of the volume", {-4, 0, -3}, {-2.1, 0.5, -2}, true},
                            {"above", {0, 1.2, -3}, {1, 3, -2}, true},
                            {"below", {0, -3, -3}, {1, -1.2, -2}, true},
                            {"behind the near plane", {-1, -0.5, -0.9}, {1, 0.5, 0.5}, true},
                            {"past the far plane", {-1, -0.5, -13}, {1, 0.5, -12}, true},
                            {"across the far plane", {-1, -0.5, -12}, {1, 0.5, -10}, false},
                            // Right of x = 2 and above y = 1 only together: kept, the GL clips it.
                            {"past a corner", {1.9, 0.9, -3}, {3, 2, -2}, false},
                            {"around the whole volume", {-5, -5, -20}, {5, 5, 5}, false},
                        });
}

TEST(ViewVolume, APerspectiveVolumeJudgesBoxesBehindAndBesideTheEye)
{
    // gluPerspective(90, 1, 1, 100): at distance d in front the half-width and half-height are d.
    const ViewVolume volume(PerspectiveMatrix(90, 1, 1, 100));
    expectCases(volume, {
                            {"in front", {-1, -1, -10}, {1, 1, -5}, false},
                            {"right at distance 10", {11, 0, -10}, {12, 1, -10}, true},
                            {"reaching in at distance 10", {9, 0, -10}, {12, 1, -10}, false},
                            {"behind the eye", {-1, -1, 1}, {1, 1, 2}, true},
                            {"nearer than the near plane", {-0.1, -0.1, -0.5}, {0.1, 0.1, -0.2}, true},
                            // From 5 behind to 5 in front, x 100 to 101: where it is in front
                            // (distance up to 5) the volume's half-width is at most 5.
                            {"far right, across the eye's plane", {100, 0, -5}, {101, 1, 5}, true},
                            {"in front and behind, in the middle", {-1, -1, -5}, {1, 1, 5}, false},
                            {"past the far plane", {-1, -1, -120}, {1, 1, -110}, true},
                        });
}

TEST(ViewVolume, AMarginInPixelsKeepsBoxesJustPastTheSides)
{
    // 400 x 200 pixels over x -2..2, y -1..1: one pixel is 0.01 in x and y; 4 pixels are 0.04.
    const GlViewport v = cameraAtOrigin(OrthoMatrix(-2, 2, -1, 1, 1, 11), 400, 200);
    expectCases(ViewVolume::Of(v, 4), {
                                          {"3 pixels right", {2.03, 0, -3}, {3, 0.5, -2}, false},
                                          {"5 pixels right", {2.05, 0, -3}, {3, 0.5, -2}, true},
                                          {"3 pixels above", {0, 1.03, -3}, {1, 2, -2}, false},
                                          {"5 pixels above", {0, 1.05, -3}, {1, 2, -2}, true},
                                          // The near and far planes keep no margin.
                                          {"just behind the near plane", {0, 0, -0.99}, {1, 0.5, 0}, true},
                                      });
    expectCases(ViewVolume::Of(v, 0), {{"3 pixels right, no margin", {2.03, 0, -3}, {3, 0.5, -2}, true}});
}

TEST(ViewVolume, ShadowsAreJudgedWhereTheyFallOnTheGround)
{
    // A light at (0, 10, 0) throws (x, y, z) onto y = 0 at (10x, 0, 10z) / (10 - y): as row
    // vectors [x y z 1] times rows (10 0 0 0), (0 0 0 -1), (0 0 10 0), (0 0 0 10).
    Matrice shadow;
    shadow.m[0][0] = 10;
    shadow.m[1][1] = 0;
    shadow.m[1][3] = -1;
    shadow.m[2][2] = 10;
    shadow.m[3][3] = 10;
    // The volume x 1.8..4, y -1..1, z -2..2 (seen from 2 behind to 2 in front).
    const GlViewport v = cameraAtOrigin(OrthoMatrix(1.8, 4, -1, 1, -2, 2), 220, 200);
    // A box at x 1..1.5, y 5..6, z -0.1..0.1 throws its shadow onto x 2..3.75 (10x / (10 - y)).
    const Vec3 lo(1, 5, -0.1), hi(1.5, 6, 0.1);
    EXPECT_TRUE(ViewVolume::Of(v, 0).Excludes(lo, hi)) << "the box itself is left of the volume";
    EXPECT_FALSE(ViewVolume::Of(v, 0, shadow).Excludes(lo, hi)) << "its shadow falls inside";
    // At x 0..0.5 the shadow reaches x 1.25 at most.
    EXPECT_TRUE(ViewVolume::Of(v, 0, shadow).Excludes(Vec3(0, 5, -0.1), Vec3(0.5, 6, 0.1)));
}

struct SpanCase {
    const char* what;
    Vec3 min, max;
    double pixels; // the larger side of the box's screen rectangle
};

void expectSpans(const ViewVolume& volume, const std::vector<SpanCase>& cases)
{
    for (const SpanCase& c : cases) {
        if (std::isinf(c.pixels))
            EXPECT_TRUE(std::isinf(volume.PixelSpan(c.min, c.max))) << c.what;
        else
            EXPECT_NEAR(volume.PixelSpan(c.min, c.max), c.pixels, 1e-9) << c.what;
    }
}

TEST(ViewVolume, ABoxSpansThePixelsOfItsScreenRectangle)
{
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    // 400 x 200 pixels over x -2..2, y -1..1: 100 pixels per unit both ways; depth adds nothing.
    const GlViewport ortho = cameraAtOrigin(OrthoMatrix(-2, 2, -1, 1, 1, 11), 400, 200);
    expectSpans(ViewVolume::Of(ortho, 4), {
                                              {"wider than high", {0, 0, -3}, {0.5, 0.1, -2}, 50},
                                              {"higher than wide", {-1, -0.5, -3}, {-0.9, 0.2, -3}, 70},
                                              {"a point", {1, 1, -5}, {1, 1, -5}, 0},
                                              {"outside the volume", {3, 0, -3}, {3.02, 0.01, -3}, 2},
                                          });
    // gluPerspective(90, 1, 1, 100) on 200 x 200 pixels: at distance d one unit is 100 / d pixels.
    const GlViewport perspective = cameraAtOrigin(PerspectiveMatrix(90, 1, 1, 100), 200, 200);
    expectSpans(ViewVolume::Of(perspective, 0),
                {
                    {"flat at distance 10", {0, 0, -10}, {1, 0.5, -10}, 10},
                    // x = 1 at distance 5 is 20 pixels right of the middle, x = 0 stays at it.
                    {"from distance 10 to 5", {0, 0, -10}, {1, 0.5, -5}, 20},
                    // Off the axis the far face is nearer the middle: x 2..3 spans 2*100/10 = 20
                    // to 3*100/5 = 60 pixels right.
                    {"off the axis, distance 10 to 5", {2, 0, -10}, {3, 0.1, -5}, 40},
                    {"reaching behind the eye", {0, 0, -5}, {1, 1, 1}, unbounded},
                    {"a corner in the eye's plane", {0, 0, -5}, {1, 1, 0}, unbounded},
                });
    // A volume made from a matrix alone knows no pixels.
    EXPECT_TRUE(std::isinf(ViewVolume(OrthoMatrix(-2, 2, -1, 1, 1, 11)).PixelSpan(Vec3(0, 0, -3), Vec3(1, 1, -2))));
}

// How far a point's image can move when the point moves: exact for orthographic views (100 pixels
// per unit whichever way the camera turns), and in perspective at least every move found by
// projecting moved points by hand (100 x / -z pixels right of the middle at 90 degrees on 200 x 200
// pixels), yet not far above the largest.
TEST(ViewVolume, PixelsMovedBoundsHowFarAPointsImageGoes)
{
    const GlViewport ortho = cameraAtOrigin(OrthoMatrix(-2, 2, -1, 1, 1, 11), 400, 200);
    EXPECT_NEAR(ViewVolume::Of(ortho, 4).PixelsMoved(Vec3(0, 0, -3), Vec3(0.5, 0.2, -2), 0.01), 1, 1e-9);
    EXPECT_NEAR(ViewVolume::Of(ortho, 4).PixelsMoved(Vec3(0, 0, -3), Vec3(0.5, 0.2, -2), 0.25), 25, 1e-9);
    // Twice as much height in the same pixels: 50 pixels per unit up, still 100 across.
    const GlViewport squeezed = cameraAtOrigin(OrthoMatrix(-2, 2, -2, 2, 1, 11), 400, 200);
    EXPECT_NEAR(ViewVolume::Of(squeezed, 0).PixelsMoved(Vec3(0, 0, -3), Vec3(1, 1, -2), 0.01), 1, 1e-9);
    GlViewport turned = ortho;
    turned.view = Matrice::RotationAxis(40, 1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0));
    EXPECT_NEAR(ViewVolume::Of(turned, 0).PixelsMoved(Vec3(0, 0, -3), Vec3(1, 1, -2), 0.01), 1, 1e-9);
    EXPECT_TRUE(
        std::isinf(ViewVolume(OrthoMatrix(-2, 2, -1, 1, 1, 11)).PixelsMoved(Vec3(0, 0, -3), Vec3(1, 1, -2), 0.01)))
        << "no pixels known";

    const GlViewport perspective = cameraAtOrigin(PerspectiveMatrix(90, 1, 1, 100), 200, 200);
    const ViewVolume volume = ViewVolume::Of(perspective, 0);
    auto screen = [](const Vec3& p) { return std::make_pair(100 * p.x / -p.z, 100 * p.y / -p.z); };
    struct Box {
        Vec3 min, max;
        double distance;
    };
    const Box boxes[] = {
        {{-0.5, -0.5, -10.5}, {0.5, 0.5, -9.5}, 0.05}, // on the axis: about 10 pixels per unit
        {{3, 2, -6}, {4, 3, -5}, 0.02},                // off the axis and near
        {{-8, 0, -9}, {-7, 1, -8}, 0.1},               // near the edge of the view
    };
    for (const Box& b : boxes) {
        const double bound = volume.PixelsMoved(b.min, b.max, b.distance);
        double largest = 0;
        for (int corner = 0; corner < 8; ++corner)
            for (int axis = 0; axis < 6; ++axis) {
                const Vec3 p(corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                             corner & 4 ? b.max.z : b.min.z);
                Vec3 q = p;
                const double step = axis < 3 ? b.distance : -b.distance;
                (axis % 3 == 0 ? q.x : axis % 3 == 1 ? q.y : q.z) += step;
                const auto [x0, y0] = screen(p);
                const auto [x1, y1] = screen(q);
                largest = std::max(largest, std::hypot(x1 - x0, y1 - y0));
            }
        EXPECT_GE(bound, largest) << b.min.x << " " << b.min.z;
        EXPECT_LE(bound, 2.5 * largest) << b.min.x << " " << b.min.z;
    }
    // Grown by the move the box reaches the eye's plane: no bound.
    EXPECT_TRUE(std::isinf(volume.PixelsMoved(Vec3(0, 0, -2), Vec3(1, 1, -1), 1.5)));
}

// A pixel is sampled at its centre (i + 0.5, j + 0.5): triangles whose window rectangle leaves every
// centre out, across or up, cover none; one that reaches a centre, even on its edge, or reaches one
// once grown by the margin, may.
TEST(ViewVolume, TrianglesBetweenPixelCentresCoverNone)
{
    struct Case {
        const char* what;
        double x[3], y[3];
        double margin;
        bool misses;
    };
    const Case cases[] = {
        {"between the centres 10.5 and 11.5 across", {10.6, 11.4, 11.0}, {3, 3, 9}, 0, true},
        {"between the centres 7.5 and 8.5 up", {2, 20, 2}, {7.51, 7.6, 8.49}, 0, true},
        {"over the centre 10.5 across", {10.4, 10.6, 10.5}, {3, 3, 9}, 0, false},
        {"a corner on the centre 10.5", {10.5, 11.4, 11.0}, {3, 3, 9}, 0, false},
        {"grown to the centres 10.5 and 11.5", {10.6, 11.4, 11.0}, {3, 3, 9}, 0.2, false},
        {"grown short of the centres", {10.6, 11.4, 11.0}, {3, 3, 9}, 0.05, true},
        {"a small one around the centre (4.5, 4.5)", {4.4, 4.6, 4.5}, {4.4, 4.4, 4.6}, 0, false},
        {"across many pixels", {-3, 40, 12}, {-5, 2, 30}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MissesPixelCentres(c.x, c.y, c.margin), c.misses) << c.what;
}

// Whether a box lies wholly between the near and far planes: glOrtho(-2, 2, -1, 1, 1, 11) sees
// z from -1 to -11.
TEST(ViewVolume, ABoxIsWithinDepthOnlyBetweenTheNearAndFarPlanes)
{
    const ViewVolume volume(OrthoMatrix(-2, 2, -1, 1, 1, 11));
    struct Case {
        const char* what;
        Vec3 min, max;
        bool within;
    };
    const Case cases[] = {
        {"between", {-1, -0.5, -10}, {1, 0.5, -2}, true},
        {"across the near plane", {-1, -0.5, -3}, {1, 0.5, -0.5}, false},
        {"across the far plane", {-1, -0.5, -12}, {1, 0.5, -10}, false},
        {"beside the volume, between the planes", {3, 0, -3}, {4, 0.5, -2}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volume.Sight(c.min, c.max).withinDepth, c.within) << c.what;
}

// Where a box shows in the window and its nearest window depth, worked from the glOrtho and
// gluPerspective formulas: a viewport's offset in the window moves the rectangle with it.
TEST(ViewVolume, ABoxShowsInTheWindowRectangleOfItsCornersAtItsNearestDepth)
{
    // glOrtho(-2, 2, -1, 1, 1, 11) on 400 x 200 pixels from (50, 30): x = 0 shows at 50 + 200,
    // 100 pixels per unit; depth (-z - 1) / 10.
    GlViewport ortho = cameraAtOrigin(OrthoMatrix(-2, 2, -1, 1, 1, 11), 400, 200);
    ortho.x = 50;
    ortho.y = 30;
    const ViewVolume::BoxSight flat = ViewVolume::Of(ortho, 4).Sight(Vec3(-0.5, 0.1, -6), Vec3(1, 0.4, -3));
    EXPECT_NEAR(flat.left, 200, 1e-9);
    EXPECT_NEAR(flat.right, 350, 1e-9);
    EXPECT_NEAR(flat.bottom, 140, 1e-9);
    EXPECT_NEAR(flat.top, 170, 1e-9);
    EXPECT_NEAR(flat.nearest, 0.2, 1e-12);
    // gluPerspective(90, 1, 1, 100) on 200 x 200 pixels: x shows 100 x / -z right of the middle;
    // window depth (f + n) / (f - n) / 2 - f n / (f - n) / z + 1/2 at distance -z.
    const GlViewport perspective = cameraAtOrigin(PerspectiveMatrix(90, 1, 1, 100), 200, 200);
    const ViewVolume::BoxSight deep = ViewVolume::Of(perspective, 0).Sight(Vec3(1, -1, -10), Vec3(2, 1, -5));
    EXPECT_NEAR(deep.left, 100 + 100 * 1.0 / 10, 1e-9);
    EXPECT_NEAR(deep.right, 100 + 100 * 2.0 / 5, 1e-9);
    EXPECT_NEAR(deep.bottom, 100 - 100 * 1.0 / 5, 1e-9);
    EXPECT_NEAR(deep.top, 100 + 100 * 1.0 / 5, 1e-9);
    const double f = 100, n = 1;
    EXPECT_NEAR(deep.nearest, ((f + n) / (f - n) - 2 * f * n / (f - n) / 5 + 1) / 2, 1e-12);
}

} // namespace
