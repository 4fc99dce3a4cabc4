// The headless model: bounding box, planes, edges, normals and the convex hull through qhull.

#include "core/HullProgram.h"
#include "document/DocumentTestSupport.h"
#include "core/RunFolder.h"
#include "TestSupport.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using namespace doctest;

TEST_F(DocumentFixture, BoundingBoxCoversEveryVertexAndEmptyModelKeepsStartValues)
{
    auto box = boxModel(Vec3(-1, 0, 2), Vec3(3, 0.5, 4));
    ExpectVecNear(box->bboxMin, Vec3(-1, 0, 2), 0);
    ExpectVecNear(box->bboxMax, Vec3(3, 0.5, 4), 0);
    Model empty;
    empty.ComputeBoundingBox();
    ExpectVecNear(empty.bboxMin, Vec3(9999, 9999, 9999), 0);
    ExpectVecNear(empty.bboxMax, Vec3(-9999, -9999, -9999), 0);
}

TEST_F(DocumentFixture, LineColourDefaultsToTheStandardSettingAndStoresIt)
{
    Model model;
    ExpectVecNear(model.lineColor, Vec3(0, 0, 0.8), 1e-12);
    EXPECT_TRUE(ConfigVars().Contains(L"colorLineStd"));
}

TEST_F(DocumentFixture, ClosedBoxHasSixPlanesAndTwelveOutlineEdges)
{
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box->ComputePlanes();
    EXPECT_EQ(box->planes.size(), 6u);
    EXPECT_EQ(box->facePlanes.size(), 12u);
    EXPECT_EQ(box->facing.size(), 6u);
    box->ComputeEdges();
    // The face diagonals join coplanar triangles and are dropped; the cube's edges stay.
    ASSERT_EQ(box->edges.size(), 12u);
    for (const Edge& e : box->edges) {
        EXPECT_NE(e.face2Plane, -1);
        EXPECT_NE(e.face1Plane, e.face2Plane);
        EXPECT_EQ(Length(box->vertices[e.end1] - box->vertices[e.end2]), 1.0);
    }
}

TEST_F(DocumentFixture, BorderEdgesOfAnOpenMeshAreSharp)
{
    Model tri;
    tri.vertices = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    tri.AddTriangle(0, 1, 2);
    tri.ComputePlanes();
    tri.ComputeEdges();
    ASSERT_EQ(tri.edges.size(), 3u);
    for (const Edge& e : tri.edges) {
        EXPECT_TRUE(e.sharp);
        EXPECT_EQ(e.face2Plane, -1);
    }
}

TEST_F(DocumentFixture, CornerNormalPointsOutOfTheBox)
{
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box->ComputeNormals();
    ASSERT_EQ(box->normalIndices.size(), box->vertexIndices.size());
    // Vertex 0 is the corner (0, 0, 0): one triangle of each of its three faces.
    const Vec3 n = box->normals[box->normalIndices[0]];
    const double k = -1 / std::sqrt(3.0);
    ExpectVecNear(n, Vec3(k, k, k), 1e-12);
    box->ComputeTexCoords();
    EXPECT_EQ(box->texCoordIndices.size(), box->vertexIndices.size());
}

TEST_F(DocumentFixture, HullIsMadeByQhullOnceAndReadFromItsFileAfterwards)
{
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 2, 3));
    box->vertices.emplace_back(0.5, 1, 1.5); // an inner point is not on the hull
    box->path = (app.path() / "box.wrl").wstring();
    ASSERT_TRUE(box->LoadHull());
    EXPECT_TRUE(std::filesystem::exists(app.path() / "box.hull"));
    EXPECT_TRUE(std::filesystem::exists(app.path() / "qhull.in"));
    EXPECT_EQ(box->hullTriangleCount, 12);
    EXPECT_EQ(box->hullIndexCount, 36);
    for (int index : box->hullIndices)
        EXPECT_LT(index, 8);
    ASSERT_NE(box->hullShape, nullptr);
    btVector3 lo, hi;
    btTransform identity;
    identity.setIdentity();
    box->hullShape->getAabb(identity, lo, hi);
    // Collision units are the model's metres times 100.
    EXPECT_NEAR(hi.y() - lo.y(), 200.0, 0.1);

    // A second model of the same file reads the hull file without starting the program.
    const std::string saved = QhullProgram();
    QhullProgram() = "/nonexistent/qhull";
    auto again = boxModel(Vec3(0, 0, 0), Vec3(1, 2, 3));
    again->vertices.emplace_back(0.5, 1, 1.5);
    again->path = box->path;
    EXPECT_TRUE(again->LoadHull());
    QhullProgram() = saved;
}

