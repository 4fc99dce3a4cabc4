// The heat-transfer fluid page of the solar sample, as a designer reads it: a glycol fraction typed
// brings the mixture's viscosity and thermal conductivity at 20 degC, each as the mixture's
// formula gives it by hand.

#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/GridForm.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/panel/ProjectButtonPanel.h"

#include <wx/button.h>

#include <cmath>
#include <cstdlib>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace solar_fluid_scenario {

using namespace guitest;

namespace
{

// The propylene glycol and water mixture of a glycol fraction x at the temperature T (K), with
// tau = 273.15 / T, each property a polynomial P = A1 + A2 x + A3 tau + A4 x tau + A5 tau^2 of the
// mixture's correlation (the viscosity's P its natural logarithm):
//   viscosity, Pa s:            exp(-1.02798 - 10.03298 x - 19.93497 tau + 14.65802 x tau + 14.6205 tau^2)
//   conductivity, W/(m K):      1.18886 - 1.4911 x - 0.69682 tau + 1.13633 x tau + 0.06735 tau^2
// At 20 degC and 50 %: 6.116e-3 Pa s and 0.3819 W/(m K); at 35 %: 3.551e-3 Pa s and 0.4468 W/(m K).
double handViscosity(double x, double T)
{
    const double tau = 273.15 / T;
    return std::exp(-1.02798 - 10.03298 * x - 19.93497 * tau + 14.65802 * x * tau + 14.6205 * tau * tau);
}

double handConductivity(double x, double T)
{
    const double tau = 273.15 / T;
    return 1.18886 - 1.4911 * x - 0.69682 * tau + 1.13633 * x * tau + 0.06735 * tau * tau;
}

// The text a form's cell shows, as the designer reads it.
std::wstring shown(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    return cell ? form->Form().Table().Text(cell->top, cell->left) : std::wstring(L"(no cell)");
}

double numberShown(GridFormWindow* form, const std::wstring& id)
{
    return std::atof(WideToUtf8(shown(form, id)).c_str());
}

} // namespace

TEST_F(ShippedProgram, TheFluidPageShowsTheMixturesViscosityAndConductivityAsByHand)
{
    TovraDoc* doc = OpenFromStartDialog("SolarPlantFull.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the solar sample open");
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
    ASSERT_NE(panel, nullptr);

    bool reached = false;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&reached](WizardDialog& dialog) {
        NextToTheLastPage(dialog, [&reached](WizardDialog& shownPage) {
            if (!shownPage.CurrentPage() || shownPage.CurrentPage()->Kind() != L"Liquid")
                return true;
            reached = true;
            GridFormWindow* form = shownPage.CurrentGrid();
            for (const double fraction : {0.50, 0.35}) {
                SCOPED_TRACE(fraction);
                const double viscosityBefore = numberShown(form, L"VISCOSITY_CALC");
                // The fraction's cell: its editor opened (F2), its text replaced, Return.
                const wxGridCellCoords at = FormCell(form, L"PERC_GLICO");
                EXPECT_TRUE(ClickGridCell(form, at.GetRow(), at.GetCol()));
                EXPECT_TRUE(RetypeCurrentCell(form, wxString::Format("%g", fraction * 100)));
                EXPECT_TRUE(Pump([&] { return numberShown(form, L"VISCOSITY_CALC") != viscosityBefore; }, 3000))
                    << "the viscosity did not follow the fraction";
                PumpFor(200);
                Step(std::to_string(static_cast<int>(fraction * 100)) + " % typed");
                const double viscosity = handViscosity(fraction, 293.15);
                const double conductivity = handConductivity(fraction, 293.15);
                EXPECT_NEAR(numberShown(form, L"VISCOSITY_CALC"), viscosity, 1e-3 * viscosity)
                    << WideToUtf8(shown(form, L"VISCOSITY_CALC"));
                EXPECT_NEAR(numberShown(form, L"THERCOND_CALC"), conductivity, 1e-3 * conductivity)
                    << WideToUtf8(shown(form, L"THERCOND_CALC"));
            }
            return false;
        });
        // Nothing to calculate: the designer leaves the wizard.
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 60000)) << "the wizard stays open";
    EXPECT_TRUE(reached) << "no fluid page";
}

}  // namespace solar_fluid_scenario
