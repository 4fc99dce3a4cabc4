#pragma once
// SolarGlView: the 3-D (or flat 2-D) design view of one sub-project: the scene of every viewport
// (ground and adaptive grid, shadows, sky, the design objects, connection markers, axis marker and
// frame), picking of the item under the pointer, the mouse modes of navigation and selection, and
// the view operations the sub-project asks for (SubDocView).
//
// The window can be placed in any parent: CreateDesignView makes it and links it to its
// sub-project both ways.

#include "document/project/Hooks.h"
#include "view3d/GlView.h"
#include "view3d/gl/DesignObjectsDrawing.h"
#include "view3d/gl/FramePictures.h"
#include "view3d/model/CameraRest.h"

#include <wx/timer.h>

#include <array>
#include <functional>

class Connection;
class Object;
class SolarDoc;
class SolarObject;

class SolarGlView : public GlView, public SubDocView
{
  public:
    SolarGlView(wxWindow* parent, SolarDoc* document);
    ~SolarGlView() override;

    SolarDoc* document = nullptr;
    SolarObject* currentItem = nullptr;
    bool showAllConnections = false;
    bool dragged = false;
    int mouseMode = 1;
    int previousMode = 1;
    // Editing installed from outside (the design-view editor): sees every mouse event and key
    // first; true when it handled it.
    std::function<bool(int code)> mouseHook;
    std::function<bool(int key)> keyHook;

    // --- GlView ---
    void RenderScene(bool present = true) override;
    void OnMouseEvent(int code) override;
    void OnKeyEvent(int key) override;

    // The placed item whose model is under the window point (x, y from the bottom edge), searched in
    // a w x h pixel region of the active viewport; null when none. Starts with an empty selection.
    SolarObject* PickObject(double x, double y, double w, double h);
    // The scene box: every design object's model box in the world (objects without a model by
    // their fall-back box); (-1, -1, -1)..(1, 1, 1) for a view with no objects.
    void SceneBounds(Vec3& min, Vec3& max) const;
    // Fits the scene grown by 0.1 into every viewport.
    void ZoomAllNow(bool immediate);

    // --- SubDocView ---
    int GetMouseMode() const override { return mouseMode; }
    void SetMouseMode(int mode) override;
    void UpdateProjections() override;
    void Invalidate() override { Refresh(false); }
    void ZoomAll(int flag) override;
    void Zoom(double step) override { GlView::Zoom(step, false); }
    void SetCameraPreset(int viewKind, double pitch, double yaw) override;
    void SetStandardView(int kind) override;
    void PrevView() override { GlView::PrevView(); }
    void NextView() override { GlView::NextView(); }
    void PrintView() override;
    void ToggleMaximizedViewport() override;
    void DrawOverlay() override { Refresh(false); }
    void ClearViewHistory() override { controller.history.Clear(); }
    void ForgetItem(const SolarObject* item) override;
    void UpdatePanelButtons(const std::vector<bool>&) override {}
    void SetCurrentItem(SolarObject* item) override { currentItem = item; }

    // The drawing of the design's objects (what it leaves out of a frame).
    DesignObjectsDrawing& ObjectsDrawing() { return m_objectsDrawing; }

    // A frame starts from the kept picture of its first viewports when they show nothing new
    // (true), or draws every viewport (false). keptCount counts the viewports taken from a kept
    // picture since it was last set to 0.
    bool keepPictures = true;
    size_t keptCount = 0;
    // The first frame after items moved (their poses changed, nothing else) starts from the kept
    // pictures and draws again only where they were and are; partCount counts such frames since it
    // was last set to 0.
    size_t partCount = 0;
    // While a viewport's camera moves (CameraRest) it is drawn with the navigation picture, for a
    // design of more items than NavigationPictureFor takes (true), or always exact (false); the
    // exact picture follows once the camera has rested. navigationCount counts the viewports drawn
    // with the navigation picture since it was last set to 0.
    bool navigationPicture = true;
    size_t navigationCount = 0;
    // True when every viewport of the last frame showed its exact picture.
    bool ExactShown() const;
    // The time frames are taken at for telling a moving camera from one at rest (CameraRest): the
    // steady clock; a test that needs its frames at set times gives its own.
    std::function<CameraRest::Clock::time_point()> clock = [] { return CameraRest::Clock::now(); };

