// The variable section of the solver input, built from hand-made sub-projects: object comment
// lines and Flex numbering, the hot-water, heating and pool blocks, the plant lines of collectors
// without tanks and of exchangers.

#include "solar/SolverInput.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

class SolverInputTest : public ::testing::Test
{
  protected:
    void SetUp() override { sub.inputMaps.resize(1); }
    // A placed item with id, GROUP and entry variables (its case-0 entry holds GROUP and vars).
    SolarObject* item(int id, const std::wstring& group, const Pairs& vars = {})
    {
        objects.push_back(std::make_unique<Object>());
        objects.back()->vars.Set(L"GROUP", group);
        auto* it = new SolarObject;
        it->id = id;
        it->object = objects.back().get();
        sub.items.push_back(it);
        Vars entry;
        entry.Set(L"GROUP", group);
        for (const auto& [n, v] : vars)
            entry.Set(n, v);
        sub.inputMaps[0].Set(id, entry);
        return it;
    }
    std::string text() { return WideToUtf8(ScriviDatiSolver(sub, 0)); }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::vector<std::unique_ptr<Object>> objects; // outlive the sub-project, which does not own them
    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
    testsupport::TempAppFolder folder;
};

TEST_F(SolverInputTest, WithoutObjectsOnlyProjectAndPlantLines)
{
    sub.projectVars.Set(L"statoACS", L"1");
    const std::string project = WideToUtf8(sub.projectVars.ToText());
    ASSERT_TRUE(has(project, "statoACS 1\n"));
    const std::string t = text();
    EXPECT_EQ(t.rfind("//Project vars\n" + project + "plAccN 1\nnSupColl 1\npaFrTauA  \n", 0), 0u) << t;
    EXPECT_EQ(t.back(), '\n');
    // The default collector stands for the collector; it serves nothing.
    EXPECT_TRUE(has(t, "\nsolACS 0 \nsolRIS 0 \n"));
    EXPECT_TRUE(has(t, "\nplAccTset 0 0 0 0 0 0 0 0 0 0 0 0 \nplAccPos 0 \n"));
}

TEST_F(SolverInputTest, FlexObjectsAreNumberedFromTheSecond)
{
    item(1, L"BUILDING", {{L"SOLAR_WIZ_CALC", L"Flex"}, {L"SUP_EDIFICIO", L"250"}});
    item(2, L"BUILDING", {{L"SUP_EDIFICIO", L"100"}});
    item(3, L"BUILDING", {{L"SOLAR_WIZ_CALC", L"Flex"}, {L"SUP_EDIFICIO", L"80"}});
    item(4, L"LOAD_ACS", {{L"SOLAR_WIZ_CALC", L"Flex"}, {L"tempACS", L"328.15"}});
    const std::string t = text();
    EXPECT_TRUE(has(t, "//Group:BUILDING idCalc:  id:1\nmetodoCa 6\nstate NULL\n"));
    EXPECT_TRUE(has(t, "\nedSup 250\n"));
    EXPECT_TRUE(has(t, "//Group:BUILDING idCalc:  id:2\n"));
    EXPECT_TRUE(has(t, "//Group:BUILDING idCalc:1  id:3\n"));
    EXPECT_TRUE(has(t, "\nedSup1 80\n"));
    EXPECT_TRUE(has(t, "//Group:LOAD_ACS idCalc:2  id:4\nplTi2 328.15 328.15"));
    EXPECT_TRUE(has(t, "\nedFabb 0 0 0 0 0 0 0 0 0 0 0 0\n"));
    EXPECT_TRUE(has(t, "\nlatitude 0\n"));
}

TEST_F(SolverInputTest, HotWaterBlock)
{
    item(1, L"LOAD_ACS", {{L"tempACS", L"55"}, {L"tempAfredda", L"15"}, {L"gennaio", L"3100"}, {L"frazioneF", L"60"}});
    const std::string t = text();
    EXPECT_TRUE(has(t, "\nplTi 55 55 55 55 55 55 55 55 55 55 55 55\nplTr 15 15 15 15 15 15 15 15 15 15 15 15\n"
                       "Tcw 15 15 15 15 15 15 15 15 15 15 15 15\nplMi 100 0 0 0 0 0 0 0 0 0 0 0\nacsPerc 60\n"))
        << t;
}

