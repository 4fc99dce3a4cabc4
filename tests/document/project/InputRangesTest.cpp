// The physical ranges of the numbers a calculation reads: what is refused as an input error, with
// the object, the key and the value named, and what passes.

#include "document/project/InputRanges.h"

#include "core/PhysicalRanges.h"
#include "document/ProjectTestSupport.h"

#include "core/Strings.h"
#include "core/Vars.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct RangeCase {
    const char* name;
    bool onProject;     // the value is a project variable, else a variable of the item
    const wchar_t* key;
    const wchar_t* value;
    const wchar_t* group; // the item's GROUP
    const char* error;    // part of the error; "" when the value passes
    const wchar_t* shape = nullptr; // the item's SHAPE_INT and SHAPE_EXT, when it has them
    // A second value of the same set, for the pairs whose order is checked.
    const wchar_t* key2 = nullptr;
    const wchar_t* value2 = nullptr;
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

    Vars& set = c.onProject ? sub.projectVars : item->varsDbObj;
    set.Set(c.key, c.value);
    if (c.key2)
        set.Set(c.key2, c.value2);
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

// The texts of the ranges, as the messages give them.
const char kChimneyLength[] = "(a length from 0.01 m to 500 m)";
const char kPipeLength[] = "(a length from 0 m to 500 m)";
const char kSection[] = "(a size above 0 m, up to 10 m)";
const char kNotANumber[] = "is not a number: a number is written with '.' for its decimals and nothing after it";

