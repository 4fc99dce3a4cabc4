#include "app/ProgramParts.h"

#include "assembly/Drawing2D.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "document/model/ModelLoader.h"
#include "reports/batch/BatchRunner.h"
#include "solar/SolarDriver.h"

namespace
{

// The disciplines with their drivers, read by the unattended runs and the windows alike: the solar
// plant's (it lives above the reports), then calc's own. The main window's title names them in
// this order.
void installDisciplines()
{
    RegisterSolarDriver();
    RegisterCalcDrivers();
}

// What the documents call above the document, for unattended and window runs alike.
DocumentServices documentServices()
{
    DocumentServices services;
    services.modelLoader = &LoadModel;                       // the catalogue's models
    services.export2DMetafile = &PrintDrawing2D;             // the 2-D print, "/pc", the reports
    services.flueAssembly = &GenerateFlueAssembly;           // the windows' flue quote
    services.flueDesignElements = &PlaceFlueDesignElements; // the elements the flue report bills
    return services;
}

// What an unattended run calls above the reports.
BatchServices batchServices(const std::wstring& commandLine)
{
    BatchServices services;
    services.commandLine = commandLine;
    services.generateAssembly = GenerateAssemblyUnattended; // "/pc"
    return services;
}

} // namespace

RunContext ProgramContext()
{
    // The composition root: the process's catalogue, folder and settings, filled in at start-up
    // (CTovraApp::InitInstance) and read through this context from then on.
    return RunContext{TheCommonDb(), AppFolder(), ConfigVars()};
}

ProgramServices AssembleProgram(const std::wstring& commandLine)
{
    installDisciplines();
    return ProgramServices{documentServices(), batchServices(commandLine)};
}

ProgramStart UnattendedStart(const ProgramServices& services)
{
    ProgramStart start;
    start.batchRunner = [&services](const std::wstring& projectPath, UnattendedMode mode, const std::wstring& folder) {
        return EseguiBatch(projectPath, mode, folder, services.batch, services.documents, services.context);
    };
    return start;
}
