// What the program offers, reached by a user of the program as it ships, with clicks and keys
// only: the fit of a formula to a pump's curve in the catalogue's workbook editor (the shipped
// curve column names its two units, so its cell opens as a curve of points, not a row of
// numbers); the element drawing added from File > Nuova; and a boiler of a maker's own catalogue
// drawn from a VRML model, whose connecting pipe shows grey and lit, as beside any other boiler.

#include "calcui/curves/CurveEditorDialog.h"
#include "core/Strings.h"
#include "document/model/Model.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/workbook/WorkbookEditorDialog.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/ObjectPaint.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace reachable_scenario {

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The numbers of a fitted formula as the editor writes it ("-742857.142857*X^2-127428.571429*X+
// 60085.714286 "), in order; the exponent after '^' is left out.
std::vector<double> formulaNumbers(const std::string& text)
{
    std::vector<double> numbers;
    const std::regex number(R"((\^)?(-?[0-9]+\.[0-9]+|-?[0-9]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
        if (!(*it)[1].matched)
            numbers.push_back(std::stod((*it)[2].str()));
    return numbers;
}

// The least-squares parabola y = a x^2 + b x + c through the points, from its normal equations
// solved by Gauss elimination: {a, b, c}.
std::array<double, 3> parabolaThrough(const std::vector<double>& x, const std::vector<double>& y)
{
    double s[5] = {}, t[3] = {};
    for (size_t i = 0; i < x.size(); ++i) {
        double p = 1;
        for (int k = 0; k < 5; ++k, p *= x[i])
            s[k] += p;
        t[0] += y[i] * x[i] * x[i];
        t[1] += y[i] * x[i];
        t[2] += y[i];
    }
    double m[3][4] = {{s[4], s[3], s[2], t[0]}, {s[3], s[2], s[1], t[1]}, {s[2], s[1], s[0], t[2]}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 3; j >= i; --j)
            m[i][j] /= m[i][i];
        for (int k = 0; k < 3; ++k)
            if (k != i)
                for (int j = 3; j >= i; --j)
                    m[k][j] -= m[k][i] * m[i][j];
    }
    return {m[0][3], m[1][3], m[2][3]};
}

Connection* freePointOf(SolarDoc& sub, const std::wstring& group)
{
    for (SolarObject* item : sub.items)
        if (item->object && item->object->vars.Get(L"GROUP", L"") == group)
            for (Connection& c : item->object->connections)
                if (!c.joint)
                    return &c;
    return nullptr;
}

} // namespace

class Reachable : public ShippedProgram
{
};

