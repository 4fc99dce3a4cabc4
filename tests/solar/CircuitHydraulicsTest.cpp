// The hydraulic stage of a solar plant on a small catalogue, worked out by hand: a pipe left to the
// calculation is tried with the catalogue pipes until it loses at most 500 Pa/m, the circulation
// unit whose pump covers the circuit's drop at its flow is chosen, and the fluid gets its filling
// and final pressures, its boiling temperature under the safety valve and the expansion vessel.

#include "document/ProjectTestSupport.h"

#include "calc/drivers/DriverFrame.h"
#include "solar/CircuitHydraulics.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using VarList = std::vector<std::pair<std::wstring, std::wstring>>;
using projtest::SmallCatalogueTest;

const wchar_t kAuto[] = L"Automatico";

// Density of a propylene glycol mixture of fraction g at tau = 273.15/T (the correlation of the
// plant's fluid data), and the expansion from 10 °C to T.
double rho(double g, double tau)
{
    return 508.4111 - 182.4082 * g + (965.7651 + 280.2910 * g) * tau - 472.2251 * tau * tau;
}
double expansion(double g, double T)
{
    return rho(g, 273.15 / 283.15) / rho(g, 273.15 / T) - 1;
}

class Hydraulics : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        LanguageStrings()[880] = kAuto;
        // Catalogue: two pipes and two circulation units of one maker, in this order.
        for (const auto& [name, d] : {std::pair{L"Pipe DN16", L"0.016"}, std::pair{L"Pipe DN20", L"0.02"}})
            AddItem({{L"NAME", name},
                     {L"MANUFACTURER", L"Maker"},
                     {L"GROUP", L"FLEX"},
                     {L"SERIE", L"INOX"},
                     {L"INT_DIAMETER", d},
                     {L"RUG", L"0.00015"}});
        AddItem({{L"NAME", L"Unit small"},
                 {L"MANUFACTURER", L"Maker"},
                 {L"GROUP", L"CIRCUNIT"},
                 {L"PRESS_MAX", L"600000"},
                 {L"P_Q", L"(0,20000,0.2,0)"},
                 {L"QMAX", L"0.2"},
                 {L"MARCA", L"Maker"}});
        AddItem({{L"NAME", L"Unit big"},
                 {L"MANUFACTURER", L"Maker"},
                 {L"GROUP", L"CIRCUNIT"},
                 {L"PRESS_MAX", L"600000"},
                 {L"P_Q", L"(0,60000,0.2,5000)"},
                 {L"QMAX", L"0.2"},
                 {L"MARCA", L"Maker"}});

        item(1, L"Panel", L"",
             {{L"GROUP", L"SOLARCOLL"},
              {L"PRESSURE_DROP", L"(0.05,1000,0.1,4000)"},
              {L"FLOWRATE_M2", L"0.02"},
              {L"AREA_ABSOR", L"2"},
              {L"maxPanel", L"2"},
              {L"numColl1", L"2"},
              {L"TIP_FLOW", L"SERIES"},
              {L"FLUID_CONTENT", L"0.0013"}});
        item(3, L"Store", L"", {{L"GROUP", L"TANK"}, {L"S_PD", L"(0.1,800,0.2,3200)"}, {L"S_CONTENT", L"(0.0101)"}});
        item(6, L"Glycol 30", L"",
             {{L"GROUP", L"LIQUID"},
              {L"DENSITY_CALC", L"1030"},
              {L"VISCOSITY_CALC", L"0.0035"},
              {L"PERC_GLICO", L"0.3"},
              {L"T_BOIL", L"376.15"}});
        item(7, kAuto, QueryByGroup(L"CIRCUNIT"), {{L"GROUP", L"CIRCUNIT"}});
        item(10, kAuto, QueryByGroup(L"FLEX"),
             {{L"GROUP", L"FLEX"}, {L"SERIE_WEB", L"INOX"}, {L"LENGHT", L"20"}, {L"HEIGHT", L"8"}});
        project().Set(L"mArrY", L"0.15");
        sub.projectVars.Set(L"circuit1", L"(1,7,10,3)");
        sub.projectVars.Set(L"liquid1", L"6");
    }

    // A placed item and its entry in the case's results.
    void item(int id, const std::wstring& name, const std::wstring& query, const VarList& vars)
    {
        auto* it = new SolarObject();
        it->id = id;
        it->query = query;
        it->varsDbObj.Set(L"NAME", name);
        it->varsDbObj.Set(L"MANUFACTURER", L"Maker");
        sub.items.push_back(it);
        if (sub.resultMaps.empty())
            SizeCaseArrays(sub, 1);
        Vars v;
        v.Set(L"objectID", std::to_wstring(id));
        v.Set(L"NAME", name);
        v.Set(L"MANUFACTURER", L"Maker");
        for (const auto& [n, value] : vars)
            v.Set(n, value);
        sub.resultMaps[0].Set(id, v);
    }
    Vars& entry(int id)
    {
        if (!sub.resultMaps[0].Find(id))
            sub.resultMaps[0].Set(id, Vars());
        return *sub.resultMaps[0].Find(id);
    }
    Vars& project() { return entry(0); }
    float value(int id, const wchar_t* name) { return entry(id).GetFloat(name, std::nanf("")); }
    std::vector<std::wstring> run()
    {
        std::vector<std::vector<std::wstring>> errors;
        EXPECT_TRUE(CalcSolarHydraulics(TheCommonDb(), sub, errors));
        return errors.empty() ? std::vector<std::wstring>{} : errors[0];
    }

    SolarDoc sub{nullptr, L"solar", L"", L"", L""};
};

