// The program's frame with its dialogs joined (WireDialogs), started in-process under the virtual
// display on a copy of the flue sample: the project button panel and what its buttons open (the
// calculation wizard, the results window, the quote dialog), the configuration commands of the
// Tools menu and the workbook editor of a manufacturer's archive entry.

// First: the calculation windows bring the curve fit's headers, which must come before wx's.
#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"

#include "app/wire/DialogWiring.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/ExpectModal.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/CalculatingProgram.h"
#include "gui/calcui/WizardCaptions.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/registers/ConfigDialogs.h"
#include "ui/registers/PersonsRegisterDialog.h"
#include "ui/units/UnitDialogs.h"
#include "ui/workbook/WorkbookEditorDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Shows a window answered from a modal hook at the origin, keeps its picture and hides it again.
void Look(wxWindow* window, const std::string& shot)
{
    guitest::ShowAtOrigin(window);
    guitest::PumpFor(200);
    guitest::TakeShot(window, shot);
    window->Hide();
}

// Walks the calculation wizard to its last page and finishes it (which calculates and opens the
// results); the wizard's end code. The captions of every page are read whole.
int FinishWizard(WizardDialog* wizard, const std::string& shot)
{
    guitest::ShowAtOrigin(wizard);
    guitest::PumpFor(100);
    if (!shot.empty())
        guitest::TakeShot(wizard, shot);
    calcuitest::ExpectCaptionsFit(wizard);
    for (int i = 0; i < 10 && wizard->NextButton()->IsEnabled(); ++i) {
        wizard->GoNext();
        guitest::PumpFor(50);
        calcuitest::ExpectCaptionsFit(wizard);
    }
    EXPECT_TRUE(wizard->FinishButton()->IsShown());
    EXPECT_TRUE(wizard->Finish()) << wizard->StatusLine()->GetLabel();
    return wizard->EndCode();
}

// A program folder of its own: the shipped Data folder and the sample project; the catalogue and
// the texts of the built program; the flue library and the calculation drivers as the program
// starts them. Not the model loader: the 3-D models of the sample's manufacturer are not shipped,
// and an item whose model does not load is not placed.
class DialogsOfTheFrame : public apptest::CalculatingProgram
{
  protected:
    DialogsOfTheFrame() : CalculatingProgram("dialogs") {}

    void FillFolder() override
    {
        const fs::path source = TOVRA_SOURCE_DIR;
        fs::copy(source / "Data", folder / "Data", fs::copy_options::recursive);
        fs::create_directories(folder / "Projects");
        fs::copy_file(source / "Projects/FlueSystemFull.tovra", folder / "Projects/FlueSystemFull.tovra");
        fs::remove(folder / "Data/CommonDb.db");
        fs::copy_file(fs::path(TOVRA_BUILT_PROGRAM_DIR) / "Data/CommonDb.db", folder / "Data/CommonDb.db");
    }
    void SetUp() override
    {
        CalculatingProgram::SetUp();
        if (HasFatalFailure())
            return;
        WireDialogs();
    }

    // The sample opened in the frame; its first sub-project and that one's button panel.
    void openSample()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(frame->OpenDocumentFile(folder.wstring() + L"/Projects/FlueSystemFull.tovra"));
        doc = CurrentDoc();
        ASSERT_NE(doc, nullptr);
        sub = doc->subProjects[0].get();
        SubProjectPage* page = frame->WindowOf(doc)->PageOf(sub);
        ASSERT_NE(page, nullptr);
        panel = dynamic_cast<panelui::ProjectButtonPanel*>(page->Panel()->TabWindow(PanelTab::ButtonPanel));
        ASSERT_NE(panel, nullptr) << "no button panel in the first tab";
        page->Panel()->Tabs()->SetSelection(page->Panel()->TabIndex(PanelTab::ButtonPanel));
        guitest::PumpFor(200);
    }

    TovraDoc* doc = nullptr;
    SolarDoc* sub = nullptr;
    panelui::ProjectButtonPanel* panel = nullptr;
};

} // namespace

