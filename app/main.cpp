// Tovra3D: the design program. With arguments it runs unattended (no window is ever created);
// without, it starts the window layer. The window layer is a program of its own beside this one
// (built from this file with TOVRA_WITH_GUI): started without arguments, Tovra3D replaces itself
// with it, so that an unattended run never loads the window libraries.

#include "app/CommandLine.h"
#include "app/TovraApp.h"
#include "assembly/Drawing2D.h"
#include "assembly/generation/FlueAssembly.h"
#include "calc/drivers/DriverFrame.h"
#include "calc/drivers/ResultTexts.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "document/drawing/Export2D.h"
#include "document/model/ModelLoader.h"
#include "document/project/SolarDoc.h"
#include "platform/Platform.h"
#include "reports/batch/BatchRunner.h"
#include "reports/batch/BatchServices.h"
#include "reports/report/CalcReport.h"
#include "solar/SolarBatchChecks.h"
#include "solar/SolarDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef TOVRA_WITH_GUI
#include "app/wire/DesignWiring.h"
#include "app/wire/DialogWiring.h"
#include "ui/frame/InteractiveStart.h"
#endif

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
    services.calcoloPyrx = [](SolarDoc* sub) { return RunBatchCalculation(sub, L"/cc"); };
    services.calcoloTarq = [](SolarDoc* sub) { return RunBatchCalculation(sub, L"/cg"); };
    services.calcoloEquation = [](SolarDoc* sub) { return RunBatchCalculation(sub, L"/ce"); };
    services.calcoloSolar = [](SolarDoc* sub) { return RunBatchCalculation(sub, L"/c "); };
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
    InstallFlueAssembly(); // "/pc" and the quote of a flue design
}

#ifdef TOVRA_WINDOW_PROGRAM
// Started without arguments: the window program beside this one takes the process over. Returns
// only when it cannot; the start then ends as a build without windows does, saying why.
void startWindowProgram(int argc, char** argv)
{
    const std::string exe = platform::ExecutablePath();
    const std::string windows = exe.substr(0, exe.find_last_of('/') + 1) + TOVRA_WINDOW_PROGRAM;
    const std::vector<std::string> args(argv, argv + argc);
    const std::wstring reason = Utf8ToWide(platform::ReplaceProcess(windows, args));
    SetInteractiveStart([reason](bool&) {
        const std::wstring text = L"the window program cannot be started (" + reason +
                                  L"): only unattended runs are available";
        WriteLogText(L"ERROR - " + text);
        std::fprintf(stderr, "Tovra3D: %s\n", WideToUtf8(text).c_str());
        return 1;
    });
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // Without a window layer every message goes to standard error and nothing waits for a user.
    static HeadlessUi headless;
    headless.echoToStderr = true;
    SetUi(&headless);

    // Test hook of the process tests: the files whose names end with this text cannot be written,
    // as on a full disk (see platform::FailWritesOfFilesEndingWith).
    if (const char* failing = std::getenv("TOVRA_TEST_FAIL_WRITES"))
        platform::FailWritesOfFilesEndingWith(failing);

    const std::wstring commandLine = JoinArguments(argc, argv);
#ifdef TOVRA_WINDOW_PROGRAM
    if (ParseCommandLine(commandLine).kind == StartupCommand::Kind::Interactive)
        startWindowProgram(argc, argv);
#endif
    installBatchRunner(commandLine);
    installReportTexts();
    installModelsAndDrawings();
#ifdef TOVRA_WITH_GUI
    // Without arguments the program opens its windows. The other window folders add their windows
    // here, before the start: their commands (FrameCommandRegistry) and their panes (WindowHooks.h).
    WireDesignWindows();
    WireDialogs();
    SetInteractiveStart(RunInteractiveProgram);
#endif
    CTovraApp& app = TheApp();
    const int status = app.InitInstance(commandLine);
    app.ExitInstance();
    CloseLogFile();
    return status;
}
