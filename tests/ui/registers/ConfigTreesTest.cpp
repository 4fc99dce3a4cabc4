// The form list of the form browser and the material tree and deletion of the materials dialog.

#include "TestSupport.h"
#include "catalogue/CatalogueTestSupport.h"

#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "ui/registers/model/ConfigTrees.h"

#include <gtest/gtest.h>

using namespace registersui;

namespace
{

class ConfigTreesTest : public cattest::DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        MaterialList().clear();
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE material (id INTEGER PRIMARY KEY, name TEXT, type INTEGER)"));
        ASSERT_TRUE(db().ExecText(L"INSERT INTO material VALUES (4, 'NULL', 2), (5, 'Steel', 1)"));
    }
    void TearDown() override
    {
        MaterialList().clear();
        DbTest::TearDown();
    }
    int rows() { return std::stoi(WideToUtf8(scalar(L"SELECT COUNT(*) FROM material"))); }
};

TEST_F(ConfigTreesTest, MaterialsStandUnderAllAndUnderTheirType)
{
    Material none{0, L"Loose", 0};
    Material nullName{4, L"NULL", 2};
    Material steel{5, L"Steel", 1};
    MaterialList() = {&none, &nullName, &steel};
    const std::vector<MaterialTreeEntry> tree = BuildMaterialTree();
    // Seven folders; then Loose (all only), NULL (all and polypropylene), Steel (all and metals).
    ASSERT_EQ(tree.size(), 7u + 1u + 2u + 2u);
    EXPECT_EQ(tree[3].textId, 1632);
    EXPECT_EQ(tree[3].parent, 2);
    EXPECT_EQ(tree[7].material, &none);
    EXPECT_EQ(tree[7].parent, 0);
    EXPECT_EQ(tree[9].material, &nullName);
    EXPECT_EQ(tree[9].parent, 3);
    EXPECT_EQ(tree[11].parent, 1);
}

TEST_F(ConfigTreesTest, SelectingNeverDeletesAndDeletingTouchesOnlyStoredMaterials)
{
    Material loose{0, L"Loose", 0};
    Material nullName{4, L"NULL", 2};
    MaterialList() = {&loose, &nullName};
    MaterialEditor editor;
    editor.Select(&nullName);
    editor.Select(&loose);
    EXPECT_EQ(MaterialList().size(), 2u);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(editor.DeleteSelected(nullptr));
    EXPECT_TRUE(editor.DeleteSelected(&loose));
    EXPECT_EQ(editor.Current(), nullptr);
    EXPECT_EQ(MaterialList().size(), 1u);
    EXPECT_EQ(rows(), 2); // never stored: the catalogue is not touched
    EXPECT_TRUE(editor.DeleteSelected(&nullName));
    EXPECT_TRUE(MaterialList().empty());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(scalar(L"SELECT name FROM material"), L"Steel");
}

TEST(FormFiles, ListedInNameOrder)
{
    testsupport::TempAppFolder app;
    app.write("Data/Gui/b.xml", "<x/>");
    app.write("Data/Gui/a.xml", "<x/>");
    app.write("Data/Gui/notes.txt", "x");
    EXPECT_EQ(ListFormFiles(app.folder()), (std::vector<std::wstring>{L"Data/Gui/a.xml", L"Data/Gui/b.xml"}));
}

} // namespace

namespace
{

TEST_F(ConfigTreesTest, AMaterialShowsItsNameClassAndCode)
{
    LanguageStrings().resize(25035);
    LanguageStrings()[1630] = L"Metalli";
    LanguageStrings()[1632] = L"Polipropilene";
    LanguageStrings()[25032] = L"Nome";
    LanguageStrings()[25033] = L"Classe";
    LanguageStrings()[25034] = L"Codice";
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;
    const struct {
        Material material;
        Rows rows;
    } cases[] = {
        {{7, L"PP-H", 2}, {{L"Nome", L"PP-H"}, {L"Classe", L"Polipropilene"}, {L"Codice", L"7"}}},
        {{5, L"AISI 316L", 1}, {{L"Nome", L"AISI 316L"}, {L"Classe", L"Metalli"}, {L"Codice", L"5"}}},
        // No class folder, never stored.
        {{0, L"Laterizio", 0}, {{L"Nome", L"Laterizio"}, {L"Classe", L"-"}, {L"Codice", L"-"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaterialRows(c.material), c.rows) << WideToUtf8(c.material.name);
}

} // namespace
