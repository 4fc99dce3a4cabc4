// The heat-transfer fluids the program ships (samples, new-document models, the solar wizard's
// templates): one fluid and fraction have one set of figures. Every propylene glycol item is the
// catalogue's mixture (its mixture named, its curves), its fraction a fraction within them, and its
// figures those of the mixture's law at 20 degC at that fraction, written apart here with tau =
// 273.15 / 293.15 (the viscosity's polynomial is its logarithm):
//   density, kg/m3:        508.4111 - 182.4082 x + 965.7651 tau + 280.29105 x tau - 472.2251 tau^2
//   heat capacity, J/kgK: (4.47642 + 0.60863 x - 0.71497 tau - 1.93855 x tau + 0.47873 tau^2) x 1000
//   conductivity, W/(m K):  1.18886 - 1.4911 x - 0.69682 tau + 1.13633 x tau + 0.06735 tau^2
//   viscosity, Pa s:    exp(-1.02798 - 10.03298 x - 19.93497 tau + 14.65802 x tau + 14.6205 tau^2)
// At 30 %: 1021.93 kg/m3, 3866.6 J/(kg K), 0.46837 W/(m K), 2.9623e-3 Pa s, as the catalogue's
// "Glicole propilenico 30%" holds them.

#include "document/ProjectTestSupport.h"

#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace
{

using namespace projtest;
namespace fs = std::filesystem;

class ShippedFluids : public ShippedCatalogueTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ShippedFluids, HoldTheMixturesLawAtTheirFraction)
{
    const fs::path copy = work() / fs::path(GetParam()).filename();
    fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / GetParam(), copy);
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(copy.wstring()));
    int fluids = 0;
    for (const auto& sub : doc.subProjects)
        for (SolarObject* item : sub->items) {
            if (!item->object || item->object->vars.GetText(L"GROUP") != L"LIQUID")
                continue;
            ++fluids;
            Vars v = item->varsDbObj;
            SCOPED_TRACE(WideToUtf8(v.Get(L"NAME", L"")));
            EXPECT_EQ(v.Get(L"LIQUID_MIX", L""), L"Glicole propilenico") << "not the catalogue's mixture";
            std::vector<float> freezing, boiling;
            ParseFloatList(v.Get(L"T_FREEZ_CUR", L""), freezing);
            ParseFloatList(v.Get(L"T_BOIL_CUR", L""), boiling);
            EXPECT_GE(freezing.size(), 4u) << "no freezing curve";
            EXPECT_GE(boiling.size(), 4u) << "no boiling curve";
            const double x = v.GetFloat(L"PERC_GLICO", -1), tau = 273.15 / 293.15;
            ASSERT_TRUE(x >= 0 && x <= 0.6) << "PERC_GLICO " << x << " is no fraction within the curves";
            EXPECT_NEAR(v.GetFloat(L"DENSITY_CALC", 0),
                        508.4111 - 182.4082 * x + 965.7651 * tau + 280.29105 * x * tau - 472.2251 * tau * tau, 0.05);
            EXPECT_NEAR(v.GetFloat(L"HEATCAP_CALC", 0),
                        (4.47642 + 0.60863 * x - 0.71497 * tau - 1.93855 * x * tau + 0.47873 * tau * tau) * 1000, 0.5);
            EXPECT_NEAR(v.GetFloat(L"THERCOND_CALC", 0),
                        1.18886 - 1.4911 * x - 0.69682 * tau + 1.13633 * x * tau + 0.06735 * tau * tau, 5e-5);
            const double viscosity =
                std::exp(-1.02798 - 10.03298 * x - 19.93497 * tau + 14.65802 * x * tau + 14.6205 * tau * tau);
            EXPECT_NEAR(v.GetFloat(L"VISCOSITY_CALC", 0), viscosity, 1e-3 * viscosity);
        }
    EXPECT_EQ(fluids, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedFluids,
                         ::testing::Values("Projects/SolarPlantFull.tovra", "Projects/EquationPlant.tovra",
                                           "Data/DocModels/Solare/Impianto solare.tovra",
                                           "Data/DocModels/Impianti/Impianto a equazioni.tovra",
                                           "Templates/Solare_F20_200.tovra", "Templates/Solare_F25_300.tovra",
                                           "Templates/Solare_T30_300.tovra"),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
