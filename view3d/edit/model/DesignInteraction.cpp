/*
 * Turns numbered mouse and key events into view changes and edits of the design. OnMouseEvent acts
 * on the current mode, either in place or through the handlers for moving, turning, pipe editing
 * and dimensioning; what a mode leaves alone falls through to the common handler for wheel, double
 * click and button release. Picks change the document's selection, which later events of the same
 * gesture read back, so a press has to come before its moves and its release. Drags of the camera
 * set a shared flag that the next release turns into one stored view. Pointers to items and
 * connection points are kept between events, so Forget has to run while a doomed item still
 * exists.
 */
#include "view3d/edit/model/DesignInteraction.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/SettingKeys.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/Item.h"
#include "core/texts/Item_24682.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "view3d/model/ViewController.h"

#include <cmath>

// The two conditions stand in different rows of the same table, one row per variable, so a single
// WHERE could not test both; INTERSECT keeps the ids found by both halves.
const wchar_t* const kDimensionQuery =
    L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='QUOTE' INTERSECT SELECT "
    L"DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='QUOTE'";

std::wstring ItemStatusText(const SolarObject& item)
{
    // An item just dropped holds its catalogue object's record until its own set is read.
    const Vars& v = item.varsDbObj.IsEmpty() && item.object ? item.object->vars : item.varsDbObj;
    // The translated name comes first, for example NAME.ENG. A translation that is present but
    // empty counts as missing and falls back to the plain name, so an unfilled field does not
    // blank the status text.
    int at = v.IndexOf(L"NAME." + ToUpper(LanguageCode()));
    if (at < 0 || v.values[static_cast<size_t>(at)].empty())
        at = v.IndexOf(keys::kName);
    const std::wstring name = at >= 0 ? v.values[static_cast<size_t>(at)] : std::wstring();
    const std::wstring number = std::to_wstring(item.id);
    // Each text gets its own argument list: the nameless one receives the number alone, the other
    // the name first and then the number.
    if (name.empty())
        return FormatLanguageText(GetLanguageString(txt::Item_24682), {number});
    return FormatLanguageText(GetLanguageString(txt::Item), {name, number});
}

namespace
{
using namespace edit_event;

// Read from the configuration at every call and not cached here, so a changed speed or grid takes
// effect with the next event.
float Setting(const wchar_t* key, float defaultValue)
{
    return ConfigVars().GetFloat(key, defaultValue);
}

Object* DesignObject(SolarObject* item)
{
    return item ? item->object : nullptr;
}

// The modes work on one item, so with several selected the front one counts.
SolarObject* FirstSelected(SolarDoc& doc)
{
    return doc.selectedItems.empty() ? nullptr : doc.selectedItems.front();
}

// Compares whole type names, not parts of them. A null object belongs to no type, which spares the
// callers a check of their own.
bool TypeIn(Object* o, std::initializer_list<const wchar_t*> types)
{
    if (!o)
        return false;
    const std::wstring t = o->ObjType();
    for (const wchar_t* name : types)
        if (t == name)
            return true;
    return false;
}

// Yields a pipe only when the geometry kind and the real class agree; an empty selection, an item
// without an object or another kind gives null. It is asked again at each event because the
// selection may have changed in between.
Flessibile* SelectedPipe(SolarDoc& doc)
{
    Object* o = DesignObject(FirstSelected(doc));
    if (!o || o->geometryKind != kGeometryFlexible)
        return nullptr;
    return dynamic_cast<Flessibile*>(o);
}
} // namespace

DesignInteraction::DesignInteraction(SolarDoc& document, EditPicker& picker, EditCamera& camera)
    : m_doc(document), m_picker(picker), m_camera(camera)
{
}

void DesignInteraction::status(const std::wstring& text)
{
    if (onStatus)
        onStatus(text);
}

void DesignInteraction::Forget(const SolarObject* item)
{
    if (movedObject == item)
        movedObject = nullptr;
    if (rotatedObject == item)
        rotatedObject = nullptr;
    if (placingDimension == item)
        placingDimension = nullptr;
    // The first point of a dimension belongs to an object, not to the item directly, so it is
    // matched through its owner. This reads item->object, which is why the item must still be
    // alive here.
    if (firstConnection && item && firstConnection->owner == item->object)
        firstConnection = nullptr;
}

