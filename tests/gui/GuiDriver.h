#pragma once
// Driving windows as a user does: controls are found by label, id, name or class, and every action
// is an input event on the screen (a mouse click at the control's place, keys, typing, drags,
// menus opened and entries clicked). Modal dialogs that open on a click are answered by steps that
// click inside them while they are modal; native dialogs nobody can click (the file chooser, message
// boxes) are answered by scripted answers. Step() names the steps of a scenario and keeps a
// screenshot of each under TOVRA_KEEP_SHOTS.
//
// The mouse goes through the X test extension directly (no event loop runs inside a mouse action),
// so the same helpers work while the program waits in a pop-up menu of its own.

#include "gui/GuiTestSupport.h"

#include <wx/dialog.h>
#include <wx/string.h>
#include <wx/toplevel.h>
#include <wx/treebase.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxAuiToolBar;
class wxBookCtrlBase;
class wxFrame;
class wxGrid;
class wxListCtrl;
class wxTreeCtrl;

namespace guitest
{

// --- finding controls --------------------------------------------------------------------------

// A caption as the user reads it: mnemonic marks removed ("&Open", "_Open" -> "Open"; "&&" -> "&")
// and an accelerator after a tab dropped.
wxString PlainLabel(const wxString& label);

// The first window under root (root included, depth first) for which match is true; null if none.
wxWindow* FindWindowIf(wxWindow* root, const std::function<bool(wxWindow*)>& match);

template <class T = wxWindow>
T* FindById(wxWindow* root, int id)
{
    return dynamic_cast<T*>(
        FindWindowIf(root, [id](wxWindow* w) { return w->GetId() == id && dynamic_cast<T*>(w) != nullptr; }));
}

// By the caption shown on it (buttons, check boxes, static texts...), compared as PlainLabel.
template <class T = wxWindow>
T* FindByLabel(wxWindow* root, const wxString& label)
{
    const wxString wanted = PlainLabel(label);
    return dynamic_cast<T*>(FindWindowIf(root, [&wanted](wxWindow* w) {
        return dynamic_cast<T*>(w) != nullptr && PlainLabel(w->GetLabel()) == wanted;
    }));
}

template <class T = wxWindow>
T* FindByName(wxWindow* root, const wxString& name)
{
    return dynamic_cast<T*>(FindWindowIf(
        root, [&name](wxWindow* w) { return w->GetName() == name && dynamic_cast<T*>(w) != nullptr; }));
}

// The first window of class T under root.
template <class T>
T* FindFirst(wxWindow* root)
{
    return dynamic_cast<T*>(FindWindowIf(root, [](wxWindow* w) { return dynamic_cast<T*>(w) != nullptr; }));
}

// The shown top-level window titled title (or the first shown one of class T); null if none.
wxTopLevelWindow* ShownTopLevel(const wxString& title);
template <class T>
T* ShownTopLevel()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && w->IsShownOnScreen())
            return t;
    return nullptr;
}

// --- the mouse and the keyboard ------------------------------------------------------------------

// Left click in the middle of a control. Fails the test (and returns false) when the control is
// missing, not on the screen or disabled: a user could not click it either.
bool Click(wxWindow* control);
bool DoubleClick(wxWindow* control);
// Mouse buttons at a point of a window's client area (the window must be on the screen).
void RightClickAt(wxWindow* window, const wxPoint& client);
// Turns the mouse wheel at a point of a window's client area: steps notches away from the user
// (forward, positive) or towards the user (back, negative).
void WheelAt(wxWindow* window, const wxPoint& client, int steps);
// Press at from, move in small steps to to, release: a drag between two windows (or inside one).
bool Drag(wxWindow* from, const wxPoint& fromClient, wxWindow* to, const wxPoint& toClient);
// Clicks into a text field, selects its text (Ctrl+A) and types text in its place.
bool TypeInto(wxWindow* field, const wxString& text);
// Ctrl+S and the like: Key('S', wxMOD_CONTROL). (Key and Type are in GuiTestSupport.h.)

// --- controls with parts -------------------------------------------------------------------------

// Clicks the tab whose caption is caption (a trailing " *" of a modified document ignored).
bool ClickTab(wxBookCtrlBase* book, const wxString& caption);
// The item at the end of path, captions from the top: the root's caption first when the tree shows
// its root, else a top item's. Invalid when there is none.
wxTreeItemId FindTreeItem(wxTreeCtrl* tree, const std::vector<wxString>& path);
// Opens the parents of the item by clicking their expand buttons, scrolls it into view and clicks
// (or double-clicks) its caption.
bool ClickTreeItem(wxTreeCtrl* tree, const std::vector<wxString>& path, bool doubleClick = false);
// Drags the tree item to a point of target (the catalogue tree to the design view, say).
bool DragTreeItemTo(wxTreeCtrl* tree, const std::vector<wxString>& path, wxWindow* target, const wxPoint& client);
// Clicks (or double-clicks) the item of a list control with that caption.
bool ClickListItem(wxListCtrl* list, const wxString& caption, bool doubleClick = false);
// Clicks a cell of a grid (scrolled into view first).
bool ClickGridCell(wxGrid* grid, int row, int col);
// Clicks the cell, types text (which starts the cell's editor) and presses Return.
bool EditGridCell(wxGrid* grid, int row, int col, const wxString& text);
// Types text over what the grid's current cell holds: F2 opens the cell's editor, Ctrl+A selects
// its text, the text is typed and Return ends the edit. The grid must have the keyboard (a click
// on the cell first); fails when the editor does not open or Return does not close it.
bool RetypeCurrentCell(wxGrid* grid, const wxString& text);
// Opens the list of a choice or combo box by clicking it and clicks the entry.
bool Choose(wxWindow* choice, const wxString& entry);
// Clicks the button of a toolbar (the frame's toolbars: MainFrame::Toolbar) with that id; fails when
// the toolbar has no such button or it is disabled.
bool ClickTool(wxAuiToolBar* toolbar, int id);

