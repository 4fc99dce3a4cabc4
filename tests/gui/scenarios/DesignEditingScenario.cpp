// Editing the flue sample's design as a designer does, on the program as it ships: the four
// viewports, a click on the middle of a solid's face selects it and leaves every other item in its
// colour everywhere; a right click opens the item's menu at the pointer; turning, setting the length
// (the prompt shows the item's length, Return confirms), moving, deleting and dropping a catalogue
// item each mark the document and its tab, and Close and Exit ask about them; the catalogue tree
// shows its groups by caption with their icons; the wheel zooms the viewport under the pointer.

#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PopUpPrompt.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/frame/model/WindowRules.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/edit/model/DesignInteraction.h"
#include "view3d/model/GlViewport.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/timer.h>

#include <cmath>
#include <limits>
#include <map>

using namespace guitest;

namespace
{

// The frame's toolbars "Selection", "Views" and "Camera".
constexpr int kSelectionToolbar = 59397;
constexpr int kViewsToolbar = 59398;
constexpr int kCameraToolbar = 59399;

wxNotebook* documentTabs(MainFrame* frame)
{
    return dynamic_cast<wxNotebook*>(FindWindowIf(frame, [](wxWindow* w) {
        auto* book = dynamic_cast<wxNotebook*>(w);
        return book && book->GetPageCount() > 0 && dynamic_cast<DocumentWindow*>(book->GetPage(0));
    }));
}

std::string tabCaption(MainFrame* frame)
{
    wxNotebook* tabs = documentTabs(frame);
    return tabs && tabs->GetPageCount() > 0 ? tabs->GetPageText(0).utf8_string() : std::string();
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first item of the sub-project whose design object's GROUP (or SOLAR_TYPE) is group.
SolarObject* itemOf(SolarDoc* sub, const std::wstring& group)
{
    for (SolarObject* item : sub->items)
        if (item && item->object &&
            (item->object->vars.GetText(L"GROUP") == group || item->object->vars.GetText(L"SOLAR_TYPE") == group))
            return item;
    return nullptr;
}

// The window point (from the top) of a world point in viewport i.
wxPoint pixelOf(SolarGlView* view, int i, const Vec3& world)
{
    const Vec3 w = ProjectToViewport(view->controller.viewports[i], world);
    return wxPoint(static_cast<int>(std::lround(w.x)), view->controller.height - 1 - static_cast<int>(std::lround(w.y)));
}

bool insideViewport(SolarGlView* view, int i, const wxPoint& p)
{
    const GlViewport& v = view->controller.viewports[i];
    const int top = view->controller.height - (v.y + v.height);
    return p.x > v.x + 6 && p.x < v.x + v.width - 6 && p.y > top + 6 && p.y < top + v.height - 6;
}

// The box of an item in the world; false for an item drawn without geometry.
bool boxOf(SolarObject* item, Vec3& min, Vec3& max)
{
    min = Vec3(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::max());
    max = -min;
    if (item && item->object)
        Object::GrowBounds(item->object, min, max);
    return min.x <= max.x;
}

// The middle of an item's box in the world: for a solid the middle of the face the front view sees.
Vec3 middleOf(SolarObject* item)
{
    Vec3 min, max;
    boxOf(item, min, max);
    return (min + max) * 0.5;
}

bool near(const wxColour& a, const wxColour& b, int tolerance = 24)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

std::string text(const wxColour& c)
{
    return "RGB(" + std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue()) + ")";
}

class DesignEditing : public ShippedProgram
{
  protected:
    // Starts the program, opens the flue sample from the start dialog and shows all four viewports.
    void OpenFlueSample()
    {
        WhenDialogShows<WelcomeDialog>(
            [](WelcomeDialog& dialog) { Click(FindById(&dialog, WelcomeDialog::kOpenButton)); });
        AnswerFileDialog(Project("FlueSystemFull.tovra").string());
        StartProgram();
        frame = Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_FALSE(frame->Documents().Documents().empty()) << "the sample did not open";
        doc = frame->Documents().Documents().front().get();
        sub = doc->subProjects.front().get();
        editor = DesignEditorOf(sub);
        ASSERT_NE(editor, nullptr);
        view = &editor->view;
        ASSERT_TRUE(Pump([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }));
        PumpFor(300);
        if (view->controller.maximised != -1) {
            // The view starts with one viewport: the frame's command shows all four.
            ASSERT_TRUE(ClickTool(frame->Toolbar(kViewsToolbar), MainFrame::WxId(cmd::MaximizeViewport)));
            ASSERT_TRUE(Pump([&] { return view->controller.maximised == -1; })) << "still one viewport";
        }
        PumpFor(300);
    }
    // File > Save: the document is kept and no longer modified.
    void Save()
    {
        ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
        ASSERT_TRUE(Pump([&] { return !doc->IsModified(); })) << "File > Save left the document modified";
        EXPECT_FALSE(endsWith(tabCaption(frame), " *")) << tabCaption(frame);
    }
    // The change just made marks the document and its tab.
    void ExpectMarked(const std::string& what)
    {
        EXPECT_TRUE(Pump([&] { return doc->IsModified(); })) << what << " left the document unmodified";
        EXPECT_TRUE(endsWith(tabCaption(frame), " *")) << what << ": the tab reads \"" << tabCaption(frame) << "\"";
    }
    // A left click on the middle of an item's face in the front viewport.
    void ClickItem(SolarObject* item)
    {
        ClickAt(view, pixelOf(view, 0, middleOf(item)));
        PumpFor(200);
    }

