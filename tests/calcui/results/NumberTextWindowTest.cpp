// The windows' calculation of every discipline reads a number as the unattended runs do: "0x3",
// "3,5" and "3abc" in a value it reads are refused before anything is calculated, in one sentence
// of the program's language naming the value, and the project keeps no result of them.

#include "document/ProjectTestSupport.h"
#include "ProgramContext.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace number_text_window_test
{

// A discipline the windows calculate: its sample and a number its calculation reads.
struct WindowRun {
    const char* name;
    const char* sample;
    const wchar_t* group;
    const wchar_t* key;
};

const WindowRun kRuns[] = {
    {"Flue", "FlueSystemFull.tovra", L"PYRX_CHIMNEY", L"ALTEZZA"},
    {"Solar", "SolarPlantFull.tovra", L"FLEX", L"LENGHT"},
    {"Equation", "EquationPlant.tovra", L"LOAD_RBT", L"tempMandata"},
    {"AirDuct", "AirDuct.tovra", L"TUBAZIONE", L"L_CANALE"},
    {"Simulation", "SimulationRooms.tovra", L"SIM_COMPONENT", L"PARAMETER_C"},
};

struct Case {
    WindowRun run;
    const wchar_t* text;
    const char* textName;
};

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const WindowRun& r : kRuns)
        for (const auto& [text, name] : {std::pair{L"0x3", "Hexadecimal"}, std::pair{L"3,5", "DecimalComma"},
                                         std::pair{L"3abc", "TrailingText"}})
            out.push_back({r, text, name});
    return out;
}

class NumberTextWindow : public projtest::ShippedCatalogueTest, public ::testing::WithParamInterface<Case>
{
};

TEST_P(NumberTextWindow, IsRefusedBeforeTheCalculationInTheProgramsLanguage)
{
    const Case& c = GetParam();
    ASSERT_TRUE(TheCommonDb().LoadLanguage(L"ita"));
    RegisterCalcDrivers();
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(sample(c.run.sample).wstring())) << WideToUtf8(doc.lastError);
    SolarDoc* sub = doc.subProjects[0].get();
    int changed = 0;
    for (SolarObject* item : sub->items)
        if (item && Vars(item->varsDbObj).Get(L"GROUP", L"") == c.run.group) {
            item->varsDbObj.Set(c.run.key, c.text);
            ++changed;
        }
    ASSERT_GT(changed, 0);
    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(*sub, testsupport::ProgramContext(), reason));
    EXPECT_NE(reason.find(std::wstring(L"il valore ") + c.text + L" non è un numero"), std::wstring::npos)
        << WideToUtf8(reason);
    EXPECT_EQ(reason.find(L"input error"), std::wstring::npos) << WideToUtf8(reason);
    EXPECT_TRUE(sub->resultMaps.empty()) << "something was calculated";
}

INSTANTIATE_TEST_SUITE_P(Disciplines, NumberTextWindow, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.run.name) + info.param.textName;
});

} // namespace number_text_window_test