  private:
    void drawViewport(int i);
    void drawGround(const GlViewport& v);
    void drawShadows();
    void drawSky();
    void drawObjects(const GlViewport& v);
    void drawOverlay();
    void drawAxes(const GlViewport& v);
    void general(int code);
    // The digests of what a frame's pictures are drawn from (see RenderScene).
    // poses: each item's pose (its and its connection points' world matrices), which the scene's
    // digest leaves to the caller, one digest per item.
    void addScene(class FrameKey& key, std::vector<uint64_t>& poses);
    void addViewport(FrameKey& key, int i) const;
    void addViewportOverlay(FrameKey& key, int i) const;
    // The counters of the objects' drawing, as a frame drawn in full left them.
    std::array<size_t, 10> drawingCounters() const;
    // Which viewports (by index) this frame draws with the navigation picture, and the time the
    // exact picture is due (the rest timer started).
    void chooseDetail(const std::vector<int>& shown);
    void restFrom(CameraRest::Clock::time_point drawn);
    // The first frame after items moved, drawn again only where they were and are (see
    // RenderScene); false when it could not be, the frame then to be drawn in full.
    bool drawMovedParts(const std::vector<int>& shown, const struct GlStateRecord& start,
                        const std::array<uint64_t, FramePictures::kSlots>& keys,
                        const std::vector<std::array<int, 4>>& rects);
    // Notes what the kept pictures show when every shown viewport's slot holds one of this frame.
    void keepScene(const std::vector<int>& shown, const std::array<uint64_t, FramePictures::kSlots>& keys,
                   const std::array<uint64_t, FramePictures::kSlots>& rest);
    // The window rectangles (x y width height) the frame after an edit draws again: where each
    // moved item's drawn box shows before and after, in each viewport; false when an item's
    // drawing is not bounded so.
    bool movedRects(const std::vector<int>& shown, std::vector<std::array<int, 4>>& rects);
    // What lies over viewport i (its axes and frame) drawn within rect (x y width height).
    void drawViewportOverlayWithin(const GlViewport& v, const std::array<int, 4>& rect);
    void onRested(wxTimerEvent&);

    DesignObjectsDrawing m_objectsDrawing;
    std::vector<Object*> m_objects; // scratch: the items' objects of the frame being drawn
    FramePictures m_pictures;
    std::array<uint64_t, FramePictures::kSlots> m_lastKeys{};
    std::array<bool, FramePictures::kSlots> m_changedBefore{};
    std::array<size_t, 10> m_countersAfter{};
    // What the kept pictures show when every shown viewport's slot holds a picture of one frame:
    // the slots' keys, the same digests without the items' poses (see addScene), each item's pose
    // digest and world matrix; and per slot how the lines of its viewport were drawn
    // (DesignObjectsDrawing::PlainLines).
    struct ItemPose {
        uint64_t digest = 0;
        Matrice world;
    };
    struct KeptScene {
        size_t count = 0; // shown viewports; 0: none
        std::array<uint64_t, FramePictures::kSlots> keys{}, rest{};
        std::vector<ItemPose> poses;
        // The first selected item, whose connection markers the overlay draws, and their world
        // matrices.
        const Object* marked = nullptr;
        std::vector<Matrice> markers;
    };
    KeptScene m_keptScene;
    std::array<int, FramePictures::kSlots> m_slotPlainLines{};
    std::vector<uint64_t> m_poses;   // scratch: this frame's pose digests
    std::vector<size_t> m_moved;     // scratch: the items whose pose changed
    std::vector<std::array<int, 4>> m_movedRects; // scratch: the rectangles drawn again
    int m_lastSize[2] = {0, 0};
    std::array<CameraRest, 4> m_rest;
    std::array<bool, 4> m_navigation{}; // per viewport: drawn with the navigation picture
    wxTimer m_restTimer;
};

// Called after a design view has put on the screen a frame that shows its sub-project in every
// viewport with the exact picture; empty unless set (the program's test-only stop at its first
// frame sets it, app/StartupStop.h).
std::function<void()>& DesignFrameShownHook();

// Makes the design view of sub in parent and sets sub.glView to it (the sub-project's view
// commands then reach it). The caller places the window (sizer or layout); the parent owns it.
// The window must be destroyed before its sub-project: destroying it clears sub.glView.
SolarGlView* CreateDesignView(wxWindow* parent, SolarDoc& sub);