    MainFrame* frame = nullptr;
    TovraDoc* doc = nullptr;
    SolarDoc* sub = nullptr;
    DesignViewEditor* editor = nullptr;
    SolarGlView* view = nullptr;
};

} // namespace

TEST_F(DesignEditing, ClickingASolidSelectsItAndEveryOtherItemKeepsItsColourInEveryViewport)
{
    OpenFlueSample();
    SolarObject* chimney = itemOf(sub, L"PYRX_CHIMNEY");
    ASSERT_NE(chimney, nullptr);
    Step("the flue sample in four viewports");

    // Each item's colour at the middle of its box in each viewport where that point lies inside,
    // away from the chimney's own box.
    struct Sample {
        SolarObject* item;
        int viewport;
        wxPoint at;
        wxColour before;
    };
    std::vector<Sample> samples;
    Vec3 cmin, cmax;
    ASSERT_TRUE(boxOf(chimney, cmin, cmax));
    for (int i = 0; i < 4; ++i) {
        for (SolarObject* item : sub->items) {
            Vec3 lo, hi;
            if (!item->object || item == chimney || item->object->vars.GetText(L"OBJ_TYPE") == L"FLEXIBLE" ||
                !boxOf(item, lo, hi))
                continue;
            const Vec3 m = (lo + hi) * 0.5;
            if (m.x >= cmin.x && m.x <= cmax.x && m.y >= cmin.y && m.y <= cmax.y && m.z >= cmin.z && m.z <= cmax.z)
                continue;
            const wxPoint p = pixelOf(view, i, m);
            // The selected item's connection markers are drawn over everything: away from them.
            bool nearMarker = false;
            for (const Connection& c : chimney->object->connections) {
                const wxPoint q = pixelOf(view, i, FramePosition(c.world));
                nearMarker = nearMarker || (std::abs(q.x - p.x) < 14 && std::abs(q.y - p.y) < 14);
            }
            if (insideViewport(view, i, p) && !nearMarker)
                samples.push_back({item, i, p, view->ReadPixel(p.x, p.y)});
        }
    }
    ASSERT_GE(samples.size(), 4u) << "too few items in the viewports";

    // A click on the middle of the chimney's face in the front viewport selects it.
    ClickItem(chimney);
    ASSERT_FALSE(sub->selectedItems.empty()) << "the click on the chimney's face picked nothing";
    EXPECT_EQ(sub->selectedItems.front(), chimney);
    Step("the chimney selected");

    for (const Sample& s : samples) {
        const wxColour after = view->ReadPixel(s.at.x, s.at.y);
        EXPECT_TRUE(near(after, s.before)) << s.item->object->vars.GetText(L"NAME") << " in viewport " << s.viewport
                                           << ": " << text(s.before) << " became " << text(after);
    }
    // The chimney itself shows the selection.
    const wxPoint middle = pixelOf(view, 0, middleOf(chimney));
    const wxColour selected = view->ReadPixel(middle.x, middle.y);
    EXPECT_GT(selected.Red(), 200) << text(selected);
    EXPECT_LT(selected.Blue(), 80) << text(selected);

    // The catalogue tree: groups by caption with their icons, only the flue's.
    auto* tree = FindFirst<CatalogTreePanel>(frame);
    ASSERT_NE(tree, nullptr);
    // Its tab of the project panel, clicked (an icon without caption).
    ASSERT_TRUE(ShowPanelPageOf(tree)) << "the catalogue tree's tab did not show it";
    ASSERT_TRUE(ClickTreeItem(tree, {"HOME", "Camini", "Moduli di camino"}));
    EXPECT_TRUE(FindTreeItem(tree, {"HOME", "Generatori di calore", "Caldaie"}).IsOk());
    EXPECT_FALSE(FindTreeItem(tree, {"HOME", "Collettori solari"}).IsOk()) << "a solar group in a flue project";
    EXPECT_FALSE(FindTreeItem(tree, {"HOME", "PYRX_CHIMNEY"}).IsOk()) << "a key instead of a caption";
    EXPECT_NE(tree->GetImageList(), nullptr);
    EXPECT_GE(tree->GetItemImage(FindTreeItem(tree, {"HOME", "Camini"})), 0) << "no icon";
    Step("the catalogue tree");

    // Its pane is widened by dragging the edge to the design view: every caption shown then reads
    // in full, and the width is kept for the panes opened next.
    auto* page = dynamic_cast<SubProjectPage*>(FindWindowIf(frame, [](wxWindow* w) {
        return dynamic_cast<SubProjectPage*>(w) != nullptr;
    }));
    ASSERT_NE(page, nullptr);
    wxSplitterWindow* splitter = page->Splitter();
    const int sash = splitter->GetSashPosition();
    const wxPoint edge(sash + splitter->GetSashSize() / 2, splitter->GetClientSize().y / 2);
    ASSERT_TRUE(Drag(splitter, edge, splitter, edge + wxPoint(180, 0)));
    ASSERT_TRUE(Pump([&] { return splitter->GetSashPosition() > sash + 150; }))
        << "the pane stayed " << splitter->GetSashPosition() << " px wide";
    PumpFor(200);
    const int width = tree->GetClientSize().x;
    int captions = 0;
    std::vector<wxTreeItemId> open{tree->GetRootItem()};
    while (!open.empty()) {
        const wxTreeItemId item = open.back();
        open.pop_back();
        wxRect line;
        if (tree->GetBoundingRect(item, line, true)) {
            ++captions;
            EXPECT_LE(line.GetRight(), width) << tree->GetItemText(item) << " is cut at " << width << " px";
            // A caption is words, never a catalogue key such as "PYRX_CHIMNEY".
            const wxString caption = tree->GetItemText(item);
            EXPECT_FALSE(caption.Contains("_") && caption.Upper() == caption) << caption << " is a key";
        }
        if (!tree->IsExpanded(item))
            continue;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
            open.push_back(c);
    }
    EXPECT_GE(captions, 10);
    EXPECT_EQ(ProjectPanelWidth(false, ConfigVars()), splitter->GetSashPosition());
    Step("the catalogue tree widened");
}

