// The design view under a virtual display, hosted in a test frame on the sample flue project read
// without windows: four viewports show the background at their corners and the flue pipe at its
// projected centre, zoom-all keeps the scene in every viewport, a click on the pipe selects it and
// repaints it in the selection colour, and a sub-project without objects shows the grid. A design's
// picture is the same whether the items outside a viewport are left out or not, and the same as
// when every item is drawn on its own. While the camera moves a large design is drawn with the
// navigation picture, and once it rests with the exact one, the same as before any motion.

#include "document/ProjectTestSupport.h"

#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "gui/DesignViewPoints.h"
#include "gui/GuiDriver.h"
#include "gui/GuiTestSupport.h"
#include "view3d/SolarGlView.h"
#include "view3d/edit/model/ItemCommands.h"
#include "view3d/gl/GlSupport.h"
#include "view3d/gl/ObjectDrawing.h"
#include "view3d/model/PictureDetail.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace guitest;
using namespace projtest;

namespace
{

class DesignViewWindow : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ConfigVars().Set(L"fullscreenView", L"-1");
        ConfigVars().Set(L"coloreElementoSelezionato", L"1 0.5 0 1");
    }
    void TearDown() override
    {
        if (frame)
            CloseWindow(frame);
        frame = nullptr;
        // The window is gone: its sub-project has no view any more.
        for (auto& sub : doc.subProjects)
            EXPECT_EQ(sub->glView, nullptr);
        if (ownSub) {
            EXPECT_EQ(ownSub->glView, nullptr);
        }
        ShippedCatalogueTest::TearDown();
    }

    // A frame at (0,0) whose whole client area is the design view of sub.
    void Host(SolarDoc& sub)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Design view", wxPoint(0, 0), wxSize(800, 600));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        view = CreateDesignView(frame, sub);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        ASSERT_TRUE(ShowAtOrigin(frame));
        frame->Layout();
        PumpFor(100);
        ASSERT_EQ(sub.glView, view);
        view->ZoomAllNow(true);
    }

    // Another frame at (0,0), other, whose whole client area is a new view of sub with view's
    // cameras that keeps no pictures; prepare (if given) sets up the new view's drawing before its
    // first frame.
    SolarGlView* SecondView(SolarDoc& sub, wxFrame*& other, const std::function<void(SolarGlView&)>& prepare = {})
    {
        other = new wxFrame(nullptr, wxID_ANY, "Design view", wxPoint(0, 0), wxSize(800, 600));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        SolarGlView* second = CreateDesignView(other, sub);
        if (prepare)
            prepare(*second);
        sizer->Add(second, 1, wxEXPAND);
        other->SetSizer(sizer);
        EXPECT_TRUE(ShowAtOrigin(other));
        other->Layout();
        PumpFor(100);
        second->controller = view->controller;
        second->keepPictures = false;
        return second;
    }

    // The window point (from the top-left) where viewport i shows world point p.
    wxPoint Projected(int i, const Vec3& p) const { return WindowPointOf(view, i, p); }
    // A point 10 pixels inside the top-right corner of viewport i.
    wxPoint Corner(int i) const { return ViewportCorner(view, i); }

    // Declared before the window so that they outlive it (TearDown closes the window first).
    TovraDoc doc;
    std::unique_ptr<SolarDoc> ownSub;
    wxFrame* frame = nullptr;
    SolarGlView* view = nullptr;
};

bool IsWhite(const wxColour& c)
{
    return c.Red() > 245 && c.Green() > 245 && c.Blue() > 245;
}

// The flue pipe of the sample: a grey tube of 81 mm rising from the boiler beside the chimney and
// bending into its inlet.
SolarObject* Pipe(SolarDoc& sub)
{
    for (SolarObject* item : sub.items)
        if (item && item->object && item->object->ObjType() == L"FLEXIBLE")
            return item;
    return nullptr;
}

// A standard item of sub with its design object drawn as model, not yet defined.
SolarObject* AddItem(SolarDoc& sub, int id, Model* model)
{
    Vars vars;
    vars.Set(L"OBJ_TYPE", L"STANDARD");
    auto* item = new SolarObject();
    item->owner = &sub;
    item->id = id;
    item->object = sub.scene.AddObject(vars);
    item->object->model = model;
    sub.items.push_back(item);
    return item;
}

// count tubes in a slanting block, each turned a little more about X than the one before, every
// other one not yet defined (drawn in its own colour); every fifth stretched by half when asked.
void AddTubeBlock(SolarDoc& sub, Model* tube, int count, bool stretchEveryFifth)
{
    for (int k = 0; k < count; ++k) {
        SolarObject* item = AddItem(sub, k + 1, tube);
        Matrice world = Matrice::RotationX(0.05 * k);
        world.m[3][0] = 0.5 * k;
        world.m[3][2] = 0.5 * (k * 7 % count);
        item->object->world = world;
        item->object->Update();
        item->object->defined = k % 2 == 0;
        if (stretchEveryFifth)
            item->object->elongation = k % 5 == 0 ? 1.5f : 1.0f;
    }
}

TEST_F(DesignViewWindow, FourViewportsShowTheSampleFlueAndAClickSelectsThePipe)
{
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
    ASSERT_FALSE(doc.subProjects.empty());
    SolarDoc& sub = *doc.subProjects[0];
    SolarObject* pipe = Pipe(sub);
    ASSERT_NE(pipe, nullptr);
    Host(sub);
    ASSERT_EQ(view->controller.Shown().size(), 4u);

    // A point of the pipe's rising run away from its control points (a selected pipe marks them in
    // blue): halfway between its second and third control point, which the quadratic B-spline of
    // the tube passes through, the three first points standing one above the other.
    auto* tube = dynamic_cast<Flessibile*>(pipe->object);
    ASSERT_NE(tube, nullptr);
    ASSERT_GE(tube->points.size(), 3u);
    ASSERT_NEAR(tube->points[1].x, tube->points[2].x, 1e-9);
    const Vec3 centre = TransformPoint(tube->world, (tube->points[1] + tube->points[2]) * 0.5);
    // Zoom-all keeps the whole scene inside every viewport.
    Vec3 mn, mx;
    view->SceneBounds(mn, mx);
    EXPECT_LE(mn.y, 0.0);
    EXPECT_GE(mx.y, 1.0);
    for (int i = 0; i < 4; ++i) {
        const GlViewport& v = view->controller.viewports[i];
        for (int k = 0; k < 8; ++k) {
            const Vec3 p((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z);
            const Vec3 w = ProjectToViewport(v, p);
            EXPECT_TRUE(w.x >= v.x && w.x <= v.x + v.width && w.y >= v.y && w.y <= v.y + v.height)
                << "corner " << k << " outside viewport " << i;
        }
    }
    // The white background at the corners of the orthographic viewports (the perspective one has
    // its sky), and the grey pipe (190, 190, 195 in the catalogue) where its middle is projected.
    for (int i = 0; i < 3; ++i)
        EXPECT_PRED1(IsWhite, view->ReadPixel(Corner(i).x, Corner(i).y)) << "viewport " << i;
    // Viewport 2 looks up the open tube along its axis, so the pipe shows only as its rim there.
    for (int i : {0, 1, 3}) {
        const wxPoint at = Projected(i, centre);
        const wxColour c = view->ReadPixel(at.x, at.y);
        EXPECT_FALSE(IsWhite(c)) << "viewport " << i << " at " << at.x << "," << at.y;
        EXPECT_NEAR(c.Red(), c.Green(), 12) << "viewport " << i;
        EXPECT_GT(c.Red(), 60) << "viewport " << i;
        EXPECT_LT(c.Red(), 230) << "viewport " << i;
    }
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-sample");

    // A click on the pipe's middle in the front viewport selects it; it is then drawn orange.
    const wxPoint at = Projected(0, centre);
    ClickAt(view, at);
    ASSERT_TRUE(Pump([&] { return !sub.selectedItems.empty(); }));
    EXPECT_EQ(sub.selectedItems.front(), pipe);
    EXPECT_TRUE(pipe->object->selected);
    // Beside the black line a selected pipe draws through its control points.
    const wxPoint beside = Projected(0, centre + Vec3(0.02, 0, 0));
    const wxColour selected = view->ReadPixel(beside.x, beside.y);
    EXPECT_GT(selected.Red(), selected.Blue() + 80) << "the selected pipe is drawn in the selection colour";
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-selected");
    // A click on empty background clears the selection.
    ClickAt(view, Corner(0));
    ASSERT_TRUE(Pump([&] { return sub.selectedItems.empty(); }));
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-after-click");
}

TEST_F(DesignViewWindow, ASubProjectWithoutObjectsShowsTheGrid)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Empty", L"Empty");
    SolarDoc& sub = *ownSub;
    Host(sub);
    // The axis lines cross at the world origin in the middle of the front viewport: the vertical one
    // runs along world Y (green), the horizontal one along world X (red).
    const wxPoint origin = Projected(0, Vec3(0, 0, 0));
    int red = 0, green = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const wxColour c = view->ReadPixel(origin.x + dx, origin.y + dy);
            red += c.Red() > 200 && c.Green() < 60 && c.Blue() < 60;
            green += c.Green() > 200 && c.Red() < 60 && c.Blue() < 60;
        }
    EXPECT_GT(red, 0) << "the X axis line through the origin";
    EXPECT_GT(green, 0) << "the Y axis line through the origin";
    // Away from the axes the grid is grey and the cells white.
    const wxColour cell = view->ReadPixel(Corner(0).x, Corner(0).y);
    EXPECT_TRUE(IsWhite(cell) || (cell.Red() == cell.Green() && cell.Green() == cell.Blue()));
    TakeShot(frame, "design-view-empty");
}

TEST_F(DesignViewWindow, ACatalogueModelIsDrawnThroughItsDisplayList)
{
    // The sample casing of the fall-back folder: 0.2 x 0.4 x 0.2 m standing on the origin.
    Model* casing = LoadModel(L"Generico/Obj/campione.obj", Vec3(0, 0, 0.8));
    ASSERT_NE(casing, nullptr);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Casing", L"Casing");
    SolarDoc& sub = *ownSub;
    SolarObject* item = AddItem(sub, 1, casing);
    item->object->defined = true;
    item->object->world = Matrice::Translation(1, 0, 0);
    Host(sub);
    casing->ComputeBoundingBox();
    const Vec3 middle = Vec3(1, 0, 0) + (casing->bboxMin + casing->bboxMax) * 0.5;
    for (int i : {0, 1, 3}) {
        const wxPoint at = Projected(i, middle);
        const wxColour c = view->ReadPixel(at.x, at.y);
        EXPECT_FALSE(IsWhite(c)) << "viewport " << i;
    }
    EXPECT_NE(casing->displayList, 0u) << "compiled at its first drawing";
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-casing");
}

// Outline pixels (the blue of an outlined item's edges) in the window rectangle r of image.
int BluePixels(const wxImage& image, const wxRect& r)
{
    int n = 0;
    for (int y = std::max(0, r.y); y < std::min(image.GetHeight(), r.GetBottom() + 1); ++y)
        for (int x = std::max(0, r.x); x < std::min(image.GetWidth(), r.GetRight() + 1); ++x)
            n += image.GetBlue(x, y) > 180 && image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90;
    return n;
}

TEST_F(DesignViewWindow, AnItemsOutlineFollowsItWhenItMovesAndLeavesItWhileSelected)
{
    // The sample casing (0.2 x 0.4 x 0.2 m on the origin), not yet defined: drawn with its outline.
    // Its file gives no edges; the outline needs them, as a solid model's reader makes them.
    Model* casing = LoadModel(L"Generico/Obj/campione.obj", Vec3(0, 0, 0.8));
    ASSERT_NE(casing, nullptr);
    casing->ComputeBoundingBox();
    casing->ComputePlanes();
    casing->ComputeEdges();
    ASSERT_FALSE(casing->edges.empty());
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Casing", L"Casing");
    SolarDoc& sub = *ownSub;
    SolarObject* item = AddItem(sub, 1, casing);
    item->object->SetPosition(1, 0, 0);
    // A second casing keeps the scene wide enough for the first to move inside every viewport.
    SolarObject* other = AddItem(sub, 2, casing);
    other->object->defined = true;
    other->object->SetPosition(-1, 0, 0);
    Host(sub);

    // The window rectangle around the casing placed at x in viewport i, 4 pixels wider each way.
    auto around = [&](int i, double x) {
        const wxPoint a = Projected(i, Vec3(x, 0, 0) + casing->bboxMin);
        const wxPoint b = Projected(i, Vec3(x, 0, 0) + casing->bboxMax);
        return wxRect(wxPoint(std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4),
                      wxPoint(std::max(a.x, b.x) + 4, std::max(a.y, b.y) + 4));
    };
    const int front = 0;
    const wxImage before = view->ReadImage();
    EXPECT_GT(BluePixels(before, around(front, 1)), 20) << "the outline at the casing's place";
    EXPECT_EQ(BluePixels(before, around(front, 0)), 0) << "no outline where nothing stands";

    // Moved to the middle: the outline is drawn there, none is left at the old place.
    item->object->SetPosition(0, 0, 0);
    const wxImage moved = view->ReadImage();
    EXPECT_GT(BluePixels(moved, around(front, 0)), 20) << "the outline at the casing's new place";
    EXPECT_EQ(BluePixels(moved, around(front, 1)), 0) << "an outline left where the casing was";
    // The other casing is defined: no outline in any frame.
    EXPECT_EQ(BluePixels(moved, around(front, -1)), 0);

    // Selected it shows in the selection colour without an outline; unselected the outline is back.
    item->object->selected = true;
    EXPECT_EQ(BluePixels(view->ReadImage(), around(front, 0)), 0) << "an outline on the selected casing";
    item->object->selected = false;
    EXPECT_GT(BluePixels(view->ReadImage(), around(front, 0)), 20);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-outline-moved");
}

