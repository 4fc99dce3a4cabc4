// The placement list: a drop on a fitting point joins at once, an unfitting one is refused with
// its reason, an insertion joins both former neighbours and a cancelled one joins them again as
// before, a moved item is never deleted, a drop on the grid lands on a grid point, and the
// catalogue tree hands its query over and ends in the drop.

#include "view3d/placement/model/PlacementList.h"
#include "view3d/edit/EditTestSupport.h"
#include "view3d/tree/model/CatalogTree.h"
#include "ItalianTyping.h"

#include "core/Globals.h"
#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/project/Hooks.h"

#include <filesystem>
#include <fstream>

namespace
{
using namespace edittest;

class PlacementTest : public EditCatalogueTest
{
  protected:
    void SetUp() override
    {
        EditCatalogueTest::SetUp();
        sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"3d", L"Home", L"G");
        list = std::make_unique<PlacementList>(*sub);
        machine = std::make_unique<DesignInteraction>(*sub, picker, camera);
        drag = std::make_unique<CatalogDrag>(*sub, *machine, *list);
        drag->onRefused = [this](const std::wstring& why) { refused = why; };
        LanguageStrings().resize(24002);
        LanguageStrings()[24000] = L"No connection of %s fits %s - %s - %s";
        LanguageStrings()[24001] = L"Only on a connection point";
    }
    // Drags the catalogue item name and drops it at (x, y) with the picker pointing at target.
    SolarObject* DropItem(const std::wstring& name, Connection* target, int x = 10, int y = 10)
    {
        drag->draggedQuery = QueryByName(name);
        picker.connection = target;
        return drag->Drop(x, y, picker, camera);
    }
    bool Joined(Connection& a, Connection& b) { return a.joint && a.GetPartner() == &b; }

    std::unique_ptr<SolarDoc> sub;
    FakePicker picker;
    FakeCamera camera;
    std::unique_ptr<PlacementList> list;
    std::unique_ptr<DesignInteraction> machine;
    std::unique_ptr<CatalogDrag> drag;
    std::wstring refused;
};

TEST_F(PlacementTest, BoilerDroppedOnAFemalePointIsJoinedAtOnce)
{
    SolarObject* pipe = add(*sub, L"Pipe");
    Connection& female = pipe->object->connections[1];
    SolarObject* boiler = DropItem(L"Boiler", &female);
    ASSERT_NE(boiler, nullptr);
    EXPECT_TRUE(Joined(boiler->object->connections[0], female));
    EXPECT_FALSE(list->pending); // one fitting point in an ordinary sub-project: confirmed
    EXPECT_EQ(sub->state, 0);
    EXPECT_EQ(sub->items.size(), 2u);
}

TEST_F(PlacementTest, DropOnAnUnfittingPointIsRefusedWithItsReason)
{
    SolarObject* pipe = add(*sub, L"Pipe");
    EXPECT_EQ(DropItem(L"Boiler", &pipe->object->connections[0]), nullptr); // male on male
    EXPECT_EQ(sub->items.size(), 1u);
    EXPECT_NE(refused.find(L"Boiler fits FUMI - 80.0 - M"), std::wstring::npos) << WideToUtf8(refused);
    EXPECT_FALSE(list->pending);
    EXPECT_EQ(sub->state, 0);
}

TEST_F(PlacementTest, AccessoryAwayFromAPointIsRefusedAndDeleted)
{
    EXPECT_EQ(DropItem(L"Bracket", nullptr), nullptr);
    EXPECT_TRUE(sub->items.empty());
    EXPECT_EQ(refused, L"Only on a connection point");
}

TEST_F(PlacementTest, PipeDroppedOnAJoinedPointIsInsertedBetweenBoth)
{
    SolarObject* a = add(*sub, L"Pipe");
    SolarObject* b = add(*sub, L"Pipe");
    Connection::Connect(&b->object->connections[0], &a->object->connections[1]);
    sub->UpdateScene();
    SolarObject* c = DropItem(L"Pipe", &a->object->connections[1]);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Joined(c->object->connections[0], a->object->connections[1]));
    EXPECT_TRUE(Joined(c->object->connections[1], b->object->connections[0]));
}

