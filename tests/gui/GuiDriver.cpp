#include "gui/GuiDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>

namespace guitest
{

namespace
{

// --- the X test extension, used directly: nothing here runs the event loop, so the same calls
// work from a timer while the program waits inside a pop-up menu of its own.

Display* xDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

void rawMove(const wxPoint& screen)
{
    if (Display* d = xDisplay()) {
        XTestFakeMotionEvent(d, -1, screen.x, screen.y, CurrentTime);
        XFlush(d);
    }
}

void rawButton(unsigned button, bool down)
{
    if (Display* d = xDisplay()) {
        XTestFakeButtonEvent(d, button, down ? True : False, CurrentTime);
        XFlush(d);
    }
}

void rawKey(KeySym sym)
{
    if (Display* d = xDisplay()) {
        const KeyCode code = XKeysymToKeycode(d, sym);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
    }
}

std::string describe(wxWindow* w)
{
    if (!w)
        return "(no window)";
    const wxClassInfo* info = w->GetClassInfo();
    wxString text = wxString::Format("%s id %d", info ? info->GetClassName() : wxT("window"), w->GetId());
    if (!w->GetLabel().empty())
        text << " \"" << w->GetLabel() << "\"";
    if (!w->GetName().empty())
        text << " named \"" << w->GetName() << "\"";
    return text.utf8_string();
}

// True when a user could click the window; otherwise the test fails saying why.
bool clickable(wxWindow* w, const char* what)
{
    if (!w) {
        ADD_FAILURE() << "cannot " << what << ": the control was not found";
        return false;
    }
    if (!w->IsShownOnScreen()) {
        ADD_FAILURE() << "cannot " << what << " " << describe(w) << ": it is not on the screen";
        return false;
    }
    if (!w->IsEnabled()) {
        ADD_FAILURE() << "cannot " << what << " " << describe(w) << ": it is disabled";
        return false;
    }
    return true;
}

wxPoint centreOf(const wxRect& r)
{
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

void clickScreen(const wxPoint& at, unsigned button = 1, int clicks = 1)
{
    rawMove(at);
    PumpFor(60);
    for (int i = 0; i < clicks; ++i) {
        rawButton(button, true);
        rawButton(button, false);
    }
    PumpFor(150);
}

// --- screenshots of the steps

struct StepState {
    std::string test;
    int number = 0;
};

// The running step number of the current test (reset when another test runs).
StepState& stepState()
{
    static StepState state;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string current = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (current != state.test) {
        state.test = current;
        state.number = 0;
    }
    return state;
}

// The current test's folder under TOVRA_KEEP_SHOTS; empty when no pictures are kept.
std::filesystem::path shotFolder()
{
    const char* folder = std::getenv("TOVRA_KEEP_SHOTS");
    if (!folder || !*folder)
        return {};
    return std::filesystem::path(folder) / stepState().test;
}

// Saves the whole screen (frame, dialogs, open menus) as <folder>/<name>.png; runs no event loop.
void saveScreen(const std::string& name)
{
    const std::filesystem::path dir = shotFolder();
    if (dir.empty())
        return;
    std::string file = name;
    for (char& c : file)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '-';
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const wxSize screen = wxGetDisplaySize();
    ScreenImage(wxRect(0, 0, screen.x, screen.y)).SaveFile((dir / (file + ".png")).string(), wxBITMAP_TYPE_PNG);
}

// --- GTK widgets on the screen: menus, their entries and tabs are no wx windows.

bool widgetScreenRect(GtkWidget* widget, wxRect& rect)
{
    if (!widget || !gtk_widget_get_mapped(widget))
        return false;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window)
        return false;
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    if (a.width <= 1 || a.height <= 1)
        return false;
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    if (!gtk_widget_get_has_window(widget)) {
        x += a.x;
        y += a.y;
    }
    rect = wxRect(x, y, a.width, a.height);
    return true;
}

struct MenuEntry {
    GtkWidget* widget = nullptr;
    wxString label;
    bool enabled = false;
    bool submenu = false;
    wxRect rect;
};

// The entries of every pop-up menu on the screen, menu by menu.
std::vector<std::vector<MenuEntry>> shownMenus()
{
    std::vector<std::vector<MenuEntry>> menus;
    GList* tops = gtk_window_list_toplevels();
    for (GList* t = tops; t; t = t->next) {
        GtkWidget* top = GTK_WIDGET(t->data);
        if (!GTK_IS_WINDOW(top) || !gtk_widget_get_mapped(top) ||
            gtk_window_get_window_type(GTK_WINDOW(top)) != GTK_WINDOW_POPUP)
            continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
        if (!child || !GTK_IS_MENU(child))
            continue;
        std::vector<MenuEntry> entries;
        GList* items = gtk_container_get_children(GTK_CONTAINER(child));
        for (GList* i = items; i; i = i->next) {
            GtkWidget* item = GTK_WIDGET(i->data);
            if (!GTK_IS_MENU_ITEM(item) || GTK_IS_SEPARATOR_MENU_ITEM(item) || !gtk_widget_get_visible(item))
                continue;
            MenuEntry e;
            e.widget = item;
            const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
            e.label = PlainLabel(wxString::FromUTF8(label ? label : ""));
            e.enabled = gtk_widget_is_sensitive(item);
            e.submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) != nullptr;
            if (widgetScreenRect(item, e.rect))
                entries.push_back(e);
        }
        g_list_free(items);
        if (!entries.empty())
            menus.push_back(std::move(entries));
    }
    g_list_free(tops);
    return menus;
}

bool anyMenuShown()
{
    return !shownMenus().empty();
}

std::string entriesText()
{
    std::string text;
    for (const auto& menu : shownMenus())
        for (const MenuEntry& e : menu)
            text += (text.empty() ? "\"" : ", \"") + e.label.utf8_string() + "\"" + (e.enabled ? "" : " (disabled)");
    return text.empty() ? std::string("no menu is shown") : text;
}

// Clicks the entries of path one after the other in the menus on the screen, from a timer: the
// first call of Tick after the menus opened finds path[0], moves the pointer onto it, the next
// clicks it, and so on through the sub-menus. Never runs the event loop itself, so it also works
// while wx waits in PopupMenu or a combo box's list.
class MenuWalker
{
  public:
    MenuWalker(std::vector<wxString> path, int timeoutMs) : m_path(std::move(path))
    {
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
    }
    // Entry index instead of a caption at the last level (the lists of combo boxes show no captions).
    void PickIndexAtEnd(int index) { m_index = index; }
    void Start() { m_timer.Start(40); }
    void Stop() { m_timer.Stop(); }
    bool Done() const { return m_done; }
    bool Failed() const { return !m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }

