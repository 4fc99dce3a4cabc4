#pragma once
// PictureDetail: how much of the design a viewport's picture carries. The exact picture is the one a
// still view shows, every frame the same. The navigation picture is drawn while the camera moves
// (CameraRest) in the viewports the frame draws again, for a design of more than
// kNavigationFromItems items: it leaves out what costs the software GL most for what it shows while
// the view moves, the outlines and the models' own lines, and draws each solid from a coarser level
// of it (no point moved by more than a few pixels). Every item still shows where it is, in its
// colours and as large.

#include <cstddef>

struct PictureDetail {
    bool navigation = false; // which of the two pictures this is
    bool outlines = true;    // the outlined items' sharp and silhouette edges
    bool modelLines = true;  // the lines of the items' models
    // What the faces drawn in front cover is worked out, and what they hide left out (on the
    // drawing's threads it costs a turning frame less than the software GL's drawing of what it
    // leaves out).
    bool cover = true;
    // A solid is drawn from the coarsest level of it that moves no point farther on the screen
    // (pixels).
    double mostPixelsMoved = 0.5;
    // Items spanning fewer pixels are drawn without their lines and outlined by their box.
    double detailFromPixels = 6;
    // Items spanning fewer pixels are drawn as a point.
    double solidFromPixels = 2;

    static PictureDetail Exact();
    static PictureDetail Navigation();
};

// Past this many items a design is drawn with the navigation picture while the camera moves; below
// it a frame is short enough drawn exact.
constexpr size_t kNavigationFromItems = 250;
inline bool NavigationPictureFor(size_t items)
{
    return items > kNavigationFromItems;
}

// How an item in its own colours is drawn in a viewport where its drawn box spans span pixels
// (ViewVolume::PixelSpan; infinite where it reaches the eye's plane).
enum class ItemDetail {
    Full,       // its solid (perhaps from a coarser level), lines and outline
    Simplified, // its solid, without its lines, outlined by its box
    Point,      // a point of one or two pixels
};
ItemDetail ItemDetailAt(const PictureDetail& detail, double span);