// Past kSmoothOutlinesUpTo outlined items the outlines are drawn plain (a software renderer takes
// several times as long for smoothed wide lines): still there, narrower than the smoothed ones.
TEST_F(DesignViewWindow, ManyOutlinedItemsKeepTheirOutlinesDrawnPlain)
{
    Model* casing = LoadModel(L"Generico/Obj/campione.obj", Vec3(0, 0, 0.8));
    ASSERT_NE(casing, nullptr);
    casing->ComputeBoundingBox();
    casing->ComputePlanes();
    casing->ComputeEdges();
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Casings", L"Casings");
    SolarDoc& sub = *ownSub;
    Vars vars;
    vars.Set(L"OBJ_TYPE", L"STANDARD");
    // Outlined casings, all on the same place, and a defined one that keeps the scene wide.
    auto add = [&](bool defined, double x) {
        auto* item = new SolarObject();
        item->owner = &sub;
        item->id = static_cast<int>(sub.items.size()) + 1;
        item->object = sub.scene.AddObject(vars);
        item->object->model = casing;
        item->object->defined = defined;
        sub.items.push_back(item);
        item->object->SetPosition(x, 0, 0);
    };
    add(true, -1);
    for (size_t i = 0; i < DesignObjectsDrawing::kSmoothOutlinesUpTo; ++i)
        add(false, 1);
    Host(sub);
    const wxPoint a = Projected(0, Vec3(1, 0, 0) + casing->bboxMin);
    const wxPoint b = Projected(0, Vec3(1, 0, 0) + casing->bboxMax);
    const wxRect around(wxPoint(std::min(a.x, b.x) - 4, std::min(a.y, b.y) - 4),
                        wxPoint(std::max(a.x, b.x) + 4, std::max(a.y, b.y) + 4));
    const int smooth = BluePixels(view->ReadImage(), around);
    add(false, 1);
    view->Refresh(false);
    PumpFor(100);
    const int plain = BluePixels(view->ReadImage(), around);
    EXPECT_GT(smooth, 20);
    EXPECT_GT(plain, 20) << "the outlines of many items are still drawn";
    EXPECT_LT(plain, smooth) << "plain lines cover no smoothing fringe";
    // One outlined item fewer: smoothed again, as before.
    sub.items.back()->object->defined = true;
    view->Refresh(false);
    PumpFor(100);
    EXPECT_EQ(BluePixels(view->ReadImage(), around), smooth);
    TakeShot(frame, "design-view-many-outlines");
}

// A box 0.2 x 0.4 x 0.2 m standing on the origin, its faces in two colours (alternate triangles),
// with a cross of lines a millimetre in front of its front face (off the face, so that no tie of
// depths decides a pixel); scale shrinks it all. Kept for the whole test program: designs and views
// point to it.
Model* MakeCrossedBox(double scale)
{
    auto* m = new Model();
    for (int k = 0; k < 8; ++k)
        m->vertices.push_back(Vec3(k & 1 ? 0.1 : -0.1, k & 2 ? 0.4 : 0.0, k & 4 ? 0.1 : -0.1) * scale);
    {
        // Each face as two triangles counter-clockwise seen from outside, with its normal.
        const int faces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
        const Vec3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        for (int f = 0; f < 6; ++f) {
            m->normals.push_back(normals[f]);
            const int* q = faces[f];
            const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
            for (const auto& t : tris) {
                m->AddTriangle(t[0], t[1], t[2]);
                for (int j = 0; j < 3; ++j)
                    m->normalIndices.push_back(f);
                m->faceMaterials.push_back(static_cast<int>(m->faceMaterials.size() % 2));
            }
        }
        m->materialColors = {Vec4(0.8, 0.3, 0.2, 1), Vec4(0.3, 0.6, 0.3, 1)};
        m->materialKinds = {MaterialPlain, MaterialPlain};
        const Vec3 cross[4] = {{-0.1, 0, 0.101}, {0.1, 0.4, 0.101}, {0.1, 0, 0.101}, {-0.1, 0.4, 0.101}};
        for (const Vec3& p : cross) {
            m->lineIndices.push_back(static_cast<int>(m->vertices.size()));
            m->vertices.push_back(p * scale);
        }
        m->ComputeBoundingBox();
        m->ComputePlanes();
        m->ComputeEdges();
    }
    return m;
}

Model* CrossedBox()
{
    static Model* box = MakeCrossedBox(1);
    return box;
}

// Rows of twelve items of two models, numbered from 1: every column keeps one pose down its rows
// (copies behind each other in the parallel views), turned about Y or X, every fifth mirrored, the
// eighth stretched.
void AddPosedRows(SolarDoc& sub, int rows)
{
    static Model* const narrow = MakeCrossedBox(0.7);
    const int columns = 12;
    for (int k = 0; k < columns * rows; ++k) {
        const int column = k % columns, row = k / columns;
        SolarObject* item = AddItem(sub, k + 1, column % 3 == 1 ? narrow : CrossedBox());
        Matrice pose = column % 4 == 2 ? Matrice::RotationY(0.6) : Matrice::RotationX(column % 4 == 3 ? 0.3 : 0.0);
        if (column % 5 == 4)
            for (int c = 0; c < 3; ++c)
                pose.m[0][c] = -pose.m[0][c];
        pose.m[3][0] = 0.5 * column;
        pose.m[3][2] = 0.5 * row;
        item->object->world = pose;
        item->object->Update();
        item->object->elongation = column == 7 ? 1.4f : 1.0f;
    }
}

// Nine crossed boxes in a 3 x 3 block on the ground, the middle column not yet defined (drawn in
// its own colour).
void AddCrossedBoxBlock(SolarDoc& sub)
{
    for (int k = 0; k < 9; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(k % 3 * 0.6 - 0.6, 0, k / 3 * 0.6 - 0.6);
        item->object->defined = k % 3 != 1;
    }
}

// Pixels where two pictures of the same size differ by more than tolerance in a colour channel.
int DifferentPixels(const wxImage& a, const wxImage& b, int tolerance = 0)
{
    if (a.GetSize() != b.GetSize())
        return -1;
    int n = 0;
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    for (int i = 0; i < 3 * a.GetWidth() * a.GetHeight(); i += 3)
        n += std::abs(p[i] - q[i]) > tolerance || std::abs(p[i + 1] - q[i + 1]) > tolerance ||
             std::abs(p[i + 2] - q[i + 2]) > tolerance;
    return n;
}

// Pixels that are not the white background.
int DrawnPixels(const wxImage& image)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += !IsWhite(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)));
    return n;
}

// A flexible pipe's tube (its normals going with its vertices) is drawn from its arrays in one
// call: the picture is the one its corners drawn one by one give (the way a tube whose normal
// indices copy its vertex indices is drawn), pixel for pixel in all four viewports, whether the
// pipe is drawn plain, selected, collided or hidden.
TEST_F(DesignViewWindow, APipesTubeDrawnFromItsArraysLooksAsDrawnCornerByCorner)
{
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
    ASSERT_FALSE(doc.subProjects.empty());
    SolarDoc& sub = *doc.subProjects[0];
    SolarObject* pipe = Pipe(sub);
    ASSERT_NE(pipe, nullptr);
    Host(sub);
    Object& o = *pipe->object;
    Model& tube = *o.model;
    ASSERT_TRUE(tube.normalPerVertex);
    ASSERT_FALSE(tube.vertexIndices.empty());
    struct Case {
        const char* name;
        bool selected, collided, hidden;
    };
    const Case cases[] = {{"plain", false, false, false},
                          {"selected", true, false, false},
                          {"collided", false, true, false},
                          {"hidden", false, false, true}};
    wxImage plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.selected = c.selected;
        o.collided = c.collided;
        o.hidden = c.hidden;
        tube.normalIndices.clear();
        tube.normalPerVertex = true;
        const wxImage fromArrays = view->ReadImage();
        tube.normalIndices = tube.vertexIndices;
        tube.normalPerVertex = false;
        const wxImage cornerByCorner = view->ReadImage();
        EXPECT_EQ(DifferentPixels(fromArrays, cornerByCorner), 0);
        if (plain.IsOk())
            EXPECT_GT(DifferentPixels(plain, fromArrays), 50) << "the pipe's state shows in the picture";
        else
            plain = fromArrays;
    }
    tube.normalIndices.clear();
    tube.normalPerVertex = true;
    o.selected = o.collided = o.hidden = false;
}

// Items outside a viewport's view volume are left out of its frame, and its picture stays the
// same: with the camera close, most of a 5 x 5 grid of boxes is outside, in both kinds of viewport
// (orthographic and perspective), shadows and ground included.
TEST_F(DesignViewWindow, ItemsOutsideAViewportAreLeftOutWithoutChangingThePicture)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Grid", L"Grid");
    SolarDoc& sub = *ownSub;
    // Boxes 1 m apart; every fifth defined (no outline), one selected, one hidden.
    for (int k = 0; k < 25; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(k % 5 - 2.0, 0, k / 5 - 2.0);
        item->object->defined = k % 5 == 0;
        item->object->selected = k == 7;
        item->object->hidden = k == 13;
    }
    Host(sub);
    // Closer in every viewport: the orthographic ones zoomed 4 times, the perspective one moved in.
    for (int i : {0, 3}) {
        view->controller.activeIndex = i;
        view->controller.Zoom(i == 3 ? 4.0 : 0.75 * view->controller.viewports[0].zoom);
    }
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.leaveOutUnseen = false;
    drawing.leftOutCount = 0;
    const wxImage all = view->ReadImage();
    EXPECT_EQ(drawing.leftOutCount, 0u);
    drawing.leaveOutUnseen = true;
    const wxImage seen = view->ReadImage();
    EXPECT_GT(drawing.leftOutCount, 20u) << "items outside the viewports left out";
    EXPECT_GT(DrawnPixels(seen), 5000) << "boxes still drawn";
    EXPECT_EQ(DifferentPixels(all, seen), 0);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-close-up");
}

// Items drawn together (one light switch for a run of items, their lines after the run's faces,
// shadows in one flat state) give the picture of each item drawn on its own: defined, selected,
// hidden and collided boxes with lines and two colours, their shadows on the ground.
TEST_F(DesignViewWindow, ItemsDrawnTogetherLookAsWhenEachIsDrawnOnItsOwn)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Row", L"Row");
    SolarDoc& sub = *ownSub;
    for (int k = 0; k < 8; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(k * 0.5 - 2.0, 0, (k % 3) * 0.4);
        item->object->defined = true;
        item->object->selected = k == 2;
        item->object->hidden = k == 4;
        item->object->collided = k == 5;
    }
    sub.items[6]->object->elongation = 1.5f;
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.oneByOne = true;
    const wxImage alone = view->ReadImage();
    drawing.oneByOne = false;
    const wxImage together = view->ReadImage();
    EXPECT_GT(DrawnPixels(together), 3000);
    // The lines' colour reaches the perspective viewport through the GL's interpolation, from the
    // current colour alone and from a colour per point together: a colour channel at .5 of a step
    // (0.3 is 76.5 of 255) may round either way there.
    EXPECT_EQ(DifferentPixels(alone, together, 1), 0);
    // Moved, turned and stretched, the items drawn together follow: still the picture of each
    // drawn on its own, which has changed.
    sub.items[0]->object->SetPosition(-1.8, 0, 0.9);
    Matrice turned = Matrice::RotationY(0.5);
    turned.m[3][0] = -0.5;
    sub.items[3]->object->world = turned;
    sub.items[3]->object->Update();
    sub.items[7]->object->elongation = 0.5f;
    drawing.oneByOne = true;
    const wxImage movedAlone = view->ReadImage();
    drawing.oneByOne = false;
    const wxImage movedTogether = view->ReadImage();
    EXPECT_GT(DifferentPixels(alone, movedAlone), 100);
    EXPECT_EQ(DifferentPixels(movedAlone, movedTogether, 1), 0);
    // One item moved and another stretched while the rest stay (their places in the shared faces
    // are written again on their own): still each as drawn on its own.
    sub.items[1]->object->SetPosition(-1.2, 0, 0.6);
    sub.items[6]->object->elongation = 0.8f;
    drawing.oneByOne = true;
    const wxImage oneMovedAlone = view->ReadImage();
    drawing.oneByOne = false;
    const wxImage oneMovedTogether = view->ReadImage();
    EXPECT_GT(DifferentPixels(movedAlone, oneMovedAlone), 100);
    EXPECT_EQ(DifferentPixels(oneMovedAlone, oneMovedTogether, 1), 0);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-drawn-together");
}