  private:
    void fail(const std::string& why)
    {
        m_failure = why;
        rawKey(XK_Escape);
        rawKey(XK_Escape);
        rawKey(XK_Escape);
        m_done = true;
        m_timer.Stop();
    }
    void tick()
    {
        if (m_done)
            return;
        const bool last = m_level + 1 >= m_path.size();
        const MenuEntry* found = nullptr;
        const auto menus = shownMenus();
        if (last && m_index >= 0) {
            for (const auto& menu : menus)
                if (m_index < static_cast<int>(menu.size()))
                    found = &menu[static_cast<size_t>(m_index)];
        } else {
            const wxString wanted = PlainLabel(m_path[m_level]);
            for (const auto& menu : menus)
                for (const MenuEntry& e : menu)
                    if (e.label == wanted)
                        found = &e;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!found) {
            // Menus that stay open without the entry for a while will not show it.
            if (menus.empty() || m_shownSince == std::chrono::steady_clock::time_point())
                m_shownSince = menus.empty() ? std::chrono::steady_clock::time_point() : now;
            if (now > m_deadline || (!menus.empty() && now - m_shownSince > std::chrono::milliseconds(1500)))
                fail("no menu entry \"" + (m_index >= 0 && last ? std::to_string(m_index) : m_path[m_level].utf8_string()) +
                     "\" appeared; the menus show " + entriesText());
            m_pointed = false;
            return;
        }
        if (!found->enabled) {
            fail("the menu entry \"" + found->label.utf8_string() + "\" is disabled");
            return;
        }
        const wxPoint at = centreOf(found->rect);
        if (!m_pointed || at != m_at) {
            // Point first: the menu selects the entry under the pointer, the click then activates it.
            rawMove(at);
            m_at = at;
            m_pointed = true;
            return;
        }
        m_pointed = false;
        m_shownSince = std::chrono::steady_clock::time_point();
        if (!last) {
            // A sub-menu opens under the pointer after a moment, as for a user who rests on it
            // (a click on it would close it again).
            ++m_level;
            return;
        }
        char name[32];
        std::snprintf(name, sizeof name, "%02da-menu-", stepState().number);
        saveScreen(name + m_path.back().utf8_string());
        rawButton(1, true);
        rawButton(1, false);
        m_done = true;
        m_timer.Stop();
    }

