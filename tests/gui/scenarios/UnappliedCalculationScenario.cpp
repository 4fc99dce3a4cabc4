// A calculation whose results window is closed without "Applica" leaves the project as it was: a
// designer opens a sample, saves it with Ctrl+S, presses "Calcolo", goes through the wizard's pages
// unchanged with Next and Finish, leaves the results with "Annulla" and saves again. Every value of
// each sub-project and of every item in the file is the one the first save wrote, and the items'
// values are the sample's: a key the sample did not hold is not there (the solar sample was saved
// with an empty numColl1, which a quote then billed as 0 collectors, and with the climate of its
// town copied into its building). One row per discipline the windows calculate.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/TextConv.h"
#include "core/Xml.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"

#include <wx/button.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace unapplied_calculation_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The values of a project file as a designer reads them: for each sub-project its own variables
// ("project 1") and for each placed item its values ("project 1, item 3"), each a map of name to
// value as the file holds it. (The design object's variables are the catalogue item's, written out
// for the calculation library and never read back.)
using ValueSets = std::map<std::string, std::map<std::string, std::string>>;

void readElements(const XmlNode* parent, std::map<std::string, std::string>& into)
{
    for (XmlNode* c = XmlNode::FirstChild(parent); c; c = XmlNode::Next(c))
        if (XmlNode::IsElement(c))
            into[WideToUtf8(XmlNode::GetName(c))] = WideToUtf8(XmlNode::GetText(c));
}

ValueSets ItemValues(const fs::path& file, bool withProjects = true)
{
    ValueSets out;
    XmlTree tree;
    if (!tree.Load(file.wstring())) {
        ADD_FAILURE() << "cannot read " << file;
        return out;
    }
    const XmlNode* projects = XmlNode::FindChild(tree.root, L"projects");
    if (!projects) {
        ADD_FAILURE() << "no projects in " << file;
        return out;
    }
    for (XmlNode* project = XmlNode::FirstChild(projects); project; project = XmlNode::Next(project)) {
        if (!XmlNode::IsElement(project) || XmlNode::GetName(project) != L"project")
            continue;
        const std::string name = "project " + WideToUtf8(XmlNode::GetAttribute(project, "id"));
        if (withProjects)
            readElements(XmlNode::FindChild(project, L"vars"), out[name]);
        const XmlNode* items = XmlNode::FindChild(project, L"solarobjects");
        for (XmlNode* item = XmlNode::FirstChild(items); item; item = XmlNode::Next(item)) {
            if (!XmlNode::IsElement(item) || XmlNode::GetName(item) != L"solarobject")
                continue;
            const std::string itemName = name + ", item " + WideToUtf8(XmlNode::GetAttribute(item, "id"));
            readElements(XmlNode::FindChild(item, L"varsDbObj"), out[itemName]);
        }
    }
    return out;
}

// Every value the saved file holds otherwise than the sample, one line each.
std::string Differences(const ValueSets& sample, const ValueSets& saved)
{
    std::string out;
    for (const auto& [set, values] : saved) {
        const auto before = sample.find(set);
        if (before == sample.end()) {
            out += set + ": not in the sample\n";
            continue;
        }
        for (const auto& [name, value] : values) {
            const auto was = before->second.find(name);
            if (was == before->second.end())
                out += set + ": " + name + " = \"" + value + "\" added\n";
            else if (was->second != value)
                out += set + ": " + name + " = \"" + value + "\", was \"" + was->second + "\"\n";
        }
        for (const auto& [name, value] : before->second)
            if (!values.count(name))
                out += set + ": " + name + " = \"" + value + "\" gone\n";
    }
    for (const auto& [set, values] : sample)
        if (!saved.count(set))
            out += set + ": gone\n";
    return out;
}

struct Sample {
    const char* name;
    const char* file;
    bool wizard; // the calculation opens the wizard's pages (the air duct's calculates at once)
};

const Sample kSamples[] = {
    {"FlueSystem", "FlueSystemFull.tovra", true},
    {"SolarPlant", "SolarPlantFull.tovra", true},
    {"EquationPlant", "EquationPlant.tovra", true},
    {"RoomSimulation", "SimulationRooms.tovra", false},
    {"AirDuct", "AirDuct.tovra", false},
};

void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << sample.file;
}

class UnappliedCalculation : public ShippedProgram, public testing::WithParamInterface<Sample>
{
};

} // namespace

// Ctrl+S; false, having failed the test, when the file was not written.
bool SaveWithCtrlS(const fs::path& project)
{
    const auto written = fs::last_write_time(project);
    const std::string before = ReadFileText(project);
    Key('S', wxMOD_CONTROL);
    if (!Pump([&] { return fs::last_write_time(project) != written || ReadFileText(project) != before; }, 20000)) {
        ADD_FAILURE() << "Ctrl+S wrote nothing";
        return false;
    }
    PumpFor(300);
    return true;
}

TEST_P(UnappliedCalculation, LeavesEveryValueOfTheSavedProjectAsItWas)
{
    const Sample& sample = GetParam();
    const fs::path project = Project(sample.file);
    const ValueSets items = ItemValues(project, false);
    ASSERT_FALSE(items.empty());
    TovraDoc* doc = OpenFromStartDialog(sample.file);
    ASSERT_NE(doc, nullptr);
    Step("the sample open");
    // Saved as opened: the sub-projects' own defaults the program gives an opened project are
    // written too.
    ASSERT_TRUE(SaveWithCtrlS(project));
    const ValueSets opened = ItemValues(project);
    Step("saved as opened");

    bool shown = false;
    std::function<void(WizardDialog&)> wizard;
    if (sample.wizard)
        wizard = [](WizardDialog& dialog) { NextToFinish(dialog); };
    CalculateFromPanel(Frame(), "Calcolo", wizard, [&](results::ResultsDialog& dialog) {
        PumpFor(300);
        shown = true;
        EXPECT_TRUE(dialog.OkButton()->GetLabel().StartsWith("Applica")) << dialog.OkButton()->GetLabel().utf8_string();
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(shown) << "no results window";
    PumpFor(300);
    Step("the results left without Applica");

    ASSERT_TRUE(SaveWithCtrlS(project));
    Step("saved with Ctrl+S");
    EXPECT_EQ(Differences(opened, ItemValues(project)), "")
        << "the calculation wrote into the project what no one applied";
    EXPECT_EQ(Differences(items, ItemValues(project, false)), "") << "the items hold what the sample did not";
}

INSTANTIATE_TEST_SUITE_P(Samples, UnappliedCalculation, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

} // namespace unapplied_calculation_scenario
