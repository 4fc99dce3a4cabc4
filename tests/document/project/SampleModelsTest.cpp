// The sample flue project opened for design with the built catalogue models: every placed item has
// its model, the joined connection points meet, and the pieces stack up the chimney one above the
// other instead of sharing one spot.

#include "document/ProjectTestSupport.h"

#include "core/HullProgram.h"
#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace
{

using namespace projtest;
namespace fs = std::filesystem;

class SampleModels : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        // The models the build converted, beside the copied catalogue; no hull program.
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "Manufacturers",
                 fs::path(AppFolder()) / "Data" / "Manufacturers",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        m_savedQhull = QhullProgram();
        QhullProgram() = (work() / "no-hull-program").string();
        ModelCache().clear();
        BatchMode = false;
    }
    void TearDown() override
    {
        ModelCache().clear();
        QhullProgram() = m_savedQhull;
        ShippedCatalogueTest::TearDown();
    }

    static Vec3 origin(const Matrice& m) { return Vec3(m.m[3][0], m.m[3][1], m.m[3][2]); }
    static double distance(const Vec3& a, const Vec3& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    // Opens into doc a copy of the sample named name, which must open with a sub-project.
    void openCopy(TovraDoc& doc, const char* name)
    {
        const fs::path copy = work() / name;
        fs::copy_file(sample(name), copy);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(LoadErrorText());
        ASSERT_FALSE(doc.subProjects.empty());
    }

    std::string m_savedQhull;
    // The documents read their items' models as the program's do.
    const DocumentServices withModels{.modelLoader = &LoadModel};
};

TEST_F(SampleModels, JoinedPiecesStandAtDistinctPlacesUpTheChimney)
{
    TovraDoc doc(withModels);
    ASSERT_NO_FATAL_FAILURE(openCopy(doc, "FlueSystemFull.tovra"));
    SolarDoc& sub = *doc.subProjects[0];
    EXPECT_TRUE(LoadErrorText().empty()) << WideToUtf8(LoadErrorText());

    std::map<std::wstring, Object*> byType;
    for (SolarObject* item : sub.items) {
        ASSERT_NE(item->object, nullptr);
        byType[item->object->vars.GetText(L"SOLAR_TYPE")] = item->object;
    }
    // All seven items of the sample are placed; the line-model pieces have their own models, with one
    // node per connection point.
    EXPECT_EQ(sub.items.size(), 7u);
    for (const wchar_t* type : {L"PYRX_BOILER", L"PYRX_BASE", L"PYRX_CHIM_SEGM_TER", L"PYRX_TERMINAL"}) {
        ASSERT_TRUE(byType.count(type)) << WideToUtf8(type);
        const Object* piece = byType[type];
        ASSERT_NE(piece->model, nullptr) << WideToUtf8(type);
        EXPECT_FALSE(piece->model->sourcePath.empty()) << "read from its file: " << WideToUtf8(type);
        EXPECT_EQ(piece->model->nodes.size(), piece->connections.size()) << WideToUtf8(type);
    }

    // Every joint meets: both points of a joint are at one place.
    for (SolarObject* item : sub.items)
        for (const Connection& point : item->object->connections)
            if (point.joint) {
                const Connection* partner = nullptr;
                for (SolarObject* other : sub.items)
                    for (const Connection& c : other->object->connections)
                        if (c.joint == point.joint && &c != &point)
                            partner = &c;
                ASSERT_NE(partner, nullptr);
                EXPECT_LT(distance(origin(point.world), origin(partner->world)), 1e-4)
                    << WideToUtf8(item->object->vars.GetText(L"NAME")) << " point " << point.id;
            }

    // Up the chimney: base, then the chimney module standing on it, then the terminal on top, each
    // origin higher than the one before by the height of the piece below it: the base's
    // ALTEZZA_BASE of 0.55 m (the catalogue's base) and the module's floor of 3 m (its shortest length H_MIN of 1 m
    // stretched three times in the sample).
    const Object* base = byType[L"PYRX_BASE"];
    const Object* chimney = byType[L"PYRX_CHIM_SEGM_TER"];
    const Object* terminal = byType[L"PYRX_TERMINAL"];
    const Vec3 b = origin(base->world), c = origin(chimney->world), t = origin(terminal->world);
    const double baseHeight = base->model->bboxMax.y - base->model->bboxMin.y;
    const double chimneyHeight = (chimney->model->bboxMax.y - chimney->model->bboxMin.y) * chimney->elongation;
    EXPECT_NEAR(chimney->model->bboxMax.y - chimney->model->bboxMin.y, 1.0, 1e-4);
    EXPECT_NEAR(c.y - b.y, 0.55, 1e-4);
    EXPECT_NEAR(t.y - c.y, 3.0, 1e-4);
    // The drawn outlines span those heights too (the node marks may stand a little beyond them).
    EXPECT_GE(baseHeight, 0.5 - 1e-4);
    EXPECT_GE(chimneyHeight, 3.0 - 1e-4);
    EXPECT_NEAR(c.x, b.x, 1e-6);
    EXPECT_NEAR(t.x, c.x, 1e-6);
    // The chimney stands upright: its own up axis is the world's.
    EXPECT_NEAR(chimney->world.m[1][1], 1.0, 1e-6);
}

} // namespace

