// A new air duct, made from New and never saved, calculated from the windows and reported from the
// results window: the report goes to the user's documents folder, where the quote window puts a
// project's outputs before it is saved, and the window says so with the report's path; the report
// names the project once, by the model's name and its description.

#include "TestSupport.h"
#include "calcui/results/ResultsDialog.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <filesystem>
#include <string>

using namespace guitest;
namespace fs = std::filesystem;

namespace new_project_report_scenario
{

class NewProjectReport : public ShippedProgram
{
};

// The model "Canale microforato" of Data/DocModels/Diffusione aria, whose description is "Diffusione
// aria con canale microforato": the document is titled "Canale microforato - Diffusione aria con
// canale microforato", and its report, the duct's report set "Veltar", is
// "<documents>/Canale microforato - Diffusione aria con canale microforato_Veltar.rtf". The report's
// project row gave the name with the description twice ("Canale microforato - Diffusione aria con
// canale microforato - Diffusione aria con canale microforato"), and the window only "Relazione
// scritta: <path>", a folder the user never chose.
TEST_F(NewProjectReport, ANeverSavedDuctsReportGoesToTheDocumentsFolderAndSaysSo)
{
    const fs::path home = Folder() / "home";
    fs::create_directories(home / "Documents");
    const testsupport::EnvironmentValue homeValue("HOME", home.string());
    const testsupport::EnvironmentValue documentsValue("XDG_DOCUMENTS_DIR", std::nullopt);
    TovraDoc* doc = NewFromStartDialog("Diffusione aria", "Canale microforato");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    ASSERT_NE(PlaceFromTree(Frame(), {"Canali microforati", "Canali microforati"}, sub, nullptr, "duct"), nullptr);
    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);
    std::wstring opened, note;
    CalculateFromPanel(Frame(), "Calcolo", {}, [&](results::ResultsDialog& dialog) {
        CGridWnd& summary = dialog.Summary()->Form();
        const GridCell* button = nullptr;
        for (const auto& cell : summary.cells)
            if (cell->attributes.texts[GA_ID].rfind(L"idRELAZ_", 0) == 0)
                button = cell.get();
        ASSERT_NE(button, nullptr) << "no report button";
        dialog.openDocument = [&](const std::wstring& path) { opened = path; };
        ASSERT_TRUE(ClickGridCell(dialog.Summary(), button->top, button->left));
        ASSERT_TRUE(Pump([&] { return !opened.empty(); }, 30000)) << "no report written";
        PumpFor(300);
        note = dialog.NoteLine()->GetLabel().ToStdWstring();
        Step("the report written");
        Click(FindById(&dialog, wxID_CANCEL));
    });
    const std::wstring title = L"Canale microforato - Diffusione aria con canale microforato";
    const fs::path expected = home / "Documents" / (WideToUtf8(title) + "_Veltar.rtf");
    EXPECT_EQ(fs::path(opened), expected);
    ASSERT_TRUE(fs::exists(expected));
    std::wstring shown = note;
    ReplaceAll(shown, L"\n", L" ");
    EXPECT_EQ(WideToUtf8(shown), "Il progetto non è ancora salvato: la relazione è scritta nella cartella dei documenti, " +
                                     expected.string());
    // The report's project row: the name and the description, once.
    const std::string rtf = ReadFileText(expected);
    const std::string row = "Progetto\\cell ";
    const size_t at = rtf.find(row);
    ASSERT_NE(at, std::string::npos) << "the report has no project row";
    const size_t from = at + row.size();
    EXPECT_EQ(rtf.substr(from, rtf.find("\\cell", from) - from), WideToUtf8(title));
}

} // namespace new_project_report_scenario
