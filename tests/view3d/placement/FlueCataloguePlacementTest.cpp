// A new flue project from the shipped document model (New > Camini > "Impianto fumario"), its items
// dragged from the shipped catalogue tree onto the free connection points as a designer does: every
// leaf a flue project needs is placed where it fits, and a chimney module joined to the connecting
// pipe by its side inlet stands upright with the pipe bending into the inlet, as in the shipped
// flue sample.

#include "core/HullProgram.h"
#include "view3d/edit/EditTestSupport.h"
#include "view3d/placement/model/PlacementList.h"
#include "view3d/tree/model/CatalogTree.h"

#include "document/ProjectTestSupport.h"

#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"

#include <filesystem>
#include <map>

namespace
{
namespace fs = std::filesystem;

class FlueCatalogueTree : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        projtest::ShippedCatalogueTest::SetUp();
        // The models the build converted, beside the copied catalogue; no hull program.
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "Manufacturers",
                 fs::path(AppFolder()) / "Data" / "Manufacturers",
                 fs::copy_options::recursive | fs::copy_options::skip_existing);
        m_savedQhull = QhullProgram();
        QhullProgram() = (work() / "no-hull-program").string();
        ModelCache().clear();
        BatchMode = false;
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        const fs::path model = fs::path(TOVRA_SOURCE_DIR) / "Data" / "DocModels" / "Camini" / "Impianto fumario.tovra";
        ASSERT_TRUE(doc.OnOpenDocument(model.wstring()));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        sub = doc.subProjects[0].get();
        list = std::make_unique<PlacementList>(*sub);
        machine = std::make_unique<DesignInteraction>(*sub, picker, camera);
        drag = std::make_unique<CatalogDrag>(*sub, *machine, *list);
        drag->onRefused = [this](const std::wstring& why) { refused = why; };
    }
    void TearDown() override
    {
        drag.reset();
        machine.reset();
        list.reset();
        ModelCache().clear();
        QhullProgram() = m_savedQhull;
        projtest::ShippedCatalogueTest::TearDown();
    }

    // The row of the flue project's catalogue tree shown as leaf under group (0 when none).
    static int leafRow(const std::wstring& group, const std::wstring& leaf)
    {
        std::vector<CatalogTreeRow> rows;
        if (!ReadCatalogTree(L"solar_tree", rows))
            return 0;
        CatalogTreeCaptions(L"solar_tree", L"pyr-x", rows);
        for (const CatalogTreeRow& row : rows)
            if (row.id > 0 && row.parent > 0 && row.shown && row.caption == leaf &&
                rows[static_cast<size_t>(row.parent)].caption == group)
                return row.id;
        return 0;
    }
    // Drags the leaf and drops it onto target (null: empty space); when the placement list offers
    // several points, the one numbered point is chosen (0: the first row, as the list offers it);
    // then OK. The item placed, or null.
    SolarObject* drop(const std::wstring& group, const std::wstring& leaf, Connection* target, int point = 0)
    {
        const int id = leafRow(group, leaf);
        if (id == 0) {
            ADD_FAILURE() << "the tree shows no " << WideToUtf8(group + L" > " + leaf);
            return nullptr;
        }
        refused.clear();
        if (!drag->Begin(L"solar_tree", id, camera)) {
            ADD_FAILURE() << "no drag of " << WideToUtf8(leaf);
            return nullptr;
        }
        picker.connection = target;
        SolarObject* item = drag->Drop(200, 100, picker, camera);
        rows = list->connections;
        for (size_t r = 0; point > 0 && r < list->connections.size(); ++r)
            if (list->connections[r].n == point)
                list->SelectConnectionRow(static_cast<int>(r));
        list->Ok();
        return item;
    }
    static Connection* freePoint(SolarObject* item, int n)
    {
        if (!item || !item->object || n < 1 || n > static_cast<int>(item->object->connections.size()))
            return nullptr;
        Connection& c = item->object->connections[static_cast<size_t>(n - 1)];
        return c.joint ? nullptr : &c;
    }

    // The documents read their items' models as the program's do.
    const DocumentServices withModels{.modelLoader = &LoadModel};
    TovraDoc doc{withModels};
    SolarDoc* sub = nullptr;
    edittest::FakePicker picker;
    edittest::FakeCamera camera;
    std::unique_ptr<PlacementList> list;
    std::unique_ptr<DesignInteraction> machine;
    std::unique_ptr<CatalogDrag> drag;
    std::vector<PlacementList::ConnectionRow> rows; // the points the last drop offered
    std::wstring refused;
    std::string m_savedQhull;
};

// Where a leaf is dropped: on empty space, or on the free point of the flue built so far.
enum class Onto { Space, BoilerOutlet, PipeEnd, ChimneyFoot, ChimneyTop };