    std::vector<wxString> m_path;
    size_t m_level = 0;
    int m_index = -1;
    bool m_pointed = false;
    wxPoint m_at;
    bool m_done = false;
    std::string m_failure;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_shownSince; // menus open at this level without the entry since
    wxTimer m_timer;
};

// Runs open (which makes the menu appear), walks the menus and waits until they are gone.
bool walkMenus(MenuWalker& walker, const std::function<void()>& open, const std::string& what)
{
    walker.Start();
    open();
    const bool finished = Pump([&] { return walker.Done(); }, 8000);
    walker.Stop();
    Pump([] { return !anyMenuShown(); }, 2000);
    PumpFor(100);
    if (!finished) {
        ADD_FAILURE() << what << ": the menu did not open or was not answered in time (" << entriesText() << ")";
        rawKey(XK_Escape);
        rawKey(XK_Escape);
        PumpFor(100);
        return false;
    }
    if (walker.Failed()) {
        ADD_FAILURE() << what << ": " << walker.Failure();
        return false;
    }
    return true;
}

std::string joined(const std::vector<wxString>& path)
{
    std::string text;
    for (const wxString& p : path)
        text += (text.empty() ? "" : " > ") + p.utf8_string();
    return text;
}

// --- expected dialogs ------------------------------------------------------------------------------

struct Expectation {
    enum class Kind { Steps, File, Folder, Message, ShownMessage } kind = Kind::Steps;
    DialogMatch match;
    std::function<void(wxDialog&)> steps;
    std::function<void(const wxRect&)> boxSteps; // ShownMessage: run while the box is on the screen
    wxString text; // the file's path, or the text a message box contains
    int answer = wxID_OK;
    std::shared_ptr<DialogSeen> seen = std::make_shared<DialogSeen>();
};

std::deque<std::shared_ptr<Expectation>>& expectations()
{
    static std::deque<std::shared_ptr<Expectation>> list;
    return list;
}

// A dialog whose expectation has steps, while it is modal: a timer waits until it is on the
// screen and runs the steps inside the dialog's own event loop.
struct Answering {
    wxDialog* dialog = nullptr;
    std::shared_ptr<Expectation> expectation;
    std::unique_ptr<wxTimer> timer;
    bool ran = false;
};

std::vector<std::shared_ptr<Answering>>& answering()
{
    static std::vector<std::shared_ptr<Answering>> list;
    return list;
}

SeenDialog expect(std::shared_ptr<Expectation> e)
{
    expectations().push_back(e);
    return e->seen;
}

// Answers a dialog through a timer: every 50 ms, until the answer has run (Answering::ran), tick
// is given the answering. The dialog's expectation stays alive meanwhile.
void startAnswering(wxDialog* dialog, std::shared_ptr<Expectation> e, std::function<void(Answering&)> tick)
{
    auto a = std::make_shared<Answering>();
    a->dialog = dialog;
    a->expectation = std::move(e);
    a->timer = std::make_unique<wxTimer>();
    std::weak_ptr<Answering> weak = a;
    a->timer->Bind(wxEVT_TIMER, [weak, tick = std::move(tick)](wxTimerEvent&) {
        const std::shared_ptr<Answering> self = weak.lock();
        if (!self || self->ran)
            return;
        tick(*self);
    });
    a->timer->Start(50);
    answering().push_back(a);
}

void startSteps(wxDialog* dialog, std::shared_ptr<Expectation> e)
{
    startAnswering(dialog, std::move(e), [](Answering& self) {
        if (!self.dialog->IsShownOnScreen())
            return;
        self.ran = true;
        self.timer->Stop();
        PumpFor(150); // the first paint
        self.expectation->steps(*self.dialog);
        if (self.dialog->IsModal()) {
            ADD_FAILURE() << "the steps for the " << self.expectation->match.description << " titled \""
                          << self.dialog->GetTitle().utf8_string()
                          << "\" left it open; it is closed with Cancel";
            self.dialog->EndModal(wxID_CANCEL);
        }
    });
}

// The toolkit's response of a message box button.
int gtkResponse(int answer)
{
    switch (answer) {
    case wxID_YES:
        return GTK_RESPONSE_YES;
    case wxID_NO:
        return GTK_RESPONSE_NO;
    case wxID_CANCEL:
        return GTK_RESPONSE_CANCEL;
    default:
        return GTK_RESPONSE_OK;
    }
}

// A message box let through to the screen: a timer waits until it is shown, runs the steps, then
// clicks the answer's button. The box is the toolkit's own dialog (no wx controls), or a box of
// wx controls (the generic one) whose buttons are wx buttons with the answers' ids.
void startMessageSteps(wxDialog* dialog, std::shared_ptr<Expectation> e)
{
    startAnswering(dialog, std::move(e), [](Answering& self) {
        GtkWidget* box = static_cast<GtkWidget*>(self.dialog->GetHandle());
        const bool native = box && GTK_IS_DIALOG(box);
        wxRect rect;
        if (native ? !widgetScreenRect(box, rect) : !self.dialog->IsShownOnScreen())
            return;
        self.ran = true;
        self.timer->Stop();
        PumpFor(200); // the first paint
        if (native)
            widgetScreenRect(box, rect);
        else
            rect = self.dialog->GetScreenRect();
        DialogSeen& seen = *self.expectation->seen;
        seen.onScreen = rect;
        if (self.expectation->boxSteps)
            self.expectation->boxSteps(rect);
        const int answer = self.expectation->answer;
        seen.answer = answer;
        if (!native) {
            wxWindow* button = self.dialog->FindWindow(answer);
            if (!button || !Click(button)) {
                ADD_FAILURE() << "the message box \"" << seen.message.utf8_string() << "\" has no button for answer "
                              << answer << "; it is closed with Cancel";
                self.dialog->EndModal(wxID_CANCEL);
            }
            return;
        }
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), gtkResponse(answer));
        wxRect at;
        if (!button || !widgetScreenRect(button, at)) {
            ADD_FAILURE() << "the message box \"" << seen.message.utf8_string() << "\" has no button for answer "
                          << answer << "; it is closed with Cancel";
            gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
            return;
        }
        clickScreen(centreOf(at));
    });
}

} // namespace

