// The flexible pipe: its B-spline centreline, tube mesh, reshaping, point moves and pose pass.

#include "core/Globals.h"
#include "document/DocumentTestSupport.h"

#include <btBulletCollisionCommon.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace doctest;

TEST(BSplineTest, KnotsAreClampedAtBothEnds)
{
    EXPECT_EQ(BSplineKnots(2), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(BSplineKnots(3), (std::vector<int>{0, 0, 0, 1, 2, 2, 2}));
}

TEST(BSplineTest, ThreePointsGiveTheQuadraticBezierCurve)
{
    const std::vector<Vec3> p = {Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(3, 0, 1)};
    const std::vector<Vec3> s = BSplineSample(2, p, 12);
    ASSERT_EQ(s.size(), 12u);
    for (int j = 0; j < 11; ++j) {
        const double t = j / 11.0;
        const Vec3 bezier = p[0] * ((1 - t) * (1 - t)) + p[1] * (2 * t * (1 - t)) + p[2] * (t * t);
        ExpectVecNear(s[j], bezier, 1e-5, "sample");
    }
    EXPECT_EQ(s.back(), p.back());
}

TEST(BSplineTest, CurveStartsAtTheFirstAndEndsAtTheLastControlPoint)
{
    const std::vector<Vec3> p = {Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, -1, 0), Vec3(3, 0.5, 2), Vec3(4, 0, 0)};
    const std::vector<Vec3> s = BSplineSample(4, p, 20);
    ExpectVecNear(s.front(), p.front(), 1e-12);
    EXPECT_EQ(s.back(), p.back());
}

TEST(BSplineTest, TwoPointsGiveTheirSegment)
{
    const std::vector<Vec3> p = {Vec3(1, 1, 1), Vec3(1, 3, 2)};
    const std::vector<Vec3> s = BSplineSample(1, p, 8);
    ASSERT_EQ(s.size(), 8u);
    for (int j = 0; j < 8; ++j)
        ExpectVecNear(s[j], p[0] + (p[1] - p[0]) * (j / 7.0), 1e-12, "sample");
}

struct PipeFixture : DocumentFixture {
    OwnedScene s;
    Flessibile* pipe = nullptr;

    Flessibile* makePipe(const std::vector<Vec3>& points, const wchar_t* corrugated = L"0", const wchar_t* colour = L"")
    {
        Vars v = itemVars(L"FLEXIBLE", L"hose");
        v.Set(L"EXT_DIAMETER", L"0.08");
        v.Set(L"CORRUGATED", corrugated);
        if (*colour)
            v.Set(L"COLOR", colour);
        auto* p = static_cast<Flessibile*>(s.scene.AddObject(v));
        s.owned.emplace_back(p);
        p->placedItemId = static_cast<int>(s.owned.size());
        p->AddConnection(point(Matrice()));
        p->AddConnection(point(Matrice()));
        p->points = points;
        p->Reshape(-1);
        return p;
    }
};

TEST_F(PipeFixture, SmoothPipeHasFourSamplesPerPointAndItsLastSampleExact)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0)});
    ASSERT_EQ(pipe->centreline.size(), 12u);
    EXPECT_EQ(pipe->centreline.back(), pipe->points.back());
    EXPECT_FLOAT_EQ(pipe->outerDiameter, 80.0f);
    EXPECT_EQ(pipe->model->vertices.size(), 12u * kTubeSides);
    EXPECT_EQ(pipe->model->faceCount, 11u * kTubeSides * 2);
    // The tube surrounds every sample at the outer radius.
    for (size_t k = 0; k < pipe->centreline.size(); ++k)
        for (int j = 0; j < kTubeSides; ++j)
            EXPECT_NEAR(Length(pipe->model->vertices[k * kTubeSides + j] - pipe->centreline[k]), 0.04, 1e-9);
}

TEST_F(PipeFixture, CorrugatedPipeAlternatesHalfAndFullRadius)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0)}, L"1");
    ASSERT_EQ(pipe->centreline.size(), 96u);
    EXPECT_NEAR(Length(pipe->model->vertices[0] - pipe->centreline[0]), 0.02, 1e-9);
    EXPECT_NEAR(Length(pipe->model->vertices[kTubeSides] - pipe->centreline[1]), 0.04, 1e-9);
}

TEST_F(PipeFixture, RingsStayAcrossTheCentreline)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0), Vec3(2, 2, 1)});
    const auto& c = pipe->centreline;
    for (size_t k = 1; k + 1 < c.size(); ++k) {
        Vec3 t = c[k + 1] - c[k - 1];
        t.Normalize();
        for (int j = 0; j < kTubeSides; ++j) {
            const Vec3 radial = pipe->model->vertices[k * kTubeSides + j] - c[k];
            EXPECT_NEAR(Dot(radial, t), 0.0, 0.04 * 0.2) << "sample " << k;
        }
    }
}