const RangeCase kCases[] = {
    {"SampleValuesPass", false, L"TEMP_FUMI_MAX", L"343.15", L"PYRX_BOILER", ""},
    // A flue-gas temperature in kelvin, where EN 13384-1's property equations hold (0-1000 °C),
    // finite in single precision.
    {"TemperatureNotANumber", false, L"TEMP_FUMI_MAX", L"nan", L"PYRX_BOILER", "= nan is not a number"},
    {"TemperatureBelowAbsoluteZero", false, L"TEMP_FUMI_MAX", L"-500", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"TemperatureOfAbsoluteZero", false, L"TEMP_FUMI_MIN", L"0", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"FlueGasAtOneKelvin", false, L"TEMP_FUMI_MAX", L"1", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"FlueGasJustBelowFreezing", false, L"TEMP_FUMI_MIN", L"273.1", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"FlueGasAtFreezing", false, L"TEMP_FUMI_MIN", L"273.15", L"PYRX_BOILER", ""},
    {"FlueGasAtAThousandDegrees", false, L"TEMP_FUMI_MAX", L"1273.15", L"PYRX_BOILER", ""},
    {"FlueGasAboveAThousandDegrees", false, L"TEMP_FUMI_MAX", L"1300", L"PYRX_BOILER", "273.15 K to 1273.15 K"},
    {"TemperatureInfinite", false, L"TEMP_FUMI_MAX", L"inf", L"PYRX_BOILER", "= inf is infinite"},
    // 1e308 is a double, but no float: the calculation would read infinity. The message says that,
    // not that the number is not finite.
    {"TemperatureBeyondAFloat", false, L"TEMP_FUMI_MAX", L"1e308", L"PYRX_BOILER",
     "= 1e308 is larger than 3.4e38, the largest number the calculation can hold"},
    {"TemperatureThatIsNoNumber", false, L"TEMP_FUMI_MIN", L"hot", L"PYRX_BOILER", kNotANumber},
    {"KeyInAnyCase", false, L"temp_fumi_max", L"-1", L"PYRX_BOILER", "a flue-gas temperature from"},
    {"MassFlowBeyondAFloat", false, L"PORT_FUMI_MAX", L"1e308", L"PYRX_BOILER", "is larger than 3.4e38"},
    {"NegativeMassFlow", false, L"PORT_FUMI_MAX", L"-0.0115", L"PYRX_BOILER", "a flue-gas mass flow above 0 kg/s"},
    // An appliance without flue-gas flow or output gives checks of 0.0 that pass.
    {"NoFlueGasFlow", false, L"PORT_FUMI_MIN", L"0", L"PYRX_BOILER", "a flue-gas mass flow above 0 kg/s"},
    {"NoFlueGasFlowWhileOff", false, L"PORT_FUMI_OFF", L"0", L"PYRX_BOILER", ""},
    {"NegativePower", false, L"POT_UTIL_MAX", L"-24000", L"PYRX_BOILER", "a power above 0 W"},
    {"PowerOfAPowerStation", false, L"POT_UTIL_MAX", L"2e9", L"PYRX_BOILER", "(a power above 0 W, up to 100 MW)"},
    {"NoNominalPower", false, L"POWER_NOM", L"0", L"PYRX_BOILER", "a power above 0 W"},
    {"NoMinimumPower", false, L"POWER_MIN", L"0", L"PYRX_BOILER", ""},
    {"NegativeEfficiency", false, L"REND_MAX", L"-0.1", L"PYRX_BOILER", "(an efficiency from 0 to 1.2)"},
    // 1.11 is natural gas's higher heating value over its lower: no boiler returns 1.2 of it.
    {"EfficiencyOfTenToTheThirty", false, L"REND_MIN", L"1e30", L"PYRX_BOILER", "(an efficiency from 0 to 1.2)"},
    // The fan of a boiler gives the flue some Pa to some thousands: 1e30 Pa passed every check.
    {"FanPressureOfTenToTheThirty", false, L"PRESS_MAX", L"1e30", L"PYRX_BOILER", "(a pressure from -10000 to 10000 Pa)"},
    {"FanPressureAskedOfTheFlue", false, L"PREVAL_MIN", L"-25", L"PYRX_BOILER", ""},
    {"FanPressureOfMinusABillion", false, L"PREVAL_MAX", L"-1e9", L"PYRX_BOILER", "(a pressure from -10000 to"},
    {"RoomUnderPressureOfMinusABillion", false, L"AIR_PRESSION", L"-1e9", L"PYRX_BUILDING",
     "(a pressure from -1000 to 1000 Pa)"},
    {"RoomUnderPressureOfFifteenPascal", false, L"AIR_PRESSION", L"-15", L"PYRX_BUILDING", ""},
    {"TemperatureClassOfTenToTheThirty", false, L"TEMP_LIMIT", L"1e30", L"PYRX_CHIMNEY", "(a class temperature from"},
    {"TemperatureClassT600", false, L"TEMP_LIMIT", L"873.15", L"PYRX_CHIMNEY", ""},
    {"PressureClassOfTenToTheThirty", false, L"PRESS_LIMIT", L"1e30", L"PYRX_CONN_PIPE",
     "(a class pressure from 0 to 10000 Pa)"},
    {"BaseOpeningOfMinusABillion", false, L"AREA", L"-1e9", L"PYRX_BASE", "(an area from 0 m2 to 100 m2)"},
    {"BaseWithoutOpening", false, L"AREA", L"0", L"PYRX_BASE", ""},
    {"OffsetSwitchOfMinusABillion", false, L"ENABLE_SPOST", L"-1e9", L"PYRX_CHIMNEY", "(a switch, 0 or 1)"},
    {"TeeAtMinusABillionDegrees", false, L"RACCORDO_ANGLE", L"-1e9", L"PYRX_CHIMNEY", "(an angle from 0 to 180"},
    {"FuelOfAnIdNoCatalogueHolds", false, L"ID", L"1e30", L"PYRX_FUEL", "(a whole number from 0 to 2147483647)"},
    // A count written with an exponent is read by its leading digits: "1e1" would be 1, not 10.
    {"CountWrittenWithAnExponent", false, L"nmaxGen", L"1e1", L"BOILER_TARQ", "is not a whole number written in digits"},
    {"CountWrittenWithItsDecimals", false, L"nmaxGen", L"2.0", L"BOILER_TARQ", ""},
    // A condensing boiler's efficiency on the lower heating value passes 1.
    {"CondensingEfficiencyAboveOne", false, L"REND_MAX", L"1.07", L"PYRX_BOILER", ""},
    {"LossesAboveTheWhole", false, L"PERD_MAX", L"1.5", L"PYRX_BOILER", "a share from 0 to 1"},
    {"NegativeCarbonDioxide", false, L"CO2_MAX", L"-0.09", L"PYRX_BOILER", "a share from 0 to 1"},
    {"NegativeOutletDiameter", false, L"SMOKE_DIAM", L"-0.08", L"PYRX_BOILER", kSection},
    {"NoOutletDiameter", false, L"SMOKE_DIAM", L"0", L"PYRX_BOILER", kSection},
    // An appliance's box cannot be negative; another item's WIDTH is no such size.
    {"NegativeApplianceWidth", false, L"WIDTH", L"-0.42", L"PYRX_BOILER", "(a size from 0 m to 10 m)"},
    {"NegativeApplianceHeight", false, L"HEIGHT", L"-0.72", L"BOILER_TARQ", "(a size from 0 m to 10 m)"},
    {"NegativeWidthOfAPipe", false, L"WIDTH", L"-0.42", L"FLEX", ""},
    // The lowest load's figures against the highest's: cooler flue gas, less output and flow.
    {"FlueGasHotterAtTheLowestLoad", false, L"TEMP_FUMI_MIN", L"353.15", L"PYRX_BOILER",
     "TEMP_FUMI_MIN = 353.15 is above TEMP_FUMI_MAX = 343.15 (the flue gas at the lowest load is not hotter"},
    {"FlueGasAsHotAtBothLoads", false, L"TEMP_FUMI_MIN", L"343.15", L"PYRX_BOILER", ""},
    {"MoreOutputAtTheLowestLoad", false, L"POT_UTIL_MIN", L"30000", L"PYRX_BOILER",
     "POT_UTIL_MIN = 30000 is above POT_UTIL_MAX = 24000"},
    {"MoreFlowAtTheLowestLoad", false, L"PORT_FUMI_MIN", L"0.02", L"PYRX_BOILER",
     "PORT_FUMI_MIN = 0.02 is above PORT_FUMI_MAX = 0.0115"},
    {"LowestPowerAboveTheNominal", false, L"POWER_MIN", L"30000", L"PYRX_BOILER",
     "POWER_MIN = 30000 is above POWER_NOM = 24000", nullptr, L"POWER_NOM", L"24000"},
    // Numbers the calculation would read as their leading number: refused, not cut.
    {"NumberWithAComma", false, L"TEMP_FUMI_MAX", L"343,15", L"PYRX_BOILER", kNotANumber},
    {"NumberWithLettersAfterIt", false, L"SMOKE_DIAM", L"0.08abc", L"PYRX_BOILER", kNotANumber},
    {"NumberWithItsUnit", false, L"ALTEZZA", L"3 m", L"PYRX_CHIMNEY", kNotANumber},
    {"NumberWithBlanksAroundIt", false, L"ALTEZZA", L" 3 ", L"PYRX_CHIMNEY", ""},
    // Hexadecimal: wcstod read 3 where the flue calculation read 0.
    {"HexadecimalNumber", false, L"ALTEZZA", L"0x3", L"PYRX_CHIMNEY", kNotANumber},
    {"InfinityWrittenOut", false, L"ALTEZZA", L"Infinity", L"PYRX_CHIMNEY", "is infinite"},
    // A fuel.
    {"NegativeCalorificValue", false, L"PCI", L"-50", L"PYRX_FUEL", "a calorific value above 0"},
    {"NoHigherCalorificValue", false, L"PCS", L"0", L"PYRX_FUEL", "a calorific value above 0"},
    {"CalorificValueAboveHydrogens", false, L"PCI", L"500", L"PYRX_FUEL", "(a calorific value above 0, up to 150)"},
    {"LowerCalorificValueAboveTheHigher", false, L"PCI", L"56", L"PYRX_FUEL",
     "PCI = 56 is above PCS = 55.5 (the lower calorific value is not above the higher)", nullptr, L"PCS", L"55.5"},
    {"NegativeFuelDensity", false, L"DENSITA", L"-0.5", L"PYRX_FUEL", "(a density from 0 to 2000 kg/m3)"},
    {"FuelDensityNotGiven", false, L"DENSITA", L"0", L"PYRX_FUEL", ""},
    {"FuelOfMethaneAlone", false, L"FRACTION", L"(CH4,100)", L"PYRX_FUEL", ""},
    {"FuelOfTwoComponents", false, L"FRACTION", L"(CH4,90,C2H6,10)", L"PYRX_FUEL", ""},
    {"FuelFractionNegative", false, L"FRACTION", L"(CH4,-100)", L"PYRX_FUEL",
     "gives CH4 the share -100, outside its range (a share from 0 to 100 %)"},
    {"FuelFractionsAboveTheWhole", false, L"FRACTION", L"(CH4,90,C2H6,20)", L"PYRX_FUEL",
     "gives shares of 110 % together, more than the whole"},
    {"FuelFractionThatIsNoNumber", false, L"FRACTION", L"(CH4,9O)", L"PYRX_FUEL", "gives CH4 the share 9O"},
    {"FuelFractionWithoutItsShare", false, L"FRACTION", L"(CH4)", L"PYRX_FUEL", "is not a list of components"},
    // Ducts: a chimney rises (not by 1 mm, not above 500 m), a connecting pipe may run level;
    // sections by their shape, the inner inside the outer.
    {"ChimneyBelowGround", false, L"ALTEZZA", L"-3", L"PYRX_CHIMNEY", kChimneyLength},
    {"ChimneyWithoutHeight", false, L"ALTEZZA", L"0", L"PYRX_CHIMNEY", kChimneyLength},
    {"ChimneyOfOneMillimetre", false, L"ALTEZZA", L"0.001", L"PYRX_CHIMNEY", kChimneyLength},
    {"ChimneyOfOneCentimetre", false, L"ALTEZZA", L"0.01", L"PYRX_CHIMNEY", ""},
    {"ChimneyOfTenKilometres", false, L"ALTEZZA", L"10000", L"PYRX_CHIMNEY", kChimneyLength},
    {"ChimneyOfFiveHundredMetres", false, L"ALTEZZA", L"500", L"PYRX_CHIMNEY", ""},
    {"ChimneyOfTenToTheThirty", false, L"ALTEZZA", L"1e30", L"PYRX_CHIMNEY", kChimneyLength},
    {"ChimneyWithoutLength", false, L"SVILUPPO", L"0", L"PYRX_CHIMNEY", kChimneyLength},
    {"ConnectingPipeGoingDown", false, L"ALTEZZA", L"-1", L"PYRX_CONN_PIPE", kPipeLength},
    {"LevelConnectingPipe", false, L"ALTEZZA", L"0", L"PYRX_CONN_PIPE", ""},
    {"RoundDuctWithoutInnerDiameter", false, L"DIAM_INT", L"0", L"PYRX_CHIMNEY", kSection, L"CIRC"},
    {"RoundPipeWithoutOuterDiameter", false, L"DIAM_EXT", L"0", L"PYRX_CONN_PIPE", kSection, L"CIRC"},
    {"InnerDiameterLargerThanTheOuter", false, L"DIAM_INT", L"0.2", L"PYRX_CHIMNEY",
     "DIAM_INT = 0.2 is above DIAM_EXT = 0.081 (the inner diameter is not larger than the outer)", L"CIRC",
     L"DIAM_EXT", L"0.081"},
    {"InnerDiameterAsLargeAsTheOuter", false, L"DIAM_INT", L"0.08", L"PYRX_CHIMNEY", "", L"CIRC", L"DIAM_EXT",
     L"0.08"},
    // A rectangular duct has sides, no diameter.
    {"RectangularDuctWithoutDiameter", false, L"DIAM_INT", L"0", L"PYRX_CHIMNEY", "", L"RECT"},
    {"RectangularDuctWithoutSide", false, L"A_INT", L"0", L"PYRX_CHIMNEY", kSection, L"RECT"},
    {"InnerSideLongerThanTheOuter", false, L"A_INT", L"0.3", L"PYRX_CHIMNEY", "A_INT = 0.3 is above A_EXT = 0.2",
     L"RECT", L"A_EXT", L"0.2"},
    {"NegativeRoughness", false, L"RUGOSITY_INT", L"-1", L"PYRX_CONN_PIPE", "(a roughness from 0 m to 0.1 m)"},
    {"SmoothDuct", false, L"RUGOSITY_INT", L"0", L"PYRX_CONN_PIPE", ""},
    // Local losses: a terminal that pushed the flue gas would show a pressure gained.
    {"TerminalLossCoefficientNegative", false, L"COEFF", L"-50", L"PYRX_TERMINAL",
     "(a loss coefficient from 0 to 100)"},
    {"TerminalLossCoefficientOfOne", false, L"COEFF", L"1", L"PYRX_TERMINAL", ""},
    {"FittingLossCoefficientNegative", false, L"COEFF_C0", L"-0.4", L"PYRX_CONN_PIPE", "(a loss coefficient from"},
    {"FittingsHalfCounted", false, L"QTYELEM_C0", L"1.5", L"PYRX_CONN_PIPE", "(a whole number from 0 to 1000)"},
    {"BendLossCoefficientNegative", false, L"CURVA_SPOST1_COEFF", L"-0.3", L"PYRX_CHIMNEY", "(a loss coefficient"},
    {"BendNamedNotCounted", false, L"CURVA_SPOST1", L"Gomito", L"PYRX_CHIMNEY", ""},
    // Any variable holding a number no calculation can take.
    {"AnyVariableInfinite", false, L"NOTE", L"-inf", L"PYRX_BOILER", "= -inf is infinite"},
    {"TextStartingLikeANumberPasses", false, L"NOTE", L"Infinity boiler", L"PYRX_BOILER", ""},
    // An empty value where a number is read is no 0; an empty text no calculation reads passes.
    {"EmptyValueIsRefused", false, L"TEMP_FUMI_MAX", L"", L"PYRX_BOILER", "is empty: a number is required"},
    {"EmptyTextPasses", false, L"NOTE", L"", L"PYRX_BOILER", ""},
    {"EmptyListOfACascadeByHandPasses", false, L"LIST_QTY", L"", L"BOILER_TARQ", ""},
    // The site: outside air where a design is made, a height above sea level on the earth.
    {"ProjectAirTemperature", true, L"AIR_TEMPERATURE", L"-10", L"PYRX_BOILER", "an air temperature from"},
    {"ProjectAirTemperatureAtMinusFifty", true, L"AIR_TEMPERATURE", L"223.15", L"PYRX_BOILER", ""},
    {"ProjectValueNotANumber", true, L"proj_temp", L"nan", L"PYRX_BOILER", "is not a number"},
    {"SiteFarBelowSeaLevel", false, L"sea_level", L"-90000", L"PYRX_BUILDING", "from -500 to 9000 m"},
    {"SiteInTheAlps", false, L"sea_level", L"1800", L"PYRX_BUILDING", ""},
    // A boiler cascade: the power asked of it, the search's tolerance and units.
    {"CascadeOfTheSample", false, L"webPowerTOT", L"140", L"BOILER_TARQ", ""},
    {"CascadePowerNegative", false, L"webPowerTOT", L"-140", L"BOILER_TARQ", "(a power from 0 to 100000 kW)"},
    {"CascadeToleranceNegative", false, L"tollGen", L"-10", L"BOILER_TARQ", "(a tolerance from 0 to 50 %)"},
    {"CascadeToleranceAboveHalf", false, L"tollGen", L"80", L"BOILER_TARQ", "(a tolerance from 0 to 50 %)"},
    {"CascadeUnitsNegative", false, L"nmaxGen", L"-3", L"BOILER_TARQ", "(a whole number from 1 to 10)"},
    {"CascadeUnitsABillion", false, L"nmaxGen", L"1e9", L"BOILER_TARQ", "(a whole number from 1 to 10)"},
    {"CascadeUnitsNotWhole", false, L"nmaxGen", L"2.5", L"BOILER_TARQ", "(a whole number from 1 to 10)"},
    {"CascadeUnitsTen", false, L"nmaxGen", L"10", L"BOILER_TARQ", ""},
    {"CascadeByHandNegative", false, L"LIST_QTY", L"(2,-3)", L"BOILER_TARQ", "holds -3, outside its range"},
    {"CascadeByHand", false, L"LIST_QTY", L"(2,1)", L"BOILER_TARQ", ""},
    {"SatellitesNegative", false, L"NUMSAT", L"-3", L"SATELLITI_TARQ", "(a whole number from 1 to 100)"},
    // The units of one model of a chosen cascade, which its quote bills (the cascade's own item 0).
    {"CascadeModelUnitsMinusABillion", false, L"NUMGEN", L"-1e9", L"BOILER", "(a whole number from 0 to 100)"},
    {"CascadeModelUnitsMinusThree", false, L"NUMGEN", L"-3", L"BOILER", "(a whole number from 0 to 100)"},
    {"CascadeModelUnitsABillion", false, L"NUMGEN", L"1e9", L"BOILER", "(a whole number from 0 to 100)"},
    {"CascadeModelUnitsBeyondAFloat", false, L"NUMGEN", L"1e30", L"BOILER", "(a whole number from 0 to 100)"},
    {"CascadeModelUnitsHexadecimal", false, L"NUMGEN", L"0x3", L"BOILER", kNotANumber},
    {"CascadeModelUnitsTwo", false, L"NUMGEN", L"2", L"BOILER", ""},
    {"CascadeItemBillsNoUnit", false, L"NUMGEN", L"0", L"BOILER_TARQ", ""},
    // The fluid item a solar plant's circuits are filled with, by its id.
    {"SolarCircuitsFluidOfTheSample", true, L"liquid1", L"6", L"BOILER", ""},
    {"SolarCircuitsFluidNegative", true, L"liquid1", L"-1e9", L"BOILER", "(a whole number from 1 to 2147483647)"},
    {"SolarCircuitsFluidNone", true, L"liquid1", L"0", L"BOILER", "(a whole number from 1 to 2147483647)"},
    {"ProjectPowerNegative", true, L"webPowerRIS", L"-30", L"BOILER_TARQ", "(a power from 0 to 100000 kW)"},
    // An air duct, its room and its air-handling unit.
    {"AirDuctOfMinusTenMetres", false, L"L_CANALE", L"-10", L"TUBAZIONE", "(a length above 0 m, up to 500 m)"},
    {"AirDuctOfTheSample", false, L"L_CANALE", L"12", L"TUBAZIONE", ""},
    {"AirDuctWithoutDiameter", false, L"INT_DIAMETER", L"0", L"TUBAZIONE", "(a diameter above 0 m, up to 5 m)"},
    {"PerforatedPartLongerThanTheDuct", false, L"L_MICROFORATO", L"14", L"TUBAZIONE",
     "L_MICROFORATO = 14 is above L_CANALE = 12", nullptr, L"L_CANALE", L"12"},
    {"AirDuctAboveTheCeiling", false, L"H_MIN_SUOLO", L"5", L"TUBAZIONE", "H_MIN_SUOLO = 5 is above H_AMBIENTE = 4",
     nullptr, L"H_AMBIENTE", L"4"},
    {"AirDuctHoleBandWithoutHoles", false, L"diam_fori_fascia_1", L"0", L"TUBAZIONE", ""},
    {"AirDuctHoleBandOfHexadecimalSize", false, L"diam_fori_fascia_2", L"0x3", L"TUBAZIONE", kNotANumber},
    {"AirDuctHoleBandOfAMetreAndMore", false, L"diam_fori_fascia_12", L"1.5", L"TUBAZIONE", "(a distance from 0 m to 1"},
    // The calculation's report tables of the bands, written into the duct when its case is
    // applied: results, never read as inputs (a project that holds them is calculated again).
    {"AirDuctReportTableOfHoleDiameters", false, L"diam_fori_fascia", L"5.0\\tab 2.0\\tab 5.0", L"TUBAZIONE", ""},
    {"AirDuctReportTableOfPitches", false, L"passo_fori", L"100.0\\tab 100.0", L"TUBAZIONE", ""},
    {"AirDuctReportTableOfRows", false, L"n_file_fascia", L"2\\tab 3", L"TUBAZIONE", ""},
    {"AirDuctReportTableOfAngles", false, L"alfa", L"-30.5\\tab 0.0", L"TUBAZIONE", ""},
    {"AirDuctReportTableOfRowDistances", false, L"dist_file", L"4.0\\tab 4.0", L"TUBAZIONE", ""},
    {"AirDuctHoleBandNamedWithoutItsNumber", false, L"diam_fori_fascia_x", L"hole", L"TUBAZIONE", ""},
    {"TwoSidedDuctGuideHoles", false, L"diam_fori_guidaDX", L"-0.004", L"TUBAZIONE", "(a distance from 0 m to 1 m)"},
    {"TwoSidedDuctAntiCondensationHoles", false, L"diam_fori_anticond_2_SX", L"3,5", L"TUBAZIONE", kNotANumber},
    {"RoomAtMinusFiveHundredKelvin", false, L"T_INDOOR_RISC", L"-500", L"AMBIENTE", "an air temperature from"},
    {"RoomHumidityAboveTheWhole", false, L"HR_INDOOR_RAFF", L"150", L"AMBIENTE",
     "(a relative humidity from 0 to 100 %)"},
    {"AirUnitFlowNegative", false, L"Q_IN_RISC", L"-0.8", L"UTA", "(an air flow from 0 to 1000 m3/s)"},
    {"AirUnitSupplyAtMinusFiveHundredKelvin", false, L"TD_RISC", L"-500", L"UTA", "an air temperature from"},
    {"AirUnitPressureLeftEmpty", false, L"DP_RISC", L"", L"UTA", ""},
    // A solar plant: the circuit, its fluid, the hot water and the building.
    {"SolarCircuitOfMinusTenMetres", false, L"LENGHT", L"-10", L"FLEX", "(a length from 0 m to 1000 m)"},
    {"SolarCircuitOfTheSample", false, L"LENGHT", L"16", L"FLEX", ""},
    {"SolarPipeInnerLargerThanOuter", false, L"INT_DIAMETER", L"0.05", L"FLEX",
     "INT_DIAMETER = 0.05 is above EXT_DIAMETER = 0.042", nullptr, L"EXT_DIAMETER", L"0.042"},
    {"GlycolOfFiveHundredPercent", false, L"PERCGLICOLE", L"500", L"CIRCUNIT", "(a share from 0 to 100 %)"},
    {"GlycolShareOfFive", false, L"PERC_GLICO", L"5", L"LIQUID", "(a share from 0 to 1)"},
    {"GlycolOfTheSample", false, L"PERCGLICOLE", L"30", L"CIRCUNIT", ""},
    {"FluidFreezingAboveBoiling", false, L"T_FREEZ", L"380", L"LIQUID", "T_FREEZ = 380 is above T_BOIL = 376.15",
     nullptr, L"T_BOIL", L"376.15"},
    {"HotWaterAtMinusFiveHundredKelvin", false, L"tempACS", L"-500", L"LOAD_ACS", "(a water temperature from"},
    {"HotWaterAsColdAsTheMains", false, L"tempACS", L"288.15", L"LOAD_ACS",
     "tempAfredda = 288.15 is equal to tempACS = 288.15 (the hot water is hotter than the cold water)", nullptr,
     L"tempAfredda", L"288.15"},
    {"BuildingAtMinusFiveHundredKelvin", false, L"TEMP_EDIFICIO", L"-500", L"BUILDING", "(a room temperature from"},
    {"BuildingOfTheSample", false, L"TEMP_EDIFICIO", L"293.15", L"BUILDING", ""},
    {"HeatedBuildingOfMinusABillionWatts", false, L"POW_HEAT", L"-1e9", L"BUILDING", "(a power from 0 W to 100 MW)"},
    {"HeatedBuildingOfTheCatalogue", false, L"POW_HEAT", L"56696", L"BUILDING", ""},
    {"CollectorTiltedPastUpright", false, L"inclinazColl1", L"120", L"SOLARCOLL", "(an angle from 0 to 90 degrees)"},
    {"AbsorberLargerThanTheCollector", false, L"AREA_ABSOR", L"2.5", L"SOLARCOLL",
     "AREA_ABSOR = 2.5 is above AREA_LORDA = 2.02", nullptr, L"AREA_LORDA", L"2.02"},
    {"TankPartLargerThanTheTank", false, L"VOL_TIT", L"0.5", L"TANK", "VOL_TIT = 0.5 is above VOL_TANK = 0.3", nullptr,
     L"VOL_TANK", L"0.3"},
    // An equation plant: the supply temperature of its heating loads.
    {"SupplyAtMinusFiveHundredKelvin", false, L"tempMandata", L"-500", L"LOAD_RBT", "(a water temperature from"},
    {"SupplyOfRadiators", false, L"tempMandata", L"343.15", L"LOAD_RAT", ""},
    {"HeatingDaysInAMonthAboveThirtyOne", false, L"ggRisc1", L"40", L"LOAD_RAT",
     "(a whole number of days from 0 to 31)"},
    // The hot water drawn in a month: the solar solver refused it only after the project was
    // rewritten.
    {"HotWaterOfMinusABillionLitresInJanuary", false, L"gennaio", L"-1e9", L"LOAD_ACS",
     "(an amount of hot water from 0 to 100000000 l a month)"},
    {"HotWaterOfTenToTheThirtyLitresInDecember", false, L"dicembre", L"1e30", L"LOAD_ACS", "(an amount of hot water"},
    {"HotWaterOfTheSampleInFebruary", false, L"febbraio", L"5600", L"LOAD_ACS", ""},
    {"HotWaterEnergyOfAMonthNegative", false, L"kwhmese3", L"-10", L"LOAD_ACS", "(an energy from 0 to"},
    // A simulated room of one node: its start temperature, heat loss and heat capacity, numbers or
    // formulas the engine evaluates (a formula is the engine's to check).
    {"RoomStartingAtFiveThousandKelvin", false, L"PARAMETER_T0", L"5000", L"SIM_COMPONENT",
     "(an air temperature from 223.15 K to 333.15 K", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomStartingAtMinusABillionKelvin", false, L"PARAMETER_T0", L"-1e9", L"SIM_COMPONENT",
     "(an air temperature from", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomStartingAtTwentyDegrees", false, L"PARAMETER_T0", L"293.15", L"SIM_COMPONENT", "", nullptr, L"TOVRA_MODEL",
     L"Room"},
    {"RoomStartingAtAFormula", false, L"PARAMETER_T0", L"TE+15", L"SIM_COMPONENT", "", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomOfNegativeHeatCapacity", false, L"PARAMETER_C", L"-1500000", L"SIM_COMPONENT",
     "(a heat capacity above 0 J/K, up to 1e12 J/K)", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomOfHeatCapacityWithLettersAfterIt", false, L"PARAMETER_C", L"3abc", L"SIM_COMPONENT", kNotANumber, nullptr,
     L"TOVRA_MODEL", L"Room"},
    {"RoomLosingMinusABillionWattsAKelvin", false, L"PARAMETER_UA", L"-1e9", L"SIM_COMPONENT",
     "(a heat loss coefficient from 0 to 1000000 W/K)", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomHeatedWithMinusABillionWatts", false, L"PARAMETER_Q", L"-1e9", L"SIM_COMPONENT",
     "(a power from 0 W to 100 MW)", nullptr, L"TOVRA_MODEL", L"Room"},
    {"RoomHeatedAsTheCatalogueHeatsIt", false, L"PARAMETER_Q", L"1000", L"SIM_COMPONENT", "", nullptr, L"TOVRA_MODEL",
     L"Room"},
    // The radiator of a plant beside a simulation: the room's heat loss it takes and the room's
    // temperature.
    {"RadiatorOfARoomLosingMinusABillionWattsAKelvin", false, L"PARAMETER_UA", L"-1e9", L"PLANT_COMPONENT",
     "(a heat loss coefficient from 0 to 1000000 W/K)", nullptr, L"TOVRA_MODEL", L"Radiator"},
    {"RadiatorOfARoomAtFiveHundredKelvin", false, L"PARAMETER_TSET", L"500", L"PLANT_COMPONENT",
     "(a room temperature from 273.15 K to 323.15 K", nullptr, L"TOVRA_MODEL", L"Radiator"},
    {"RadiatorOfTheCatalogue", false, L"PARAMETER_TSET", L"293.15", L"PLANT_COMPONENT", "", nullptr, L"TOVRA_MODEL",
     L"Radiator"},
    {"RadiatorOfNoOutput", false, L"PARAMETER_PNOM", L"0", L"PLANT_COMPONENT", "(a power above 0 W, up to 100 MW)",
     nullptr, L"TOVRA_MODEL", L"Radiator"},
    // Another model's parameter of the same name is that model's own.
    {"OtherModelsParameter", false, L"PARAMETER_C", L"-3", L"SIM_COMPONENT", "", nullptr, L"TOVRA_MODEL", L"Pump"},
    // The simulation's solver table: times forward, a step above 0.
    {"SimulationStepNegative", true, L"PARAMETER",
     L"(Name,Value,Type,Info.ita;StartTime,0,Value,s;StopTime,86400,Value,s;Step,-3600,Value,s)", L"SIM_COMPONENT",
     "gives Step the value -3600, outside its range (a time step above 0 s"},
    {"SimulationStepOfTheSample", true, L"PARAMETER",
     L"(Name,Value,Type,Info.ita;StartTime,0,Value,s;StopTime,86400,Value,s;Step,3600,Value,s)", L"SIM_COMPONENT", ""},
    {"SimulationStoppingBeforeItStarts", true, L"PARAMETER",
     L"(Name,Value,Type,Info.ita;StartTime,7200,Value,s;StopTime,3600,Value,s;Step,60,Value,s)", L"SIM_COMPONENT",
     "gives StopTime the value 3600, before its StartTime 7200"},
    {"SimulationStepThatIsNoNumber", true, L"PARAMETER",
     L"(Name,Value,Type,Info.ita;StartTime,0,Value,s;StopTime,86400,Value,s;Step,0x10,Value,s)", L"SIM_COMPONENT",
     "gives Step the value 0x10, is not a number"},
};

