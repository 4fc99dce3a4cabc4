#include "app/ProgramParts.h"

#include "app/TovraApp.h"
#include "assembly/Drawing2D.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/ResultTexts.h"
#include "document/drawing/Export2D.h"
#include "document/model/ModelLoader.h"
#include "reports/batch/BatchRunner.h"
#include "reports/batch/BatchServices.h"
#include "reports/report/CalcReport.h"
#include "solar/SolarBatchChecks.h"
#include "solar/SolarDriver.h"

namespace
{

// The unattended runs: the runner and the work of the subsystems this build holds. A slot left
// empty makes the mode that needs it fail with a message saying so.
void installBatchRunner(const std::wstring& commandLine)
{
    BatchServices& services = TheBatchServices();
    services.commandLine = commandLine;
    InstallExport2DMetafile();                              // the 2-D print of "/pc"
    services.generaDaConfDraw = GenerateAssemblyUnattended; // "/pc"
    services.riepilogoSolarBatch = SolarCaseMessages; // the driver's lines, then the solar checks
    SetBatchRunner(EseguiBatch);
}

// The disciplines with their drivers, read by the unattended runs and the windows alike: the solar
// plant's (it lives above the reports), then calc's own. The main window's title names them in
// this order.
void installDisciplines()
{
    RegisterSolarDriver();
    RegisterCalcDrivers();
}

// The calculation report's module texts come from the calculation drivers; reports does not
// depend on calc, so the program joins them here, for unattended and window runs alike.
void installReportTexts()
{
    CalcReportTextHooks() = {BuildPyrxResultText, BuildErrWarTables};
}

// The catalogue's models, the 2-D drawing and the assembly generation, for unattended and window
// runs alike.
void installModelsAndDrawings()
{
    InstallModelLoader();
    InstallDrawing2D();
    InstallFlueAssembly(); // the flue quote of the windows; "/pc" through the batch services above
}

} // namespace

void InstallProgramParts(const std::wstring& commandLine)
{
    installDisciplines();
    installBatchRunner(commandLine);
    installReportTexts();
    installModelsAndDrawings();
}
