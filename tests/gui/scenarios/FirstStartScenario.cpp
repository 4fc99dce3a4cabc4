// A new user's first hour on a freshly built program folder, in either language: the persons
// register with two persons of their own, the archive menu and the workbook editor it leads to, the
// form browser and the materials, the main window with its toolbars and commands, and the program in
// English as the user's guide tells users to choose it.

#include "calcui/wizard/WizardDialog.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "document/project/Persons.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/registers/ConfigDialogs.h"
#include "ui/registers/PersonsRegisterDialog.h"
#include "ui/registers/ProjectWizard.h"
#include "ui/workbook/WorkbookEditorDialog.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>

#include <fstream>
#include <functional>
#include <regex>
#include <set>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace first_start_scenario {

using namespace guitest;

namespace
{

// The entries a choice cell offers.
std::wstring choicesOf(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    if (!cell)
        return L"<no cell>";
    const auto& list = form->Form().Table().Style(cell->top, cell->left).choiceList;
    return list ? *list : std::wstring(L"<no list>");
}

// A person of the register by name (null when there is none).
const PersonData* personNamed(const std::wstring& name)
{
    for (const PersonData& p : ThePersonsRegister())
        if (p.ragioneSociale == name)
            return &p;
    return nullptr;
}

// The notebook of the documents' tabs (its pages are the documents' windows).
wxNotebook* documentTabs(MainFrame* frame)
{
    return dynamic_cast<wxNotebook*>(FindWindowIf(frame, [](wxWindow* w) {
        auto* book = dynamic_cast<wxNotebook*>(w);
        return book && book->GetPageCount() > 0 && dynamic_cast<DocumentWindow*>(book->GetPage(0));
    }));
}

// Clicks the document's tab, as a user brings a document to the front.
bool ClickDocumentTab(MainFrame* frame, TovraDoc* doc)
{
    wxNotebook* tabs = documentTabs(frame);
    DocumentWindow* window = frame->WindowOf(doc);
    const int page = tabs && window ? tabs->FindPage(window) : wxNOT_FOUND;
    if (page == wxNOT_FOUND) {
        ADD_FAILURE() << "no tab for the document";
        return false;
    }
    return ClickTab(tabs, tabs->GetPageText(static_cast<size_t>(page)));
}

// Clicks the link of the HTML page that leads to href, in the middle of its first word, as a user
// clicks it; false (the test failed) when the page shows no such link.
bool ClickLink(wxHtmlWindow* page, const wxString& href)
{
    const wxHtmlCell* found = nullptr;
    std::function<void(const wxHtmlCell*)> walk = [&](const wxHtmlCell* cell) {
        for (; cell && !found; cell = cell->GetNext()) {
            const wxHtmlLinkInfo* link = cell->GetLink();
            if (link && link->GetHref() == href && cell->GetWidth() > 0)
                found = cell;
            else
                walk(cell->GetFirstChild());
        }
    };
    walk(page ? page->GetInternalRepresentation() : nullptr);
    if (!found) {
        ADD_FAILURE() << "the page has no link to " << href.utf8_string();
        return false;
    }
    const wxPoint at = page->CalcScrolledPosition(found->GetAbsPos()) +
                       wxPoint(found->GetWidth() / 2, found->GetHeight() / 2);
    ClickAt(page, at);
    return true;
}

} // namespace

class FirstStart : public ShippedProgram
{
  protected:
    // Starts the program as a user does and closes the start dialog with its Close button.
    void Start()
    {
        WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
            Step("the start dialog");
            Click(FindById(&dialog, wxID_OK));
        });
        StartProgram();
    }
};