void DesignInteraction::general(int code, const PointerState& p)
{
    switch (code) {
    case LeftUp:
    case RightUp:
        // A whole drag becomes one history entry, stored at the release and not at each move.
        // Testing the flag first also keeps a right-button drag from opening the context menu when
        // it ends.
        if (dragged) {
            m_camera.PushView();
            dragged = false;
            m_camera.Invalidate();
        } else if (code == RightUp) {
            // A click, not a drag: whole-pixel moves below 2 on each axis.
            const long dx = static_cast<long>(p.rightUp[0]) - static_cast<long>(p.rightDown[0]);
            const long dy = static_cast<long>(p.rightUp[1]) - static_cast<long>(p.rightDown[1]);
            if (dx * dx < 4 && dy * dy < 4 && onContextMenu)
                onContextMenu();
        }
        break;
    case LeftDown:
    case RightDown:
        m_camera.SetActiveViewport(p.point[0], p.point[1]);
        break;
    case WheelForward:
    case WheelBack: {
        // The viewport under the pointer becomes the active one and is zoomed.
        m_camera.SetActiveViewport(p.point[0], p.point[1]);
        const bool perspective = m_camera.ActiveViewport() == 3;
        const double wheel = PositiveSetting(keys::kSpeedWheel, 0.5f);
        // In the perspective viewport a notch has the fixed size from the settings. Elsewhere it
        // grows with the present zoom: at a zoom of 2 a notch forward passes 1.0 and a notch back
        // -0.5.
        double step = 0;
        if (code == WheelForward)
            step = perspective ? wheel : 0.5 * m_camera.OrthoZoom();
        else
            step = perspective ? -wheel : -0.25 * m_camera.OrthoZoom();
        m_camera.Zoom(step, false);
        m_camera.PushView();
        break;
    }
    case LeftDouble: {
        // The pick empties the selection first, so a double click on an empty place leaves nothing
        // selected and opens nothing.
        SolarObject* item = m_picker.PickObject(p.point[0], p.point[1], 5, 5, L"");
        if (item && onOpenWizard)
            onOpenWizard(item);
        break;
    }
    default:
        break;
    }
}

// Selects the item under the pointer and names it in the status bar, or clears the selection.
// False can mean an empty place or a press that was turned away, so the mode handlers look at the
// selection afterwards and ignore the result.
bool DesignInteraction::infoPress(const PointerState& p, double size, const std::wstring& filter)
{
    m_camera.SetActiveViewport(p.point[0], p.point[1]);
    // While a placement is being chosen the information press picks nothing.
    if (filter.empty() && m_doc.state == 2)
        return false;
    // With a type filter this is reached in state 2 as well; only the unfiltered press is held
    // back above.
    SolarObject* item = m_picker.PickObject(p.point[0], p.point[1], size, size, filter);
    if (item) {
        SolarDoc::SelectObject(&m_doc, item);
        status(ItemStatusText(*item));
        return true;
    }
    m_doc.ClearSelection();
    status(L"Ready");
    return false;
}