// An unattended run draws no tube: the pipe's centreline, size and box are made at once, its faces
// when something draws the model or walks its vertices (Model::LoadGeometry), from the pipe as it
// was last shaped; a later reshape before that drops the faces of the earlier shape.
TEST_F(PipeFixture, UnattendedRunMakesTheTubeFacesWhenFirstAsked)
{
    BatchMode = true;
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    pipe->points = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0)};
    pipe->Reshape(-1);
    BatchMode = false;
    ASSERT_EQ(pipe->centreline.size(), 12u);
    EXPECT_FLOAT_EQ(pipe->outerDiameter, 80.0f);
    ExpectVecNear(pipe->model->bboxMax, Vec3(1, 2, 0), 1e-12);
    EXPECT_TRUE(pipe->model->vertices.empty());
    EXPECT_EQ(pipe->model->faceCount, 0u);

    ASSERT_TRUE(pipe->model->LoadGeometry());
    ASSERT_EQ(pipe->model->vertices.size(), 12u * kTubeSides);
    EXPECT_EQ(pipe->model->faceCount, 11u * kTubeSides * 2);
    // Each corner's normal points from its ring's centre out through it (the ring's radius is
    // 0.04 m), and the normals go with the vertices: no index array repeats the vertices' one.
    const Model& tube = *pipe->model;
    EXPECT_TRUE(tube.normalIndices.empty());
    for (size_t i = 0; i < tube.vertexIndices.size(); ++i) {
        const int v = tube.vertexIndices[i];
        const int n = tube.NormalIndexOf(i);
        ASSERT_TRUE(n >= 0 && n < static_cast<int>(tube.normals.size())) << "corner " << i;
        const Vec3 out = (tube.vertices[static_cast<size_t>(v)] - pipe->centreline[static_cast<size_t>(v) / kTubeSides]) * 25.0;
        ExpectVecNear(tube.normals[static_cast<size_t>(n)], out, 1e-9, "normal");
    }
    // The rings follow the bent centreline at the outer radius (0.08 m across), the first one
    // square to the start's axis (y).
    for (size_t k = 0; k < pipe->centreline.size(); ++k)
        for (int j = 0; j < kTubeSides; ++j)
            EXPECT_NEAR(Length(pipe->model->vertices[k * kTubeSides + j] - pipe->centreline[k]), 0.04, 1e-9);
    for (int j = 0; j < kTubeSides; ++j)
        EXPECT_NEAR(pipe->model->vertices[j].y, 0.0, 1e-9);
    // Asked again, nothing is added.
    EXPECT_TRUE(pipe->model->LoadGeometry());
    EXPECT_EQ(pipe->model->vertices.size(), 12u * kTubeSides);
}

// The collision hulls of a pipe whose faces wait are made from its faces, made for them.
TEST_F(PipeFixture, UnattendedRunPipeStillGetsItsCollisionHulls)
{
    BatchMode = true;
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    BatchMode = false;
    btCollisionShape* shape = pipe->CollisionShape();
    ASSERT_NE(shape, nullptr);
    btVector3 low, high;
    btTransform identity;
    identity.setIdentity();
    shape->getAabb(identity, low, high);
    // The tube 2 m long up y and 0.08 m across, in collision units (times 100), with a small margin.
    EXPECT_NEAR(high.y() - low.y(), 200.0, 1.0);
    EXPECT_NEAR(high.x() - low.x(), 8.0, 1.0);
}

struct ColourCase {
    const char* name;
    const wchar_t* text;
    Vec4 colour;
};

class PipeColourTest : public PipeFixture, public testing::WithParamInterface<ColourCase>
{
};

TEST_P(PipeColourTest, ReadsTheCatalogueColour)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, L"0", GetParam().text);
    EXPECT_EQ(pipe->colour, GetParam().colour);
    EXPECT_EQ(pipe->GetDrawStyle().colour, GetParam().colour);
}

const ColourCase kColours[] = {
    {"GreyFromThreeNumbers", L"(0.5,0.5,0.5)", Vec4(0.5, 0.5, 0.5, 1)},
    {"WordGivesWhite", L"red", Vec4(1, 1, 1, 1)},
    {"TwoNumbersGiveWhite", L"(0.5,0.5)", Vec4(1, 1, 1, 1)},
};