TEST_F(FirstStart, TwoNewPersonsEachShowTheirOwnFieldsAndAnEditReachesOnlyTheOneShown)
{
    Start();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ThePersonsRegister().empty()) << "a new program folder has an empty persons register";

    const SeenDialog shown = WhenDialogShows<registersui::PersonsRegisterDialog>(
        [](registersui::PersonsRegisterDialog& dialog) {
            GridFormWindow* form = dialog.Form();
            Step("the empty persons register");

            // A firm in Basel: the state first, then a province of that state, then its town.
            Click(FindById(&dialog, 1077));
            ASSERT_TRUE(Pump([&] { return form->IsShownOnScreen(); }));
            Step("a new person");
            // A new person shows the first state, Italia, with its provinces to choose from.
            EXPECT_EQ(form->Form().GetValue(L"statoAnag"), L"Italia");
            EXPECT_NE(choicesOf(form, L"provAnag").find(L"MI\n"), std::wstring::npos)
                << WideToUtf8(choicesOf(form, L"provAnag"));
            TypeInFormCell(form, L"ragsocAnag", "Keller Haustechnik");
            ChooseInFormCell(form, L"statoAnag", "Svizzera");
            EXPECT_EQ(choicesOf(form, L"provAnag").find(L"MI\n"), std::wstring::npos) << "Italian provinces offered";
            ChooseInFormCell(form, L"provAnag", "BS");
            ChooseInFormCell(form, L"locAnag", "Basilea");
            TypeInFormCell(form, L"telAnag", "111");
            Step("the first person filled in");

            // A second one, of its own.
            Click(FindById(&dialog, 1077));
            PumpFor(200);
            TypeInFormCell(form, L"ragsocAnag", "Rossi Impianti");
            Step("the second person");

            // Back to the first: its own place and phone, and the lists of its place.
            ClickTreeItem(dialog.Tree(), {wxString(GetLanguageString(891)), "Keller Haustechnik"});
            PumpFor(200);
            Step("the first person again");
            EXPECT_EQ(form->Form().GetValue(L"telAnag"), L"111");
            EXPECT_EQ(form->Form().GetValue(L"provAnag"), L"BS");
            EXPECT_EQ(form->Form().GetValue(L"locAnag"), L"Basilea");
            EXPECT_EQ(choicesOf(form, L"locAnag"), L"Basilea\n");

            // The second shows none of the first's fields.
            ClickTreeItem(dialog.Tree(), {wxString(GetLanguageString(891)), "Rossi Impianti"});
            PumpFor(200);
            Step("the second person again: nothing of the first");
            EXPECT_EQ(form->Form().GetValue(L"ragsocAnag"), L"Rossi Impianti");
            EXPECT_EQ(form->Form().GetValue(L"telAnag"), L"");
            EXPECT_EQ(form->Form().GetValue(L"provAnag"), L"");
            EXPECT_EQ(form->Form().GetValue(L"locAnag"), L"");
            EXPECT_NE(choicesOf(form, L"provAnag").find(L"MI\n"), std::wstring::npos);

            // Its phone goes to it alone.
            TypeInFormCell(form, L"telAnag", "222");
            Step("the second person's phone");
            Click(FindById(&dialog, wxID_OK));
        },
        "persons register");
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::PersonsDialog)));
    ASSERT_TRUE(Pump([&] { return shown->ended; }, 30000)) << "the persons register did not close";

    const PersonData* first = personNamed(L"Keller Haustechnik");
    const PersonData* second = personNamed(L"Rossi Impianti");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ThePersonsRegister().size(), 2u);
    EXPECT_EQ(first->residence.state, L"Svizzera");
    EXPECT_EQ(first->residence.country, L"BS");
    EXPECT_EQ(first->residence.town, L"Basilea");
    EXPECT_EQ(first->contact.phone, L"111");
    EXPECT_EQ(second->contact.phone, L"222");
    EXPECT_EQ(second->residence.country, L"");
    EXPECT_EQ(second->residence.town, L"");
}