struct Leaf {
    const char* name;
    const wchar_t* group;
    const wchar_t* leaf;
    Onto onto;
    const wchar_t* placedGroup; // the GROUP of the item placed
    int joinedBy;               // the item's point joined to the target (0: none)
};

class EveryFlueLeaf : public FlueCatalogueTree, public ::testing::WithParamInterface<Leaf>
{
};

TEST_P(EveryFlueLeaf, IsPlacedWhereItFits)
{
    const Leaf& leaf = GetParam();
    // The flue up to the target: the boiler on empty space, the pipe on its outlet, the top
    // chimney module on the pipe's end by its side inlet (point 3).
    Connection* target = nullptr;
    if (leaf.onto != Onto::Space) {
        SolarObject* boiler = drop(L"Generatori di calore", L"Caldaie", nullptr);
        ASSERT_NE(boiler, nullptr) << WideToUtf8(refused);
        target = freePoint(boiler, 1);
        if (leaf.onto != Onto::BoilerOutlet) {
            SolarObject* pipe = drop(L"Canali da fumo", L"Canali da fumo", target);
            ASSERT_NE(pipe, nullptr) << WideToUtf8(refused);
            target = freePoint(pipe, 2);
            if (leaf.onto != Onto::PipeEnd) {
                SolarObject* chimney = drop(L"Camini", L"Moduli di camino terminali", target, 3);
                ASSERT_NE(chimney, nullptr) << WideToUtf8(refused);
                target = freePoint(chimney, leaf.onto == Onto::ChimneyFoot ? 1 : 2);
            }
        }
        ASSERT_NE(target, nullptr);
    }
    const size_t before = sub->items.size();
    SolarObject* item = drop(leaf.group, leaf.leaf, target);
    ASSERT_NE(item, nullptr) << "refused: " << WideToUtf8(refused);
    EXPECT_EQ(sub->items.size(), before + 1);
    EXPECT_EQ(item->object->vars.Get(L"GROUP", L""), leaf.placedGroup);
    if (leaf.joinedBy > 0) {
        ASSERT_GE(static_cast<int>(item->object->connections.size()), leaf.joinedBy);
        EXPECT_EQ(item->object->connections[static_cast<size_t>(leaf.joinedBy - 1)].GetPartner(), target);
    }
}

const Leaf kFlueLeaves[] = {
    {"Boiler", L"Generatori di calore", L"Caldaie", Onto::Space, L"PYRX_BOILER", 0},
    {"CascadeBoiler", L"Generatori di calore", L"Caldaie per cascata", Onto::Space, L"PYRX_BOILER", 0},
    {"Pipe", L"Canali da fumo", L"Canali da fumo", Onto::BoilerOutlet, L"PYRX_CONN_PIPE", 1},
    {"ChimneyModule", L"Camini", L"Moduli di camino", Onto::PipeEnd, L"PYRX_CHIMNEY", 1},
    {"TopChimneyModule", L"Camini", L"Moduli di camino terminali", Onto::PipeEnd, L"PYRX_CHIMNEY", 1},
    {"ModuleBelowTheTop", L"Camini", L"Moduli di camino", Onto::ChimneyFoot, L"PYRX_CHIMNEY", 2},
    {"Base", L"Basi", L"Basi di camino", Onto::ChimneyFoot, L"PYRX_BASE", 1},
    {"Terminal", L"Terminali", L"Terminali di camino", Onto::ChimneyTop, L"PYRX_TERMINAL", 1},
    {"Building", L"Edifici", L"Edificio", Onto::Space, L"PYRX_BUILDING", 0},
    {"Fuel", L"Combustibili", L"Combustibili", Onto::Space, L"PYRX_FUEL", 0},
    {"Shaft", L"Cavedi", L"Cavedio", Onto::Space, L"PYRX_CAVEDIO_1", 0},
};

INSTANTIATE_TEST_SUITE_P(Leaves, EveryFlueLeaf, ::testing::ValuesIn(kFlueLeaves),
                         [](const ::testing::TestParamInfo<Leaf>& info) { return std::string(info.param.name); });

Vec3 ctrlWorld(Flessibile& pipe, size_t i)
{
    return TransformPoint(pipe.world, pipe.points.at(i));
}

// The module joined by its side inlet: the top module of a chimney, or a middle one (a chimney
// whose top module comes later); both stand upright the same way.
struct InletModule {
    const char* name;
    const wchar_t* leaf;       // under "Camini"
    const wchar_t* solarType;  // the module the leaf places
};

void PrintTo(const InletModule& module, std::ostream* os)
{
    *os << module.name;
}

class ChimneyByItsInlet : public FlueCatalogueTree, public ::testing::WithParamInterface<InletModule>
{
};

