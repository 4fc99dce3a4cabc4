// The fuel formula and the species property data: the shipped fuels and the reading rules.

#include "solver/inputs/FuelInput.h"

#include "core/Strings.h"
#include "core/Xml.h"
#include "solver/LogCapture.h"
#include "solver/api/VarsAccess.h"
#include "solver/api/XmlRead.h"
#include "solver/physics/GasProperties.h"

#include <cmath>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace fuel_input_test {

namespace
{

using namespace dravix;
using solvertest::CountLinesStartingWith;
using solvertest::HasLine;

// The variables of the fuel of fuels.xml whose key attribute is key (empty when missing).
Vars shippedFuel(const std::wstring& key)
{
    Vars v;
    XmlTree tree;
    if (!tree.Load(Utf8ToWide(solvertest::FixturePath("fuels.xml"))))
        return v;
    for (const XmlNode* fuel = xml::FirstChildElement(tree.root); fuel; fuel = xml::NextElement(fuel)) {
        std::wstring k;
        if (xml::ReadAttribute(fuel, L"key", k) && k == key)
            vars::ReadXml(v, xml::FindChild(fuel, L"varsDbObj"), L"");
    }
    tree.Free();
    return v;
}

float series(const PropertyCoefficients& set, float t)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += set.a[i] * std::pow(double(t), double(set.b[i]));
    return static_cast<float>(sum);
}

struct ShippedRow {
    const char* name;
    const wchar_t* key;
    int state;
    float x;
    float y;
    int components;
    float molarMass; // 0: not checked (a mass analysis)
};

class ShippedFuel : public ::testing::TestWithParam<ShippedRow>
{
};

TEST_P(ShippedFuel, ReadsCompletelyWithItsFormula)
{
    solvertest::LogCapture log;
    const ShippedRow& row = GetParam();
    Vars fuel = shippedFuel(row.key);
    ASSERT_FALSE(fuel.IsEmpty());
    FuelRecord record;
    std::array<SpeciesRecord, kSpeciesCount> species{};
    float x = -1.0f, y = -1.0f;
    ASSERT_EQ(GetCxHy(fuel, x, y, record, species, L"(AllocSolver) : pVarsComb"), 1);
    EXPECT_NEAR(x, row.x, 1e-5);
    EXPECT_NEAR(y, row.y, 1e-5);
    EXPECT_NEAR(record.x, row.x, 1e-5);
    EXPECT_EQ(record.state, row.state);
    EXPECT_EQ(record.componentCount, row.components);
    if (row.molarMass > 0.0f) {
        EXPECT_NEAR(record.molarMass, row.molarMass, 1e-4);
    }
    EXPECT_GT(record.lowerHeatingValue, 10.0f); // MJ/kg
    EXPECT_GT(record.higherHeatingValue, record.lowerHeatingValue);
    EXPECT_NEAR(record.elementMasses[6], 35.0f, 1e-6);
    EXPECT_EQ(species[kSpeciesH2O].alias, "H2O");
    EXPECT_EQ(species[kSpeciesN2].name, "Azoto");
    EXPECT_NEAR(species[kSpeciesCO2].molarMass, 44.0095f, 1e-4);
    // Complete data: nothing to warn about.
    EXPECT_TRUE(log.lines().empty());
}

const ShippedRow kShipped[] = {
    {"NaturalGasIsMethane", L"G20", 3, 1.0f, 4.0f, 1, 16.04246f},
    {"LpgIsPropane", L"G31", 3, 3.0f, 8.0f, 1, 44.09562f},
    {"HeatingOilCarriesItsCarbonMassFraction", L"HEL", 2, 0.86f, 0.268f, 5, 0.0f},
    {"WoodPelletsWithMoistureAndAsh", L"PELLET", 1, 0.457f, 0.27f, 7, 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Fuels, ShippedFuel, ::testing::ValuesIn(kShipped),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped methane (G20) as the library reads a fuel.
class ShippedMethane : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vars fuel = shippedFuel(L"G20");
        ASSERT_EQ(GetCxHy(fuel, x, y, record, species, L"c"), 1);
    }
    solvertest::LogCapture log;
    FuelRecord record;
    std::array<SpeciesRecord, kSpeciesCount> species{};
    float x = 0, y = 0;
};

TEST_F(ShippedMethane, ReachesAtMost11_74PercentDryCO2)
{
    EXPECT_NEAR(DryCO2(x, y, 0.0f), 11.74f, 0.01f);
}

