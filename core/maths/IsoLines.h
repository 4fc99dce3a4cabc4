#pragma once
// Lines of equal value over a rectilinear grid, and the blue-to-red false-colour scale of the maps.

#include "core/maths/Geometry.h"
#include "core/maths/InterpPoint.h"

#include <vector>

// One piece of an iso-line from start to end. The positions are the points' y and z; x is 0.
struct IsoSegment {
    InterpPoint start;
    InterpPoint end;
};

// Appends to out the pieces of the iso-line at level over a grid of rows x columns nodes: node (i, j)
// is grid[i][j] with the value values[i][j]; all nodes of a row share y, all nodes of a column share z
// (x takes no part). Marching squares, one piece at most per cell, cells in row order then column
// order; the end points are edge midpoints (no interpolation by value); a value equal to the level
// counts as above it; the two saddle cases give nothing. Coordinates are computed in single precision.
// Returns 1; nothing happens when rows < 2 or columns < 2. Returns 0 and appends nothing when grid or
// values hold fewer than rows x columns nodes.
int ExtractIsoLines(const std::vector<std::vector<Vec3>>& grid, const std::vector<std::vector<float>>& values, int rows,
                    int columns, float level, std::vector<IsoSegment>& out);

// False colour (r, g, b) of t in [0, 1] in four equal bands: blue (0) - cyan (0.25) - green (0.5) -
// yellow (0.75) - red (1). Above 1 the colour is red; below 0 the green component goes negative.
Vec3 ValueToColor(float t);
