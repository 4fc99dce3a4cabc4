// The model set the build makes: every model the sample catalogue names loads through the cache,
// with at least as many nodes as its item has connection points; the 3-D models are solids, the
// 2-D ones line drawings; elbows turn by their angle and chimney modules start at their shortest
// length.

#include "AssemblyTestSupport.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/HullProgram.h"
#include "document/model/ModelLoader.h"
#include "document/project/Hooks.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

namespace
{

namespace fs = std::filesystem;

struct CatalogueModels : testing::Test {
    testsupport::TempAppFolder app;
    projtest::StateGuard state;
    std::string savedQhull;

    void SetUp() override
    {
        // The built models, copied into this test's program folder (a model load may write
        // beside them); no hull program.
        fs::create_directories(app.path() / "Data" / "Manufacturers");
        fs::copy(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data" / "Manufacturers", app.path() / "Data" / "Manufacturers",
                 fs::copy_options::recursive);
        savedQhull = QhullProgram();
        QhullProgram() = (app.path() / "no-hull-program").string();
        ModelCache().clear();
        LanguageStrings()[845] = L"Cannot load the model '%s'.";
        LanguageStrings()[1236] = L"Generico";
        QuietModelLoad() = 1;
    }
    void TearDown() override
    {
        QuietModelLoad() = 0;
        ModelCache().clear();
        QhullProgram() = savedQhull;
    }
};

TEST_F(CatalogueModels, EveryItemModelLoadsOnceWithItsNodes)
{
    DbConnection db;
    BatchMode = true; // read-only
    ASSERT_TRUE(db.Open((std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Data/CommonDb.db").c_str()));
    BatchMode = false;
    std::map<std::wstring, int> connections; // model name -> largest connection count of its items
    std::set<std::wstring> solids;           // ".dae" names of SOLAR_M3D
    for (const char* table : {"objects", "elements"}) {
        DbResult rows(&db);
        ASSERT_TRUE(rows.Query((std::string("SELECT m.varvalue, (SELECT count(*) FROM solar_connections c WHERE "
                                            "c.objid = m.objid), m.varname FROM ") +
                                table + " m WHERE m.varname IN ('SOLAR_M3D', 'SOLAR_M2D') AND m.varvalue <> ''")
                                   .c_str()));
        for (int r = 0; r < rows.rowCount; ++r) {
            rows.currentRow = r;
            int& count = connections[rows.GetValue(0)];
            count = std::max(count, std::stoi(rows.GetValue(1)));
            const std::wstring name = rows.GetValue(0);
            if (rows.GetValue(2) == L"SOLAR_M3D" && name.size() > 4 && name.substr(name.size() - 4) == L".dae")
                solids.insert(name);
        }
    }
    db.Close();
    // The sample catalogue names about three hundred models: line models, ".dxf" names that stand
    // for them, and ".a2d" placeholders.
    ASSERT_GT(connections.size(), 300u);

    std::set<Model*> distinct;
    for (const auto& [name, count] : connections) {
        Model* model = LoadModel(name, Vec3(0, 0, 0.8));
        ASSERT_NE(model, nullptr) << WideToUtf8(name);
        EXPECT_EQ(LoadModel(name, Vec3(1, 0, 0)), model) << "read once: " << WideToUtf8(name);
        distinct.insert(model);
        if (name.size() > 4 && name.substr(name.size() - 4) == L".a2d")
            continue;
        EXPECT_GE(static_cast<int>(model->nodes.size()), std::max(1, count)) << WideToUtf8(name);
        // Every model has the item's 2-D outline (the 2-D drawings draw it); a 3-D model is also a
        // closed solid: a box has 12 triangles at least, each with its colour and its normals.
        EXPECT_GE(model->lineIndices.size(), 8u) << "an outline at least: " << WideToUtf8(name);
        EXPECT_EQ(model->lineIndices.size() % 2, 0u);
        if (solids.count(name)) {
            EXPECT_GE(model->faceCount, 12u) << "a solid: " << WideToUtf8(name);
            EXPECT_EQ(model->faceMaterials.size(), model->faceCount) << WideToUtf8(name);
            ASSERT_EQ(model->normalIndices.size(), model->vertexIndices.size()) << WideToUtf8(name);
            // The view draws front faces only: every triangle runs counter-clockwise seen from the
            // side its normals point to.
            int reversed = 0;
            for (size_t k = 0; 3 * k + 2 < model->vertexIndices.size(); ++k) {
                const Vec3& a = model->vertices[static_cast<size_t>(model->vertexIndices[3 * k])];
                const Vec3& b = model->vertices[static_cast<size_t>(model->vertexIndices[3 * k + 1])];
                const Vec3& c = model->vertices[static_cast<size_t>(model->vertexIndices[3 * k + 2])];
                const Vec3 e1 = b - a, e2 = c - a;
                const Vec3 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
                Vec3 n;
                for (int j = 0; j < 3; ++j)
                    n = n + model->normals[static_cast<size_t>(model->normalIndices[3 * k + j])];
                reversed += cross.x * n.x + cross.y * n.y + cross.z * n.z < 0;
            }
            EXPECT_EQ(reversed, 0) << WideToUtf8(name);
        } else {
            EXPECT_EQ(model->faceCount, 0u) << "a line drawing: " << WideToUtf8(name);
        }
    }
    // Every model is in the cache once.
    EXPECT_EQ(ModelCache().size(), distinct.size());
    EXPECT_LE(distinct.size(), connections.size());
}

TEST_F(CatalogueModels, EveryPlacedItemHasOneNodePerConnectionPoint)
{
    // A design item whose model has fewer nodes than the item has connection points is refused
    // when it is placed, and a model shared by items is drawn with the same frames for all of them:
    // every item of the objects table with a line model has one node per point (a line model has at
    // least one node, so an item without points gets one it does not use).
    DbConnection db;
    BatchMode = true; // read-only
    ASSERT_TRUE(db.Open((std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Data/CommonDb.db").c_str()));
    BatchMode = false;
    DbResult rows(&db);
    ASSERT_TRUE(
        rows.Query("SELECT (SELECT n.varvalue FROM objects n WHERE n.objid = m.objid AND n.varname = 'NAME'), "
                   "m.varvalue, (SELECT count(*) FROM solar_connections c WHERE c.objid = m.objid) FROM objects m "
                   "WHERE m.varname = 'SOLAR_M3D' AND (m.varvalue LIKE '%.dae' OR m.varvalue LIKE '%.dxf')"));
    std::vector<std::pair<std::wstring, std::wstring>> items;
    std::vector<int> counts;
    for (int r = 0; r < rows.rowCount; ++r) {
        rows.currentRow = r;
        items.emplace_back(rows.GetValue(0), rows.GetValue(1));
        counts.push_back(std::stoi(rows.GetValue(2)));
    }
    db.Close();
    ASSERT_GT(items.size(), 100u);
    for (size_t i = 0; i < items.size(); ++i) {
        Model* model = LoadModel(items[i].second, Vec3(0, 0, 0.8));
        ASSERT_NE(model, nullptr) << WideToUtf8(items[i].second);
        EXPECT_EQ(static_cast<int>(model->nodes.size()), std::max(1, counts[i]))
            << WideToUtf8(items[i].first) << " with " << WideToUtf8(items[i].second);
    }
}

// Each elbow of the elements, as a solid and as a drawing: its second point's axis is its first
// point's turned by the elbow's ANGLE in the drawing plane, so the piece joined to it continues at
// that angle. Each chimney module is drawn at its shortest length H_MIN (the length set on the
// item stretches it from there): its second point stands H_MIN above its first.
TEST_F(CatalogueModels, ElbowsTurnByTheirAngleAndChimneyModulesStartAtTheirShortestLength)
{
    DbConnection db;
    BatchMode = true; // read-only
    ASSERT_TRUE(db.Open((std::string(TOVRA_BUILT_PROGRAM_DIR) + "/Data/CommonDb.db").c_str()));
    BatchMode = false;
    struct Item {
        std::wstring model, angle, hMin;
    };
    auto read = [&db](const char* table, const char* select, std::vector<Item>& out) {
        DbResult rows(&db);
        ASSERT_TRUE(rows.Query((std::string("SELECT m.varvalue, (SELECT a.varvalue FROM ") + table +
                                " a WHERE a.objid = m.objid AND a.varname = 'ANGLE'), (SELECT h.varvalue FROM " +
                                table + " h WHERE h.objid = m.objid AND h.varname = 'H_MIN') FROM " + table +
                                " m WHERE m.varname IN ('SOLAR_M3D', 'SOLAR_M2D') AND m.objid IN (" + select + ")")
                                   .c_str()));
        for (int r = 0; r < rows.rowCount; ++r) {
            rows.currentRow = r;
            out.push_back({rows.GetValue(0), rows.GetValue(1), rows.GetValue(2)});
        }
    };
    std::vector<Item> elbows, modules;
    read("elements",
         "SELECT objid FROM elements WHERE varname = 'TYPOLOGY' AND varvalue IN ('Curva', 'Gomito')", elbows);
    read("objects", "SELECT objid FROM objects WHERE varname = 'GROUP' AND varvalue = 'PYRX_CHIMNEY'", modules);
    db.Close();
    ASSERT_GE(elbows.size(), 30u);
    ASSERT_GE(modules.size(), 30u);
    for (const Item& e : elbows) {
        Model* model = LoadModel(e.model, Vec3(0, 0, 0.8));
        ASSERT_NE(model, nullptr) << WideToUtf8(e.model);
        ASSERT_GE(model->nodes.size(), 2u) << WideToUtf8(e.model);
        const Matrice& first = model->nodes[0];
        const Matrice& second = model->nodes[1];
        const double dot = first.m[1][0] * second.m[1][0] + first.m[1][1] * second.m[1][1] + first.m[1][2] * second.m[1][2];
        const double turned = std::acos(std::clamp(dot, -1.0, 1.0)) * 180 / 3.14159265358979;
        EXPECT_NEAR(turned, std::stod(e.angle), 0.5) << WideToUtf8(e.model);
        // The chord of the bend: no two points at one place.
        EXPECT_GT(std::hypot(second.m[3][0] - first.m[3][0], second.m[3][1] - first.m[3][1]), 0.05)
            << WideToUtf8(e.model);
    }
    int measured = 0;
    for (const Item& m : modules) {
        if (m.hMin.empty())
            continue; // a coaxial module has no range of lengths
        ++measured;
        Model* model = LoadModel(m.model, Vec3(0, 0, 0.8));
        ASSERT_NE(model, nullptr) << WideToUtf8(m.model);
        ASSERT_GE(model->nodes.size(), 2u) << WideToUtf8(m.model);
        EXPECT_NEAR(model->nodes[1].m[3][1] - model->nodes[0].m[3][1], std::stod(m.hMin), 0.001) << WideToUtf8(m.model);
        EXPECT_NEAR(model->bboxMax.y - model->bboxMin.y, std::stod(m.hMin), 0.001) << WideToUtf8(m.model);
    }
    EXPECT_GE(measured, 30);
}

TEST_F(CatalogueModels, SampleSolidsLoadFromTheFallBackFolder)
{
    // Neither file is in a maker's folder: both come from "Generico/Vrml/" and "Generico/Obj/".
    // Each is a casing of 0.2 x 0.4 x 0.2 m made of twelve triangles.
    Model* vrml = LoadModel(L"campione.wrl", Vec3(0, 0, 0.8));
    ASSERT_NE(vrml, nullptr);
    EXPECT_EQ(vrml->faceCount, 12u);
    EXPECT_EQ(vrml->nodes.size(), 2u); // black and red markers: nodes 1 and 2
    EXPECT_NEAR(vrml->nodes[1].m[3][1], 0.4, 1e-6);
    EXPECT_EQ(vrml->materialKinds.at(0), MaterialWood);
    Model* obj = LoadModel(L"campione.obj", Vec3(0, 0, 0.8));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->faceCount, 12u);
    EXPECT_EQ(obj->nodes.size(), 1u);
    for (Model* model : {vrml, obj}) {
        EXPECT_NEAR(model->bboxMin.x, -0.1, 1e-6);
        EXPECT_NEAR(model->bboxMin.y, 0, 1e-6);
        EXPECT_NEAR(model->bboxMax.y, 0.4, 1e-6);
        EXPECT_NEAR(model->bboxMax.z, 0.1, 1e-6);
    }
    // Outward faces: every computed normal points away from the casing's centre (0, 0.2, 0).
    for (size_t corner = 0; corner < obj->vertexIndices.size(); ++corner) {
        const Vec3 p = obj->vertices[obj->vertexIndices[corner]] - Vec3(0, 0.2, 0);
        EXPECT_GT(Dot(obj->normals[obj->normalIndices[corner]], p), 0) << corner;
    }
}

} // namespace