// A hot-water load given by its monthly energies: each month's daily draw is its energy shared
// among that month's own days. A dwelling drawing 200 L a day heated by 40 K (15 to 55 C) needs
// 200 x 4186 x 40 = 33 488 000 J a day, which over the month is 31 x that = 1 038 128 000 J in
// January, 28 x that = 937 664 000 J in February and 30 x that = 1 004 640 000 J in April, or in kWh
// 33 488 000 / 3 600 000 = 9.3022222 kWh a day times the month's days. Every month then draws
// 200 L a day; a month taken as 30 days would draw 200 x 31 / 30 = 206.667 L in January and
// 200 x 28 / 30 = 186.667 L in February.
struct MonthlyEnergies {
    const char* name;
    bool byStandard; // "Calcolo secondo UNI/TS 11300-2" with gennaio_QACS ... in J, else kwhmese1 ... in kWh
};

void PrintTo(const MonthlyEnergies& c, std::ostream* os)
{
    *os << c.name;
}

class HotWaterByMonthlyEnergies : public SolverInputTest, public ::testing::WithParamInterface<MonthlyEnergies>
{
};

TEST_P(HotWaterByMonthlyEnergies, DrawsEachMonthsEnergyOverItsOwnDays)
{
    const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const wchar_t* const months[12] = {L"gennaio", L"febbraio", L"marzo",     L"aprile",  L"maggio",   L"giugno",
                                       L"luglio",  L"agosto",   L"settembre", L"ottobre", L"novembre", L"dicembre"};
    const double joulesADay = 200.0 * 4186 * 40;
    Pairs vars = {{L"tempACS", L"328.15"}, {L"tempAfredda", L"288.15"}};
    if (GetParam().byStandard)
        vars.push_back({L"ACS_RIF", L"Calcolo secondo UNI/TS 11300-2"});
    for (int m = 0; m < 12; ++m) {
        const double month = joulesADay * days[m];
        if (GetParam().byStandard)
            vars.push_back({std::wstring(months[m]) + L"_QACS", std::to_wstring(month)});
        else
            vars.push_back({L"kwhmese" + std::to_wstring(m + 1), std::to_wstring(month / 3.6e6)});
    }
    item(1, L"LOAD_ACS", vars);
    const std::string t = text();
    EXPECT_TRUE(has(t, "\nplMi 200 200 200 200 200 200 200 200 200 200 200 200 \n")) << t;
}

