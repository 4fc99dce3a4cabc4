// The heat-transfer fluid as it is filled: a glycol mixture's figures by its law at the fraction
// (the correlation written apart here), its name with the fraction, and a fraction outside the
// fluid's table refused with the fluid, the key, the value and the range.

#include "catalogue/FluidMixture.h"
#include "core/Globals.h"
#include "core/Strings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The propylene-glycol mixture of the shipped catalogue ("Glicole propilenico 30%"), its curves in K
// against the fraction.
Vars Glycol(const wchar_t* fraction)
{
    Vars v;
    v.Set(L"NAME", L"Glicole propilenico 30%");
    v.Set(L"LIQUID_MIX", L"Glicole propilenico");
    v.Set(L"PERC_GLICO", fraction);
    v.Set(L"T_FREEZ_CUR", L"(0,273.15,0.1,269.85,0.2,266.05,0.3,260.15,0.4,252.15,0.5,239.65,0.6,222.15)");
    v.Set(L"T_BOIL_CUR", L"(0,373.15,0.3,376.15,0.4,377.15,0.5,378.65,0.6,380.15)");
    v.Set(L"DENSITY_CALC", L"1028.5"); // a figure of another source the item may carry
    return v;
}

// The mixture's law at 20 °C: P = A1 + A2 x + A3 tau + A4 x tau + A5 tau^2, tau = 273.15 / 293.15
// (viscosity: P = ln(Pa s); heat capacity in kJ/(kg K)).
double Law(const double a[5], double x)
{
    const double tau = 273.15 / 293.15;
    return a[0] + a[1] * x + a[2] * tau + a[3] * x * tau + a[4] * tau * tau;
}
const double kDensity[5] = {508.4111, -182.4082, 965.7651, 280.29105, -472.2251};
const double kHeat[5] = {4.47642, 0.60863, -0.71497, -1.93855, 0.47873};
const double kConductivity[5] = {1.18886, -1.4911, -0.69682, 1.13633, 0.06735};
const double kLnViscosity[5] = {-1.02798, -10.03298, -19.93497, 14.65802, 14.6205};

class FluidMixtureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_saved = LanguageStrings();
        LanguageStrings().assign(31100, std::wstring());
        LanguageStrings()[31010] = L"%s al %s %%";
        LanguageStrings()[31038] = L"Acqua";
        LanguageStrings()[31013] = L"Legge della miscela a 20 °C, per ogni frazione";
        LanguageStrings()[31014] = L"Valori del fluido nel catalogo";
        LanguageStrings()[31015] = L"Il fluido %s ha una frazione di glicole (PERC_GLICO) del %s %%, fuori dalla "
                                   L"tabella del fluido (da %s a %s %%)";
    }
    void TearDown() override { LanguageStrings() = m_saved; }

  private:
    std::vector<std::wstring> m_saved;
};

struct Fraction {
    const char* name;
    const wchar_t* text;       // PERC_GLICO
    double x;                  // the fraction
    double freezing, boiling;  // K, from the curves by hand
    const wchar_t* filledName; // as the installer reads it
};

void PrintTo(const Fraction& c, std::ostream* os)
{
    *os << c.name;
}

class FluidFractions : public FluidMixtureTest, public ::testing::WithParamInterface<Fraction>
{
};

TEST_P(FluidFractions, TakeTheLawsFiguresAndTheirName)
{
    const Fraction& c = GetParam();
    Vars v = Glycol(c.text);
    std::wstring why;
    ASSERT_TRUE(fluid::ApplyProperties(v, &why)) << WideToUtf8(why);
    EXPECT_NEAR(v.GetFloat(L"DENSITY_CALC", 0), Law(kDensity, c.x), 0.01);
    EXPECT_NEAR(v.GetFloat(L"HEATCAP_CALC", 0), Law(kHeat, c.x) * 1000, 0.1);
    EXPECT_NEAR(v.GetFloat(L"THERCOND_CALC", 0), Law(kConductivity, c.x), 1e-4);
    EXPECT_NEAR(v.GetFloat(L"VISCOSITY_CALC", 0), std::exp(Law(kLnViscosity, c.x)), 1e-7);
    EXPECT_NEAR(v.GetFloat(L"T_FREEZ_CALC", 0), c.freezing, 1e-3);
    EXPECT_NEAR(v.GetFloat(L"T_BOIL_CALC", 0), c.boiling, 1e-3);
    EXPECT_EQ(v.Get(L"FLUID_FILLED", L""), c.filledName);
    EXPECT_EQ(fluid::FilledName(v), c.filledName);
    EXPECT_EQ(v.Get(L"NAME", L""), L"Glicole propilenico 30%"); // the catalogue item stays itself
}