// --- finding -------------------------------------------------------------------------------------

wxString PlainLabel(const wxString& label)
{
    wxString out;
    const wxString text = label.BeforeFirst('\t');
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if ((c == '&' || c == '_') && i + 1 < text.length()) {
            if (text[i + 1] == c) {
                out += c;
                ++i;
            }
            continue;
        }
        out += c;
    }
    out.Trim(true).Trim(false);
    return out;
}

wxWindow* FindWindowIf(wxWindow* root, const std::function<bool(wxWindow*)>& match)
{
    if (!root)
        return nullptr;
    if (match(root))
        return root;
    for (wxWindow* child : root->GetChildren())
        if (wxWindow* found = FindWindowIf(child, match))
            return found;
    return nullptr;
}

wxTopLevelWindow* ShownTopLevel(const wxString& title)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<wxTopLevelWindow*>(w); t && t->IsShownOnScreen() && t->GetTitle() == title)
            return t;
    return nullptr;
}

// --- mouse and keys -------------------------------------------------------------------------------

bool Click(wxWindow* control)
{
    if (!clickable(control, "click"))
        return false;
    clickScreen(control->ClientToScreen(centreOf(wxRect(control->GetClientSize()))));
    return true;
}

bool DoubleClick(wxWindow* control)
{
    if (!clickable(control, "double-click"))
        return false;
    clickScreen(control->ClientToScreen(centreOf(wxRect(control->GetClientSize()))), 1, 2);
    return true;
}

void RightClickAt(wxWindow* window, const wxPoint& client)
{
    clickScreen(window->ClientToScreen(client), 3);
}

void WheelAt(wxWindow* window, const wxPoint& client, int steps)
{
    // X buttons 4 and 5 are the wheel's notches forward and back.
    rawMove(window->ClientToScreen(client));
    PumpFor(60);
    for (int i = 0; i < std::abs(steps); ++i) {
        rawButton(steps > 0 ? 4 : 5, true);
        rawButton(steps > 0 ? 4 : 5, false);
        PumpFor(60);
    }
    PumpFor(150);
}

bool Drag(wxWindow* from, const wxPoint& fromClient, wxWindow* to, const wxPoint& toClient)
{
    if (!clickable(from, "drag from") || !clickable(to, "drag onto"))
        return false;
    const wxPoint a = from->ClientToScreen(fromClient);
    const wxPoint b = to->ClientToScreen(toClient);
    rawMove(a);
    PumpFor(60);
    rawButton(1, true);
    PumpFor(60);
    // A few pixels first, so that the toolkit sees a drag start, then in steps to the target.
    rawMove(a + wxPoint(6, 6));
    PumpFor(60);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        rawMove(wxPoint(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps));
        PumpFor(30);
    }
    rawMove(b);
    PumpFor(120);
    rawButton(1, false);
    PumpFor(200);
    return true;
}

bool TypeInto(wxWindow* field, const wxString& text)
{
    if (!Click(field))
        return false;
    Key('A', wxMOD_CONTROL);
    Type(text);
    return true;
}