INSTANTIATE_TEST_SUITE_P(Colours, PipeColourTest, testing::ValuesIn(kColours),
                         [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST_F(PipeFixture, ReshapeBasesThePipeOnItsStartAndTurnsTheEndsAlongTheCurve)
{
    pipe = makePipe({Vec3(1, 1, 1), Vec3(1, 2, 1), Vec3(2, 3, 1), Vec3(3, 3, 1)});
    ExpectVecNear(pipe->points[0], Vec3(0, 0, 0), 1e-12);
    ExpectMatNear(pipe->connections[0].local, Matrice(), 0);
    ExpectMatNear(pipe->world, pipe->connections[0].world, 1e-12);
    // The world positions of the points did not change.
    ExpectVecNear(TransformPoint(pipe->world, pipe->points[3]), Vec3(3, 3, 1), 1e-9);
    // Both end axes run along the pipe, from the start towards the end.
    ExpectVecNear(FrameAxis(pipe->connections[0].world), Vec3(0, 1, 0), 1e-6);
    ExpectVecNear(FrameAxis(pipe->connections[1].world), Vec3(1, 0, 0), 1e-6);
    ExpectVecNear(FramePosition(pipe->connections[1].world), Vec3(3, 3, 1), 1e-9);
}

TEST_F(PipeFixture, PointNextToAHeldStartSlidesAlongItsAxisAndKeepsItsDistance)
{
    Object* boiler = s.add();
    boiler->AddConnection(point(Matrice::Translation(0, 1, 0), L"F"));
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0)});
    Connection::Connect(&pipe->connections[0], &boiler->connections[0]);
    const Vec3 start = pipe->points[0];
    Vec3 axis = FrameAxis(pipe->connections[0].local);
    axis.Normalize();
    Flessibile::MovePoint(pipe, 1, start - axis * 2.0); // behind the start
    ExpectVecNear(pipe->points[1] - pipe->points[0], axis * 0.1, 1e-9);
    const Vec3 held = pipe->points[0];
    Flessibile::MovePoint(pipe, 0, Vec3(5, 5, 5));
    ExpectVecNear(pipe->points[0], held, 0);
}

TEST_F(PipeFixture, ConnectingTheStartPutsThePipeOnTheTarget)
{
    Object* boiler = s.add();
    boiler->AddConnection(point(Matrice::Translation(0, 1, 0), L"F"));
    boiler->SetPosition(2, 0, 0);
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 0.5, 0), Vec3(0.5, 1, 0)});
    Connection::Connect(&pipe->connections[0], &boiler->connections[0]);
    ExpectVecNear(TransformPoint(pipe->world, pipe->points[0]), Vec3(2, 1, 0), 1e-9);
    ExpectVecNear(FramePosition(pipe->connections[0].world), Vec3(2, 1, 0), 1e-9);
    // Moving the boiler carries the pipe's start along; the curve bends to follow.
    boiler->SetPosition(2, 0, 1);
    ExpectVecNear(TransformPoint(pipe->world, pipe->points[0]), Vec3(2, 1, 1), 1e-9);
}

TEST_F(PipeFixture, PipeEnteredAThirdTimeInOnePassDoesNothing)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0)});
    s.scene.version += 1;
    pipe->UpdatePoseFromJoints();
    EXPECT_EQ(FlexPassVisits(), 1);
    pipe->UpdatePoseFromJoints();
    EXPECT_EQ(FlexPassVisits(), 2);
    pipe->world = Matrice::Translation(9, 9, 9); // a third visit would re-pose the end points
    const Matrice end = pipe->connections[1].world;
    pipe->UpdatePoseFromJoints();
    EXPECT_EQ(FlexPassVisits(), 2);
    EXPECT_TRUE(pipe->connections[1].world == end);
}

TEST_F(PipeFixture, CollidingPipeShowsTheCollisionColour)
{
    pipe = makePipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    pipe->collided = true;
    const DrawStyle style = pipe->GetDrawStyle();
    EXPECT_EQ(style.drawCase, DrawCase::Collided);
    EXPECT_EQ(style.colour, Vec4(1, 0, 0, 1));
    pipe->selected = true;
    EXPECT_EQ(pipe->GetDrawStyle().drawCase, DrawCase::Selected);
}

TEST_F(PipeFixture, FewerThanTwoConnectionPointsIsAnError)
{
    auto* bare = static_cast<Flessibile*>(s.scene.AddObject(itemVars(L"FLEXIBLE")));
    s.owned.emplace_back(bare);
    bare->points = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)};
    EXPECT_THROW(bare->BuildMesh(), std::out_of_range);
    EXPECT_THROW(bare->Reshape(0), std::out_of_range);
    bare->points.clear();
    EXPECT_FALSE(bare->BuildMesh());
}

} // namespace
