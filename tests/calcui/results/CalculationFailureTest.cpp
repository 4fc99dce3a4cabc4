// A calculation that cannot give results tells the designer why: the message of the results window
// carries the driver's reason (which object the project lacks), a case the library refused carries
// its reason into the window's note, and a failed calculation writes nothing into the project.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "platform/WriteFaults.h"
#include "reports/report/FlueCaseSummary.h"
#include "solver/api/Dravix.h"

#include <gtest/gtest.h>

namespace
{

class CalculationFailure : public projtest::ShippedCatalogueTest
{
  protected:
    void SetUp() override
    {
        projtest::ShippedCatalogueTest::SetUp();
        ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
        ASSERT_TRUE(doc.OnOpenDocument(sample("FlueSystemFull.tovra").wstring()));
        sub = doc.subProjects[0].get();
        RegisterCalcDrivers();
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
    }
    // Takes the first item of the group out of the design.
    void remove(const wchar_t* group)
    {
        for (SolarObject* item : sub->items)
            if (item && item->object && item->object->vars.Get(L"GROUP", L"") == group) {
                ASSERT_TRUE(SolarDoc::DeleteObject(sub, item, false));
                return;
            }
        FAIL() << "no item of the group";
    }

    TovraDoc doc;
    SolarDoc* sub = nullptr;
};

TEST_F(CalculationFailure, MissingBuildingIsNamedInTheMessageAndNothingIsWritten)
{
    remove(L"PYRX_BUILDING");
    const Vars before = sub->projectVars;
    doc.SetModifiedFlag(false);

    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(reason, L"Pyrx : Errore nel pre-caricamento dati per il calcolo, oggetti mancanti: edificio "
                      L"(PYRX_BUILDING)");
    EXPECT_EQ(results::LastCalculationReason(*sub), reason);
    // Text 1699, then the reason on a line of its own.
    EXPECT_EQ(results::NoResultsMessage(reason), L"Il calcolo non ha prodotto risultati.\n\n" + reason);
    EXPECT_EQ(results::NoResultsMessage(L""), L"Il calcolo non ha prodotto risultati.");

    EXPECT_EQ(sub->projectVars.names, before.names);
    EXPECT_EQ(sub->projectVars.values, before.values);
    EXPECT_FALSE(doc.IsModified());
}

// A boiler cascade, which the windows do not calculate, never carries the refusal a flue
// calculation left before it: the flue's list of missing objects is no word about a cascade.
TEST_F(CalculationFailure, TheFlueRefusalIsNoWordAboutACascadeCalculatedAfterIt)
{
    remove(L"PYRX_BUILDING");
    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    ASSERT_NE(results::LastCalculationRefusal(*sub), L"");
    SolarDoc cascade(&doc, L"tar-q", L"3d", L"Home", L"Cascata");
    EXPECT_FALSE(results::RunCalculationForResults(cascade, testsupport::ProgramContext(), reason));
    EXPECT_EQ(results::LastCalculationRefusal(cascade), L"");
    EXPECT_EQ(LastRefusal(), L"");
}

TEST_F(CalculationFailure, CaseTheLibraryRefusedShowsItsReasonWhenTicked)
{
    remove(L"PYRX_FUEL");
    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    ASSERT_EQ(sub->resultMaps.size(), 1u);

    results::CalcResultModel model(sub, 2048);
    CGridWnd summary;
    model.Attach(&summary, {});
    model.FillSummary();
    model.FillResults(); // the only case is ticked
    EXPECT_NE(model.note.find(L"(oggetti mancanti: combustibile (PYRX_FUEL))"), std::wstring::npos)
        << WideToUtf8(model.note);
    // Another sub-project's last run says nothing about this one.
    SolarDoc other(&doc, L"pyr-x", L"3d", L"Altro", L"Altro");
    EXPECT_EQ(results::LastCalculationReason(other), L"");
}

// The sample calculated and its case applied, then a second chimney module stacked on it: the
// library refuses the layout. What the window shows of the refused case is the refusal alone: the
// earlier run's verdict and figures, which the case's input carries since they were applied, show
// nowhere (no tick, no "13.9<(107.7)", no outlet temperature of 0 K, -273 °C), no report is
// offered, and nothing can be applied; the notes give the rule.
TEST_F(CalculationFailure, ARefusedCaseAfterAnAppliedOneShowsNothingOfTheEarlierRunAndCannotBeApplied)
{
    std::wstring reason;
    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    {
        results::CalcResultModel applied(sub, 2048);
        CGridWnd summary;
        applied.Attach(&summary, {});
        applied.FillSummary();
        applied.FillResults();
        ASSERT_TRUE(applied.okEnabled);
        ASSERT_EQ(applied.ApplyTickedCase(&doc), results::ApplyOutcome::Applied);
    }
    ASSERT_EQ(sub->projectVars.Get(L"VER_GLOBALE", L""), L"SI") << "the applied case left no verdict";

    SolarObject* second = sub->AddSolarObject(
        L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='PYRX_CHIM_SEGM'",
        L"Camino Inox parete singola DN 80 innesto 80");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    const Vars projectBefore = sub->projectVars;

    results::CalcResultModel model(sub, 2048);
    model.reportModels = {L"Fumi"};
    CGridWnd summary;
    model.Attach(&summary, {});
    model.FillSummary();
    model.FillResults(); // the only case is ticked
    const GridTable& t = summary.Table();
    ASSERT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.Text(1, 1), L"1") << "the one case is not ticked";
    EXPECT_EQ(t.Text(1, 2), results::kCrossPicture);
    EXPECT_EQ(t.Text(1, 3), L"Calcolo non riuscito");
    for (int c = 4; c <= t.ColCount(); ++c)
        EXPECT_EQ(Trim(t.Text(1, c)), L"") << "column " << c << " shows " << WideToUtf8(t.Text(1, c));
    EXPECT_EQ(summary.FindCell(L"idRELAZ_Fumi"), nullptr) << "a report is offered for a case not calculated";
    EXPECT_EQ(t.Style(1, 1).background, model.colours.invalid);
    EXPECT_FALSE(model.okEnabled);
    EXPECT_NE(model.note.find(L"Il progetto ha 2 moduli di camino ("), std::wstring::npos) << WideToUtf8(model.note);
    EXPECT_NE(model.notesText.find(L"e 1 apparecchio ("), std::wstring::npos) << WideToUtf8(model.notesText);