TEST_F(FirstStart, TheArchiveMenuListsTheManufacturersAndOpensTheWorkbookEditor)
{
    Start();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    int rows = 0;
    wxString title;
    const SeenDialog editor = WhenDialogShows<WorkbookEditorDialog>([&](WorkbookEditorDialog& dialog) {
        PumpFor(300);
        Step("the workbook editor on the manufacturer's sheet");
        rows = dialog.Grid()->GetNumberRows();
        title = dialog.GetTitle();
        Click(FindById(&dialog, wxID_OK));
    });
    // Archivi > the manufacturer > its first worksheet, as a new user finds them.
    wxString sheet;
    for (const ArchiveMenuEntry& entry : frame->ArchiveEntries())
        if (entry.manufacturer == L"Fumaria Nord" && entry.id > 0 && entry.path.empty() && sheet.empty())
            sheet = entry.text;
    ASSERT_FALSE(sheet.empty()) << "the archive menu lists no worksheet of Fumaria Nord";
    ASSERT_TRUE(PickMenu(frame, {"Archivi", "Fumaria Nord", sheet}));
    ASSERT_TRUE(Pump([&] { return editor->ended; }, 30000)) << "no workbook editor";
    EXPECT_EQ(title, "Fumaria Nord - " + sheet);
    EXPECT_GT(rows, 1);
}

TEST_F(FirstStart, TheFormBrowserAndTheMaterialsShowRows)
{
    Start();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    int companionRows = 0;
    const SeenDialog forms = WhenDialogShows<registersui::FormBrowserDialog>([&](registersui::FormBrowserDialog& d) {
        ClickTreeItem(d.Tree(), {"Data/Gui/PersonDlg.xml"});
        PumpFor(300);
        Step("the form browser on the person form");
        auto* companion = FindById<GridFormWindow>(&d, 1060);
        companionRows = companion ? companion->GetNumberRows() : 0;
        Click(FindById(&d, wxID_OK));
    });
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::SettingsDialog)));
    ASSERT_TRUE(Pump([&] { return forms->ended; }, 30000));
    EXPECT_GT(companionRows, 3) << "the form browser's right pane is empty";

    std::vector<wxString> shown;
    const SeenDialog materials = WhenDialogShows<registersui::MaterialsDialog>([&](registersui::MaterialsDialog& d) {
        Step("the materials");
        ClickTreeItem(d.Tree(), {wxString(GetLanguageString(1630)), "AISI 316L"});
        PumpFor(200);
        Step("a metal chosen");
        if (auto* grid = FindById<wxGrid>(&d, 1060))
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                shown.push_back(grid->GetCellValue(r, 1));
        Click(FindById(&d, wxID_OK));
    });
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::MaterialsDialog)));
    ASSERT_TRUE(Pump([&] { return materials->ended; }, 30000));
    ASSERT_EQ(shown.size(), 3u) << "the materials grid shows no rows";
    EXPECT_EQ(shown[0], "AISI 316L");
    EXPECT_EQ(shown[1], wxString(GetLanguageString(1630)));
}

