// The first minutes with the program: it starts with its start dialog; Open there brings the flue
// sample into a tab with its design drawn, File > Close takes it away without a question (nothing
// was changed) and the start page is back, and Ctrl+O opens it again; New there makes a document
// from the flue model; a damaged project opened from the File menu says once why, in the program's
// language, and leaves the open document as it was.

#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"

#include <gmock/gmock.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>

#include <fstream>

using namespace guitest;

namespace
{

// The notebook of the documents' tabs (its pages are the documents' windows).
wxNotebook* documentTabs(MainFrame* frame)
{
    return dynamic_cast<wxNotebook*>(FindWindowIf(frame, [](wxWindow* w) {
        auto* book = dynamic_cast<wxNotebook*>(w);
        return book && book->GetPageCount() > 0 && dynamic_cast<DocumentWindow*>(book->GetPage(0));
    }));
}

// The caption of a document's tab: the document's title, then its current sub-project's name.
std::string tabCaption(wxNotebook* tabs, int page)
{
    return tabs ? tabs->GetPageText(static_cast<size_t>(page)).utf8_string() : std::string();
}

bool isBackground(const wxColour& c, const wxColour& background)
{
    return std::abs(c.Red() - background.Red()) < 12 && std::abs(c.Green() - background.Green()) < 12 &&
           std::abs(c.Blue() - background.Blue()) < 12;
}

// How many of the sub-project's items are drawn on the screen at the middle of their extent in the
// front viewport, of those whose middle falls inside it.
struct DrawnItems {
    int placed = 0;
    int drawn = 0;
};

DrawnItems drawnItems(SolarGlView* view, SolarDoc* sub)
{
    DrawnItems out;
    const GlViewport& front = view->controller.viewports[0];
    // The viewport's own colour: its top right corner, where neither the drawing nor the axes lie.
    const wxColour background = PixelAt(view, ViewportCorner(view, 0, 4));
    for (SolarObject* item : sub->items) {
        if (!item->object)
            continue;
        const std::optional<Vec3> middle = BoundsMiddle(item->object);
        if (!middle)
            continue;
        const Vec3 w = ProjectToViewport(front, *middle);
        const wxPoint at = WindowPoint(view, w);
        if (at.x <= front.x || at.x >= front.x + front.width || w.y <= front.y || w.y >= front.y + front.height)
            continue;
        ++out.placed;
        if (!isBackground(PixelAt(view, at), background))
            ++out.drawn;
    }
    return out;
}

} // namespace

TEST_F(ShippedProgram, TheStartDialogOpensTheFlueSampleAndFileCloseBringsTheStartPageBack)
{
    const std::string sample = Project("FlueSystemFull.tovra").string();
    const SeenDialog start = WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        Step("the start dialog");
        Click(FindById(&dialog, WelcomeDialog::kOpenButton));
    });
    const SeenDialog chooser = AnswerFileDialog(sample);
    StartProgram();
    ASSERT_TRUE(start->ended);
    ASSERT_TRUE(chooser->shown) << "Open of the start dialog asked for no file";
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);

    // One tab, the sample's, and its design view on the screen.
    wxNotebook* tabs = documentTabs(frame);
    ASSERT_NE(tabs, nullptr) << "no document tab after Open";
    ASSERT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_THAT(tabCaption(tabs, 0), ::testing::StartsWith("FlueSystemFull - "));
    EXPECT_FALSE(frame->IsStartPageShown());
    TovraDoc* doc = frame->Documents().Documents().front().get();
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc* sub = doc->subProjects.front().get();
    DesignViewEditor* editor = DesignEditorOf(sub);
    ASSERT_NE(editor, nullptr) << "the sample's design has no view";
    SolarGlView* view = &editor->view;
    ASSERT_TRUE(Pump([&] { return view->IsShownOnScreen() && view->GetClientSize().x > 100; }))
        << "the design view is not on the screen";
    PumpFor(300);
    Step("the flue sample open");

    // The sample's items are drawn where the front view puts them.
    const DrawnItems items = drawnItems(view, sub);
    EXPECT_GE(items.placed, 3) << "the sample's items lie outside the front view";
    EXPECT_GE(items.drawn * 2, items.placed) << items.drawn << " of " << items.placed << " items drawn";

    // File > Close with the mouse: nothing was changed, so no question (any message box fails).
    ASSERT_FALSE(doc->IsModified());
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileClose)));
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().empty(); })) << "File > Close left the document";
    EXPECT_TRUE(frame->IsStartPageShown());
    PumpFor(200);
    Step("closed: the start page");

    // Ctrl+O, the shortcut the File menu shows, opens it again.
    const SeenDialog again = AnswerFileDialog(sample);
    ASSERT_NE(frame->StartPage(), nullptr);
    ClickAt(frame->StartPage(), wxPoint(600, 500)); // an empty place of the page: the frame has the keyboard
    Key('O', wxMOD_CONTROL);
    ASSERT_TRUE(again->shown) << "Ctrl+O asked for no file";
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; })) << "Ctrl+O opened nothing";
    EXPECT_FALSE(frame->IsStartPageShown());
    Step("opened again with Ctrl+O");
}