TEST_F(PlacementTest, CancelledInsertionJoinsTheNeighboursAgainAsBefore)
{
    sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"2d", L"#1524", L"G"); // choices stay open
    list = std::make_unique<PlacementList>(*sub);
    SolarObject* a = add(*sub, L"Pipe");
    SolarObject* b = add(*sub, L"Pipe");
    Connection::Connect(&b->object->connections[0], &a->object->connections[1]);
    Joint* former = b->object->connections[0].joint;
    former->matrix1.m[3][1] = 0.125;
    const Matrice m1 = former->matrix1, m2 = former->matrix2;
    SolarObject* c = add(*sub, L"Pipe");
    list->SetDropped(c, &a->object->connections[1], Vec3());
    ASSERT_TRUE(list->FillLists());
    ASSERT_TRUE(list->pending);
    EXPECT_EQ(sub->state, 2);
    EXPECT_TRUE(Joined(c->object->connections[1], b->object->connections[0]));
    list->Cancel();
    EXPECT_EQ(sub->items.size(), 2u);
    ASSERT_TRUE(Joined(b->object->connections[0], a->object->connections[1]));
    Joint* again = b->object->connections[0].joint;
    EXPECT_EQ(again->first, &b->object->connections[0]);
    EXPECT_DOUBLE_EQ(again->matrix1.m[3][1], m1.m[3][1]);
    EXPECT_DOUBLE_EQ(again->matrix2.m[3][1], m2.m[3][1]);
    EXPECT_EQ(sub->state, 0);
}

TEST_F(PlacementTest, MovedItemIsNeverDeletedByARefusalOrCancel)
{
    SolarObject* a = add(*sub, L"Pipe");
    SolarObject* boiler = add(*sub, L"Boiler");
    list->SetMoved(boiler, &a->object->connections[0]); // male on male: nothing fits
    EXPECT_TRUE(list->FillLists());
    EXPECT_EQ(sub->items.size(), 2u);
    EXPECT_EQ(boiler->object->connections[0].joint, nullptr);
    EXPECT_FALSE(list->pending);
}

TEST_F(PlacementTest, DropOnEmptySpaceLandsOnTheNearestGridPoint)
{
    ConfigVars().Set(L"gridSnap", L"0.25");
    SolarObject* pipe = DropItem(L"Pipe", nullptr, 130, 60); // world (1.3, 0.6, 0)
    ASSERT_NE(pipe, nullptr);
    ASSERT_TRUE(list->pending); // two points to choose from
    ASSERT_EQ(list->connections.size(), 2u);
    EXPECT_EQ(list->connections[0].text, L"1 - 80.0 - FUMI - M");
    const Vec3 at = FramePosition(pipe->object->world);
    EXPECT_NEAR(at.x, 1.25, 1e-6);
    EXPECT_NEAR(at.y, 0.5, 1e-6);
    EXPECT_NEAR(at.z, 0.0, 1e-6);
    list->Ok();
    EXPECT_EQ(sub->items.size(), 1u);
    EXPECT_EQ(sub->state, 0);
}

// A building, a fuel: items without any connection point are placed where they are dropped on the
// grid; on a connection point nothing of theirs fits and the drop is refused with the reason.
TEST_F(PlacementTest, ItemWithoutConnectionPointsStandsWhereItIsDropped)
{
    ConfigVars().Set(L"gridSnap", L"0.25");
    SolarObject* building = DropItem(L"Building", nullptr, 130, 60); // world (1.3, 0.6, 0)
    ASSERT_NE(building, nullptr) << WideToUtf8(refused);
    EXPECT_TRUE(refused.empty()) << WideToUtf8(refused);
    EXPECT_FALSE(list->pending); // nothing to choose
    EXPECT_EQ(sub->state, 0);
    const Vec3 at = FramePosition(building->object->world);
    EXPECT_NEAR(at.x, 1.25, 1e-6);
    EXPECT_NEAR(at.y, 0.5, 1e-6);
    ASSERT_EQ(sub->items.size(), 1u);

    SolarObject* pipe = add(*sub, L"Pipe");
    EXPECT_EQ(DropItem(L"Building", &pipe->object->connections[1]), nullptr);
    EXPECT_NE(refused.find(L"Building fits FUMI - 80.0 - F"), std::wstring::npos) << WideToUtf8(refused);
    EXPECT_EQ(sub->items.size(), 2u);
}

