// The shipped air-duct sample calculated from the results dialog's entry, on the shipped catalogue.

#include "ProgramContext.h"
#include "../CalcTestSupport.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calc/veltar/VeltarDriver.h"
#include "calc/veltar/VeltarDxf.h"
#include "calc/veltar/VeltarSolver.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

using namespace projtest;

class VeltarSampleTest : public ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("AirDuct.tovra").wstring()));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        sub = doc.subProjects[0].get();
        ASSERT_EQ(sub->items.size(), 4u);
        RegisterCalcDrivers();
    }
    TovraDoc doc;
    SolarDoc* sub = nullptr;
};

TEST_F(VeltarSampleTest, TheResultsDialogCalculatesHeatingAndCooling)
{
    const bool ran = RunCalculation(sub, testsupport::ProgramContext());
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars& r = *sub->resultMaps[0].Find(0);
    ASSERT_TRUE(ran) << WideToUtf8(r.ToText()) << ReadFile(GetLogFilePath());
    ASSERT_FALSE(r.Contains(L"CALC_DRIVER_ERROR")) << WideToUtf8(r.ToText());
    // 0.8 m3/s through a 0.4 m duct.
    const double inlet = 0.8 / (0.25 * 3.14159265 * 0.4 * 0.4);
    for (const std::wstring m : {L"RISC", L"RAFF"}) {
        EXPECT_NEAR(r.GetFloat(m + L"_VelocIn", -1), inlet, 1e-3);
        EXPECT_GT(r.GetFloat(m + L"_VelocMax", -1), 0.0f);
        EXPECT_GT(r.GetFloat(m + L"_VelocMaxRef", -1), 0.0f);
        EXPECT_TRUE(r.Contains(m + L"_PressSt_graph"));
    }
    // The duct-end fan provides 80 Pa: the velocity factor was corrected until the duct's static
    // pressure (mean of both sides) came within 5 % of it.
    const float ps = 0.5f * (r.GetFloat(L"RISC_PressPs", -1) + r.GetFloat(L"RAFF_PressPs", -1));
    EXPECT_NEAR(ps, 80.0f, 0.05f * 80.0f) << ReadFile(GetLogFilePath());
    // At the catalogue's factor 0.95 the duct stays below 80 Pa: the factor was raised.
    EXPECT_GT(sub->inputMaps[0].Find(sub->items[1]->id)->GetFloat(L"K_VEL_F_MAX", -1), 0.95f);
    ASSERT_EQ(VeltarSolvers(*sub).size(), 1u);
}

TEST_F(VeltarSampleTest, TheCalculatedDuctIsDrawnWithEveryHoleOnTheSheet)
{
    ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
    // The drawing takes the bands the calculation laid out into the duct's design variables.
    Vars* entry = sub->inputMaps[0].Find(sub->items[0]->id);
    ASSERT_TRUE(entry);
    for (int i = 0; i < entry->Count(); ++i)
        sub->items[0]->varsDbObj.Set(entry->names[i], entry->values[i]);
    const std::wstring path = (work() / "TD400.dxf").wstring();
    int warning = -1;
    ASSERT_TRUE(ExportDxfSviluppoTubo(sub, path, &warning));
    struct Circles : DL_CreationAdapter {
        int count = 0;
        double minX = 1e300, maxX = -1e300;
        void addCircle(const DL_CircleData& c) override
        {
            ++count;
            minX = std::min(minX, c.cx - c.radius);
            maxX = std::max(maxX, c.cx + c.radius);
        }
    } circles;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(WideToUtf8(path), &circles));
    EXPECT_GT(circles.count, 0);
    const double C = 400 * 3.1415927;
    EXPECT_GT(circles.minX, 0.1 * C);
    EXPECT_LT(circles.maxX, 1.1 * C);
}

} // namespace
