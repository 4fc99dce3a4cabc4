#pragma once
// Shared set-up of the project-document tests: a temporary program folder with its log open, the
// language texts the document formats its messages with, a recording UI, and a catalogue: either
// a small one written item by item, or the shipped Data folder built once per test suite.

#include "TestSupport.h"
#include "UnitListsKept.h"
#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/Xml.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "document/objects/SolarObject.h"
#include "document/project/TovraDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fmt/xchar.h>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace projtest
{

inline void InstallTexts()
{
    LanguageStrings().assign(1300, std::wstring());
    LanguageStrings()[9] = L"Tovra";
    LanguageStrings()[217] = L"Some items could not be loaded:";
    LanguageStrings()[838] = L"Query failed %s : %s";
    LanguageStrings()[840] = L"Cannot open %s";
    LanguageStrings()[841] = L"Exec failed %s : %s";
    LanguageStrings()[846] = L"Cannot parse %s";
    LanguageStrings()[856] = L"Format error at line %i";
    LanguageStrings()[857] = L"XML failure in %s";
    LanguageStrings()[1250] = L"No catalogue item: ";
    LanguageStrings()[1251] = L"No model: ";
}

inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Process-wide state each test starts from and gives back.
class StateGuard
{
  public:
    StateGuard() : m_strings(LanguageStrings()), m_batch(BatchMode), m_language(LanguageCode())
    {
        InstallTexts();
        BatchMode = false;
        LanguageCode() = L"ITA";
        ConfigVars().RemoveAll();
        LoadErrorText().clear();
        SetUi(&ui);
    }
    ~StateGuard()
    {
        SetUi(nullptr);
        CurrentDoc() = nullptr;
        LoadErrorText().clear();
        ConfigVars().RemoveAll();
        LanguageStrings() = m_strings;
        BatchMode = m_batch;
        LanguageCode() = m_language;
    }
    HeadlessUi ui;

  private:
    std::vector<std::wstring> m_strings;
    bool m_batch;
    std::wstring m_language;
};

// A temporary program folder with a fresh catalogue "test.db" in it; items are added by the test.
class SmallCatalogueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        OpenLogFileNamed(app.folder() + L"test.log");
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(app.folder() + L"test.db").c_str()));
        TheCommonDb().currentTable = L"objects";
        for (const wchar_t* table : {L"objects", L"elements", L"catalog"})
            CreateItemTable(TheCommonDb(), table);
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
    }

    // Stores an item (name/value pairs) in table; returns its objid.
    int AddItem(const std::vector<std::pair<std::wstring, std::wstring>>& vars, const std::wstring& table = L"objects")
    {
        const int objid = ++m_lastObjid;
        EXPECT_TRUE(TheCommonDb().ExecBound(L"INSERT INTO " + table + L" VALUES (NULL,?,?,?)",
                                            {std::to_wstring(objid), L"ID", std::to_wstring(objid)}));
        for (const auto& [name, value] : vars)
            EXPECT_TRUE(TheCommonDb().ExecBound(L"INSERT INTO " + table + L" VALUES (NULL,?,?,?)",
                                                {std::to_wstring(objid), name, value}));
        return objid;
    }
    // A plain item of group and type with n flue points of the given sexes.
    int AddFlueItem(const std::wstring& name, const std::wstring& group, const std::wstring& sexes,
                    const std::wstring& objType = L"STANDARD")
    {
        std::wstring diam = L"(", types = L"(";
        const size_t n = (sexes.size() - 1) / 2;
        for (size_t i = 0; i < n; ++i) {
            diam += std::wstring(i ? L"," : L"") + L"80";
            types += std::wstring(i ? L"," : L"") + L"FUMI";
        }
        return AddItem({{L"NAME", name},
                        {L"MANUFACTURER", L"Maker"},
                        {L"GROUP", group},
                        {L"SOLAR_TYPE", group},
                        {L"OBJ_TYPE", objType},
                        {L"SOLAR_CONNECTIONS_DIAMETER", diam + L")"},
                        {L"SOLAR_CONNECTIONS_SEX", sexes},
                        {L"SOLAR_CONNECTIONS_TYPE", types + L")"}});
    }
    // Derives the connection points of every item added so far.
    void FinishCatalogue()
    {
        int errors = 0;
        ASSERT_TRUE(CreateConnectionTable(TheCommonDb(), errors));
        ASSERT_EQ(errors, 0);
    }
    static std::wstring QueryByName(const std::wstring& name)
    {
        return L"SELECT objid FROM objects WHERE varname='NAME' AND varvalue='" + name + L"'";
    }
    static std::wstring QueryByGroup(const std::wstring& group)
    {
        return L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='" + group + L"'";
    }

    testsupport::TempAppFolder app;
    StateGuard state;

  private:
    int m_lastObjid = 0;
};

