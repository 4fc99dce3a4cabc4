#pragma once
// GlView: the OpenGL canvas the design view derives from. It owns the camera controller (four
// viewports, zoom, history), the selection buffer, the mouse state turned into numbered events and
// the key events; drawing, mouse and key handling are the derived view's (RenderScene,
// OnMouseEvent, OnKeyEvent). Every view draws through the one GL context all views share, so the
// models' display lists and the stock textures serve all of them.

#include "view3d/gl/GlSupport.h"
#include "view3d/model/ViewController.h"

#include <wx/glcanvas.h>

// Mouse event codes.
enum GlMouseEvent : int {
    MouseLeftUp = 0,
    MouseLeftDown = 1,
    MouseRightUp = 4,
    MouseRightDown = 5,
    MouseWheelForward = 6,
    MouseWheelBack = 7,
    MouseLeftDouble = 8,
    MouseRightDouble = 9,
    MouseMove = 10,
    MouseCancel = 11,
};

class GlView : public wxGLCanvas
{
  public:
    GlView(wxWindow* parent, bool flat);
    ~GlView() override;

    ViewController controller;
    GlSelectBuffer selection;
    double point[2] = {0, 0}; // last mouse position: x, and y from the bottom edge
    double previousPoint[2] = {0, 0};
    double delta[2] = {0, 0};
    double leftDown[2] = {0, 0}, leftUp[2] = {0, 0}, rightDown[2] = {0, 0}, rightUp[2] = {0, 0};
    bool leftHeld = false, rightHeld = false, controlHeld = false, shiftHeld = false;
    bool focused = false;
    Vec3 cursorPoint;

    // Draws one frame (and shows it when present is set).
    virtual void RenderScene(bool present = true) = 0;
    virtual void OnMouseEvent(int code) = 0;
    virtual void OnKeyEvent(int key) = 0;

    // Makes the shared context current on this canvas; false before the window can take it.
    bool MakeCurrent();
    bool SetActiveViewport(double x, double y);
    // A zoom step of the active viewport(s); animated in eight frames unless immediate or slow.
    void Zoom(double step, bool immediate);
    // Fits the box into all four viewports (animated in sixteen frames unless immediate), then
    // remembers the view.
    void ZoomToBox(const Vec3& min, const Vec3& max, bool immediate);
    void Pan(double dx, double dy);
    void PushView() { controller.PushView(); }
    void PrevView();
    void NextView();
    // The translucent zoom-window rectangle between two window points of the active viewport.
    void DrawRubberBand(const double a[2], const double b[2]);
    // Viewport i's rectangle, matrices (projection or pick region) for drawing.
    void ApplyViewport(const GlViewport& v, const double* pickRegion = nullptr);
    // The frame around viewport v (green when active and focused).
    void DrawFrame(const GlViewport& v);
    // The colour of a window pixel (x from the left, y from the top) after drawing a fresh frame
    // into the back buffer; black when nothing could be drawn.
    wxColour ReadPixel(int x, int y);
    // The whole window as it shows the scene, drawn afresh into the back buffer; an invalid image
    // when nothing could be drawn.
    wxImage ReadImage();

  protected:
    void layout();

  private:
    void onPaint(wxPaintEvent&);
    void onSize(wxSizeEvent&);
    void onMouse(wxMouseEvent&);
    void onKey(wxKeyEvent&);
    void onFocus(wxFocusEvent&);
    void button(int code, const wxMouseEvent& e);
};

// The process-wide switch of the zoom animations (switched off by a slow animation).
extern bool AnimateZoom;