TEST_F(FirstStart, TheMainWindowShowsEveryToolbarAndItsCommandsWorkFromTheDesignView)
{
    // Open of the start dialog, then the flue sample.
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, WelcomeDialog::kOpenButton)); });
    AnswerFileDialog(Project("FlueSystemFull.tovra").string());
    StartProgram();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    PumpFor(300);
    Step("the main window with the sample");

    // Every toolbar whole on the screen, inside the window.
    const wxRect window = frame->GetScreenRect();
    for (int id : {59396, 59397, 59398, 59399}) {
        wxAuiToolBar* bar = frame->Toolbar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_TRUE(bar->IsShownOnScreen()) << id;
        const wxRect r = bar->GetScreenRect();
        EXPECT_TRUE(window.Contains(r)) << id << ": the toolbar is cut off";
        const wxSize needed = bar->GetBestSize();
        EXPECT_GE(r.width, needed.x) << id << ": the toolbar is cut off";
    }
    // The grid step as delivered, and the reserved command disabled.
    ASSERT_NE(frame->GridSnapChoice(), nullptr);
    EXPECT_EQ(frame->GridSnapChoice()->GetStringSelection(), "0.5  m");
    EXPECT_FALSE(frame->CommandState(cmd::Reserved27).enabled);

    // Ctrl+O while the design view has the focus asks for a document.
    TovraDoc* doc = frame->Documents().Documents().front().get();
    DocumentWindow* windowOfDoc = frame->WindowOf(doc);
    ASSERT_NE(windowOfDoc, nullptr);
    SubProjectPage* page = windowOfDoc->PageOf(doc->currentSubDoc);
    ASSERT_NE(page, nullptr);
    wxWindow* view = FindWindowIf(page->DesignView(), [](wxWindow* w) { return w->AcceptsFocus() && !w->GetChildren().size(); });
    ASSERT_NE(view, nullptr);
    const wxSize size = view->GetClientSize();
    ClickAt(view, wxPoint(size.x - 20, 20));
    PumpFor(200);
    const SeenDialog chooser = AnswerFileDialog(Project("FlueAssembly.tovra").string());
    Key('O', wxMOD_CONTROL);
    ASSERT_TRUE(Pump([&] { return chooser->ended; }, 5000)) << "Ctrl+O in the design view asked for nothing";
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 2; }, 10000));
    Step("the second document open");

    // File > Save writes the picture the open dialog shows beside the document.
    ASSERT_TRUE(ClickDocumentTab(frame, doc));
    ASSERT_TRUE(Pump([&] { return CurrentDoc() == doc; }, 3000)) << "the sample's tab did not bring it to the front";
    PumpFor(200);
    Step("the sample's tab clicked");
    const std::filesystem::path picture = Project("FlueSystemFull.bmp");
    ASSERT_FALSE(std::filesystem::exists(picture));
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileSave)));
    ASSERT_TRUE(Pump([&] { return std::filesystem::exists(picture); }, 10000)) << "Save wrote no preview picture";
    wxImage image;
    ASSERT_TRUE(image.LoadFile(picture.string(), wxBITMAP_TYPE_BMP));
    EXPECT_GT(image.GetWidth(), 50);
    // A picture of the design, not of one colour.
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); y += 4)
        for (int x = 0; x < image.GetWidth(); x += 4)
            colours.insert(static_cast<unsigned long>(image.GetRed(x, y)) << 16 |
                           static_cast<unsigned long>(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
    EXPECT_GT(colours.size(), 2u);
}

// The message boxes the program shows, as they are about to open: message and button captions.
class MessageBoxWatch : public wxModalDialogHook
{
  public:
    MessageBoxWatch() { Register(); }
    ~MessageBoxWatch() override { Unregister(); }
    struct Seen {
        wxString message, yes, no, cancel, ok;
    };
    std::vector<Seen> seen;

  protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            seen.push_back({box->GetMessage(), box->GetYesLabel(), box->GetNoLabel(), box->GetCancelLabel(),
                            box->GetOKLabel()});
        return wxID_NONE; // the scenario's answer comes next
    }
    void Exit(wxDialog*) override {}
};