// The drawing sends the GL its primitives in parts and flushes it between them (so that a software
// GL never holds a whole frame's primitives at once): the sample's flue (catalogue models with
// their lines, the pipe's tube) beside a block of boxes turned, mirrored, stretched, selected,
// collided and hidden looks the same pixel for pixel when every part is a few primitives (runs of
// faces and lines cut at every fifth, with an odd part left) as when sent in the usual parts.
TEST_F(DesignViewWindow, ItemsSentInSmallPartsLookAsSentInLargeOnes)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
    ASSERT_FALSE(doc.subProjects.empty());
    SolarDoc& sub = *doc.subProjects[0];
    ASSERT_NE(Pipe(sub), nullptr);
    for (int k = 0; k < 12; ++k) {
        SolarObject* item = AddItem(sub, 1000 + k, CrossedBox());
        Matrice pose = k % 3 == 1 ? Matrice::RotationY(0.6) : Matrice::RotationX(k % 3 == 2 ? 0.3 : 0.0);
        if (k % 4 == 3)
            for (int c = 0; c < 3; ++c)
                pose.m[0][c] = -pose.m[0][c];
        pose.m[3][0] = 1.0 + 0.5 * (k % 4);
        pose.m[3][2] = 0.5 * (k / 4);
        item->object->world = pose;
        item->object->Update();
        item->object->defined = k % 2 == 0;
        item->object->elongation = k == 5 ? 1.4f : 1.0f;
        item->object->selected = k == 2;
        item->object->collided = k == 7;
        item->object->hidden = k == 9;
    }
    Host(sub);
    view->keepPictures = false;
    const size_t usual = GlPrimitivesPerFlush;
    const wxImage large = view->ReadImage();
    GlPrimitivesPerFlush = 5;
    const wxImage small = view->ReadImage();
    GlPrimitivesPerFlush = usual;
    EXPECT_GT(DrawnPixels(large), 20000);
    EXPECT_EQ(DifferentPixels(large, small), 0);
    // The pipe selected (drawn on its own, in the selection colour) and the boxes' block as well.
    Pipe(sub)->object->selected = true;
    const wxImage selectedLarge = view->ReadImage();
    GlPrimitivesPerFlush = 5;
    const wxImage selectedSmall = view->ReadImage();
    GlPrimitivesPerFlush = usual;
    EXPECT_GT(DifferentPixels(large, selectedLarge), 50);
    EXPECT_EQ(DifferentPixels(selectedLarge, selectedSmall), 0);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-small-parts");
}

// Items that show only a few pixels across are drawn simplified (their lines left out, outlined by
// their box, or drawn as a point) and only they look different: readable boxes with boxes a
// tenth and a two-hundredth of their size beside them give the same pixels with and without
// simplifying, except close to the small ones, and every small one still shows in every viewport.
TEST_F(DesignViewWindow, SmallItemsAreDrawnSimplifiedAndReadableOnesLookAsBefore)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Sizes", L"Sizes");
    SolarDoc& sub = *ownSub;
    static Model* readable = MakeCrossedBox(2); // 0.4 x 0.8 x 0.4 m
    static Model* small = MakeCrossedBox(0.2);  // 4 x 8 x 4 cm
    static Model* tiny = MakeCrossedBox(0.01);  // 2 x 4 x 2 mm
    // Readable boxes 1 m apart, every other one defined (the rest outlined).
    for (int k = 0; k < 9; ++k) {
        SolarObject* item = AddItem(sub, k + 1, readable);
        item->object->SetPosition(k % 3 - 2.0, 0, k / 3 - 2.0);
        item->object->defined = k % 2 == 0;
    }
    // Small and tiny boxes, defined and outlined, on the diagonal beyond them: in no orthographic
    // viewport in front of or behind a readable one.
    std::vector<SolarObject*> little;
    for (int k = 0; k < 8; ++k) {
        SolarObject* item = AddItem(sub, 10 + k, k % 2 ? small : tiny);
        item->object->SetPosition(0.8 + 0.4 * k, 0, 0.8 + 0.4 * k);
        item->object->defined = (k / 2) % 2 == 0;
        little.push_back(item);
    }
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();

    drawing.simplifySmall = false;
    drawing.simplifiedCount = drawing.pointCount = 0;
    const wxImage full = view->ReadImage();
    EXPECT_EQ(drawing.simplifiedCount, 0u);
    drawing.simplifySmall = true;
    const wxImage simplified = view->ReadImage();
    EXPECT_GT(drawing.pointCount, 0u) << "tiny boxes drawn as points";
    EXPECT_GT(drawing.simplifiedCount, drawing.pointCount) << "small boxes drawn without their details";
    EXPECT_LE(drawing.simplifiedCount, little.size() * 4) << "only the small and tiny boxes simplified";
    // The same picture as the boxes alone give, without the small ones.
    std::vector<SolarObject*> all = sub.items;
    sub.items.resize(9);
    const wxImage without = view->ReadImage();
    sub.items = all;

    // Where the small boxes show, window pixels, in every viewport.
    std::vector<wxPoint> places;
    for (SolarObject* item : little) {
        const Matrice& w = item->object->world;
        const double height = item->object->model == small ? 0.08 : 0.004;
        const Vec3 middle(w.m[3][0], w.m[3][1] + height / 2, w.m[3][2]);
        for (int i = 0; i < 4; ++i)
            places.push_back(Projected(i, middle));
    }
    const int reach = 8; // pixels from a small box's middle its full drawing and outline may cover
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < full.GetHeight(); ++y)
        for (int x = 0; x < full.GetWidth(); ++x) {
            const bool same = full.GetRed(x, y) == simplified.GetRed(x, y) &&
                              full.GetGreen(x, y) == simplified.GetGreen(x, y) &&
                              full.GetBlue(x, y) == simplified.GetBlue(x, y);
            if (same)
                continue;
            ++changed;
            const bool near = std::any_of(places.begin(), places.end(), [&](const wxPoint& p) {
                return std::abs(p.x - x) <= reach && std::abs(p.y - y) <= reach;
            });
            elsewhere += !near;
        }
    EXPECT_GT(changed, 0) << "the small boxes look simplified";
    EXPECT_EQ(elsewhere, 0) << "pixels changed away from the small boxes";

    // Each small box shows in each viewport: a pixel within one of its middle differs from the
    // picture without them.
    for (size_t k = 0; k < places.size(); ++k) {
        const wxPoint p = places[k];
        bool shows = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx, y = p.y + dy;
                shows = shows || simplified.GetRed(x, y) != without.GetRed(x, y) ||
                        simplified.GetGreen(x, y) != without.GetGreen(x, y) ||
                        simplified.GetBlue(x, y) != without.GetBlue(x, y);
            }
        EXPECT_TRUE(shows) << "small box " << k / 4 << " in viewport " << k % 4 << " at " << p.x << "," << p.y;
    }
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-small-items");
}

// A tube of 0.2 x 0.8 x 0.2 m standing on the origin, its side cut into segments (smooth normals),
// closed by two caps, in one plain colour: many small triangles, as catalogue pipes have.
Model* MakeTube(int segments)
{
    auto* m = new Model();
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < segments; ++k) {
        const double a = 2 * pi * k / segments;
        const Vec3 radial(std::cos(a), 0, -std::sin(a));
        m->vertices.push_back(Vec3(0.1 * radial.x, 0, 0.1 * radial.z));
        m->vertices.push_back(Vec3(0.1 * radial.x, 0.8, 0.1 * radial.z));
        m->normals.push_back(radial);
    }
    const int bottom = static_cast<int>(m->vertices.size());
    m->vertices.push_back(Vec3(0, 0, 0));
    m->vertices.push_back(Vec3(0, 0.8, 0));
    m->normals.push_back(Vec3(0, -1, 0));
    m->normals.push_back(Vec3(0, 1, 0));
    auto add = [&](int a, int b, int c, int na, int nb, int nc) {
        m->AddTriangle(a, b, c);
        m->normalIndices.insert(m->normalIndices.end(), {na, nb, nc});
        m->faceMaterials.push_back(0);
    };
    for (int k = 0; k < segments; ++k) {
        const int n = (k + 1) % segments;
        // Counter-clockwise seen from outside (angles grow from +x towards -z).
        add(2 * k, 2 * n, 2 * n + 1, k, n, n);
        add(2 * k, 2 * n + 1, 2 * k + 1, k, n, k);
        add(bottom, 2 * n, 2 * k, segments, segments, segments);
        add(bottom + 1, 2 * k + 1, 2 * n + 1, segments + 1, segments + 1, segments + 1);
    }
    m->materialColors = {Vec4(0.7, 0.7, 0.75, 1)};
    m->materialKinds = {MaterialPlain};
    m->ComputeBoundingBox();
    m->ComputePlanes();
    m->ComputeEdges();
    return m;
}

// Items drawn a few pixels tall take a coarser level of their solid (no point moved by more than
// half a pixel) and readable ones are drawn in full: three tubes filling the viewports look the same
// pixel for pixel either way; sixty tubes a few pixels tall differ only at edges of the full picture
// (a pixel that differs from a neighbour there), in a small share of the drawn pixels, every tube
// still shows in every orthographic viewport, and a pick finds the same items.
TEST_F(DesignViewWindow, SmallItemsAreDrawnFromCoarserSolidsAndReadableOnesInFull)
{
    static Model* tube = MakeTube(48);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Tubes", L"Tubes");
    SolarDoc& sub = *ownSub;
    for (int k = 0; k < 3; ++k) {
        SolarObject* item = AddItem(sub, k + 1, tube);
        item->object->SetPosition(0.3 * (k - 1), 0, 0);
        item->object->defined = k != 1;
    }
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.coarserSolids = false;
    const wxImage readableFull = view->ReadImage();
    drawing.coarserSolids = true;
    drawing.coarserCount = 0;
    const wxImage readable = view->ReadImage();
    EXPECT_EQ(drawing.coarserCount, 0u) << "readable tubes drawn in full";
    EXPECT_EQ(DifferentPixels(readableFull, readable), 0);

    // Sixty tubes half a metre apart along x, and along z in another order: none in front of
    // another in the orthographic viewports. Every other one outlined.
    for (SolarObject* item : sub.items)
        delete item;
    sub.items.clear();
    const int count = 60;
    for (int k = 0; k < count; ++k) {
        SolarObject* item = AddItem(sub, k + 1, tube);
        item->object->SetPosition(0.5 * k, 0, 0.5 * (k * 7 % count));
        item->object->defined = k % 2 == 0;
    }
    view->ZoomAllNow(true);
    drawing.coarserSolids = false;
    const wxImage full = view->ReadImage();
    drawing.coarserSolids = true;
    drawing.coarserCount = 0;
    const wxImage coarser = view->ReadImage();
    EXPECT_GT(drawing.coarserCount, static_cast<size_t>(count)) << "small tubes drawn from coarser levels";
    std::vector<SolarObject*> all = sub.items;
    sub.items.clear();
    const wxImage without = view->ReadImage();
    sub.items = all;

    auto same = [](const wxImage& a, const wxImage& b, int x, int y) {
        return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
               a.GetBlue(x, y) == b.GetBlue(x, y);
    };
    const int w = full.GetWidth(), h = full.GetHeight();
    // A pixel of the full picture at an edge: a neighbour across or up and down has another colour.
    auto edge = [&](int x, int y) {
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : steps) {
            const int u = x + d[0], v = y + d[1];
            if (u >= 0 && v >= 0 && u < w && v < h &&
                !(full.GetRed(x, y) == full.GetRed(u, v) && full.GetGreen(x, y) == full.GetGreen(u, v) &&
                  full.GetBlue(x, y) == full.GetBlue(u, v)))
                return true;
        }
        return false;
    };
    auto edgeInFull = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && edge(u, v))
                    return true;
            }
        return false;
    };
    int changed = 0, inside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (same(full, coarser, x, y))
                continue;
            ++changed;
            inside += !edgeInFull(x, y);
        }
    const int drawn = DifferentPixels(full, without);
    EXPECT_GT(changed, 0) << "the small tubes look a little coarser";
    EXPECT_EQ(inside, 0) << "pixels changed away from the edges of the full picture";
    EXPECT_LT(changed, drawn / 5) << "of " << drawn << " pixels the tubes cover";

    for (int k = 0; k < count; ++k) {
        const Matrice& world = all[static_cast<size_t>(k)]->object->world;
        const Vec3 middle(world.m[3][0], 0.4, world.m[3][2]);
        for (int i = 0; i < 3; ++i) {
            const wxPoint p = Projected(i, middle);
            bool shows = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    shows = shows || !same(coarser, without, p.x + dx, p.y + dy);
            EXPECT_TRUE(shows) << "tube " << k << " in viewport " << i;
        }
    }
    // Picking draws the items' full shapes: the same item under each tube's middle in the front
    // viewport either way.
    view->controller.activeIndex = 0;
    for (int k = 0; k < count; k += 7) {
        const Matrice& world = all[static_cast<size_t>(k)]->object->world;
        const Vec3 at = ProjectToViewport(view->controller.viewports[0], Vec3(world.m[3][0], 0.4, world.m[3][2]));
        drawing.coarserSolids = false;
        SolarObject* fullPick = view->PickObject(at.x, at.y, 3, 3);
        drawing.coarserSolids = true;
        view->ReadImage();
        EXPECT_EQ(view->PickObject(at.x, at.y, 3, 3), fullPick) << "tube " << k;
        EXPECT_EQ(fullPick, all[static_cast<size_t>(k)]) << "tube " << k;
    }
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-coarser-solids");
}