// --- controls with parts -----------------------------------------------------------------------

bool ClickTab(wxBookCtrlBase* book, const wxString& caption)
{
    if (!clickable(book, "click a tab of"))
        return false;
    int page = -1;
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
        wxString text = PlainLabel(book->GetPageText(i));
        if (text.EndsWith(" *"))
            text.RemoveLast(2);
        if (text == caption || book->GetPageText(i) == caption)
            page = static_cast<int>(i);
    }
    if (page < 0) {
        ADD_FAILURE() << "no tab \"" << caption.utf8_string() << "\" in " << describe(book);
        return false;
    }
    // The tab's place, found by asking the control along its edges.
    const wxSize size = book->GetSize();
    for (int y = 0; y < size.y; y += 3)
        for (int x = 0; x < size.x; x += 4) {
            if (y > 60 && y < size.y - 60 && x > 150 && x < size.x - 150)
                continue; // the page, not the tab strip
            long flags = 0;
            if (book->HitTest(wxPoint(x, y), &flags) == page && (flags & wxBK_HITTEST_ONLABEL)) {
                clickScreen(book->ClientToScreen(wxPoint(x + 6, y + 4)));
                return true;
            }
        }
    ADD_FAILURE() << "the tab \"" << caption.utf8_string() << "\" of " << describe(book) << " is not on the screen";
    return false;
}

wxTreeItemId FindTreeItem(wxTreeCtrl* tree, const std::vector<wxString>& path)
{
    if (!tree || path.empty())
        return wxTreeItemId();
    const wxTreeItemId root = tree->GetRootItem();
    if (!root.IsOk())
        return wxTreeItemId();
    size_t level = 0;
    wxTreeItemId item = root;
    if (tree->HasFlag(wxTR_HIDE_ROOT) || tree->GetItemText(root) != path[0]) {
        // path[0] is a top item: a child of the root.
        level = 0;
    } else {
        level = 1;
    }
    while (level < path.size()) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree->GetFirstChild(item, cookie);
        while (child.IsOk() && tree->GetItemText(child) != path[level])
            child = tree->GetNextChild(item, cookie);
        if (!child.IsOk())
            return wxTreeItemId();
        item = child;
        ++level;
    }
    return item;
}

namespace
{

// Opens every closed parent of item by clicking its expand button (as a user does), and scrolls
// the item into view.
bool openParents(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    std::vector<wxTreeItemId> parents;
    for (wxTreeItemId p = tree->GetItemParent(item); p.IsOk(); p = tree->GetItemParent(p))
        parents.insert(parents.begin(), p);
    for (const wxTreeItemId& p : parents) {
        if (tree->IsExpanded(p) || (p == tree->GetRootItem() && tree->HasFlag(wxTR_HIDE_ROOT)))
            continue;
        tree->ScrollTo(p);
        PumpFor(50);
        wxRect row;
        if (!tree->GetBoundingRect(p, row, false)) {
            ADD_FAILURE() << "the tree item \"" << tree->GetItemText(p).utf8_string() << "\" is not on the screen";
            return false;
        }
        bool clicked = false;
        for (int x = 0; x < row.GetRight() && !clicked; x += 2) {
            int flags = 0;
            const wxPoint at(x, row.y + row.height / 2);
            if (tree->HitTest(at, flags) == p && (flags & wxTREE_HITTEST_ONITEMBUTTON)) {
                clickScreen(tree->ClientToScreen(at));
                clicked = true;
            }
        }
        if (!clicked) { // no button drawn (lines-at-root off): the keyboard opens it
            wxRect text;
            tree->GetBoundingRect(p, text, true);
            clickScreen(tree->ClientToScreen(centreOf(text)));
            Key(WXK_RIGHT);
        }
        Pump([&] { return tree->IsExpanded(p); }, 1000);
        if (!tree->IsExpanded(p)) {
            ADD_FAILURE() << "the tree item \"" << tree->GetItemText(p).utf8_string() << "\" did not open";
            return false;
        }
    }
    tree->ScrollTo(item);
    PumpFor(50);
    return true;
}

bool treeItemPoint(wxTreeCtrl* tree, const std::vector<wxString>& path, wxPoint& client)
{
    if (!clickable(tree, "use the tree"))
        return false;
    const wxTreeItemId item = FindTreeItem(tree, path);
    if (!item.IsOk()) {
        ADD_FAILURE() << "no tree item " << joined(path) << " in " << describe(tree);
        return false;
    }
    if (!openParents(tree, item))
        return false;
    wxRect text;
    if (!tree->GetBoundingRect(item, text, true)) {
        ADD_FAILURE() << "the tree item " << joined(path) << " is not on the screen";
        return false;
    }
    // A user presses on the part of the label the tree shows: a long caption runs past the
    // tree's right edge (its text rectangle with it).
    const wxRect shown = text.Intersect(wxRect(tree->GetClientSize()));
    if (shown.IsEmpty()) {
        ADD_FAILURE() << "the tree item " << joined(path) << " is out of sight";
        return false;
    }
    client = centreOf(shown);
    return true;
}

} // namespace

