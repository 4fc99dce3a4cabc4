// A page commit stores what the user changed and nothing else: going through the pages of the
// shipped flue model and samples without touching anything leaves every variable set exactly as
// the page found it (no value changed, no name added, not even an empty one).

#include "gridforms/FormTestSupport.h"

#include "document/ProjectTestSupport.h"
#include "calcui/wizard/WizardTestSupport.h"

#include "calcui/wizard/model/CombustionLibrary.h"
#include "calcui/wizard/model/WizardModel.h"
#include "catalogue/Units.h"
#include "document/objects/Object.h"
#include "solver/api/Dravix.h"

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// What after holds that before did not: "+name=value" for an entry added (an empty one too),
// "name: old -> new" for a value changed, "-name" for an entry gone; one line each.
std::string Changes(const Vars& before, const Vars& after)
{
    std::wstring text;
    for (size_t i = 0; i < after.names.size(); ++i) {
        const int at = before.IndexOf(after.names[i]);
        if (at < 0)
            text += L"+" + after.names[i] + L"=" + after.values[i] + L"\n";
        else if (before.values[size_t(at)] != after.values[i])
            text += after.names[i] + L": " + before.values[size_t(at)] + L" -> " + after.values[i] + L"\n";
    }
    for (const std::wstring& name : before.names)
        if (!after.Contains(name))
            text += L"-" + name + L"\n";
    return WideToUtf8(text);
}

struct Walk {
    const char* what;
    fs::path file;
};

class UnchangedCommit : public projtest::ShippedCatalogueTest, public ::testing::WithParamInterface<Walk>
{
};

TEST_P(UnchangedCommit, LeavesEveryVariableAsThePageFoundIt)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    InstalledCombustionLibrary() = nullptr;
    const fs::path copy = work() / GetParam().file.filename();
    fs::copy_file(GetParam().file, copy, fs::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    SolarDoc* sub = doc.subProjects[0].get();
    std::vector<Vars> before;
    for (SolarObject* item : sub->items)
        before.push_back(item->varsDbObj);
    {
        WizardSheet sheet(kModePlain, sub, nullptr, nullptr, L"", L"");
        ASSERT_FALSE(sheet.pages.empty());
        std::vector<std::unique_ptr<CGridWnd>> forms;
        for (auto& page : sheet.pages) {
            SCOPED_TRACE(WideToUtf8(page->Kind()));
            ASSERT_TRUE(wiztest::ShowPageInForm(*page, forms));
            // What the page shows the user is what it found; Next with nothing changed.
            const Vars found = page->edited ? *page->edited : Vars();
            ASSERT_TRUE(page->OnWizardNext(false));
            if (page->edited) {
                EXPECT_EQ(Changes(found, *page->edited), "");
            }
        }
    }
    CurrentDoc() = nullptr;
    // Nor did making the pages add anything, not even the catalogue query a page narrows by its
    // filters when it is set up.
    for (size_t i = 0; i < sub->items.size(); ++i)
        EXPECT_EQ(Changes(before[i], sub->items[i]->varsDbObj), "") << "item " << sub->items[i]->id;
    EXPECT_FALSE(doc.IsModified());
}

const Walk kWalks[] = {
    {"TheNewFlueProject", fs::path(TOVRA_SOURCE_DIR) / "Data" / "DocModels" / "Camini" / "Impianto fumario.tovra"},
    {"TheFullFlueSample", fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra"},
    {"TheAssemblySample", fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueAssembly.tovra"},
    {"TheSolarSample", fs::path(TOVRA_SOURCE_DIR) / "Projects" / "SolarPlantFull.tovra"},
};

INSTANTIATE_TEST_SUITE_P(Pages, UnchangedCommit, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.what); });

} // namespace