// Past kSmoothOutlinesUpTo outlined items, in a parallel view, of outline segments that show the
// same only the nearest is drawn: rows of outlined boxes behind each other look the same pixel for
// pixel as when every segment is drawn, with most segments of the rows behind left out.
TEST_F(DesignViewWindow, OutlinesThatShowTheSameInAParallelViewAreDrawnOnce)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Rows", L"Rows");
    SolarDoc& sub = *ownSub;
    const int columns = 12, rows = 25;
    for (int k = 0; k < columns * rows; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(0.5 * (k % columns), 0, 0.5 * (k / columns));
    }
    ASSERT_GT(sub.items.size(), DesignObjectsDrawing::kSmoothOutlinesUpTo);
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.outlinesOnce = false;
    const wxImage every = view->ReadImage();
    drawing.outlinesOnce = true;
    drawing.sameOutlineCount = 0;
    const wxImage once = view->ReadImage();
    EXPECT_GT(drawing.sameOutlineCount, 0u) << "segments of the boxes behind left out";
    EXPECT_GT(BluePixels(once, wxRect(0, 0, once.GetWidth(), once.GetHeight())), 1000) << "outlines drawn";
    EXPECT_EQ(DifferentPixels(every, once), 0);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-outlines-once");
}

// Rows of outlined items of two models behind each other, turned about two axes, mirrored and
// stretched, one selected, one collided and one hidden: with the outline segments that show the same
// drawn once, the still frame is the one with every segment drawn, pixel for pixel, in every
// viewport.
TEST_F(DesignViewWindow, TurnedMirroredAndSelectedItemsOfTwoModelsKeepTheirStillFrame)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Rows", L"Rows");
    SolarDoc& sub = *ownSub;
    AddPosedRows(sub, 24);
    sub.items[30]->object->selected = true;
    sub.items[41]->object->collided = true;
    sub.items[52]->object->hidden = true;
    ASSERT_GT(sub.items.size(), DesignObjectsDrawing::kSmoothOutlinesUpTo);
    Host(sub);
    view->keepPictures = false;
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.outlinesOnce = false;
    const wxImage every = view->ReadImage();
    drawing.outlinesOnce = true;
    drawing.sameOutlineCount = 0;
    const wxImage once = view->ReadImage();
    EXPECT_GT(drawing.sameOutlineCount, 1000u) << "segments of the rows behind left out";
    EXPECT_GT(BluePixels(once, wxRect(0, 0, once.GetWidth(), once.GetHeight())), 1000) << "outlines drawn";
    EXPECT_EQ(DifferentPixels(every, once), 0);
    EXPECT_GT(DrawnPixels(once), 20000);
    // Looked for by several threads or by one, the same segments are left out and the others kept
    // in the same order, in every viewport.
    auto outlinesMadeAgain = [&](size_t partsFrom, std::array<std::vector<GLfloat>, 4>& outlines) {
        drawing.segmentPartsFrom = partsFrom;
        drawing.outlinesOnce = false;
        view->ReadImage();
        drawing.outlinesOnce = true;
        drawing.sameOutlineCount = 0;
        view->ReadImage();
        for (size_t i = 0; i < outlines.size(); ++i)
            outlines[i] = drawing.KeptOutlines(i);
        return drawing.sameOutlineCount;
    };
    const size_t partsFrom = drawing.segmentPartsFrom;
    std::array<std::vector<GLfloat>, 4> byThreads, byOne;
    const size_t leftOutByThreads = outlinesMadeAgain(0, byThreads);
    EXPECT_EQ(outlinesMadeAgain(SIZE_MAX, byOne), leftOutByThreads);
    drawing.segmentPartsFrom = partsFrom;
    for (size_t i = 0; i < byOne.size(); ++i)
        EXPECT_TRUE(byThreads[i] == byOne[i]) << "viewport " << i;
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-two-models-turned");
}

// Outlined items shown a few pixels across are outlined by their box's silhouette (the loop around
// its corners' images) instead of its twelve edges: small boxes turned every way cover the same
// window rectangle in blue either way in every viewport, with fewer segments, and a pick finds the
// same items.
TEST_F(DesignViewWindow, SmallOutlinedItemsShowTheirBoxsSilhouetteOverTheSameRectangle)
{
    static Model* small = MakeCrossedBox(0.1); // 2 x 4 x 2 cm
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Turned", L"Turned");
    SolarDoc& sub = *ownSub;
    // Boxes 0.5 m apart on a 5 x 5 grid, each turned its own way about two axes.
    const int count = 25;
    for (int k = 0; k < count; ++k) {
        SolarObject* item = AddItem(sub, k + 1, small);
        Matrice world = Matrice::Product(Matrice::RotationX(0.13 * k), Matrice::RotationY(0.29 * k));
        world.m[3][0] = 0.5 * (k % 5);
        world.m[3][2] = 0.5 * (k / 5);
        item->object->world = world;
        item->object->Update();
    }
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.boxSilhouettes = false;
    drawing.simplifiedCount = drawing.pointCount = 0;
    const wxImage edges = view->ReadImage();
    const size_t boxed = drawing.simplifiedCount - drawing.pointCount;
    EXPECT_GT(boxed, static_cast<size_t>(3 * count)) << "most boxes outlined by their box in every viewport";
    drawing.boxSilhouettes = true;
    drawing.silhouetteCount = 0;
    const wxImage silhouettes = view->ReadImage();
    EXPECT_EQ(drawing.silhouetteCount, boxed);
    EXPECT_GT(DifferentPixels(edges, silhouettes), 0) << "the edges inside the silhouettes left out";

    // The blue pixels around each box's middle: their bounding rectangle.
    auto blueBounds = [](const wxImage& image, const wxPoint& middle) {
        wxRect bounds;
        for (int y = middle.y - 15; y <= middle.y + 15; ++y)
            for (int x = middle.x - 15; x <= middle.x + 15; ++x)
                if (BluePixels(image, wxRect(x, y, 1, 1)) > 0)
                    bounds = bounds.IsEmpty() ? wxRect(x, y, 1, 1) : bounds.Union(wxRect(x, y, 1, 1));
        return bounds;
    };
    for (int k = 0; k < count; ++k) {
        const Matrice& world = sub.items[static_cast<size_t>(k)]->object->world;
        const Vec3 middle = TransformPoint(world, (small->bboxMin + small->bboxMax) * 0.5);
        for (int i = 0; i < 4; ++i) {
            const wxPoint at = Projected(i, middle);
            const wxRect before = blueBounds(edges, at);
            EXPECT_FALSE(before.IsEmpty()) << "box " << k << " in viewport " << i;
            EXPECT_EQ(blueBounds(silhouettes, at), before) << "box " << k << " in viewport " << i;
        }
    }
    // Picking draws the boxes' faces: the same box under each middle either way (in the top and
    // perspective viewports, where no box stands in front of another).
    for (int i : {2, 3}) {
        view->controller.activeIndex = i;
        for (int k = 0; k < count; k += 3) {
            const Matrice& world = sub.items[static_cast<size_t>(k)]->object->world;
            const Vec3 at = ProjectToViewport(view->controller.viewports[i],
                                              TransformPoint(world, (small->bboxMin + small->bboxMax) * 0.5));
            drawing.boxSilhouettes = false;
            view->ReadImage();
            SolarObject* withEdges = view->PickObject(at.x, at.y, 3, 3);
            drawing.boxSilhouettes = true;
            view->ReadImage();
            EXPECT_EQ(view->PickObject(at.x, at.y, 3, 3), withEdges) << "box " << k << " in viewport " << i;
            EXPECT_EQ(withEdges, sub.items[static_cast<size_t>(k)]) << "box " << k << " in viewport " << i;
        }
    }
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-box-silhouettes");
}

// Triangles that cover no pixel's centre in a viewport are left out of its list and its picture
// stays the same: sixty tubes a few pixels across, outlined and not, give the same pixels with and
// without leaving them out, at zoom-all and closer in every viewport (perspective included).
TEST_F(DesignViewWindow, TrianglesThatCoverNoPixelCentreAreLeftOutWithoutChangingThePicture)
{
    static Model* tube = MakeTube(48);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Specks", L"Specks");
    SolarDoc& sub = *ownSub;
    const int count = 60;
    AddTubeBlock(sub, tube, count, false);
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    auto compare = [&](const char* where) {
        drawing.leaveOutSpecks = false;
        const wxImage all = view->ReadImage();
        drawing.leaveOutSpecks = true;
        drawing.speckCount = 0;
        const wxImage specks = view->ReadImage();
        EXPECT_GT(DrawnPixels(specks), 2000) << where;
        EXPECT_EQ(DifferentPixels(all, specks), 0) << where;
        return drawing.speckCount;
    };
    const size_t far = compare("at zoom-all");
    EXPECT_GT(far, static_cast<size_t>(10 * count)) << "triangles left out";
    // Closer: the orthographic viewports zoomed in 4 times, the perspective one moved in.
    for (int i : {0, 3}) {
        view->controller.activeIndex = i;
        view->controller.Zoom(i == 3 ? 10.0 : 0.75 * view->controller.viewports[0].zoom);
    }
    EXPECT_GT(compare("closer"), 0u);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-specks");
}

// An item takes room in the faces the viewports share only at the levels of its solid a viewport
// draws it at, made when one first does: items drawn as points take none. A still frame is the same,
// pixel for pixel, whatever history that room was made in: sixty tubes seen at zoom-all by a fresh
// view, and by one that first showed them close up (their full solids), then at zoom-all (coarser
// levels: more room), with tubes moved away and back, give the same frame.
TEST_F(DesignViewWindow, ItemsTakeRoomInTheSharedFacesOnlyWhereTheyAreDrawnAndTheStillFrameStays)
{
    // Boxes of a fifth of a millimetre a metre apart: points in every viewport at zoom-all.
    static Model* speck = MakeCrossedBox(0.001);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Room", L"Room");
    for (int k = 0; k < 20; ++k)
        AddItem(*ownSub, k + 1, speck)->object->SetPosition(k, 0, k % 3);
    Host(*ownSub);
    view->ObjectsDrawing().pointCount = 0;
    EXPECT_GT(DrawnPixels(view->ReadImage()), 20);
    EXPECT_GT(view->ObjectsDrawing().pointCount, 20u) << "the boxes drawn as points";
    EXPECT_EQ(view->ObjectsDrawing().SharedFaceCorners(), 0u) << "points take no room";
    CloseWindow(frame);
    frame = nullptr;
    PumpFor(50);

    static Model* tube = MakeTube(48);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Tubes", L"Tubes");
    SolarDoc& sub = *ownSub;
    const int count = 60;
    AddTubeBlock(sub, tube, count, true);
    Host(sub);
    view->keepPictures = false;
    const ViewController zoomAll = view->controller;
    const wxImage fresh = view->ReadImage();
    const size_t freshRoom = view->ObjectsDrawing().SharedFaceCorners();
    EXPECT_GT(DrawnPixels(fresh), 2000);
    EXPECT_GT(freshRoom, 0u);
    CloseWindow(frame);
    frame = nullptr;
    PumpFor(50);

    // Another view of the design, close up first: the orthographic viewports zoomed in 4 times, the
    // perspective one moved in.
    frame = new wxFrame(nullptr, wxID_ANY, "Design view", wxPoint(0, 0), wxSize(800, 600));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    view = CreateDesignView(frame, sub);
    view->keepPictures = false;
    view->controller = zoomAll;
    for (int i : {0, 3}) {
        view->controller.activeIndex = i;
        view->controller.Zoom(i == 3 ? 10.0 : 0.75 * zoomAll.viewports[0].zoom);
    }
    sizer->Add(view, 1, wxEXPAND);
    frame->SetSizer(sizer);
    ASSERT_TRUE(ShowAtOrigin(frame));
    frame->Layout();
    PumpFor(100);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    view->ReadImage();
    const size_t closeRoom = drawing.SharedFaceCorners();
    EXPECT_GT(closeRoom, 0u);
    view->controller = zoomAll;
    view->ReadImage();
    EXPECT_GT(drawing.SharedFaceCorners(), closeRoom) << "the coarser levels at zoom-all take room of their own";
    for (int k : {3, 4, 17}) {
        Object* o = sub.items[static_cast<size_t>(k)]->object;
        const Matrice at = o->world;
        o->world.m[3][1] += 2;
        o->Update();
        view->ReadImage();
        o->world = at;
        o->Update();
    }
    EXPECT_EQ(DifferentPixels(fresh, view->ReadImage()), 0) << "the frame of a fresh view";
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-shared-room");
}

