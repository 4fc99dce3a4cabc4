// A calculation that cannot give results tells the designer why: the message of the results window
// carries the driver's reason (which object the project lacks), a case the library refused carries
// its reason into the window's note, and a failed calculation writes nothing into the project.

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
    EXPECT_FALSE(results::RunCalculationForResults(*sub, reason));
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

TEST_F(CalculationFailure, CaseTheLibraryRefusedShowsItsReasonWhenTicked)
{
    remove(L"PYRX_FUEL");
    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, reason));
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

} // namespace