// In an installed program folder the hull of a model is kept in the user's cache, never beside the
// model; a second model of the same file finds it there without starting the program.
TEST_F(DocumentFixture, HullOfAnInstalledModelIsKeptInTheUsersCache)
{
    testsupport::TempAppFolder user;
    // The user's folder is only a folder: the program folder stays the installed one.
    AppFolder() = app.folder();
    const testsupport::EnvironmentValue cache("XDG_CACHE_HOME", (user.path() / "cache").string());
    const testsupport::EnvironmentValue state("XDG_STATE_HOME", (user.path() / "state").string());
    std::ofstream(app.path() / kInstallationMark) << "installed";
    std::filesystem::create_directories(app.path() / "Data/Models");
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 2, 3));
    box->path = (app.path() / "Data/Models/box.wrl").wstring();
    const std::filesystem::path cached =
        user.path() / "cache/tovra/hulls" / std::filesystem::path(app.path() / "Data/Models/box.hull").relative_path();
    EXPECT_EQ(box->HullCachePath(), cached.wstring());
    ASSERT_TRUE(box->LoadHull());
    EXPECT_EQ(box->hullTriangleCount, 12);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Data/Models/box.hull"));
    EXPECT_TRUE(std::filesystem::exists(cached));

    const std::string saved = QhullProgram();
    QhullProgram() = "/nonexistent/qhull";
    auto again = boxModel(Vec3(0, 0, 0), Vec3(1, 2, 3));
    again->path = box->path;
    EXPECT_TRUE(again->LoadHull());
    QhullProgram() = saved;
    EXPECT_EQ(again->hullTriangleCount, 12);
}

TEST_F(DocumentFixture, MissingHullProgramLeavesTheModelWithoutHull)
{
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box->path = (app.path() / "box.wrl").wstring();
    const std::string saved = QhullProgram();
    QhullProgram() = "/nonexistent/qhull";
    EXPECT_FALSE(box->LoadHull());
    QhullProgram() = saved;
    EXPECT_EQ(box->hullShape, nullptr);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "box.hull"));
}

// A line model drawn in one plane (tilted here, so no coordinate is constant) has no volume: no hull
// program is started for it, and the log says why rather than reporting a failed program.
TEST_F(DocumentFixture, FlatModelHasNoHullAndStartsNoProgram)
{
    auto flat = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    flat->vertices = {Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 2, 0), Vec3(1, 2, 1), Vec3(0.5, 1, 0.5)};
    flat->path = (app.path() / "flat.dae").wstring();
    ASSERT_TRUE(OpenLogFileNamed((app.path() / "flat.log").wstring()));
    EXPECT_FALSE(flat->LoadHull());
    CloseLogFile();
    const std::string log = testsupport::TempAppFolder::read(app.path() / "flat.log");
    EXPECT_FALSE(std::filesystem::exists(app.path() / "qhull.in"));
    EXPECT_NE(log.find("flat, no hull"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

    // One vertex off the plane by a millimetre in a metre: a solid, so the program is asked.
    auto solid = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    solid->vertices = {Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(0, 2, 0), Vec3(1, 2, 1), Vec3(0.5, 1, 0.501)};
    solid->path = (app.path() / "solid.dae").wstring();
    solid->LoadHull();
    EXPECT_TRUE(std::filesystem::exists(app.path() / "qhull.in"));
}

TEST_F(DocumentFixture, ModelPathWithoutExtensionHasNoHull)
{
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box->path = L"nodot";
    EXPECT_FALSE(box->LoadHull());
    EXPECT_EQ(box->hullShape, nullptr);
}

struct HullFileCase {
    const char* name;
    const char* fixture;
    bool loads;
};

class HullFileTest : public DocumentFixture, public testing::WithParamInterface<HullFileCase>
{
};

TEST_P(HullFileTest, AcceptsOnlyACompleteHullOfTheModelsVertices)
{
    const std::filesystem::path source = std::filesystem::path(TOVRA_FIXTURES_DIR) / "document" / GetParam().fixture;
    std::filesystem::copy_file(source, app.path() / "box.hull");
    auto box = boxModel(Vec3(0, 0, 0), Vec3(1, 1, 1));
    box->path = (app.path() / "box.wrl").wstring();
    const std::string saved = QhullProgram();
    QhullProgram() = "/nonexistent/qhull"; // the file is there: the program is not needed
    EXPECT_EQ(box->LoadHull(), GetParam().loads);
    EXPECT_EQ(box->hullShape != nullptr, GetParam().loads);
    QhullProgram() = saved;
}

const HullFileCase kHullFiles[] = {
    {"LinesWithoutTrailingBlank", "hull-lines-without-trailing-blank.hull", true},
    {"IndexPastTheLastVertex", "hull-index-out-of-range.hull", false},
    {"FewerIndicesThanTriangles", "hull-fewer-indices-than-triangles.hull", false},
    {"NegativeTriangleCount", "hull-negative-count.hull", false},
};

INSTANTIATE_TEST_SUITE_P(Files, HullFileTest, testing::ValuesIn(kHullFiles),
                         [](const testing::TestParamInfo<HullFileCase>& info) { return std::string(info.param.name); });

} // namespace