void DesignInteraction::OnMouseEvent(int code, const PointerState& p)
{
    const bool down = code == LeftDown || code == RightDown;
    const bool leftMove = code == Move && p.leftHeld;
    switch (mouseMode) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // Modes 1 to 5 select on a press of either button and differ only in what they may pick:
        // mode 5 takes connection points, the others items.
        if (down) {
            if (mouseMode == 5) {
                m_camera.SetActiveViewport(p.point[0], p.point[1]);
                Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 3, 3, nullptr);
                if (c)
                    m_doc.SelectConnection(c);
                else
                    m_doc.ClearSelection();
                m_camera.Invalidate();
            } else {
                // The filter lists type names separated by blanks, so mode 2 accepts two types.
                // Mode 1 has no filter and a 5-pixel region, the filtered modes use 3 pixels.
                const std::wstring filter = mouseMode == 2   ? L"STANDARD FLEXIBLE"
                                            : mouseMode == 3 ? L"ACCESSORY"
                                            : mouseMode == 4 ? L"QUOTE"
                                                             : L"";
                infoPress(p, mouseMode == 1 ? 5 : 3, filter);
            }
            return;
        }
        // The selection modes pan only while something is selected. Otherwise the move goes on to
        // the common handler, which ignores it.
        if (leftMove && (!m_doc.selectedItems.empty() || !m_doc.selectedConnections.empty())) {
            dragged = true;
            m_camera.Pan(p.delta[0], p.delta[1]);
            return;
        }
        break;
    case 6:
        if (leftMove) {
            dragged = true;
            // Vertical movement sets the step. The default of 0 means that a configuration without
            // this speed gives a zoom step of 0.
            m_camera.Zoom(Setting(keys::kSpeedZoom, 0) * p.delta[1], true);
            return;
        }
        break;
    case 7:
        // The zoom happens at the release, from the corners recorded at press and release; moves
        // only repaint. The return skips the common handler, so no view is stored from here.
        if (code == LeftUp) {
            m_camera.ZoomWindow(p.leftDown, p.leftUp);
            return;
        }
        if (leftMove) {
            m_camera.Invalidate();
            return;
        }
        break;
    case 8:
        if (leftMove) {
            // The result is an angle in radians: a speed of 0.1 and a move of 8 pixels give 0.1 *
            // 3 * 8 * 0.0625 = 0.15.
            m_camera.OrbitVertical(Setting(keys::kSpeedMovimento, 0) * 3 * p.delta[0] * 0.0625);
            dragged = true;
            m_camera.Invalidate();
            return;
        }
        break;
    case 9:
        if (leftMove) {
            dragged = true;
            m_camera.Pan(p.delta[0], p.delta[1]);
            return;
        }
        break;
    case 10:
        if (leftMove) {
            // A left drag orbits only in viewport 3, the perspective one; the other viewports pan
            // instead. The right button zooms in all of them, and since it sets the drag flag its
            // release opens no context menu.
            if (m_camera.ActiveViewport() == 3) {
                const double s = Setting(keys::kSpeedMovimento, 0);
                m_camera.OrbitPerspective(3 * s * p.delta[0], 3 * s * p.delta[1]);
            } else {
                m_camera.Pan(p.delta[0], p.delta[1]);
            }
            dragged = true;
            return;
        }
        if (code == Move && p.rightHeld) {
            m_camera.Zoom(Setting(keys::kSpeedZoom, 0) * p.delta[1], true);
            dragged = true;
            return;
        }
        break;
    case 11:
        // While a catalogue item is dragged in, the connection point under the pointer is selected
        // at each move, which shows where the drop would attach. Leaving the point clears the
        // selection again.
        if (code == Move && (p.leftHeld || p.rightHeld)) {
            m_camera.SetActiveViewport(p.point[0], p.point[1]);
            Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 5, 5, nullptr);
            if (c)
                m_doc.SelectConnection(c);
            else
                m_doc.ClearSelection();
            m_camera.Invalidate();
            return;
        }
        if (code == LeftUp) {
            if (captured) {
                m_camera.ReleaseMouse();
                captured = false;
            }
            const int x = static_cast<int>(p.point[0]);
            const int y = static_cast<int>(p.point[1]);
            // The mode to return to is read before the hook runs, so whatever the drop does to
            // previousMode or mouseMode, the mode in force before the drag comes back.
            const int back = previousMode;
            if (onDrop)
                onDrop(x, y);
            mouseMode = back;
            return;
        }
        if (code == Cancel) {
            // A drag given up: the view lets the mouse go and the sub-project leaves its dragging
            // state (else its mode commands would stay blocked).
            mouseMode = previousMode;
            if (captured) {
                m_camera.ReleaseMouse();
                captured = false;
            }
            // Only state 1 is reset; any other state belongs to a different operation and is left
            // as it is.
            if (m_doc.state == 1)
                m_doc.state = 0;
        }
        break;
    case 12:
        modeMove(code, p);
        return;
    case 13:
        modeRotate(code, p);
        return;
    case 14:
        modeEditPipe(code, p);
        return;
    case 15:
        modeDimension(code, p);
        return;
    default:
        // Mode 0 has no case of its own but still gets the common wheel, double-click and release
        // handling. Numbers outside 0 to 15 are dropped altogether.
        if (mouseMode > 15 || mouseMode < 0)
            return;
        break;
    }
    general(code, p);
}