// A catalogue boiler whose model file is not there (0.42 m wide, 0.72 m high, 0.35 m deep) is
// still placed when dropped: joined to a free point that fits, or on the grid, drawn as the box of
// its sizes, with one log line about the stand-in.
TEST_F(PlacementTest, ItemWithoutItsModelFileIsPlacedAsItsBox)
{
    DbResult row;
    ASSERT_TRUE(row.QueryBound(QueryByName(L"Boiler"), {}));
    ASSERT_EQ(row.rowCount, 1);
    const std::wstring boilerId = row.GetValue(0);
    TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,'SOLAR_M3D','Maker\\nowhere.dae')", {boilerId});
    for (auto [name, value] : {std::pair{L"WIDTH", L"0.42"}, {L"HEIGHT", L"0.72"}, {L"DEPTH", L"0.35"}})
        TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,?,?)", {boilerId, name, value});
    // The program's own loader: the file is looked for under the manufacturers' folder and is not
    // there. Its failure is logged rather than shown.
    const bool batchBefore = BatchMode;
    BatchMode = false;
    ++QuietModelLoad();
    ConfigVars().Set(L"gridSnap", L"0.25");

    struct Case {
        const char* what;
        bool onPipe;
    };
    for (const Case& c : {Case{"on the free point of a pipe", true}, Case{"on empty space", false}}) {
        SCOPED_TRACE(c.what);
        const std::string logBefore = testsupport::TempAppFolder::read(app.path() / "test.log");
        sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"3d", L"Home", L"G");
        sub->services.modelLoader = &LoadModel;
        list = std::make_unique<PlacementList>(*sub);
        machine = std::make_unique<DesignInteraction>(*sub, picker, camera);
        drag = std::make_unique<CatalogDrag>(*sub, *machine, *list);
        refused.clear();
        drag->onRefused = [this](const std::wstring& why) { refused = why; };
        SolarObject* pipe = c.onPipe ? add(*sub, L"Pipe") : nullptr;
        Connection* female = pipe ? &pipe->object->connections[1] : nullptr;

        SolarObject* boiler = DropItem(L"Boiler", female, 130, 60); // world (1.3, 0.6, 0)
        ASSERT_NE(boiler, nullptr) << WideToUtf8(refused);
        EXPECT_EQ(sub->items.size(), c.onPipe ? 2u : 1u);
        EXPECT_EQ(sub->state, 0);
        if (c.onPipe) {
            EXPECT_TRUE(Joined(boiler->object->connections[0], *female));
            EXPECT_FALSE(list->pending);
        } else {
            list->Ok();
            const Vec3 at = FramePosition(boiler->object->world);
            EXPECT_NEAR(at.x, 1.25, 1e-6);
            EXPECT_NEAR(at.y, 0.5, 1e-6);
        }
        EXPECT_EQ(sub->items.size(), c.onPipe ? 2u : 1u);

        const Model* box = boiler->object->model;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(IsBoundingBoxModel(box));
        EXPECT_EQ(box->lineIndices.size(), 24u); // the twelve edges
        EXPECT_NEAR(box->bboxMax.x - box->bboxMin.x, 0.42, 1e-9);
        EXPECT_NEAR(box->bboxMax.y - box->bboxMin.y, 0.72, 1e-9);
        EXPECT_NEAR(box->bboxMax.z - box->bboxMin.z, 0.35, 1e-9);

        const std::string log = testsupport::TempAppFolder::read(app.path() / "test.log").substr(logBefore.size());
        const std::string line = "nowhere.dae', drawn as its bounding box"; // the pipe has no model either
        size_t lines = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << log;
    }
    --QuietModelLoad();
    BatchMode = batchBefore;
}

