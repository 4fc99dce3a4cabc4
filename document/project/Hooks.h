#pragma once
// What the project document needs from the subsystems built on top of it (the windows, the 3-D
// view and its model cache, the calculation wizard, the 2-D drawing): the interfaces the windows
// implement and the services a document is given when it is made (DocumentServices). Without
// them the document works all the same: a sub-project without a view simply has nothing to
// redraw, and without a model loader no model is loaded (as in an unattended run).

#include "core/maths/Geometry.h"
#include "document/project/DocumentServices.h"

#include <string>
#include <vector>

class Model;
class SolarDoc;
class SolarObject;
class TovraDoc;
class Vars;

// The design view of one sub-project (its window, the four viewports, the mouse mode).
class SubDocView
{
  public:
    virtual ~SubDocView() = default;
    virtual int GetMouseMode() const = 0;
    virtual void SetMouseMode(int mode) = 0;
    // Recomputes the projections of the three orthographic viewports (0, 1, 2).
    virtual void UpdateProjections() = 0;
    // Invalidates the window without erasing it.
    virtual void Invalidate() = 0;
    // Fits the viewports to the scene box grown by 0.1 (flag 1: after loads and presets).
    virtual void ZoomAll(int flag) = 0;
    // One zoom step of the active viewport (1.0 in, -1.0 out).
    virtual void Zoom(double step) = 0;
    // Perspective viewport: view kind, pitch and yaw (degrees), then SetRotation(pitch, yaw, 0).
    virtual void SetCameraPreset(int viewKind, double pitch, double yaw) = 0;
    // Perspective viewport: standard view kind (6 = trimetric).
    virtual void SetStandardView(int kind) = 0;
    virtual void PrevView() = 0;
    virtual void NextView() = 0;
    virtual void PrintView() = 0;
    // Maximized viewport -1 <-> active viewport, then lay the viewports out again.
    virtual void ToggleMaximizedViewport() = 0;
    virtual void DrawOverlay() = 0;
    virtual void ClearViewHistory() = 0;
    // Clears the view's current and hovered item when they are item.
    virtual void ForgetItem(const SolarObject* item) = 0;
    // The project panel's seven buttons from the enable flags.
    virtual void UpdatePanelButtons(const std::vector<bool>& flags) = 0;
    // The view's current item becomes item.
    virtual void SetCurrentItem(SolarObject* item) = 0;
};

// The windows of one project document (its frame and tabbed view).
class DocumentWindows
{
  public:
    virtual ~DocumentWindows() = default;
    // Places the sub-project's window in the document's view: the outer tab labelled with its
    // parent name (made when missing, with groupIcon) and an inner tab for it (subIcon). Sets the
    // sub-project's view and outer tab index. False when the window cannot be made.
    virtual bool PlaceSubProject(SolarDoc& sub, int groupIcon, int subIcon) = 0;
    // After a read: activate the first (whole) or the last outer tab and its first inner tab.
    virtual void ActivateAfterRead(bool wholeDocument) = 0;
    // The main window's title for this document title.
    virtual void UpdateTitle(const std::wstring& title) = 0;
    // The save dialog (folder AppFolder + "Projects", "*.tovra" and "*.template"); false when the
    // user cancels.
    virtual bool AskSavePath(std::wstring& path) = 0;
    // Shown when the last document closes.
    virtual void ShowStartPage() = 0;
};

// While QuietModelLoad() is not 0 a model that cannot be loaded is logged rather than shown.
int& QuietModelLoad();
// One line per placed item that could not be set up while a document was read.
std::wstring& LoadErrorText();
// What the user is shown of those lines: each distinct line once, in the order it first came, with
// "(xN)" when N items gave it; after maxLines distinct lines, one line counting the problems left
// out (language text 27100), so the message stays as short as the design is long.
std::wstring LoadErrorSummary(const std::wstring& lines, size_t maxLines = 10);
