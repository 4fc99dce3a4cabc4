// The catalogue tree a sub-project offers: a group shows for the kinds of sub-project its items
// list in GROUP_MODULES (for every kind when they list none), and with it every row below it whose
// items list no other kinds in TYPE_MODULES; a group of another discipline is left out with its
// rows.

#include "view3d/tree/model/CatalogTree.h"

#include "catalogue/CatalogTables.h"
#include "document/ProjectTestSupport.h"

#include <map>
#include <set>
#include <vector>

namespace
{

struct FilterRow {
    const char* name;
    const wchar_t* typeKey;
    std::set<std::wstring> groups; // the groups shown
};

void PrintTo(const FilterRow& row, std::ostream* os)
{
    *os << row.name;
}

class CatalogTreeFilter : public projtest::SmallCatalogueTest, public ::testing::WithParamInterface<FilterRow>
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        // The flue groups as the shipped catalogue lists them, a solar group, and a group no list
        // limits.
        item(L"Caldaia", L"PYRX_BOILER", L"PYRX_BOILER", L"pyr-x;zin-do;tar-q");
        item(L"Camino", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM", L"pyr-x;zin-do");
        item(L"Camino terminale", L"PYRX_CHIMNEY", L"PYRX_CHIM_SEGM_TER", L"pyr-x;zin-do");
        item(L"Collettore piano", L"SOLARCOLL", L"SOLARCOLL_PIANO", L"solar");
        item(L"Quota", L"QUOTE", L"QUOTE", L"");
        ASSERT_TRUE(CreateMenuTable(TheCommonDb()));
    }
    void item(const std::wstring& name, const std::wstring& group, const std::wstring& type,
              const std::wstring& modules)
    {
        std::vector<std::pair<std::wstring, std::wstring>> vars = {
            {L"NAME", name}, {L"GROUP", group}, {L"SOLAR_TYPE", type}, {L"OBJ_TYPE", L"STANDARD"}};
        if (!modules.empty())
            vars.emplace_back(L"GROUP_MODULES", modules);
        AddItem(vars);
    }
};

TEST_P(CatalogTreeFilter, ShowsTheGroupsOfTheSubProjectsKindWithTheirRows)
{
    const FilterRow& row = GetParam();
    std::vector<CatalogTreeRow> rows;
    ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
    ASSERT_EQ(rows.size(), 1u + 4u + 5u); // the root, four groups, five kinds of item
    CatalogTreeCaptions(L"solar_tree", row.typeKey, rows);
    EXPECT_TRUE(rows[0].shown);
    std::set<std::wstring> shown;
    for (size_t i = 1; i < rows.size(); ++i) {
        const CatalogTreeRow& r = rows[i];
        if (r.parent == 0) {
            if (r.shown)
                shown.insert(r.name);
        } else {
            EXPECT_EQ(r.shown, rows[static_cast<size_t>(r.parent)].shown) << WideToUtf8(r.name);
        }
    }
    EXPECT_EQ(shown, row.groups);
}

const FilterRow kFilterRows[] = {
    {"FlueProject", L"pyr-x", {L"PYRX_BOILER", L"PYRX_CHIMNEY", L"QUOTE"}},
    {"CascadeProject", L"tar-q", {L"PYRX_BOILER", L"QUOTE"}},
    {"SolarProject", L"solar", {L"SOLARCOLL", L"QUOTE"}},
    {"AirDuctProject", L"veltar", {L"QUOTE"}},
};

// A row's caption is the first non-empty one its items give in the program's language, else the
// first non-empty plain one: the language form of a later item before the plain form of an earlier
// one; the caption of a group from GROUP_CAPTION, of a kind from TYPE_CAPTION; the name without either.
class CatalogTreeCaptionTest : public projtest::SmallCatalogueTest
{
  protected:
    void TearDown() override
    {
        LanguageCode() = m_language;
        SmallCatalogueTest::TearDown();
    }
    const std::wstring m_language = LanguageCode();
};

TEST_F(CatalogTreeCaptionTest, TheLanguageFormOfAnyItemComesBeforeThePlainForm)
{
    AddItem({{L"GROUP", L"G"},
             {L"SOLAR_TYPE", L"BOTH"},
             {L"GROUP_CAPTION", L"Gruppo"},
             {L"TYPE_CAPTION", L"Entrambi"},
             {L"TYPE_CAPTION.ENG", L""}});
    AddItem({{L"GROUP", L"G"}, {L"SOLAR_TYPE", L"BOTH"}, {L"GROUP_CAPTION.ENG", L"Group"}, {L"TYPE_CAPTION.ENG", L"Both"}});
    AddItem({{L"GROUP", L"G"}, {L"SOLAR_TYPE", L"PLAIN"}, {L"TYPE_CAPTION", L"Solo"}});
    AddItem({{L"GROUP", L"G"}, {L"SOLAR_TYPE", L"NONE"}, {L"TYPE_CAPTION", L""}});
    ASSERT_TRUE(CreateMenuTable(TheCommonDb()));
    LanguageCode() = L"ENG";
    std::vector<CatalogTreeRow> rows;
    ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
    CatalogTreeCaptions(L"solar_tree", L"", rows);
    std::map<std::wstring, std::wstring> captions;
    for (size_t i = 1; i < rows.size(); ++i)
        captions[rows[i].name] = rows[i].caption;
    const std::map<std::wstring, std::wstring> expected = {
        {L"G", L"Group"}, {L"BOTH", L"Both"}, {L"PLAIN", L"Solo"}, {L"NONE", L"NONE"}};
    EXPECT_EQ(captions, expected);
}

