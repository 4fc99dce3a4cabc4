#pragma once
// The flue sample for the window tests of the project panel, the quote dialog and the catalogue
// filter: a temporary program folder holding a copy of the shipped Data folder with its catalogue
// built once per test program, the English texts loaded, and the sample project copied there and
// read headless. The items the tests pick in the catalogue filter are offered there (SHOW_DLGPREV "1"),
// as the shipped price list offers every priced article.

#include "TestSupport.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Import.h"
#include "catalogue/Items.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace uisample
{

// The catalogue items offered in the filter: a boiler of group "01 Generatori" and two more.
inline const std::vector<std::wstring>& OfferedCodes()
{
    static const std::vector<std::wstring> codes = {L"FN-AUREA35B", L"FN-AUREA24BGPL", L"FN-CPPS-080"};
    return codes;
}

class SampleFolder
{
  public:
    static SampleFolder& Get()
    {
        static SampleFolder folder;
        return folder;
    }
    const std::filesystem::path& path() const { return m_path; }
    bool built() const { return m_built; }
    const std::string& error() const { return m_error; }

  private:
    SampleFolder()
    {
        std::setlocale(LC_ALL, "C");
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("tovra-ui-sample-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
        std::filesystem::copy(std::filesystem::path(TOVRA_SOURCE_DIR) / "Data", m_path / "Data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::remove(m_path / "Data/CommonDb.db");
        std::filesystem::copy_file(std::filesystem::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra",
                                   m_path / "FlueSystemFull.tovra");
        const std::wstring saved = AppFolder();
        const bool savedBatch = BatchMode;
        const std::wstring savedLanguage = LanguageCode();
        BatchMode = false;
        LanguageCode() = L"ITA";
        ConfigVars().RemoveAll();
        AppFolder() = m_path.wstring() + L"/";
        OpenLogFileNamed(AppFolder() + L"build.log");
        TheCommonDb().Close();
        int errors = 0;
        m_built = TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()) &&
                  Import(TheCommonDb(), AppFolder() + L"Data", &errors, true, nullptr) && errors == 0;
        if (!m_built)
            m_error = "the shipped catalogue could not be built";
        // Offer a few items in the catalogue filter.
        TheCommonDb().currentTable = L"catalog";
        for (const std::wstring& code : OfferedCodes()) {
            StringArray ids;
            GetDistinctValues(TheCommonDb(), ids, L"ID", {L"CODE", code});
            for (const std::wstring& id : ids)
                TheCommonDb().ExecBound(
                    L"INSERT INTO catalog (objid, varname, varvalue) SELECT ?1, 'SHOW_DLGPREV', '1' WHERE NOT EXISTS "
                    L"(SELECT 1 FROM catalog WHERE objid = ?1 AND varname = 'SHOW_DLGPREV' AND varvalue = '1')",
                    {DbValue(id)});
        }
        TheCommonDb().currentTable = L"objects";
        TheCommonDb().Close();
        CloseLogFile();
        if (!m_built)
            m_error += ": " + testsupport::TempAppFolder::read(m_path / "build.log");
        ConfigVars().RemoveAll();
        AppFolder() = saved;
        BatchMode = savedBatch;
        LanguageCode() = savedLanguage;
    }
    ~SampleFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    std::filesystem::path m_path;
    bool m_built = false;
    std::string m_error;
};

// One test on the sample: the program folder, the open catalogue with the English texts and the
// sample document as the current document.
class SampleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SampleFolder& folder = SampleFolder::Get();
        ASSERT_TRUE(folder.built()) << folder.error();
        m_savedFolder = AppFolder();
        m_savedLanguage = LanguageCode();
        m_savedStrings = LanguageStrings();
        AppFolder() = folder.path().wstring() + L"/";
        LanguageCode() = L"ENG";
        ConfigVars().RemoveAll();
        ASSERT_TRUE(TheCommonDb().Open(WideToUtf8(AppFolder() + L"Data/CommonDb.db").c_str()));
        TheCommonDb().currentTable = L"objects";
        TheCommonDb().LoadLanguage(L"eng");
        ASSERT_TRUE(doc.OnOpenDocument(AppFolder() + L"FlueSystemFull.tovra")) << WideToUtf8(doc.lastError);
        ASSERT_FALSE(doc.subProjects.empty());
        sub = doc.subProjects[0].get();
        doc.currentSubDoc = sub;
        for (SolarObject* item : sub->items) {
            // The sample names its items by name_select only: the item gets the chosen catalogue
            // item's variables, as when it was placed.
            if (item && item->varsDbObj.Get(L"GROUP", L"").empty())
                LoadObjectByName(TheCommonDb(), item->varsDbObj, L"Fumaria Nord", item->name_select);
            TheCommonDb().currentTable = L"objects";
        }
        CurrentDoc() = &doc;
    }
    void TearDown() override
    {
        CurrentDoc() = nullptr;
        TheCommonDb().Close();
        TheCommonDb().currentTable.clear();
        CloseLogFile();
        for (const char* name : {"FlueSystemFull_Offer.xlsx", "FlueSystemFull_Offer_groups.xlsx",
                                 "FlueSystemFull_OfferDX.rtf", "FlueSystemFull_OfferSX.rtf"})
            std::filesystem::remove(SampleFolder::Get().path() / name);
        AppFolder() = m_savedFolder;
        LanguageCode() = m_savedLanguage;
        LanguageStrings() = m_savedStrings;
        ConfigVars().RemoveAll();
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;

  private:
    std::wstring m_savedFolder;
    std::wstring m_savedLanguage;
    std::vector<std::wstring> m_savedStrings;
};

} // namespace uisample