TEST_F(DesignEditing, EveryChangeMarksTheDocumentAndCloseAndExitAsk)
{
    OpenFlueSample();
    SolarObject* chimney = itemOf(sub, L"PYRX_CHIMNEY");
    SolarObject* terminal = itemOf(sub, L"PYRX_TERMINAL");
    SolarObject* boiler = itemOf(sub, L"PYRX_BOILER");
    ASSERT_TRUE(chimney && terminal && boiler);
    ASSERT_FALSE(doc->IsModified());

    // A right click on the chimney opens its menu where the pointer is. Zooming to the item moves
    // the camera only: no change of the design.
    ClickItem(chimney);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), chimney);
    const wxPoint at = pixelOf(view, 0, middleOf(chimney));
    wxRect menu;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&menu](wxTimerEvent&) {
        if (menu.IsEmpty())
            menu = ShownMenusBounds();
    });
    watch.Start(30);
    ASSERT_TRUE(PickFromContextMenu(view, at, {wxString::FromUTF8("Zoom sull'oggetto")}));
    watch.Stop();
    const wxPoint pointer = view->ClientToScreen(at);
    ASSERT_FALSE(menu.IsEmpty()) << "no menu was seen";
    EXPECT_LE(std::abs(menu.x - pointer.x), 40) << "menu at x " << menu.x << ", pointer at " << pointer.x;
    EXPECT_LE(std::abs(menu.y - pointer.y), 40) << "menu at y " << menu.y << ", pointer at " << pointer.y;
    EXPECT_FALSE(doc->IsModified()) << "zooming to an item changed the design";
    ASSERT_TRUE(ClickTool(frame->Toolbar(kCameraToolbar), MainFrame::WxId(cmd::ZoomExtents)));
    PumpFor(300);

    // "Ruota > 90°" on the terminal turns it about its point on the chimney: by +90 degrees about
    // the axis of the joint (the y axis of its point's frame, a) by the right-hand rule, so each of
    // its axes v becomes a (a . v) + a x v (Rodrigues at 90 degrees: cos 0, sin 1), and its point
    // stays where it is.
    ClickItem(terminal);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), terminal);
    ASSERT_EQ(terminal->object->connections.size(), 1u);
    const Matrice pointBefore = terminal->object->connections[0].world;
    const Matrice poseBefore = terminal->object->world;
    ASSERT_TRUE(PickFromContextMenu(view, pixelOf(view, 0, middleOf(terminal)), {"Ruota", wxString::FromUTF8("90°")}));
    ExpectMarked("turning by 90 degrees");
    {
        const Vec3 a(pointBefore.m[1][0], pointBefore.m[1][1], pointBefore.m[1][2]);
        const Matrice& pose = terminal->object->world;
        for (int r = 0; r < 3; ++r) {
            const Vec3 v(poseBefore.m[r][0], poseBefore.m[r][1], poseBefore.m[r][2]);
            const Vec3 turned = a * Dot(a, v) + Cross(a, v);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pose.m[r][k], (k == 0 ? turned.x : k == 1 ? turned.y : turned.z), 1e-4)
                    << "axis " << r << " of the turned terminal, component " << k;
        }
        const Vec3 point = FramePosition(terminal->object->connections[0].world);
        EXPECT_NEAR(Length(point - FramePosition(pointBefore)), 0.0, 1e-4) << "the terminal left its point";
    }
    Step("turned: the tab shows the change");

    // Close asks; Cancel keeps the document open.
    const SeenDialog question = AnswerMessageBox("Salvare le modifiche", wxID_CANCEL);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
    EXPECT_TRUE(question->shown) << "Close did not ask about the turned chimney";
    ASSERT_EQ(frame->Documents().Documents().size(), 1u) << "Cancel closed the document";
    Save();
    Step("saved");

    // Set length: the prompt shows the chimney's length (a 1 m module stretched to its 3 m floor),
    // 2000 and Return make it 2 m, and the terminal on top comes down with its top.
    std::wstring shown;
    const SeenDialog prompt = WhenDialogShows<CDlgPopUp>([&shown](CDlgPopUp& dialog) {
        shown = dialog.Edit()->GetValue().ToStdWstring();
        Step("the length prompt");
        TypeInto(dialog.Edit(), "2000");
        Key(WXK_RETURN);
    });
    ClickItem(chimney);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), chimney);
    ASSERT_TRUE(PickFromContextMenu(view, pixelOf(view, 0, middleOf(chimney)), {"Imposta lunghezza..."}));
    ASSERT_TRUE(Pump([&] { return prompt->ended; }, 8000)) << "the length prompt did not end on Return";
    EXPECT_EQ(shown, L"3000");
    EXPECT_NEAR(chimney->object->elongation, 2.0f, 1e-4);
    const double rise = FramePosition(terminal->object->world).y - FramePosition(chimney->object->world).y;
    EXPECT_NEAR(rise, 2.0, 1e-3) << "the terminal does not stand on the chimney's top";
    ExpectMarked("setting the length");
    Step("length set to 2000 mm");
    Save();

    // Move: the frame's Move mode, then a drag of the boiler.
    ASSERT_TRUE(ClickTool(frame->Toolbar(kSelectionToolbar), MainFrame::WxId(cmd::MoveMode)));
    const Vec3 before = FramePosition(boiler->object->world);
    const wxPoint from = pixelOf(view, 0, middleOf(boiler));
    ASSERT_TRUE(Drag(view, from, view, from + wxPoint(-60, 0)));
    PumpFor(200);
    EXPECT_GT(std::fabs(FramePosition(boiler->object->world).x - before.x), 0.05) << "the boiler did not move";
    ExpectMarked("moving the boiler");
    Step("boiler moved");
    ASSERT_TRUE(ClickTool(frame->Toolbar(kSelectionToolbar), MainFrame::WxId(cmd::InfoMode)));
    Save();

    // Delete: the terminal, from its menu.
    const size_t count = sub->items.size();
    ClickItem(terminal);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), terminal);
    ASSERT_TRUE(PickFromContextMenu(view, pixelOf(view, 0, middleOf(terminal)), {"Elimina"}));
    EXPECT_EQ(sub->items.size(), count - 1) << "the terminal is still there";
    ExpectMarked("deleting the terminal");
    Step("terminal deleted");
    Save();

    // Drop: a terminal dragged from the catalogue tree onto an empty place of the front viewport.
    auto* tree = FindFirst<CatalogTreePanel>(frame);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(ShowPanelPageOf(tree)) << "the catalogue tree's tab did not show it";
    const GlViewport& front = view->controller.viewports[0];
    const wxPoint empty(front.x + front.width / 6, view->controller.height - (front.y + front.height / 6));
    ASSERT_TRUE(DragTreeItemTo(tree, {"HOME", "Terminali", "Terminali di camino"}, view, empty));
    ASSERT_TRUE(Pump([&] { return sub->items.size() == count; })) << "the drop placed nothing";
    if (editor->placement.pending)
        Click(FindById(FindFirst<ProjectPanel>(frame), wxID_OK));
    ExpectMarked("dropping a terminal");
    Step("terminal dropped");

    // Exit asks too; Cancel keeps the program.
    const SeenDialog onExit = AnswerMessageBox("Salvare le modifiche", wxID_CANCEL);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::AppExit)));
    EXPECT_TRUE(onExit->shown) << "Exit did not ask about the dropped terminal";
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(frame->Documents().Documents().size(), 1u);

    // Close asks; No closes without saving.
    const SeenDialog onClose = AnswerMessageBox("Salvare le modifiche", wxID_NO);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
    EXPECT_TRUE(onClose->shown);
    EXPECT_TRUE(Pump([&] { return frame->Documents().Documents().empty(); }));
    Step("closed without saving");
}