TEST_F(DialogsOfTheFrame, ButtonPanelShowsTheStepsOfTheFlueProject)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    // A flue project without its own information form: general data (its three forms are shipped),
    // calculation, results and quote, top to bottom, captioned in the chosen language.
    wxListCtrl* list = panel->List();
    ASSERT_EQ(list->GetItemCount(), 4);
    const int texts[] = {1234, 898, 922, 435};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetItemText(i), wxString(GetLanguageString(texts[i]))) << i;
    EXPECT_EQ(panel->ItemOfButton(panelui::kButtonInfoForm), -1);
    // Every button has a picture: the greyed or the normal one of its step.
    for (int button :
         {panelui::kButtonGeneralData, panelui::kButtonCalculation, panelui::kButtonResults, panelui::kButtonQuote})
        EXPECT_GE(panel->ImageOfButton(button), 0) << button;
    EXPECT_TRUE(panel->IsShownOnScreen());
    guitest::TakeShot(frame, "frame-sample-button-panel");
}

TEST_F(DialogsOfTheFrame, CalculationButtonCalculatesAndShowsTheResultsThenTheQuoteOpens)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    ASSERT_TRUE(sub->panelFlags.size() > 3 && sub->panelFlags[panelui::kButtonCalculation]);
    size_t casesShown = 0;
    bool resultsShown = false;
    wxTEST_DIALOG(panel->Click(panelui::kButtonCalculation), guitest::ExpectAnswer<WizardDialog>([](WizardDialog* w) {
                      return FinishWizard(w, "dialogs-calculation-wizard");
                  }),
                  guitest::ExpectAnswer<results::ResultsDialog>([&](results::ResultsDialog* r) {
                      resultsShown = true;
                      casesShown = sub->resultMaps.size();
                      Look(r, "dialogs-results");
                      return wxID_OK;
                  }));
    EXPECT_TRUE(resultsShown);
    // The sample's one calculation case.
    EXPECT_EQ(casesShown, 1u);

    // The results button opens the results window again (calculating once more).
    wxTEST_DIALOG(panel->Click(panelui::kButtonResults),
                  guitest::ExpectAnswer<results::ResultsDialog>([](results::ResultsDialog* r) {
                      EXPECT_FALSE(r->Failed());
                      return wxID_CANCEL;
                  }));

    // Going through the wizard unchanged left the flue drawing current; with the drawing outdated
    // (by a change of the design's data), the quote button first asks which design to make again;
    // Cancel ends the command and changes nothing.
    EXPECT_EQ(sub->drawingOutdated, 0);
    sub->drawingOutdated = 1;
    sub->panelFlags[panelui::kButtonQuote] = true;
    const size_t before = doc->subProjects.size();
    wxTEST_DIALOG(panel->Click(panelui::kButtonQuote), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(sub->drawingOutdated, 1);
    EXPECT_EQ(doc->subProjects.size(), before);
    // (Making the design is the assembly generation's, tested with its own sample: this one has no
    // floors to make it from.) With the drawing made, the quote opens.
    sub->drawingOutdated = 0;

    // Then the quote: its rows grouped in the grid, with a total.
    size_t rows = 0;
    int gridRows = 0;
    wxTEST_DIALOG(panel->Click(panelui::kButtonQuote),
                  guitest::ExpectAnswer<quoteui::QuoteDialog>([&](quoteui::QuoteDialog* q) {
                      rows = sub->quoteRows.size();
                      gridRows = q->Grid()->GetNumberRows();
                      Look(q, "dialogs-quote");
                      return wxID_CANCEL;
                  }));
    EXPECT_GT(rows, 0u);
    EXPECT_GT(gridRows, 0);
}

// A calculation started for the quote (page 1, as the information form's "calculate and quote"
// does) applies its case as the results are set up and leads on to the quote. In a flue project
// the calculation's data outdate the drawing, so the quote first asks which design to make again;
// Cancel ends it there, the calculated case applied and nothing else changed. (A plain calculation
// whose results end with OK opens no quote: see the test above.)
TEST_F(DialogsOfTheFrame, CalculationForTheQuoteLeadsOnToTheQuote)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    sub->panelFlags[panelui::kButtonQuote] = true;
    const size_t before = doc->subProjects.size();
    wxTEST_DIALOG(panelui::OpenCalculation(*sub, 0x3027, panel->Hooks()),
                  guitest::ExpectAnswer<WizardDialog>([](WizardDialog* w) { return FinishWizard(w, ""); }),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(sub->resultMaps.size(), 1u);
    EXPECT_EQ(sub->projectVars.Get(L"VER_GLOBALE", L"?"), L"SI"); // the case is applied
    EXPECT_EQ(sub->drawingOutdated, 1);
    EXPECT_TRUE(sub->quoteRows.empty());
    EXPECT_EQ(doc->subProjects.size(), before);
}

