// Camera maths, viewport layout, zoom, history, grid step and pick choice of the GL views, without
// a window.

#include "view3d/model/ViewController.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "view3d/model/TitleBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>

namespace
{

class ViewControllerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C");
        ConfigVars().RemoveAll();
    }
    void TearDown() override { ConfigVars().RemoveAll(); }

    // A quad view of 800 x 600 with the preset cameras.
    static ViewController QuadView()
    {
        ConfigVars().Set(L"fullscreenView", L"-1");
        ViewController c;
        c.InitCameras();
        c.Resize(800, 600);
        return c;
    }
};

TEST_F(ViewControllerTest, OddClientSizesAreMadeEvenAndSplitIntoFourViewports)
{
    ViewController c = QuadView();
    ASSERT_TRUE(c.Resize(301, 201));
    EXPECT_EQ(c.width, 302);
    EXPECT_EQ(c.height, 202);
    struct Rect {
        int x, y, w, h;
    };
    const Rect expected[4] = {{0, 101, 151, 101}, {151, 101, 151, 101}, {0, 0, 151, 101}, {151, 0, 151, 101}};
    for (int i = 0; i < 4; ++i) {
        const GlViewport& v = c.viewports[i];
        EXPECT_EQ(v.x, expected[i].x) << i;
        EXPECT_EQ(v.y, expected[i].y) << i;
        EXPECT_EQ(v.width, expected[i].w) << i;
        EXPECT_EQ(v.height, expected[i].h) << i;
    }
    // The shared edge of viewports 0 and 1 belongs to the lower index; outside the window none.
    EXPECT_EQ(c.ViewportAt(151, 150), 0);
    EXPECT_EQ(c.ViewportAt(200, 50), 3);
    EXPECT_EQ(c.ViewportAt(400, 50), -1);
    EXPECT_FALSE(c.Resize(0, 200));
}

TEST_F(ViewControllerTest, MissingFullscreenSettingStartsMaximisedAndFlatViewsShowOneViewport)
{
    ViewController c;
    EXPECT_EQ(c.maximised, 0);
    c.Resize(400, 300);
    EXPECT_EQ(c.Shown(), std::vector<int>{0});
    EXPECT_EQ(c.viewports[0].width, 400);
    EXPECT_EQ(c.ViewportAt(390, 290), 0);

    ConfigVars().Set(L"fullscreenView", L"-1");
    ViewController flat;
    flat.flat = true;
    flat.Resize(400, 300);
    EXPECT_EQ(flat.maximised, 0);
}

TEST_F(ViewControllerTest, ZoomActsOnTheOrthographicTrioAndNeverGoesBelowATenth)
{
    ViewController c = QuadView();
    c.Zoom(0.5); // no active viewport: nothing
    EXPECT_FLOAT_EQ(c.viewports[0].zoom, 1.0f);
    c.SetActiveAt(600, 450); // viewport 1
    EXPECT_EQ(c.activeIndex, 1);
    c.Zoom(0.25);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(c.viewports[i].zoom, 0.75f) << i;
    c.Zoom(1000);
    EXPECT_FLOAT_EQ(c.viewports[0].zoom, 0.1f);
    // The perspective viewport moves along its axis instead.
    c.SetActiveAt(600, 100);
    c.viewports[3].SetEye(Vec3(0, 5, 10));
    const Vec3 before = c.viewports[3].eye;
    c.Zoom(1.0);
    EXPECT_NEAR(Length(c.viewports[3].eye - before), 1.0, 1e-9);
    EXPECT_FLOAT_EQ(c.viewports[0].zoom, 0.1f);
}

