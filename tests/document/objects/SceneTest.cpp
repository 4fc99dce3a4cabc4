// The object scene: factory, removal with bridging, bounds and the collision test over the
// objects' convex hulls.

#include "document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using namespace doctest;

struct SceneFixture : DocumentFixture {
    OwnedScene s;
    std::vector<std::unique_ptr<Model>> models;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        ConfigVars().Set(L"bShowCollisions", L"1");
    }
    // An object showing a 1 x 1 x 1 box (from its origin) with a hull, placed at (x, y, z).
    Object* box(double x, double y, double z, const Vec3& size = Vec3(1, 1, 1))
    {
        models.push_back(hulledBox(Vec3(0, 0, 0), size));
        Object* o = s.add();
        o->model = models.back().get();
        o->world = Matrice::Translation(x, y, z);
        o->inverseWorld = o->world.InverseRigid();
        return o;
    }
    // A flexible hose 0.1 m across, joined at both ends, along points (not yet reshaped).
    Flessibile* hose(std::vector<Vec3> points)
    {
        Vars pipeVars = itemVars(L"FLEXIBLE", L"hose");
        pipeVars.Set(L"EXT_DIAMETER", L"0.1");
        auto* pipe = static_cast<Flessibile*>(s.scene.AddObject(pipeVars));
        s.owned.emplace_back(pipe);
        pipe->placedItemId = 99;
        pipe->AddConnection(point(Matrice()));
        pipe->AddConnection(point(Matrice()));
        pipe->points = std::move(points);
        return pipe;
    }
};

TEST_F(SceneFixture, EmptySceneHasTheUnitBoxWithoutMargin)
{
    s.scene.UpdateBounds();
    ExpectVecNear(s.scene.boundsMin, Vec3(-1, -1, -1), 0);
    ExpectVecNear(s.scene.boundsMax, Vec3(1, 1, 1), 0);
}

TEST_F(SceneFixture, ObjectWithoutModelGivesAMarginAroundItsOrigin)
{
    Object* o = s.add();
    o->SetPosition(2, 3, 4);
    ExpectVecNear(s.scene.boundsMin, Vec3(1.85, 2.85, 3.85), 1e-12);
    ExpectVecNear(s.scene.boundsMax, Vec3(2.15, 3.15, 4.15), 1e-12);
}

TEST_F(SceneFixture, BoundsFollowRotationAndElongation)
{
    Object* o = box(0, 0, 0, Vec3(1, 2, 1));
    o->elongation = 1.5f;
    o->world = Matrice::RotationZ(90);
    s.scene.UpdateBounds();
    // Y (stretched to 3) turns onto -X.
    EXPECT_NEAR(s.scene.boundsMin.x, -3.15, 1e-6);
    EXPECT_NEAR(s.scene.boundsMax.y, 1.15, 1e-6);
}

// A model without a vertex (a drawing symbol of the building or the fuel) whose box has been
// computed reads min (9999, ...) and max (-9999, ...): the object counts as its origin, so a view
// zoomed to the design does not take in the whole 20 km of that box.
TEST_F(SceneFixture, AModelWithoutVerticesCountsAsItsObjectsOrigin)
{
    auto symbol = std::make_unique<Model>();
    symbol->ComputeBoundingBox();
    Object* o = s.add();
    o->model = symbol.get();
    o->SetPosition(2, 3, 4);
    Vec3 lo(9999, 9999, 9999), hi(-9999, -9999, -9999);
    Object::GrowBounds(o, lo, hi);
    ExpectVecNear(lo, Vec3(2, 3, 4), 1e-12);
    ExpectVecNear(hi, Vec3(2, 3, 4), 1e-12);
    models.push_back(std::move(symbol));
}

struct CollisionCase {
    const char* name;
    Vec3 secondAt;
    double turnDegrees; // of the second box about Z
    bool collide;
};

class CollisionTest : public SceneFixture, public testing::WithParamInterface<CollisionCase>
{
};