// Reference values of ideal-gas properties at low pressure: c_p from the JANAF thermochemical
// tables (Chase 1998, as tabulated in the NIST Chemistry WebBook); viscosity and thermal
// conductivity of N2, O2 and CO2 from the NIST Chemistry WebBook fluid tables (0.1 MPa), of water
// vapour from the dilute-gas terms of the IAPWS formulations (viscosity 2008, conductivity 2011).
struct PropertyRow {
    const char* name;
    int species;
    int set;
    float t;
    float value;
    float relative;
};

class SpeciesProperty : public ShippedMethane, public ::testing::WithParamInterface<PropertyRow>
{
};

TEST_P(SpeciesProperty, ReproducesThePrintedValue)
{
    const PropertyRow& row = GetParam();
    const float value = series(species[row.species].sets[row.set], row.t);
    EXPECT_NEAR(value / row.value, 1.0f, row.relative) << value;
}

const PropertyRow kProperties[] = {
    {"N2_cp_300K", kSpeciesN2, kSetSpecificHeat, 300.0f, 29.125f, 0.007f},
    {"N2_cp_1000K", kSpeciesN2, kSetSpecificHeat, 1000.0f, 32.697f, 0.007f},
    {"N2_cp_2000K", kSpeciesN2, kSetSpecificHeat, 2000.0f, 36.011f, 0.007f},
    {"O2_cp_300K", kSpeciesO2, kSetSpecificHeat, 300.0f, 29.387f, 0.007f},
    {"O2_cp_1000K", kSpeciesO2, kSetSpecificHeat, 1000.0f, 34.870f, 0.007f},
    {"CO2_cp_300K", kSpeciesCO2, kSetSpecificHeat, 300.0f, 37.221f, 0.007f},
    {"CO2_cp_1000K", kSpeciesCO2, kSetSpecificHeat, 1000.0f, 54.308f, 0.007f},
    {"H2O_cp_500K", kSpeciesH2O, kSetSpecificHeat, 500.0f, 35.226f, 0.007f},
    {"H2O_cp_1500K", kSpeciesH2O, kSetSpecificHeat, 1500.0f, 47.073f, 0.007f},
    {"N2_mu_300K", kSpeciesN2, kSetViscosity, 300.0f, 17.89e-6f, 0.02f},
    {"O2_mu_300K", kSpeciesO2, kSetViscosity, 300.0f, 20.65e-6f, 0.02f},
    {"CO2_mu_300K", kSpeciesCO2, kSetViscosity, 300.0f, 15.02e-6f, 0.02f},
    {"H2O_mu_500K", kSpeciesH2O, kSetViscosity, 500.0f, 17.3e-6f, 0.03f},
    {"N2_lambda_300K", kSpeciesN2, kSetThermalConductivity, 300.0f, 0.02597f, 0.02f},
    {"O2_lambda_300K", kSpeciesO2, kSetThermalConductivity, 300.0f, 0.02646f, 0.02f},
    {"CO2_lambda_300K", kSpeciesCO2, kSetThermalConductivity, 300.0f, 0.01677f, 0.03f},
    {"H2O_lambda_500K", kSpeciesH2O, kSetThermalConductivity, 500.0f, 0.03578f, 0.03f},
};

INSTANTIATE_TEST_SUITE_P(Reference, SpeciesProperty, ::testing::ValuesIn(kProperties),
                         [](const auto& info) { return std::string(info.param.name); });

