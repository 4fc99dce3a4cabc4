// bench_gl_window: the least a window program that draws with OpenGL does before its first frame
// is on screen: it opens the display, loads the GL library and its driver, makes a context and a
// window of 1200 x 800 pixels, waits until the window is shown and draws one frame
// (cleared, one triangle), then ends. The open benchmarks time it beside the window program's open
// of a design: what no window program drawing through this GL can start faster than.

#include "FirstFrame.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_gl_window: no display\n");
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) {
        std::fprintf(stderr, "bench_gl_window: no visual with double buffer and depth\n");
        return 1;
    }
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    set.event_mask = ExposureMask | StructureNotifyMask;
    Window window = XCreateWindow(display, RootWindow(display, visual->screen), 0, 0, 1200, 800, 0, visual->depth,
                                  InputOutput, visual->visual, CWColormap | CWEventMask, &set);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose)
            break;
    }
    if (!context || !glXMakeCurrent(display, window, context)) {
        std::fprintf(stderr, "bench_gl_window: no GL context\n");
        return 1;
    }
    DrawFirstFrame(1200, 800);
    glXSwapBuffers(display, window);
    glFinish();
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XCloseDisplay(display);
    return 0;
}