TEST_P(CollisionTest, MarksBothObjectsOnlyWhenTheyOverlap)
{
    Object* a = box(0, 0, 0);
    Object* b = box(0, 0, 0);
    b->world = ThenM(Matrice::RotationZ(GetParam().turnDegrees), Matrice::TranslationV(GetParam().secondAt));
    s.scene.UpdateAll();
    EXPECT_TRUE(s.scene.IsRegistered(a));
    EXPECT_TRUE(s.scene.IsRegistered(b));
    EXPECT_EQ(a->collided, GetParam().collide);
    EXPECT_EQ(b->collided, GetParam().collide);
}

const CollisionCase kCollisions[] = {
    {"HalfOverlapAlongX", Vec3(0.5, 0, 0), 0, true},      {"SmallCornerOverlap", Vec3(0.9, 0.9, 0.9), 0, true},
    {"ContainedInside", Vec3(0.25, 0.25, 0.25), 0, true}, {"TwoMetresApart", Vec3(3, 0, 0), 0, false},
    {"GapOfOneCentimetre", Vec3(1.01, 0, 0), 0, false},   {"AboveWithAGap", Vec3(0, 0, 1.2), 0, false},
    {"TurnedIntoTheFirst", Vec3(1.3, 0.2, 0), 45, true},  {"TurnedAwayWithAGap", Vec3(1.8, 0.2, 0), 45, false},
};

INSTANTIATE_TEST_SUITE_P(Placements, CollisionTest, testing::ValuesIn(kCollisions),
                         [](const testing::TestParamInfo<CollisionCase>& info) {
                             return std::string(info.param.name);
                         });

// A design is read item after item along its chains; the collision world is filled in another
// order to keep its box tree shallow. Whatever the count, every object must reach the world and
// the flags must name exactly the overlapping ones.
// More overlapping pairs than the collision world keeps room for up front: the pairs beyond its
// room are worked out all the same, and an object apart from them all still touches nothing.
TEST_F(SceneFixture, EveryPairOfAnOverlappingRowCollidesHoweverManyThereAre)
{
    std::vector<Object*> row;
    for (int i = 0; i < 600; ++i)
        row.push_back(box(0.6 * i, 0, 0)); // each one 0.4 m into the next, 0.2 m short of the one after
    Object* apart = box(0, 5, 0);
    s.scene.UpdateAll();
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_TRUE(row[i]->collided) << i;
    EXPECT_FALSE(apart->collided);
    // Moved apart, none of them touches any more.
    for (size_t i = 0; i < row.size(); ++i) {
        row[i]->world = Matrice::Translation(1.5 * static_cast<double>(i), 0, 0);
        row[i]->inverseWorld = row[i]->world.InverseRigid();
    }
    s.scene.Refresh();
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_FALSE(row[i]->collided) << i;
}

TEST_F(SceneFixture, EveryObjectOfALongRowReachesTheWorldAndOnlyTheOverlappingOnesCollide)
{
    for (const int rowLength : {1, 2, 3, 64, 101}) {
        SCOPED_TRACE(rowLength);
        std::vector<Object*> row;
        for (int i = 0; i < rowLength; ++i)
            row.push_back(box(1.5 * i, 0, 0)); // half a metre between neighbours
        // One more box over the gap after the middle one: it reaches into both of its sides.
        const int middle = rowLength / 2;
        Object* across = box(1.5 * middle + 0.75, 0.2, 0);
        s.scene.UpdateAll();
        for (int i = 0; i < rowLength; ++i) {
            EXPECT_TRUE(s.scene.IsRegistered(row[i])) << i;
            EXPECT_EQ(row[i]->collided, i == middle || i == middle + 1) << i;
        }
        EXPECT_TRUE(s.scene.IsRegistered(across));
        EXPECT_TRUE(across->collided);
        for (Object* o : row)
            s.scene.RemoveObject(o, false);
        s.scene.RemoveObject(across, false);
    }
}

TEST_F(SceneFixture, CollisionFollowsMovesOfAnObject)
{
    Object* a = box(0, 0, 0);
    Object* b = box(5, 0, 0);
    s.scene.UpdateAll();
    EXPECT_FALSE(a->collided);
    b->SetPosition(0.5f, 0, 0);
    EXPECT_TRUE(a->collided);
    EXPECT_TRUE(b->collided);
    b->SetPosition(-3, 0, 0);
    EXPECT_FALSE(a->collided);
    EXPECT_FALSE(b->collided);
}

