// bench_toolkit_window: the least the window program's toolkit does before a window's first OpenGL
// frame is on screen: the toolkit started, one top-level window of 1200 x 800 pixels
// holding one GL canvas, whose first paint makes the context, draws one frame (cleared, one
// triangle) and ends the program. Timed by the open benchmarks beside the window program's open:
// the toolkit's and the GL's fixed part of any open.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/dcclient.h>
#include <wx/glcanvas.h>

#include "FirstFrame.h"

#include <GL/gl.h>

#include <cstdlib>

namespace
{
wxGLAttributes canvasAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    return attributes;
}

class FirstFrameCanvas : public wxGLCanvas
{
public:
    explicit FirstFrameCanvas(wxWindow* parent)
        : wxGLCanvas(parent, canvasAttributes())
    {
        Bind(wxEVT_PAINT, &FirstFrameCanvas::onPaint, this);
    }

private:
    void onPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        wxGLContext context(this);
        SetCurrent(context);
        const wxSize size = GetClientSize();
        DrawFirstFrame(size.x, size.y);
        SwapBuffers();
        glFinish();
        std::_Exit(0);
    }
};

class FirstFrameApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "first frame", wxDefaultPosition, wxSize(1200, 800));
        new FirstFrameCanvas(frame);
        frame->Show();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP(FirstFrameApp);
