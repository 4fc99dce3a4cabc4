// The physical ranges of the numbers a calculation reads: what is refused as an input error, with
// the object, the key and the value named, and what passes.

#include "document/project/InputRanges.h"

#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>

namespace
{

struct RangeCase {
    const char* name;
    bool onProject;     // the value is a project variable, else a variable of the appliance
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* group; // the item's GROUP
    const char* error;    // part of the error; "" when the value passes
    const wchar_t* shape = nullptr; // the item's SHAPE_INT and SHAPE_EXT, when it has them
};

class InputRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(InputRange, IsRefusedNamingObjectKeyAndValueOrPasses)
{
    const RangeCase& c = GetParam();
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    // A flue system's values as the sample holds them, all in range.
    sub.projectVars.Set(L"AIR_TEMPERATURE", L"293.15");
    auto* item = new SolarObject;
    item->owner = &sub;
    item->id = 1;
    item->varsDbObj.Set(L"NAME", L"AUREA 24 B");
    item->varsDbObj.Set(L"GROUP", c.group);
    for (const auto& [key, value] : {std::pair{L"TEMP_FUMI_MIN", L"335.15"}, std::pair{L"TEMP_FUMI_MAX", L"343.15"},
                                     std::pair{L"PORT_FUMI_MAX", L"0.0115"}, std::pair{L"POT_UTIL_MAX", L"24000"},
                                     std::pair{L"REND_MAX", L"0.975"}, std::pair{L"PERD_MAX", L"0.004"},
                                     std::pair{L"CO2_MAX", L"0.09"}, std::pair{L"SMOKE_DIAM", L"0.08"},
                                     std::pair{L"WIDTH", L"0.42"}, std::pair{L"B_MAX", L"(0,0,0,0,0)"}})
        item->varsDbObj.Set(key, value);
    if (c.shape) {
        item->varsDbObj.Set(L"SHAPE_INT", c.shape);
        item->varsDbObj.Set(L"SHAPE_EXT", c.shape);
    }
    sub.items.push_back(item);

