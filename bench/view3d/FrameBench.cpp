// One frame of the 3-D design view, drawn into the window's back buffer by the shipped drawing code
// (four viewports: ground, grid, shadows, sky, the items' solid models, outlines, markers, axes and
// frames), and one pick of the item under the pointer, on designs of 500 and 2,000 catalogue items
// placed on a grid, with the models the catalogue build wrote. The display is a virtual one (the
// program starts itself under xvfb-run when none is set), so the drawing is Mesa's software
// OpenGL. Counters: "ms_per_frame" (target: under 16 at 2,000 items; the frame of a view shown
// again with nothing changed), "us_per_item", "moved_ms" (the frame right after the perspective
// viewport turned by half a degree, which remakes what the drawing keeps per camera: that
// viewport's outlines and the levels of detail its items take; reported beside the target),
// "pick_ms" (target: under 20), and two references measured interleaved with the design's frames
// (each on the second frame after the context moved to its window):
// "empty_ms", the frame of the same view without items, and "replay_ms", the design's frame
// recorded once as GL commands (a display list) and replayed: what the GL library takes for the
// drawing alone. ms_per_frame - replay_ms is the view's own work of choosing and sending what to
// draw; where it is near zero or below, the frame is the GL library's (with the sample solids, most
// of it is the software processing of the items' triangles and outline segments; the outlines of
// more than DesignObjectsDrawing::kSmoothOutlinesUpTo outlined items are drawn unsmoothed, and so
// are the models' lines of more than kSmoothLinesUpTo items; the
// faces of models in plain colours are drawn from one buffer of world coordinates shared by the
// viewports (one call per run of items), the models' own lines are drawn together after the faces,
// and items outside a viewport are left out of it: at zoom-all, as here, only the few past the
// edges of the orthographic viewports). Items whose box spans fewer than
// DesignObjectsDrawing::kDetailFromPixels pixels in a viewport are drawn there without their
// models' lines and outlined by their box's silhouette, and below kSolidFromPixels as a point: at
// zoom-all, as here, most items in the top and perspective viewports are that small (the front and
// side viewports show them 4 to 12 pixels across, a quarter of them simplified). Items still drawn
// with their solids take the coarsest level of detail that moves no point by more than
// DesignObjectsDrawing::kMostPixelsMoved pixels (most of the catalogue's pipes at this size), and
// each viewport leaves out the triangles that cover no pixel's centre there. In the front and side
// viewports many items stand right behind a copy of themselves (the grid repeats 40 models): their
// faces and lines are left out.

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "view3d/SolarGlView.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <GL/gl.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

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
        doc.CreateSubProject(1, L"pyr-x", L"3d", L"Bench", L"Bench");
        sub = doc.currentSubDoc;
        const std::vector<std::wstring> ids = modelledItems(40);
        const int perRow = 50;
        for (int i = 0; i < n && !ids.empty(); ++i) {
            const std::wstring& id = ids[static_cast<size_t>(i) % ids.size()];
            SolarObject* item = sub->AddSolarObject(L"SELECT DISTINCT objid FROM objects WHERE objid=" + id, L"");
            if (item && item->object)
                item->object->SetPosition(static_cast<float>(i % perRow) * 1.5f, 0.0f,
                                          static_cast<float>(i / perRow) * 1.5f);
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
        // The perspective viewport is the active one, as after a click into it.
        for (int i : view->controller.Shown())
            if (view->controller.activeIndex < 0 || i == 3)
                view->controller.activeIndex = i;
        for (SolarObject* item : sub->items)
            if (item && item->object && item->object->model)
                ++modelled;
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
    // The perspective viewport turned about the vertical by degrees, as a drag in it turns it.
    void Turn(double degrees) { view->controller.OrbitPerspective(degrees, 0); }
    // A pick of 5 x 5 pixels at the middle of the active viewport.
    double Pick()
    {
        const GlViewport& v = view->controller.viewports[view->controller.activeIndex];
        const auto start = std::chrono::steady_clock::now();
        view->PickObject(v.x + v.width / 2.0, v.y + v.height / 2.0, 5, 5);
        return msSince(start);
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    wxFrame* frame = nullptr;
    SolarGlView* view = nullptr;
    GLuint replayList = 0;
    int placed = 0;
    int modelled = 0; // items drawn by their model (the others by their box)
};

void BM_DesignFrame(benchmark::State& state)
{
    static ProgramFolder folder;
    AppFolder() = folder.path.wstring() + L"/";
    static const bool opened = TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str());
    if (!opened) {
        state.SkipWithError("the built catalogue cannot be opened");
        return;
    }
    TheCommonDb().currentTable = L"objects";
    // The four viewports, as the program shows a design at first.
    ConfigVars().Set(L"fullscreenView", L"-1");
    const int n = static_cast<int>(state.range(0));
    DesignInView empty(0);
    DesignInView design(n);
    if (design.placed < n) {
        state.SkipWithError("the catalogue gave fewer items with models than asked for");
        return;
    }
    // The first frames compile the models' display lists.
    design.Frame();
    empty.Frame();
    double frameMs = 0, movedMs = 0, emptyMs = 0, replayMs = 0, pickMs = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The two views share one GL context: the first frame after it moves to the other window
        // pays for the move (some 20 ms in Mesa's software GL), which a view shown alone never
        // does, so each reference is timed on the second frame in its window.
        empty.Frame();
        emptyMs += empty.Frame();
        design.Frame();
        replayMs += design.Replay();
        // A frame right after a turn, then one turned back, so that the timed frame shows the
        // view its drawing kept.
        design.Turn(0.5);
        movedMs += design.Frame();
        design.Turn(-0.5);
        design.Frame();
        state.ResumeTiming();
        frameMs += design.Frame();
        ++frames;
    }
    const int picks = 10;
    for (int i = 0; i < picks; ++i)
        pickMs += design.Pick();
    state.counters["items"] = design.placed;
    state.counters["modelled"] = design.modelled;
    state.counters["ms_per_frame"] = frames ? frameMs / frames : 0.0;
    state.counters["moved_ms"] = frames ? movedMs / frames : 0.0;
    state.counters["us_per_item"] = frames && n ? frameMs / frames * 1000 / n : 0.0;
    state.counters["empty_ms"] = frames ? emptyMs / frames : 0.0;
    state.counters["replay_ms"] = frames ? replayMs / frames : 0.0;
    state.counters["pick_ms"] = pickMs / picks;
}
BENCHMARK(BM_DesignFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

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
    InstallModelLoader();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheCommonDb().Close();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
