// Every discipline started from New as a designer starts it: the start dialog's New, the
// discipline's document model picked in the new-document dialog (its folder in the tree, the model
// in the list with its preview), the items the model leaves to the designer dragged from the
// catalogue tree onto the design, the project panel's "Calcolo" with its wizard gone through, and
// the results window read: every model is calculable once its items are placed.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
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

#include <cstdlib>

using namespace guitest;

namespace
{

struct Discipline {
    const char* name;
    const char* folder;                          // the models' folder in the new-document dialog
    const char* model;                           // the model in its list
    const char* type;                            // the sub-project's type
    std::vector<std::vector<wxString>> placed;   // the tree entries the designer drags in
    bool wizard;                                 // whether the calculation asks its pages
    const wchar_t* figure;                       // a result the window must show ("" none)
};

void PrintTo(const Discipline& d, std::ostream* os)
{
    *os << d.name;
}

class NewDisciplines : public ShippedProgram, public ::testing::WithParamInterface<Discipline>
{
};

TEST_P(NewDisciplines, StartFromNewPlaceTheItemsAndCalculate)
{
    const Discipline& d = GetParam();
    TovraDoc* doc = NewFromStartDialog(d.folder, d.model);
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    EXPECT_EQ(WideToUtf8(sub.typeKey), d.type);
    Step(std::string("the new ") + d.name + " project");
    const size_t before = sub.items.size();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    Step("the catalogue tree");
    for (const auto& path : d.placed)
        ASSERT_NE(PlaceFromTree(Frame(), path, sub, nullptr, path.back().utf8_string()), nullptr);
    EXPECT_EQ(sub.items.size(), before + d.placed.size());
    Step("the items placed");
    ShowPanelPageOf(FindFirst<panelui::ProjectButtonPanel>(Frame()), 8, true);

    std::function<void(WizardDialog&)> wizard;
    if (d.wizard)
        wizard = [](WizardDialog& dialog) { NextToFinish(dialog); };
    std::wstring shown;
    guitest::CalculateFromPanel(Frame(), "Calcolo", wizard, [&](results::ResultsDialog& dialog) {
        PumpFor(300);
        if (!dialog.ResultGrids().empty() && d.figure[0])
            shown = dialog.ResultGrids()[0]->Form().GetValue(d.figure);
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_FALSE(sub.resultMaps.empty()) << "nothing calculated";
    const Vars* project = sub.resultMaps[0].Find(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(Vars(*project).Get(L"CALC_DRIVER_ERROR", L""), L"");
    if (d.figure[0]) {
        EXPECT_FALSE(shown.empty()) << "the window shows no " << WideToUtf8(d.figure);
    }
}

const Discipline kDisciplines[] = {
    {"Solar", "Solare", "Impianto solare", "solar",
     {{"Collettori solari", "Collettori solari"}, {"Accumuli", "Accumuli a un serpentino"}}, true, L"FacsY"},
    {"AirDuct", "Diffusione aria", "Canale microforato", "veltar", {{"Canali microforati", "Canali microforati"}}, false,
     L""},
    {"EquationPlant", "Impianti", "Impianto a equazioni", "equation",
     {{"Collettori solari", "Collettori solari"}, {"Accumuli", "Accumuli a un serpentino"}}, true, L""},
    {"Simulation", "Simulazioni", "Simulazione di locali", "sim", {{"Componenti di simulazione", "Locali"}}, false,
     L"Tmedia_graph_lastVal_um"},
};

INSTANTIATE_TEST_SUITE_P(Models, NewDisciplines, ::testing::ValuesIn(kDisciplines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