// The pump group "GRUPPO SOLARE 2-12" of the shipped catalogue: its curve P_Q [kg/s,Pa] holds the
// points (0, 60000), (0.05, 52000), (0.1, 40000), (0.15, 24000), (0.2, 5000). Its cell opens in the
// curve editor as two rows (the flows in kg/s, the heads in Pa) of five points with the fit
// offered; K1*X^2+K2*X+K3 fitted to them gives the least-squares parabola of the points, by the
// normal equations: K1 = -742857.14, K2 = -127428.57, K3 = 60085.71.
TEST_F(Reachable, APumpsCurveOpensAsPointsAndAFormulaIsFittedToIt)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) {
        Step("the start dialog");
        Click(FindById(&dialog, wxID_OK));
    });
    StartProgram();
    const std::vector<double> x = {0, 0.05, 0.1, 0.15, 0.2}, y = {60000, 52000, 40000, 24000, 5000};
    const std::array<double, 3> byHand = parabolaThrough(x, y);
    ASSERT_NEAR(byHand[0], -742857.14, 0.01);

    std::vector<double> fitted;
    std::wstring r2;
    int rows = 0, columns = 0;
    std::vector<std::wstring> labels;
    bool offered = false;
    const SeenDialog editor = WhenDialogShows<WorkbookEditorDialog>([&](WorkbookEditorDialog& dialog) {
        PumpFor(300);
        Step("the pump groups' worksheet");
        wxGrid* grid = dialog.Grid();
        int curve = -1, pump = -1;
        for (int c = 1; c < grid->GetNumberCols(); ++c)
            if (grid->GetCellValue(0, c).StartsWith("P_Q"))
                curve = c;
        for (int r = 1; r < grid->GetNumberRows(); ++r)
            if (grid->GetCellValue(r, 1) == "GRUPPO SOLARE 2-12")
                pump = r;
        ASSERT_GT(curve, 0) << "no column P_Q";
        ASSERT_GT(pump, 0) << "no pump group GRUPPO SOLARE 2-12";
        EXPECT_EQ(grid->GetCellValue(0, curve), "P_Q [kg/s,Pa]");
        const SeenDialog curveEditor = WhenDialogShows<CurveEditorDialog>([&](CurveEditorDialog& shown) {
            PumpFor(300);
            Step("the pump's curve");
            rows = shown.Table().nRows;
            columns = shown.Table().nCols;
            labels = shown.Table().rowLabels;
            offered = shown.FormulaBox() && shown.FormulaBox()->IsShownOnScreen();
            ASSERT_TRUE(offered) << "the fit is not offered";
            ASSERT_TRUE(Choose(shown.FormulaBox(), "K1*X^2+K2*X+K3"));
            ASSERT_TRUE(Click(FindById(&shown, CurveEditorDialog::ID_FIT)));
            ASSERT_TRUE(Pump([&] { return shown.FitDone(); }, 5000)) << "no fit";
            PumpFor(300);
            Step("the parabola fitted");
            fitted = formulaNumbers(shown.FittedFormula()->GetValue().utf8_string());
            r2 = shown.R2Text()->GetLabel().ToStdWstring();
            Click(FindById(&shown, wxID_CANCEL));
        });
        ASSERT_TRUE(ClickGridCell(grid, pump, curve));
        ASSERT_TRUE(Pump([&] { return curveEditor->ended; }, 10000)) << "the curve's button opened nothing";
        Click(FindById(&dialog, wxID_OK));
    });
    ASSERT_TRUE(PickMenu(Frame(), {"Archivi", "Reimporta lingue", "Fumaria Nord", "Gruppi solari"}));
    ASSERT_TRUE(Pump([&] { return editor->ended; }, 20000)) << "the workbook editor stays open";
    EXPECT_EQ(rows, 2) << "the curve shows as one row of numbers";
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"kg/s", L"Pa"}));
    ASSERT_EQ(fitted.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(fitted[k], byHand[k], std::fabs(byHand[k]) * 1e-4) << "K" << k + 1;
    EXPECT_EQ(r2.rfind(L"R^2 = 0.99", 0), 0u) << WideToUtf8(r2);
}

// File > Nuova > "Disegno elementi" on the flue sample: the element drawing is added to the
// project and shown, with the element catalogue in its panel; a base element dragged from it
// stands in the drawing.
TEST_F(Reachable, TheElementDrawingIsAddedFromTheFileMenuAndTakesAnElement)
{
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the flue sample");
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::AddSubConfElements)))
        << "File > Nuova > Disegno elementi cannot be clicked";
    ASSERT_TRUE(Pump([&] { return doc->subProjects.size() == 2; }, 5000));
    SolarDoc& drawing = *doc->subProjects.back();
    EXPECT_EQ(drawing.subName, L"#1534");
    EXPECT_EQ(drawing.viewKind, L"2d");
    EXPECT_EQ(doc->currentSubDoc, &drawing);
    DesignViewEditor* editor = DesignEditorOf(&drawing);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Pump([&] { return editor->view.IsShownOnScreen(); }, 3000)) << "the element drawing is not shown";
    PumpFor(300);
    Step("the element drawing");
    EXPECT_TRUE(doc->IsModified());

    const auto shownTree = [this] {
        return dynamic_cast<CatalogTreePanel*>(FindWindowIf(Frame(), [](wxWindow* w) {
            return dynamic_cast<CatalogTreePanel*>(w) != nullptr && w->IsShownOnScreen();
        }));
    };
    if (!shownTree()) {
        wxWindow* tree = nullptr;
        for (wxWindow* w = &editor->view; w && !tree; w = w->GetParent())
            tree = FindWindowIf(w, [](wxWindow* c) { return dynamic_cast<CatalogTreePanel*>(c) != nullptr; });
        ASSERT_TRUE(ShowPanelPageOf(tree, 8));
    }
    ASSERT_NE(shownTree(), nullptr) << "no element catalogue";
    SolarObject* base = PlaceFromTree(Frame(), {"Parete singola inox", "Basi"}, drawing, nullptr, "a base element");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(drawing.items.size(), 1u);
    EXPECT_NE(base->object->model, nullptr) << "the element has no drawing";
}

