#pragma once
// Coarser versions of a model's solid for drawing it small: vertex clustering. The model's box is
// cut into cubic cells of one size; every vertex in a cell is moved to one point (the middle of the
// box around that cell's vertices), so no vertex moves farther than the level's error (at most half
// a cell's diagonal). Triangles whose corners fall into fewer than three cells vanish, and so do
// repeats of a triangle (the same three points in the same turn and material); an edge becomes the
// segment between its ends' points, or vanishes when both fall into one cell. The kept triangles and
// segments keep their order, so a level draws as the full solid does, only coarser.
//
// Levels are made for cells of the model's largest side divided by 2, 3, 4, 6, 8, 11, ... (powers of
// the root of 2, rounded) up to a finest number of divisions; a level is kept only where it has
// triangles and saves a good share of the triangles of the next finer level kept (or the full
// solid). A drawing chooses the coarsest level whose error,
// seen on the screen, stays under its bound (SolidLevel::Coarsest).

#include "core/maths/Geometry.h"

#include <array>
#include <cstddef>
#include <vector>

class Model;

struct SolidLevel {
    double cell = 0;                          // side of the cells, model units
    double error = 0;                         // the farthest any vertex moves, model units
    std::vector<Vec3> points;                 // one per cell used: where its vertices go
    std::vector<int> pointOf;                 // per vertex: its point, -1 for a vertex no triangle or edge uses
    std::vector<size_t> triangles;            // the triangles kept (index k: vertexIndices 3k..3k+2), in order
    std::vector<int> segmentOf;               // per edge of the model: its segment, -1 when it vanishes
    std::vector<std::array<int, 2>> segments; // the points at the ends of each segment

    // The coarsest of levels (finest first) whose error times scale is at most bound; -1 for none.
    static int Coarsest(const std::vector<SolidLevel>& levels, double scale, double bound);
};

// The levels of model's triangles and edges, finest first: cells of its box's largest side divided
// by 2^(k / stepsPerHalving) rounded to the nearest whole number, for k from finestPower *
// stepsPerHalving down to stepsPerHalving; the grid starts at the least corner of the box around the
// vertices in use, and points on its far sides belong to the last cell. Each level is kept where it
// has triangles and at most keepShare of the triangles of the level kept before it (the full solid
// first). None for a model without triangles, or with a triangle or edge whose vertex index is out
// of range.
std::vector<SolidLevel> MakeSolidLevels(const Model& model, int finestPower = 6, double keepShare = 0.75,
                                        int stepsPerHalving = 2);
