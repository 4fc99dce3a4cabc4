// The archive menu entries built from the setting "workSheetsNames".

#include "CatalogueTestSupport.h"
#include "LanguageTexts.h"

#include "catalogue/ArchiveMenu.h"
#include "core/Settings.h"

namespace
{

struct MenuCase {
    const char* name;
    std::wstring sheets; // the setting
    std::vector<std::wstring> calls;
    bool result;
};

std::vector<MenuCase> menuCases()
{
    return {
        {"TwoManufacturersWithThreeAndOneSheets",
         L"(A,s1,s2,s3;B,t1)",
         {L"clear", L"popup A", L"item 0x7000 s1", L"item 0x7001 s2", L"item 0x7002 s3", L"separator",
          L"item 0x7003 DbObjects", L"item 0x7004 DbCatalog", L"item 0x7005 DbElements", L"popup B", L"item 0x7006 t1",
          L"separator", L"item 0x7007 DbObjects", L"item 0x7008 DbCatalog", L"item 0x7009 DbElements"},
         true},
        // The last cell of a row keeps the ')' of the text: a row without sheets names the folder
        // without it, and empty rows (a folder without objects workbook) are skipped.
        {"ManufacturerWithoutSheetsAndEmptyRows",
         L"(A,s1;;B)",
         {L"clear", L"popup A", L"item 0x7000 s1", L"separator", L"item 0x7001 DbObjects", L"item 0x7002 DbCatalog",
          L"item 0x7003 DbElements", L"popup B", L"separator", L"item 0x7004 DbObjects", L"item 0x7005 DbCatalog",
          L"item 0x7006 DbElements"},
         true},
        {"EmptySetting", L"", {L"clear"}, true},
        {"SettingNotInParentheses", L"A,s1;B", {L"clear"}, true},
        {"NoManufacturer", L")", {L"clear"}, true},
    };
}

class ArchiveMenuCaseTest : public ::testing::TestWithParam<MenuCase>
{
  protected:
    cattest::TempFolder folder;
};

TEST_P(ArchiveMenuCaseTest, BuildsTheEntriesAndTheMenuInOrder)
{
    ConfigVars().Set(L"workSheetsNames", GetParam().sheets);
    RecordingArchiveMenu menu;
    ArchiveMenuEntries entries;
    EXPECT_EQ(BuildArchiveMenu(entries, &menu), GetParam().result);
    EXPECT_EQ(menu.calls, GetParam().calls);
    // One entry per menu call after the clearing.
    EXPECT_EQ(entries.size(), GetParam().calls.size() - 1);
    ConfigVars().Remove(L"workSheetsNames");
}

INSTANTIATE_TEST_SUITE_P(Settings, ArchiveMenuCaseTest, ::testing::ValuesIn(menuCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class ArchiveMenuTest : public ::testing::Test
{
  protected:
    void TearDown() override { ConfigVars().Remove(L"workSheetsNames"); }
    cattest::TempFolder folder;
    testsupport::ShippedLanguageTexts texts;
};

TEST_F(ArchiveMenuTest, EntriesCarryTheManufacturerSheetAndWorkbookPath)
{
    ConfigVars().Set(L"workSheetsNames", L"(Acme,Caldaie)");
    ArchiveMenuEntries entries;
    ASSERT_TRUE(BuildArchiveMenu(entries, nullptr));
    const std::wstring base = AppFolder() + L"Data/Manufacturers/Acme/";
    const ArchiveMenuEntries expected = {
        {0, L"Acme", L"", L""},
        {0x7000, L"Acme", L"Caldaie", L""},
        {-1, L"Acme", L"", L""},
        {0x7001, L"Acme", L"DbObjects", base + L"DbObjects.xml"},
        {0x7002, L"Acme", L"DbCatalog", base + L"DbCatalog.xml"},
        {0x7003, L"Acme", L"DbElements", base + L"DbElements.xml"},
    };
    EXPECT_EQ(entries, expected);
}

TEST_F(ArchiveMenuTest, WorkbookEntriesShowTheIconWhenItExists)
{
    std::filesystem::create_directories(folder.path() / "Data/Icons");
    std::ofstream(folder.path() / "Data/Icons/xml_logo.gif") << "GIF89a";
    ConfigVars().Set(L"workSheetsNames", L"(Acme,Caldaie)");
    RecordingArchiveMenu menu;
    ArchiveMenuEntries entries;
    ASSERT_TRUE(BuildArchiveMenu(entries, &menu));
    EXPECT_EQ(menu.calls[2], L"item 0x7000 Caldaie");
    EXPECT_EQ(menu.calls[4], L"item 0x7001 DbObjects [icon]");
}

TEST_F(ArchiveMenuTest, TooManySheetsStopAfterTheLastFreeIdWithAMessage)
{
    std::wstring sheets = L"(Big";
    for (int s = 0; s < 300; ++s)
        sheets += L",s" + std::to_wstring(s);
    ConfigVars().Set(L"workSheetsNames", sheets + L")");
    DefaultHeadlessUi().messages.clear();
    ArchiveMenuEntries entries;
    EXPECT_FALSE(BuildArchiveMenu(entries, nullptr));
    // The pop-up and 255 sheets (0x7000 .. 0x70FE); no separator, no workbooks.
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries.back().id, 0x70FE);
    EXPECT_EQ(entries.back().text, L"s254");
    ASSERT_EQ(DefaultHeadlessUi().messages.size(), 1u);
    EXPECT_EQ(DefaultHeadlessUi().messages[0].text,
              L"Il numero delle voci di archivio costruttori ha superato il massimo disponibile!");
    EXPECT_EQ(DefaultHeadlessUi().messages[0].caption, L"Errore!");
}

TEST_F(ArchiveMenuTest, EveryBuildStartsFromAnEmptyList)
{
    ConfigVars().Set(L"workSheetsNames", L"(A,s1;B,t1)");
    ArchiveMenuEntries entries;
    ASSERT_TRUE(BuildArchiveMenu(entries, nullptr));
    ConfigVars().Set(L"workSheetsNames", L"(A)");
    ASSERT_TRUE(BuildArchiveMenu(entries, nullptr));
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].id, kArchiveFirstId);
}

} // namespace