namespace
{

class EverySampleModels : public SampleModels, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EverySampleModels, OpensForDesignWithEveryItemAndItsOwnModel)
{
    const fs::path copy = work() / GetParam();
    fs::copy_file(sample(GetParam()), copy);
    // The number of placed items the file holds.
    const std::string text = testsupport::TempAppFolder::read(copy);
    size_t placed = 0;
    for (size_t at = text.find("<solarobject "); at != std::string::npos; at = text.find("<solarobject ", at + 1))
        ++placed;
    TovraDoc doc(withModels);
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(LoadErrorText());
    EXPECT_TRUE(LoadErrorText().empty()) << WideToUtf8(LoadErrorText());
    size_t items = 0;
    for (const auto& sub : doc.subProjects)
        for (SolarObject* item : sub->items) {
            ++items;
            ASSERT_NE(item->object, nullptr);
            Object& object = *item->object;
            const std::wstring name = object.vars.GetText(L"NAME");
            if (object.geometryKind != kGeometryModel)
                continue;
            // Every plain item has a model read from the file its catalogue names (never a stand-in
            // box), and a line model carries one node per connection point (at least one).
            ASSERT_NE(object.model, nullptr) << WideToUtf8(name);
            const bool cached = std::any_of(ModelCache().begin(), ModelCache().end(),
                                            [&](const auto& m) { return m.get() == object.model; });
            EXPECT_TRUE(cached) << WideToUtf8(name);
            if (!object.model->lineIndices.empty()) {
                EXPECT_EQ(object.model->nodes.size(), std::max<size_t>(1, object.connections.size()))
                    << WideToUtf8(name);
            }
        }
    EXPECT_EQ(items, placed);
}