    (c.onProject ? sub.projectVars : item->varsDbObj).Set(c.key, c.value);
    const std::string error = WideToUtf8(FindInputRangeError(sub));
    if (!*c.error) {
        EXPECT_EQ(error, "");
        return;
    }
    EXPECT_NE(error.find("input error: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.onProject ? "the project's data" : "item \"AUREA 24 B\" (id 1)"), std::string::npos)
        << error;
    EXPECT_NE(error.find(WideToUtf8(std::wstring(c.key) + L" = " + c.value)), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

const RangeCase kCases[] = {
    {"SampleValuesPass", false, L"TEMP_FUMI_MAX", L"343.15", L"PYRX_BOILER", ""},
    // A flue-gas temperature in kelvin, where EN 13384-1's property equations hold (0-1000 °C),
    // finite in single precision.
    {"TemperatureNotANumber", false, L"TEMP_FUMI_MAX", L"nan", L"PYRX_BOILER", "not a finite number"},
    {"TemperatureBelowAbsoluteZero", false, L"TEMP_FUMI_MAX", L"-500", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"TemperatureOfAbsoluteZero", false, L"TEMP_FUMI_MIN", L"0", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"FlueGasAtOneKelvin", false, L"TEMP_FUMI_MAX", L"1", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"FlueGasJustBelowFreezing", false, L"TEMP_FUMI_MIN", L"273.1", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"FlueGasAtFreezing", false, L"TEMP_FUMI_MIN", L"273.15", L"PYRX_BOILER", ""},
    {"FlueGasAtAThousandDegrees", false, L"TEMP_FUMI_MAX", L"1273.15", L"PYRX_BOILER", ""},
    {"FlueGasAboveAThousandDegrees", false, L"TEMP_FUMI_MAX", L"1300", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"TemperatureInfinite", false, L"TEMP_FUMI_MAX", L"inf", L"PYRX_BOILER", "not a finite number"},
    // 1e308 is a double, but no float: the calculation would read infinity.
    {"TemperatureBeyondAFloat", false, L"TEMP_FUMI_MAX", L"1e308", L"PYRX_BOILER", "not a finite number"},
    {"TemperatureThatIsNoNumber", false, L"TEMP_FUMI_MIN", L"hot", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"KeyInAnyCase", false, L"temp_fumi_max", L"-1", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"MassFlowBeyondAFloat", false, L"PORT_FUMI_MAX", L"1e308", L"PYRX_BOILER", "not a finite number"},
    {"NegativeMassFlow", false, L"PORT_FUMI_MAX", L"-0.0115", L"PYRX_BOILER", "a flue-gas mass flow above 0 kg/s"},
    // An appliance without flue-gas flow or output gives checks of 0.0 that pass.
    {"NoFlueGasFlow", false, L"PORT_FUMI_MIN", L"0", L"PYRX_BOILER", "a flue-gas mass flow above 0 kg/s"},
    {"NoFlueGasFlowWhileOff", false, L"PORT_FUMI_OFF", L"0", L"PYRX_BOILER", ""},
    {"NegativePower", false, L"POT_UTIL_MAX", L"-24000", L"PYRX_BOILER", "a power above 0 W"},
    {"NoNominalPower", false, L"POWER_NOM", L"0", L"PYRX_BOILER", "a power above 0 W"},
    {"NoMinimumPower", false, L"POWER_MIN", L"0", L"PYRX_BOILER", ""},
    {"NegativeEfficiency", false, L"REND_MAX", L"-0.1", L"PYRX_BOILER", "a number not below 0"},
    // A condensing boiler's efficiency on the lower heating value passes 1.
    {"CondensingEfficiencyAboveOne", false, L"REND_MAX", L"1.07", L"PYRX_BOILER", ""},
    {"LossesAboveTheWhole", false, L"PERD_MAX", L"1.5", L"PYRX_BOILER", "a share from 0 to 1"},
    {"NegativeCarbonDioxide", false, L"CO2_MAX", L"-0.09", L"PYRX_BOILER", "a share from 0 to 1"},
    {"NegativeOutletDiameter", false, L"SMOKE_DIAM", L"-0.08", L"PYRX_BOILER", "a length above 0 m"},
    {"NoOutletDiameter", false, L"SMOKE_DIAM", L"0", L"PYRX_BOILER", "a length above 0 m"},
    // An appliance's box cannot be negative; another item's WIDTH is no such size.
    {"NegativeApplianceWidth", false, L"WIDTH", L"-0.42", L"PYRX_BOILER", "a number not below 0"},
    {"NegativeApplianceHeight", false, L"HEIGHT", L"-0.72", L"BOILER_TARQ", "a number not below 0"},
    {"NegativeWidthOfAPipe", false, L"WIDTH", L"-0.42", L"FLEX", ""},
    // A fuel.
    {"NegativeCalorificValue", false, L"PCI", L"-50", L"PYRX_FUEL", "a calorific value above 0"},
    {"NoHigherCalorificValue", false, L"PCS", L"0", L"PYRX_FUEL", "a calorific value above 0"},
    {"NegativeFuelDensity", false, L"DENSITA", L"-0.5", L"PYRX_FUEL", "a number not below 0"},
    {"FuelDensityNotGiven", false, L"DENSITA", L"0", L"PYRX_FUEL", ""},
    // Ducts: a chimney rises, a connecting pipe may run level; sections by their shape.
    {"ChimneyBelowGround", false, L"ALTEZZA", L"-3", L"PYRX_CHIMNEY", "a length above 0 m"},
    {"ChimneyWithoutHeight", false, L"ALTEZZA", L"0", L"PYRX_CHIMNEY", "a length above 0 m"},
    {"ChimneyWithoutLength", false, L"SVILUPPO", L"0", L"PYRX_CHIMNEY", "a length above 0 m"},
    {"ConnectingPipeGoingDown", false, L"ALTEZZA", L"-1", L"PYRX_CONN_PIPE", "a number not below 0"},
    {"LevelConnectingPipe", false, L"ALTEZZA", L"0", L"PYRX_CONN_PIPE", ""},
    {"RoundDuctWithoutInnerDiameter", false, L"DIAM_INT", L"0", L"PYRX_CHIMNEY", "a length above 0 m", L"CIRC"},
    {"RoundPipeWithoutOuterDiameter", false, L"DIAM_EXT", L"0", L"PYRX_CONN_PIPE", "a length above 0 m", L"CIRC"},
    // A rectangular duct has sides, no diameter.
    {"RectangularDuctWithoutDiameter", false, L"DIAM_INT", L"0", L"PYRX_CHIMNEY", "", L"RECT"},
    {"RectangularDuctWithoutSide", false, L"A_INT", L"0", L"PYRX_CHIMNEY", "a length above 0 m", L"RECT"},
    {"NegativeRoughness", false, L"RUGOSITY_INT", L"-1", L"PYRX_CONN_PIPE", "a number not below 0"},
    {"SmoothDuct", false, L"RUGOSITY_INT", L"0", L"PYRX_CONN_PIPE", ""},
    // Any variable holding a number no calculation can take.
    {"AnyVariableInfinite", false, L"NOTE", L"-inf", L"PYRX_BOILER", "not a finite number"},
    {"TextStartingLikeANumberPasses", false, L"NOTE", L"Infinity boiler", L"PYRX_BOILER", ""},
    {"EmptyValuePasses", false, L"TEMP_FUMI_MAX", L"", L"PYRX_BOILER", ""},
    // The site: outside air where a design is made, a height above sea level on the earth.
    {"ProjectAirTemperature", true, L"AIR_TEMPERATURE", L"-10", L"PYRX_BOILER", "an air temperature from"},
    {"ProjectAirTemperatureAtMinusFifty", true, L"AIR_TEMPERATURE", L"223.15", L"PYRX_BOILER", ""},
    {"ProjectValueNotANumber", true, L"proj_temp", L"nan", L"PYRX_BOILER", "not a finite number"},
    {"SiteFarBelowSeaLevel", false, L"sea_level", L"-90000", L"PYRX_BUILDING", "from -500 to 9000 m"},
    {"SiteInTheAlps", false, L"sea_level", L"1800", L"PYRX_BUILDING", ""},
};

INSTANTIATE_TEST_SUITE_P(Values, InputRange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
