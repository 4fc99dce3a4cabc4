#include "app/ProgramParts.h"

#include "app/TovraApp.h"
#include "assembly/Drawing2D.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/ResultTexts.h"
#include "calc/drivers/UnattendedMode.h"
#include "document/drawing/Export2D.h"
#include "document/model/ModelLoader.h"
#include "document/project/SolarDoc.h"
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
    services.prepare = [](SolarDoc& sub, bool fromWizard) { return sub.PreparaDatiBatch(fromWizard); };
    RegisterCalcDrivers();
    RegisterSolarDriver();
    InstallExport2DMetafile(); // the 2-D print of "/pc"
    services.calcoloPyrx = [](SolarDoc* sub) { return RunBatchCalculation(sub, kSwitchFlueCalc); };
    services.calcoloTarq = [](SolarDoc* sub) { return RunBatchCalculation(sub, kSwitchCascadeCalc); };
    services.calcoloEquation = [](SolarDoc* sub) { return RunBatchCalculation(sub, kSwitchEquationCalc); };
    services.calcoloSolar = [](SolarDoc* sub) { return RunBatchCalculation(sub, kSwitchSolarCalc); };
    services.generaDaConfDraw = GenerateAssemblyUnattended; // "/pc"
    services.riepilogoSolarBatch = SolarCaseMessages; // the driver's lines, then the solar checks
    SetBatchRunner(EseguiBatch);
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
    installBatchRunner(commandLine);
    installReportTexts();
    installModelsAndDrawings();
}