TEST_F(ViewControllerTest, ThePerspectiveEyeStaysAboveTheGround)
{
    ViewController c = QuadView();
    c.viewports[3].SetEye(Vec3(1, -5, 2));
    EXPECT_DOUBLE_EQ(c.viewports[3].eye.y, 0.1);
    EXPECT_NEAR(c.viewports[3].eye.x, 1, 1e-12);
    c.viewports[3].Translate(0, 50, 0);
    EXPECT_GE(c.viewports[3].eye.y, 0.1 - 1e-12);
    c.viewports[0].SetEye(Vec3(0, -5, 0));
    EXPECT_NEAR(c.viewports[0].eye.y, -5, 1e-12);
}

TEST_F(ViewControllerTest, PresetViewsTakeTheirAnglesAndTheTrimetricSetting)
{
    struct Case {
        const wchar_t* setting; // nullptr: missing
        float pitch, yaw;
        const wchar_t* stored;
    };
    const Case cases[] = {
        {nullptr, 27, 45, L"27 45 0"},
        {L"", 27, 45, L"27 45 0"},
        {L"0 0 0", 27, 45, L"27 45 0"},
        {L"30 60 5", 30, 60, L"30 60 5"},
    };
    for (const Case& k : cases) {
        ConfigVars().RemoveAll();
        if (k.setting)
            ConfigVars().Set(L"trimetricView", k.setting);
        GlViewport v;
        v.SetStandardView(ViewTrimetric);
        EXPECT_FLOAT_EQ(v.pitch, k.pitch);
        EXPECT_FLOAT_EQ(v.yaw, k.yaw);
        EXPECT_TRUE(v.perspective);
        EXPECT_EQ(ConfigVars().Get(L"trimetricView", L"?"), k.stored);
    }
    GlViewport v;
    v.SetStandardView(17);
    EXPECT_EQ(v.kind, ViewBack);
    EXPECT_FLOAT_EQ(v.yaw, 180);
    EXPECT_FALSE(v.perspective);
    v.SetRect(0, 100, 0, 0);
    EXPECT_FLOAT_EQ(v.aspect, 1.0f);
}

TEST_F(ViewControllerTest, RotationKeepsTheEyeAndLooksDownTheRotatedAxis)
{
    GlViewport v;
    v.SetEye(Vec3(1, 2, 3));
    v.SetRotation(0, 90, 0);
    EXPECT_NEAR(v.eye.x, 1, 1e-12);
    EXPECT_NEAR(v.eye.y, 2, 1e-12);
    EXPECT_NEAR(v.eye.z, 3, 1e-12);
    // Yaw 90 for row vectors: rows of Ry are (cos, 0, -sin), (0, 1, 0), (sin, 0, cos), so the world
    // X axis maps to camera -Z: the camera looks along +X and its backward axis is world -X.
    EXPECT_NEAR(v.camera.m[2][0], -1, 1e-6);
    EXPECT_NEAR(v.camera.m[2][2], 0, 1e-6);
    // Pitch 90 (top view): world Y maps to camera +Z, the camera looks straight down.
    GlViewport top;
    top.SetStandardView(ViewTop);
    EXPECT_NEAR(top.camera.m[2][1], 1, 1e-6);
}

TEST_F(ViewControllerTest, HistoryStepsBackAndForwardAndForgetsBeyondItsCapacity)
{
    ViewController c = QuadView();
    c.PushView();
    EXPECT_FALSE(c.PrevView());
    c.viewports[0].zoom = 3;
    c.PushView();
    ASSERT_TRUE(c.PrevView());
    EXPECT_FLOAT_EQ(c.viewports[0].zoom, 1.0f);
    EXPECT_FLOAT_EQ(c.viewports[2].zoom, 1.0f);
    ASSERT_TRUE(c.NextView());
    EXPECT_FLOAT_EQ(c.viewports[0].zoom, 3.0f);
    EXPECT_FALSE(c.NextView());

    ViewHistory h;
    for (int i = 0; i < 1025; ++i) {
        ViewState s;
        s.zoom = static_cast<float>(i);
        h.Push(s);
    }
    int steps = 0;
    while (h.Back())
        ++steps;
    EXPECT_EQ(steps, 1023);
    EXPECT_FLOAT_EQ(h.Current().zoom, 1.0f); // state 0 was overwritten
}