// In the parallel viewports an item right behind a copy of itself (same model, turn and size)
// is drawn without its faces and lines, and the picture stays the same: rows of crossed boxes and
// tubes, some turned, some outlined, copies closer than their own depth, a translucent hidden item
// and a selected one among them, give the same pixels either way in every viewport.
TEST_F(DesignViewWindow, ItemsBehindACopyOfThemselvesAreLeftOutWithoutChangingThePicture)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    static Model* tube = MakeTube(24);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Copies", L"Copies");
    SolarDoc& sub = *ownSub;
    // Six columns along x, eight rows along z; a row 0.15 m behind the one before from the fifth
    // on (the boxes are 0.2 m deep). Columns 0-2 crossed boxes, 3-5 tubes; column 2 turned by a
    // tenth of a radian about y in every row, column 5 only in odd rows.
    for (int k = 0; k < 48; ++k) {
        const int column = k % 6, row = k / 6;
        SolarObject* item = AddItem(sub, k + 1, column < 3 ? CrossedBox() : tube);
        Matrice world = column == 2 || (column == 5 && row % 2) ? Matrice::RotationY(0.1) : Matrice();
        world.m[3][0] = 0.6 * column;
        world.m[3][2] = row < 4 ? 0.5 * row : 2.0 + 0.15 * (row - 4);
        item->object->world = world;
        item->object->Update();
        item->object->defined = (k + row) % 3 != 0;
        item->object->hidden = k == 19;
        item->object->selected = k == 26;
    }
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    drawing.leaveOutHiddenCopies = false;
    const wxImage all = view->ReadImage();
    drawing.leaveOutHiddenCopies = true;
    drawing.hiddenCopyCount = 0;
    const wxImage copies = view->ReadImage();
    EXPECT_GT(drawing.hiddenCopyCount, 40u) << "items behind their copies left out";
    EXPECT_GT(DrawnPixels(copies), 5000);
    EXPECT_EQ(DifferentPixels(all, copies), 0);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-hidden-copies");
}

// Past kSmoothLinesUpTo items in their own colours the models' lines are drawn plain: the picture
// changes only around the items, and with one item fewer the lines are smoothed again as before.
TEST_F(DesignViewWindow, ManyItemsKeepTheirModelsLinesDrawnPlain)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Crossed", L"Crossed");
    SolarDoc& sub = *ownSub;
    // Defined crossed boxes all on one place, and one more beside them that keeps the scene wide.
    auto add = [&](double x) {
        SolarObject* item = AddItem(sub, static_cast<int>(sub.items.size()) + 1, CrossedBox());
        item->object->defined = true;
        item->object->SetPosition(x, 0, 0);
    };
    add(-1);
    for (size_t i = 1; i < DesignObjectsDrawing::kSmoothLinesUpTo; ++i)
        add(1);
    Host(sub);
    const wxImage smooth = view->ReadImage();
    add(1);
    const wxImage plain = view->ReadImage();
    // Window rectangles around the boxes (0.2 x 0.4 x 0.2 m on the ground), 4 pixels wider.
    std::vector<wxRect> around;
    for (int i = 0; i < 4; ++i)
        for (double x : {-1.0, 1.0}) {
            int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
            for (int k = 0; k < 8; ++k) {
                const wxPoint p = Projected(i, Vec3(x + (k & 1 ? 0.1 : -0.1), k & 2 ? 0.4 : 0.0, k & 4 ? 0.1 : -0.1));
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
            }
            around.push_back(wxRect(wxPoint(left - 4, top - 4), wxPoint(right + 4, bottom + 4)));
        }
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < plain.GetHeight(); ++y)
        for (int x = 0; x < plain.GetWidth(); ++x) {
            if (smooth.GetRed(x, y) == plain.GetRed(x, y) && smooth.GetGreen(x, y) == plain.GetGreen(x, y) &&
                smooth.GetBlue(x, y) == plain.GetBlue(x, y))
                continue;
            ++changed;
            elsewhere += std::none_of(around.begin(), around.end(), [&](const wxRect& r) { return r.Contains(x, y); });
        }
    EXPECT_GT(changed, 0) << "the lines of many items are drawn plain";
    EXPECT_EQ(elsewhere, 0) << "pixels changed away from the boxes";
    // One item fewer: smoothed again, as before.
    delete sub.items.back();
    sub.items.pop_back();
    EXPECT_EQ(DifferentPixels(view->ReadImage(), smooth), 0);
    TakeShot(frame, "design-view-many-lines");
}

// The window's depth buffer as the last frame left it in the back buffer, in units of its 24 bits.
std::vector<float> DepthOf(SolarGlView& view)
{
    std::vector<float> depth(static_cast<size_t>(view.controller.width) * view.controller.height);
    if (!view.MakeCurrent())
        return {};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, view.controller.width, view.controller.height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    for (float& d : depth)
        d *= 16777215.0f;
    return depth;
}

// The largest difference of two depth buffers of the same size (-1 for different sizes), and how
// many of their cleared depths (the largest, 1) differ.
struct DepthDifference {
    float most = 0;
    int cleared = 0;
};
DepthDifference CompareDepths(const std::vector<float>& a, const std::vector<float>& b)
{
    DepthDifference d;
    if (a.size() != b.size())
        return DepthDifference{-1, -1};
    for (size_t k = 0; k < a.size(); ++k) {
        d.most = std::max(d.most, std::fabs(a[k] - b[k]));
        d.cleared += (a[k] == 16777215.0f) != (b[k] == 16777215.0f);
    }
    return d;
}

// The frame the view has just drawn (from kept pictures, or drawn again in part) against the same
// frame drawn in full: the same colours, and depths to two units of the 24-bit depth buffer (the
// copy into the kept picture and the copy back may each move a depth by one; the cleared depth
// exactly). Answers the frame drawn in full.
wxImage ExpectTheFrameDrawnInFull(SolarGlView& view, const wxImage& shown)
{
    const std::vector<float> shownDepth = DepthOf(view);
    view.keepPictures = false;
    const wxImage drawn = view.ReadImage();
    const std::vector<float> drawnDepth = DepthOf(view);
    view.keepPictures = true;
    EXPECT_EQ(DifferentPixels(shown, drawn), 0) << "a stale picture shown";
    const DepthDifference depths = CompareDepths(shownDepth, drawnDepth);
    EXPECT_LE(depths.most, 2.0f) << "the depths differ from a frame drawn in full";
    EXPECT_EQ(depths.cleared, 0);
    return drawn;
}

// A frame shown again starts from the kept picture of its viewports, and every change that
// alters what a viewport shows draws it again: after each change of the table (one after the
// other on the same design) the frame from the kept pictures has the colours of a frame drawn in
// full and its depths (to two units of the 24-bit depth buffer: the copy into the kept picture
// and the copy back may each move a depth by one; the cleared depth exactly), and the change shows (so a stale picture
// would be seen). Between the changes, the frame shown again comes from the kept pictures in all four viewports.
TEST_F(DesignViewWindow, AFrameShownAgainComesFromKeptPicturesUntilWhatItShowsChanges)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    ConfigVars().Set(L"coloreAccessorioSelezionato", L"0 0.5 1 1");
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Kept", L"Kept");
    SolarDoc& sub = *ownSub;
    for (int k = 0; k < 6; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(k * 0.5 - 1.25, 0, (k % 2) * 0.4);
        item->object->defined = k % 2 == 0;
    }
    // Points of the last two items, with catalogue values as a connection marker reads them.
    for (int k : {4, 5}) {
        Connection point;
        point.world = sub.items[k]->object->world;
        point.vars.Set(L"diameter", L"200");
        sub.items[k]->object->connections.push_back(point);
    }
    Host(sub);
    static Model* smallBox = MakeCrossedBox(0.5);
    Object& first = *sub.items[0]->object;
    Object& second = *sub.items[1]->object;

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"an item moved", [&] { first.SetPosition(-1.1, 0, 0.3); }},
        {"an item turned",
         [&] {
             Matrice turned = Matrice::RotationY(0.7);
             turned.m[3][0] = 0.3;
             second.world = turned;
             second.Update();
         }},
        {"an item stretched", [&] { second.elongation = 1.6f; }},
        {"an item selected",
         [&] {
             first.selected = true;
             sub.selectedItems.push_back(sub.items[0]);
         }},
        {"the selection's colour", [&] { ConfigVars().Set(L"coloreElementoSelezionato", L"0.2 0.9 0.9 1"); }},
        {"the selection moved to an item with connection points",
         [&] {
             first.selected = false;
             sub.selectedItems = {sub.items[5]};
             sub.items[5]->object->selected = true;
         }},
        {"a connection point's diameter", [&] { sub.items[5]->object->connections[0].vars.Set(L"diameter", L"900"); }},
        {"an item hidden", [&] { sub.items[2]->object->hidden = true; }},
        {"an item collided", [&] { sub.items[3]->object->collided = true; }},
        {"an item defined", [&] { sub.items[1]->object->defined = true; }},
        {"an item's model replaced", [&] { sub.items[4]->object->model = smallBox; }},
        {"an item removed",
         [&] {
             delete sub.items[3];
             sub.items.erase(sub.items.begin() + 3);
         }},
        {"an item added", [&] { AddItem(sub, 9, CrossedBox())->object->SetPosition(0.9, 0, -0.5); }},
        {"the grid step", [&] { ConfigVars().Set(L"gridSnap", L"0.25"); }},
        {"shadows switched off", [&] { ConfigVars().Set(L"bShowShadow", L"0"); }},
        {"the ground switched off", [&] { ConfigVars().Set(L"bShowPlane", L"0"); }},
        {"the background colour", [&] { ConfigVars().Set(L"coloreSfondo", L"0.9 0.9 0.7 1"); }},
        {"the perspective viewport turned", [&] { view->controller.OrbitPerspective(4, 0); }},
        {"the parallel viewports zoomed",
         [&] {
             view->controller.activeIndex = 0;
             view->controller.Zoom(0.2 * view->controller.viewports[0].zoom);
         }},
        {"the perspective viewport moved in",
         [&] {
             view->controller.activeIndex = 3;
             view->controller.Zoom(1.0);
         }},
        {"the active viewport's frame",
         [&] {
             view->focused = true;
             view->controller.activeIndex = 1;
         }},
        {"all connection markers shown", [&] { view->showAllConnections = true; }},
        {"the objects drawn one by one", [&] { view->ObjectsDrawing().oneByOne = true; }},
        {"the window made smaller",
         [&] {
             frame->SetClientSize(wxSize(640, 500));
             PumpFor(100);
         }},
        {"one viewport maximised", [&] { view->ToggleMaximizedViewport(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // The first frame after a change may make what the drawing keeps (a model's display
        // list), which its digest reads, and starts from the GL state another frame left: the
        // frames after it are the ones shown again and again.
        view->ReadImage();
        view->ReadImage();
        const wxImage before = view->ReadImage();
        view->keptCount = 0;
        const wxImage again = view->ReadImage();
        EXPECT_EQ(view->keptCount, view->controller.Shown().size()) << "shown again from the kept pictures";
        EXPECT_EQ(DifferentPixels(before, again), 0);
        change.apply();
        const wxImage kept = view->ReadImage();
        const wxImage drawn = ExpectTheFrameDrawnInFull(*view, kept);
        EXPECT_NE(DifferentPixels(before, drawn), 0) << "the change shows (-1: in the size)";
    }
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-kept-pictures");
}

// While the perspective viewport turns, the three parallel viewports come from the kept picture
// and the frame is the one drawn in full (colours, and depths as above) at every step.
TEST_F(DesignViewWindow, WhileThePerspectiveViewportTurnsTheOthersComeFromTheKeptPicture)
{
    ConfigVars().Set(L"bShowShadow", L"1");
    ConfigVars().Set(L"bShowPlane", L"1");
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Turn", L"Turn");
    SolarDoc& sub = *ownSub;
    AddCrossedBoxBlock(sub);
    Host(sub);
    view->controller.activeIndex = 3;
    view->ReadImage();
    view->ReadImage();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        view->controller.OrbitPerspective(1.5, step % 2 ? 0.5 : 0.0);
        view->keptCount = 0;
        const wxImage kept = view->ReadImage();
        EXPECT_EQ(view->keptCount, 3u) << "the parallel viewports from the kept picture";
        ExpectTheFrameDrawnInFull(*view, kept);
    }
}

