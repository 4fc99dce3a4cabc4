#pragma once
// DesignInteraction: the mouse modes of the design view as a window-free state machine. The view
// hands it numbered mouse events (the codes of GlView) with the pointer state; the machine picks
// through an EditPicker, moves the camera through an EditCamera and works on the sub-project
// (selection, moving and turning items, editing pipe points, placing dimension lines, the drop of
// a catalogue item). The mode numbers are the ones the sub-project's mode commands set.

#include "core/maths/Geometry.h"

#include <functional>
#include <string>

class Connection;
class Object;
class SolarDoc;
class SolarObject;
struct QuotaViewport;

// Event codes (the same numbers as the view's).
namespace edit_event
{
constexpr int LeftUp = 0;
constexpr int LeftDown = 1;
constexpr int RightUp = 4;
constexpr int RightDown = 5;
constexpr int WheelForward = 6;
constexpr int WheelBack = 7;
constexpr int LeftDouble = 8;
constexpr int Move = 10;
constexpr int Cancel = 11;
} // namespace edit_event

// Key codes the machine knows (the view turns its toolkit's codes into these).
namespace edit_key
{
constexpr int Escape = 27;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46; // deletes the selected item (KeyItemCommand); the machine only keeps the view
} // namespace edit_key

// Picking in the active viewport; regions are w x h window pixels centred on (x, y), y from the
// bottom edge.
class EditPicker
{
  public:
    virtual ~EditPicker() = default;
    // The placed item under the region among the items of the type filter ("" all, else a list of
    // OBJ_TYPE names separated by blanks); null when none. Empties the selection first.
    virtual SolarObject* PickObject(double x, double y, double w, double h, const std::wstring& filter) = 0;
    // The nearest connection point under the region (a joined pair counts once), leaving out the
    // points of excluded and of accessories and dimension lines; null when none.
    virtual Connection* PickConnection(double x, double y, double w, double h, const Object* excluded) = 0;
    // The index of the control point of the first selected flexible pipe under the region; -1.
    virtual int PickNode(double x, double y, double w, double h) = 0;
};

// The camera and window services the modes use.
class EditCamera
{
  public:
    virtual ~EditCamera() = default;
    virtual bool SetActiveViewport(double x, double y) = 0;
    virtual int ActiveViewport() const = 0;
    // The world point under (x, y) in the active viewport; false without one.
    virtual bool UnprojectPoint(Vec3& out, double x, double y) = 0;
    virtual void Pan(double dx, double dy) = 0;
    virtual void Zoom(double step, bool immediate) = 0;
    // Zoom of the orthographic viewports (for the wheel steps).
    virtual double OrthoZoom() const = 0;
    // Turns the perspective viewport about the vertical axis through the origin by angle radians.
    virtual void OrbitVertical(double angle) = 0;
    // Orbit of the perspective viewport as the pan-and-zoom mode does it.
    virtual void OrbitPerspective(double dyaw, double dpitch) = 0;
    // Zooms to the items inside the window rectangle between a and b.
    virtual void ZoomWindow(const double a[2], const double b[2]) = 0;
    virtual void PushView() = 0;
    virtual void Invalidate() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // The active viewport's view matrix and its inverse.
    virtual bool ActiveViewportMatrices(QuotaViewport& out) = 0;
};

// Pointer state of one event: positions in window pixels with y from the bottom edge.
struct PointerState {
    double point[2] = {0, 0};
    double delta[2] = {0, 0};
    double leftDown[2] = {0, 0};
    double leftUp[2] = {0, 0};
    double rightDown[2] = {0, 0};
    double rightUp[2] = {0, 0};
    bool leftHeld = false;
    bool rightHeld = false;
    bool keyX = false, keyY = false, keyZ = false; // axis keys held (rotate mode)
};

// The catalogue query of the dimension-line item.
extern const wchar_t* const kDimensionQuery;

// What the status bar says of a selected item: its name in the program's language (NAME.ENG in
// English when the item has one) with its number, "Elemento 5" for an item without a name.
std::wstring ItemStatusText(const SolarObject& item);

class DesignInteraction
{
  public:
    DesignInteraction(SolarDoc& document, EditPicker& picker, EditCamera& camera);

    int mouseMode = 1;
    int previousMode = 1;
    bool dragged = false;
    bool showAllConnections = false;
    bool captured = false;
    SolarObject* movedObject = nullptr;
    Vec3 moveStart;
    int pickedNode = -1;
    Connection* firstConnection = nullptr;
    SolarObject* placingDimension = nullptr;
    SolarObject* rotatedObject = nullptr;

    // Hooks of the window layer (each may be empty).
    std::function<void(int x, int y)> onDrop;                             // the catalogue tree's drop
    std::function<void(SolarObject*, Connection*)> onMovedOntoConnection; // the placement list
    std::function<void(SolarObject*)> onOpenWizard;                       // double click on an item
    std::function<void()> onContextMenu;                                  // right click without drag
    std::function<void(const std::wstring&)> onStatus;                    // status-bar text

    // Handles one mouse event in the current mode (modes above 15 do nothing).
    void OnMouseEvent(int code, const PointerState& p);
    // Escape cancels the current mode, page and arrow keys zoom and pan. Every key press that is
    // not an auto-repeat stores one history entry (a held key does not flood the history).
    void OnKeyEvent(int key, bool autoRepeat, const PointerState& p);

    // Forgets every pointer to item (it is about to be deleted).
    void Forget(const SolarObject* item);
    // Ends a dimension placement (also on cancel).
    void EndDimension();

  private:
    void general(int code, const PointerState& p);
    bool infoPress(const PointerState& p, double size, const std::wstring& filter);
    void modeMove(int code, const PointerState& p);
    void modeRotate(int code, const PointerState& p);
    void modeEditPipe(int code, const PointerState& p);
    void modeDimension(int code, const PointerState& p);
    void status(const std::wstring& text);

    SolarDoc& m_doc;
    EditPicker& m_picker;
    EditCamera& m_camera;
};