TEST_F(DesignEditing, TheWheelZoomsTheViewportUnderThePointer)
{
    OpenFlueSample();
    // The front viewport is active after a click in it; the wheel over the perspective one zooms
    // that one, not the front.
    const GlViewport& front = view->controller.viewports[0];
    ClickAt(view, wxPoint(front.x + 10, view->controller.height - (front.y + front.height) + 10));
    ASSERT_EQ(view->controller.activeIndex, 0);
    const double frontZoom = view->controller.viewports[0].zoom;
    const Vec3 eye = view->controller.viewports[3].eye;
    const GlViewport& persp = view->controller.viewports[3];
    WheelAt(view, wxPoint(persp.x + persp.width / 2, view->controller.height - (persp.y + persp.height / 2)), 2);
    EXPECT_EQ(view->controller.activeIndex, 3);
    EXPECT_DOUBLE_EQ(view->controller.viewports[0].zoom, frontZoom) << "the front viewport zoomed";
    const Vec3 moved = view->controller.viewports[3].eye;
    EXPECT_GT(std::fabs(moved.x - eye.x) + std::fabs(moved.y - eye.y) + std::fabs(moved.z - eye.z), 1e-6)
        << "the perspective viewport did not zoom";
    Step("the wheel over the perspective viewport");
}