TEST_F(ViewControllerTest, APushAfterStepsBackDropsTheLaterStates)
{
    ViewHistory h;
    for (int i = 0; i < 3; ++i) {
        ViewState s;
        s.zoom = static_cast<float>(i);
        h.Push(s);
    }
    h.Back();
    h.Back();
    ViewState s;
    s.zoom = 9;
    h.Push(s);
    EXPECT_FALSE(h.Forward());
    ASSERT_TRUE(h.Back());
    EXPECT_FLOAT_EQ(h.Current().zoom, 0.0f);
}

TEST_F(ViewControllerTest, GridStepIsNeverFinerThanEightPixelsAndAZeroSnapCannotHang)
{
    GlViewport v;
    v.zoom = 5;
    v.SetRect(300, 400, 0, 0);
    // nx = 2 * 5 * 4/3 / 0.1 = 133.3, ny = 100; k = min(2.67, 2.67) = 2; m = 4; T = 0.4.
    EXPECT_NEAR(ComputeGrid(v, 0.1).step, 0.4, 1e-12);
    // k = 0 gives m = 1.
    v.zoom = 0.5;
    v.SetProjection();
    EXPECT_NEAR(ComputeGrid(v, 0.1).step, 0.1, 1e-12);
    // A snap of 0 is taken as 0.1; a huge zoom over a tiny snap is coarsened to a bounded count.
    EXPECT_NEAR(ComputeGrid(v, 0.0).step, 0.1, 1e-12);
    v.zoom = 1e6;
    const GridLines g = ComputeGrid(v, 1e-9, 4096);
    EXPECT_GT(g.step, 0);
    EXPECT_LE(g.count, 2 * 4096 + 2);
    EXPECT_LE(g.uMin, -1e6 * v.aspect);
}

TEST_F(ViewControllerTest, PickChoiceTakesTheNearestHitAndDetectsOverflow)
{
    bool overflow = true;
    EXPECT_TRUE(NearestFirst(nullptr, 0, 0, overflow).empty());
    EXPECT_FALSE(overflow);
    // Records: name count, min depth, max depth, names.
    const unsigned buffer[] = {1, 500, 600, 7, 1, 200, 300, 8, 1, 200, 250, 9, 1, 900, 950, 10};
    EXPECT_EQ(NearestFirst(buffer, 16, 4, overflow), (std::vector<unsigned>{8, 7, 9, 10}));
    EXPECT_FALSE(overflow);
    // A negative count (the buffer overflowed) is reported and nothing is walked.
    EXPECT_TRUE(NearestFirst(buffer, 16, -1, overflow).empty());
    EXPECT_TRUE(overflow);
    // A hit count larger than the records in the buffer stops at the buffer's end.
    EXPECT_EQ(NearestFirst(buffer, 10, 4, overflow), (std::vector<unsigned>{8, 7}));
    EXPECT_TRUE(overflow);
    // A record with two names counts by its innermost name and is stepped over correctly.
    const unsigned nested[] = {2, 100, 200, 3, 4, 1, 50, 60, 5};
    EXPECT_EQ(NearestFirst(nested, 9, 2, overflow), (std::vector<unsigned>{5, 4}));
    EXPECT_FALSE(overflow);
}

