#pragma once
// The window-test harness. wx is started once per program in a GoogleTest environment (not in
// main, so that listing the tests needs no display); tests place their windows at (0,0), drive them
// with wxUIActionSimulator, wait with Pump (never a bare sleep) and keep screenshots only when
// TOVRA_KEEP_SHOTS names a folder. Message boxes go through wxTEST_DIALOG or the core UI services;
// any other modal dialog fails the running test at once, naming its class, title and message, and
// returns Cancel instead of waiting for a click (unless a ModalAnswerScope says the test answers it).

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <ostream>
#include <string>

namespace guitest
{

// Runs the event loop until condition is true or timeoutMs passed; true when it became true.
bool Pump(const std::function<bool()>& condition, int timeoutMs = 3000);
// Runs the event loop for about ms milliseconds (lets the display settle after an action).
void PumpFor(int ms);

// Moves a top-level window to (0,0), shows, raises and focuses it, and waits for its first paint.
// False when it was not painted in time.
bool ShowAtOrigin(wxWindow* topLevel);

// Hides and destroys a top-level window and lets the display catch up, so the next test starts on
// a clean screen.
void CloseWindow(wxWindow* topLevel);

// Closes a top-level window the test made (CloseWindow) when it goes out of scope, unless the
// window is gone by then: a test that a failed assertion ends early leaves no window behind whose
// events would reach the tests after it when it refers to what its test has taken down.
class ClosedAtEnd
{
  public:
    explicit ClosedAtEnd(wxWindow* topLevel) : m_window(topLevel) {}
    ~ClosedAtEnd()
    {
        if (m_window)
            CloseWindow(m_window.get());
    }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

  private:
    wxWeakRef<wxWindow> m_window;
};

// Writes a PNG of the window as it is on the screen (read from the X server) to $TOVRA_KEEP_SHOTS/<name>.png when that
// variable names a folder; returns the path written ("" when none).
std::string TakeShot(wxWindow* window, const std::string& name);

// The screen's pixels in a rectangle of screen coordinates, read from the X server now.
wxImage ScreenImage(const wxRect& screenRect);

// The caption GTK draws on a button: its own, or, for a stock item, the stock item's caption in the
// desktop's language; without mnemonic underscores. "" for a window that is no button.
std::string DrawnCaption(wxWindow* button);

// The colour on the screen at a point of the window's client area.
wxColour PixelAt(wxWindow* window, const wxPoint& client);

// Mouse input at a point of the window's client area (moves there first, then waits).
void MoveTo(wxWindow* window, const wxPoint& client);
void ClickAt(wxWindow* window, const wxPoint& client);
void DoubleClickAt(wxWindow* window, const wxPoint& client);
// Types text into the focused control, then waits.
void Type(const wxString& text);
// One key press (a WXK_ code or a character), then waits.
void Key(int keycode, int modifiers = 0);

// While one lives, modal dialogs other than message boxes open as usual: the test answers them
// itself (typically a timer that finds the modal window and ends it). Message boxes still fail the
// test, since nothing can click a native message box. Keep one as long as the answering timer runs.
class ModalAnswerScope
{
  public:
    ModalAnswerScope();
    ~ModalAnswerScope();
    ModalAnswerScope(const ModalAnswerScope&) = delete;
    ModalAnswerScope& operator=(const ModalAnswerScope&) = delete;
};

} // namespace guitest

// Colours in test messages as "RGB(r,g,b)".
inline void PrintTo(const wxColour& colour, std::ostream* out)
{
    *out << "RGB(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue()) << ")";
}