bool ClickTreeItem(wxTreeCtrl* tree, const std::vector<wxString>& path, bool doubleClick)
{
    wxPoint at;
    if (!treeItemPoint(tree, path, at))
        return false;
    clickScreen(tree->ClientToScreen(at), 1, doubleClick ? 2 : 1);
    return true;
}

bool DragTreeItemTo(wxTreeCtrl* tree, const std::vector<wxString>& path, wxWindow* target, const wxPoint& client)
{
    wxPoint at;
    if (!treeItemPoint(tree, path, at))
        return false;
    return Drag(tree, at, target, client);
}

bool ClickListItem(wxListCtrl* list, const wxString& caption, bool doubleClick)
{
    if (!clickable(list, "click an item of"))
        return false;
    const long item = list->FindItem(-1, caption);
    if (item < 0) {
        ADD_FAILURE() << "no item \"" << caption.utf8_string() << "\" in " << describe(list);
        return false;
    }
    list->EnsureVisible(item);
    PumpFor(50);
    wxRect rect;
    if (!list->GetItemRect(item, rect, wxLIST_RECT_BOUNDS)) {
        ADD_FAILURE() << "the item \"" << caption.utf8_string() << "\" is not on the screen";
        return false;
    }
    clickScreen(list->ClientToScreen(centreOf(rect)), 1, doubleClick ? 2 : 1);
    return true;
}

bool ClickGridCell(wxGrid* grid, int row, int col)
{
    if (!clickable(grid, "click a cell of"))
        return false;
    grid->MakeCellVisible(row, col);
    PumpFor(50);
    const wxRect cell = grid->CellToRect(row, col);
    const wxPoint at = grid->CalcScrolledPosition(centreOf(cell));
    clickScreen(grid->GetGridWindow()->ClientToScreen(at));
    return true;
}

bool EditGridCell(wxGrid* grid, int row, int col, const wxString& text)
{
    if (!ClickGridCell(grid, row, col))
        return false;
    Type(text);
    Key(WXK_RETURN);
    return true;
}

bool RetypeCurrentCell(wxGrid* grid, const wxString& text)
{
    const auto cell = [grid] {
        return std::to_string(grid->GetGridCursorRow()) + "," + std::to_string(grid->GetGridCursorCol());
    };
    Key(WXK_F2);
    if (!Pump([&] { return grid->IsCellEditControlEnabled(); })) {
        ADD_FAILURE() << "F2 opened no editor in cell " << cell() << " of " << describe(grid);
        return false;
    }
    Key('A', wxMOD_CONTROL);
    Type(text);
    Key(WXK_RETURN);
    if (!Pump([&] { return !grid->IsCellEditControlEnabled(); })) {
        ADD_FAILURE() << "Return left the editor of cell " << cell() << " of " << describe(grid) << " open";
        return false;
    }
    return true;
}

bool Choose(wxWindow* choice, const wxString& entry)
{
    if (!clickable(choice, "open the list of"))
        return false;
    auto* items = dynamic_cast<wxItemContainerImmutable*>(choice);
    if (!items) {
        ADD_FAILURE() << describe(choice) << " has no list";
        return false;
    }
    const int index = items->FindString(entry);
    if (index == wxNOT_FOUND) {
        ADD_FAILURE() << "no entry \"" << entry.utf8_string() << "\" in " << describe(choice);
        return false;
    }
    // A combo box opens its list from the button at its right end; a choice from anywhere.
    const wxSize size = choice->GetClientSize();
    const wxPoint at = dynamic_cast<wxComboBox*>(choice) ? wxPoint(size.x - 10, size.y / 2) : centreOf(wxRect(size));
    MenuWalker walker({entry}, 5000);
    walker.PickIndexAtEnd(index);
    return walkMenus(walker, [&] { clickScreen(choice->ClientToScreen(at)); },
                     "choosing \"" + entry.utf8_string() + "\"");
}