// A kind offered to some of its group's sub-projects only: the buildings' group is shown to solar
// plants and flue systems (where a boiler cascade reads a heated building's heating need), its
// residential building (TYPE_MODULES) to solar plants only, its heated building wherever the group
// is.
class CatalogTreeKindFilter : public projtest::SmallCatalogueTest
{
};

TEST_F(CatalogTreeKindFilter, AKindListingItsModulesIsShownToThemOnly)
{
    AddItem({{L"NAME", L"Edificio residenziale"},
             {L"GROUP", L"BUILDING"},
             {L"SOLAR_TYPE", L"BUILDING"},
             {L"GROUP_MODULES", L"solar;pyr-x"},
             {L"TYPE_MODULES", L"solar"}});
    AddItem({{L"NAME", L"Edificio riscaldato"},
             {L"GROUP", L"BUILDING"},
             {L"SOLAR_TYPE", L"BUILDING_HEATING"},
             {L"GROUP_MODULES", L"solar;pyr-x"}});
    ASSERT_TRUE(CreateMenuTable(TheCommonDb()));
    const struct {
        const wchar_t* typeKey;
        std::set<std::wstring> shown;
    } cases[] = {{L"solar", {L"BUILDING", L"BUILDING_HEATING"}}, {L"pyr-x", {L"BUILDING_HEATING"}}, {L"veltar", {}}};
    for (const auto& c : cases) {
        std::vector<CatalogTreeRow> rows;
        ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
        CatalogTreeCaptions(L"solar_tree", c.typeKey, rows);
        std::set<std::wstring> shown;
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].parent != 0 && rows[i].shown)
                shown.insert(rows[i].name);
        EXPECT_EQ(shown, c.shown) << WideToUtf8(c.typeKey);
    }
}

// On the shipped catalogue the heated building is offered where its heating need is read: to solar
// and equation plants and to flue systems (a boiler cascade's); the residential building is not
// offered to flue systems.
class ShippedCatalogueTree : public projtest::ShippedCatalogueTest
{
};

TEST_F(ShippedCatalogueTree, TheHeatedBuildingIsOfferedWhereItsHeatingNeedIsRead)
{
    const struct {
        const wchar_t* typeKey;
        bool heated, residential;
    } cases[] = {{L"solar", true, true}, {L"equation", true, true}, {L"pyr-x", true, false}, {L"veltar", false, false}};
    for (const auto& c : cases) {
        std::vector<CatalogTreeRow> rows;
        ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
        CatalogTreeCaptions(L"solar_tree", c.typeKey, rows);
        std::map<std::wstring, bool> shown;
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].parent != 0)
                shown[rows[i].name] = rows[i].shown && rows[static_cast<size_t>(rows[i].parent)].shown;
        EXPECT_EQ(shown[L"BUILDING_HEATING"], c.heated) << WideToUtf8(c.typeKey);
        EXPECT_EQ(shown[L"BUILDING"], c.residential) << WideToUtf8(c.typeKey);
    }
}

// The flue system's building and the heated building are both "Edifici": a flue tree shows one
// group of that caption holding both, and no sub-project shows two groups under one caption.
TEST_F(ShippedCatalogueTree, NoTwoGroupsShowOneCaption)
{
    for (const wchar_t* typeKey : {L"solar", L"equation", L"pyr-x", L"zin-do", L"tar-q", L"sim", L"veltar"}) {
        std::vector<CatalogTreeRow> rows;
        ASSERT_TRUE(ReadCatalogTree(L"solar_tree", rows));
        CatalogTreeCaptions(L"solar_tree", typeKey, rows);
        std::map<std::wstring, std::vector<std::wstring>> groups; // caption -> captions of its shown rows
        std::map<std::wstring, int> captions;
        for (size_t i = 1; i < rows.size(); ++i) {
            const CatalogTreeRow& row = rows[i];
            if (row.parent == 0 && row.shown)
                ++captions[row.caption];
            else if (row.parent > 0 && row.shown && rows[static_cast<size_t>(row.parent)].shown)
                groups[rows[static_cast<size_t>(row.parent)].caption].push_back(row.caption);
        }
        for (const auto& [caption, count] : captions)
            EXPECT_EQ(count, 1) << WideToUtf8(caption) << " in the tree of " << WideToUtf8(typeKey);
        if (std::wstring(typeKey) == L"pyr-x")
            EXPECT_EQ(groups[L"Edifici"], (std::vector<std::wstring>{L"Edificio", L"Edifici riscaldati"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CatalogTreeFilter, ::testing::ValuesIn(kFilterRows),
                         [](const ::testing::TestParamInfo<FilterRow>& info) { return std::string(info.param.name); });

} // namespace