TEST_F(SceneFixture, StretchedObjectReachesItsNeighbour)
{
    Object* a = box(0, 0, 0);
    Object* b = box(0, 2.5, 0);
    s.scene.UpdateAll();
    EXPECT_FALSE(a->collided);
    a->SetElongation(3);
    EXPECT_TRUE(a->collided);
    EXPECT_TRUE(b->collided);
}

TEST_F(SceneFixture, JoinedNeighboursDoNotCountAsColliding)
{
    Object* a = box(0, 0, 0);
    Object* b = box(0, 0, 0);
    a->AddConnection(point(Matrice::Translation(0, 1, 0), L"M"));
    b->AddConnection(point(Matrice::Translation(0, 0.5, 0), L"F"));
    Connection::Connect(&b->connections[0], &a->connections[0]);
    s.scene.Refresh();
    EXPECT_FALSE(a->collided);
    EXPECT_FALSE(b->collided);
    Object* c = box(0.2, 0.6, 0.2);
    s.scene.Refresh();
    EXPECT_TRUE(c->collided);
    EXPECT_TRUE(a->collided);
}

// Whether two overlapping objects count as colliding follows their joint from test to test, whether
// they were first tested apart or already joined: joined, parted again while they still overlap
// (neither moves), joined again.
TEST_F(SceneFixture, ObjectsJoinedAndPartedWhileTheyOverlapFollowTheirJoint)
{
    for (const bool joinedAtFirst : {false, true}) {
        SCOPED_TRACE(joinedAtFirst ? "joined before the first test" : "tested apart first");
        Object* a = box(0, 0, 0);
        Object* b = box(0, 0.5, 0);
        a->AddConnection(point(Matrice::Translation(0, 1, 0), L"M"));
        b->AddConnection(point(Matrice::Translation(0, 0.5, 0), L"F"));
        if (!joinedAtFirst) {
            s.scene.Refresh();
            EXPECT_TRUE(a->collided);
            EXPECT_TRUE(b->collided);
        }
        Connection::Connect(&b->connections[0], &a->connections[0]);
        s.scene.Refresh();
        EXPECT_FALSE(a->collided);
        EXPECT_FALSE(b->collided);
        a->connections[0].DeleteJoint();
        ASSERT_FALSE(a->IsJoinedTo(b));
        s.scene.Refresh();
        EXPECT_TRUE(a->collided);
        EXPECT_TRUE(b->collided);
        Connection::Connect(&b->connections[0], &a->connections[0]);
        s.scene.Refresh();
        EXPECT_FALSE(a->collided);
        EXPECT_FALSE(b->collided);
        s.scene.RemoveObject(a, false);
        s.scene.RemoveObject(b, false);
    }
}

TEST_F(SceneFixture, SettingOffLeavesTheFlagsAsTheyWere)
{
    Object* a = box(0, 0, 0);
    Object* b = box(5, 0, 0);
    ConfigVars().Set(L"bShowCollisions", L"0");
    a->collided = true;
    b->SetPosition(0.5f, 0, 0);
    EXPECT_TRUE(a->collided);
    EXPECT_FALSE(b->collided);
}

TEST_F(SceneFixture, RemovedObjectLeavesTheCollisionWorld)
{
    Object* a = box(0, 0, 0);
    Object* b = box(0.5, 0, 0);
    s.scene.UpdateAll();
    ASSERT_TRUE(a->collided);
    ASSERT_TRUE(s.scene.RemoveObject(b, false));
    EXPECT_FALSE(s.scene.IsRegistered(b));
    s.scene.Refresh();
    EXPECT_FALSE(a->collided);
}