bool ClickTool(wxAuiToolBar* toolbar, int id)
{
    if (!clickable(toolbar, "click a button of"))
        return false;
    if (!toolbar->FindTool(id)) {
        ADD_FAILURE() << "no button with id " << id << " in the toolbar " << describe(toolbar);
        return false;
    }
    toolbar->UpdateWindowUI(); // the enabled state as the idle update leaves it
    if (!toolbar->GetToolEnabled(id)) {
        ADD_FAILURE() << "the toolbar button " << id << " (\"" << toolbar->GetToolShortHelp(id).utf8_string()
                      << "\") is disabled";
        return false;
    }
    const wxRect rect = toolbar->GetToolRect(id);
    if (rect.IsEmpty()) {
        ADD_FAILURE() << "the toolbar button " << id << " is not shown (the toolbar is too short)";
        return false;
    }
    clickScreen(toolbar->ClientToScreen(centreOf(rect)));
    return true;
}

// --- menus ---------------------------------------------------------------------------------------

bool PickMenu(wxFrame* frame, const std::vector<wxString>& path)
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar || path.size() < 2) {
        ADD_FAILURE() << "no menu bar, or no entry named, for " << joined(path);
        return false;
    }
    const int index = bar->FindMenu(path[0]);
    if (index == wxNOT_FOUND) {
        ADD_FAILURE() << "no menu \"" << path[0].utf8_string() << "\" in the menu bar";
        return false;
    }
    wxRect title;
    if (!widgetScreenRect(bar->GetMenu(static_cast<size_t>(index))->m_owner, title)) {
        ADD_FAILURE() << "the menu \"" << path[0].utf8_string() << "\" is not on the screen";
        return false;
    }
    MenuWalker walker(std::vector<wxString>(path.begin() + 1, path.end()), 5000);
    return walkMenus(walker, [&] { clickScreen(centreOf(title)); }, "the menu " + joined(path));
}

bool PickMenuCommand(wxFrame* frame, int id)
{
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenu* menu = nullptr;
    wxMenuItem* item = bar ? bar->FindItem(id, &menu) : nullptr;
    if (!item) {
        ADD_FAILURE() << "no menu entry with id " << id;
        return false;
    }
    std::vector<wxString> path{item->GetItemLabelText()};
    for (wxMenu* m = menu; m; m = m->GetParent()) {
        wxMenu* parent = m->GetParent();
        if (!parent) {
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->GetMenu(i) == m)
                    path.insert(path.begin(), bar->GetMenuLabelText(i));
            break;
        }
        for (wxMenuItem* entry : parent->GetMenuItems())
            if (entry->GetSubMenu() == m)
                path.insert(path.begin(), entry->GetItemLabelText());
    }
    return PickMenu(frame, path);
}

bool PickFromContextMenu(wxWindow* window, const wxPoint& client, const std::vector<wxString>& path)
{
    if (!clickable(window, "right-click"))
        return false;
    MenuWalker walker(path, 5000);
    return walkMenus(walker, [&] { RightClickAt(window, client); }, "the context menu " + joined(path));
}

wxRect ShownMenusBounds()
{
    wxRect bounds;
    for (const auto& menu : shownMenus())
        for (const MenuEntry& e : menu)
            bounds = bounds.IsEmpty() ? e.rect : bounds.Union(e.rect);
    return bounds;
}

std::vector<wxString> ShownMenuEntries()
{
    std::vector<wxString> out;
    for (const auto& menu : shownMenus())
        for (const MenuEntry& e : menu)
            out.push_back(e.label);
    return out;
}

// --- dialogs --------------------------------------------------------------------------------------

DialogMatch DialogTitled(const wxString& title)
{
    return {[title](wxDialog* d) { return d->GetTitle() == title; },
            "dialog titled \"" + title.utf8_string() + "\""};
}

SeenDialog WhenDialogShows(const DialogMatch& which, std::function<void(wxDialog&)> steps)
{
    auto e = std::make_shared<Expectation>();
    e->kind = Expectation::Kind::Steps;
    e->match = which;
    e->steps = std::move(steps);
    return expect(e);
}

SeenDialog AnswerFileDialog(const wxString& path, int answer)
{
    auto e = std::make_shared<Expectation>();
    e->kind = Expectation::Kind::File;
    e->match.description = "file dialog answered with " + path.utf8_string();
    e->text = path;
    e->answer = answer;
    return expect(e);
}

SeenDialog AnswerFolderDialog(const wxString& path)
{
    auto e = std::make_shared<Expectation>();
    e->kind = Expectation::Kind::Folder;
    e->match.description = "folder dialog answered with " + path.utf8_string();
    e->text = path;
    e->answer = wxID_OK;
    return expect(e);
}

