#pragma once
// A flexible pipe as the front view of a 2-D drawing shows it. Its tube is built as faces only
// (no line segments a drawing could trace), so the drawing follows its centreline instead: the
// curve through its control points in world coordinates, and the two sides of the tube half its
// outer diameter either side of it in the x-y plane (z is left out, as the drawing leaves it out).

#include "core/maths/Geometry.h"

#include <vector>

class Object;

struct FlexOutline {
    bool drawn = false;          // a flexible pipe whose centreline shows in the x-y plane
    std::vector<Vec3> centre;    // the centreline, world coordinates
    std::vector<Vec3> left;      // the sides of the tube, point by point with the centreline
    std::vector<Vec3> right;
    Vec3 middle;                 // the centreline's middle sample: where its number goes

    // The outline of object when it is a flexible pipe with at least two control points; drawn is
    // false for any other object and for a pipe that runs straight away from the viewer.
    static FlexOutline Of(const Object& object);
};
