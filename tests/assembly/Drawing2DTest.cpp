// The 2-D drawing of a sub-project: model segments, item numbers and dimension lines in logical
// units (scale s: (x, y) -> (trunc(x s), trunc(-y s))), and the metafile the reports embed.

#include "assembly/Drawing2D.h"
#include "AssemblyTestSupport.h"
#include "document/drawing/Export2D.h"
#include "document/drawing/MetafileBitmap.h"
#include "document/drawing/RasterBackend.h"
#include "document/objects/Connection.h"

namespace
{

using namespace assemblytest;

struct Drawing2DTest : SubProjectFixture {
    RecordingContext dc;
    void SetUp() override
    {
        sub.drawScale = 100;
        sub.drawTextHeight = 85;
    }
};

TEST_F(Drawing2DTest, SegmentsOfTheTypeAreMovedByTheWorldMatrixAndMapped)
{
    // Model segments (0,0)-(1,0) and (0,0)-(0,0.5) placed at (0.5, 0.25): the first maps to
    // (50, -25)-(150, -25), the second to (50, -25)-(50, -75).
    Model* model = store.Lines({{Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(0, 0, 0), Vec3(0, 0.5, 0)}});
    model->lineIndices.push_back(0); // an odd last entry is not drawn
    Place(1, L"STANDARD", model, 0.5, 0.25);
    Place(2, L"standard", model, 3, 3); // another letter case: another type
    Place(3, L"ACCESSORY", model, 3, 3);
    Disegna2D(sub, L"STANDARD", false, dc);
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"M 50 -25", "L 150 -25", "M 50 -25", "L 50 -75"}));
}

TEST_F(Drawing2DTest, ElongationStretchesModelYBeforeTheWorldMatrix)
{
    Model* model = store.Lines({{Vec3(0, 0, 0), Vec3(0, 0.5, 0)}});
    Object* object = Place(1, L"STANDARD", model, 1, 1);
    object->elongation = 2.0f;
    Disegna2D(sub, L"STANDARD", false, dc);
    // (0, 0.5 x 2) + (1, 1) = (1, 2) -> (100, -200).
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"M 100 -100", "L 100 -200"}));
}

TEST_F(Drawing2DTest, NumberSitsAtTheMovedBoxCentreWithoutTwoConnections)
{
    // Box (0,0)-(1,0.5), centre (0.5, 0.25), moved by (2, 1): (2.5, 1.25) -> (250, -125).
    Model* model = store.Lines({{Vec3(0, 0, 0), Vec3(1, 0.5, 0)}});
    Object* object = Place(1, L"STANDARD", model, 2, 1);
    object->passOrder = 4;
    Disegna2D(sub, L"STANDARD", true, dc);
    ASSERT_EQ(dc.calls.size(), 3u);
    // 85 tenths of a point at 96 pixels an inch: 8.5 / 72 x 96 = 11.33 -> 11.
    EXPECT_EQ(dc.calls[2], "TEXT 250 -125 6 '4' 11 0");
    EXPECT_EQ(dc.font, DrawFont{}) << "the previous font is selected back";
}

TEST_F(Drawing2DTest, NumberSitsBetweenTheFirstTwoConnectionPoints)
{
    Model* model = store.Lines({{Vec3(0, 0, 0), Vec3(1, 0.5, 0)}});
    Object* object = Place(1, L"STANDARD", model, 2, 1);
    object->passOrder = 2;
    Connection a, b;
    a.world = Matrice::Translation(1, 1, 0);
    b.world = Matrice::Translation(2, 3, 5);
    object->connections.push_back(a);
    object->connections.push_back(b);
    Disegna2D(sub, L"STANDARD", true, dc);
    // Midpoint (1.5, 2), used as it is -> (150, -200).
    EXPECT_EQ(dc.calls.back(), "TEXT 150 -200 6 '2' 11 0");
}

struct DimensionCase {
    const char* name;
    Vec3 p2; // p1 is the origin
    std::vector<std::string> calls;
};

class DimensionLine : public Drawing2DTest, public testing::WithParamInterface<DimensionCase>
{
};