TEST_F(SceneFixture, PipeThroughABoxCollidesAndAPipeBesideItDoesNot)
{
    Object* a = box(0, 0, 0);
    Flessibile* pipe = hose({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    pipe->world = Matrice::Translation(0.5, -0.5, 0.5);
    pipe->inverseWorld = pipe->world.InverseRigid();
    pipe->Reshape(-1);
    s.scene.UpdateAll();
    EXPECT_TRUE(pipe->collided);
    EXPECT_TRUE(a->collided);
    EXPECT_EQ(pipe->GetDrawStyle().drawCase, DrawCase::Collided);
    pipe->SetPosition(3, -0.5, 0.5);
    EXPECT_FALSE(pipe->collided);
    EXPECT_FALSE(a->collided);
    // Bent back through the box from where it stands: its new shape is the one tested.
    pipe->points = {Vec3(0, 0, 0), Vec3(-1.5, 0.5, 0), Vec3(-3, 1, 0)};
    pipe->Reshape(-1);
    s.scene.Refresh();
    EXPECT_TRUE(pipe->collided);
    EXPECT_TRUE(a->collided);
}

// Each segment of a pipe (two neighbouring rings) collides as the solid between its rings: a tube
// 0.1 m across (an octagon between 0.0462 and 0.05 m from its axis) up y, and a small box placed by
// the pipe's first two samples (0.18 m apart): wholly inside the tube between the rings, reaching
// 0.02 m into its side, standing 0.03 m clear of it; and a pipe bent round a corner (its centreline
// the arc from (0, 0) to (1, 1) through (0.25, 0.75)) with a box inside the bend, 0.3 m from the
// arc, which a hull round the whole pipe would reach.
TEST_F(SceneFixture, EachSegmentOfAPipeCollidesAsTheSolidBetweenItsRings)
{
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        Vec3 centre;  // the box's centre from the middle of the first two samples, or (bent) from the start
        double size;  // of the box, m
        bool bent;
        bool collides;
    };
    const Case cases[] = {
        {"inside between two rings", {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, Vec3(0, 0, 0), 0.02, false, true},
        {"into the side", {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, Vec3(0.03 + 0.05, 0, 0), 0.1, false, true},
        {"clear of the side", {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)}, Vec3(0.08 + 0.05, 0, 0), 0.1, false, false},
        {"inside the bend", {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)}, Vec3(0.55, 0.45, 0), 0.1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flessibile* pipe = hose(c.points);
        pipe->Reshape(-1);
        ASSERT_GE(pipe->centreline.size(), 2u);
        const Vec3 from = c.bent ? TransformPoint(pipe->world, pipe->points[0])
                                 : TransformPoint(pipe->world, (pipe->centreline[0] + pipe->centreline[1]) * 0.5);
        const Vec3 at = from + c.centre - Vec3(c.size / 2, c.size / 2, c.size / 2);
        Object* b = box(at.x, at.y, at.z, Vec3(c.size, c.size, c.size));
        s.scene.UpdateAll();
        EXPECT_EQ(pipe->collided, c.collides);
        EXPECT_EQ(b->collided, c.collides);
        ASSERT_TRUE(s.scene.RemoveObject(b, false));
        ASSERT_TRUE(s.scene.RemoveObject(pipe, false));
    }
}

TEST_F(SceneFixture, BridgeRefusesIncompatibleEndPoints)
{
    Object* left = s.add();
    Object* middle = s.add();
    Object* right = s.add();
    left->AddConnection(point(Matrice(), L"F"));
    right->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice::Translation(0, 1, 0), L"M"));
    Connection::Connect(&middle->connections[0], &left->connections[0]);
    Connection::Connect(&right->connections[0], &middle->connections[1]);
    EXPECT_FALSE(s.scene.RemoveObject(middle, true));
    EXPECT_EQ(s.scene.objects.size(), 3u);
    EXPECT_NE(middle->connections[0].joint, nullptr);
}

TEST_F(SceneFixture, BridgeJoinsTheNeighboursOfCompatibleEnds)
{
    Object* left = s.add();
    Object* middle = s.add();
    Object* right = s.add();
    left->AddConnection(point(Matrice(), L"F"));
    right->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice::Translation(0, 1, 0), L"F"));
    Connection::Connect(&middle->connections[0], &left->connections[0]);
    Connection::Connect(&right->connections[0], &middle->connections[1]);
    left->Update(); // left posed first, so right moves to it
    ASSERT_TRUE(s.scene.RemoveObject(middle, true));
    EXPECT_EQ(left->connections[0].GetPartner(), &right->connections[0]);
    EXPECT_EQ(middle->connections[0].joint, nullptr);
    EXPECT_EQ(middle->connections[1].joint, nullptr);
}

