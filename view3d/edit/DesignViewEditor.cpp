#include "view3d/edit/DesignViewEditor.h"

#include "core/FilePaths.h"
#include "core/ItemKeys.h"
#include "core/texts/Error.h"
#include "core/texts/InvalidValues.h"
#include "core/texts/Tovra3D.h"
#include "ui/frame/PopUpPrompt.h"

#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Vars.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/Quota.h"
#include "document/objects/SolarObject.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "view3d/SolarGlView.h"
#include "view3d/edit/model/ItemCommands.h"
#include "view3d/gl/ObjectDrawing.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <cmath>
#include <filesystem>
#include <utility>

namespace
{
// A solid box of half size h around p for the selection passes (immediate mode: the stock display
// lists are not used while picking).
void PickBox(const Vec3& p, double h)
{
    const double x0 = p.x - h, x1 = p.x + h, y0 = p.y - h, y1 = p.y + h, z0 = p.z - h, z1 = p.z + h;
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, z1), glVertex3d(x1, y0, z1), glVertex3d(x1, y1, z1), glVertex3d(x0, y1, z1);
    glVertex3d(x0, y0, z0), glVertex3d(x0, y1, z0), glVertex3d(x1, y1, z0), glVertex3d(x1, y0, z0);
    glVertex3d(x0, y0, z0), glVertex3d(x0, y0, z1), glVertex3d(x0, y1, z1), glVertex3d(x0, y1, z0);
    glVertex3d(x1, y0, z0), glVertex3d(x1, y1, z0), glVertex3d(x1, y1, z1), glVertex3d(x1, y0, z1);
    glVertex3d(x0, y0, z0), glVertex3d(x1, y0, z0), glVertex3d(x1, y0, z1), glVertex3d(x0, y0, z1);
    glVertex3d(x0, y1, z0), glVertex3d(x0, y1, z1), glVertex3d(x1, y1, z1), glVertex3d(x1, y1, z0);
    glEnd();
}

// The marker of a connection point as the picking passes see it.
void PickConnectionMarker(Connection& c)
{
    PickBox(FramePosition(c.world), c.MarkerSize());
}

Vec3 GrowBy(const Vec3& v, double d)
{
    return Vec3(v.x + d, v.y + d, v.z + d);
}

// Starts picking in the active viewport, within the region x, y, w, h of the window.
GlSelectBuffer& beginPick(SolarGlView& view, double x, double y, double w, double h)
{
    ViewController& c = view.controller;
    GlSelectBuffer& s = view.selection;
    GlBeginSelect(s);
    c.drawingIndex = c.activeIndex;
    const GlViewport& v = c.viewports[c.activeIndex];
    const double region[4] = {x, y, w, h};
    view.ApplyViewport(v, region);
    glLoadMatrixd(&v.view.m[0][0]);
    return s;
}

} // namespace

