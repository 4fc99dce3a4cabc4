#include "gui/GuiTestSupport.h"

#include "gui/GuiDriver.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>

#include <algorithm>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace
{

// How many ModalAnswerScope objects live.
int g_answeringScopes = 0;

// The screen's pixels in a rectangle (screen coordinates), read from the X server at this moment.
wxImage grabScreen(const wxRect& r)
{
    wxImage image(std::max(r.width, 1), std::max(r.height, 1));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    const Window root = DefaultRootWindow(display);
    XImage* x = XGetImage(display, root, r.x, r.y, static_cast<unsigned>(image.GetWidth()),
                          static_cast<unsigned>(image.GetHeight()), AllPlanes, ZPixmap);
    if (x) {
        for (int j = 0; j < image.GetHeight(); ++j)
            for (int i = 0; i < image.GetWidth(); ++i) {
                const unsigned long p = XGetPixel(x, i, j);
                image.SetRGB(i, j, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

// Answers every modal dialog nobody expected: a message box that no test answers would otherwise
// wait for a click until CTest gives up on the program, telling nothing of what it said. The test
// fails here, naming the dialog, and the dialog returns Cancel at once so the test goes on.
// wx calls the hook registered last first, so a wxTEST_DIALOG block (whose hook is registered
// when the block starts) answers its expected dialogs before this one is asked; this hook only
// sees the dialogs such a block let through or reported as unexpected. Inside a ModalAnswerScope the
// test answers dialogs itself, except message boxes, which nothing but this hook can answer.
class UnexpectedDialogHook : public wxModalDialogHook
{
  protected:
    int Enter(wxDialog* dialog) override
    {
        // A dialog the test said would come (guitest::WhenDialogShows, AnswerFileDialog...).
        int answer = wxID_NONE;
        if (guitest::detail::TakeExpectedDialog(dialog, answer))
            return answer;
        if (g_answeringScopes > 0 && !dynamic_cast<wxMessageDialogBase*>(dialog))
            return wxID_NONE;
        ADD_FAILURE() << "Unexpected modal dialog (answered with Cancel): " << describe(dialog);
        return wxID_CANCEL;
    }
    void Exit(wxDialog* dialog) override { guitest::detail::DialogEnded(dialog, dialog->GetReturnCode()); }

  private:
    static std::string describe(wxDialog* dialog)
    {
        const wxClassInfo* info = dialog->GetClassInfo();
        wxString text =
            wxString::Format("%s titled \"%s\"", info ? info->GetClassName() : wxT("wxDialog"), dialog->GetTitle());
        if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            text << " saying \"" << box->GetMessage() << "\"";
            if (!box->GetExtendedMessage().empty())
                text << " (" << box->GetExtendedMessage() << ")";
        }
        return text.utf8_string();
    }
};

// A failed wx assertion fails the running test instead of opening wx's assertion dialog, which
// nobody would answer. wxTEST_DIALOG reports a dialog it did not expect this way.
void failOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    const std::string where = file.utf8_string();
    ADD_FAILURE_AT(where.c_str(), line) << "wx assertion \"" << cond.utf8_string() << "\" failed in "
                                        << func.utf8_string() << "(): " << msg.utf8_string();
}

// Starts wx for the whole program and stops it at the end.
class WxEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        std::setlocale(LC_ALL, "C");
        static char arg0[] = "tovra_gui_test";
        static char* argv[] = {arg0, nullptr};
        static int argc = 1;
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "wx could not start: is DISPLAY set (run under xvfb-run -a)?\n");
            std::exit(1);
        }
        wxTheApp->CallOnInit();
        // Tests close their frames one after the other; the last one closing must not end the
        // application's event handling.
        wxTheApp->SetExitOnFrameDelete(false);
        wxInitAllImageHandlers();
        std::setlocale(LC_ALL, "C");
        m_unexpectedDialogs.Register();
        m_previousAssertHandler = wxSetAssertHandler(failOnWxAssert);
    }
    void TearDown() override
    {
        wxSetAssertHandler(m_previousAssertHandler);
        m_unexpectedDialogs.Unregister();
        if (wxTheApp)
            wxTheApp->OnExit();
        wxEntryCleanup();
    }

  private:
    UnexpectedDialogHook m_unexpectedDialogs;
    wxAssertHandler_t m_previousAssertHandler = nullptr;
};