TEST_F(ShippedProgram, NewFromTheStartDialogMakesADocumentFromTheFlueModel)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        Step("the start dialog");
        Click(FindById(&dialog, WelcomeDialog::kNewButton));
    });
    const SeenDialog models = WhenDialogShows<NewDocDialog>([](NewDocDialog& dialog) {
        Step("the document models");
        ClickTreeItem(dialog.Tree(), {"Camini"});
        Step("the flue models");
        ClickListItem(dialog.List(), "Impianto fumario");
        Step("the flue model chosen");
        Click(FindById(&dialog, wxID_OK));
    });
    StartProgram();
    ASSERT_TRUE(models->ended) << "New of the start dialog showed no document models";
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    wxNotebook* tabs = documentTabs(frame);
    ASSERT_NE(tabs, nullptr) << "no document tab after New";
    ASSERT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_THAT(tabCaption(tabs, 0), ::testing::StartsWith("Impianto fumario - "));
    EXPECT_FALSE(frame->IsStartPageShown());
    PumpFor(300);
    Step("the new flue document");
}

namespace
{

// A damaged project opened in either language, and the message the user reads, with "<file>" for
// the damaged file's path.
struct DamagedProjectCase {
    const char* name;
    const char* language; // the setting "language" of Data/config.xml
    const char* content;  // of the damaged file
    const char* message;
};

const DamagedProjectCase kDamagedProjects[] = {
    // Cut off in the middle of its first element, as a full disk or a broken copy leaves it.
    {"CutOffInItalian", "ita", "<document version=\"1.10\"><projects><project type=\"pyr-x\">",
     "Il file di progetto '<file>' non si può caricare: il file non si può leggere o non è un XML ben formato"},
    {"CutOffInEnglish", "eng", "<document version=\"1.10\"><projects><project type=\"pyr-x\">",
     "The project file '<file>' cannot be loaded: the file cannot be read or is not well-formed XML"},
    // Cut off before its end, and without a version in its first tag: damaged all the same, not
    // refused for its version ("la sua versione è ''").
    {"CutOffWithoutItsVersionInItalian", "ita", "<document><projects><project type=\"pyr-x\">",
     "Il file di progetto '<file>' non si può caricare: il file non si può leggere o non è un XML ben formato"},
    // Whole, but written by a version that is not read.
    {"OfAnotherVersionInItalian", "ita", "<document version=\"1.9\"><projects/></document>",
     "Il file di progetto '<file>' non si può caricare: la sua versione è '1.9', si legge solo la '1.10'"},
    {"WithoutTheProjectTypeInEnglish", "eng",
     "<document version=\"1.10\">\n<projects>\n<project id=\"1\"/>\n</projects>\n</document>",
     "The project file '<file>' cannot be loaded: the project element at line 3 has no \"type\""},
};

} // namespace

class DamagedProject : public ShippedProgram, public ::testing::WithParamInterface<DamagedProjectCase>
{
};

TEST_P(DamagedProject, OpenedFromTheFileMenuSaysOnceWhyInTheProgramsLanguageAndKeepsTheOpenDocument)
{
    const DamagedProjectCase& c = GetParam();
    // As the user's guide says: the setting "language" in Data/config.xml.
    const std::filesystem::path config = Folder() / "Data/config.xml";
    std::ifstream in(config);
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string shipped = "<language>ita</language>";
    const size_t at = settings.find(shipped);
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, shipped.size(), std::string("<language>") + c.language + "</language>");
    std::ofstream(config) << settings;

    const std::string sample = Project("FlueSystemFull.tovra").string();
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, WelcomeDialog::kOpenButton)); });
    AnswerFileDialog(sample);
    StartProgram();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; })) << "the sample did not open";
    TovraDoc* doc = frame->Documents().Documents().front().get();
    PumpFor(300);
    Step("the flue sample open");

    const std::filesystem::path damaged = Project("Damaged.tovra");
    std::ofstream(damaged) << c.content;

    // File > Open with the mouse: one message, naming the file and why; a second message (in any
    // language) is a dialog nobody expects and fails the test.
    const SeenDialog chooser = AnswerFileDialog(damaged.string());
    const SeenDialog message = AnswerMessageBox("", wxID_OK);
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return message->ended; }, 10000)) << "opening the damaged project said nothing";
    EXPECT_TRUE(chooser->ended);
    std::string expected = c.message;
    expected.replace(expected.find("<file>"), 6, damaged.string());
    EXPECT_EQ(message->message.utf8_string(), expected);
    PumpFor(500);
    Step("after the damaged project");

    // The sample is still the one document, shown in its tab.
    ASSERT_EQ(frame->Documents().Documents().size(), 1u);
    EXPECT_EQ(frame->Documents().Documents().front().get(), doc);
    wxNotebook* tabs = documentTabs(frame);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetPageCount(), 1u);
    EXPECT_THAT(tabCaption(tabs, 0), ::testing::StartsWith("FlueSystemFull - "));
}

INSTANTIATE_TEST_SUITE_P(ShippedProgram, DamagedProject, ::testing::ValuesIn(kDamagedProjects),
                         [](const auto& info) { return std::string(info.param.name); });