DesignViewEditor::DesignViewEditor(SolarGlView& v)
    : view(v), document(*v.document), machine(*v.document, *this, *this), placement(*v.document),
      drag(*v.document, machine, placement)
{
    machine.onStatus = [](const std::wstring& text) { SetStatusProgress(0, text, 0); };
    machine.onContextMenu = [this] { ShowContextMenu(); };
    machine.onOpenWizard = [this](SolarObject* item) {
        if (openWizard)
            openWizard(item);
        else if (item)
            item->ShowCalcWizard();
    };
    machine.onDrop = [this](int x, int y) { drag.Drop(x, y, *this, *this); };
    machine.onMovedOntoConnection = [this](SolarObject* item, Connection* c) {
        placement.SetMoved(item, c);
        placement.FillLists();
    };
    drag.onStatus = [](const std::wstring& text) { SetStatusProgress(0, text, 0); };
    drag.onRefused = [](const std::wstring& why) {
        if (!why.empty())
            SetStatusProgress(0, why, 0);
    };
    drag.onLoadErrors = [](const std::wstring& lines) {
        Ui().MessageBox(LoadErrorSummary(lines), GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
    };
    placement.fitView = [this](SolarObject*) { view.Refresh(false); };
    view.mouseHook = [this](int code) { return onMouse(code); };
    view.keyHook = [this](int key) { return onKey(key); };
    view.Bind(wxEVT_KEY_UP, &DesignViewEditor::onKeyUp, this);
}

DesignViewEditor::~DesignViewEditor()
{
    view.Unbind(wxEVT_KEY_UP, &DesignViewEditor::onKeyUp, this);
    view.mouseHook = nullptr;
    view.keyHook = nullptr;
    dragImage.End();
    if (view.HasCapture())
        view.ReleaseMouse();
}

PointerState DesignViewEditor::pointer() const
{
    PointerState p;
    for (int i = 0; i < 2; ++i) {
        p.point[i] = view.point[i];
        p.delta[i] = view.delta[i];
        p.leftDown[i] = view.leftDown[i];
        p.leftUp[i] = view.leftUp[i];
        p.rightDown[i] = view.rightDown[i];
        p.rightUp[i] = view.rightUp[i];
    }
    p.leftHeld = view.leftHeld;
    p.rightHeld = view.rightHeld;
    p.keyX = wxGetKeyState(static_cast<wxKeyCode>('X'));
    p.keyY = wxGetKeyState(static_cast<wxKeyCode>('Y'));
    p.keyZ = wxGetKeyState(static_cast<wxKeyCode>('Z'));
    return p;
}

void DesignViewEditor::syncIn()
{
    machine.mouseMode = view.mouseMode;
    machine.previousMode = view.previousMode;
    machine.dragged = view.dragged;
    machine.showAllConnections = view.showAllConnections;
}

void DesignViewEditor::syncOut()
{
    view.mouseMode = machine.mouseMode;
    view.previousMode = machine.previousMode;
    view.dragged = machine.dragged;
    view.showAllConnections = machine.showAllConnections;
}

bool DesignViewEditor::onMouse(int code)
{
    syncIn();
    machine.OnMouseEvent(code, pointer());
    syncOut();
    followDrag();
    return true;
}

bool DesignViewEditor::onKey(int key)
{
    // The keys the machine acts on, as its own codes.
    static constexpr std::pair<int, int> kMachineKeys[] = {
        {WXK_ESCAPE, edit_key::Escape}, {WXK_PAGEUP, edit_key::PageUp}, {WXK_PAGEDOWN, edit_key::PageDown},
        {WXK_LEFT, edit_key::Left},     {WXK_UP, edit_key::Up},         {WXK_RIGHT, edit_key::Right},
        {WXK_DOWN, edit_key::Down},     {WXK_DELETE, edit_key::Delete}, {WXK_NUMPAD_DELETE, edit_key::Delete}};
    // Other keys only store a history entry: keep them off the codes the machine acts on.
    int code = (key >= edit_key::Escape && key <= edit_key::Down) || key == edit_key::Delete ? 0 : key;
    for (const auto& [wxKey, machineKey] : kMachineKeys)
        if (key == wxKey)
            code = machineKey;
    // The Delete key deletes the selected item as the context menu's Delete does.
    if (const int command = KeyItemCommand(document, code))
        RunCommand(command);
    // A key held down repeats without a key-up between: one history entry for the whole press.
    const bool repeat = key == m_lastKey;
    m_lastKey = key;
    syncIn();
    machine.OnKeyEvent(code, repeat, pointer());
    syncOut();
    followDrag();
    return true;
}

void DesignViewEditor::onKeyUp(wxKeyEvent& e)
{
    m_lastKey = 0;
    e.Skip();
}

bool DesignViewEditor::BeginDrag(const std::wstring& table, int id, const wxBitmap& icon)
{
    syncIn();
    const bool started = drag.Begin(table, id, *this);
    syncOut();
    if (started)
        dragImage.Begin(&view, icon, wxGetMousePosition());
    view.Refresh(false);
    return started;
}

void DesignViewEditor::followDrag()
{
    if (machine.mouseMode != 11) {
        dragImage.End();
        return;
    }
    // The view's point counts from its bottom edge.
    const wxPoint at(static_cast<int>(view.point[0]), view.controller.height - static_cast<int>(view.point[1]));
    dragImage.Move(view.ClientToScreen(at));
}

// ---------------------------------------------------------------- picking

SolarObject* DesignViewEditor::PickObject(double x, double y, double w, double h, const std::wstring&)
{
    // The view filters by its mouse mode, which is the machine's.
    view.mouseMode = machine.mouseMode;
    return view.PickObject(x, y, w, h);
}

Connection* DesignViewEditor::PickConnection(double x, double y, double w, double h, const Object* excluded)
{
    ViewController& c = view.controller;
    if (c.activeIndex < 0 || document.items.empty() || !view.MakeCurrent())
        return nullptr;
    GlSelectBuffer& s = beginPick(view, x, y, w, h);
    ++document.scene.version;
    document.scene.passCounter = 1;
    std::vector<Connection*> named;
    for (SolarObject* item : document.items) {
        Object* o = item ? item->object : nullptr;
        if (!o || o == excluded)
            continue;
        const std::wstring type = o->ObjType();
        if (type == L"ACCESSORY" || type == L"QUOTE")
            continue;
        for (Connection& point : o->connections) {
            if (point.stamp == document.scene.version)
                continue;
            point.stamp = document.scene.version;
            named.push_back(&point);
            glLoadName(static_cast<GLuint>(named.size()));
            PickConnectionMarker(point);
            if (Connection* partner = point.GetPartner())
                partner->stamp = document.scene.version;
        }
    }
    GlEndSelect(s);
    view.MakeCurrent();
    if (s.names.empty() || s.names.front() == 0 || s.names.front() > named.size())
        return nullptr;
    return named[s.names.front() - 1];
}

int DesignViewEditor::PickNode(double x, double y, double w, double h)
{
    ViewController& c = view.controller;
    if (c.activeIndex < 0 || document.selectedItems.empty() || !document.selectedItems.front())
        return -1;
    auto* pipe = dynamic_cast<Flessibile*>(document.selectedItems.front()->object);
    if (!pipe || pipe->connections.size() < 2 || !view.MakeCurrent())
        return -1;
    GlSelectBuffer& s = beginPick(view, x, y, w, h);
    const int n = static_cast<int>(pipe->points.size());
    const bool bothJoined = pipe->connections[0].joint && pipe->connections[1].joint;
    int from = 1, to = n - 2;
    if (bothJoined) {
        from = 2;
        to = n - 3;
    } else {
        if (!pipe->connections[0].joint) {
            glLoadName(0);
            PickConnectionMarker(pipe->connections[0]);
        }
        if (!pipe->connections[1].joint) {
            glLoadName(static_cast<GLuint>(n - 1));
            PickConnectionMarker(pipe->connections[1]);
        }
    }
    for (int i = from; i <= to; ++i) {
        glLoadName(static_cast<GLuint>(i));
        PickBox(TransformPoint(pipe->world, pipe->points[static_cast<size_t>(i)]), pipe->outerDiameter * 0.001 * 0.5);
    }
    GlEndSelect(s);
    view.MakeCurrent();
    return s.names.empty() ? -1 : static_cast<int>(s.names.front());
}

// ---------------------------------------------------------------- camera

bool DesignViewEditor::SetActiveViewport(double x, double y)
{
    if (view.controller.ViewportAt(x, y) < 0)
        return false;
    view.SetActiveViewport(x, y);
    return true;
}

int DesignViewEditor::ActiveViewport() const
{
    return view.controller.activeIndex;
}

bool DesignViewEditor::UnprojectPoint(Vec3& out, double x, double y)
{
    return view.controller.UnprojectPoint(out, x, y);
}

void DesignViewEditor::Pan(double dx, double dy)
{
    view.Pan(dx, dy);
}

void DesignViewEditor::Zoom(double step, bool immediate)
{
    view.GlView::Zoom(step, immediate);
}

double DesignViewEditor::OrthoZoom() const
{
    return view.controller.viewports[0].zoom;
}

void DesignViewEditor::OrbitVertical(double a)
{
    GlViewport& p = view.controller.viewports[3];
    const Vec3 e = p.eye;
    const double len = Length(e);
    if (len <= 0)
        return;
    const Vec3 d = e * (1.0 / len);
    const double elevation = std::asin(std::clamp(d.y, -1.0, 1.0));
    const double ce = std::cos(elevation);
    if (std::fabs(ce) < 1e-9)
        return;
    const double azimuth = std::atan2(d.z / ce, d.x / ce) + a;
    p.SetEye(Vec3(len * ce * std::cos(azimuth), len * d.y, len * ce * std::sin(azimuth)));
    p.yaw += static_cast<float>(a * 180 / M_PI);
    p.SetRotation(p.pitch, p.yaw, 0);
    view.Refresh(false);
}

void DesignViewEditor::OrbitPerspective(double dyaw, double dpitch)
{
    view.controller.OrbitPerspective(dyaw, dpitch);
    view.Refresh(false);
}

void DesignViewEditor::ZoomWindow(const double a[2], const double b[2])
{
    ViewController& c = view.controller;
    if (c.activeIndex < 0 || !view.MakeCurrent()) {
        view.Refresh(false);
        return;
    }
    GlSelectBuffer& s = view.selection;
    GlBeginSelect(s);
    c.drawingIndex = c.activeIndex;
    const GlViewport& v = c.viewports[c.activeIndex];
    const double region[4] = {std::floor((a[0] + b[0]) / 2), std::floor((a[1] + b[1]) / 2),
                              std::max(1.0, std::fabs(a[0] - b[0])), std::max(1.0, std::fabs(a[1] - b[1]))};
    view.ApplyViewport(v, region);
    glLoadMatrixd(&v.view.m[0][0]);
    std::vector<Object*> named;
    for (SolarObject* item : document.items) {
        Object* o = item ? item->object : nullptr;
        if (!o || o->hidden)
            continue;
        named.push_back(o);
        glLoadName(static_cast<GLuint>(named.size()));
        DrawObjectShape(*o);
    }
    GlEndSelect(s);
    view.MakeCurrent();
    Vec3 mn(9999, 9999, 9999), mx(-9999, -9999, -9999);
    bool any = false;
    for (unsigned name : s.names)
        if (name >= 1 && name <= named.size() && named[name - 1]->model) {
            Object::GrowBounds(named[name - 1], mn, mx);
            any = true;
        }
    if (!any) {
        view.Refresh(false);
        return;
    }
    view.ZoomToBox(GrowBy(mn, -0.15), GrowBy(mx, 0.15), false);
}

void DesignViewEditor::PushView()
{
    view.PushView();
}

void DesignViewEditor::Invalidate()
{
    view.Refresh(false);
}

void DesignViewEditor::CaptureMouse()
{
    if (!view.HasCapture())
        view.CaptureMouse();
}

void DesignViewEditor::ReleaseMouse()
{
    if (view.HasCapture())
        view.ReleaseMouse();
}

bool DesignViewEditor::ActiveViewportMatrices(QuotaViewport& out)
{
    const int i = view.controller.activeIndex;
    if (i < 0)
        return false;
    out.view = view.controller.viewports[i].view;
    out.viewInverse = out.view.InverseRigid();
    return true;
}

// ---------------------------------------------------------------- context menu

void DesignViewEditor::ShowContextMenu()
{
    const int popup = ContextMenuPopup(document);
    if (popup < 0)
        return;
    SolarObject* r = document.selectedItems.empty() ? nullptr : document.selectedItems.front();
    const std::set<int> off = popup == 2 ? std::set<int>() : DisabledCommands(r, copySource);
    wxMenu menu;
    wxMenu* current = &menu;
    wxMenu* sub = nullptr;
    for (const MenuEntry& e : ContextMenuEntries(popup)) {
        if (e.id == -1) {
            sub = new wxMenu;
            menu.AppendSubMenu(sub, GetLanguageString(e.textId));
            current = sub;
        } else if (e.id == -2) {
            current = &menu;
        } else if (e.id == 0) {
            current->AppendSeparator();
        } else {
            // The menu's own ids are above the toolkit's range: its items carry window ids.
            const int id = ItemMenuWindowId(e.id);
            current->Append(id, GetLanguageString(e.textId));
            current->Enable(id, off.count(e.id) == 0);
        }
    }
    // At the pointer, where the right button was released on the item.
    const wxPoint at = view.ScreenToClient(wxGetMousePosition());
    const int chosen = view.GetPopupMenuSelectionFromUser(menu, at);
    if (chosen != wxID_NONE && ItemMenuCommand(chosen) != 0)
        RunCommand(ItemMenuCommand(chosen));
}

void DesignViewEditor::zoomTo(SolarObject* item)
{
    if (!item || !item->object)
        return;
    Vec3 mn(9999, 9999, 9999), mx(-9999, -9999, -9999);
    Object::GrowBounds(item->object, mn, mx);
    if (mn.x > mx.x)
        return;
    view.ZoomToBox(GrowBy(mn, -0.15), GrowBy(mx, 0.15), false);
}

void DesignViewEditor::setLength(SolarObject* item)
{
    LengthPrompt prompt;
    if (!MakeLengthPrompt(item, prompt))
        return;
    std::wstring typed = prompt.initial;
    if (!RunPopUpPrompt(&view, prompt.caption, prompt.label, typed))
        return;
    std::wstring refusal;
    const LengthResult result = ApplyLength(document, item, typed, &refusal);
    if (result == LengthResult::OutOfRange)
        wxMessageBox(GetLanguageString(txt::InvalidValues) + L"\n" + prompt.label, GetLanguageString(txt::Error),
                     wxOK | wxICON_EXCLAMATION, &view);
    else if (result == LengthResult::NotANumber)
        wxMessageBox(refusal, GetLanguageString(txt::Error), wxOK | wxICON_EXCLAMATION, &view);
}

void DesignViewEditor::exportData(SolarObject* item)
{
    if (!item || !item->object)
        return;
    // The file goes beside the project (never into the program folder).
    const std::wstring project = document.owner ? document.owner->filePath : L"";
    if (project.empty()) {
        WriteLog(L"Export of the item's data: the project has not been saved yet");
        return;
    }
    const std::wstring folder = std::filesystem::path(project).parent_path().wstring() + L"/";
    std::wstring path;
    if (!ExportItemData(item, folder, &path))
        return;
    Vars merged;
    Vars::CopyNonEmptyNames(item->object->vars, merged);
    merged.Merge(item->varsDbObj);
    const std::wstring wizard = merged.Get(keys::kSolarWizCalc, L"");
    const std::wstring definition = L"Data/Gui/DlgObjType/" + wizard + L"_prop";
    if (!wizard.empty() && FileExists(AppFolder() + definition + L".xml") && openPropertyWizard &&
        openPropertyWizard(item, merged, definition))
        return;
    wxLaunchDefaultApplication(path);
}

void DesignViewEditor::RunCommand(int id)
{
    using namespace item_cmd;
    if (id == DeleteJoint) {
        if (!document.selectedConnections.empty())
            DeleteConnectionJoint(document, document.selectedConnections.front());
        return;
    }
    SolarObject* r = document.selectedItems.empty() ? nullptr : document.selectedItems.front();
    if (!r)
        return;
    switch (id) {
    case Turn90:
        TurnItem(document, r, 90);
        view.Update();
        break;
    case Turn180:
        TurnItem(document, r, 180);
        break;
    case Turn270:
        TurnItem(document, r, 270);
        view.Update();
        break;
    case ZoomTo:
        zoomTo(r);
        break;
    case Delete:
    case DeleteUnchecked:
        machine.Forget(r);
        if (copySource == r)
            copySource = nullptr;
        DeleteItem(document, r, id == Delete);
        break;
    case Copy:
        copySource = r;
        break;
    case Paste:
        PasteValues(r, copySource);
        break;
    case SetLength:
        setLength(r);
        break;
    case Longest:
        SetLongest(document, r);
        break;
    case Shortest:
        SetShortest(document, r);
        break;
    case AddPoints:
    case RemovePoints:
        if (auto* pipe = dynamic_cast<Flessibile*>(r->object)) {
            if (id == AddPoints)
                AddPipePoints(document, *pipe);
            else
                RemovePipePoints(document, *pipe);
            view.Refresh(false);
        }
        break;
    case ExportData:
        exportData(r);
        break;
    case item_cmd::ToggleHidden:
        ::ToggleHidden(document, r);
        break;
    default:
        break;
    }
}