// A model file that breaks the format (its unit is no number) is refused with one log line saying
// why, and the item is placed as its box all the same.
TEST_F(PlacementTest, ItemWhoseModelFileIsRefusedIsPlacedAsItsBox)
{
    DbResult row;
    ASSERT_TRUE(row.QueryBound(QueryByName(L"Boiler"), {}));
    ASSERT_EQ(row.rowCount, 1);
    const std::wstring boilerId = row.GetValue(0);
    TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,'SOLAR_M3D','Maker/broken.dae')", {boilerId});
    const std::filesystem::path file = app.path() / "Data" / "Manufacturers" / "Maker" / "broken.dae";
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\"?><COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" "
               "version=\"1.5.0\"><asset><unit meter=\"abc\"/></asset><library_geometries><geometry "
               "id=\"line-N_1_\"><mesh><source id=\"p\"><float_array id=\"a\" count=\"6\">0 0 0 0 1 0"
               "</float_array><technique_common><accessor source=\"#a\" count=\"2\" stride=\"3\"><param "
               "name=\"X\"/><param name=\"Y\"/><param name=\"Z\"/></accessor></technique_common></source>"
               "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices><lines count=\"1\">"
               "<input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 1</p></lines></mesh></geometry>"
               "</library_geometries><library_visual_scenes><visual_scene id=\"s\"><node><instance_geometry "
               "url=\"#line-N_1_\"/></node></visual_scene></library_visual_scenes><scene>"
               "<instance_visual_scene url=\"#s\"/></scene></COLLADA>";
    }
    const bool batchBefore = BatchMode;
    sub->services.modelLoader = &LoadModel;
    BatchMode = false;
    ++QuietModelLoad();
    LanguageStrings().resize(std::max<size_t>(LanguageStrings().size(), 846));
    LanguageStrings()[845] = L"Cannot load the model '%s'.";
    const std::string logBefore = testsupport::TempAppFolder::read(app.path() / "test.log");

    SolarObject* boiler = DropItem(L"Boiler", nullptr, 130, 60);
    ASSERT_NE(boiler, nullptr) << WideToUtf8(refused);
    list->Ok();
    ASSERT_NE(boiler->object->model, nullptr);
    EXPECT_TRUE(IsBoundingBoxModel(boiler->object->model));
    const std::string log = testsupport::TempAppFolder::read(app.path() / "test.log").substr(logBefore.size());
    auto count = [&log](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("ERROR - LoadModel"), 1u) << log;
    EXPECT_EQ(count("meter \"abc\" is not a positive number"), 1u) << log;
    --QuietModelLoad();
    BatchMode = batchBefore;
}

TEST_F(PlacementTest, AccessoryHangsOnACopyOfTheTargetAndCancelTakesBothCopies)
{
    sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"2d", L"#1524", L"G");
    list = std::make_unique<PlacementList>(*sub);
    SolarObject* a = add(*sub, L"Pipe");
    SolarObject* bracket = add(*sub, L"Bracket");
    list->SetDropped(bracket, &a->object->connections[0], Vec3());
    ASSERT_TRUE(list->FillLists());
    ASSERT_TRUE(list->pending);
    ASSERT_EQ(a->object->accessoryGroups[0].size(), 1u);
    EXPECT_EQ(a->object->accessoryGroups[0][0]->GetPartner(), bracket->object->accessoryGroups[0][0]);
    list->SetElevation(L"150");
    EXPECT_EQ(list->elevation, 150);
    list->Cancel();
    ASSERT_EQ(sub->items.size(), 1u); // the pipe stays, the bracket goes
    EXPECT_EQ(sub->items[0], a);
    EXPECT_TRUE(a->object->accessoryGroups[0].empty());
}

// The accessory's elevation typed key by key in the program's language: whole millimetres read as
// written (by hand "1.850" is ambiguous in Italian, "150,0" is 150), the rest refused with the field
// named while the bracket keeps the elevation it had; an emptied field keeps it without a word.
TEST_F(PlacementTest, TheTypedElevationIsReadAsWrittenOrRefused)
{
    typingtest::ItalianTyping italian;
    sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"2d", L"#1524", L"G");
    list = std::make_unique<PlacementList>(*sub);
    SolarObject* a = add(*sub, L"Pipe");
    SolarObject* bracket = add(*sub, L"Bracket");
    list->SetDropped(bracket, &a->object->connections[0], Vec3());
    ASSERT_TRUE(list->FillLists());
    struct Case {
        const wchar_t* typed;
        int elevation; // afterwards, from 100
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {L"12,5", 100, L"Quota dell'accessorio [mm]: «12,5» non è un numero intero"},
        {L"1.850,50", 100, L"Quota dell'accessorio [mm]: «1.850,50» non è un numero intero"},
        {L"0x3", 100, L"Quota dell'accessorio [mm]: «0x3» non è un numero, che si scrive come 12,5"},
        {L"", 100, L""},
        {L" ", 100, L""},
        {L"1e308", 100, L"Quota dell'accessorio [mm]: «1e308» non è un numero, che si scrive come 12,5"},
        {L"150,0", 150, L""},
        {L"1.850.000", 1850000, L""},
        {L"-50", -50, L""},
        {L"1.850", 100,
         L"Quota dell'accessorio [mm]: «1.850» può voler dire migliaia o decimali: scrivere 1850 per le migliaia, "
         L"1,850 per i decimali"},
        {L"3.000.000.000", 100, L"Quota dell'accessorio [mm]: «3.000.000.000» è un numero troppo grande"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(list->SetElevation(L"100"));
        list->SetElevation(c.typed);
        EXPECT_EQ(list->elevation, c.elevation) << WideToUtf8(c.typed);
        EXPECT_EQ(list->elevationRefusal, c.refusal);
    }
    list->Cancel();
}