// The shipped Data folder copied into a temporary program folder and built into its catalogue once
// per test suite; each test gets the catalogue open and the program folder as AppFolder.
class ShippedCatalogueTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        std::random_device rd;
        s_folder() = std::filesystem::temp_directory_path() /
                     ("tovra-shipped-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(s_folder());
        std::filesystem::copy(std::filesystem::path(TOVRA_SOURCE_DIR) / "Data", s_folder() / "Data",
                              std::filesystem::copy_options::recursive);
        StateGuard guard;
        // The build loads the unit lists, which are given back as they were.
        const testsupport::UnitListsKept units;
        const std::wstring saved = AppFolder();
        AppFolder() = s_folder().wstring() + L"/";
        TheCommonDb().Close();
        std::filesystem::remove(s_folder() / "Data/CommonDb.db");
        bool built = TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str());
        int errors = 0;
        built = built && Import(TheCommonDb(), AppFolder() + L"Data", &errors, true, nullptr);
        TheCommonDb().Close();
        AppFolder() = saved;
        s_built() = built && errors == 0;
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_folder(), ec);
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_built()) << "the shipped catalogue could not be built";
        m_savedFolder = AppFolder();
        AppFolder() = s_folder().wstring() + L"/";
        std::filesystem::create_directories(work());
        OpenLogFileNamed((work() / "test.log").wstring());
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()));
        TheCommonDb().currentTable = L"objects";
        // The catalogue's units, as the program has them once it opened the catalogue.
        InitUnits();
    }
    void TearDown() override
    {
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        std::error_code ec;
        std::filesystem::remove_all(work(), ec);
        AppFolder() = m_savedFolder;
    }
    // A folder for the test's own files, removed after the test.
    static std::filesystem::path work() { return s_folder() / "work"; }
    static std::filesystem::path sample(const char* name)
    {
        return std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects" / name;
    }

    StateGuard state;
    // The units the test starts with (the catalogue's) and those it changes are its own: the lists
    // are given back as they were before it.
    testsupport::UnitListsKept keptUnits;

  private:
    static std::filesystem::path& s_folder()
    {
        static std::filesystem::path folder;
        return folder;
    }
    static bool& s_built()
    {
        static bool built = false;
        return built;
    }
    std::wstring m_savedFolder;
};

// A design view that records what the sub-project asks of it.
class RecordingView : public SubDocView
{
  public:
    int mode = 0;
    int refreshes = 0;
    int zoomAll = 0;
    std::vector<std::wstring> calls;
    SolarObject* current = nullptr;

    int GetMouseMode() const override { return mode; }
    void SetMouseMode(int m) override { mode = m; }
    void UpdateProjections() override { ++refreshes; }
    void Invalidate() override {}
    void ZoomAll(int) override { ++zoomAll; }
    void Zoom(double step) override { calls.push_back(step > 0 ? L"zoom in" : L"zoom out"); }
    void SetCameraPreset(int kind, double pitch, double yaw) override
    {
        calls.push_back(fmt::format(L"preset {} {:g} {:g}", kind, pitch, yaw));
    }
    void SetStandardView(int kind) override { calls.push_back(fmt::format(L"standard {}", kind)); }
    void PrevView() override { calls.push_back(L"prev"); }
    void NextView() override { calls.push_back(L"next"); }
    void PrintView() override { calls.push_back(L"print"); }
    void ToggleMaximizedViewport() override { calls.push_back(L"maximize"); }
    void DrawOverlay() override { calls.push_back(L"overlay"); }
    void ClearViewHistory() override { calls.push_back(L"history"); }
    void ForgetItem(const SolarObject* item) override
    {
        if (current == item)
            current = nullptr;
    }
    void UpdatePanelButtons(const std::vector<bool>&) override { calls.push_back(L"buttons"); }
    void SetCurrentItem(SolarObject* item) override { current = item; }
};

} // namespace projtest