INSTANTIATE_TEST_SUITE_P(Samples, EverySampleModels,
                         ::testing::Values("AirDuct.tovra", "EquationPlant.tovra", "FlueAssembly.tovra",
                                           "FlueSystem.tovra", "FlueSystemFull.tovra", "SimulationRooms.tovra",
                                           "SimulationPlant.tovra", "BoilerCascadeBuilding.tovra",
                                           "SolarOffer.tovra", "SolarPlant.tovra", "SolarPlantFull.tovra"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace

namespace
{

// The flue samples opened for design: the connecting pipe reaches the chimney's side inlet from
// outside. Its end lies on the inlet, outside the chimney's outer wall, and no point of its centre
// line beside the chimney comes nearer the chimney's axis than the two outer radii together (a
// pipe closer than that runs through the chimney's wall), but for its end on the inlet.
class PipeBesideTheChimney : public SampleModels, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(PipeBesideTheChimney, ThePipeEndsOnTheInletAndStaysOutsideTheChimney)
{
    TovraDoc doc(withModels);
    ASSERT_NO_FATAL_FAILURE(openCopy(doc, GetParam()));
    SolarDoc& sub = *doc.subProjects[0];
    Object* chimney = nullptr;
    Flessibile* pipe = nullptr;
    for (SolarObject* item : sub.items) {
        ASSERT_NE(item->object, nullptr);
        if (item->object->vars.GetText(L"GROUP") == L"PYRX_CHIMNEY")
            chimney = item->object;
        if (item->object->vars.GetText(L"GROUP") == L"PYRX_CONN_PIPE")
            pipe = dynamic_cast<Flessibile*>(item->object);
    }
    ASSERT_NE(chimney, nullptr);
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(chimney->model, nullptr);
    ASSERT_GE(pipe->connections.size(), 2u);
    ASSERT_GE(pipe->centreline.size(), 2u);

    // The chimney's axis: its origin, its up direction, its drawn height.
    const Vec3 foot = origin(chimney->world);
    Vec3 up(chimney->world.m[1][0], chimney->world.m[1][1], chimney->world.m[1][2]);
    const double scale = std::sqrt(Dot(up, up));
    ASSERT_GT(scale, 0);
    up = Vec3(up.x / scale, up.y / scale, up.z / scale);
    const double height = (chimney->model->bboxMax.y - chimney->model->bboxMin.y) * chimney->elongation * scale;
    const double chimneyRadius = chimney->vars.GetFloat(L"DIAM_EXT", 0) / 2;
    const double pipeRadius = pipe->vars.GetFloat(L"EXT_DIAMETER", 0) / 2;
    ASSERT_GT(chimneyRadius, 0);
    ASSERT_GT(pipeRadius, 0);
    // Where a point stands against the chimney: along its axis, and away from it.
    auto along = [&](const Vec3& p) { return Dot(p - foot, up); };
    auto away = [&](const Vec3& p) {
        const Vec3 d = p - foot;
        const double a = Dot(d, up);
        const Vec3 r(d.x - a * up.x, d.y - a * up.y, d.z - a * up.z);
        return std::sqrt(Dot(r, r));
    };

    // The pipe's end joined to the chimney lies on the chimney's inlet, outside its wall.
    const Connection* inlet = nullptr;
    const Connection* end = nullptr;
    for (const Connection& point : chimney->connections)
        for (const Connection& own : pipe->connections)
            if (point.joint && point.joint == own.joint)
                inlet = &point, end = &own;
    ASSERT_NE(inlet, nullptr) << "the pipe is not joined to the chimney";
    EXPECT_LT(distance(origin(inlet->world), origin(end->world)), 1e-4);
    EXPECT_GE(away(origin(inlet->world)), chimneyRadius);
    const Vec3 last = TransformPoint(pipe->world, pipe->centreline.back());
    const Vec3 first = TransformPoint(pipe->world, pipe->centreline.front());
    const Vec3 joined = origin(end->world);
    EXPECT_LT(std::min(distance(last, joined), distance(first, joined)), 1e-3) << "the drawn pipe ends elsewhere";

    // No sample of the drawn pipe beside the chimney lies inside it; away from the joined end (whose
    // face stands on the inlet across the pipe's axis) the pipe's whole section stays out too.
    for (size_t i = 0; i < pipe->centreline.size(); ++i) {
        const Vec3 p = TransformPoint(pipe->world, pipe->centreline[i]);
        const double a = along(p);
        if (a < -pipeRadius || a > height + pipeRadius)
            continue;
        const bool atTheEnd = distance(p, joined) <= pipeRadius;
        EXPECT_GE(away(p), atTheEnd ? chimneyRadius : chimneyRadius + pipeRadius)
            << "sample " << i << " of " << pipe->centreline.size() << " at (" << p.x << ", " << p.y << ", " << p.z
            << ") is " << away(p) << " m from the chimney's axis, " << a << " m up it";
    }
}

// The pipe of a design opened for design is drawn around the shape it was left in by the read
// (made, joined, posed): its tube lies ready for any drawing, kTubeSides points around each sample
// of its centreline at its outer radius (half that on the narrow rings of a corrugated pipe). So
// it stays after an edit: the pipe bent by moving a point holds the tube of its new shape at once.
TEST_P(PipeBesideTheChimney, TheOpenedPipesTubeFollowsItsLastShapeAndEachEdit)
{
    TovraDoc doc(withModels);
    ASSERT_NO_FATAL_FAILURE(openCopy(doc, GetParam()));
    Flessibile* pipe = nullptr;
    for (SolarObject* item : doc.subProjects[0]->items)
        if (item->object && item->object->vars.GetText(L"GROUP") == L"PYRX_CONN_PIPE")
            pipe = dynamic_cast<Flessibile*>(item->object);
    ASSERT_NE(pipe, nullptr);
    ASSERT_NE(pipe->model, nullptr);
    ASSERT_GE(pipe->points.size(), 3u);
    const double radius = pipe->vars.GetFloat(L"EXT_DIAMETER", 0) / 2;
    const bool corrugated = pipe->vars.GetText(L"CORRUGATED") == L"1";
    ASSERT_GT(radius, 0);
    auto expectTubeAroundCentreline = [&](const char* when) {
        const Model& tube = *pipe->model;
        EXPECT_FALSE(tube.deferredFaces) << when << ": the tube is left for a drawing to make";
        ASSERT_EQ(tube.vertices.size(), pipe->centreline.size() * kTubeSides) << when;
        EXPECT_EQ(tube.faceCount, (pipe->centreline.size() - 1) * kTubeSides * 2) << when;
        for (size_t k = 0; k < pipe->centreline.size(); ++k) {
            const double r = corrugated && k % 2 == 0 ? radius / 2 : radius;
            for (int j = 0; j < kTubeSides; ++j)
                EXPECT_NEAR(distance(tube.vertices[k * kTubeSides + j], pipe->centreline[k]), r, 1e-9)
                    << when << ": ring " << k << ", side " << j;
        }
    };
    expectTubeAroundCentreline("opened");
    // A point between the held ends moved aside bends the pipe.
    const int middle = static_cast<int>(pipe->points.size()) / 2;
    const std::vector<Vec3> before = pipe->centreline;
    Flessibile::MovePoint(pipe, middle, pipe->points[static_cast<size_t>(middle)] + Vec3(0.05, 0.05, 0.05));
    EXPECT_NE(pipe->centreline, before) << "the edit left the pipe's shape as it was";
    expectTubeAroundCentreline("bent");
}

INSTANTIATE_TEST_SUITE_P(Samples, PipeBesideTheChimney,
                         ::testing::Values("FlueAssembly.tovra", "FlueSystem.tovra", "FlueSystemFull.tovra"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace

namespace
{

// The solar sample's parts stand apart as a plant does: the collector field on its own, beside
// and above its tank (the boxes of their models where the design puts them do not meet), and the
// drawn pipe runs from one to the other.
TEST_F(SampleModels, TheSolarSamplesCollectorStandsOutsideItsTank)
{
    TovraDoc doc(withModels);
    ASSERT_NO_FATAL_FAILURE(openCopy(doc, "SolarPlantFull.tovra"));
    SolarDoc& sub = *doc.subProjects[0];
    sub.scene.UpdateAll();
    const Object* collector = nullptr;
    const Object* tank = nullptr;
    for (SolarObject* item : sub.items) {
        const std::wstring group = item->object->vars.GetText(L"GROUP");
        if (group == L"SOLARCOLL")
            collector = item->object;
        if (group == L"TANK")
            tank = item->object;
    }
    ASSERT_TRUE(collector && tank && collector->model && tank->model);
    auto box = [](const Object* o, Vec3& low, Vec3& high) {
        const Vec3 at = origin(o->world);
        low = Vec3(at.x + o->model->bboxMin.x, at.y + o->model->bboxMin.y, at.z + o->model->bboxMin.z);
        high = Vec3(at.x + o->model->bboxMax.x, at.y + o->model->bboxMax.y, at.z + o->model->bboxMax.z);
    };
    Vec3 cLow, cHigh, tLow, tHigh;
    box(collector, cLow, cHigh);
    box(tank, tLow, tHigh);
    const bool meet = cLow.x < tHigh.x && tLow.x < cHigh.x && cLow.y < tHigh.y && tLow.y < cHigh.y &&
                      cLow.z < tHigh.z && tLow.z < cHigh.z;
    EXPECT_FALSE(meet) << "collector " << cLow.x << ".." << cHigh.x << ", " << cLow.y << ".." << cHigh.y
                       << "; tank " << tLow.x << ".." << tHigh.x << ", " << tLow.y << ".." << tHigh.y;
}

} // namespace