const Fraction kFractions[] = {
    // 30 %: the curves' own points; the law's density 1021.9, not the item's 1028.5.
    {"ItsOwnThirtyPercent", L"0.3", 0.3, 260.15, 376.15, L"Glicole propilenico al 30 %"},
    // 50 %: freezing at -33.5 C, boiling at 105.5 C, the figures of the fluid to fill.
    {"FiftyPercentTyped", L"0.5", 0.5, 239.65, 378.65, L"Glicole propilenico al 50 %"},
    // 45 % between the points: 252.15 + (239.65 - 252.15) / 2 = 245.9, 377.15 + 1.5 / 2 = 377.9.
    {"BetweenTwoPoints", L"0.45", 0.45, 245.9, 377.9, L"Glicole propilenico al 45 %"},
    // The ends of the table are in it. Without glycol the mixture is water, named so (never
    // "glycol at 0 %").
    {"PureWater", L"0", 0.0, 273.15, 373.15, L"Acqua"},
    {"TheTablesLast", L"0.6", 0.6, 222.15, 380.15, L"Glicole propilenico al 60 %"},
};
INSTANTIATE_TEST_SUITE_P(Mixture, FluidFractions, ::testing::ValuesIn(kFractions),
                         [](const auto& info) { return std::string(info.param.name); });

// The 40 % of an item of a set fraction and 40 typed into the 30 % item: one fluid, one set of figures.
TEST_F(FluidMixtureTest, OneFractionOneSetOfFigures)
{
    Vars typed = Glycol(L"0.4");
    Vars picked = Glycol(L"0.4");
    picked.Set(L"NAME", L"Glicole propilenico 40%");
    picked.Set(L"DENSITY_CALC", L"1039");
    picked.Set(L"VISCOSITY_CALC", L"0.0053");
    ASSERT_TRUE(fluid::ApplyProperties(typed));
    ASSERT_TRUE(fluid::ApplyProperties(picked));
    for (const wchar_t* key : {L"DENSITY_CALC", L"VISCOSITY_CALC", L"HEATCAP_CALC", L"THERCOND_CALC", L"T_FREEZ_CALC",
                               L"T_BOIL_CALC", L"FLUID_FILLED"})
        EXPECT_EQ(typed.Get(key, L"a"), picked.Get(key, L"b")) << WideToUtf8(key);
    EXPECT_NEAR(picked.GetFloat(L"DENSITY_CALC", 0), 1029.8, 0.05);
}

// A fraction outside the fluid's table (0 .. 60 %) has no figures: nothing is written, and why names
// the fluid, the key and the value, and the table's range.
TEST_F(FluidMixtureTest, AFractionOutsideTheTableIsRefusedNamingIt)
{
    for (const wchar_t* text : {L"0.7", L"-0.1", L"5"}) {
        SCOPED_TRACE(WideToUtf8(text));
        Vars v = Glycol(text);
        std::wstring why;
        EXPECT_FALSE(fluid::ApplyProperties(v, &why));
        EXPECT_EQ(v.Get(L"DENSITY_CALC", L""), L"1028.5");
        EXPECT_FALSE(v.Contains(L"FLUID_FILLED"));
        EXPECT_NE(why.find(L"Il fluido Glicole propilenico 30% ha una frazione di glicole (PERC_GLICO) del "),
                  std::wstring::npos)
            << WideToUtf8(why);
        EXPECT_NE(why.find(L"(da 0 a 60 %)"), std::wstring::npos) << WideToUtf8(why);
    }
    Vars v = Glycol(L"0.7");
    std::wstring why;
    fluid::ApplyProperties(v, &why);
    EXPECT_NE(why.find(L"del 70 %"), std::wstring::npos) << WideToUtf8(why);
}

// Water is no mixture: its own figures stay, it is named by its name, and its source is the catalogue.
TEST_F(FluidMixtureTest, AFluidOfItsOwnFiguresKeepsThem)
{
    Vars water;
    water.Set(L"NAME", L"Acqua");
    water.Set(L"LIQUID_MIX", L"  ");
    water.Set(L"PERC_GLICO", L"0.9");
    water.Set(L"DENSITY_CALC", L"998.2");
    EXPECT_FALSE(fluid::IsMixture(water));
    EXPECT_TRUE(fluid::ApplyProperties(water));
    EXPECT_EQ(water.Get(L"DENSITY_CALC", L""), L"998.2");
    EXPECT_EQ(water.Get(L"FLUID_FILLED", L""), L"Acqua");
    EXPECT_EQ(fluid::PropertySource(water), L"Valori del fluido nel catalogo");
    EXPECT_EQ(fluid::PropertySource(Glycol(L"0.3")), L"Legge della miscela a 20 °C, per ogni frazione");
}

TEST_F(FluidMixtureTest, PercentTextKeepsTheFractionTyped)
{
    EXPECT_EQ(fluid::PercentText(0.3f), L"30");
    EXPECT_EQ(fluid::PercentText(0.325f), L"32.5");
    EXPECT_EQ(fluid::PercentText(0.0f), L"0");
}

} // namespace
