#pragma once
// The outline a box shows on the screen: the convex hull of the images of its eight corners. Drawn
// as a closed loop through the corners at its turns, it spans the same screen rectangle as the
// box's twelve edges, with half of their segments or fewer (six where three faces show, four where
// one shows face on).

#include "core/maths/Geometry.h"

#include <array>

struct BoxSilhouette {
    // Corners of the box (bit 0: x, bit 1: y, bit 2: z of the box's max, else of its min) at the
    // outline's turns, counter-clockwise on the screen (x to the right, y up), starting from the
    // one lowest on the screen (the leftmost of those).
    std::array<int, 8> corners{};
    int count = 0;
};

// The silhouette of a box whose corner k shows at screen[k] (x, y in pixels, z its depth, smaller
// nearer). Images that lie within `same` pixels of each other count once, as the nearest of them;
// corners on a straight side between two turns are left out. One corner when all eight images
// coincide, two when they lie on one line.
BoxSilhouette SilhouetteOf(const std::array<Vec3, 8>& screen, double same = 1e-6);