// Circuit flow M = 0.15 kg/s of a 30 % glycol (1030 kg/m3, 0.0035 Pa s) through 20 m of pipe.
TEST_F(Hydraulics, PipeUnitPressuresAndVesselByHand)
{
    EXPECT_TRUE(run().empty());
    // Pipe DN16 first: v = 0.15/(pi/4·0.016²)/1030 = 0.7243 m/s, Re = 3410, Colebrook f = 0.0501,
    // 16905 Pa over 20 m = 845 Pa/m > 500: rejected. Pipe DN20: v = 0.46356 m/s, Re = 2728.4
    // (laminar), f = 64/Re = 0.023457, dp = f·20/0.02·1030/2·v² = 2595.9 Pa (130 Pa/m): accepted.
    Vars& pipe = entry(10);
    EXPECT_EQ(pipe.Get(L"INT_DIAMETER", L""), L"0.02");
    const double A = 3.14159265358979 / 4 * 0.02 * 0.02, v = 0.15 / A / 1030, Re = 0.02 * 1030 * v / 0.0035;
    const double pipeDrop = 64 / Re * 20 / 0.02 * 1030 / 2 * v * v;
    EXPECT_NEAR(pipeDrop, 2595.9, 0.1);
    EXPECT_NEAR(value(10, L"dPArrPipe"), pipeDrop, 1e-3 * pipeDrop);
    EXPECT_FLOAT_EQ(value(10, L"TOT_LENGHT"), 20);

    // Collector: 2 panels in series at Q = 0.02·2·2 = 0.08: 2·0.08²·4000/0.1² = 5120 Pa.
    // Store: first row at Q = M = 0.15: 0.15²·3200/0.2² = 1800 Pa.
    // Circuit: 2595.9 + 5120 + 1800 = 9515.9 Pa.
    const double total = pipeDrop + 5120 + 1800;
    // Unit small: head at 0.15 = 20000 - 20000·0.15/0.2 = 5000 < 9515.9; Unit big: head at 0.15 =
    // 60000 - 55000·0.15/0.2 = 18750 >= 9515.9, reserve 18750 - 9515.9 = 9234.1 Pa.
    Vars& unit = entry(7);
    EXPECT_EQ(unit.Get(L"NAME", L""), L"Unit big");
    EXPECT_NEAR(unit.GetFloat(L"dPArrTOT", 0), total, 1e-3 * total);
    EXPECT_NEAR(unit.GetFloat(L"dPArrRES", 0), 18750 - total, 1e-3 * total);
    EXPECT_EQ(entry(1).Get(L"CIRCUNIT_NAME", L""), L"Unit big");

    // Volumes (m3): pipe 20·pi/4·0.02² = 0.0062832, collectors 2·0.0013 = 0.0026, store 0.0101;
    // Vc = 0.0026 + 0.0062832 + 0.0101 = 0.0189832.
    const double Vp = 20 * A, Vs = 0.0026, Vc = Vs + Vp + 0.0101;
    Vars& fluid = entry(6);
    EXPECT_NEAR(fluid.GetFloat(L"FLUID_CONTENT_PIPE", 0), Vp, 1e-7);
    EXPECT_NEAR(fluid.GetFloat(L"FLUID_CONTENT_SC", 0), Vs, 1e-7);
    EXPECT_NEAR(fluid.GetFloat(L"FLUID_CONTENT_CIRC", 0), Vc, 1e-7);
    // Filling P0 = 8 m·9.80665·1030 + 50000 = 130806.8 Pa; safety valve Ps = 600000 Pa (the unit's
    // PRESS_MAX), final Pf = 0.9·Ps = 540000 Pa.
    EXPECT_NEAR(fluid.GetFloat(L"P_INITIAL", 0), 130806.8, 0.5); // written with 6 digits
    EXPECT_NEAR(fluid.GetFloat(L"P_SAFETYVALVE", 0), 600000, 0.5);
    EXPECT_NEAR(fluid.GetFloat(L"P_FINAL", 0), 540000, 0.5);
    // Boiling at the valve: (376.15 - 273.15)·(600000/100000 + 1)^0.25 + 273.15 = 440.687 K.
    const double Tbc = 103 * std::pow(7.0, 0.25) + 273.15;
    EXPECT_NEAR(Tbc, 440.687, 1e-3);
    EXPECT_NEAR(fluid.GetFloat(L"T_BOIL_CALC", 0), Tbc, 1e-3);
    // Expansion e = rho(0.3, 273.15/283.15)/rho(0.3, 273.15/440.687) - 1 = 0.11269.
    const double e = expansion(0.3, Tbc);
    EXPECT_NEAR(e, 0.11269, 1e-5);
    EXPECT_NEAR(fluid.GetFloat(L"COEFF_EXP", 0), e, 1e-5);
    // Vessel = (1.1·0.0026 + 0.11269·0.0189832 + 0.1·0.0062832) / (1 - 230806.8/640000)
    //        = 0.0056273 / 0.63936 = 0.0088017 m3.
    const double vessel = (1.1 * Vs + e * Vc + 0.1 * Vp) / (1 - (130806.8 + 100000) / (540000 + 100000));
    EXPECT_NEAR(vessel, 0.0088017, 1e-6);
    EXPECT_NEAR(fluid.GetFloat(L"VOL_EXPPOT", 0), vessel, 1e-6);
    EXPECT_NEAR(fluid.GetFloat(L"FLUID_CONTENT", 0), 0.5 * vessel + Vc, 1e-6);
    EXPECT_NEAR(fluid.GetFloat(L"FLUID_CONTENT_PERC", 0), 0.3 * (0.5 * vessel + Vc), 1e-6);
}

