/*
 * Checks deleting, importing and loading materials against a test database and the shared
 * MaterialList(). One fixture fills the list by hand with pointers to its own records, so the
 * effect of DeleteMaterial on list and table can be seen separately. The other writes a small XML
 * workbook to the test folder, passes its path to ImportMaterials, and then uses LoadMaterials to
 * fill the list from the table. Both fixtures clear the list before the base TearDown, because it
 * is shared between tests.
 */
#include "catalogue/Material.h"
#include "CatalogueTestSupport.h"

class MaterialTest : public cattest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Ids 4 and 5 match steel and copper below; unsaved has id 0 and no row here.
        ASSERT_TRUE(db().ExecText(L"CREATE TABLE material (id INTEGER PRIMARY KEY, name TEXT, type INTEGER);"
                                  L"INSERT INTO material VALUES (4, 'Acciaio', 1), (5, 'Rame', 2);"));
        MaterialList() = {&steel, &copper, &unsaved};
    }
    void TearDown() override
    {
        // The list points at members of this fixture, so entries left in it would dangle once the
        // test object is destroyed.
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
    // The vectors compare addresses, so this checks that the same records remain and in the same
    // order.
    EXPECT_EQ(MaterialList(), (std::vector<Material*>{&copper, &unsaved}));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material WHERE id = 4"), L"0");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material"), L"1");
    EXPECT_EQ(steel.name, L"Acciaio");  // the record stays with its owner
}

TEST_F(MaterialTest, UnsavedMaterialLeavesOnlyTheList)
{
    // False here means that no stored row was deleted; the entry still leaves the list.
    EXPECT_FALSE(DeleteMaterial(&unsaved));
    EXPECT_EQ(MaterialList(), (std::vector<Material*>{&steel, &copper}));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material"), L"2");
}

namespace
{

// A materials workbook of string cells: the title row, then the rows.
std::string materialsWorkbook(const std::vector<std::vector<std::string>>& rows)
{
    // Cell text goes in unescaped, so callers must not pass characters such as & or <.
    std::string out = "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"m\"><Table>\n";
    for (const auto& row : rows) {
        out += "<Row>";
        for (const std::string& cell : row)
            out += "<Cell><Data ss:Type=\"String\">" + cell + "</Data></Cell>";
        out += "</Row>\n";
    }
    return out + "</Table></Worksheet></Workbook>\n";
}

class MaterialImportTest : public cattest::DbTest
{
  protected:
    void TearDown() override
    {
        MaterialList().clear();
        DbTest::TearDown();
    }
    std::wstring write(const std::string& bytes)
    {
        // Opening the stream truncates the file, so a second call replaces the earlier workbook.
        // The temporary stream closes at the end of this statement, so the bytes are written
        // before the path is returned.
        std::ofstream(folder.file("DbMaterials.xml"), std::ios::binary) << bytes;
        return Utf8ToWide(folder.file("DbMaterials.xml"));
    }
};

TEST_F(MaterialImportTest, ImportedMaterialsAreLoadedInIdOrderAndBadRowsAreLeftOut)
{
    // Titles in any order and case; an extra column is not read.
    const std::wstring path = write(materialsWorkbook({{"Type", "NAME", "note", "id"},
                                                       {"1", "AISI 316L", "x", "7"},
                                                       {"2", "PP-H", "", "3"},
                                                       {"0", "Laterizio", "", "12"},
                                                       {"6", "Type beyond 5", "", "20"},
                                                       {"1", "", "", "21"},
                                                       {"1", "No id", "", ""},
                                                       {"1", "Id zero", "", "0"},
                                                       {"1", "Negative", "", "-4"},
                                                       {"2", "Repeated id", "", "3"}}));
    ASSERT_TRUE(ImportMaterials(TheCommonDb(), path));
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material"), L"3");
    const std::string log = folder.log();
    // Row 5 has type 6, row 6 no name, row 7 no id, rows 8 and 9 the ids 0 and -4, and row 10
    // repeats id 3 from row 3.
    for (int row : {5, 6, 7, 8, 9, 10}) // the title is row 1
        EXPECT_NE(log.find(", row " + std::to_string(row) + " : a material needs"), std::string::npos) << row;

    Material stale{99, L"stale", 1};
    // An entry from before the load must disappear: the size of 3 checked below leaves no room for
    // it.
    MaterialList() = {&stale};
    ASSERT_TRUE(LoadMaterials(TheCommonDb()));
    // Stops the test on a wrong size, since the loop below indexes three entries.
    ASSERT_EQ(MaterialList().size(), 3u);
    const struct {
        int id;
        const wchar_t* name;
        int type;
    } expected[] = {{3, L"PP-H", 2}, {7, L"AISI 316L", 1}, {12, L"Laterizio", 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(MaterialList()[i]->id, expected[i].id);
        EXPECT_EQ(MaterialList()[i]->name, expected[i].name);
        EXPECT_EQ(MaterialList()[i]->type, expected[i].type);
    }
    // A loaded material is deleted from the list and the table, its record still readable.
    Material* first = MaterialList().front();
    EXPECT_TRUE(DeleteMaterial(first));
    EXPECT_EQ(first->name, L"PP-H");
    EXPECT_EQ(scalar(L"SELECT COUNT(*) FROM material WHERE id = 3"), L"0");
}

TEST_F(MaterialImportTest, AWorkbookThatCannotBeUsedKeepsTheTable)
{
    ASSERT_TRUE(ImportMaterials(TheCommonDb(), write(materialsWorkbook({{"id", "name", "type"}, {"1", "PVDF", "4"}}))));
    // This workbook lacks the type column. The PVDF row imported just before must survive both
    // this failure and the next one.
    EXPECT_FALSE(ImportMaterials(TheCommonDb(), write(materialsWorkbook({{"id", "name"}, {"2", "PVC-U"}}))));
    EXPECT_FALSE(ImportMaterials(TheCommonDb(), write("not a workbook")));
    EXPECT_EQ(scalar(L"SELECT name FROM material"), L"PVDF");
}

TEST_F(MaterialImportTest, ACatalogueWithoutMaterialsLoadsAnEmptyList)
{
    Material stale{99, L"stale", 1};
    // Without this entry the list would already be empty and the last check would prove nothing.
    MaterialList() = {&stale};
    EXPECT_TRUE(LoadMaterials(TheCommonDb()));
    EXPECT_TRUE(MaterialList().empty());
}

} // namespace
