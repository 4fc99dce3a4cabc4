// The flue sample calculated in this process, as the results window calculates it, gives the
// verdicts of an unattended run: the library reads its velocity limits from the file shipped
// beside the program that hosts it.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "document/project/SolarDoc.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

namespace
{

class FlueSampleCalculation : public projtest::ShippedCatalogueTest
{
};

TEST_F(FlueSampleCalculation, PassesEveryCheckWithTheShippedVelocityLimits)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
    SolarDoc* sub = doc.subProjects[0].get();
    ASSERT_EQ(sub->projectVars.Get(L"METHOD_IDCALC", L""), L"EN_13384-1p");
    RegisterCalcDrivers();
    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    ASSERT_TRUE(RunCalculation(sub, testsupport::ProgramContext()));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars P(*sub->resultMaps[0].Find(0));

    // Section [VERIFICA_VELOCITA_EN_13384-1p] of the shipped limits: 0.5 to 30 m/s whatever the
    // flue's cross-section (both B terms are 0). The sample's fourth condition checks velocity.
    ASSERT_EQ(P.Get(L"ACTIVE_VERVELOC_C4", L""), L"1");
    const std::wstring velocity = P.Get(L"VERVELOC_C4_V1", L"");
    EXPECT_EQ(velocity.rfind(L"(0.5)<", 0), 0u) << WideToUtf8(velocity);
    EXPECT_NE(velocity.find(L"<(30.0)"), std::wstring::npos) << WideToUtf8(velocity);
    EXPECT_EQ(P.Get(L"VERVELOC_C4_V1_VALID", L""), L"1");
    EXPECT_EQ(P.Get(L"GLOBAL_VERVELOC", L""), L"1");
    // What the unattended "/cc" run of the sample reports: every check passed.
    EXPECT_EQ(P.Get(L"VER_GLOBALE", L""), L"SI");
}

} // namespace
