// Frames of the 3-D design view, drawn into the window's back buffer by the shipped drawing code
// (four viewports: ground, grid, shadows, sky, the items' solid models, outlines, markers, axes and
// frames), and one pick of the item under the pointer, on designs of 500 and 2,000 catalogue items
// with the models the catalogue build wrote. The items stand in a block (16 across, 8 high, rows one
// behind the other, 0.6 m apart), so that at zoom-all each is drawn as a solid some tens of
// pixels across ("item_px": the median width of an item's box on the screen in the front
// viewport). The display is a virtual one (the program starts itself under xvfb-run when none is
// set), so the drawing is Mesa's software OpenGL. Each benchmark prints the minimum, median and
// maximum of its repetitions.
// - BM_DesignFrame: the frame of a view shown again with nothing changed ("ms_per_frame"; target:
//   under 16 at 2,000 items), "pick_ms" (target: under 20), and two references measured
//   interleaved with the design's frames (each on the second frame after the context moved to its
//   window): "empty_ms", the frame of the same view without items, and "replay_ms", the design's
//   frame recorded once as GL commands (a display list) and replayed: what the GL library takes
//   for the drawing alone; "full_ms", the same frame drawn in full (every viewport drawn again,
//   none from the pictures the view keeps of its viewports). full_ms - replay_ms is the view's own
//   work of choosing and sending what to draw. "edit_ms": the first frame after an edit (an item
//   moved by a millimetre: what the drawing keeps of the items made again, and the pictures drawn
//   again where the item was and is); "load_ms": the first frame after the design is loaded (a new view of it, whose drawing
//   keeps nothing yet; the GL context's move to its window not timed). "primitives": the
//   triangles, lines and points the GL's vertex stage takes in one frame drawn in full (Mesa's software GL sets up and sorts each one into tiles on the
//   calling thread, so the frame grows with them more than with the pixels). "solid": the items whose model has
//   triangles; the benchmark refuses to run when fewer than all have (a program folder without
//   the built models draws every item as the wire box of a missing model).
// - BM_DesignTurning: the frames while the user turns the perspective viewport about the design
//   (round the vertical through its middle, the design kept in view), each frame after a further
//   half degree, the parallel viewports coming from the picture the view kept of them.
//   "ms_per_frame" (target: under 16 at 2,000 items on a quiet machine): the turning frame as the
//   view draws it, with the navigation picture in the turning viewport (no outlines nor models'
//   lines, coarser solids; "navigation_frames" counts the timed frames that showed it); the
//   reference "exact_ms": the same turning frame with the exact picture, as every turning frame was
//   drawn before the navigation picture; "full_ms": the frame after a further half degree drawn in
//   full with the exact picture (every viewport drawn again); "rest_ms": the frame that draws the
//   exact picture once the camera has rested (CameraRest::kRest); "empty_ms": the turning frame
//   of the same view without items (the GL's and the window's own cost). "navigation_primitives":
//   the primitives of a turning frame drawn in full, its perspective viewport with the navigation
//   picture ("primitives": a frame drawn in full with the exact picture).
// What the drawing does to keep the frame short: the outlines of more than
// DesignObjectsDrawing::kSmoothOutlinesUpTo outlined items are drawn unsmoothed, and so are the
// models' lines of more than kSmoothLinesUpTo items; the faces of models in plain colours are drawn
// from one buffer of world coordinates shared by the viewports (one call per run of items), the
// models' own lines are drawn together after the faces, and items outside a viewport are left out
// of it. Items whose box spans fewer than DesignObjectsDrawing::kDetailFromPixels pixels in a
// viewport are drawn there without their models' lines and outlined by their box's silhouette, and
// below kSolidFromPixels as a point. Items drawn with their solids take the coarsest level of
// detail that moves no point by more than DesignObjectsDrawing::kMostPixelsMoved pixels, and each
// viewport leaves out the triangles that cover no pixel's centre there. In the front and side
// viewports items right behind a copy of themselves have their faces and lines left out. The first
// frame after items moved starts from the pictures kept of the frame before and draws again, in
// each viewport, only the rectangles where they were and are (scissored), sending the GL only the
// objects that show there; of the outline segments that show the same, it looks again only at
// those where the moved items' segments showed and show.

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/SubProjectTypes.h"
#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "view3d/SolarGlView.h"