SeenDialog AnswerMessageBox(const wxString& text, int answer)
{
    // wxMessageBox's own codes stand for the buttons' ids the dialog returns.
    switch (answer) {
    case wxYES:
        answer = wxID_YES;
        break;
    case wxNO:
        answer = wxID_NO;
        break;
    case wxOK:
        answer = wxID_OK;
        break;
    case wxCANCEL:
        answer = wxID_CANCEL;
        break;
    default:
        break;
    }
    auto e = std::make_shared<Expectation>();
    e->kind = Expectation::Kind::Message;
    e->match.description = "message box containing \"" + text.utf8_string() + "\"";
    e->text = text;
    e->answer = answer;
    return expect(e);
}

SeenDialog WhenMessageBoxShows(const wxString& text, int answer, std::function<void(const wxRect&)> steps)
{
    auto e = std::make_shared<Expectation>();
    e->kind = Expectation::Kind::ShownMessage;
    e->match.description = "message box containing \"" + text.utf8_string() + "\" shown";
    e->text = text;
    e->answer = answer;
    e->boxSteps = std::move(steps);
    return expect(e);
}

int PendingDialogs()
{
    return static_cast<int>(expectations().size());
}

void FailPendingDialogs()
{
    for (const auto& e : expectations())
        ADD_FAILURE() << "the expected " << e->match.description << " never showed";
    expectations().clear();
}

namespace detail
{

bool TakeExpectedDialog(wxDialog* dialog, int& answer)
{
    // A dialog shown through two modal hooks (the generic message box asks once itself, then as a
    // dialog) is the one being answered already: it goes on to the screen.
    for (const auto& a : answering())
        if (a->dialog == dialog) {
            answer = wxID_NONE;
            return true;
        }
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    auto* file = dynamic_cast<wxFileDialogBase*>(dialog);
    auto* folder = dynamic_cast<wxDirDialogBase*>(dialog);
    auto& list = expectations();
    for (auto it = list.begin(); it != list.end(); ++it) {
        const std::shared_ptr<Expectation> e = *it;
        DialogSeen& seen = *e->seen;
        bool taken = false;
        switch (e->kind) {
        case Expectation::Kind::Message:
        case Expectation::Kind::ShownMessage:
            if (box) {
                const wxString all = box->GetTitle() + "\n" + box->GetMessage() + "\n" + box->GetExtendedMessage();
                taken = e->text.empty() || all.Contains(e->text);
                seen.message = box->GetMessage();
            }
            break;
        case Expectation::Kind::File:
            if (file) {
                seen.folder = file->GetDirectory();
                seen.name = file->GetFilename();
                file->SetPath(e->text);
                taken = true;
            }
            break;
        case Expectation::Kind::Folder:
            if (folder) {
                seen.folder = folder->GetPath();
                // The path the dialog gives back: the native chooser keeps its own until it is
                // accepted on the screen.
                folder->wxDirDialogBase::SetPath(e->text);
                taken = true;
            }
            break;
        case Expectation::Kind::Steps:
            taken = !box && !file && e->match.test && e->match.test(dialog);
            break;
        }
        if (!taken)
            continue;
        list.erase(it);
        seen.shown = true;
        seen.title = dialog->GetTitle();
        if (e->kind == Expectation::Kind::Steps) {
            startSteps(dialog, e);
            answer = wxID_NONE; // shown; the steps end it
        } else if (e->kind == Expectation::Kind::ShownMessage) {
            startMessageSteps(dialog, e);
            answer = wxID_NONE; // shown; its button is clicked
        } else {
            seen.answer = e->answer;
            seen.ended = true;
            answer = e->answer;
        }
        return true;
    }
    return false;
}

void DialogEnded(wxDialog* dialog, int answer)
{
    auto& list = answering();
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->dialog == dialog) {
            const std::shared_ptr<Answering> a = *it;
            a->timer->Stop();
            auto& seen = *a->expectation->seen;
            if (a->expectation->kind != Expectation::Kind::ShownMessage) // a box keeps the button clicked
                seen.answer = answer;
            seen.ended = true;
            if (!a->ran)
                ADD_FAILURE() << "the " << a->expectation->match.description
                              << " closed before its steps could run";
            list.erase(it);
            return;
        }
}

} // namespace detail

// --- steps ------------------------------------------------------------------------------------------

void Step(const std::string& name)
{
    const int number = ++stepState().number;
    std::printf("[step %d] %s\n", number, name.c_str());
    std::fflush(stdout);
    if (!shotFolder().empty()) {
        PumpFor(100);
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%02d-", number);
        saveScreen(prefix + name);
    }
}

} // namespace guitest