// A press picks the item and notes where it stands, moves place it relative to that start, and the
// release reports a connection point it was dropped on. Items without a design object are selected
// but not moved.
void DesignInteraction::modeMove(int code, const PointerState& p)
{
    if (code == LeftDown) {
        movedObject = nullptr;
        infoPress(p, 5, L"");
        SolarObject* item = FirstSelected(m_doc);
        if (!item || !item->object) {
            general(code, p);
            return;
        }
        movedObject = item;
        // Recorded once per gesture. Each move is worked out from this start and not from the last
        // position, so snapping and rounding do not add up along the drag.
        moveStart = FramePosition(item->object->world);
        m_camera.Invalidate();
        return;
    }
    if (code == Move && p.leftHeld && movedObject) {
        m_camera.SetActiveViewport(p.point[0], p.point[1]);
        Object* o = movedObject->object;
        if (!TypeIn(o, {L"STANDARD", L"FLEXIBLE"})) {
            general(code, p);
            return;
        }
        // The point under the cursor is offered as a target; the item's own points are not.
        Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 5, 5, o);
        // From here on the selection shows the target point and no longer the item being moved,
        // which is why the item is remembered in movedObject.
        m_doc.ClearSelection();
        if (c)
            m_doc.SelectConnection(c);
        Vec3 now = moveStart, start = moveStart;
        if (!m_camera.UnprojectPoint(now, p.point[0], p.point[1]) ||
            !m_camera.UnprojectPoint(start, p.leftDown[0], p.leftDown[1]))
            return;
        // Adding the pointer's displacement keeps the place where the item was gripped. With the
        // item at x 2.0, the press at 2.3 and the pointer now at 2.8, the target is 2.5 and not
        // 2.8.
        Vec3 target = moveStart + (now - start);
        // The target is snapped, not the displacement, so an item that started off the grid is
        // also aligned by the move.
        SnapToGrid(Setting(keys::kGridSnap, 0), target);
        o->SetPosition(static_cast<float>(target.x), static_cast<float>(target.y), static_cast<float>(target.z));
        m_doc.MarkDesignChanged();
        m_camera.Invalidate();
        return;
    }
    if (code == LeftUp) {
        // QUOTE is accepted here although the drag above leaves such items in place. Nothing is
        // joined at this point: the hook receives the item and the point and decides.
        if (movedObject && TypeIn(movedObject->object, {L"STANDARD", L"FLEXIBLE", L"QUOTE"})) {
            Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 3, 3, movedObject->object);
            if (c && onMovedOntoConnection)
                onMovedOntoConnection(movedObject, c);
        }
        m_camera.Invalidate();
        general(code, p);
        return;
    }
    if (code == Cancel) {
        movedObject = nullptr;
        showAllConnections = false;
    }
    general(code, p);
}