// --- menus ----------------------------------------------------------------------------------------

// Clicks the menu bar's menu path[0], then each entry of path in the menus that open (sub-menus
// included). Fails when an entry is missing or disabled (the open menus are closed with Escape).
bool PickMenu(wxFrame* frame, const std::vector<wxString>& path);
// The same for the entry of a command id (the captions found from the menu bar).
bool PickMenuCommand(wxFrame* frame, int id);
// Right-clicks the point and clicks path's entries in the pop-up menu that opens. Works while the
// program waits in the pop-up menu (wxWindow::PopupMenu returns only once the entry is clicked).
bool PickFromContextMenu(wxWindow* window, const wxPoint& client, const std::vector<wxString>& path);
// The captions of the entries of the pop-up menus on the screen (menus of the menu bar included).
std::vector<wxString> ShownMenuEntries();
// The screen rectangle the entries of the pop-up menus on the screen cover (empty when none is
// open): where a menu opened. Read it from a timer while a pop-up menu waits for its entry.
wxRect ShownMenusBounds();

// --- dialogs ----------------------------------------------------------------------------------------

// What a scenario learns of a dialog it expected: whether it came, its title, for a message box its
// message, and the answer it ended with.
struct DialogSeen {
    bool shown = false; // it came (shown, or answered without showing)
    bool ended = false; // and it is closed again
    wxString title;
    wxString message;
    int answer = 0;
    wxRect onScreen; // a message box shown with WhenMessageBoxShows: where it was on the screen
    wxString folder; // a file dialog: the folder it was started in
    wxString name;   // a file dialog: the file name it proposed
};
using SeenDialog = std::shared_ptr<const DialogSeen>;

// Which dialog an expectation is for.
struct DialogMatch {
    std::function<bool(wxDialog*)> test;
    std::string description;
};
DialogMatch DialogTitled(const wxString& title);
template <class W>
DialogMatch DialogOf(const std::string& description = "dialog of the expected class")
{
    return {[](wxDialog* d) { return dynamic_cast<W*>(d) != nullptr; }, description};
}

// The next modal dialog that matches opens as usual; once it is on the screen, steps run inside it
// (clicks, typing: the dialog is modal meanwhile) and must end it. Dialogs are taken in the order
// the expectations were made; a dialog that matches none fails the test (see GuiTestSupport.h).
SeenDialog WhenDialogShows(const DialogMatch& which, std::function<void(wxDialog&)> steps);
template <class W>
SeenDialog WhenDialogShows(std::function<void(W&)> steps, const std::string& description = "dialog")
{
    return WhenDialogShows(DialogOf<W>(description),
                           [steps = std::move(steps)](wxDialog& d) { steps(dynamic_cast<W&>(d)); });
}
// The next file dialog is answered with path and answer (OK unless said) without being shown (the
// toolkit's chooser cannot be clicked here).
SeenDialog AnswerFileDialog(const wxString& path, int answer = wxID_OK);
// The next folder dialog is answered with the folder path and OK without being shown, as a user
// types the folder into it (the toolkit's chooser cannot be clicked here); seen.folder is the folder
// it offered.
SeenDialog AnswerFolderDialog(const wxString& path);
// The next message box whose title or message contains text ("" any) is answered with answer
// (wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL; wxMessageBox's wxOK, wxYES... mean the same) without
// being shown.
SeenDialog AnswerMessageBox(const wxString& text, int answer);
// The next message box whose title or message contains text ("" any) opens as the toolkit shows
// it. Once it is on the screen, steps run with its place on the screen (a Step there keeps its
// picture); then its button for answer (wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO) is clicked with
// the mouse. A box without that button fails the test and is closed with Cancel.
SeenDialog WhenMessageBoxShows(const wxString& text, int answer, std::function<void(const wxRect& onScreen)> steps);
// Runs action (which opens a dialog W, typically a click) and answers that dialog with steps; true
// when it was shown and answered.
template <class W>
bool DuringModal(const std::function<void()>& action, std::function<void(W&)> steps, int timeoutMs = 10000)
{
    const SeenDialog seen = WhenDialogShows<W>(std::move(steps));
    action();
    return Pump([&] { return seen->ended; }, timeoutMs);
}
// Expectations made but not met yet; a scenario fails each of them at its end.
int PendingDialogs();
void FailPendingDialogs();

// --- steps and screenshots -----------------------------------------------------------------------

// Names the next step of a scenario: written to the output ("[step 3] ...") and, when
// TOVRA_KEEP_SHOTS names a folder, the screen as the user sees it (frame, dialogs and menus) saved
// as <folder>/<test>/<nn>-<name>.png with a running number per test.
void Step(const std::string& name);

namespace detail
{
// Asked by the test environment's dialog hook for every modal dialog: true (with the answer to give,
// wxID_NONE to show it) when an expectation took it.
bool TakeExpectedDialog(wxDialog* dialog, int& answer);
void DialogEnded(wxDialog* dialog, int answer);
} // namespace detail

} // namespace guitest