INSTANTIATE_TEST_SUITE_P(Units, HotWaterByMonthlyEnergies,
                         ::testing::Values(MonthlyEnergies{"StandardsEnergiesInJoules", true},
                                           MonthlyEnergies{"EnergiesInKwh", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SolverInputTest, HotWaterByEnergyNeedsATemperatureRise)
{
    item(1, L"LOAD_ACS", {{L"tempACS", L"318.15"}, {L"tempAfredda", L"318.15"}, {L"kwhmese1", L"100"}});
    EXPECT_THROW(text(), SolverInputError);
}

TEST_F(SolverInputTest, HeatingLoadShareOfTheBuilding)
{
    item(1, L"BUILDING", {{L"SUP_EDIFICIO", L"200"}});
    item(2, L"LOAD_RBT", {{L"SUP_RISC", L"50"}, {L"tempMandata", L"308.15"}, {L"LOAD_MONTH", L"(1,1,0)"}});
    const std::string t = text();
    EXPECT_TRUE(has(t, "\nrbtTm 308.15\nrbtTr \nrbtGG 1 1 0\nrbtCop 25.000000\n")) << t;
}

TEST_F(SolverInputTest, PoolBlock)
{
    item(1, L"PISCINA", {{L"area", L"0"}, {L"COPERTURE", L"(0,1,1,0,0,0,0,0,0,1,1,1)"}, {L"tempRic", L"301.15"}});
    const std::string t = text();
    EXPECT_TRUE(has(t, "\npscMq 0.1\npscPm 0.1\npscMc 0.01\n")) << t;
    EXPECT_TRUE(has(t, "\npscCop 0 100 100 0 0 0 0 0 0 100 100 100\n"));
    EXPECT_TRUE(has(t, "\npscTric 301.15 301.15 301.15 301.15 301.15 301.15 301.15 301.15 301.15 301.15 301.15 "
                       "301.15\npscTret 0 0 0 0 0 0 0 0 0 0 0 0\n"));
}

TEST_F(SolverInputTest, CommentOnlyAndEmptyLineGroups)
{
    item(1, L"CIRCUNIT");
    item(2, L"FLEX");
    const std::string t = text();
    EXPECT_TRUE(has(t, "//Group:CIRCUNIT idCalc:  id:1\n//Group:FLEX idCalc:  id:2\n\n")) << t;
}

TEST_F(SolverInputTest, TwoCollectorsWithoutTanks)
{
    item(1, L"SOLARCOLL",
         {{L"COLL_EFF_0", L"0.8"},
          {L"COEFF_A1", L"3.5"},
          {L"TYPE_SOLARCOLL", L"COLL_SOTTOVUOTO"},
          {L"inclinazColl1", L"30"},
          {L"numColl1", L"2"},
          {L"VOL_TANK", L"0.1"}});
    item(2, L"SOLARCOLL", {{L"COLL_EFF_0", L"0.7"}, {L"COEFF_A1", L"3.2"}, {L"PRESSURE_DROP", L"(1,2,3,4,5)"}});
    sub.hasCollectorItems = 1;
    sub.projectVars.Set(L"statoACS", L"1");
    const std::string t = text();
    const size_t plant = t.find("plAccN 2\nnSupColl 2\npaFrTauA 0.8 0.7 \npaFrK1 3.5 3.2 \n");
    ASSERT_NE(plant, std::string::npos) << t;
    EXPECT_TRUE(has(t, "\npaA1 25.0 0.0 \npaA2 0.1 0.0 \n"));
    EXPECT_TRUE(has(t, "\npaCollMDp 0 2 \npaCurPt  1 2 3 4 5 \n"));
    EXPECT_TRUE(has(t, "\nplBeta 30 30 30 30 30 30 30 30 30 30 30 30  0 0 0 0 0 0 0 0 0 0 0 0  \n"));
    EXPECT_TRUE(has(t, "\nsolACS 1 1 \n"));
    EXPECT_TRUE(has(t, "\nplAccM3 0.200000 0.000000 \n"));
    EXPECT_TRUE(has(t, "\nplAccType ACS ACS \n"));
    EXPECT_FALSE(has(t, "\nplAcc "));
}

TEST_F(SolverInputTest, ExchangerCurves)
{
    item(1, L"EXCHANGER", {{L"S_PD", L"(0.1,500,0.2,2000;0.1,800,0.2,3000)"}, {L"S_SUP", L"1.5"}});
    item(2, L"EXCHANGER", {{L"ecxType", L"2"}});
    const std::string t = text();
    EXPECT_TRUE(has(t, "\nexcN 2\necxType 1 2 \n")) << t;
    EXPECT_TRUE(
        has(t, "\nexcCurPtPri 2 0 \nexcMDpSPri 0.1 500 0.2 2000 \nexcCurPSec 2 0 \nexcMDpSSec 0.1 800 0.2 3000 \n"));
}

// The fluid block names the fluid as it is filled: a mixture by its mixture and the fraction its
// figures are of (its catalogue item may name another), and sends the boiling temperature its page
// shows; water without one boils at 373.15 K.
TEST_F(SolverInputTest, FluidBlockNamesTheFluidAsFilled)
{
    std::vector<std::wstring> saved = LanguageStrings();
    LanguageStrings().assign(31100, std::wstring());
    LanguageStrings()[31010] = L"%s al %s %%";
    item(1, L"LIQUID",
         {{L"NAME", L"Glicole propilenico 30%"}, {L"LIQUID_MIX", L"Glicole propilenico"}, {L"PERC_GLICO", L"0.5"},
          {L"DENSITY_CALC", L"1037.7"}, {L"T_FREEZ_CALC", L"239.65"}, {L"T_BOIL_CALC", L"378.65"}});
    item(2, L"LIQUID", {{L"NAME", L"Acqua"}, {L"DENSITY_CALC", L"998.2"}});
    const std::string t = text();
    LanguageStrings() = saved;
    EXPECT_TRUE(has(t, "//Group:LIQUID idCalc:  id:1\nliquidN 1\nliqPerc 1.0\nliqDesc Glicole propilenico al 50 %\n"
                       "liqDensity 1037.7\nliqViscosity \nliqTfreezing 239.65\nliqTboiling 378.65\n"))
        << t;
    EXPECT_FALSE(has(t, "30%")) << t;
    EXPECT_TRUE(has(t, "//Group:LIQUID idCalc:  id:2\nliquidN 1\nliqPerc 1.0\nliqDesc Acqua\nliqDensity 998.2\n"
                       "liqViscosity \nliqTfreezing \nliqTboiling 373.15\n"))
        << t;
}

TEST_F(SolverInputTest, ProjectEntryWithoutNameIsLeftOut)
{
    sub.projectVars.names.push_back(L"");
    sub.projectVars.values.push_back(L"orphan");
    EXPECT_FALSE(has(text(), "orphan"));
}

TEST_F(SolverInputTest, ValuesThatWouldBreakALineAreRefused)
{
    item(1, L"LIQUID", {{L"NAME", L"Water\nnSupColl 3"}});
    EXPECT_THROW(text(), SolverInputError);
}

} // namespace
