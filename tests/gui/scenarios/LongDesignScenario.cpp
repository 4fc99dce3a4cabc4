// A long design whose models are missing: a designer opens through File > Open a project of 2,000
// placed items whose catalogue models were lost from the installation (forty different models, fifty
// items each). The program opens the design with every item drawn as its box and says so in one
// message box that fits on the screen: the first ten missing models each once with their count, then
// how many problems are left (the log keeps the whole list).

#include "catalogue/CommonDb.h"
#include "core/Strings.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/FrameCommands.h"

#include <gmock/gmock.h>
#include <wx/display.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace long_design_scenario {

using namespace guitest;

namespace
{

constexpr int kItems = 2000;
constexpr int kModels = 40;

struct CatalogueItem {
    std::string objid;
    std::string model; // its SOLAR_M3D, relative to Data/Manufacturers
};

// The first catalogue items with a 3-D model, one per model file, at most count of them.
std::vector<CatalogueItem> itemsWithTheirOwnModel(size_t count)
{
    DbResult rows;
    std::vector<CatalogueItem> items;
    if (!rows.QueryBound(L"SELECT objid, varvalue FROM objects WHERE varname='SOLAR_M3D' AND varvalue LIKE '%.dae' "
                         L"ORDER BY objid",
                         {}))
        return items;
    std::set<std::string> seen;
    for (int i = 0; i < rows.rowCount && items.size() < count; ++i) {
        rows.currentRow = i;
        const std::string model = WideToUtf8(rows.GetValue(1));
        std::string key = model;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (seen.insert(key).second)
            items.push_back({WideToUtf8(rows.GetValue(0)), model});
    }
    return items;
}

// The flue assembly sample with its placed items replaced by n items (item k of catalogue item
// k mod items.size()) on a grid of 50 per row, 1.5 m apart, and without its joints.
std::string longDesign(const std::string& sample, const std::vector<CatalogueItem>& items, int n)
{
    const size_t from = sample.find("<solarobjects>");
    const size_t to = sample.find("</solarobjects>");
    const size_t jointsFrom = sample.find("<joints>");
    const size_t jointsTo = sample.find("</joints>");
    if (from == std::string::npos || to == std::string::npos || jointsFrom == std::string::npos ||
        jointsTo == std::string::npos || jointsFrom < to)
        return {};
    std::ostringstream out;
    out << sample.substr(0, from) << "<solarobjects>\n";
    for (int k = 0; k < n; ++k) {
        const CatalogueItem& item = items[static_cast<size_t>(k) % items.size()];
        out << "        <solarobject id=\"" << k + 1 << "\">\n"
            << "          <query>SELECT DISTINCT objid FROM objects WHERE objid=" << item.objid << "</query>\n"
            << "          <object>\n"
            << "            <position>" << (k % 50) * 1.5 << " 0 " << (k / 50) * 1.5 << "</position>\n"
            << "          </object>\n"
            << "        </solarobject>\n";
    }
    out << "      " << sample.substr(to, jointsFrom - to) << sample.substr(jointsTo + std::string("</joints>").size());
    return out.str();
}

int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

TEST_F(ShippedProgram, ALongDesignWhoseModelsAreMissingOpensWithOneMessageThatFitsTheScreen)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
    StartProgram();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    PumpFor(300);
    Step("the start page");

    // Forty catalogue items with models of their own; their model files are lost from this
    // installation (the catalogue still names them).
    const std::vector<CatalogueItem> items = itemsWithTheirOwnModel(kModels);
    ASSERT_EQ(items.size(), static_cast<size_t>(kModels)) << "the catalogue has fewer items with models";
    for (const CatalogueItem& item : items) {
        const std::filesystem::path model = Folder() / "Data" / "Manufacturers" / item.model;
        ASSERT_TRUE(std::filesystem::remove(model)) << model;
    }
    const std::filesystem::path project = Project("DuemilaPezzi.tovra");
    const std::string design = longDesign(ReadFileText(Project("FlueAssembly.tovra")), items, kItems);
    ASSERT_FALSE(design.empty()) << "the flue assembly sample has no items or joints to replace";
    std::ofstream(project, std::ios::binary) << design;

    // File > Open with the mouse. One message box comes, on the screen as the toolkit shows it; any
    // second message is a dialog nobody expects and fails the test.
    const SeenDialog chooser = AnswerFileDialog(project.string());
    const SeenDialog message = WhenMessageBoxShows("", wxID_OK, [](const wxRect&) { Step("the load message"); });
    ASSERT_TRUE(PickMenuCommand(frame, MainFrame::WxId(cmd::FileOpen)));
    ASSERT_TRUE(Pump([&] { return message->ended; }, 90000)) << "opening the long design said nothing";
    EXPECT_TRUE(chooser->ended);

    // Each missing model once with its count (2,000 items over 40 models: 50 each); ten of them,
    // then the other 30 x 50 = 1,500 problems counted in one line.
    const std::string text = message->message.utf8_string();
    EXPECT_EQ(countOf(text, " (x50)"), 10) << text;
    EXPECT_THAT(text, ::testing::AnyOf(::testing::HasSubstr("e altri 1500 problemi"),
                                       ::testing::HasSubstr("and 1500 more problems")))
        << text;
    for (size_t i = 0; i < 10; ++i)
        EXPECT_THAT(text, ::testing::HasSubstr(items[i].model)) << text;
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(items[10].model))) << text;

    // The box fits the screen it shows on.
    const wxRect box = message->onScreen;
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromPoint(box.GetPosition()))))
                              .GetGeometry();
    EXPECT_GT(box.height, 0);
    EXPECT_TRUE(screen.Contains(box)) << "the message box " << box.x << "," << box.y << " " << box.width << "x"
                                      << box.height << " leaves the screen " << screen.width << "x" << screen.height;
    EXPECT_LT(box.height, screen.height / 2);

    // The design is open with every item, each drawn as its box.
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; }, 10000));
    TovraDoc* doc = frame->Documents().Documents().front().get();
    ASSERT_NE(doc, nullptr);
    SolarDoc* sub = doc->currentSubDoc;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->items.size(), static_cast<size_t>(kItems));
    int boxed = 0;
    for (SolarObject* item : sub->items)
        boxed += item && item->object && IsBoundingBoxModel(item->object->model) ? 1 : 0;
    EXPECT_EQ(boxed, kItems);
    PumpFor(500);
    Step("the long design open");
}

}  // namespace long_design_scenario