// Pressures given on the plant's pipe, the static height and the collector coefficient: each row
// gives the filling and final pressures (Pa) and the vessel from the same formula as above.
struct PressureCase {
    const char* name;
    VarList pipe;      // changes to pipe 10
    VarList collector; // changes to the collector
    double P0, Ps, Pf; // expected pressures
    double collShare;  // collector coefficient expected
    const wchar_t* error;
};

class VesselPressures : public Hydraulics, public ::testing::WithParamInterface<PressureCase>
{
};

TEST_P(VesselPressures, FromTheInputOrCalculated)
{
    const PressureCase& c = GetParam();
    for (const auto& [n, v] : c.pipe)
        entry(10).Set(n, v);
    for (const auto& [n, v] : c.collector)
        entry(1).Set(n, v);
    const std::vector<std::wstring> errors = run();
    Vars& fluid = entry(6);
    EXPECT_NEAR(fluid.GetFloat(L"P_INITIAL", 0), c.P0, 0.5);
    EXPECT_NEAR(fluid.GetFloat(L"P_SAFETYVALVE", 0), c.Ps, 0.5);
    EXPECT_NEAR(fluid.GetFloat(L"P_FINAL", 0), c.Pf, 0.5);
    const double Tbc = 103 * std::pow(c.Ps / 100000 + 1, 0.25) + 273.15;
    EXPECT_NEAR(fluid.GetFloat(L"T_BOIL_CALC", 0), Tbc, 1e-3);
    if (c.error) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.error), std::wstring::npos) << WideToUtf8(errors[0]);
        EXPECT_EQ(fluid.GetFloat(L"VOL_EXPPOT", -1), 0);
        return;
    }
    EXPECT_TRUE(errors.empty());
    const double Vp = 20 * 3.14159265358979 / 4 * 0.02 * 0.02, Vs = 0.0026, Vc = Vs + Vp + 0.0101;
    const double vessel =
        (c.collShare * Vs + expansion(0.3, Tbc) * Vc + 0.1 * Vp) / (1 - (c.P0 + 100000) / (c.Pf + 100000));
    EXPECT_NEAR(fluid.GetFloat(L"VOL_EXPPOT", 0), vessel, 1e-6);
}