// A maker's own catalogue whose boiler AUREA is drawn from a VRML model (the shipped sample
// casing Generico/Vrml/campione.wrl, whose outlet marker has its Y leg downward: a mirrored
// frame), the catalogue built again at the start: a new flue project with that boiler and a
// connecting pipe on its outlet. The pipe hangs mirrored from the outlet and shows lit in its
// grey (230, 230, 230), not dark.
TEST_F(Reachable, APipeOnABoilerDrawnFromAVrmlModelShowsLitInItsGrey)
{
    const fs::path workbook = Folder() / "Data/Manufacturers/Fumaria Nord/DbObjects.xml";
    std::string text = ReadFileText(workbook);
    const std::string model = "Fumaria Nord/Dae/aurea.dae";
    ASSERT_NE(text.find(model), std::string::npos);
    for (size_t at = text.find(model); at != std::string::npos; at = text.find(model, at))
        text.replace(at, model.size(), "Generico/Vrml/campione.wrl");
    std::ofstream(workbook) << text;
    fs::remove(Folder() / "Data/CommonDb.db");

    TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
    ASSERT_NE(doc, nullptr);
    SolarDoc& sub = *doc->subProjects.front();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame()), 8));
    SolarObject* boiler = PlaceFromTree(Frame(), {"Generatori di calore", "Caldaie"}, sub, nullptr, "the boiler");
    ASSERT_NE(boiler, nullptr);
    ASSERT_NE(boiler->object->model, nullptr);
    ASSERT_FALSE(boiler->object->model->materialColors.empty()) << "not the VRML model";
    SolarObject* pipe =
        PlaceFromTree(Frame(), {"Canali da fumo", "Canali da fumo"}, sub, freePointOf(sub, L"PYRX_BOILER"), "the pipe");
    ASSERT_NE(pipe, nullptr);
    ASSERT_TRUE(MirroredFrame(pipe->object->world)) << "the marker no longer mirrors: the test shows nothing";

    SolarGlView* view = &DesignEditorOf(&sub)->view;
    view->ZoomAllNow(true);
    view->Refresh(false);
    PumpFor(300);
    Step("the boiler and its pipe");
    auto* tube = dynamic_cast<Flessibile*>(pipe->object);
    ASSERT_NE(tube, nullptr);
    ASSERT_GE(tube->points.size(), 2u);
    const int shown = view->controller.maximised >= 0 ? view->controller.maximised : 0;
    // The pipe's middle, on the side the light falls on: its grey, lit.
    const Vec3 middle = TransformPoint(tube->world, (tube->points[0] + tube->points[1]) * 0.5);
    const wxPoint at = WindowPointOf(view, shown, middle);
    const wxColour c = view->ReadPixel(at.x, at.y);
    EXPECT_GT(c.Red(), 100) << "the pipe is dark: " << c.Red() << "," << c.Green() << "," << c.Blue();
    EXPECT_NEAR(c.Red(), c.Green(), 12);
    EXPECT_NEAR(c.Red(), c.Blue(), 12);
}

} // namespace reachable_scenario