// A press of either button chooses the item, then moves with the left button held turn it. The
// axis comes from the keys held at each move, so it can change during one drag.
void DesignInteraction::modeRotate(int code, const PointerState& p)
{
    if (code == LeftDown || code == RightDown) {
        rotatedObject = nullptr;
        infoPress(p, 5, L"");
        rotatedObject = FirstSelected(m_doc);
        return;
    }
    if (code == Move) {
        if (!p.leftHeld)
            return;
        if (!rotatedObject || !rotatedObject->object) {
            general(code, p);
            return;
        }
        const float a = Setting(L"speedRotazione", 0) * static_cast<float>(p.delta[0]);
        // Only angles whose whole part is a multiple of ten go through: 0.6, 10.4 and -20 do, 3
        // and 15 are dropped. A zero angle would change nothing but still mark the document.
        if (a == 0 || static_cast<long>(a) % 10 != 0)
            return;
        Object* o = rotatedObject->object;
        // In a flat project Y means a half turn whatever the pointer's distance, and everything
        // else turns about Z. In 3-D the held key names the axis, and without a key the turn goes
        // through FindRootConnection, as in the item menu.
        const bool flat = m_doc.is2d != 0;
        if (p.keyX && !flat)
            o->Rotate(a, 1, 0, 0, 1);
        else if (p.keyY && !flat)
            o->Rotate(a, 0, 1, 0, 1);
        else if (p.keyY && flat)
            o->Rotate(180, 0, 1, 0, 0);
        else if (!p.keyZ && !flat)
            o->FindRootConnection(a, 1);
        else
            o->Rotate(a, 0, 0, 1, flat ? 0 : 1);
        o->Update();
        m_doc.scene.Refresh();
        m_doc.Refresh();
        m_doc.MarkDesignChanged();
        m_camera.Invalidate();
        return;
    }
    if (code == Cancel)
        rotatedObject = nullptr;
    general(code, p);
}

void DesignInteraction::modeEditPipe(int code, const PointerState& p)
{
    if (code == LeftDown) {
        // An already selected pipe is kept, so that a press on one of its nodes grabs the node and
        // does not pick afresh. PickNode works on the selected pipe, so one has to be selected
        // before it is called.
        if (!SelectedPipe(m_doc))
            infoPress(p, 5, L"");
        if (!SelectedPipe(m_doc)) {
            general(code, p);
            return;
        }
        pickedNode = m_picker.PickNode(p.point[0], p.point[1], 11, 11);
        m_camera.Invalidate();
        return;
    }
    Flessibile* pipe = SelectedPipe(m_doc);
    const int n = pipe ? static_cast<int>(pipe->points.size()) : 0;
    // The index is checked against the present number of points because the pipe is looked up anew
    // at each event and need not be the one that was pressed. An index of -1, from a press beside
    // the nodes, fails here too.
    if (code == Move && p.leftHeld && pipe && pickedNode >= 0 && pickedNode < n) {
        // Only the first and last node can be joined to something, so the possible targets are
        // shown for these alone.
        if (pickedNode == 0 || pickedNode == n - 1)
            showAllConnections = true;
        // Points are kept in the pipe's own frame, while the pointer and the grid work in world
        // coordinates. The node is therefore taken to the world, moved and snapped there, and
        // brought back through the inverse matrix.
        Vec3 w = TransformPoint(pipe->world, pipe->points[pickedNode]);
        if (!m_camera.UnprojectPoint(w, p.point[0], p.point[1]))
            return;
        SnapToGrid(Setting(keys::kGridSnap, 0), w);
        Flessibile::MovePoint(pipe, pickedNode, TransformPoint(pipe->inverseWorld, w));
        m_doc.UpdateScene();
        m_doc.MarkDesignChanged();
        m_camera.Invalidate();
        return;
    }
    // Connection 0 belongs to the first point and connection 1 to the last, hence the need for
    // two. An inner node leaves end null and is simply dropped where it is.
    if (code == LeftUp && pipe && pickedNode >= 0 && pipe->connections.size() >= 2) {
        Connection* end = nullptr;
        if (pickedNode == 0)
            end = &pipe->connections[0];
        else if (pickedNode == n - 1)
            end = &pipe->connections[1];
        if (end && !end->joint) {
            Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 5, 5, pipe);
            // Both ends must be free and the target must belong to another object, so a joint
            // already made is not replaced and a pipe is not joined to itself.
            if (c && !c->joint && c->owner && c->owner != pipe) {
                Connection::Connect(end, c);
                m_doc.MarkDesignChanged();
            }
        }
        showAllConnections = false;
        m_doc.UpdateScene();
        m_camera.Invalidate();
        general(code, p);
        return;
    }
    if (code == Cancel) {
        pickedNode = -1;
        showAllConnections = false;
    }
    general(code, p);
}