const PressureCase kPressures[] = {
    // 1.5 and 4.5 bar given: P0 = 150000, Pf = 450000, Ps = 4.5/0.9 bar = 500000.
    {"Given", {{L"P_INITIAL_INPUT", L"1.5"}, {L"P_FINAL_INPUT", L"4.5"}}, {}, 150000, 500000, 450000, 1.1, nullptr},
    // A final pressure not above the initial one: both calculated (as in the hand-worked case).
    {"FinalNotAboveInitial",
     {{L"P_INITIAL_INPUT", L"3"}, {L"P_FINAL_INPUT", L"3"}},
     {},
     130806.8,
     600000,
     540000,
     1.1,
     nullptr},
    // Only the final pressure given: the filling pressure is calculated.
    {"OnlyFinal", {{L"P_FINAL_INPUT", L"4.5"}}, {}, 130806.8, 500000, 450000, 1.1, nullptr},
    // No collector share of the expansion with COEFF_COLL "0"; a negative one counts 1.1.
    {"CollectorCoefficientZero", {}, {{L"COEFF_COLL", L"0"}}, 130806.8, 600000, 540000, 0, nullptr},
    {"CollectorCoefficientNegative", {}, {{L"COEFF_COLL", L"-2"}}, 130806.8, 600000, 540000, 1.1, nullptr},
    // 60 m of static height: P0 = 60·9.80665·1030 + 50000 = 656051 Pa above Pf 540000: no vessel
    // can be sized, an error instead of a negative volume.
    {"TallPlant", {{L"HEIGHT", L"60"}, {L"LENGHT", L"20"}}, {}, 656051, 600000, 540000, 1.1, L"not above the filling"},
};
INSTANTIATE_TEST_SUITE_P(Hydraulics, VesselPressures, ::testing::ValuesIn(kPressures),
                         [](const auto& info) { return std::string(info.param.name); });

// No unit covers the flow: the reserved name, no reserve, a blank brand; the circuit is not worked
// out, an error of its case naming the circuit. A plant optimised without a unit of its own keeps
// that to a warning of the checks.
TEST_F(Hydraulics, NoUnitCoversTheFlow)
{
    project().Set(L"mArrY", L"0.25"); // above both units' QMAX of 0.2
    run();
    Vars& unit = entry(7);
    EXPECT_EQ(unit.Get(L"NAME", L""), kAuto);
    EXPECT_EQ(unit.GetFloat(L"dPArrRES", -1), 0);
    EXPECT_EQ(unit.Get(L"MARCA", L""), L" ");
    EXPECT_EQ(entry(1).Get(L"CIRCUNIT_NAME", L""), kAuto);
}

