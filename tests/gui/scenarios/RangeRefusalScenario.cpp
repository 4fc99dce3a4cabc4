// A designer who opens a flue project whose chimney was saved below ground (a damaged or foreign
// file: the chimney's height -3 m) and presses the panel's calculation goes through the wizard with
// Next: the chimney's page is not left, and its box says in the program's language which value is
// wrong: the page and its row as the page shows them ("Camino" / "Altezza", "Chimney" / "Height"),
// the value with its unit and its range; never the English of an unattended run nor the file's key.
// Nothing is calculated and the project keeps its height.

#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"

#include <fstream>
#include <regex>
#include <string>

using namespace guitest;
namespace fs = std::filesystem;

namespace range_refusal_scenario
{

struct Language {
    const char* name;
    const char* config;      // "language" in Data/config.xml
    const char* calculation; // the panel's entry
    // The sentence's parts: the page and row, the value with its range (0.01 m to 500 m for a
    // chimney's height, as the chimney page's row says).
    const char* pageAndRow;
    const char* range;
    const char* cancel; // the wizard's button that leaves it
};

const Language kLanguages[] = {
    {"Italian", "ita", "Calcolo",
     "Pagina «Camino : ", "», riga «Altezza»: il valore -3 m è fuori dal suo intervallo: da 0.01 a 500 m.", "Annulla"},
    {"English", "eng", "Calculation",
     "Page «Chimney : ", "», row «Height»: the value -3 m is outside its range: from 0.01 to 500 m.", "Cancel"},
};

class RangeRefusal : public ShippedProgram, public ::testing::WithParamInterface<Language>
{
};

TEST_P(RangeRefusal, NamesTheChimneysPageAndRowInTheProgramsLanguage)
{
    const Language& c = GetParam();
    const fs::path config = Folder() / "Data/config.xml";
    std::string settings = ReadFileText(config);
    ASSERT_NE(settings.find("<language>ita</language>"), std::string::npos);
    std::ofstream(config) << std::regex_replace(settings, std::regex("<language>ita</language>"),
                                                std::string("<language>") + c.config + "</language>");

    // The chimney's height, in its item's data and in its catalogue copy alike, saved as -3.
    const fs::path project = Project("FlueSystemFull.tovra");
    std::string text = ReadFileText(project);
    const size_t chimney = text.find("<GROUP>PYRX_CHIMNEY</GROUP>");
    ASSERT_NE(chimney, std::string::npos);
    const size_t end = text.find("</solarobject>", chimney);
    std::string item = text.substr(chimney, end - chimney);
    const std::string before = item;
    item = std::regex_replace(item, std::regex("<ALTEZZA>3</ALTEZZA>"), "<ALTEZZA>-3</ALTEZZA>");
    ASSERT_NE(item, before);
    text.replace(chimney, end - chimney, item);
    std::ofstream(project, std::ios::binary) << text;

    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    SolarDoc* sub = doc->subProjects.front().get();
    Step(std::string("the damaged sample open in ") + c.name);
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_NE(panel, nullptr);

    // The wizard's pages with Next: the chimney's page refuses to be left, its box naming the
    // page and row; the wizard then cancelled.
    const SeenDialog message =
        WhenMessageBoxShows(wxString::FromUTF8(c.pageAndRow), wxID_OK,
                            [&c](const wxRect&) { Step(std::string("the refusal in ") + c.name); });
    bool refusedOnAPage = false;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&](WizardDialog& dialog) {
        for (int pages = 0; pages < 30 && !message->ended; ++pages) {
            const int at = dialog.CurrentIndex();
            Step("wizard page " + std::to_string(at + 1));
            if (!dialog.NextButton()->IsShown() || !dialog.NextButton()->IsEnabled())
                break;
            ASSERT_TRUE(Click(dialog.NextButton()));
            ASSERT_TRUE(Pump([&] { return message->ended || dialog.CurrentIndex() != at; }, 20000))
                << "Next did nothing on page " << at + 1;
            refusedOnAPage = message->ended && dialog.CurrentIndex() == at;
        }
        Step("the page kept");
        // The designer gives up with "Annulla". Without a window manager the closed box leaves the
        // main window above the wizard; a window manager keeps the modal wizard on top: raised as
        // it would be, then its button clicked.
        dialog.Raise();
        PumpFor(200);
        Step("the wizard on top again");
        wxWindow* cancel = FindById(&dialog, wxID_CANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel().utf8_string(), c.cancel);
        EXPECT_TRUE(Click(cancel));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), c.calculation));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 120000)) << "Annulla did not close the wizard";
    ASSERT_TRUE(message->ended) << "no refusal was shown";
    EXPECT_TRUE(refusedOnAPage) << "the page with the refused value was left";
    const std::string shown = message->message.utf8_string();
    EXPECT_NE(shown.find(c.pageAndRow), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.range), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ALTEZZA"), std::string::npos) << "the file's key: " << shown;
    EXPECT_EQ(shown.find("input error"), std::string::npos) << "the unattended run's sentence: " << shown;
    EXPECT_TRUE(sub->resultMaps.empty()) << "something was calculated";
    for (SolarObject* i : sub->items) {
        if (i && Vars(i->varsDbObj).Get(L"GROUP", L"") == L"PYRX_CHIMNEY") {
            EXPECT_EQ(Vars(i->varsDbObj).Get(L"ALTEZZA", L""), L"-3");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RangeRefusal, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace range_refusal_scenario