INSTANTIATE_TEST_SUITE_P(Values, InputRange, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The physical ranges against what the program ships: every catalogue item, every sample project
// and document model holds values within their ranges and in their order. A range or an
// order too narrow for real data would refuse a designer's honest project.
namespace
{

using namespace projtest;
namespace fs = std::filesystem;

class ShippedRanges : public ShippedCatalogueTest
{
};

TEST_F(ShippedRanges, EveryCatalogueItemIsWithinItsRanges)
{
    DbResult ids;
    ASSERT_TRUE(ids.QueryText(L"SELECT DISTINCT objid FROM objects ORDER BY CAST(objid AS INTEGER)"));
    ASSERT_GT(ids.rowCount, 50);
    std::wstring faults;
    for (int row = 0; row < ids.rowCount; ++row) {
        const int objid = std::stoi(ids.values[static_cast<size_t>(row)]);
        Vars vars;
        ASSERT_TRUE(LoadObjectVars(TheCommonDb(), vars, objid));
        const std::wstring group = vars.GetText(L"GROUP");
        const ItemValueLookup lookup = [&vars](const wchar_t* name) {
            const int at = vars.IndexOf(name);
            return at >= 0 ? vars.values[static_cast<size_t>(at)] : std::wstring();
        };
        for (size_t i = 0; i < vars.names.size(); ++i) {
            const std::wstring fault = CheckPhysicalValue(vars.names[i], vars.values[i], group, lookup);
            if (!fault.empty())
                faults += vars.GetText(L"NAME") + L": " + vars.names[i] + L" = " + vars.values[i] + L" " + fault +
                          L"\n";
        }
        const std::wstring order = CheckPhysicalOrder(group, lookup);
        if (!order.empty())
            faults += vars.GetText(L"NAME") + L": " + order + L"\n";
    }
    EXPECT_EQ(WideToUtf8(faults), "");
}

TEST_F(ShippedRanges, EverySampleTemplateAndDocumentModelIsWithinItsRanges)
{
    std::vector<fs::path> files;
    // The templates of the solar calculation are the program's own data, read by the template
    // search, not calculated as a designer's project.
    for (const char* folder : {"Projects", "Data/DocModels", "Data/SubPrjModels"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(TOVRA_SOURCE_DIR) / folder))
            if (e.path().extension() == ".tovra")
                files.push_back(e.path());
    ASSERT_GT(files.size(), 12u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        TovraDoc doc;
        const fs::path copy = work() / file.filename();
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(doc.OnOpenDocument(copy.wstring()));
        for (const auto& sub : doc.subProjects)
            EXPECT_EQ(WideToUtf8(FindInputRangeError(*sub)), "") << WideToUtf8(sub->typeKey);
    }
}

} // namespace

// A value left empty or blank where a calculation reads a number: refused naming the item and the
// key (quoting the value as it stands, blanks and all), or, where the calculation takes a value of
// its own for it, passed and that value said. A quote or a report takes nothing for it: a count the
// calculation sizes is refused there too (a quote billed an empty collector count as 0 collectors,
// a blank one as 20), and nothing is said of the rest.
namespace
{

const char kRequiredText[] = "is empty: a number is required";

struct EmptyCase {
    const char* name;
    const wchar_t* subType; // the sub-project's type
    const wchar_t* group;   // the item's GROUP; nullptr: the key is the project's own
    const wchar_t* key;
    const wchar_t* value;   // "" or blanks
    const char* refused;    // what the refusal says; "" when the value is taken
    const char* taken;      // what the calculation takes, as the note says it; "" when refused,
                            // nullptr for a choice that is neither refused nor said
    // The GROUP of a second item, a load whose requirement a cascade's run works out; nullptr: none.
    const wchar_t* load = nullptr;
    // The first month's energy of a hot-water load, typed; nullptr: none.
    const wchar_t* firstMonth = nullptr;
    // A value the calculation takes for itself that a quote or a report refuses: a count it sizes.
    bool sized = false;
};

class EmptyNumber : public ::testing::TestWithParam<EmptyCase>
{
};

TEST_P(EmptyNumber, IsRefusedOrItsDefaultIsSaid)
{
    const EmptyCase& c = GetParam();
    SolarDoc sub(nullptr, c.subType, L"3d", L"Home", L"G");
    // What a file may hold of the requirements, which a run works out again from the loads.
    sub.projectVars.Set(L"webPowerACS", L"20");
    sub.projectVars.Set(L"webPowerRIS", L"30");
    auto* item = new SolarObject;
    item->owner = &sub;
    item->id = 4;
    item->varsDbObj.Set(L"NAME", L"Part");
    item->varsDbObj.Set(L"GROUP", c.group ? c.group : L"NOTE");
    sub.items.push_back(item);
    if (c.firstMonth)
        item->varsDbObj.Set(L"kwhmese1", c.firstMonth);
    (c.group ? item->varsDbObj : sub.projectVars).Set(c.key, c.value);
    if (c.load) {
        auto* load = new SolarObject;
        load->owner = &sub;
        load->id = 5;
        load->varsDbObj.Set(L"NAME", L"Load");
        load->varsDbObj.Set(L"GROUP", c.load);
        sub.items.push_back(load);
    }

    const std::string error = WideToUtf8(FindInputRangeError(sub));
    const std::string read = WideToUtf8(FindInputRangeError(sub, InputUse::Reading));
    const std::vector<InputDefault> defaults = FindInputDefaults(sub);
    const std::string where = c.group ? "item \"Part\" (id 4): " : "the project's data: ";
    const std::string refusal =
        "input error: " + where + WideToUtf8(c.key) + " = \"" + WideToUtf8(c.value) + "\" " + (*c.refused ? c.refused : kRequiredText);
    if (*c.refused) {
        EXPECT_NE(error.find(refusal), std::string::npos) << error;
        EXPECT_EQ(read, error);
        EXPECT_TRUE(defaults.empty());
        return;
    }
    EXPECT_EQ(error, "");
    if (c.sized)
        EXPECT_NE(read.find(refusal), std::string::npos) << read;
    else
        EXPECT_EQ(read, "");
    if (!c.taken) {
        EXPECT_TRUE(defaults.empty());
        return;
    }
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(WideToUtf8(defaults[0].key), WideToUtf8(c.key));
    const std::string said = WideToUtf8(InputDefaultText(defaults[0]));
    EXPECT_NE(said.find(WideToUtf8(c.key) + " is empty, so " + c.taken), std::string::npos) << said;
}

const char kRequired[] = "is empty: a number is required";

const EmptyCase kEmptyCases[] = {
    // An equation plant's building, hot water and collectors: none read as 0.
    {"EquationBuildingTemperature", L"equation", L"BUILDING", L"TEMP_EDIFICIO", L"", kRequired, ""},
    {"EquationBuildingTemperatureBlank", L"equation", L"BUILDING", L"TEMP_EDIFICIO", L"  ", kRequired, ""},
    {"EquationHotWaterTemperature", L"equation", L"LOAD_ACS", L"tempACS", L"", kRequired, ""},
    {"EquationBuildingArea", L"equation", L"BUILDING", L"SUP_EDIFICIO", L" \t", kRequired, ""},
    {"EquationCollectorCount", L"equation", L"SOLARCOLL", L"numColl1", L"", kRequired, ""},
    // A choice rather than a number: passed, and nothing said of it.
    {"EquationHeatPumpCoolingEfficiency", L"equation", L"HEATPUMP", L"EER_MAX", L"", "", nullptr},
    // A solar plant sizes a field left without its count, never its tilt or azimuth.
    {"SolarCollectorCount", L"solar", L"SOLARCOLL", L"numColl1", L"", "", "the calculation sizes the collector field",
     nullptr, nullptr, true},
    {"SolarCollectorCountBlank", L"solar", L"SOLARCOLL", L"numColl1", L"   ", "",
     "the calculation sizes the collector field", nullptr, nullptr, true},
    {"SolarCollectorTilt", L"solar", L"SOLARCOLL", L"inclinazColl1", L"", kRequired, ""},
    {"SolarCollectorAzimuth", L"solar", L"SOLARCOLL", L"supAngAzim1", L"  ", kRequired, ""},
    {"SolarMonthlyHotWater", L"solar", L"LOAD_ACS", L"gennaio", L"", kRequired, ""},
    // A month's energy in kWh left empty with the first month's: the run works them out from the
    // load's demand; with the first one typed, each month is read as typed.
    {"SolarMonthlyHotWaterInKwhLeftToTheRun", L"solar", L"LOAD_ACS", L"kwhmese1", L" ", "", nullptr},
    {"SolarMonthlyHotWaterInKwh", L"solar", L"LOAD_ACS", L"kwhmese3", L" ", kRequired, "", nullptr, L"120"},
    // A flue system's base and an air duct.
    {"FlueBaseHeight", L"pyr-x", L"PYRX_BASE", L"ALTEZZA_BASE", L"", kRequired, ""},
    {"AirDuctDiameter", L"veltar", L"TUBAZIONE", L"INT_DIAMETER", L"", kRequired, ""},
    {"AirDuctDiameterBlank", L"veltar", L"TUBAZIONE", L"INT_DIAMETER", L"  ", kRequired, ""},
    {"AirUnitPressure", L"veltar", L"UTA", L"DP_RAFF", L"", "", nullptr},
    // A boiler cascade: its power, else the requirements of the project's loads, which a run works
    // out from its hot-water load and its building (the figures a file holds are worked out again).
    {"CascadePowerOfAHotWaterLoad", L"tar-q", L"BOILER_TARQ", L"webPowerTOT", L"", "",
     "the cascade is chosen for the requirements the project's loads give", L"LOAD_ACS"},
    {"CascadePowerOfABuilding", L"tar-q", L"BOILER_TARQ", L"webPowerTOT", L" ", "",
     "the cascade is chosen for the requirements the project's loads give", L"BUILDING"},
    {"CascadePowerWithoutAnyLoad", L"tar-q", L"BOILER_TARQ", L"webPowerTOT", L"", kRequired, ""},
    {"CascadePowerWithAHeatingLoadAlone", L"tar-q", L"BOILER_TARQ", L"webPowerTOT", L"", kRequired, "",
     L"LOAD_RAT"},
    {"CascadeUnits", L"tar-q", L"BOILER_TARQ", L"nmaxGen", L"", kRequired, ""},
    {"CascadeTolerance", L"tar-q", L"BOILER_TARQ", L"tollGen", L"", kRequired, ""},
    // The project's own values.
    {"ProjectAirTemperature", L"pyr-x", nullptr, L"AIR_TEMPERATURE", L"", kRequired, ""},
    {"SolarCircuitsFluid", L"solar", nullptr, L"liquid1", L"", kRequired, ""},
    {"ProjectHotWaterPower", L"tar-q", nullptr, L"webPowerACS", L" ", kRequired, ""},
};

INSTANTIATE_TEST_SUITE_P(Values, EmptyNumber, ::testing::ValuesIn(kEmptyCases),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

} // namespace

// A boiler cascade's case as its calculation leaves it in the case document: the cascade's item
// (its design object in the group BOILER_TARQ, its NMAXGEN) and the models the calculation chose
// for the case, each an item of its own (a newElemQuery) whose NUMGEN units the quote ("/pg")
// bills. The calculation chooses 1 to NMAXGEN units in all (NMAXGEN as it takes it: a whole number
// from 1 to 10, else 4): a model billed outside what its cascade leaves for it is refused naming
// the model and its NUMGEN, whatever NUMGEN's own range (0 to 100) allows. 100 modules of the
// sample's 3,900.00 were billed 390,000.00, and 5 modules over an NMAXGEN of 4.
namespace
{

struct CascadeCase {
    const char* name;
    const wchar_t* mostUnits;          // the cascade's NMAXGEN as the document holds it
    std::vector<const wchar_t*> units; // each model's NUMGEN, models 2, 3 ...
    const char* error;                 // "" when the cascade passes
    int faultId = 0;                   // the model named
    bool cascadeItem = true;           // false: satellites alone, no cascade to bound them
};

class ChosenCascade : public ::testing::TestWithParam<CascadeCase>
{
};

TEST_P(ChosenCascade, BillsOneToItsMostUnitsOrIsRefusedNamingTheModel)
{
    const CascadeCase& c = GetParam();
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    auto* cascade = new SolarObject;
    cascade->owner = &sub;
    cascade->id = 1;
    Vars design;
    design.Set(L"NAME", L"CASCATA");
    design.Set(L"GROUP", c.cascadeItem ? L"BOILER_TARQ" : L"SATELLITI_TARQ");
    cascade->object = sub.scene.AddObject(design);
    // The first model's values merged over the cascade's, as the case document holds them.
    cascade->varsDbObj.Set(L"NAME", L"MODULA 35");
    cascade->varsDbObj.Set(L"GROUP", L"PYRX_BOILER");
    cascade->varsDbObj.Set(L"NMAXGEN", c.mostUnits);
    cascade->varsDbObj.Set(L"NUMGEN", L"0");
    sub.items.push_back(cascade);
    for (size_t m = 0; m < c.units.size(); ++m) {
        auto* model = new SolarObject;
        model->owner = &sub;
        model->id = static_cast<uint32_t>(2 + m);
        model->varsDbObj.Set(L"NAME", m == 0 ? L"MODULA 35" : L"MODULA 24");
        model->varsDbObj.Set(L"GROUP", L"PYRX_BOILER");
        model->varsDbObj.Set(L"newElemQuery", L"SELECT DISTINCT(objid) FROM objects WHERE varname='NAME'");
        model->varsDbObj.Set(L"NUMGEN", c.units[m]);
        sub.items.push_back(model);
    }

    const std::string error = WideToUtf8(FindInputRangeError(sub, InputUse::Reading));
    if (!*c.error) {
        EXPECT_EQ(error, "");
        return;
    }
    const std::string model = c.faultId == 2 ? "MODULA 35" : "MODULA 24";
    EXPECT_NE(error.find("input error: item \"" + model + "\" (id " + std::to_string(c.faultId) +
                         "): NUMGEN = " + WideToUtf8(c.units[static_cast<size_t>(c.faultId - 2)])),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

const CascadeCase kCascadeCases[] = {
    {"FourOfFour", L"4", {L"4"}, ""},
    {"TwoAndTwoOfFour", L"4", {L"2", L"2"}, ""},
    {"OneOfOne", L"1", {L"1"}, ""},
    {"TenOfTen", L"10", {L"10"}, ""},
    {"FiveOverFour", L"4", {L"5"}, "is outside its range (a whole number from 1 to 4, the cascade's NMAXGEN)", 2},
    {"AHundredModules", L"4", {L"100"}, "(a whole number from 1 to 4, the cascade's NMAXGEN)", 2},
    {"NoModuleBilled", L"4", {L"0"}, "(a whole number from 1 to 4, the cascade's NMAXGEN)", 2},
    // Three of the first model leave one for the second: two of it make five.
    {"ThreeAndTwoOverFour",
     L"4",
     {L"3", L"2"},
     "(a whole number from 1 to 1: the cascade takes at most NMAXGEN = 4 units and its models before it take 3)",
     3},
    // An NMAXGEN outside 1 to 10 is taken as 4, as the calculation takes it.
    {"TwelveTakenAsFour", L"12", {L"5"}, "(a whole number from 1 to 4, the cascade's NMAXGEN)", 2},
    {"TwelveTakenAsFourPasses", L"12", {L"4"}, ""},
    // Not a whole number: NUMGEN's own range says so.
    {"UnitsNotWhole", L"4", {L"2.5"}, "is outside its range (a whole number from 0 to 100)", 2},
    // Satellites are counted by their own NUMSAT: no cascade bounds them.
    {"SatellitesAlone", L"4", {L"6"}, "", 0, false},
};

INSTANTIATE_TEST_SUITE_P(Units, ChosenCascade, ::testing::ValuesIn(kCascadeCases),
                         [](const ::testing::TestParamInfo<CascadeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
