// A designer calculates the same flue system again and again in the windows: each calculation
// builds the calculation library's export tree of every case and must give it back. Ten window
// calculations in a row (the path of the calculation wizard's Finish and of the results window)
// leave no block of the XML library behind; lost, each flue calculation kept some 340 KB, which a
// day of work piled up in the program.

#include "ProgramContext.h"
#include "XmlBlocksKept.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

namespace
{

class CalculationsInARow : public projtest::ShippedCatalogueTest
{
  protected:
    TovraDoc doc;
};

TEST_F(CalculationsInARow, TenFlueCalculationsInTheWindowsLeaveNoXmlBehind)
{
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    const std::filesystem::path copy = work() / "FlueSystemFull.tovra";
    std::filesystem::copy_file(sample("FlueSystemFull.tovra"), copy, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    SolarDoc* sub = doc.subProjects[0].get();
    RegisterCalcDrivers();
    ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    std::wstring reason;
    // What the XML library keeps for the whole process is made by a first calculation.
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    XmlBlocksKept kept;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason))
            << WideToUtf8(reason);
        ASSERT_FALSE(sub->resultMaps.empty());
        EXPECT_EQ(kept.Live(), 0u);
    }
}

} // namespace