// In the Italian program a designer reads the program's words, not its own: the status bar names
// the item clicked (never its id and drawing order), names no item once it is deleted, and names
// what is dragged from the catalogue tree (never the query behind it); the placement panel's
// buttons, the Tools menu's view and camera sub-menus and the toolkit's own stock labels (those of
// the file dialog's buttons) are Italian.
TEST_F(DesignEditing, InItalianTheStatusBarMenusAndPanelsSpeakTheDesignersWords)
{
    OpenFlueSample();
    SolarObject* chimney = itemOf(sub, L"PYRX_CHIMNEY");
    SolarObject* terminal = itemOf(sub, L"PYRX_TERMINAL");
    ASSERT_TRUE(chimney && terminal);
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    auto status = [bar] { return bar->GetStatusText(0).ToStdWstring(); };

    ClickItem(chimney);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), chimney);
    Step("the chimney clicked");
    EXPECT_EQ(status(), ItemStatusText(*chimney));
    EXPECT_NE(status().find(chimney->varsDbObj.Get(L"NAME", L"")), std::wstring::npos) << WideToUtf8(status());
    EXPECT_EQ(status().find(L"id :"), std::wstring::npos) << WideToUtf8(status());
    EXPECT_EQ(status().find(L"index"), std::wstring::npos) << WideToUtf8(status());

    const std::wstring terminalName = terminal->varsDbObj.Get(L"NAME", L"");
    ClickItem(terminal);
    ASSERT_EQ(sub->selectedItems.empty() ? nullptr : sub->selectedItems.front(), terminal);
    ASSERT_TRUE(PickFromContextMenu(view, pixelOf(view, 0, middleOf(terminal)), {"Elimina"}));
    PumpFor(200);
    Step("the terminal deleted");
    EXPECT_EQ(status().find(terminalName), std::wstring::npos) << "the status bar names the deleted terminal";
    EXPECT_EQ(status(), GetLanguageString(24683));

    // A terminal dragged from the tree: every text the status bar shows meanwhile, read as it shows.
    auto* tree = FindFirst<CatalogTreePanel>(frame);
    ProjectPanel* panel = FindFirst<ProjectPanel>(frame);
    ASSERT_TRUE(tree && panel);
    // Its tab of the project panel, clicked (an icon without caption).
    ASSERT_TRUE(ShowPanelPageOf(tree)) << "the catalogue tree's tab did not show it";
    std::vector<std::wstring> seen;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (seen.empty() || seen.back() != status())
            seen.push_back(status());
    });
    watch.Start(10);
    const size_t count = sub->items.size();
    const GlViewport& front = view->controller.viewports[0];
    const wxPoint empty(front.x + front.width / 6, view->controller.height - (front.y + front.height / 6));
    ASSERT_TRUE(DragTreeItemTo(tree, {"HOME", "Terminali", "Terminali di camino"}, view, empty));
    watch.Stop();
    ASSERT_TRUE(Pump([&] { return sub->items.size() == count + 1; })) << "the drop placed nothing";
    bool named = false;
    for (const std::wstring& text : seen) {
        EXPECT_EQ(text.find(L"SELECT"), std::wstring::npos) << WideToUtf8(text);
        EXPECT_EQ(text.find(L"Query"), std::wstring::npos) << WideToUtf8(text);
        named = named || text.find(L"Terminali di camino") != std::wstring::npos;
    }
    EXPECT_TRUE(named) << "the status bar did not name what was dragged";
    if (editor->placement.pending) {
        Step("the placement panel");
        for (wxButton* button : {FindById<wxButton>(panel, wxID_OK), FindById<wxButton>(panel, wxID_CANCEL)}) {
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->GetLabel(), "Cancel");
        }
        EXPECT_EQ(FindById<wxButton>(panel, wxID_CANCEL)->GetLabel().ToStdWstring(), GetLanguageString(444));
        Click(FindById(panel, wxID_OK));
    }

    // Tools > "Viste" > front view and Tools > "Telecamera" > zoom in: the sub-menus are there under
    // their Italian names (no "Views", no "Camera").
    ASSERT_TRUE(PickMenu(frame, {"Strumenti", GetLanguageString(24684), GetLanguageString(459)}));
    ASSERT_TRUE(PickMenu(frame, {"Strumenti", GetLanguageString(24685), GetLanguageString(458)}));
    Step("the camera sub-menu used");

    // The toolkit's own labels, which the open dialog's buttons take, are Italian (its catalog's
    // words: "Open..." is "Apri...").
    EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), "Annulla");
    EXPECT_EQ(wxGetStockLabel(wxID_OPEN, wxSTOCK_NOFLAGS), "Apri...");
}
