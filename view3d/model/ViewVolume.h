#pragma once
// ViewVolume: the part of the world a viewport shows, for leaving out of a frame the items that
// cannot reach a pixel of it. The volume is the clip volume of a world-to-clip matrix (a point
// times the matrix gives clip coordinates x, y, z, w; visible where -w <= x, y, z <= w). A box
// that lies wholly on the outer side of one of the six planes draws nothing there: every point,
// line and triangle inside the box is clipped away, in perspective too (the planes are linear in
// the world point, so a box that reaches behind the eye is judged right).
//
// Wide and smoothed lines may be drawn a pixel or two past the viewport's edge, so the four side
// planes can be moved outwards by a margin in pixels; the near and far planes are kept as they are.

#include "core/maths/Geometry.h"
#include "view3d/model/GlViewport.h"

class ViewVolume
{
  public:
    // The clip volume of worldToClip, its left/right planes moved out by marginX and its
    // bottom/top planes by marginY (both in normalised device units: the viewport spans -1..1).
    explicit ViewVolume(const Matrice& worldToClip, double marginX = 0, double marginY = 0);
    // The viewport's volume (its view, then its projection), its sides moved out by marginPixels.
    static ViewVolume Of(const GlViewport& viewport, double marginPixels);
    // The same volume for points first moved by before (the ground shadow's projection): a box
    // whose image under before lies outside.
    static ViewVolume Of(const GlViewport& viewport, double marginPixels, const Matrice& before);

    // True when the box (min, max) lies wholly outside one plane of the volume: nothing in it can
    // be seen. A box that only misses the volume across a corner is kept (drawn and clipped).
    bool Excludes(const Vec3& min, const Vec3& max) const;
    // How many pixels across the box shows at most: the larger side of the screen rectangle around
    // its eight projected corners, for a volume made by Of (the viewport's size in pixels). Infinite
    // when a corner lies on or behind the eye's plane (its image is unbounded) or the size in
    // pixels is unknown.
    double PixelSpan(const Vec3& min, const Vec3& max) const;
    // At most how many pixels the image of any point of the box moves when the point moves by up
    // to distance (world units) in any direction, for a volume made by Of. Infinite when the box
    // grown by distance reaches the eye's plane or the size in pixels is unknown.
    double PixelsMoved(const Vec3& min, const Vec3& max, double distance) const;

    // What the three above tell of one box, from one projection of its corners: Excludes,
    // PixelSpan, and Moved(distance) as PixelsMoved.
    class BoxSight
    {
      public:
        bool excluded = false;
        bool withinDepth = true; // every corner between the near and the far plane
        double span = 0;
        double Moved(double distance) const;
        // Where the box shows in the window, for a volume made by Of and a box in front of the
        // eye's plane (span finite): the rectangle around its corners' images (window pixels, y up,
        // the viewport's offset included) and the least window depth of its corners (0 at the near
        // plane, 1 at the far plane), no more than the depth of any of its points.
        double left = 0, right = 0, bottom = 0, top = 0;
        double nearest = 0;

      private:
        friend class ViewVolume;
        const ViewVolume* m_volume = nullptr;
        bool m_inFront = true;           // every corner in front of the eye's plane
        double m_wLeast = 0;             // the least clip w of the corners
        double m_xMost = 0, m_yMost = 0; // the largest |clip x|, |clip y| of the corners
    };
    BoxSight Sight(const Vec3& min, const Vec3& max) const;

  private:
    static ViewVolume ofViewport(const GlViewport& viewport, double marginPixels, const Matrice& toClip);
    // Corner (bit 0: x, 1: y, 2: z of max, else of min) of the box in clip coordinates x y z w.
    void clipCorner(const Vec3& min, const Vec3& max, int corner, double clip[4]) const;

    Matrice m_toClip;
    double m_growX = 1;
    double m_growY = 1;
    double m_halfWidthPixels = 0; // 0: not known
    double m_halfHeightPixels = 0;
    double m_middleX = 0, m_middleY = 0; // the viewport's middle in the window
};

// True when no pixel centre (i + 0.5, j + 0.5 for whole i, j) lies in the rectangle around the three
// window points (x[k], y[k]) grown by margin on every side: a triangle with those corners covers no
// pixel's centre, so the GL draws no fragment of it.
bool MissesPixelCentres(const double x[3], const double y[3], double margin);