#include "bench/common/BenchMain.h"
#include "bench/common/Spread.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>


// The documents read their items' models as the program's do.
const DocumentServices kWithModels{.modelLoader = &LoadModel};
namespace fs = std::filesystem;

namespace
{

// A program folder of its own with the built catalogue and models.
struct ProgramFolder {
    ProgramFolder()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("tovra-bench-view-" + std::to_string(rd()));
        fs::create_directories(path);
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data", path / "Data", fs::copy_options::recursive);
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void pump(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        usleep(2000);
    }
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The catalogue items that have a 3-D model, at most count of them.
std::vector<std::wstring> modelledItems(size_t count)
{
    DbResult rows;
    std::vector<std::wstring> ids;
    if (!rows.QueryBound(L"SELECT DISTINCT objid FROM objects WHERE varname='SOLAR_M3D' AND varvalue<>'' ORDER BY objid",
                         {}))
        return ids;
    for (int i = 0; i < rows.rowCount && ids.size() < count; ++i) {
        rows.currentRow = i;
        ids.push_back(rows.GetValue(0));
    }
    return ids;
}

// A design of n items in one sub-project, hosted in a frame of 1280 x 960 with its design view.
class DesignInView
{
  public:
    DesignInView(int n)
    {
        doc.OnNewDocument();
        doc.CreateSubProject(1, subtype::kPyrx, L"3d", L"Bench", L"Bench");
        sub = doc.currentSubDoc;
        const std::vector<std::wstring> ids = modelledItems(40);
        const int across = 16, high = 8;
        const float spacing = 0.6f; // metres: most items are smaller, a few reach into their neighbours
        for (int i = 0; i < n && !ids.empty(); ++i) {
            const std::wstring& id = ids[static_cast<size_t>(i) % ids.size()];
            SolarObject* item = sub->AddSolarObject(L"SELECT DISTINCT objid FROM objects WHERE objid=" + id, L"");
            if (item && item->object)
                item->object->SetPosition(spacing * static_cast<float>(i % across),
                                          spacing * static_cast<float>(i / across % high),
                                          spacing * static_cast<float>(i / (across * high)));
        }
        placed = static_cast<int>(sub->items.size());
        frame = new wxFrame(nullptr, wxID_ANY, "Design view", wxPoint(0, 0), wxSize(1280, 960));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        view = CreateDesignView(frame, *sub);
        sizer->Add(view, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        pump(300);
        view->ZoomAllNow(true);
        Vec3 least, most;
        view->SceneBounds(least, most);
        middle = (least + most) * 0.5;
        // The perspective viewport is the active one, as after a click into it.
        for (int i : view->controller.Shown())
            if (view->controller.activeIndex < 0 || i == 3)
                view->controller.activeIndex = i;
        startCameras = view->controller;
        for (SolarObject* item : sub->items)
            if (item && item->object && item->object->model) {
                ++modelled;
                if (!item->object->model->vertexIndices.empty())
                    ++solid;
            }
        if (const char* shots = std::getenv("TOVRA_KEEP_SHOTS")) {
            fs::create_directories(shots);
            view->ReadImage().SaveFile(std::string(shots) + "/design-" + std::to_string(n) + ".png", wxBITMAP_TYPE_PNG);
        }
    }
    ~DesignInView()
    {
        frame->Destroy();
        pump(100);
    }

    // One frame into the back buffer, finished.
    double Frame()
    {
        const auto start = std::chrono::steady_clock::now();
        view->RenderScene(false);
        glFinish();
        return msSince(start);
    }
    // One frame drawn in full (no viewport from a kept picture), finished.
    double FullFrame()
    {
        view->keepPictures = false;
        const double ms = Frame();
        view->keepPictures = true;
        return ms;
    }
    // The first frame after an edit, finished: one item moved by a millimetre (back and forth from
    // one call to the next), so that what the drawing keeps of the items is made again and every
    // viewport's picture is drawn again where the item was and is.
    double EditFrame()
    {
        Object* moved = sub->items[sub->items.size() / 2]->object;
        const double x = moved->world.m[3][0];
        moved->SetPosition(x + (m_edits++ % 2 ? -0.001 : 0.001), moved->world.m[3][1], moved->world.m[3][2]);
        return Frame();
    }
    // The first frame after the design is loaded, finished: a new view of it in place of the old,
    // with the old one's cameras, whose drawing keeps nothing yet. The move of the GL context to the
    // new window is made (and not timed) before.
    double LoadFrame()
    {
        // Shown first on a sub-project without items (its first paint draws nothing of the design).
        SolarGlView* fresh = CreateDesignView(frame, m_nothing);
        frame->GetSizer()->Replace(view, fresh);
        fresh->controller = view->controller;
        view->Destroy();
        view = fresh;
        frame->Layout();
        pump(50);
        if (view->MakeCurrent()) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glFinish();
        }
        m_nothing.glView = nullptr;
        view->document = sub;
        sub->glView = view;
        return Frame();
    }
    // The same frame's GL commands, recorded once into a display list, replayed and finished: what
    // the GL library itself takes for the drawing, without the view's own work.
    double Replay()
    {
        if (replayList == 0) {
            view->RenderScene(false);
            replayList = glGenLists(1);
            glNewList(replayList, GL_COMPILE);
            view->RenderScene(false);
            glEndList();
            glFinish();
        }
        view->MakeCurrent();
        const auto start = std::chrono::steady_clock::now();
        glCallList(replayList);
        glFinish();
        return msSince(start);
    }
    // The primitives one frame drawn in full hands to the GL's vertex stage (0 when the GL cannot
    // count them); with navigation, a turning frame, its perspective viewport with the navigation
    // picture.
    double Primitives(bool navigation = false)
    {
        view->MakeCurrent();
        static const auto genQueries =
            reinterpret_cast<PFNGLGENQUERIESPROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGenQueries")));
        static const auto beginQuery =
            reinterpret_cast<PFNGLBEGINQUERYPROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glBeginQuery")));
        static const auto endQuery =
            reinterpret_cast<PFNGLENDQUERYPROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glEndQuery")));
        static const auto queryResult = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glGetQueryObjectuiv")));
        if (!genQueries || !beginQuery || !endQuery || !queryResult)
            return 0;
        if (navigation) {
            // A turning frame: the motion under way before the one counted.
            Turn(0.5);
            view->RenderScene(false);
            Turn(0.5);
        }
        GLuint query = 0;
        genQueries(1, &query);
        while (glGetError() != GL_NO_ERROR) {
        }
        beginQuery(GL_PRIMITIVES_GENERATED, query);
        if (glGetError() != GL_NO_ERROR)
            return 0;
        view->keepPictures = false;
        view->RenderScene(false);
        view->keepPictures = true;
        view->MakeCurrent();
        endQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        queryResult(query, GL_QUERY_RESULT, &count);
        return count;
    }
    // The perspective viewport turned by degrees about the vertical through the middle of the
    // design, as the turn about the design turns it: the eye goes round the design, looking at it,
    // so that the design stays in view (a turn in place would take the block out of it).
    void Turn(double degrees)
    {
        GlViewport& p = view->controller.viewports[3];
        // Row vectors: the eye's offset from the middle turned by the rotation the camera takes.
        p.eye = middle + TransformPoint(Matrice::RotationY(degrees), p.eye - middle);
        p.yaw = static_cast<float>(p.yaw - degrees);
        p.SetRotation(p.pitch, p.yaw, 0);
    }
    // The median width on the screen of an item's box in the front viewport, in pixels.
    double ItemPixels()
    {
        std::vector<double> widths;
        for (const GlViewport& v : view->controller.viewports) {
            if (v.kind != ViewFront || v.width <= 0)
                continue;
            for (SolarObject* item : sub->items) {
                if (!item || !item->object)
                    continue;
                Vec3 min(1e30, 1e30, 1e30), max(-1e30, -1e30, -1e30);
                Object::GrowBounds(item->object, min, max);
                double left = 1e30, right = -1e30;
                for (int corner = 0; corner < 8; ++corner) {
                    const Vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y,
                                 (corner & 4) ? max.z : min.z);
                    const double x = ProjectToViewport(v, p).x;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                if (right >= left)
                    widths.push_back(right - left);
            }
            break;
        }
        if (widths.empty())
            return 0;
        std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
        return widths[widths.size() / 2];
    }
    // A pick of 5 x 5 pixels at the middle of the active viewport.
    double Pick()
    {
        const GlViewport& v = view->controller.viewports[view->controller.activeIndex];
        const auto start = std::chrono::steady_clock::now();
        view->PickObject(v.x + v.width / 2.0, v.y + v.height / 2.0, 5, 5);
        return msSince(start);
    }