// Every corner of box projects inside viewport v and between the clipping planes.
void ExpectInside(const GlViewport& v, const Vec3& mn, const Vec3& mx)
{
    for (int k = 0; k < 8; ++k) {
        const Vec3 p((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z);
        const Vec3 w = ProjectToViewport(v, p);
        EXPECT_GE(w.x, v.x - 1e-6) << v.index << " corner " << k;
        EXPECT_LE(w.x, v.x + v.width + 1e-6) << v.index << " corner " << k;
        EXPECT_GE(w.y, v.y - 1e-6) << v.index << " corner " << k;
        EXPECT_LE(w.y, v.y + v.height + 1e-6) << v.index << " corner " << k;
        EXPECT_GE(w.z, 0) << v.index << " corner " << k;
        EXPECT_LE(w.z, 1) << v.index << " corner " << k;
    }
}

TEST_F(ViewControllerTest, ZoomToBoxKeepsATallChimneyInsideEveryViewportAndItsClipPlanes)
{
    ViewController c = QuadView();
    // A chimney 30 m tall and 0.4 m wide, off the origin: taller than the fixed +-10 box.
    const Vec3 mn(4.8, 0, -0.2), mx(5.2, 30, 0.2);
    c.SetSceneBounds(mn, mx);
    c.ApplyFit(c.FitBox(mn, mx));
    // The zoom is half the height of the box: 15 m.
    EXPECT_NEAR(c.viewports[0].zoom, 15, 1e-9);
    for (const GlViewport& v : c.viewports)
        ExpectInside(v, mn, mx);
}

TEST_F(ViewControllerTest, PanMovesTheOrthographicViewsTogetherAndUnprojectFindsTheWorldPoint)
{
    ViewController c = QuadView();
    c.SetActiveAt(100, 400); // viewport 0, front: camera X = world X
    Vec3 w(0, 0, 7);
    ASSERT_TRUE(c.UnprojectPoint(w, 300, 450)); // viewport 0 is 400 x 300 at (0, 300)
    // (300 - 200) x aspect (4/3) / 200 x zoom 1 = 0.667 right; (450 - 450) / 150 = 0 up.
    EXPECT_NEAR(w.x, 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(w.y, 0, 1e-6);
    EXPECT_DOUBLE_EQ(w.z, 7);
    // 40 pixels right in viewport 0 = 40 * 2 * (4/3) / 400 = 0.2667 m of scene movement.
    c.Pan(40, 0);
    EXPECT_NEAR(c.viewports[0].eye.x, -0.8 / 3.0, 1e-6);
    EXPECT_NEAR(c.viewports[2].eye.x, -0.8 / 3.0, 1e-6);
}

TEST_F(ViewControllerTest, ZeroSpeedSettingsFallBackToTheirDefaults)
{
    ConfigVars().Set(L"speedMovimento", L"0");
    EXPECT_FLOAT_EQ(PositiveSetting(L"speedMovimento", 0.01f), 0.01f);
    ConfigVars().Set(L"speedMovimento", L"-3");
    EXPECT_FLOAT_EQ(PositiveSetting(L"speedMovimento", 0.01f), 0.01f);
    ConfigVars().Set(L"speedMovimento", L"0.5");
    EXPECT_FLOAT_EQ(PositiveSetting(L"speedMovimento", 0.01f), 0.5f);
}

TEST_F(ViewControllerTest, CatalogueColoursInBytesAreScaled)
{
    const Vec4 grey = DisplayColour(Vec4(190, 190, 195, 1));
    EXPECT_NEAR(grey.x, 190.0 / 255.0, 1e-12);
    EXPECT_NEAR(grey.z, 195.0 / 255.0, 1e-12);
    EXPECT_DOUBLE_EQ(grey.w, 1);
    const Vec4 same = DisplayColour(Vec4(0.5, 0.5, 0.5, 1));
    EXPECT_DOUBLE_EQ(same.x, 0.5);
}

} // namespace

namespace
{

TEST(TitleBlock, PageUnitsBecomePrinterPixels)
{
    // An A4 page at 600 dpi: 4960 x 7016 pixels, printable area offset 100 x 120.
    const PageGeometry g = PageFromPrinter(100, 120, 4960, 7016, 600, 600);
    EXPECT_DOUBLE_EQ(g.marginX, 400);
    EXPECT_DOUBLE_EQ(g.marginY, 420);
    EXPECT_DOUBLE_EQ(g.scaleX, (4960 - 800) / 195.0);
    EXPECT_DOUBLE_EQ(g.scaleY, (7016 - 840) / 280.0);
    const std::vector<TitleBlockItem>& items = TitleBlockItems();
    ASSERT_EQ(items.size(), 13u);
    // The boxed project description (45, 0)-(97, 10).
    const DeviceRect r = ToDevice(items[3], g);
    EXPECT_EQ(r.left, static_cast<int>(46 * g.scaleX + 400));
    EXPECT_EQ(r.top, static_cast<int>(1 * g.scaleY + 420));
    EXPECT_EQ(r.right, static_cast<int>(400 + 96 * g.scaleX));
    EXPECT_EQ(r.bottom, static_cast<int>(420 + 9 * g.scaleY));
    EXPECT_TRUE(items[3].boxed);
    EXPECT_FALSE(items[0].boxed);
    EXPECT_EQ(items[0].text, L"TOVRA 3D");
}

// What the printed page holds, as the user's guide says: headings, and in the boxes only the
// placeholder texts (the project's data are never printed there).
TEST(TitleBlock, ThePrintedPageHoldsHeadingsAndPlaceholdersOnly)
{
    const std::wstring prova = L"PROVA1 PROVA2 PROVA3 PROVA4 PROVA5 PROVA6";
    const std::wstring lines = L"LINE1____\nLINE2____\nLINE3____\nLINE4____\nLINE5____\nLINE6____\n";
    int boxes = 0;
    for (const TitleBlockItem& item : TitleBlockItems()) {
        if (item.boxed) {
            ++boxes;
            EXPECT_TRUE(item.text == prova || item.text == lines) << WideToUtf8(item.text);
        }
    }
    EXPECT_EQ(boxes, 4);
    std::vector<std::wstring> headings;
    for (const TitleBlockItem& item : TitleBlockItems())
        if (!item.boxed)
            headings.push_back(item.text);
    for (const wchar_t* heading : {L"TOVRA 3D", L"Progetto:", L"Committente:", L"Data:", L"Progettista:", L"Materiale:"})
        EXPECT_NE(std::find(headings.begin(), headings.end(), heading), headings.end()) << WideToUtf8(heading);
}

} // namespace

namespace
{
struct UnprojectCase {
    const char* name;
    int viewport;
    int hidden; // the world coordinate the viewport cannot show: 0 x, 1 y, 2 z
};

class UnprojectTest : public ViewControllerTest, public ::testing::WithParamInterface<UnprojectCase>
{
};

// A world point drawn by the viewport's own matrices (ProjectToViewport) and read back from its
// window pixel: the two coordinates the viewport shows come back, the hidden one is kept. The
// views are panned and zoomed first, so eye, zoom and aspect all count.
TEST_P(UnprojectTest, PixelOfAWorldPointGivesItBack)
{
    ViewController c = QuadView();
    const UnprojectCase& u = GetParam();
    c.Pan(30, -20);
    for (GlViewport& v : c.viewports)
        if (!v.perspective) {
            v.zoom = 2.5;
            v.SetProjection();
        }
    const Vec3 world(0.3, -0.7, 1.1);
    const GlViewport& v = c.viewports[u.viewport];
    const Vec3 pixel = ProjectToViewport(v, world);
    c.activeIndex = u.viewport;
    Vec3 out(9, 9, 9);
    ASSERT_TRUE(c.UnprojectPoint(out, pixel.x, pixel.y));
    const double expected[3] = {world.x, world.y, world.z};
    const double got[3] = {out.x, out.y, out.z};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], k == u.hidden ? 9.0 : expected[k], 1e-6) << "coordinate " << k;
}

const UnprojectCase kUnproject[] = {
    {"FrontKeepsDepth", 0, 2},
    {"SideKeepsX", 1, 0},
    {"BelowKeepsHeight", 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Viewports, UnprojectTest, ::testing::ValuesIn(kUnproject),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