// Serves for finishing as well as giving up: it resets the placement state and deletes nothing, so
// a line already added stays in the document.
void DesignInteraction::EndDimension()
{
    m_doc.state = 0;
    m_doc.ClearSelection();
    mouseMode = previousMode;
    if (captured) {
        m_camera.ReleaseMouse();
        captured = false;
    }
    placingDimension = nullptr;
    firstConnection = nullptr;
    m_camera.Invalidate();
}

// A dimension takes three presses: the first measured point, the second, which creates the line,
// and a last one that fixes its place. In between the line follows the pointer without a button
// held.
void DesignInteraction::modeDimension(int code, const PointerState& p)
{
    if (code == LeftDown) {
        if (placingDimension) {
            EndDimension();
            return;
        }
        m_camera.SetActiveViewport(p.point[0], p.point[1]);
        Connection* c = m_picker.PickConnection(p.point[0], p.point[1], 5, 5, nullptr);
        // A press beside any point, or on the first point again, ends the mode.
        if (!c || c == firstConnection) {
            EndDimension();
            return;
        }
        if (!firstConnection) {
            firstConnection = c;
            m_doc.SelectConnection(c);
            m_camera.Invalidate();
            return;
        }
        Connection* first = firstConnection;
        // Cleared before the item is created, so that after one of the early returns below the
        // next press starts again with a first point.
        firstConnection = nullptr;
        SolarObject* item = m_doc.AddSolarObject(kDimensionQuery, L"");
        if (!item || !item->object || item->object->ObjType() != L"QUOTE")
            return;
        Quota* q = dynamic_cast<Quota*>(item->object);
        if (!q || q->connections.size() < 2 || !first->owner || !c->owner)
            return;
        placingDimension = item;
        // The line keeps the matrices of the viewport in which the second point was pressed, made
        // active a few lines above.
        m_camera.ActiveViewportMatrices(q->viewport);
        Connection* ends[2] = {first, c};
        for (int k = 0; k < 2; ++k) {
            // The line is joined to a copy made on the measured object, not to the measured point,
            // whose own joint stays untouched. A point with id 3 is passed as 2.
            Connection* copy = ends[k]->owner->AddAccessoryConnection(ends[k]->id - 1);
            if (!copy)
                continue;
            Connection::Connect(&q->connections[k], copy);
            q->Update();
        }
        // The flag records the capture so that EndDimension releases the mouse only when it was
        // taken.
        m_camera.CaptureMouse();
        captured = true;
        m_camera.Invalidate();
        return;
    }
    if (code == Move && placingDimension && placingDimension->object) {
        Vec3 w(0, 0, 0);
        if (m_camera.UnprojectPoint(w, p.point[0], p.point[1])) {
            if (Quota* q = dynamic_cast<Quota*>(placingDimension->object))
                q->SnapPoint(static_cast<float>(w.x), static_cast<float>(w.y), static_cast<float>(w.z));
            m_camera.Invalidate();
        }
        return;
    }
    // The release after each press must not reach the common handler, as the presses alone drive
    // this mode. Wheel events still pass, so the view can be zoomed during a placement.
    if (code == LeftUp)
        return;
    if (code == Cancel)
        EndDimension();
    general(code, p);
}

void DesignInteraction::OnKeyEvent(int key, bool autoRepeat, const PointerState& p)
{
    switch (key) {
    case edit_key::Escape:
        // Sent through the mouse path so that the current mode runs its own clean-up.
        OnMouseEvent(Cancel, p);
        break;
    case edit_key::PageUp:
        m_camera.Zoom(0.5, false);
        break;
    case edit_key::PageDown:
        m_camera.Zoom(-0.5, false);
        break;
    case edit_key::Left:
        // The signs are those of a drag the opposite way: the left arrow pans like pulling the
        // drawing 10 units to the right.
        m_camera.Pan(10, 0);
        break;
    case edit_key::Up:
        m_camera.Pan(0, -10);
        break;
    case edit_key::Right:
        m_camera.Pan(-10, 0);
        break;
    case edit_key::Down:
        m_camera.Pan(0, 10);
        break;
    default:
        break;
    }
    // This also applies to Escape and to keys without a case above.
    if (!autoRepeat)
        m_camera.PushView();
}