// ---------------------------------------------------------------- the tree

class CatalogTreeTest : public PlacementTest
{
  protected:
    void Table(const std::vector<std::tuple<int, int, std::wstring>>& rows)
    {
        ASSERT_TRUE(TheCommonDb().ExecBound(
            L"CREATE TABLE solar_tree (id INTEGER, parentid INTEGER, name TEXT, icon TEXT, query TEXT)", {}));
        for (const auto& [id, parent, name] : rows)
            ASSERT_TRUE(TheCommonDb().ExecBound(
                L"INSERT INTO solar_tree VALUES (?,?,?,?,?)",
                {std::to_wstring(id), std::to_wstring(parent), name, L"x.bmp", QueryByName(name)}));
    }
};

TEST_F(CatalogTreeTest, RowsHangUnderTheRootOrAnEarlierRow)
{
    std::vector<CatalogTreeRow> rows;
    EXPECT_TRUE(ReadCatalogTree(L"solar_tree", rows)); // no table: the root only
    EXPECT_EQ(rows.size(), 1u);
    Table({{1, 0, L"Boiler"}, {2, 1, L"Pipe"}, {3, 0, L"Bracket"}});
    ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, L"HOME");
    EXPECT_EQ(rows[2].parent, 1);
    EXPECT_EQ(rows[3].parent, 0);
    EXPECT_FALSE(ReadCatalogTree(L"objects", rows)); // only the tree tables are read
}

struct BadTree {
    const char* name;
    std::vector<std::tuple<int, int, std::wstring>> rows;
};
class BadTreeTest : public CatalogTreeTest, public ::testing::WithParamInterface<BadTree>
{
};
TEST_P(BadTreeTest, TreeCannotBeMade)
{
    Table(GetParam().rows);
    std::vector<CatalogTreeRow> rows;
    EXPECT_FALSE(ReadCatalogTree(L"solar_tree", rows));
}
const BadTree kBad[] = {
    {"Gap", {{1, 0, L"Boiler"}, {2, 1, L"Pipe"}, {4, 0, L"Bracket"}}},
    {"ParentMinusOne", {{1, -1, L"Boiler"}}},
    {"LaterParent", {{1, 2, L"Boiler"}, {2, 0, L"Pipe"}}},
};
INSTANTIATE_TEST_SUITE_P(Rows, BadTreeTest, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogTreeTest, DragOfARowPutsTheViewInItsDropModeUntilTheDrop)
{
    Table({{1, 0, L"Boiler"}, {2, 0, L"Pipe"}});
    machine->mouseMode = 12;
    EXPECT_FALSE(drag->Begin(L"solar_tree", 0, camera)); // the root
    EXPECT_EQ(machine->mouseMode, 12);
    ASSERT_TRUE(drag->Begin(L"solar_tree", 2, camera));
    EXPECT_EQ(drag->draggedQuery, QueryByName(L"Pipe"));
    EXPECT_EQ(machine->mouseMode, 11);
    EXPECT_EQ(sub->state, 1);
    EXPECT_EQ(camera.captures, 1);
    drag->onStatus = nullptr;
    picker.connection = nullptr;
    machine->onDrop = [this](int x, int y) { drag->Drop(x, y, picker, camera); };
    machine->OnMouseEvent(edit_event::LeftUp, At(20, 20));
    EXPECT_EQ(machine->mouseMode, 12);
    EXPECT_EQ(sub->state == 2 || sub->state == 0, true);
    EXPECT_EQ(sub->items.size(), 1u);
    EXPECT_EQ(camera.releases, 1);
}

} // namespace

