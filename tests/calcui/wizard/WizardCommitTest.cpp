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

// A height the file holds that is no number written as files write them ("3,5", edited by hand or
// by another tool) is not read as its leading 3: the chimney's page shows it as it stands and
// cannot be left, the item keeping "3,5"; typed as Italian writes it, it is 3.5 m.
class StoredNoNumber : public projtest::ShippedCatalogueTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(StoredNoNumber, StaysTheFilesUntilANumberIsTyped)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    ASSERT_TRUE(InitUnits());
    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    InstalledCombustionLibrary() = nullptr;
    const std::string held = GetParam();
    std::string text = ReadFile(fs::path(TOVRA_SOURCE_DIR) / "Projects" / "FlueSystemFull.tovra");
    // The chimney is the sample's only item 3 m high, in its catalogue set and its design's.
    for (int k = 0; k < 2; ++k) {
        const size_t at = text.find("<ALTEZZA>3</ALTEZZA>");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 20, "<ALTEZZA>" + held + "</ALTEZZA>");
    }
    const fs::path copy = work() / "FlueSystemFull.tovra";
    WriteFile(copy, text);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    CurrentDoc() = &doc;
    SolarDoc* sub = doc.subProjects[0].get();
    WizardSheet sheet(kModePlain, sub, nullptr, nullptr, L"", L"");
    std::vector<std::unique_ptr<CGridWnd>> forms;
    WizardPage* chimney = nullptr;
    for (auto& page : sheet.pages)
        if (page->Kind() == L"ChimneyTerm")
            chimney = page.get();
    ASSERT_NE(chimney, nullptr);
    ASSERT_TRUE(wiztest::ShowPageInForm(*chimney, forms));
    CGridWnd& form = *forms.back();
    const GridCell* height = form.FindCell(L"ALTEZZA");
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(form.Table().Text(height->top, height->left), Utf8ToWide(held));
    state.ui.messages.clear();
    EXPECT_FALSE(chimney->OnWizardNext(false));
    ASSERT_EQ(state.ui.messages.size(), 1u);
    const std::string said = WideToUtf8(state.ui.messages[0].text);
    EXPECT_NE(said.find("riga «Altezza»: il valore salvato «" + held + "»"), std::string::npos) << said;
    EXPECT_EQ(chimney->edited->GetText(L"ALTEZZA"), Utf8ToWide(held));

    form.OnGridEditStarted(height->top, height->left);
    form.OnGridEditEnded(height->top, height->left, L"3,5");
    EXPECT_EQ(form.Table().Text(height->top, height->left), L"3.50 m");
    EXPECT_TRUE(chimney->OnWizardNext(false)) << WideToUtf8(chimney->status);
    EXPECT_EQ(chimney->edited->GetText(L"ALTEZZA"), L"3.5");
    CurrentDoc() = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Heights, StoredNoNumber, ::testing::Values("3,5", "3 m", "0x3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "DecimalComma" : info.index == 1 ? "WithItsUnit"
                                                                                                   : "Hexadecimal");
                         });

} // namespace