// The pipes pass, but the collectors lose more than any unit's pump gives at the flow (ten times
// the sample's curve: the circuit loses over 50 kPa at 0.15 kg/s, where the big unit's pump gives
// 60000 - 55000 / 0.2 x 0.15 = 18750 Pa): the circuit is
// not worked out, an error of its case naming the circuit. A plant optimised without a unit of
// its own keeps that to a warning of the checks.
TEST_F(Hydraulics, NoUnitPumpsTheCircuitIsACaseError)
{
    if (LanguageStrings().size() <= 1544)
        LanguageStrings().resize(1545);
    LanguageStrings()[1544] = L"No circulation unit suits the circuit";
    entry(1).Set(L"PRESSURE_DROP", L"(0.05,10000,0.1,40000)");
    const std::vector<std::wstring> errors = run();
    EXPECT_EQ(entry(7).Get(L"NAME", L""), kAuto);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(L"No circulation unit suits the circuit ((1,7,10,3): 0.1500 kg/s", 0), 0u)
        << WideToUtf8(errors[0]);

    entry(7).Set(L"bOptimizeFound", L"1");
    EXPECT_TRUE(run().empty());
}

// The pipes run out with the circuit still above the limits: the circuit is not accepted.
TEST_F(Hydraulics, CircuitAboveTheLimitsWithEveryPipeIsNotAccepted)
{
    project().Set(L"mArrY", L"0.22"); // DN20: v = 0.680 m/s, Re 4002, Colebrook f 0.0469, 559 Pa/m
    const std::vector<std::wstring> errors = run();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"(1,7,10,3) is not accepted"), std::wstring::npos) << WideToUtf8(errors[0]);
    EXPECT_NE(errors[0].find(L"Pa/m"), std::wstring::npos);
}

// A pipe left to the calculation whose query gives no catalogue pipe: a case error, not a crash.
TEST_F(Hydraulics, NoCataloguePipeIsACaseError)
{
    entry(10).Set(L"SERIE_WEB", L"NOSUCH");
    const std::vector<std::wstring> errors = run();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(L"no catalogue pipe"), std::wstring::npos) << WideToUtf8(errors[0]);
}

// Two circuits: the unit's total is the larger circuit's drop, and each circuit uses its own unit
// and collector (nothing carries over).
TEST_F(Hydraulics, SecondCircuitWithoutUnitLeavesTheFirstUnitAlone)
{
    item(11, L"Pipe b", L"", {{L"GROUP", L"FLEX"}, {L"INT_DIAMETER", L"0.02"}, {L"LENGHT", L"2"}});
    sub.projectVars.Set(L"circuit2", L"(3,11)");
    const std::vector<std::wstring> errors = run();
    // The second circuit has no collector and no unit: its drop is not computed, named.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(L"(3,11) has no collector"), std::wstring::npos) << WideToUtf8(errors[0]);
    EXPECT_EQ(entry(7).Get(L"NAME", L""), L"Unit big");
    EXPECT_GT(entry(7).GetFloat(L"dPArrRES", 0), 9000);
}

// No circuit at all: the fluid step still runs, with the calculated pressures and no volumes.
TEST_F(Hydraulics, WithoutCircuitsTheFluidStepStillRuns)
{
    sub.projectVars.Remove(L"circuit1");
    EXPECT_TRUE(run().empty());
    EXPECT_TRUE(sub.projectVars.Contains(L"circuit1"));
    EXPECT_EQ(value(6, L"FLUID_CONTENT_CIRC"), 0);
    EXPECT_EQ(value(6, L"VOL_EXPPOT"), 0);
    // Without a unit there is no safety valve: boiling at 376.15 K at atmospheric pressure.
    EXPECT_NEAR(value(6, L"T_BOIL_CALC"), 376.15, 1e-3);
}

} // namespace