namespace
{
using namespace projtest;

// Two tees of one family (points 1 M at the bottom, 2 F at the top, 3 M on the side turned to
// point inwards) and a pipe whose female end they are moved onto.
class PlacementRowsTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddFlueItem(L"Tee A", L"PYRX_TEE", L"(M,F,M)");
        AddFlueItem(L"Tee B", L"PYRX_TEE", L"(M,F,M)");
        AddFlueItem(L"Pipe", L"PYRX_CONN_PIPE", L"(M,F)");
        AddFlueItem(L"Cap", L"PYRX_CAP", L"(F)");
        FinishCatalogue();
        sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"3d", L"Home", L"G");
        list = std::make_unique<PlacementList>(*sub);
        LanguageStrings().resize(24006);
        LanguageStrings()[24000] = L"No connection of %s fits %s - %s - %s";
        LanguageStrings()[24002] = L"at the bottom";
        LanguageStrings()[24003] = L"at the top";
        LanguageStrings()[24004] = L"on the side";
        LanguageStrings()[24005] = L"turns the piece by %d°";
    }
    static Matrice Frame(const Vec3& origin, const Vec3& yAxis)
    {
        // X axis = Y x Z with Z = (0, 0, 1).
        return Matrice::Set(yAxis.y, -yAxis.x, 0, yAxis.x, yAxis.y, 0, 0, 0, 1, origin.x, origin.y, origin.z);
    }
    std::unique_ptr<SolarDoc> sub;
    std::unique_ptr<PlacementList> list;
};

// The query finds the points of both tees: each point is offered once, and its row says where it
// lies and that joining the side point turns the tee by 90 degrees.
TEST_F(PlacementRowsTest, RowsNameWhereEachPointLiesAndHowItTurnsTheItem)
{
    SolarObject* pipe = sub->AddSolarObject(QueryByName(L"Pipe"), L"");
    SolarObject* tee = sub->AddSolarObject(QueryByGroup(L"PYRX_TEE"), L"");
    ASSERT_TRUE(pipe && tee && tee->object);
    ASSERT_EQ(tee->object->connections.size(), 3u);
    // A tee 0.2 m across and 0.3 m high; the side point 0.1 m out, half way up.
    tee->object->model = BoundingBoxModel(L"", Vec3(0.2, 0.3, 0.08), Vec3(0, 0, 1));
    tee->object->connections[0].local = Frame(Vec3(0, 0, 0), Vec3(0, 1, 0));
    tee->object->connections[1].local = Frame(Vec3(0, 0.3, 0), Vec3(0, 1, 0));
    tee->object->connections[2].local = Frame(Vec3(0.1, 0.15, 0), Vec3(-1, 0, 0));
    list->SetMoved(tee, &pipe->object->connections[1]); // the pipe's female end
    ASSERT_TRUE(list->FillLists());
    ASSERT_EQ(list->connections.size(), 2u);
    EXPECT_EQ(list->connections[0].n, 1);
    EXPECT_EQ(list->connections[0].text, L"1 - 80.0 - FUMI - M - at the bottom");
    EXPECT_EQ(list->connections[1].n, 3);
    EXPECT_EQ(list->connections[1].text, L"3 - 80.0 - FUMI - M - on the side, turns the piece by 90°");
}

// A refused placement keeps the list up with the reason in it until OK takes it away.
TEST_F(PlacementRowsTest, RefusalStaysInTheListUntilOk)
{
    SolarObject* pipe = sub->AddSolarObject(QueryByName(L"Pipe"), L"");
    SolarObject* cap = sub->AddSolarObject(QueryByName(L"Cap"), L"");
    ASSERT_TRUE(pipe && cap);
    std::vector<bool> shown;
    list->showList = [&](bool show) { shown.push_back(show); };
    // A female cap onto a female end: no point fits.
    list->SetMoved(cap, &pipe->object->connections[1]);
    ASSERT_TRUE(list->FillLists());
    EXPECT_FALSE(list->pending);
    EXPECT_TRUE(list->refusalShown);
    EXPECT_EQ(list->refusal, L"No connection of Cap fits FUMI - 80.0 - F");
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back()) << "the list shows the reason";
    EXPECT_EQ(sub->items.size(), 2u) << "a moved item is never deleted";
    list->Ok();
    EXPECT_FALSE(list->refusalShown);
    EXPECT_FALSE(shown.back()) << "OK brings the tree back";
}
} // namespace
