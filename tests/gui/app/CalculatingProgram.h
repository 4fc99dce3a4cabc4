#pragma once
// A program folder of its own in which the program calculates: besides the catalogue and the
// Italian texts, the units, the flue library and the calculation drivers as the program starts
// them, and the flue drawings and assembly generation. Not the model loader: a fixture whose
// sample's 3-D models are in its folder installs it itself.

#include "gui/FrameFixture.h"

#include "assembly/Drawing2D.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "catalogue/Units.h"
#include "solver/api/Dravix.h"
#include "solar/SolarDriver.h"

namespace apptest
{

class CalculatingProgram : public guitest::OwnProgramFolder
{
  protected:
    using OwnProgramFolder::OwnProgramFolder;

    void SetUp() override
    {
        OwnProgramFolder::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(InitUnits());
        TheCommonDb().currentTable = L"objects"; // as the program's start sets it
        ASSERT_EQ(Drvx_AP::CDravix_AP::InitSolver(AppFolder() + GetLogFileName()), 1);
        // Every discipline, as the program registers them: the results window offers a report set only to
        // the kind of sub-project it belongs to, and a set of a discipline not registered to every kind.
        RegisterCalcDrivers();
        RegisterSolarDriver();
        documentServices.export2DMetafile = &PrintDrawing2D;
        documentServices.flueAssembly = &GenerateFlueAssembly;
        documentServices.flueDesignElements = &PlaceFlueDesignElements;
    }
};

} // namespace apptest
