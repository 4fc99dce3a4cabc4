// Which edges of a cube an outline shows seen from a point or along a direction, and which of its
// sharp edges are back edges (both faces clearly turned away): seen from a corner's side three of
// its twelve edges, none when it is seen face on in a parallel view (the sides are edge on), and
// none along a face seen exactly edge on in perspective. Counted by hand from the cube's faces.

#include "view3d/model/EdgeSight.h"

#include "document/model/Model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The cube from -0.5 to 0.5, each face two counter-clockwise triangles seen from outside with its
// own normal (so that every edge between two faces is sharp).
Model& cube()
{
    static Model m;
    if (!m.vertices.empty())
        return m;
    for (int k = 0; k < 8; ++k)
        m.vertices.push_back(Vec3(k & 1 ? 0.5 : -0.5, k & 2 ? 0.5 : -0.5, k & 4 ? 0.5 : -0.5));
    const int faces[6][4] = {{4, 5, 7, 6}, {1, 0, 2, 3}, {5, 1, 3, 7}, {0, 4, 6, 2}, {6, 7, 3, 2}, {0, 1, 5, 4}};
    const Vec3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        m.normals.push_back(normals[f]);
        const int* q = faces[f];
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            m.AddTriangle(t[0], t[1], t[2]);
            for (int j = 0; j < 3; ++j)
                m.normalIndices.push_back(f);
        }
    }
    m.ComputeBoundingBox();
    m.ComputePlanes();
    m.ComputeEdges();
    return m;
}

struct Counts {
    int drawn = 0, unseen = 0, back = 0;
};

// The edges of the cube as the outline sees them from eye (perspective) or along back (parallel).
Counts seen(bool perspective, const Vec3& eye, const Vec3& back, bool lookForBackEdges)
{
    const Model& m = cube();
    std::vector<char> facing(m.planes.size()), away;
    const Vec3 from = perspective ? eye : back * 100.0;
    for (size_t p = 0; p < m.planes.size(); ++p) {
        const Plane& q = m.planes[p];
        facing[p] = q.a * from.x + q.b * from.y + q.c * from.z + q.d > 0;
    }
    if (lookForBackEdges)
        PlanesTurnedAway(m, perspective, eye, back, away);
    Counts c;
    for (const Edge& e : m.edges)
        switch (SeenEdge(e, facing, away)) {
        case EdgeSeen::Drawn:
            ++c.drawn;
            break;
        case EdgeSeen::Unseen:
            ++c.unseen;
            break;
        case EdgeSeen::BackEdge:
            ++c.back;
            break;
        }
    return c;
}

TEST(EdgeSight, ASharpEdgeIsABackEdgeOnlyWhereBothItsFacesClearlyTurnAway)
{
    ASSERT_EQ(cube().edges.size(), 12u);
    ASSERT_EQ(cube().planes.size(), 6u);
    const double third = 1 / std::sqrt(3.0);
    struct Case {
        const char* what;
        bool perspective;
        Vec3 eye, back;
        int drawn, backEdges;
    };
    const Case cases[] = {
        // The +x, +y and +z faces turn towards the eye: the three edges where -x, -y and -z meet
        // have both faces turned away.
        {"from a corner's side", true, {2, 2, 2}, {}, 9, 3},
        {"from the opposite side", true, {-2, -3, -2}, {}, 9, 3},
        // Straight in front of +z: the four sides turn away too, so the edges between two sides
        // and those of the back face are back edges; the front face's four edges are not.
        {"face on, close", true, {0, 0, 3}, {}, 4, 8},
        // The +x face seen exactly edge on is not taken as turned away: its edges with -y and -z
        // are not back edges (they would make five).
        {"along the +x face", true, {0.5, 2, 2}, {}, 9, 3},
        // In a parallel view along z the sides are edge on: only the back face turns away, and an
        // edge needs two faces turned away.
        {"parallel, face on", false, {}, {0, 0, 1}, 12, 0},
        {"parallel, from a corner's side", false, {}, {third, third, third}, 9, 3},
    };
    for (const Case& c : cases) {
        const Counts looked = seen(c.perspective, c.eye, c.back, true);
        EXPECT_EQ(looked.drawn, c.drawn) << c.what;
        EXPECT_EQ(looked.back, c.backEdges) << c.what;
        EXPECT_EQ(looked.unseen, 0) << c.what << ": every edge of the cube is sharp";
        // Without the planes turned away every sharp edge is drawn.
        EXPECT_EQ(seen(c.perspective, c.eye, c.back, false).drawn, 12) << c.what;
    }
}

TEST(EdgeSight, AnEdgeThatIsNotSharpShowsOnlyOnTheSilhouette)
{
    // Two faces of planes 0 and 1 meeting at a smooth edge, and a border edge (one face).
    const Edge smooth{0, 1, 0, 1, false};
    const Edge border{0, -1, 0, 1, true};
    const std::vector<char> none;
    EXPECT_EQ(SeenEdge(smooth, {1, 0}, none), EdgeSeen::Drawn) << "one face towards the eye, one away";
    EXPECT_EQ(SeenEdge(smooth, {1, 1}, none), EdgeSeen::Unseen);
    EXPECT_EQ(SeenEdge(smooth, {0, 0}, {1, 1}), EdgeSeen::Unseen) << "not sharp: no back edge";
    EXPECT_EQ(SeenEdge(border, {0, 0}, {1, 1}), EdgeSeen::Drawn) << "a border edge has one face";
}

} // namespace
