/*
 * Traces lines of equal value through a grid by marching squares and maps values to a colour
 * scale. ExtractIsoLines turns the four corners of a cell into a case number, looks up the two
 * edges crossed and has midpoint place an end on each. ValueToColor works independently of this.
 */
#include "core/maths/IsoLines.h"

namespace
{

enum Edge { AB, BC, CD, AD, None };

// Segment of each corner case (bit 1 = A, 2 = B, 4 = C, 8 = D at or above the level).
constexpr Edge kCaseEdges[16][2] = {
    {None, None}, {AD, AB}, {AB, BC},     {AD, BC}, {BC, CD}, {None, None}, {AB, CD}, {AD, CD},
    {AD, CD},     {AB, CD}, {None, None}, {BC, CD}, {AD, BC}, {AB, BC},     {AD, AB}, {None, None},
};

// Corners run A (i, j), B (i, j+1), C (i+1, j+1), D (i+1, j). A and B share y, so AB averages only
// z; AD shares z and averages only y.
InterpPoint midpoint(Edge e, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    float y = 0, z = 0;
    switch (e) {
    case AB:
        y = static_cast<float>(a.y);
        z = (static_cast<float>(a.z) + static_cast<float>(b.z)) / 2;
        break;
    case CD:
        y = static_cast<float>(c.y);
        z = (static_cast<float>(c.z) + static_cast<float>(d.z)) / 2;
        break;
    case AD:
        y = (static_cast<float>(a.y) + static_cast<float>(d.y)) / 2;
        z = static_cast<float>(a.z);
        break;
    case BC:
        y = (static_cast<float>(b.y) + static_cast<float>(c.y)) / 2;
        z = static_cast<float>(b.z);
        break;
    case None:
        break;
    }
    InterpPoint p(0.0f);
    p.y = y;
    p.z = z;
    return p;
}

} // namespace

int ExtractIsoLines(const std::vector<std::vector<Vec3>>& grid, const std::vector<std::vector<float>>& values, int rows,
                    int columns, float level, std::vector<IsoSegment>& out)
{
    // Must precede the size_t casts, which would turn a negative count into a huge one.
    if (rows < 2 || columns < 2)
        return 1;
    // The counts come with the arrays from the caller; a mismatch must not read past them.
    if (grid.size() < static_cast<size_t>(rows) || values.size() < static_cast<size_t>(rows))
        return 0;
    for (int i = 0; i < rows; ++i)
        if (grid[i].size() < static_cast<size_t>(columns) || values[i].size() < static_cast<size_t>(columns))
            return 0;

    for (int i = 0; i + 1 < rows; ++i) {
        const auto& gTop = grid[i];
        const auto& gBottom = grid[i + 1];
        const auto& vTop = values[i];
        const auto& vBottom = values[i + 1];
        for (int j = 0; j + 1 < columns; ++j) {
            // With only A at or above the level the case is 1, edges AD and AB. For A (y 0, z 0),
            // B (0, 2) and D (4, 0) the piece runs from (2, 0) to (0, 1).
            const int cell = (vTop[j] >= level ? 1 : 0) | (vTop[j + 1] >= level ? 2 : 0) |
                             (vBottom[j + 1] >= level ? 4 : 0) | (vBottom[j] >= level ? 8 : 0);
            const Edge from = kCaseEdges[cell][0];
            // Testing the first edge is enough, because the table pairs None only with None.
            if (from == None)
                continue;
            const Edge to = kCaseEdges[cell][1];
            const Vec3 &a = gTop[j], &b = gTop[j + 1], &c = gBottom[j + 1], &d = gBottom[j];
            out.push_back({midpoint(from, a, b, c, d), midpoint(to, a, b, c, d)});
        }
    }
    return 1;
}

// Adjacent bands agree at their borders, so the scale has no jumps; 0.6 gives (0.4, 1, 0).
Vec3 ValueToColor(float t)
{
    if (t > 1.0f)
        return {1, 0, 0};
    if (t >= 0.75f)
        return {1, 4.0f * (1.0f - t), 0};
    if (t >= 0.5f)
        return {4.0f * (t - 0.5f), 1, 0};
    if (t >= 0.25f)
        return {0, 1, 4.0f * (0.5f - t)};
    return {0, 4.0f * t, 1};
}