TEST_P(DimensionLine, ArrowsTailsAndText)
{
    Dimension(1, Vec3(0, 0, 0), GetParam().p2);
    // arrow width b = 0.04 (half 0.02 -> 2 units), arrow length a = 0.1 (10 units).
    DisegnaQuote2D(1, 0.04, 0.1, dc, sub);
    EXPECT_EQ(dc.calls, GetParam().calls);
    EXPECT_FALSE(dc.transparent) << "the background is opaque again";
    EXPECT_EQ(dc.brush, DrawBrush{});
}

// Texts: label size 85, so a text height of 85 / 6 = 14 units.
const DimensionCase kDimensions[] = {
    // 0.5 - 2 x 0.1 = 0.3, not below 0.2: arrows inside, pointing to the ends; text centred at
    // x = 0.25, one text height above the line.
    {"HorizontalArrowsInside",
     Vec3(0.5, 0, 0),
     {"M 0 0", "L 50 0", "M 0 0", "L 10 -2", "L 10 2", "L 0 0", "FILL 0 0 10 -2 10 2", "M 0 0", "L 20 0", "M 50 0",
      "L 40 -2", "L 40 2", "L 50 0", "FILL 50 0 40 -2 40 2", "M 50 0", "L 30 0",
      "TEXT 25 -14 6 '0.50' 14 0 transparent"}},
    // 0.3 - 0.2 = 0.1 < 0.2: arrows turned out, tips on the ends; text right-aligned at
    // x = 0.3 + 1.5 x 0.1 = 0.45.
    {"HorizontalArrowsOutside",
     Vec3(0.3, 0, 0),
     {"M 0 0", "L 30 0", "M 0 0", "L -10 -2", "L -10 2", "L 0 0", "FILL 0 0 -10 -2 -10 2", "M 0 0", "L -20 0", "M 30 0",
      "L 40 -2", "L 40 2", "L 30 0", "FILL 30 0 40 -2 40 2", "M 30 0", "L 50 0",
      "TEXT 45 -14 2 '0.30' 14 0 transparent"}},
    // Upwards: d = -1, J = -0.1; text turned by -270 degrees, centred at y = 0.25, one text
    // height to the left.
    {"VerticalArrowsInside",
     Vec3(0, 0.5, 0),
     {"M 0 0", "L 0 -50", "M 0 0", "L 2 -10", "L -2 -10", "L 0 0", "FILL 0 0 2 -10 -2 -10", "M 0 0", "L 0 -20",
      "M 0 -50", "L -2 -40", "L 2 -40", "L 0 -50", "FILL 0 -50 -2 -40 2 -40", "M 0 -50", "L 0 -30",
      "TEXT -14 -25 6 '0.50' 14 -2700 transparent"}},
    // A single-precision 1.005 lies just below it: written 1.00.
    {"DistanceRoundedFromSinglePrecision",
     Vec3(1.005, 0, 0),
     {"M 0 0", "L 100 0", "M 0 0", "L 10 -2", "L 10 2", "L 0 0", "FILL 0 0 10 -2 10 2", "M 0 0", "L 20 0", "M 100 0",
      "L 90 -2", "L 90 2", "L 100 0", "FILL 100 0 90 -2 90 2", "M 100 0", "L 80 0",
      "TEXT 50 -14 6 '1.00' 14 0 transparent"}},
    {"SlantedDrawsNothing", Vec3(0.5, 0.5, 0), {}},
};

INSTANTIATE_TEST_SUITE_P(Dimensions, DimensionLine, testing::ValuesIn(kDimensions),
                         [](const testing::TestParamInfo<DimensionCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Drawing2DTest, PassZeroDrawsTheExtensionPolylineAndOtherPassesNothing)
{
    Dimension(1, Vec3(0, 0, 0), Vec3(0.5, 0, 0));
    DisegnaQuote2D(0, 0.04, 0.1, dc, sub);
    // P0 (0, -0.1), P1 (0, -0.05), P2 (0, 0), P3 (0.5, 0), P4 (0.5, -0.05), scale 100, y turned.
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"POLY 0 10 0 5 0 0 50 0 50 5"}));
    dc.calls.clear();
    DisegnaQuote2D(2, 0.04, 0.1, dc, sub);
    EXPECT_TRUE(dc.calls.empty());
}

