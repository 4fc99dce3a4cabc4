// Every document model the new-document dialog offers, calculated as the results window
// calculates it before the designer placed its items: the window's message names the items to
// add, in the program's language, without a path or a group key, as the flue model does.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "calcui/results/model/CalcResultModel.h"
#include "calcui/results/model/CaseNotes.h"
#include "catalogue/CommonDb.h"
#include "core/Globals.h"
#include "core/LanguageText.h"
#include "core/texts/Appliance.h"
#include "core/texts/CalculationCannotStartFormula.h"
#include "core/texts/CalculationCannotStartProject.h"
#include "core/texts/ChimneyBase.h"
#include "core/texts/Chimney_24692.h"
#include "core/texts/MicroPerforatedDuct.h"
#include "core/texts/SolarCollector_31110.h"
#include "core/texts/StorageTank.h"
#include "core/texts/Terminal.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace
{

namespace fs = std::filesystem;

struct NewModel {
    const char* name;
    const char* file;                   // under Data/DocModels
    const wchar_t* language;            // the program's language
    std::function<std::wstring()> said; // what the window says, from the language's texts
};

void PrintTo(const NewModel& m, std::ostream* os)
{
    *os << m.name;
}

class NewModels : public projtest::ShippedCatalogueTest, public ::testing::WithParamInterface<NewModel>
{
  protected:
    void SetUp() override
    {
        ShippedCatalogueTest::SetUp();
        m_language = LanguageCode();
        RegisterCalcDrivers();
    }
    void TearDown() override
    {
        LanguageCode() = m_language;
        TheCommonDb().LoadLanguage(L"ita");
        ShippedCatalogueTest::TearDown();
    }

  private:
    std::wstring m_language;
};

std::wstring Lacks(std::initializer_list<int> items)
{
    std::wstring names;
    for (int id : items)
        names += (names.empty() ? L"" : L", ") + GetLanguageString(id);
    return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartProject), {names});
}

TEST_P(NewModels, CalculatedBeforeItsItemsArePlacedNamesWhatToAdd)
{
    const NewModel& m = GetParam();
    LanguageCode() = m.language;
    ASSERT_TRUE(TheCommonDb().LoadLanguage(m.language));
    const fs::path copy = work() / "New.tovra";
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Data/DocModels" / m.file, copy, fs::copy_options::overwrite_existing);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring())) << WideToUtf8(doc.lastError);
    SolarDoc& sub = *doc.subProjects[0];
    const Vars before(sub.projectVars);

    std::wstring reason;
    EXPECT_FALSE(results::RunCalculationForResults(sub, testsupport::ProgramContext(), reason));
    // Nothing calculated, nothing written into the project.
    EXPECT_TRUE(sub.resultMaps.empty());
    EXPECT_EQ(sub.projectVars.ToText(), before.ToText());
    const std::wstring shown = results::FailureReason(sub, reason, results::LastCalculationRefusal(sub));
    EXPECT_EQ(shown, m.said());
    for (const wchar_t* key : {L"/", L"SOLARCOLL", L"TUBAZIONE", L"SIM_COMPONENT", L"Errore nel pre-caricamento"})
        EXPECT_EQ(shown.find(key), std::wstring::npos) << WideToUtf8(key) << " in " << WideToUtf8(shown);
}

const NewModel kNewModels[] = {
    {"Flue", "Camini/Impianto fumario.tovra", L"ITA",
     [] {
         return Lacks({txt::Appliance, txt::Chimney_24692, txt::ChimneyBase, txt::Terminal});
     }},
    // The hybrid plant of the model has its building, loads, fluid, heater and heat pump: the
    // designer adds the solar collectors and the store.
    {"EquationPlant", "Impianti/Impianto a equazioni.tovra", L"ITA",
     [] {
         return Lacks({txt::SolarCollector_31110, txt::StorageTank});
     }},
    {"EquationPlantInEnglish", "Impianti/Impianto a equazioni.tovra", L"ENG",
     [] {
         return Lacks({txt::SolarCollector_31110, txt::StorageTank});
     }},
    // The room and its two units are there: the duct is the designer's.
    {"AirDuct", "Diffusione aria/Canale microforato.tovra", L"ITA", [] { return Lacks({txt::MicroPerforatedDuct}); }},
    // One room of two: the project's mean temperature uses the second room's.
    {"Simulation", "Simulazioni/Simulazione di locali.tovra", L"ITA",
     [] {
         return FormatLanguageText(GetLanguageString(txt::CalculationCannotStartFormula),
                                   {L"Tmedia", L"T_2", 2, L"Locale riscaldato"});
     }},
};

INSTANTIATE_TEST_SUITE_P(DocModels, NewModels, ::testing::ValuesIn(kNewModels),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