    TovraDoc doc{kWithModels};
    SolarDoc* sub = nullptr;
    wxFrame* frame = nullptr;
    SolarGlView* view = nullptr;
    GLuint replayList = 0;
    ViewController startCameras; // the cameras at zoom-all, the perspective viewport active
    Vec3 middle;                 // of the design's box
    int placed = 0;
    int modelled = 0; // items drawn by their model (the others by their box)
    int solid = 0;    // of them, those whose model has triangles

  private:
    int m_edits = 0;
    SolarDoc m_nothing{&doc, subtype::kPyrx, L"3d", L"Empty", L"Empty"};
};

// The program folder, the catalogue, and one design and one empty view per size, made once and
// kept over the repetitions (dropped before the toolkit ends).
std::map<int, std::unique_ptr<DesignInView>>& designs()
{
    static std::map<int, std::unique_ptr<DesignInView>> kept;
    return kept;
}

DesignInView* designOf(benchmark::State& state, int n)
{
    static ProgramFolder folder;
    AppFolder() = folder.path.wstring() + L"/";
    static const bool opened = TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str());
    if (!opened) {
        state.SkipWithError("the built catalogue cannot be opened");
        return nullptr;
    }
    TheCommonDb().currentTable = L"objects";
    // The four viewports, as the program shows a design at first.
    ConfigVars().Set(L"fullscreenView", L"-1");
    std::unique_ptr<DesignInView>& design = designs()[n];
    if (!design) {
        design = std::make_unique<DesignInView>(n);
        // The first frames compile the models' display lists.
        design->Frame();
    }
    if (design->placed < n) {
        state.SkipWithError("the catalogue gave fewer items with models than asked for");
        return nullptr;
    }
    if (design->solid < n) {
        state.SkipWithError("items without their solid model (build the catalogue_models target)");
        return nullptr;
    }
    return design.get();
}

void BM_DesignFrame(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DesignInView* design = designOf(state, n);
    DesignInView* empty = design ? designOf(state, 0) : nullptr;
    if (!design || !empty)
        return;
    double frameMs = 0, emptyMs = 0, replayMs = 0, pickMs = 0, fullMs = 0, editMs = 0, loadMs = 0;
    int frames = 0, loads = 0;
    for (auto _ : state) {
        // A load costs the making of a window: one in four rounds.
        if (frames % 4 == 0) {
            loadMs += design->LoadFrame();
            ++loads;
        }
        editMs += design->EditFrame();
        // The two views share one GL context: the first frame after it moves to the other window
        // pays for the move (some 20 ms in Mesa's software GL), which a view shown alone never
        // does, so each reference is timed on the second frame in its window.
        empty->Frame();
        emptyMs += empty->Frame();
        design->FullFrame();
        fullMs += design->FullFrame();
        design->Frame();
        replayMs += design->Replay();
        design->Frame();
        const double ms = design->Frame();
        state.SetIterationTime(ms / 1000.0);
        frameMs += ms;
        ++frames;
    }
    const int picks = 10;
    for (int i = 0; i < picks; ++i)
        pickMs += design->Pick();
    state.counters["items"] = design->placed;
    state.counters["modelled"] = design->modelled;
    state.counters["solid"] = design->solid;
    state.counters["primitives"] = design->Primitives();
    state.counters["item_px"] = design->ItemPixels();
    state.counters["ms_per_frame"] = frames ? frameMs / frames : 0.0;
    state.counters["us_per_item"] = frames && n ? frameMs / frames * 1000 / n : 0.0;
    state.counters["empty_ms"] = frames ? emptyMs / frames : 0.0;
    state.counters["replay_ms"] = frames ? replayMs / frames : 0.0;
    state.counters["full_ms"] = frames ? fullMs / frames : 0.0;
    state.counters["edit_ms"] = frames ? editMs / frames : 0.0;
    state.counters["load_ms"] = loads ? loadMs / loads : 0.0;
    state.counters["pick_ms"] = pickMs / picks;
}
BENCHMARK(BM_DesignFrame)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Apply(benchspread::Spread);

// The frames while the user turns the perspective viewport about the design: each after a further
// half degree, as a drag turns it from one mouse event to the next.
void BM_DesignTurning(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    DesignInView* design = designOf(state, n);
    DesignInView* empty = design ? designOf(state, 0) : nullptr;
    if (!design || !empty)
        return;
    SolarGlView& view = *design->view;
    design->Frame();
    double frameMs = 0, exactMs = 0, fullMs = 0, restMs = 0, emptyMs = 0;
    int frames = 0, rests = 0;
    size_t navigationFrames = 0;
    // The navigation picture from the second frame of a motion on.
    design->Turn(0.5);
    design->Frame();
    for (auto _ : state) {
        // A turn not timed first: the motion goes on (the frames between the timed ones may have
        // taken longer than the rest).
        design->Turn(0.5);
        design->Frame();
        design->Turn(0.5);
        view.navigationCount = 0;
        const double ms = design->Frame();
        navigationFrames += view.navigationCount > 0;
        state.SetIterationTime(ms / 1000.0);
        frameMs += ms;
        ++frames;
        // The same turn with the exact picture, as every turning frame was drawn before the view
        // drew the navigation picture.
        view.navigationPicture = false;
        design->Turn(0.5);
        exactMs += design->Frame();
        design->Turn(0.5);
        fullMs += design->FullFrame();
        view.navigationPicture = true;
        // One round in four: the camera rests, and the exact picture follows.
        if (frames % 4 == 0) {
            design->Turn(0.5);
            design->Frame();
            design->Turn(0.5);
            design->Frame();
            // Waited for without the events (the rest timer's frame is the one timed).
            usleep(static_cast<useconds_t>(CameraRest::kRest.count() + 20) * 1000);
            restMs += design->Frame();
            ++rests;
            pump(20);
            // The empty view's turning frame, the reference (on its second frame in its window).
            empty->Turn(0.5);
            empty->Frame();
            empty->Turn(0.5);
            emptyMs += empty->Frame();
            design->Turn(0.5);
            design->Frame();
        }
    }
    const double primitives = design->Primitives();
    const double navigationPrimitives = design->Primitives(true);
    if (const char* shots = std::getenv("TOVRA_KEEP_SHOTS")) {
        design->Turn(0.5);
        design->Frame();
        design->Turn(0.5);
        view.ReadImage().SaveFile(std::string(shots) + "/design-" + std::to_string(n) + "-turning.png",
                                  wxBITMAP_TYPE_PNG);
        pump(static_cast<int>(CameraRest::kRest.count()) + 20);
        view.ReadImage().SaveFile(std::string(shots) + "/design-" + std::to_string(n) + "-turned.png",
                                  wxBITMAP_TYPE_PNG);
    }
    // Back to where the still frames are drawn from, at rest.
    view.controller = design->startCameras;
    pump(static_cast<int>(CameraRest::kRest.count()) + 20);
    design->Frame();
    state.counters["items"] = design->placed;
    state.counters["primitives"] = primitives;
    state.counters["navigation_primitives"] = navigationPrimitives;
    state.counters["navigation_frames"] = static_cast<double>(navigationFrames);
    state.counters["ms_per_frame"] = frames ? frameMs / frames : 0.0;
    state.counters["exact_ms"] = frames ? exactMs / frames : 0.0;
    state.counters["full_ms"] = frames ? fullMs / frames : 0.0;
    state.counters["rest_ms"] = rests ? restMs / rests : 0.0;
    state.counters["empty_ms"] = rests ? emptyMs / rests : 0.0;
}
BENCHMARK(BM_DesignTurning)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Apply(benchspread::Spread);

} // namespace

int main(int argc, char** argv)
{
    // Drawn on a virtual display: started again under xvfb-run when none is set.
    if (!std::getenv("DISPLAY") && !std::getenv("TOVRA_BENCH_NO_XVFB")) {
        setenv("TOVRA_BENCH_NO_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1600x1200x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "bench_view3d: no display and no xvfb-run\n");
        return 1;
    }
    std::setlocale(LC_ALL, "C");
    // Mesa's software rasteriser, whatever the machine has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    static char arg0[] = "bench_view3d";
    static char* wxArgv[] = {arg0, nullptr};
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "bench_view3d: wx could not start\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxTheApp->SetExitOnFrameDelete(false);
    wxInitAllImageHandlers();
    std::setlocale(LC_ALL, "C");
    const int status = benchmain::Run(argc, argv);
    designs().clear();
    TheCommonDb().Close();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