TEST_F(DialogsOfTheFrame, ToolsCommandsOpenTheirDialogs)
{
    ASSERT_NO_FATAL_FAILURE(openSample());
    for (int id :
         {cmd::SettingsDialog, cmd::PersonsDialog, cmd::UnitsDialog, cmd::UnitSystemsDialog, cmd::MaterialsDialog})
        EXPECT_TRUE(menuEnabled(id)) << id;

    wxTEST_DIALOG(frame->RunCommand(cmd::SettingsDialog),
                  guitest::ExpectAnswer<registersui::FormBrowserDialog>([](registersui::FormBrowserDialog* d) {
                      EXPECT_GT(d->Tree()->GetCount(), 1u);
                      return wxID_CANCEL;
                  }));
    wxTEST_DIALOG(frame->RunCommand(cmd::PersonsDialog),
                  guitest::ExpectAnswer<registersui::PersonsRegisterDialog>(
                      [](registersui::PersonsRegisterDialog*) { return wxID_CANCEL; }));
    wxTEST_DIALOG(frame->RunCommand(cmd::UnitsDialog),
                  guitest::ExpectAnswer<unitsui::UnitManagerDialog>([](unitsui::UnitManagerDialog* d) {
                      // The catalogue's units, listed once flat and once under their quantities.
                      EXPECT_GT(d->Tree()->GetCount(), 2u);
                      Look(d, "dialogs-units");
                      return wxID_CANCEL;
                  }));
    wxTEST_DIALOG(frame->RunCommand(cmd::UnitSystemsDialog),
                  guitest::ExpectAnswer<unitsui::UnitSystemConfigDialog>([](unitsui::UnitSystemConfigDialog* d) {
                      EXPECT_GT(d->Tree()->GetCount(), 1u);
                      return wxID_CANCEL;
                  }));
    wxTEST_DIALOG(frame->RunCommand(cmd::MaterialsDialog),
                  guitest::ExpectAnswer<registersui::MaterialsDialog>([](registersui::MaterialsDialog* d) {
                      EXPECT_GT(d->Tree()->GetCount(), 1u);
                      Look(d, "dialogs-materials");
                      return wxID_CANCEL;
                  }));
}

TEST_F(DialogsOfTheFrame, ArchiveWorksheetEntryOpensTheWorkbookEditor)
{
    // Nothing left by an earlier import: the menu comes from the program folder's workbooks.
    ConfigVars().Remove(L"workSheetsNames");
    ASSERT_NO_FATAL_FAILURE(start());
    wxMenu* archive = frame->GetMenuBar()->GetMenu(3);
    // Its two items, then the three manufacturers of the shipped catalogue, the generic one last.
    ASSERT_EQ(archive->GetMenuItemCount(), 5u);
    EXPECT_EQ(archive->FindItemByPosition(2)->GetItemLabelText(), "Fumaria Nord");
    EXPECT_EQ(archive->FindItemByPosition(4)->GetItemLabelText(), "Generico");
    int sheet = 0;
    for (const ArchiveMenuEntry& entry : frame->ArchiveEntries())
        if (entry.manufacturer == L"Generico" && entry.text == L"Combustibili")
            sheet = entry.id;
    ASSERT_NE(sheet, 0);
    EXPECT_TRUE(frame->CommandState(sheet).enabled);
    wxString title;
    int rows = 0;
    wxTEST_DIALOG(frame->RunCommand(sheet), guitest::ExpectAnswer<WorkbookEditorDialog>([&](WorkbookEditorDialog* d) {
                      title = d->GetTitle();
                      rows = d->Grid()->GetNumberRows();
                      Look(d, "dialogs-workbook-editor");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(title, "Generico - Combustibili");
    EXPECT_GT(rows, 0);
}