[[maybe_unused]] ::testing::Environment* const g_wxEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

} // namespace

namespace guitest
{

std::string DrawnCaption(wxWindow* button)
{
    if (!button || !GTK_IS_BUTTON(button->GetHandle()))
        return std::string();
    GtkButton* widget = GTK_BUTTON(button->GetHandle());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const gchar* label = gtk_button_get_label(widget);
    std::string caption = label ? label : "";
    GtkStockItem item;
    if (gtk_button_get_use_stock(widget) && gtk_stock_lookup(caption.c_str(), &item))
        caption = item.label;
    G_GNUC_END_IGNORE_DEPRECATIONS
    caption.erase(std::remove(caption.begin(), caption.end(), '_'), caption.end());
    return caption;
}

ModalAnswerScope::ModalAnswerScope()
{
    ++g_answeringScopes;
}

ModalAnswerScope::~ModalAnswerScope()
{
    --g_answeringScopes;
}

bool Pump(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        wxMilliSleep(5);
    }
}

void PumpFor(int ms)
{
    Pump([] { return false; }, ms);
}

bool ShowAtOrigin(wxWindow* topLevel)
{
    bool painted = false;
    auto onPaint = [&painted](wxPaintEvent& e) {
        painted = true;
        e.Skip();
    };
    topLevel->Bind(wxEVT_PAINT, onPaint);
    topLevel->Move(0, 0);
    topLevel->Show();
    topLevel->Raise();
    topLevel->SetFocus();
    topLevel->Refresh();
    const bool ok = Pump([&] { return painted && topLevel->IsShownOnScreen(); });
    topLevel->Unbind(wxEVT_PAINT, onPaint);
    PumpFor(100);
    return ok;
}

void CloseWindow(wxWindow* topLevel)
{
    if (!topLevel)
        return;
    topLevel->Hide();
    Pump([&] { return !topLevel->IsShownOnScreen(); }, 1000);
    topLevel->Destroy();
    wxTheApp->ProcessIdle(); // deletes the destroyed window
    PumpFor(100);
}

std::string TakeShot(wxWindow* window, const std::string& name)
{
    const char* folder = std::getenv("TOVRA_KEEP_SHOTS");
    if (!folder || !*folder)
        return std::string();
    PumpFor(50);
    const wxImage image = grabScreen(window->GetScreenRect());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = std::string(folder) + "/" + name + ".png";
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

wxImage ScreenImage(const wxRect& screenRect)
{
    return grabScreen(screenRect);
}

wxColour PixelAt(wxWindow* window, const wxPoint& client)
{
    const wxPoint at = window->ClientToScreen(client);
    const wxImage image = grabScreen(wxRect(at.x, at.y, 1, 1));
    return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
}

void MoveTo(wxWindow* window, const wxPoint& client)
{
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(client));
    PumpFor(60);
}

void ClickAt(wxWindow* window, const wxPoint& client)
{
    MoveTo(window, client);
    wxUIActionSimulator sim;
    sim.MouseClick();
    PumpFor(120);
}

void DoubleClickAt(wxWindow* window, const wxPoint& client)
{
    MoveTo(window, client);
    wxUIActionSimulator sim;
    sim.MouseDblClick();
    PumpFor(150);
}

void Type(const wxString& text)
{
    wxUIActionSimulator sim;
    sim.Text(text.utf8_str());
    PumpFor(120);
}

void Key(int keycode, int modifiers)
{
    wxUIActionSimulator sim;
    sim.Char(keycode, modifiers);
    PumpFor(120);
}

} // namespace guitest