// A minimal fuel: the given FRACTION and CH4 / C2H6 components, species with one property each.
Vars minimalFuel(const std::wstring& fraction)
{
    Vars v;
    auto set = [&v](const std::wstring& n, const std::wstring& value) { vars::Set(v, n, value); };
    set(L"FRACTION", fraction);
    for (const wchar_t* n : {L"ID", L"NAME", L"DHC", L"PCI", L"PCS", L"IWI", L"IWS", L"DENSITA"})
        set(n, L"1");
    set(L"STATO", L"GAS");
    const wchar_t* atoms[] = {L"_NUM_C", L"_NUM_H", L"_NUM_O", L"_NUM_N", L"_NUM_S", L"_NUM_AR", L"_NUM_CL", L"_NUM_F"};
    for (const auto& [c, carbon, hydrogen, molar] :
         std::initializer_list<std::tuple<const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*>>{
             {L"CH4", L"1", L"4", L"16"}, {L"C2H6", L"2", L"6", L"30"}}) {
        for (const wchar_t* a : atoms)
            set(std::wstring(c) + a, L"0");
        set(std::wstring(c) + L"_NUM_C", carbon);
        set(std::wstring(c) + L"_NUM_H", hydrogen);
        set(std::wstring(c) + L"_ID", L"7");
        set(std::wstring(c) + L"_MASSA_MOL", molar);
    }
    for (const wchar_t* s : {L"CO2", L"O2", L"H2O", L"N2"}) {
        const std::wstring S = s;
        set(S + L"_MASSA_MOL", L"30");
        set(S + L"_ALIAS", S);
        set(S + L"_NAME", S);
        set(S + L"_PROPRIETA", L"(4)");
        for (const wchar_t* k : {L"_A0", L"_A1", L"_A2", L"_A3"})
            set(S + k, L"(1)");
        for (const wchar_t* k : {L"_B0", L"_B1", L"_B2", L"_B3"})
            set(S + k, L"(0)");
    }
    return v;
}

class GetCxHyTest : public ::testing::Test
{
  protected:
    int read(Vars& v) { return GetCxHy(v, m_x, m_y, m_record, m_species, L"(AllocSolver) : pVarsComb"); }
    std::vector<std::string> lines() const { return m_log.lines(); }
    float m_x = 0, m_y = 0;
    FuelRecord m_record;
    std::array<SpeciesRecord, kSpeciesCount> m_species{};
    solvertest::LogCapture m_log;
};

TEST_F(GetCxHyTest, MixtureWeightsTheFormulaByShares)
{
    Vars v = minimalFuel(L"(CH4,90,C2H6,10)");
    ASSERT_EQ(read(v), 1);
    EXPECT_NEAR(m_x, 1.1f, 1e-6);
    EXPECT_NEAR(m_y, 4.2f, 1e-6);
    EXPECT_NEAR(m_record.fractions[1], 0.1f, 1e-7);
    EXPECT_EQ(m_record.componentIds[1], 7);
    EXPECT_NEAR(m_record.atoms[1][1], 6.0f, 1e-7);
    EXPECT_NEAR(m_record.molarMass, 0.9f * 16 + 0.1f * 30, 1e-5);
    EXPECT_TRUE(lines().empty());
}

TEST_F(GetCxHyTest, SecondReadKeepsTheMolarMass)
{
    Vars v = minimalFuel(L"(CH4,100)");
    ASSERT_EQ(read(v), 1);
    ASSERT_EQ(read(v), 1);
    EXPECT_NEAR(m_record.molarMass, 16.0f, 1e-5);
}

TEST_F(GetCxHyTest, PropertyCodesFillTheirSetsAndOthersAreIgnored)
{
    Vars v = minimalFuel(L"(CH4,100)");
    vars::Set(v, L"N2_PROPRIETA", L"(1,3,5,2)");
    vars::Set(v, L"N2_A0", L"(10,11,12,13)");
    for (const wchar_t* k : {L"N2_A1", L"N2_A2", L"N2_A3", L"N2_B0", L"N2_B1", L"N2_B2", L"N2_B3"})
        vars::Set(v, k, L"(0,0,0,0)");
    vars::Set(v, L"N2_B3", L"(1,2,3,4)");
    ASSERT_EQ(read(v), 1);
    const SpeciesRecord& n2 = m_species[kSpeciesN2];
    EXPECT_NEAR(n2.sets[kSetViscosity].a[0], 11.0f, 1e-6);
    EXPECT_NEAR(n2.sets[kSetViscosity].b[3], 2.0f, 1e-6);
    EXPECT_NEAR(n2.sets[kSetThermalConductivity].a[0], 13.0f, 1e-6);
    EXPECT_EQ(n2.sets[kSetSpecificHeat].a[0], 0.0f); // codes 1 and 5 fill nothing
}

struct RefusalRow {
    const char* name;
    const wchar_t* fraction;
    const wchar_t* variable; // changed before the read (may be null)
    const wchar_t* value;
    const char* line;
};

