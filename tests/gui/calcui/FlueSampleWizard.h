#pragma once
// The calculation wizard of the flue sample, as the calculation button opens it: a copy of the
// sample opened (the wizard writes into it) with the Italian texts and units, the flue library
// and the calculation drivers started, and the wizard of its first sub-project shown at the origin
// on its first page, calculating on Finish. A fixture says what the wizard's Finish opens by
// setting the hooks in InstallHooks and emptying them again in ClearHooks.

#include "gui/calcui/SampleCopyTest.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/wizard/WizardDialog.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Units.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "gui/GuiTestSupport.h"
#include "solver/api/Dravix.h"
#include "solar/SolarDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace calcuitest
{

class FlueSampleWizard : public SampleCopyTest
{
  protected:
    // Set before the wizard opens: what the hooks of the calculation windows do in this test.
    virtual void InstallHooks() = 0;
    virtual void ClearHooks() = 0;

    void SetUp() override
    {
        SampleCopyTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(InitUnits());
        ASSERT_NO_FATAL_FAILURE(OpenCopy("FlueSystemFull.tovra", "FlueSystemFull.tovra"));
        CurrentDoc() = &doc;
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        // Every discipline, as the program registers them: the results window offers a report set only to
        // the kind of sub-project it belongs to, and a set of a discipline not registered to every kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
        InstallHooks();
        sheet = std::make_unique<WizardSheet>(kModePlain, sub, nullptr, nullptr, L"", L"");
        ASSERT_TRUE(sheet->HasPages());
        dialog = new WizardDialog(nullptr, "Calcolo", *sheet);
        dialog->SetCalculateOnFinish(true);
        dialog->onEnd = [this](int code) { endCode = code; };
        ASSERT_TRUE(guitest::ShowAtOrigin(dialog));
        ASSERT_TRUE(dialog->StartPages());
        guitest::PumpFor(100);
    }
    void TearDown() override
    {
        if (dialog)
            guitest::CloseWindow(dialog);
        ClearHooks();
        sheet.reset();
        CurrentDoc() = nullptr;
        SampleCopyTest::TearDown();
    }

    std::unique_ptr<WizardSheet> sheet;
    WizardDialog* dialog = nullptr;
    int endCode = 0;
};

} // namespace calcuitest