// A frame drawn in full keeps a picture after each viewport, each made from the one before and
// what the frame drew since (the overlay of the viewport before, this viewport's scene): on tubes
// zoomed in so that they, their outlines and the selected one's wide outline cross the viewports'
// edges, the frame after only parallel viewport k changed starts from the picture kept before it
// and is the frame drawn in full, for each k; and so is the frame shown again, from the last
// picture. (The picture before the perspective viewport serves its turning, tested above.)
TEST_F(DesignViewWindow, EachPictureOfAFrameHoldsTheViewportsDrawnBeforeItsOwn)
{
    static Model* tube = MakeTube(24);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Edges", L"Edges");
    SolarDoc& sub = *ownSub;
    AddTubeBlock(sub, tube, 40, true);
    sub.items[7]->object->selected = true;
    Host(sub);
    view->navigationPicture = false;
    for (int i : {0, 3}) {
        view->controller.activeIndex = i;
        view->controller.Zoom(i == 3 ? 3.0 : 0.4 * view->controller.viewports[0].zoom);
    }
    // Drawn in full and kept, then shown again from the pictures.
    view->ReadImage();
    view->ReadImage();
    view->ReadImage();
    const struct {
        const char* what;
        int changed; // the viewport whose camera changes, -1: none
        size_t kept; // the viewports the frame takes from a picture
    } cases[] = {
        {"nothing changed", -1, 4}, {"the first viewport zoomed", 0, 0}, {"the second viewport zoomed", 1, 1},
        {"the third viewport zoomed", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.changed >= 0)
            view->controller.viewports[c.changed].Zoom(0.02 * view->controller.viewports[0].zoom);
        view->keptCount = 0;
        const wxImage shown = view->ReadImage();
        EXPECT_EQ(view->keptCount, c.kept);
        EXPECT_GT(BluePixels(shown, wxRect(0, 0, shown.GetWidth(), shown.GetHeight())), 200) << "outlines";
        ExpectTheFrameDrawnInFull(*view, shown);
        // Kept again, drawn in full, for the next case.
        view->ReadImage();
    }
}

// The pictures of a view first shown with one viewport maximised hold no depths (nothing is drawn
// after its one viewport); once the four are shown, the first viewport's picture holds them for
// the viewports drawn after it. A frame that starts from that picture (the active viewport's
// frame moved to the first, the perspective viewport turned) is the frame drawn in full (colours,
// and depths as above), whether the view started with one viewport or with four.
TEST_F(DesignViewWindow, APictureKeptWithoutDepthsHoldsThemOnceViewportsAreDrawnAfterIt)
{
    struct Start {
        const char* what;
        const wchar_t* maximised; // the setting "fullscreenView"
    };
    const std::vector<Start> starts = {
        {"the first viewport maximised", L"0"},
        {"four viewports", L"-1"},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        ConfigVars().Set(L"bShowShadow", L"1");
        ConfigVars().Set(L"bShowPlane", L"1");
        ConfigVars().Set(L"fullscreenView", start.maximised);
        ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Depths", L"Depths");
        SolarDoc& sub = *ownSub;
        AddCrossedBoxBlock(sub);
        Host(sub);
        view->ReadImage();
        view->ReadImage();
        if (view->controller.maximised != -1)
            view->ToggleMaximizedViewport();
        ASSERT_EQ(view->controller.Shown().size(), 4u);
        view->controller.activeIndex = 3;
        view->focused = true;
        view->ReadImage();
        view->ReadImage();
        view->ReadImage();
        view->controller.OrbitPerspective(6, 0);
        view->controller.activeIndex = 0;
        view->keptCount = 0;
        const wxImage kept = view->ReadImage();
        EXPECT_EQ(view->keptCount, 1u) << "the first viewport from its kept picture";
        ExpectTheFrameDrawnInFull(*view, kept);
        CloseWindow(frame);
        frame = nullptr;
        PumpFor(50);
    }
}

// A frame starts from the GL state the last user of the context left (the last frame, a pick,
// another view), which the drawing partly takes over (lines left unsmoothed stay so): after each
// state of the table left in the context, the frame from the kept pictures is the frame drawn in
// full from that state; the state put back, the frames show the picture of before again.
TEST_F(DesignViewWindow, AFrameAfterAnotherUseOfTheContextIsTheOneDrawnInFullFromItsState)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Leak", L"Leak");
    SolarDoc& sub = *ownSub;
    for (int k = 0; k < 4; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(k * 0.5 - 0.75, 0, 0);
        item->object->defined = k != 1;
    }
    Host(sub);
    struct Leak {
        const char* what;
        std::function<void()> leave, putBack;
    };
    const std::vector<Leak> leaks = {
        {"lines not smoothed", [] { glDisable(GL_LINE_SMOOTH); }, [] { glEnable(GL_LINE_SMOOTH); }},
        {"wide lines", [] { glLineWidth(5); }, [] { glLineWidth(1); }},
        {"blending",
         [] {
             glEnable(GL_BLEND);
             glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         },
         [] { glDisable(GL_BLEND); }},
        {"a current colour", [] { glColor4d(1, 0, 0, 0.5); }, [] { glColor4d(1, 1, 1, 1); }},
        // A pick where no item is (the selection stays empty) draws in the GL's selection mode.
        {"a pick", [this] { EXPECT_EQ(view->PickObject(2, 2, 3, 3), nullptr); }, [] {}},
    };
    view->ReadImage();
    view->ReadImage();
    const wxImage steady = view->ReadImage();
    for (const Leak& leak : leaks) {
        SCOPED_TRACE(leak.what);
        ASSERT_TRUE(view->MakeCurrent());
        leak.leave();
        const wxImage kept = view->ReadImage();
        ASSERT_TRUE(view->MakeCurrent());
        leak.leave();
        view->keepPictures = false;
        const wxImage drawn = view->ReadImage();
        view->keepPictures = true;
        EXPECT_EQ(DifferentPixels(kept, drawn), 0);
        ASSERT_TRUE(view->MakeCurrent());
        leak.putBack();
        view->ReadImage();
        view->ReadImage();
        EXPECT_EQ(DifferentPixels(view->ReadImage(), steady), 0);
    }
}

// Items in their own colours that the faces drawn in front of them cover wherever they could reach a
// pixel are not drawn, nor the sharp edges of an outline hidden behind their own faces, and the
// picture and its depths stay the same: a wall of large boxes with small boxes and tubes behind,
// above and beside it, outlined and not, at zoom-all, closer and with the perspective viewport
// turned. With blending left on by another user of the context (faces then not opaque) nothing is
// left out.
TEST_F(DesignViewWindow, ItemsTheFacesInFrontCoverAreLeftOutWithoutChangingThePicture)
{
    static Model* wall = MakeCrossedBox(4); // 0.8 x 1.6 x 0.8 m
    static Model* small = MakeCrossedBox(0.5);
    static Model* tube = MakeTube(24);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Wall", L"Wall");
    SolarDoc& sub = *ownSub;
    int id = 0;
    for (int k = 0; k < 5; ++k) {
        SolarObject* item = AddItem(sub, ++id, wall);
        item->object->SetPosition(0.8 * k - 1.6, 0, 1);
        item->object->defined = k % 2 == 0;
    }
    // Behind the wall in rows, some turned; one row above it; a few beside it.
    for (int k = 0; k < 40; ++k) {
        SolarObject* item = AddItem(sub, ++id, k % 3 ? small : tube);
        Matrice world = k % 4 == 1 ? Matrice::RotationY(0.3) : Matrice();
        world.m[3][0] = 0.35 * (k % 10) - 1.6;
        world.m[3][1] = k < 30 ? 0.4 * (k / 10) : 1.8;
        world.m[3][2] = k < 30 ? -0.5 : 0.2;
        item->object->world = world;
        item->object->Update();
        item->object->defined = k % 5 == 0;
    }
    for (int k = 0; k < 4; ++k)
        AddItem(sub, ++id, small)->object->SetPosition(2.6, 0.3 * k, 1.2);
    Host(sub);
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    size_t occluded = 0, backEdges = 0;
    auto compare = [&](const char* where) {
        SCOPED_TRACE(where);
        view->keepPictures = false;
        drawing.leaveOutOccluded = false;
        const wxImage all = view->ReadImage();
        const std::vector<float> allDepth = DepthOf(*view);
        drawing.leaveOutOccluded = true;
        drawing.occludedCount = 0;
        drawing.backEdgeCount = 0;
        const wxImage covered = view->ReadImage();
        const std::vector<float> coveredDepth = DepthOf(*view);
        view->keepPictures = true;
        occluded += drawing.occludedCount;
        backEdges += drawing.backEdgeCount;
        EXPECT_GT(DrawnPixels(covered), 5000);
        EXPECT_EQ(DifferentPixels(all, covered), 0);
        const DepthDifference depths = CompareDepths(allDepth, coveredDepth);
        EXPECT_EQ(depths.most, 0.0f);
        EXPECT_EQ(depths.cleared, 0);
    };
    compare("at zoom-all");
    EXPECT_GT(occluded, 30u) << "items behind the wall left out";
    EXPECT_GT(backEdges, 0u) << "edges behind the boxes' own faces left out";
    view->controller.activeIndex = 3;
    for (int step = 0; step < 3; ++step) {
        view->controller.OrbitPerspective(-12, 3);
        compare("the perspective viewport turned");
    }
    view->controller.activeIndex = 0;
    view->controller.Zoom(0.5 * view->controller.viewports[0].zoom);
    view->controller.activeIndex = 3;
    view->controller.Zoom(2.0);
    compare("closer");
    // Faces blended over what lies behind them cover nothing.
    ASSERT_TRUE(view->MakeCurrent());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawing.occludedCount = 0;
    view->keepPictures = false;
    view->ReadImage();
    view->keepPictures = true;
    EXPECT_EQ(drawing.occludedCount, 0u) << "with blending on";
    ASSERT_TRUE(view->MakeCurrent());
    glDisable(GL_BLEND);
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-covered");
}


// A design of more items than the navigation picture takes: rows of outlined crossed boxes (with
// their lines) and tubes, some not outlined, some turned, spread over the ground.
void AddNavigatedDesign(SolarDoc& sub, Model* tube)
{
    for (int k = 0; k < 320; ++k) {
        SolarObject* item = AddItem(sub, k + 1, k % 2 ? tube : CrossedBox());
        Matrice world = k % 5 == 2 ? Matrice::RotationY(0.4) : Matrice();
        world.m[3][0] = 0.45 * (k % 20) - 4.3;
        world.m[3][2] = 0.45 * (k / 20) - 3.4;
        item->object->world = world;
        item->object->Update();
        item->object->defined = k % 7 == 0;
    }
}

// The view's client area on the screen.
wxRect OnScreen(wxWindow* window)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

// A drag that turns the perspective viewport of a large design draws its frames with the navigation
// picture (no outlines nor models' lines, coarser solids) in that viewport only; once the pointer
// has rested the view draws by itself the exact picture, and the screen shows, pixel for pixel, the
// frame a view draws that never shows the navigation picture.
TEST_F(DesignViewWindow, ADragThatTurnsTheViewEndsOnTheExactPictureOnceThePointerRests)
{
    static Model* tube = MakeTube(24);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Dragged", L"Dragged");
    SolarDoc& sub = *ownSub;
    AddNavigatedDesign(sub, tube);
    ASSERT_TRUE(NavigationPictureFor(sub.items.size()));
    Host(sub);
    view->SetMouseMode(10); // pan and zoom: a left drag in the perspective viewport turns it
    const GlViewport& p = view->controller.viewports[3];
    const wxRect perspective(p.x, view->controller.height - p.y - p.height, p.width, p.height);
    const wxPoint from(p.x + p.width / 2, view->controller.height - p.y - p.height / 2);
    const Matrice before = p.view;
    const wxImage still = view->ReadImage();
    view->navigationCount = 0;
    ASSERT_TRUE(Drag(view, from, view, from + wxPoint(80, 20)));
    EXPECT_FALSE(view->controller.viewports[3].view == before) << "turned";
    EXPECT_GT(view->navigationCount, 0u) << "the drag's frames";
    ASSERT_TRUE(Pump([&] { return view->ExactShown(); }, 5000)) << "the exact picture once the pointer rested";
    PumpFor(100);
    const wxImage shown = ScreenImage(OnScreen(view));
    TakeShot(frame, "design-view-drag-rested");
    view->navigationPicture = false;
    view->keepPictures = false;
    const wxImage exact = view->ReadImage();
    view->keepPictures = true;
    view->navigationPicture = true;
    EXPECT_GT(BluePixels(exact, perspective), 500) << "outlines in the exact picture";
    EXPECT_EQ(DifferentPixels(shown, exact), 0);
    EXPECT_GT(DifferentPixels(still, exact), 1000) << "a turned view";
}

