// The program's parts as main() assembles them: every slot a lower folder calls through is filled
// for the modes that need it, and left empty where no driver runs by design. A part dropped from
// the assembly shows here by name, not as an unattended run failing in the field.

#include "app/ProgramParts.h"
#include "calc/drivers/DriverFrame.h"
#include "core/Globals.h"
#include "document/project/Hooks.h"
#include "reports/batch/BatchServices.h"
#include "reports/report/CalcReport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(ProgramParts, FillEverySlotTheModesNeed)
{
    InstallProgramParts(L"Tovra3D /cc Projects/FlueSystem.tovra");

    const BatchServices& services = TheBatchServices();
    EXPECT_EQ(services.commandLine, L"Tovra3D /cc Projects/FlueSystem.tovra");
    const std::vector<std::pair<const char*, bool>> batch = {
        {"prepare", static_cast<bool>(services.prepare)},
        {"calcoloSolar (\"/c \")", static_cast<bool>(services.calcoloSolar)},
        {"calcoloTarq (\"/cg\")", static_cast<bool>(services.calcoloTarq)},
        {"calcoloEquation (\"/ce\")", static_cast<bool>(services.calcoloEquation)},
        {"calcoloPyrx (\"/cc\")", static_cast<bool>(services.calcoloPyrx)},
        {"generaDaConfDraw (\"/pc\")", static_cast<bool>(services.generaDaConfDraw)},
        {"riepilogoSolarBatch", static_cast<bool>(services.riepilogoSolarBatch)},
    };
    for (const auto& [name, filled] : batch)
        EXPECT_TRUE(filled) << "the batch service " << name << " is empty";

    // The results window's driver per module: flue systems (both kinds), air ducts, simulations and
    // solar plants calculate there; cascades and solar pre-sizing do not (their sub-projects end
    // with "no results"), so their slots stay empty.
    const std::vector<std::pair<int, bool>> modules = {
        {MODULE_PYRX, true},  {MODULE_ZINDO, true}, {MODULE_VELTAR, true}, {MODULE_SIM, true},
        {MODULE_SOLAR, true}, {MODULE_TARQ, false}, {MODULE_SOLAR_V, false},
    };
    for (const auto& [bit, filled] : modules)
        EXPECT_EQ(CalcDriverHook(bit) != nullptr, filled) << "module bit " << bit;
    EXPECT_NE(TypeDriverHook(L"equation"), nullptr) << "the equation plant's driver";

    EXPECT_NE(DocumentModelLoader(), nullptr) << "the catalogue items' models";
    EXPECT_NE(Export2DMetafileHook(), nullptr) << "the 2-D drawing of \"/pc\" and the reports";
    EXPECT_NE(FlueAssemblyHook(), nullptr) << "the flue assembly of \"/pc\" and the flue quote";
    EXPECT_NE(CalcReportTextHooks().flueVerdicts, nullptr) << "the flue report's verdict texts";
    EXPECT_NE(CalcReportTextHooks().errorWarningTables, nullptr) << "the report's error and warning tables";
}