TEST_F(FirstStart, InEnglishTheStartPageTheWizardsAndAMessageBoxAreEnglish)
{
    // As the user's guide says: "language" set to "eng" in Data/config.xml.
    const std::filesystem::path config = Folder() / "Data/config.xml";
    std::ifstream in(config);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_NE(text.find("<language>ita</language>"), std::string::npos);
    text = std::regex_replace(text, std::regex("<language>ita</language>"), "<language>eng</language>");
    std::ofstream(config) << text;

    Start();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    Step("the start page in English");
    ASSERT_NE(frame->StartPage(), nullptr);
    EXPECT_NE(frame->StartPage()->ToText().Find("New project"), wxNOT_FOUND);
    EXPECT_EQ(frame->StartPage()->ToText().Find("Nuovo"), wxNOT_FOUND);

    // The flue sample, opened from the start page's link.
    const SeenDialog chooser = AnswerFileDialog(Project("FlueSystemFull.tovra").string());
    ASSERT_TRUE(ClickLink(frame->StartPage(), "cmd:57601"));
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; }, 10000));
    PumpFor(300);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(frame);
    ASSERT_NE(panel, nullptr);
    Step("the sample in English");
    // The menu bar's titles in English too.
    std::vector<wxString> menuTitles;
    for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        menuTitles.push_back(frame->GetMenuBar()->GetMenuLabel(i));
    EXPECT_EQ(menuTitles, (std::vector<wxString>{"&File", "&View", "&Tools", "&Archives", "?"}));

    // The project wizard: its pages and its buttons in English.
    std::vector<wxString> captions;
    const SeenDialog projectWizard = WhenDialogShows<registersui::ProjectWizard>([&](registersui::ProjectWizard& w) {
        PumpFor(300);
        Step("the project wizard's first page");
        for (int id : {wxID_BACKWARD, wxID_FORWARD, wxID_CANCEL})
            if (auto* button = FindById<wxButton>(&w, id))
                captions.push_back(button->GetLabel());
        // A change typed, for the question on closing (paging through alone changes nothing).
        EXPECT_TRUE(TypeInFormCell(w.Page(0)->Form(), L"codicePrj", "FS-2026-001"));
        PumpFor(200);
        Click(FindById(&w, wxID_FORWARD));
        PumpFor(200);
        Click(FindById(&w, wxID_FORWARD));
        PumpFor(300);
        Step("the project wizard's last page");
        if (auto* button = FindById<wxButton>(&w, wxID_FORWARD))
            captions.push_back(button->GetLabel());
        Click(FindById(&w, wxID_FORWARD));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "General data"));
    ASSERT_TRUE(Pump([&] { return projectWizard->ended; }, 30000)) << "the project wizard did not end";
    EXPECT_EQ(captions, (std::vector<wxString>{"< Back", "Next >", "Cancel", "Finish"}));

    // The calculation wizard's first page in English; Cancel leaves it.
    wxString title;
    std::vector<wxString> labels;
    const SeenDialog calcWizard = WhenDialogShows<WizardDialog>([&](WizardDialog& w) {
        PumpFor(300);
        Step("a calculation wizard page in English");
        title = w.GetTitle();
        if (GridFormWindow* grid = w.CurrentGrid())
            for (int r = 0; r < grid->GetNumberRows(); ++r)
                labels.push_back(grid->GetCellValue(r, 1));
        Click(FindById(&w, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calculation"));
    ASSERT_TRUE(Pump([&] { return calcWizard->ended; }, 30000)) << "the calculation wizard did not end";
    ASSERT_GE(labels.size(), 3u);
    std::string joined;
    for (const wxString& l : labels)
        joined += l.utf8_string() + "|";
    // The page's title names the sample's building by its English name.
    EXPECT_NE(title.Find("Building : Building"), wxNOT_FOUND) << title.utf8_string();
    EXPECT_EQ(title.Find("Edificio"), wxNOT_FOUND) << title.utf8_string();
    // The flue sample's first page, the building: its captions in English, none in Italian.
    EXPECT_NE(joined.find("Building"), std::string::npos) << joined;
    for (const char* italian : {"Edificio", "Provincia", "Comune", "Temperatura"})
        EXPECT_EQ(joined.find(italian), std::string::npos) << italian << " in " << joined;

    // Closing the changed document asks in English, with English buttons.
    MessageBoxWatch boxes;
    ASSERT_TRUE(frame->Documents().Documents().front()->IsModified());
    const SeenDialog question = AnswerMessageBox("", wxID_NO);
    ASSERT_TRUE(PickMenu(frame, {"File", "Close"}));
    ASSERT_TRUE(Pump([&] { return question->ended; }, 10000)) << "closing asked nothing";
    ASSERT_EQ(boxes.seen.size(), 1u);
    // The document's title names the sample's sub-project as its data does.
    EXPECT_EQ(boxes.seen[0].message.utf8_string(), "Save the changes to 'FlueSystemFull - Impianto fumario condominio'?");
    EXPECT_EQ(boxes.seen[0].yes, "Yes");
    EXPECT_EQ(boxes.seen[0].no, "No");
    EXPECT_EQ(boxes.seen[0].cancel, "Cancel");
    EXPECT_TRUE(Pump([&] { return frame->Documents().Documents().empty(); }, 5000));
    Step("closed without saving");
}

}  // namespace first_start_scenario