// While the camera moves, the navigation picture is drawn in the viewports whose camera moves, the
// others coming exact from their pictures; once the camera has rested the frame is the frame drawn
// before any motion, pixel for pixel and in its depths, when the cameras are back where they were.
TEST_F(DesignViewWindow, AStillFrameAfterTheCameraMovedIsTheFrameDrawnBeforeAnyMotion)
{
    static Model* tube = MakeTube(24);
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Moving", L"Moving");
    SolarDoc& sub = *ownSub;
    AddNavigatedDesign(sub, tube);
    Host(sub);
    const GlViewport& p = view->controller.viewports[3];
    const wxRect perspective(p.x, view->controller.height - p.y - p.height, p.width, p.height);
    const std::array<GlViewport, 4> cameras = view->controller.viewports;
    // The frames are taken at the test's times: frames of a motion stay within the rest of each
    // other however long the machine takes to draw them.
    CameraRest::Clock::time_point now = CameraRest::Clock::now();
    view->clock = [&now] { return now; };
    view->controller.activeIndex = 3;
    view->ReadImage();
    const wxImage still = view->ReadImage();
    const std::vector<float> stillDepth = DepthOf(*view);
    EXPECT_GT(BluePixels(still, perspective), 500) << "outlines in the exact picture";

    // A single turn is drawn exact at once; a second soon after it is a motion.
    now += CameraRest::kRest + std::chrono::milliseconds(50);
    view->navigationCount = 0;
    view->controller.OrbitPerspective(4, 1);
    view->ReadImage();
    EXPECT_EQ(view->navigationCount, 0u) << "a single change";
    view->controller.OrbitPerspective(4, 1);
    const wxImage turning = view->ReadImage();
    EXPECT_EQ(view->navigationCount, 1u) << "the perspective viewport alone";
    EXPECT_FALSE(view->ExactShown());
    view->navigationPicture = false;
    const wxImage turnedExact = view->ReadImage();
    view->navigationPicture = true;
    // No outlines while it turns (items a pixel or two across keep a point of their colour).
    EXPECT_LT(10 * BluePixels(turning, perspective), BluePixels(turnedExact, perspective));
    // The same scene otherwise: coarser solids move no point by more than a few pixels.
    EXPECT_LT(DifferentPixels(turning, turnedExact), perspective.width * perspective.height / 4);
    const wxRect parallel(0, 0, perspective.x, turning.GetHeight());
    EXPECT_EQ(DifferentPixels(turning.GetSubImage(parallel), turnedExact.GetSubImage(parallel)), 0)
        << "the parallel viewports exact, from their pictures";

    // Zoomed in the parallel viewports as well, step by step: every viewport moves.
    for (int step = 0; step < 2; ++step) {
        view->controller.activeIndex = 0;
        view->controller.Zoom(0.1 * view->controller.viewports[0].zoom);
        view->controller.viewports[3].SetEye(view->controller.viewports[3].eye * 1.05);
        view->navigationCount = 0;
        view->ReadImage();
    }
    EXPECT_EQ(view->navigationCount, 4u);

    // Back where they were, still moving, then at rest: the view draws the exact picture by itself.
    view->controller.viewports = cameras;
    view->controller.activeIndex = 3;
    EXPECT_NE(DifferentPixels(view->ReadImage(), still), 0) << "the navigation picture while it moves";
    EXPECT_FALSE(view->ExactShown());
    now += CameraRest::kRest;
    view->Refresh(false);
    ASSERT_TRUE(Pump([&] { return view->ExactShown(); }, 5000)) << "the exact picture once the camera rested";
    PumpFor(100);
    EXPECT_EQ(DifferentPixels(ScreenImage(OnScreen(view)), still), 0) << "on the screen";
    view->navigationCount = 0;
    const wxImage rested = view->ReadImage();
    EXPECT_EQ(view->navigationCount, 0u);
    EXPECT_EQ(DifferentPixels(rested, still), 0);
    const DepthDifference depths = CompareDepths(DepthOf(*view), stillDepth);
    EXPECT_LE(depths.most, 2.0f);
    EXPECT_EQ(depths.cleared, 0);
    TakeShot(frame, "design-view-rested");
}


// After each edit of a large design, one after the other (an item moved by a millimetre, one
// moved onto the place of a copy of itself, one in front of and one behind the copies it lines up
// with in the front viewport, one turned, one hidden, one deleted, one added, one selected, the
// wall in front of some moved and a part of it hidden, an item behind it moved), the still frame
// of the view that drew the design before the edit is the frame a new view of the edited design
// draws, pixel for pixel and in its depths, in every viewport: what the drawing kept from the
// frames before (each viewport's faces and what they cover, the outlines, the models' lines) is
// made again wherever the edit changes it. The items of a column of the block are copies, and so
// are those ten columns apart: in the front and side viewports their outlines show the same, of
// which only the nearest is kept.
TEST_F(DesignViewWindow, AStillFrameAfterEachEditIsTheFrameOfANewViewOfTheEditedDesign)
{
    static Model* tube = MakeTube(24);
    static Model* wall = MakeCrossedBox(4); // 0.8 x 1.6 x 0.8 m
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Edited", L"Edited");
    SolarDoc& sub = *ownSub;
    AddNavigatedDesign(sub, tube);
    // A wall in front of part of the block in the front viewport.
    std::vector<SolarObject*> walls;
    for (int k = 0; k < 3; ++k) {
        walls.push_back(AddItem(sub, 1000 + k, wall));
        walls.back()->object->SetPosition(0.8 * k - 2.4, 0, 4.0);
    }
    Host(sub);
    view->keepPictures = false;
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    // The frame of a new view of the design with the same cameras, in a window of the same size:
    // its second frame, so that it starts from the GL state its own drawing leaves. What its drawing
    // keeps for the next frames (each viewport's outlines and the cover of its faces) is what the
    // edited view's keeps: an outline segment left out where the cover was, or a cover left where
    // a face was, shows only in some frames after.
    auto freshFrame = [&](std::vector<float>& depth) {
        wxFrame* other = nullptr;
        SolarGlView* fresh = SecondView(sub, other);
        fresh->ReadImage();
        const wxImage image = fresh->ReadImage();
        depth = DepthOf(*fresh);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(fresh->ObjectsDrawing().KeptOutlines(i) == drawing.KeptOutlines(i)) << "outlines";
            EXPECT_TRUE(fresh->ObjectsDrawing().KeptCover(i) == drawing.KeptCover(i)) << "cover";
        }
        CloseWindow(other);
        sub.glView = view;
        return image;
    };
    size_t occluded = 0;
    wxImage before = view->ReadImage();
    auto check = [&](const char* edit, bool shows) {
        SCOPED_TRACE(edit);
        drawing.occludedCount = 0;
        const wxImage edited = view->ReadImage();
        const std::vector<float> editedDepth = DepthOf(*view);
        occluded += drawing.occludedCount;
        std::vector<float> freshDepth;
        const wxImage fresh = freshFrame(freshDepth);
        EXPECT_EQ(DifferentPixels(edited, fresh), 0);
        const DepthDifference depths = CompareDepths(editedDepth, freshDepth);
        EXPECT_EQ(depths.most, 0.0f);
        EXPECT_EQ(depths.cleared, 0);
        if (shows) {
            EXPECT_GT(DifferentPixels(before, edited), 0) << "the edit shows";
        }
        EXPECT_GT(BluePixels(edited, wxRect(0, 0, edited.GetWidth(), edited.GetHeight())), 500) << "outlines";
        before = edited;
    };
    auto moveBy = [](SolarObject* item, double dx, double dy, double dz) {
        const Matrice& w = item->object->world;
        item->object->SetPosition(w.m[3][0] + dx, w.m[3][1] + dy, w.m[3][2] + dz);
    };
    check("as shown first", false);
    moveBy(sub.items[45], 0.001, 0, 0);
    check("moved by a millimetre", false);
    // Items 42 and 52 (row 2, columns 2 and 12), 53 (row 2, column 13) and 33 (row 1, column 13);
    // the block has 16 rows 0.45 m apart.
    moveBy(sub.items[42], 4.5, 0, 0);
    check("onto the place of a copy", true);
    moveBy(sub.items[53], 0, 0, 7.2);
    check("in front of its copies", true);
    moveBy(sub.items[33], 0, 0, -7.2);
    check("behind its copies", true);
    {
        Object& o = *sub.items[100]->object;
        Matrice turned = Matrice::RotationY(0.7);
        for (int c = 0; c < 3; ++c)
            turned.m[3][c] = o.world.m[3][c];
        o.world = turned;
        o.Update();
    }
    check("turned", true);
    sub.items[130]->object->hidden = true;
    check("hidden", true);
    ASSERT_TRUE(DeleteItem(sub, sub.items[150], false));
    check("deleted", true);
    AddItem(sub, 2000, tube)->object->SetPosition(-1.2, 0.3, -1.0);
    check("added", true);
    sub.items[60]->object->selected = true;
    check("selected", true);
    moveBy(walls[1], 0.4, 0, 0);
    check("the wall moved", true);
    walls[0]->object->hidden = true;
    check("a part of the wall hidden", true);
    moveBy(sub.items[86], 0.05, 0, 0);
    check("an item behind the wall moved", false);
    EXPECT_GT(occluded, 20u) << "items behind the wall left out";
    view->Refresh(false);
    PumpFor(200);
    TakeShot(frame, "design-view-edited");
}

// After each move of an item (a step, across the others of its row, up, back, out of every viewport
// and into view again, across the selected item, two at once, onto the place of a copy of itself,
// in front of and behind the copies it lines up with in the front viewport, the selected one
// itself, whose connection markers the overlay draws over the scene, along and up), the first
// frame, which starts from the pictures kept of the frame before and draws again only where the
// moved items were and are, is the frame drawn in full, pixel for pixel and in its depths (as the
// kept pictures hold them), in every viewport; and so are the frames after it: the frame shown
// again and, the perspective viewport turned, the frame whose parallel viewports come from the kept
// pictures. On a design of a few items of two models (turned, mirrored, stretched; outlines
// smoothed) and one of many (outlines and lines drawn plain).
TEST_F(DesignViewWindow, TheFrameAfterAnItemMovedIsTheFrameDrawnInFull)
{
    static Model* const narrow = MakeCrossedBox(0.7);
    static Model* const tube = MakeTube(24);
    struct Design {
        const char* what;
        std::function<void(SolarDoc&)> make;
    };
    const std::vector<Design> designs = {
        {"a few items",
         [](SolarDoc& sub) {
             for (int k = 0; k < 48; ++k) {
                 const int column = k % 8, row = k / 8;
                 SolarObject* item = AddItem(sub, k + 1, column % 2 ? narrow : CrossedBox());
                 Matrice pose =
                     column % 4 == 1 ? Matrice::RotationY(0.6) : Matrice::RotationX(column % 4 == 2 ? 0.3 : 0.0);
                 if (column == 3 || column == 6)
                     for (int c = 0; c < 3; ++c)
                         pose.m[0][c] = -pose.m[0][c];
                 pose.m[3][0] = 0.45 * column - 1.6;
                 pose.m[3][2] = 0.5 * row - 1.2;
                 item->object->world = pose;
                 item->object->Update();
                 item->object->elongation = column == 5 ? 1.4f : 1.0f;
                 item->object->defined = k % 7 == 0;
             }
         }},
        {"many items", [](SolarDoc& sub) { AddNavigatedDesign(sub, tube); }},
    };
    struct Move {
        const char* what;
        std::vector<size_t> items; // each moved by (dx, dy, dz)
        double dx, dy, dz;
        bool inPart; // drawn again only in part
    };
    // Item 19 is the selected one, item 18 stands beside it; item 9 moves out and back. In the
    // design of many (20 columns, 0.45 m apart, rows 0.45 m apart) the items of a column are
    // copies, and so are those ten columns apart: item 42 moves onto item 52's place, item 47 in
    // front of its column and item 27 behind it.
    const std::vector<Move> moves = {
        {"a step", {10}, 0.03, 0, 0, true},
        {"across its row", {8}, 2.6, 0, 0, true},
        {"up", {12}, 0, 0.35, 0, true},
        {"back", {13}, 0, 0, -0.7, true},
        {"out of every viewport", {9}, 300, 0, 0, true},
        {"into view again", {9}, -300, 0, 0, true},
        {"across the selected item", {18}, 0.5, 0, 0.05, true},
        {"two at once", {20, 33}, -0.2, 0.1, 0.3, true},
        {"three at once, through the list", {3, 25, 45}, 0.05, 0.1, 0, true},
        {"ten at once", {0, 5, 11, 16, 22, 28, 31, 37, 40, 46}, -0.05, 0, 0.1, false},
        {"onto the place of a copy", {42}, 4.5, 0, 0, true},
        {"in front of its copies", {47}, 0, 0, 7.2, true},
        {"behind its copies", {27}, 0, 0, -7.2, true},
        {"the selected item", {19}, 0.1, 0, 0, true},
        {"the selected item up", {19}, 0, 0.3, 0, true},
    };
    for (const Design& design : designs) {
        SCOPED_TRACE(design.what);
        ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Moved", L"Moved");
        SolarDoc& sub = *ownSub;
        design.make(sub);
        SolarObject* selected = sub.items[19];
        selected->object->selected = true;
        sub.selectedItems = {selected};
        // The selected item's connection markers, drawn over the scene: one at its origin, one
        // standing out above its box.
        for (const double up : {0.0, 0.6}) {
            Object& o = *selected->object;
            Connection point;
            point.local = Matrice::Translation(0, up, 0);
            point.localInverse = point.local.InverseRigid();
            point.world = ThenM(point.local, o.world);
            point.vars.Set(L"diameter", L"400");
            point.owner = &o;
            point.scene = o.scene;
            o.connections.push_back(point);
        }
        Host(sub);
        // Every frame exact, whenever it is drawn after the perspective viewport turned.
        view->navigationPicture = false;
        // The first frames start from the state another window left: the third is shown again.
        view->ReadImage();
        view->ReadImage();
        wxImage before = view->ReadImage();
        for (const Move& move : moves) {
            SCOPED_TRACE(move.what);
            for (size_t k : move.items) {
                Object& o = *sub.items[k]->object;
                o.SetPosition(o.world.m[3][0] + move.dx, o.world.m[3][1] + move.dy, o.world.m[3][2] + move.dz);
            }
            view->partCount = 0;
            const wxImage kept = view->ReadImage();
            EXPECT_EQ(view->partCount, move.inPart ? 1u : 0u);
            EXPECT_GT(DifferentPixels(before, kept), 0) << "the move shows";
            for (const Connection& c : selected->object->connections) {
                const Vec3 at = TransformPoint(selected->object->world, Vec3(0, c.local.m[3][1], 0));
                EXPECT_LT(std::fabs(c.world.m[3][0] - at.x) + std::fabs(c.world.m[3][1] - at.y) +
                              std::fabs(c.world.m[3][2] - at.z),
                          1e-6)
                    << "the markers follow the item";
            }
            ExpectTheFrameDrawnInFull(*view, kept);
            view->keptCount = 0;
            EXPECT_EQ(DifferentPixels(view->ReadImage(), kept), 0) << "shown again";
            EXPECT_EQ(view->keptCount, 4u);
            view->controller.OrbitPerspective(1, 0);
            view->keptCount = 0;
            const wxImage turned = view->ReadImage();
            EXPECT_EQ(view->keptCount, 3u) << "the parallel viewports from the kept pictures";
            ExpectTheFrameDrawnInFull(*view, turned);
            // Shown again until the next move.
            view->ReadImage();
            before = view->ReadImage();
        }
        CloseWindow(frame);
        frame = nullptr;
        ownSub.reset();
    }
}