// The five items of a flue dropped as a designer drops them, the chimney module joined by its
// side inlet (the placement list's row "di lato"). The catalogue's models give the figures: the
// boiler's outlet 0.72 m above its foot pointing up; the pipe 1 m long as it comes (control points
// 0 .. 1 m along its first axis); either module's inlet 0.5 m above its foot and 80.5 mm off its
// axis, pointing in (-X), its top 1 m above its foot; the base 0.55 m high.
TEST_P(ChimneyByItsInlet, StandsUprightAndThePipeBendsIntoIt)
{
    SolarObject* boiler = drop(L"Generatori di calore", L"Caldaie", nullptr);
    ASSERT_NE(boiler, nullptr);
    SolarObject* pipe = drop(L"Canali da fumo", L"Canali da fumo", freePoint(boiler, 1));
    ASSERT_NE(pipe, nullptr);
    SolarObject* chimney = drop(L"Camini", GetParam().leaf, freePoint(pipe, 2), 3);
    ASSERT_NE(chimney, nullptr);
    EXPECT_EQ(chimney->object->vars.Get(L"SOLAR_TYPE", L""), GetParam().solarType);
    // Joining the inlet to the pipe's end turns nothing: the row says only where the point lies.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text, L"3 - 80.0 - FUMI - M - di lato");
    SolarObject* base = drop(L"Basi", L"Basi di camino", freePoint(chimney, 1));
    ASSERT_NE(base, nullptr);
    SolarObject* terminal = drop(L"Terminali", L"Terminali di camino", freePoint(chimney, 2));
    ASSERT_NE(terminal, nullptr);
    sub->UpdateScene();

    const auto check = [](SolarDoc& flue) {
        std::map<std::wstring, Object*> by;
        for (SolarObject* item : flue.items)
            by[item->object->vars.Get(L"GROUP", L"")] = item->object;
        auto* pipe = dynamic_cast<Flessibile*>(by[L"PYRX_CONN_PIPE"]);
        Object* boiler = by[L"PYRX_BOILER"];
        Object* chimney = by[L"PYRX_CHIMNEY"];
        ASSERT_TRUE(pipe && boiler && chimney && by[L"PYRX_BASE"] && by[L"PYRX_TERMINAL"]);
        const Vec3 foot = FramePosition(boiler->world);
        const Vec3 outlet = foot + Vec3(0, 0.72, 0);
        // The pipe leaves the outlet the way the outlet points (up) ...
        const Vec3 p0 = ctrlWorld(*pipe, 0), p1 = ctrlWorld(*pipe, 1);
        EXPECT_LT(Length(p0 - outlet), 1e-4);
        EXPECT_NEAR(p1.x - p0.x, 0, 1e-4);
        EXPECT_GT(p1.y - p0.y, 0.1);
        // ... and its end, still 1 m above the outlet where the chimney was joined, enters the inlet
        // the way the inlet points (-X): the pipe bends.
        const size_t n = pipe->points.size() - 1;
        const Vec3 end = ctrlWorld(*pipe, n), before = ctrlWorld(*pipe, n - 1);
        EXPECT_LT(Length(end - (outlet + Vec3(0, 1, 0))), 1e-4);
        EXPECT_LT(end.x - before.x, -0.1);
        EXPECT_NEAR(end.y - before.y, 0, 1e-4);
        // The chimney stands upright with its inlet on the pipe's end.
        EXPECT_NEAR(chimney->world.m[1][1], 1.0, 1e-6);
        const Vec3 chimneyFoot = FramePosition(chimney->world);
        EXPECT_LT(Length(chimneyFoot - (end - Vec3(0.0805, 0.5, 0))), 1e-3);
        EXPECT_LT(Length(FramePosition(chimney->connections[2].world) - end), 1e-4);
        // The base under it (the catalogue's base is 0.55 m high), the terminal on its top.
        EXPECT_LT(Length(FramePosition(by[L"PYRX_BASE"]->world) - (chimneyFoot - Vec3(0, 0.55, 0))), 1e-3);
        EXPECT_LT(Length(FramePosition(by[L"PYRX_TERMINAL"]->world) - (chimneyFoot + Vec3(0, 1, 0))), 1e-3);
    };
    {
        SCOPED_TRACE("as placed");
        check(*sub);
    }
    // Saved and opened again, the flue keeps its shape.
    const fs::path saved = work() / "new-flue.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(saved.wstring()));
    TovraDoc again(withModels);
    ASSERT_TRUE(again.OnOpenDocument(saved.wstring()));
    again.subProjects[0]->UpdateScene();
    SCOPED_TRACE("opened again");
    check(*again.subProjects[0]);
}

const InletModule kInletModules[] = {
    {"TopModule", L"Moduli di camino terminali", L"PYRX_CHIM_SEGM_TER"},
    {"MiddleModule", L"Moduli di camino", L"PYRX_CHIM_SEGM"},
};

INSTANTIATE_TEST_SUITE_P(Modules, ChimneyByItsInlet, ::testing::ValuesIn(kInletModules),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
