#include "catalogue/Material.h"
#include "CatalogueTestSupport.h"

class MaterialTest : public cattest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE material (id INTEGER PRIMARY KEY, name TEXT, type INTEGER);"
                                  L"INSERT INTO material VALUES (4, 'Acciaio', 1), (5, 'Rame', 2);"));
        MaterialList() = {&steel, &copper, &unsaved};
    }
    void TearDown() override
    {
        MaterialList().clear();
        DbTest::TearDown();
    }
    Material steel{4, L"Acciaio", 1};
    Material copper{5, L"Rame", 2};
    Material unsaved{0, L"Nuovo", 3};
};

TEST_F(MaterialTest, StoredMaterialLeavesListAndTable)
{
    EXPECT_TRUE(DeleteMaterial(&steel));
    EXPECT_EQ(MaterialList(), (std::vector<Material*>{&copper, &unsaved}));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material WHERE id = 4"), L"0");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material"), L"1");
    EXPECT_EQ(steel.name, L"Acciaio");  // the record stays with its owner
}

TEST_F(MaterialTest, UnsavedMaterialLeavesOnlyTheList)
{
    EXPECT_FALSE(DeleteMaterial(&unsaved));
    EXPECT_EQ(MaterialList(), (std::vector<Material*>{&steel, &copper}));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material"), L"2");
}