// The axes' mark lies over a viewport's lower left corner (25 pixels a side, 4 in from its edges).
// An item moved into that corner of a parallel viewport that other viewports are drawn after, and
// moved again within it, far from every viewport drawn later: the first frame after each move,
// drawn again only where the item was and is, is the frame drawn in full, the mark included (the
// viewports after it take the part drawn again with the mark over it, not the picture of the
// scene under it).
TEST_F(DesignViewWindow, AnItemMovedUnderTheAxesMarkLeavesTheMarkAsTheFrameDrawnInFull)
{
    static Model* const small = MakeCrossedBox(0.05); // 1 x 2 x 1 cm
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Marked", L"Marked");
    SolarDoc& sub = *ownSub;
    for (int k = 0; k < 8; ++k) {
        SolarObject* item = AddItem(sub, k + 1, CrossedBox());
        item->object->SetPosition(0.5 * (k % 4) - 0.75, 0, 0.5 * (k / 4));
    }
    SolarObject* moved = AddItem(sub, 9, small);
    moved->object->SetPosition(0, 0.1, 0.25);
    Host(sub);
    view->navigationPicture = false;
    const std::vector<int> shown = view->controller.Shown();
    ASSERT_EQ(shown.size(), 4u);
    // Where the item's part is drawn again in viewport v: its centre 20 pixels in from the lower
    // left corner (over the middle of the mark, where its axes start), a pixel or two across,
    // 8 more for its widest lines.
    auto partAt = [](const GlViewport& v, int dx) { return wxRect(v.x + 20 + dx - 11, v.y + 20 - 11, 22, 22); };
    int tried = 0;
    for (size_t s = 0; s + 1 < shown.size(); ++s) {
        const GlViewport& v = view->controller.viewports[shown[s]];
        if (v.perspective)
            continue;
        // Viewports drawn later reach up to 8 pixels past their edges: none may reach the part.
        bool apart = true;
        for (size_t later = s + 1; later < shown.size(); ++later) {
            const GlViewport& w = view->controller.viewports[shown[later]];
            const wxRect reach(w.x - 8, w.y - 8, w.width + 16, w.height + 16);
            apart = apart && !reach.Intersects(partAt(v, 0)) && !reach.Intersects(partAt(v, 2));
        }
        if (!apart)
            continue;
        SCOPED_TRACE("viewport " + std::to_string(shown[s]));
        ++tried;
        // A parallel view shows a step along its camera's right and up axes as that many pixels
        // times its pixels per metre.
        const double perMetre = v.height / (2.0 * v.zoom);
        const Vec3 right(v.camera.m[0][0], v.camera.m[0][1], v.camera.m[0][2]);
        const Vec3 up(v.camera.m[1][0], v.camera.m[1][1], v.camera.m[1][2]);
        Object& o = *moved->object;
        for (const int dx : {0, 2}) {
            SCOPED_TRACE(dx ? "within the corner" : "into the corner");
            const Vec3 at(o.world.m[3][0], o.world.m[3][1], o.world.m[3][2]);
            const Vec3 shows = ProjectToViewport(v, at);
            const double x = (v.x + 20 + dx - shows.x) / perMetre, y = (v.y + 20 - shows.y) / perMetre;
            const Vec3 to = at + right * x + up * y;
            view->ReadImage();
            const wxImage before = view->ReadImage();
            o.SetPosition(to.x, to.y, to.z);
            const Vec3 now = ProjectToViewport(v, to);
            ASSERT_NEAR(now.x, v.x + 20 + dx, 0.5);
            ASSERT_NEAR(now.y, v.y + 20, 0.5);
            view->partCount = 0;
            const wxImage kept = view->ReadImage();
            EXPECT_EQ(view->partCount, 1u) << "drawn again in part";
            EXPECT_GT(DifferentPixels(before, kept), 0) << "the move shows";
            ExpectTheFrameDrawnInFull(*view, kept);
        }
        // Back to the middle for the next viewport.
        o.SetPosition(0, 0.1, 0.25);
    }
    EXPECT_GT(tried, 0) << "no parallel viewport with its lower left corner apart from those drawn after it";
}

} // namespace

// Items of two models, many of them turned alike (about two axes, some mirrored, some stretched),
// placed from their model's points turned once for all those turned alike: the still frame, its
// depths and the outlines kept in every viewport are those of a view that places each item's
// points one by one, as first drawn and after edits (an item moved, one turned as others are, one
// stretched, one turned as no other is).
TEST_F(DesignViewWindow, ItemsOfAModelTurnedAlikeArePlacedAsWhenEachIsPlacedOnItsOwn)
{
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Turns", L"Turns");
    SolarDoc& sub = *ownSub;
    static Model* const narrow = MakeCrossedBox(0.7);
    for (int k = 0; k < 48; ++k) {
        const int column = k % 8, row = k / 8;
        SolarObject* item = AddItem(sub, k + 1, column % 2 ? narrow : CrossedBox());
        Matrice pose = column % 4 == 1 ? Matrice::RotationY(0.6) : Matrice::RotationX(column % 4 == 2 ? 0.3 : 0.0);
        if (column == 3 || column == 6)
            for (int c = 0; c < 3; ++c)
                pose.m[0][c] = -pose.m[0][c];
        pose.m[3][0] = 0.45 * column - 1.6 + 0.013 * row;
        pose.m[3][1] = 0.07 * row;
        pose.m[3][2] = 0.5 * row - 1.2;
        item->object->world = pose;
        item->object->Update();
        item->object->elongation = column == 5 ? 1.4f : 1.0f;
    }
    Host(sub);
    view->keepPictures = false;
    DesignObjectsDrawing& drawing = view->ObjectsDrawing();
    // A new view of the design with the same cameras whose drawing places every item's points one
    // by one from the first frame on: its second frame.
    auto placedOneByOne = [&](std::vector<float>& depth) {
        wxFrame* other = nullptr;
        SolarGlView* alone = SecondView(sub, other, [](SolarGlView& v) { v.ObjectsDrawing().turnOnce = false; });
        alone->ReadImage();
        const wxImage image = alone->ReadImage();
        depth = DepthOf(*alone);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(alone->ObjectsDrawing().KeptOutlines(i) == drawing.KeptOutlines(i)) << "outlines " << i;
        EXPECT_EQ(alone->ObjectsDrawing().SharedFaceCorners(), drawing.SharedFaceCorners());
        CloseWindow(other);
        sub.glView = view;
        return image;
    };
    wxImage before;
    auto check = [&](const char* edit) {
        SCOPED_TRACE(edit);
        view->ReadImage();
        const wxImage turnedOnce = view->ReadImage();
        const std::vector<float> turnedOnceDepth = DepthOf(*view);
        std::vector<float> aloneDepth;
        const wxImage alone = placedOneByOne(aloneDepth);
        EXPECT_EQ(DifferentPixels(turnedOnce, alone), 0);
        const DepthDifference depths = CompareDepths(turnedOnceDepth, aloneDepth);
        EXPECT_EQ(depths.most, 0.0f);
        EXPECT_EQ(depths.cleared, 0);
        EXPECT_GT(BluePixels(turnedOnce, wxRect(0, 0, turnedOnce.GetWidth(), turnedOnce.GetHeight())), 500)
            << "outlines";
        if (before.IsOk()) {
            EXPECT_GT(DifferentPixels(before, turnedOnce), 0) << "the edit shows";
        }
        before = turnedOnce;
    };
    check("as shown first");
    EXPECT_GT(DrawnPixels(before), 20000);
    sub.items[9]->object->SetPosition(sub.items[9]->object->world.m[3][0] + 0.05, 0.1, 0.2);
    check("an item moved");
    {
        Object& o = *sub.items[16]->object;
        Matrice turned = Matrice::RotationY(0.6);
        for (int c = 0; c < 3; ++c)
            turned.m[3][c] = o.world.m[3][c];
        o.world = turned;
        o.Update();
    }
    check("an item turned as others are");
    sub.items[24]->object->elongation = 0.8f;
    check("an item stretched");
    {
        Object& o = *sub.items[32]->object;
        Matrice turned = Matrice::RotationZ(0.25);
        for (int c = 0; c < 3; ++c)
            turned.m[3][c] = o.world.m[3][c] + 0.02;
        o.world = turned;
        o.Update();
    }
    check("an item turned as no other is");
}

// Two items that share one design object (the drawing's list holds it twice), enough of them for
// the outlines to be made by several threads: a new view's first frame and the outlines it keeps in
// every viewport are those of a view where each second item is a copy of the first, an object of
// its own in the same pose.
TEST_F(DesignViewWindow, AnObjectListedTwiceIsOutlinedAsTwoCopiesOfItAre)
{
    const int rows = 8, count = 12 * rows;
    auto addItems = [&](SolarDoc& sub) { AddPosedRows(sub, rows); };
    ownSub = std::make_unique<SolarDoc>(&doc, L"pyr-x", L"3d", L"Copies", L"Copies");
    addItems(*ownSub);
    addItems(*ownSub);
    ownSub->items[5]->object->selected = true;
    ownSub->items[count + 5]->object->selected = true;
    Host(*ownSub);
    view->keepPictures = false;
    view->ReadImage();
    const wxImage copies = view->ReadImage();
    EXPECT_GT(BluePixels(copies, wxRect(0, 0, copies.GetWidth(), copies.GetHeight())), 1000) << "outlines drawn";

    SolarDoc shared(&doc, L"pyr-x", L"3d", L"Shared", L"Shared");
    addItems(shared);
    for (int k = 0; k < count; ++k) {
        auto* item = new SolarObject();
        item->owner = &shared;
        item->id = count + k + 1;
        item->object = shared.items[static_cast<size_t>(k)]->object;
        shared.items.push_back(item);
    }
    shared.items[5]->object->selected = true;
    wxFrame* other = nullptr;
    SolarGlView* twice = SecondView(shared, other);
    const wxImage first = twice->ReadImage();
    EXPECT_EQ(DifferentPixels(first, copies), 0);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(twice->ObjectsDrawing().KeptOutlines(i).empty()) << "viewport " << i;
        EXPECT_TRUE(twice->ObjectsDrawing().KeptOutlines(i) == view->ObjectsDrawing().KeptOutlines(i))
            << "viewport " << i;
    }
    CloseWindow(other);
    EXPECT_EQ(shared.glView, nullptr);
}
