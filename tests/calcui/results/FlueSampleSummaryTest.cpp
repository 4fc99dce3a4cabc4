// The summary row of a calculated flue sample says what the case is: a passed case shows the tick
// and, under "Funzionamento", the pressure regime the chimney works in, never a failed verdict.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/ResultVars.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Xml.h"
#include "reports/batch/BatchSolutionTables.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct Sample {
    const char* file;
    const wchar_t* regime; // the shipped Italian text of the column "Funzionamento"
};

// Opens a copy of the sample, calculates it as the results window does, fills the window's summary.
class FlueSampleSummary : public projtest::ShippedCatalogueTest, public ::testing::WithParamInterface<Sample>
{
  protected:
    void CalculateAndFillSummary()
    {
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        const std::filesystem::path copy = work() / GetParam().file;
        std::filesystem::copy_file(sample(GetParam().file), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        std::wstring reason;
        ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
        model = std::make_unique<results::CalcResultModel>(sub, 2048);
        model->Attach(&summary, {});
        ASSERT_EQ(model->FillSummary(), 1);
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
    CGridWnd summary;
    std::unique_ptr<results::CalcResultModel> model;
};

// Both samples calculate in the positive-pressure mode (fan appliances). The full sample's chimney
// inlet stands above the outside air at full load (+5.2 Pa): it works under pressure. The assembly
// sample's short chimney draws more than its resistances take (-0.9 Pa at its inlet): it works
// below the outside air's pressure, which its check allows; the case passes all the same.
TEST_P(FlueSampleSummary, APassedCaseShowsItsTickAndItsPressureRegime)
{
    const Sample& s = GetParam();
    ASSERT_NO_FATAL_FAILURE(CalculateAndFillSummary());
    ASSERT_EQ(summary.Table().RowCount(), 1); // the header row and one case
    EXPECT_EQ(summary.Table().Text(0, 3), L"Funzionamento");
    EXPECT_EQ(summary.Table().Text(1, 2), results::kTickPicture) << "the case did not pass";
    EXPECT_EQ(summary.Table().Text(1, 3), s.regime);
}

// The unattended solution table ("/cc") and the window's summary read the case one way: the table's
// row holds, column by column, what the window shows under the same heading (how the system runs,
// the chimney, the pipe, the pressure check of the first condition, the velocity and the gas
// temperature at the outlet). The full sample runs at +5.2 Pa against its 108.0 Pa limit.
TEST_P(FlueSampleSummary, TheUnattendedTableShowsTheWindowsFigures)
{
    const Sample& s = GetParam();
    ASSERT_NO_FATAL_FAILURE(CalculateAndFillSummary());
    ASSERT_EQ(summary.Table().RowCount(), 1);

    XmlTree tree;
    XmlNode* project = tree.New("project");
    batch::SolutionContext ctx;
    ctx.mode = UnattendedMode::FlueCalc;
    ctx.table = SolutionTableKind::FloorChecks;
    ctx.suffix = TableSuffixOfMode(UnattendedMode::FlueCalc);
    ctx.sub = sub;
    ctx.caseCount = 1;
    ASSERT_TRUE(batch::WriteSolutionTable(project, ctx));
    XmlNode* result = XmlNode::FindChild(
        XmlNode::FindChild(XmlNode::FindChild(project, L"solutionList_pyrx"), L"solutionName"), L"result");
    std::vector<std::wstring> row;
    for (XmlNode* r = XmlNode::FirstChild(result); r; r = XmlNode::Next(r))
        if (XmlNode::GetChildText(r, L"idrow") == L"1")
            for (XmlNode* c = XmlNode::FirstChild(r); c; c = XmlNode::Next(c))
                if (XmlNode::GetName(c) == L"col")
                    row.push_back(XmlNode::GetText(c));
    tree.FreeBuilt();
    ASSERT_EQ(row.size(), 9u); // X, id, textV, text, text2, text2c, text3, text4, text5
    // Window columns: 3 Funzionamento, 4 Camino, 5 Canale da fumo, 6 Verifica della pressione,
    // 7 Velocita, 8 Temperatura di uscita (no collector in the samples).
    EXPECT_EQ(summary.Table().Text(0, 6), L"Verifica della pressione");
    EXPECT_EQ(summary.Table().Text(0, 8), L"Temperatura di uscita [\u00B0C]");
    for (int k = 3; k <= 8; ++k)
        EXPECT_EQ(row[static_cast<size_t>(k)], summary.Table().Text(1, k)) << "column " << k;
    if (std::string(s.file) == "FlueSystemFull.tovra") {
        EXPECT_EQ(row[6], L"5.2<(108.0)");
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, FlueSampleSummary,
                         ::testing::Values(Sample{"FlueSystemFull.tovra", L"In pressione"},
                                           Sample{"FlueAssembly.tovra", L"In depressione"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