// The metafile of the Print command and the offer reports, rendered back to pixels.
TEST_F(Drawing2DTest, MetafileOfTheDrawingShowsSegmentsAndFilledArrows)
{
    ConfigVars().Set(L"stileFrecciaAltezza", L"200");  // arrow length 200 / 2000 = 0.1
    ConfigVars().Set(L"stileFrecciaLarghezza", L"80"); // arrow width 0.04
    LanguageStrings()[105] = L"Si";
    LanguageStrings()[106] = L"No";
    // A vertical pipe of 2 m from (0, 0) and a horizontal dimension of 1 m at y = -0.5.
    Place(1, L"STANDARD", store.Lines({{Vec3(0, 0, 0), Vec3(0, 2, 0)}}), 0, 0);
    Dimension(2, Vec3(0, -0.5, 0), Vec3(1, -0.5, 0));
    const std::wstring emf = app.folder() + L"export2D.emf";
    Vars options; // numbers off: a number's opaque box would cut the pipe's run of pixels
    options.Set(L"PRINT_ENABLE_NUM", L"No");
    ASSERT_TRUE(PrintDrawing2D(&options, sub, emf));
    const std::string bmp = WideToUtf8(app.folder() + L"export2D.bmp");
    ASSERT_EQ(MetafileToBitmapFile(WideToUtf8(emf), bmp), 1);

    // The scene box and its scale: box x -0.15..1.15 (the dimension reaches x = 1), y -0.65..2.15
    // or so; the scale is 700 / the larger extent, so the picture is about 700 pixels a side.
    // Read the bitmap rows (bottom-up, 32 bits) and find the drawing by colour.
    const std::string picture = projtest::ReadFile(bmp);
    ASSERT_GE(picture.size(), 54u);
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(picture[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(picture[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(picture[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(picture[at + 3])) << 24;
    };
    const int width = static_cast<int>(le32(18)), height = static_cast<int>(le32(22));
    const size_t bits = le32(10);
    ASSERT_GT(width, 600);
    auto pixel = [&](int x, int y) -> uint32_t {
        const size_t at = bits + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return le32(at) & 0xFFFFFF;
    };
    auto dark = [&](int x, int y) {
        const uint32_t p = pixel(x, y);
        return (p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40;
    };
    // Black pixels: the pipe is a vertical black run of about 2 x scale pixels; the dimension a
    // horizontal run of about 1 x scale pixels with a filled arrow head at each end.
    const double scale = sub.drawScale;
    int longestColumn = 0, longestRow = 0, darkPixels = 0;
    for (int x = 0; x < width; ++x) {
        int run = 0;
        for (int y = 0; y < height; ++y) {
            run = dark(x, y) ? run + 1 : 0;
            longestColumn = std::max(longestColumn, run);
        }
    }
    int rowOfDimension = -1;
    for (int y = 0; y < height; ++y) {
        int run = 0;
        for (int x = 0; x < width; ++x) {
            darkPixels += dark(x, y);
            run = dark(x, y) ? run + 1 : 0;
            if (run > longestRow) {
                longestRow = run;
                rowOfDimension = y;
            }
        }
    }
    EXPECT_NEAR(longestColumn, 2 * scale, 3) << "the pipe";
    EXPECT_NEAR(longestRow, 1 * scale, 3) << "the dimension line";
    // Arrow heads: filled triangles 0.1 long and 0.04 wide, so the rows half a head-width above
    // and below the dimension line still hold dark pixels near both ends.
    const int half = static_cast<int>(0.02 * scale) - 1;
    int nearEnds = 0;
    for (int x = 0; x < width; ++x)
        if (dark(x, rowOfDimension - half) || dark(x, rowOfDimension + half))
            ++nearEnds;
    EXPECT_GE(nearEnds, 4) << "filled arrow heads at the ends";
    EXPECT_GT(darkPixels, static_cast<int>(3 * scale)) << "segments, arrows and the text";
}

} // namespace
