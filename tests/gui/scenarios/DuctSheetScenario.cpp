// The workshop's sheet of the air duct, with input events only: the sample opened, calculated and
// its case applied ("Applica al progetto" writes the duct's hole bands), "Preventivo" on the
// project panel, then the quote window's "Esportazione DXF": the file chosen, the sheet written
// and read back as the workshop reads it, its outline and its holes row by row against the duct by
// hand.

#include "calcui/results/ResultsDialog.h"
#include "core/Strings.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/quote/QuoteDialog.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <wx/button.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace guitest;
namespace fs = std::filesystem;

namespace duct_sheet_scenario
{

struct SheetBack : DL_CreationAdapter {
    std::vector<DL_LineData> lines;
    std::vector<DL_CircleData> circles;
    void addLine(const DL_LineData& data) override { lines.push_back(data); }
    void addCircle(const DL_CircleData& data) override { circles.push_back(data); }
};

class DuctSheet : public ShippedProgram
{
};

// The sample's duct, 0.4 m across, 4 m perforated and a 0.1 m socket, cut at 180 degrees: the sheet
// is C = pi x 400 = 1256.637 mm wide and 4000 + 2 x 50 = 4100 mm high, drawn from
// (C / 10, (50 + 4000) / 10) = (125.664, 405) mm. Its holes stand in the rows the applied bands
// give: each band's n_file_fascia rows, each row holding a hole every passo_fori along the
// perforated length, 4000 / pitch + 1 of them, from 50 mm above the sheet's foot.
TEST_F(DuctSheet, TheAppliedDuctsQuoteWritesItsSheetWithItsHolesInRows)
{
    TovraDoc* doc = OpenFromStartDialog("AirDuct.tovra");
    ASSERT_NE(doc, nullptr);
    Step("the air duct sample open");
    CalculateFromPanel(Frame(), "Calcolo", {}, [](results::ResultsDialog& dialog) { Click(dialog.OkButton()); });
    Step("the case applied");

    // The bands the case applied, read from the duct as the user's report lists them.
    SolarDoc* sub = doc->subProjects.front().get();
    SolarObject* duct = nullptr;
    for (SolarObject* item : sub->items)
        if (item->object && Vars(item->object->vars).Get(L"GROUP", L"") == L"TUBAZIONE")
            duct = item;
    ASSERT_NE(duct, nullptr);
    Vars ductVars = [&] {
        Vars v(duct->object->vars);
        v.Merge(duct->varsDbObj);
        return v;
    }();
    const int bands = static_cast<int>(ductVars.GetFloat(L"n_fasce", 0.0f));
    ASSERT_GT(bands, 0) << "the applied case gave the duct no hole bands";
    size_t rowsByHand = 0, holesByHand = 0;
    std::vector<double> pitches;
    for (int b = 1; b <= bands; ++b) {
        const std::wstring n = std::to_wstring(b);
        const int rows = static_cast<int>(ductVars.GetFloat(L"n_file_fascia_" + n, 0.0f));
        // The pitch as the project writes it (0.025 m): 4000 / 25 = 160 steps, 161 holes.
        const double pitch = std::stod(ductVars.Get(L"passo_fori_" + n, L"0")) * 1000.0;
        ASSERT_GT(pitch, 0.0) << "band " << b;
        rowsByHand += static_cast<size_t>(rows);
        holesByHand += static_cast<size_t>(rows) * static_cast<size_t>(std::floor(4000.0 / pitch + 1e-6) + 1);
        pitches.push_back(pitch);
    }

    const fs::path sheetPath = Folder() / "Projects" / "AirDuct-sheet.dxf";
    SeenDialog chooser, told;
    QuoteFromPanel(Frame(), {"Preventivo", "Quale progetto", "rigenerare il preventivo"}, 0, false,
                   [&](quoteui::QuoteDialog& dialog) {
                       auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(quoteui::ID_QUOTE_DXF));
                       ASSERT_NE(button, nullptr);
                       ASSERT_TRUE(button->IsShownOnScreen()) << "the duct's quote offers no DXF";
                       EXPECT_EQ(button->GetLabel(), "Esportazione DXF");
                       chooser = AnswerFileDialog(wxString(sheetPath.string()));
                       told = AnswerMessageBox("DXF", wxID_OK);
                       ASSERT_TRUE(Click(button));
                       EXPECT_TRUE(Pump([&] { return told->ended; }, 30000)) << "the export said nothing";
                       Step("the sheet written");
                       Click(FindById(&dialog, quoteui::ID_QUOTE_CLOSE));
                   });
    ASSERT_TRUE(chooser && chooser->ended) << "no file was asked for";
    EXPECT_EQ(chooser->name, wxString(doc->GetTitle()) + ".dxf") << "the file is not named after the project";
    ASSERT_TRUE(told && told->shown);
    EXPECT_EQ(told->message, "Esportazione DXF completata.");

    SheetBack sheet;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(sheetPath.string(), &sheet)) << "no sheet at " << sheetPath;
    const double C = 400 * 3.14159265, mx = C / 10, my = 405, H = 4100, tol = 0.01;
    // The outline: bottom, right, top, left; no seam tabs.
    const double outline[4][4] = {
        {mx, my, C + mx, my}, {C + mx, my, C + mx, my + H}, {C + mx, my + H, mx, my + H}, {mx, my + H, mx, my}};
    ASSERT_EQ(sheet.lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sheet.lines[i].x1, outline[i][0], tol);
        EXPECT_NEAR(sheet.lines[i].y1, outline[i][1], tol);
        EXPECT_NEAR(sheet.lines[i].x2, outline[i][2], tol);
        EXPECT_NEAR(sheet.lines[i].y2, outline[i][3], tol);
    }
    // Every hole on the sheet; the holes in rows of one x each, as many rows and holes as by hand
    // (none crosses an edge here: the export said it wrote them all).
    std::map<long, size_t> rows; // a row's x in hundredths of a millimetre, its holes
    for (const DL_CircleData& hole : sheet.circles) {
        EXPECT_GT(hole.cx - hole.radius, mx);
        EXPECT_LT(hole.cx + hole.radius, C + mx);
        EXPECT_GE(hole.cy, my + 50 - tol);
        EXPECT_LE(hole.cy, my + 50 + 4000 + tol);
        ++rows[std::lround(hole.cx * 100)];
    }
    EXPECT_EQ(rows.size(), rowsByHand);
    EXPECT_EQ(sheet.circles.size(), holesByHand);
    if (pitches.size() == 1) {
        for (const auto& [x, holes] : rows)
            EXPECT_EQ(holes, holesByHand / rowsByHand) << "the row at x = " << x / 100.0 << " mm";
    }
}

} // namespace duct_sheet_scenario