class GetCxHyRefusal : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(GetCxHyRefusal, AnswersZeroWithTheReason)
{
    solvertest::LogCapture log;
    const RefusalRow& row = GetParam();
    Vars v = minimalFuel(row.fraction);
    if (row.variable)
        vars::Set(v, row.variable, row.value);
    FuelRecord record;
    std::array<SpeciesRecord, kSpeciesCount> species{};
    float x = 0, y = 0;
    EXPECT_EQ(GetCxHy(v, x, y, record, species, L"(AllocSolver) : pVarsComb"), 0);
    EXPECT_EQ(CountLinesStartingWith(log.lines(), row.line), 1) << row.line;
}

const RefusalRow kRefusals[] = {
    {"EmptyFraction", L"", nullptr, nullptr, "\tERROR (AllocSolver) : pVarsComb <FRACTION> not valid"},
    {"OddCount", L"(CH4,90,C2H6)", nullptr, nullptr,
     "\tERROR (AllocSolver) : pVarsComb ParseVector<FRACTION> return error"},
    {"NoParentheses", L"CH4,100", nullptr, nullptr,
     "\tERROR (AllocSolver) : pVarsComb ParseVector<FRACTION> return error"},
    {"MoreComponentsThanTheRecordHolds", L"(A,9,B,9,C,9,D,9,E,9,F,9,G,9,H,9,I,9,J,9,K,10)", nullptr, nullptr,
     "\tERROR (AllocSolver) : pVarsComb <FRACTION> 11 componenti"},
    {"NameLongerThan32Bytes", L"(CH4,100)", L"NAME", L"Gas naturale di rete a bassa pressione",
     "\tERROR (AllocSolver) : pVarsComb <NAME> lungo 38 byte"},
    // 26 characters, 33 bytes in UTF-8: the field's size is counted in bytes.
    {"NameOf26CharactersBut33Bytes", L"(CH4,100)", L"NAME",
     L"Gas naturale \u00E0 \u00E0 \u00E0 \u00E0 \u00E0 \u00E0 \u00E0",
     "\tERROR (AllocSolver) : pVarsComb <NAME> lungo 33 byte"},
    {"SpeciesNameLongerThan30Bytes", L"(CH4,100)", L"O2_NAME", L"Ossigeno molecolare biatomico  1",
     "\tERROR (AllocSolver) : pVarsComb <O2_NAME> lungo 32 byte"},
    {"EmptyPropertyList", L"(CH4,100)", L"H2O_PROPRIETA", L"",
     "\tERROR (AllocSolver) : pVarsComb ParseVector<H2O_PROPRIETA> return error"},
    {"ShortA2List", L"(CH4,100)", L"CO2_PROPRIETA", L"(4,2)",
     "\tERROR (AllocSolver) : pVarsComb ParseVector<CO2_A0> return error"},
    // An id no int can hold (it used to be converted regardless, which is undefined).
    {"IdBeyondTheIntRange", L"(CH4,100)", L"ID", L"5e12", "\tERROR (AllocSolver) : pVarsComb <ID> 5e+12 non valido"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, GetCxHyRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetCxHyTest, ShortA2ListIsNamed)
{
    Vars v = minimalFuel(L"(CH4,100)");
    vars::Set(v, L"CO2_PROPRIETA", L"(4,2)");
    for (const wchar_t* k : {L"CO2_A0", L"CO2_A1", L"CO2_A3", L"CO2_B0", L"CO2_B1", L"CO2_B2", L"CO2_B3"})
        vars::Set(v, k, L"(1,1)");
    EXPECT_EQ(read(v), 0);
    EXPECT_TRUE(HasLine(lines(), "\tERROR (AllocSolver) : pVarsComb ParseVector<CO2_A2> return error"));
}

TEST_F(GetCxHyTest, MissingDataWarnsAndReadsZero)
{
    Vars v = minimalFuel(L"(CH4,100)");
    v.Remove(L"PCI");
    v.Remove(L"CH4_NUM_H");
    vars::Set(v, L"STATO", L"gas");
    ASSERT_EQ(read(v), 1);
    EXPECT_EQ(m_y, 0.0f);
    EXPECT_EQ(m_record.state, 0);
    const auto log = lines();
    EXPECT_TRUE(HasLine(log, "\tWARNING (AllocSolver) : pVarsComb <PCI> not found"));
    EXPECT_TRUE(HasLine(log, "\tWARNING (AllocSolver) : pVarsComb CH4_NUM_H not found"));
    EXPECT_TRUE(HasLine(log, "\tWARNING (AllocSolver) : pVarsComb <STATO> not valid : gas"));
}

} // namespace

}  // namespace fuel_input_test
