// The iso-curve dialog on the calculated air-duct sample under a virtual display: the map shows
// its coloured levels, the colour scale and its labels, a mouse move fills the read-outs, and the
// export writes its picture without showing a window.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/iso/IsoCurveDialog.h"
#include "gui/GuiTestSupport.h"
#include "gui/calcui/SampleCopyTest.h"

#include <filesystem>

using namespace guitest;

namespace
{

class IsoCurveWindow : public calcuitest::SampleCopyTest
{
  protected:
    void SetUp() override
    {
        SampleCopyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenCopy("AirDuct.tovra", "AirDuct.tovra"));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        RegisterCalcDrivers();
        ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
        ASSERT_EQ(VeltarSolvers(*sub).size(), 1u);
        solver = VeltarSolvers(*sub)[0].get();
        solver->m_isoMax = 2.0f; // the scale the sample's jets fill
    }
    void TearDown() override
    {
        if (dialog)
            CloseWindow(dialog);
        SampleCopyTest::TearDown();
    }

    CSolverVeltar* solver = nullptr;
    IsoCurveDialog* dialog = nullptr;
};

struct Rgb {
    int r, g, b;
};

// Pixel (x, y from the top) of a frame read bottom-up.
Rgb At(const std::vector<unsigned char>& frame, const wxSize& size, int x, int y)
{
    const size_t i = (static_cast<size_t>(size.y - 1 - y) * size.x + x) * 3;
    return {frame[i], frame[i + 1], frame[i + 2]};
}

TEST_F(IsoCurveWindow, TheMapShowsColouredLevelsWithLabelsAndTheMouseFillsTheReadouts)
{
    dialog = new IsoCurveDialog(nullptr, sub, solver, L"");
    ConfigureIsoDialog(*dialog, L"RISC_IdOnlymesh");
    dialog->settings.showIsoLines = true; // both: the map and the lines
    ASSERT_TRUE(dialog->Prepare());
    ASSERT_TRUE(ShowAtOrigin(dialog));
    IsoPlotWindow* plot = dialog->Plot();
    ASSERT_NE(plot, nullptr);
    ASSERT_TRUE(Pump([&] { return plot->IsShownOnScreen(); }));
    const wxSize size = plot->GetClientSize();
    EXPECT_EQ(size.x, dialog->plot.Width());
    EXPECT_EQ(solver->m_ni, dialog->plot.Width() / 2);

    const std::vector<unsigned char> frame = plot->ReadFrame();
    ASSERT_EQ(frame.size(), static_cast<size_t>(size.x) * size.y * 3);
    // The colour scale: a 40 x 160 pixel viewport at (30, 30) from the bottom-left, showing
    // -20..60 across and -20..180 up; its lowest band (y 0..16) is blue, its highest (144..160) red.
    const int scaleX = 30 + (15 + 20) * 40 / 80;
    const Rgb low = At(frame, size, scaleX, size.y - 1 - (30 + (8 + 20) * 160 / 200));
    const Rgb high = At(frame, size, scaleX, size.y - 1 - (30 + (152 + 20) * 160 / 200));
    EXPECT_GT(low.b, 200);
    EXPECT_LT(low.r, 60);
    EXPECT_GT(high.r, 200);
    EXPECT_LT(high.b, 60);
    // Coloured levels: below the duct the jet is fast (warm colours), far in the lower corner the
    // air is still (blue).
    const double L = solver->m_gridRoomWidth, H = solver->m_gridRoomHeight;
    const double jetY = solver->m_posOB - solver->m_outerDiameter / 2 - 0.3;
    const int jx = static_cast<int>(solver->m_posOA / L * size.x);
    const int jy = static_cast<int>(size.y - jetY / H * size.y);
    const Rgb jet = At(frame, size, jx, jy);
    EXPECT_GT(jet.r + jet.g, 300) << "jet colour " << jet.r << "," << jet.g << "," << jet.b;
    const Rgb still = At(frame, size, size.x - 5, size.y - 5);
    EXPECT_GT(still.b, 150);
    EXPECT_LT(still.r, 60);
    // Labels: the scale's labels are white text right of the scale over the blue map.
    int white = 0;
    for (int y = size.y - 1 - 60; y < size.y - 30; ++y)
        for (int x = 60; x < 100; ++x) {
            const Rgb p = At(frame, size, x, y);
            white += p.r > 200 && p.g > 200 && p.b > 200;
        }
    EXPECT_GT(white, 5) << "white label pixels beside the scale";

    // The mouse over the jet fills the read-outs.
    plot->MouseAt(jx, jy);
    EXPECT_EQ(dialog->Readout(0)->GetValue().substr(0, 3), "x: ");
    EXPECT_TRUE(dialog->Readout(2)->GetValue().EndsWith(" m/s"));
    EXPECT_TRUE(dialog->Readout(3)->GetValue().EndsWith(" m"));
    // A reversed range is ignored.
    dialog->SetRange("2", "1");
    dialog->ApplyRange();
    EXPECT_FLOAT_EQ(solver->m_isoMax, 2.0f);
    plot->Refresh();
    PumpFor(200);
    TakeShot(dialog, "iso-dialog");
}

TEST_F(IsoCurveWindow, TheExportWritesItsPictureWithoutAWindow)
{
    const std::filesystem::path base = work() / "IMG_RISC_IdOnlymesh";
    IsoCurveDialog exporter(nullptr, sub, solver, base.wstring());
    ConfigureIsoDialog(exporter, L"RISC_IdOnlymesh");
    EXPECT_EQ(exporter.ShowModal(), wxID_OK);
    EXPECT_FALSE(exporter.IsShown());
    EXPECT_EQ(exporter.Plot(), nullptr);
    EXPECT_TRUE(exporter.exported);
    EXPECT_GT(std::filesystem::file_size(base.string() + ".jpeg"), 1000u);
}

} // namespace