    // OK pressed anyway (the window disables it): the project keeps what it had.
    doc.SetModifiedFlag(false);
    EXPECT_EQ(model.ApplyTickedCase(&doc), results::ApplyOutcome::NotCalculated);
    EXPECT_EQ(sub->projectVars.names, projectBefore.names);
    EXPECT_EQ(sub->projectVars.values, projectBefore.values);
    EXPECT_FALSE(doc.IsModified());

    // The unattended table and result file read the case the same way.
    const FlueCaseSummary figures = SummariseFlueCase(*sub, 0);
    EXPECT_FALSE(figures.calculated);
    EXPECT_EQ(figures.verdict, L"");
    EXPECT_EQ(figures.outletTemperature, 0.0);
}

// A full disk where the calculation writes its export file (the side files' folder): the case is
// not calculated, and every place of the window that says so gives the cause first, in Italian
// (texts 31315, 32600 and 32601): the summary's row, the status line and the Note tab of the ticked
// case, and the message of a calculation that left nothing to show. The next calculation, with room
// on the disk again, says nothing of it.
TEST_F(CalculationFailure, AFullDiskIsTheCauseTheWindowGivesFirst)
{
    // The file is made, then its bytes do not fit: the write stores half of them and fails.
    platform::SetWriteFaultHook([](const std::string& path, platform::WriteStep step) {
        const std::string name = "ExportPrj_Pyrx-0.xml";
        return step == platform::WriteStep::Write && path.size() >= name.size() &&
               path.compare(path.size() - name.size(), name.size(), name) == 0;
    });
    std::wstring reason;
    const bool ran = results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason);
    platform::SetWriteFaultHook(nullptr);
    EXPECT_FALSE(ran);
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    const std::wstring file = GetLogFileName() + L"ExportPrj_Pyrx-0.xml";
    EXPECT_NE(results::LastCalculationMachineFault(*sub).find(L"No space left on device"), std::wstring::npos);

    results::CalcResultModel model(sub, 2048);
    CGridWnd summary;
    model.Attach(&summary, {});
    model.FillSummary();
    model.FillResults(); // the only case is ticked
    const GridTable& t = summary.Table();
    ASSERT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.Text(1, 2), results::kCrossPicture);
    EXPECT_EQ(t.Text(1, 3), L"Il disco è pieno: calcolo non riuscito");
    const std::wstring start = L"Il disco è pieno: il file ";
    const std::wstring end = file + L" non si è potuto scrivere, e il caso non è calcolato.";
    for (const std::wstring& said : {model.note, model.notesText,
                                     results::FailureReason(*sub, reason, results::LastCalculationRefusal(*sub))}) {
        EXPECT_NE(said.find(start), std::wstring::npos) << WideToUtf8(said);
        EXPECT_NE(said.find(end), std::wstring::npos) << WideToUtf8(said);
        EXPECT_EQ(said.find(L"could not be written"), std::wstring::npos) << WideToUtf8(said);
    }
    EXPECT_EQ(model.note.rfind(start, 0), 0u) << WideToUtf8(model.note);
    EXPECT_FALSE(model.okEnabled);

    ASSERT_TRUE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason)) << WideToUtf8(reason);
    EXPECT_EQ(results::LastCalculationMachineFault(*sub), L"");
    model.FillSummary();
    EXPECT_NE(t.Text(1, 2), results::kCrossPicture);
    EXPECT_EQ(t.Text(1, 3).find(L"disco"), std::wstring::npos) << WideToUtf8(t.Text(1, 3));
}

// The fault a calculation met, read apart into its cause in the program's language and the file:
// the system's common reasons in Italian (texts 31315-31318), any other as the system gives it.
TEST_F(CalculationFailure, AFaultOfTheMachineIsReadIntoItsCauseAndItsFile)
{
    struct Row {
        const wchar_t* fault;
        const wchar_t* cause;
        const wchar_t* file;
    };
    const Row rows[] = {
        {L"the calculation's export file could not be written: cannot write /s/Runs/a b/x.xml: No space left on device",
         L"il disco è pieno", L"/s/Runs/a b/x.xml"},
        {L"the calculation's export file could not be written: cannot write /s/x.xml: Permission denied",
         L"manca il permesso di scrivere nella cartella", L"/s/x.xml"},
        {L"cannot write /ro/x.xml: Read-only file system", L"il disco si può solo leggere", L"/ro/x.xml"},
        {L"cannot create a file beside /s/y.xml: Permission denied", L"manca il permesso di scrivere nella cartella",
         L"/s/y.xml"},
        {L"cannot write /q/x.xml: Disk quota exceeded", L"lo spazio concesso sul disco è esaurito", L"/q/x.xml"},
        {L"cannot write /d/x.xml: Input/output error", L"Input/output error", L"/d/x.xml"},
        {L"the disk went away", L"the disk went away", L""},
        {L"", L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.fault));
        const results::MachineFault read = results::ReadMachineFault(row.fault);
        EXPECT_EQ(read.cause, row.cause);
        EXPECT_EQ(read.file, row.file);
    }
}

} // namespace