TEST_F(SceneFixture, BridgeIgnoresObjectsJoinedAtOtherPoints)
{
    Object* left = s.add();
    Object* middle = s.add();
    Object* right = s.add();
    left->AddConnection(point(Matrice(), L"F"));
    right->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice(), L"M"));
    middle->AddConnection(point(Matrice(), L"F"));
    middle->AddConnection(point(Matrice::Translation(0, 1, 0), L"F"));
    Connection::Connect(&middle->connections[0], &left->connections[0]);
    Connection::Connect(&right->connections[0], &middle->connections[2]);
    ASSERT_TRUE(s.scene.RemoveObject(middle, true));
    EXPECT_EQ(left->connections[0].joint, nullptr);
    EXPECT_EQ(right->connections[0].joint, nullptr);
}

// A catalogue of two items for the factory: objid 7 in "objects" only, objid 8 in both tables.
std::map<std::pair<std::wstring, int>, std::wstring>& catalogue()
{
    static std::map<std::pair<std::wstring, int>, std::wstring> items = {
        {{L"objects", 7}, L"FLEXIBLE"}, {{L"objects", 8}, L"QUOTE"}, {{L"elements", 8}, L"ELEMENT"}};
    return items;
}
std::vector<std::wstring> tablesAsked;

bool loadItem(const std::wstring& table, int objid, SharedVars& vars)
{
    tablesAsked.push_back(table);
    auto it = catalogue().find({table, objid});
    if (it != catalogue().end()) {
        vars.Set(L"ID", std::to_wstring(objid));
        vars.Set(L"OBJ_TYPE", it->second);
    }
    return true;
}

std::wstring sceneName;
std::wstring nameOf(const SolarDoc*)
{
    return sceneName;
}

struct FactoryCase {
    const char* name;
    const wchar_t* subProject;
    int objid;
    const wchar_t* type; // nullptr: no object
    int geometryKind;
    std::vector<std::wstring> tables;
};

class FactoryTest : public DocumentFixture, public testing::WithParamInterface<FactoryCase>
{
  protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        tablesAsked.clear();
    }
};

TEST_P(FactoryTest, ChoosesTheTableAndTheClass)
{
    const FactoryCase& c = GetParam();
    sceneName = c.subProject;
    ObjectScene scene;
    scene.loadItem = loadItem;
    scene.documentName = nameOf;
    std::unique_ptr<Object> o(scene.CreateObject(c.objid));
    EXPECT_EQ(tablesAsked, c.tables);
    if (!c.type) {
        EXPECT_EQ(o, nullptr);
        EXPECT_TRUE(scene.objects.empty());
        return;
    }
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->vars.GetText(L"OBJ_TYPE"), c.type);
    EXPECT_EQ(o->geometryKind, c.geometryKind);
    EXPECT_EQ(o->scene, &scene);
    ASSERT_EQ(scene.objects.size(), 1u);
    EXPECT_TRUE(o->connections.empty());
    scene.RemoveObject(o.get(), false);
}

const FactoryCase kFactory[] = {
    {"PipeFromObjects", L"Plant", 7, L"FLEXIBLE", kGeometryFlexible, {L"objects"}},
    {"DimensionLine", L"Plant", 8, L"QUOTE", kGeometryQuote, {L"objects"}},
    {"ElementsSubProjectReadsElements", L"#1523", 8, L"ELEMENT", kGeometryModel, {L"elements"}},
    {"ElementsSubProjectFallsBackToObjects", L"#1524", 7, L"FLEXIBLE", kGeometryFlexible, {L"elements", L"objects"}},
    {"UnknownItemGivesNoObject", L"Plant", 9, nullptr, 0, {L"objects"}},
};

INSTANTIATE_TEST_SUITE_P(Items, FactoryTest, testing::ValuesIn(kFactory),
                         [](const testing::TestParamInfo<FactoryCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentFixture, FactoryWithoutLoaderGivesNoObject)
{
    ObjectScene scene;
    EXPECT_EQ(scene.CreateObject(7), nullptr);
}

} // namespace
