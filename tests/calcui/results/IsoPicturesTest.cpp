// The iso-curve maps of the results window without a window: the duct case a map button or a
// picture cell prepares, and the map pictures of a report on the calculated air-duct sample.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarSolver.h"
#include "calcui/iso/model/IsoMap.h"
#include "calcui/results/model/CalcResultModel.h"
#include "catalogue/CommonDb.h"
#include "core/Settings.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

TEST(IsoSettings, TheButtonNameChoosesLinesOrMap)
{
    struct Case {
        const wchar_t* name;
        bool lines;
        bool map;
    };
    const Case cases[] = {
        {L"RISC_IdIsocurveJ", true, false},
        {L"RAFF_IdOnlymeshJ", false, true},
        {L"RISC_IdIsocurve_IdOnlymeshJ", false, true}, // the mesh test comes second and wins
        {L"RISC_Other", false, true},                  // the dialog's own start: map, no lines
    };
    for (const Case& c : cases) {
        const IsoMapSettings s = IsoSettingsFor(c.name);
        EXPECT_EQ(s.showIsoLines, c.lines) << WideToUtf8(c.name);
        EXPECT_EQ(s.showColourMap, c.map) << WideToUtf8(c.name);
        // What the results window gives every map: scale 1, depth 100, 2 pixels a cell, 1 m grid.
        EXPECT_EQ(s.scale, 1);
        EXPECT_EQ(s.depth, 100);
        EXPECT_EQ(s.cellPixels, 2);
        EXPECT_FLOAT_EQ(s.gridSpacing, 1.0f);
    }
}

// The air-duct sample saved in the test's folder and calculated: one case, both sides.
class IsoPictures : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        project = work() / "Duct.tovra";
        fs::copy_file(sample("AirDuct.tovra"), project, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(project.wstring()));
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
        ASSERT_EQ(sub->resultMaps.size(), 1u);
        ASSERT_EQ(VeltarSolvers(*sub).size(), 1u);
        model = std::make_unique<results::CalcResultModel>(sub, 256);
        model->Attach(&summary, {});
        model->FillSummary(); // the only case comes ticked
        summary.Table().SetText(1, 1, L"0");
    }
    void TearDown() override
    {
        ConfigVars().RemoveAll();
        ShippedCatalogueTest::TearDown();
    }

    fs::path project;
    TovraDoc doc;
    SolarDoc* sub = nullptr;
    CGridWnd summary;
    std::unique_ptr<results::CalcResultModel> model;
};

TEST_F(IsoPictures, AMapNeedsOneTickedCaseWhoseResultsTheSolverReadsWhileItIsOpen)
{
    CSolverVeltar& solver = *VeltarSolvers(*sub)[0];
    Vars* before = solver.m_results;
    EXPECT_FALSE(model->PrepareIsoCurves(L"RISC_IdIsocurveJ")); // no case ticked
    summary.Table().SetText(1, 1, L"1");
    {
        const auto iso = model->PrepareIsoCurves(L"RISC_IdIsocurveJ");
        ASSERT_TRUE(iso);
        EXPECT_EQ(&iso->solver, &solver);
        EXPECT_EQ(iso->caseIndex, 0);
        // The solver reads a copy of the case's project results while the map is open.
        ASSERT_NE(solver.m_results, nullptr);
        EXPECT_NE(solver.m_results, sub->resultMaps[0].Find(0));
        EXPECT_EQ(solver.m_results->Count(), sub->resultMaps[0].Find(0)->Count());
        EXPECT_GT(solver.m_gridRoomWidth, 0); // the room of the duct side, read for the map
    }
    EXPECT_EQ(solver.m_results, before);
}

TEST_F(IsoPictures, AReportOfBothSidesDrawsTheirMapsAsTheSettingsAllow)
{
    const std::wstring folder = project.parent_path().wstring() + L"/";
    // Both sides: two pressure, two temperature and two velocity charts, and per side the mesh and
    // the iso-line map.
    EXPECT_EQ(model->ExportResultImages(0, folder, 600, 400), 10); // with none ticked before
    for (const char* name : {"IMG_RISC_MESH", "IMG_RISC_ISOCURVE", "IMG_RAFF_MESH", "IMG_RAFF_ISOCURVE"})
        EXPECT_GT(fs::file_size(project.parent_path() / (std::string(name) + ".jpeg")), 1000u) << name;
    EXPECT_EQ(summary.Table().Text(1, 1), L"1");
    // The grid of the map is freed again.
    EXPECT_TRUE(VeltarSolvers(*sub)[0]->m_gridSpeed.empty());

    // Without the mesh pictures an older one stays as it was.
    fs::resize_file(project.parent_path() / "IMG_RISC_MESH.jpeg", 10);
    ConfigVars().Set(L"bExportImgMesh", L"0");
    EXPECT_EQ(model->ExportResultImages(0, folder, 600, 400), 8);
    EXPECT_EQ(fs::file_size(project.parent_path() / "IMG_RISC_MESH.jpeg"), 10u);
}

} // namespace
