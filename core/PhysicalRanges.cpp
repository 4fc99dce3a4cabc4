#include "core/PhysicalRanges.h"

#include "core/ListText.h"
#include "core/Strings.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <fmt/xchar.h>
#include <initializer_list>
#include <iterator>
#include <limits>

namespace
{

constexpr double kNone = std::numeric_limits<double>::infinity();

struct Range {
    double lowest;
    bool lowestIncluded;
    double highest;      // always included
    const wchar_t* text; // what the message says the range is
    bool whole = false;  // a count: a whole number
};

// What a value holds: one number, or a list (the fuel's components with their shares in per cent,
// "(CH4,90,C2H6,10)"; counts, "(2,1)").
enum class Form { Number, Shares, Counts };

// Temperatures in kelvin. EN 13384-1's equations of the flue gas's properties (specific heat,
// conductivity, viscosity) are written for 0 to 1000 °C; the outside air of a design lies within
// -50 and +60 °C; water in the circuits of a building is liquid at the pressures they run at,
// 0 to 100 °C (a heating supply, the hot water, the cold water from the mains); a room is kept
// between 0 and 50 °C.
constexpr Range kFlueGasTemperature{273.15, true, 1273.15, L"a flue-gas temperature from 273.15 K to 1273.15 K, "
                                                           L"0 to 1000 °C"};
constexpr Range kAirTemperature{223.15, true, 333.15, L"an air temperature from 223.15 K to 333.15 K, -50 to 60 °C"};
constexpr Range kWaterTemperature{273.15, true, 373.15, L"a water temperature from 273.15 K to 373.15 K, 0 to 100 °C"};
constexpr Range kRoomTemperature{273.15, true, 323.15, L"a room temperature from 273.15 K to 323.15 K, 0 to 50 °C"};
// A fluid's freezing and boiling points: pure water to the most glycol a solar fluid holds, at
// the pressures its circuit runs at.
constexpr Range kFluidTemperature{173.15, true, 473.15, L"a temperature from 173.15 K to 473.15 K, -100 to 200 °C"};
// An appliance of a flue system or a cascade: the largest boilers of a building's plant room hold
// some tens of MW, and burn no more than some tens of kg of flue gas a second.
constexpr Range kPower{0, false, 1e8, L"a power above 0 W, up to 100 MW"};
constexpr Range kPowerOrNone{0, true, 1e8, L"a power from 0 W to 100 MW"};
constexpr Range kPowerKw{0, true, 1e5, L"a power from 0 to 100000 kW"};
constexpr Range kMassFlow{0, false, 1000, L"a flue-gas mass flow above 0 kg/s, up to 1000 kg/s"};
constexpr Range kMassFlowOrNone{0, true, 1000, L"a flue-gas mass flow from 0 to 1000 kg/s"};
// Lower heating values: hydrogen's 120 MJ/kg is the highest of any fuel.
constexpr Range kCalorificValue{0, false, 150, L"a calorific value above 0, up to 150"};
constexpr Range kFuelDensity{0, true, 2000, L"a density from 0 to 2000 kg/m3"};
// A chimney rises (a piece of 1 mm is no chimney), and no chimney is taller than 500 m; a
// connecting pipe or a collector may run level.
constexpr Range kChimneyLength{0.01, true, 500, L"a length from 0.01 m to 500 m"};
constexpr Range kPipeLength{0, true, 500, L"a length from 0 m to 500 m"};
constexpr Range kSection{0, false, 10, L"a size above 0 m, up to 10 m"};
constexpr Range kSectionArea{0, false, 100, L"an area above 0 m2, up to 100 m2"};
constexpr Range kSize{0, true, 10, L"a size from 0 m to 10 m"};
constexpr Range kRoughness{0, true, 0.1, L"a roughness from 0 m to 0.1 m"};
// A loss coefficient (zeta) is never negative: a negative one would make a terminal or a bend
// push the flue gas instead of holding it back.
constexpr Range kLossCoefficient{0, true, 100, L"a loss coefficient from 0 to 100"};
constexpr Range kElementCount{0, true, 1000, L"a whole number from 0 to 1000", true};
constexpr Range kThermalResistance{0, true, 100, L"a thermal resistance from 0 to 100 m2K/W"};
constexpr Range kNotNegative{0, true, kNone, L"a number not below 0"};
constexpr Range kFraction{0, true, 1, L"a share from 0 to 1"};
constexpr Range kPercent{0, true, 100, L"a share from 0 to 100 %"};
// The height of a site above sea level: from the lowest dry land to the highest summit.
constexpr Range kAltitude{-500, true, 9000, L"a height above sea level from -500 to 9000 m"};
constexpr Range kLatitude{-90, true, 90, L"a latitude from -90 to 90 degrees"};
// A boiler cascade: the search's own window of tolerance and units.
constexpr Range kTolerance{0, true, 50, L"a tolerance from 0 to 50 %"};
constexpr Range kCascadeUnits{1, true, 10, L"a whole number from 1 to 10", true};
constexpr Range kUnits{1, true, 100, L"a whole number from 1 to 100", true};
constexpr Range kPersons{0, true, 100000, L"a whole number from 0 to 100000", true};
// An air duct in a room.
constexpr Range kDuctDiameter{0, false, 5, L"a diameter above 0 m, up to 5 m"};
constexpr Range kDuctLength{0, false, 500, L"a length above 0 m, up to 500 m"};
constexpr Range kDuctPartLength{0, true, 500, L"a length from 0 m to 500 m"};
constexpr Range kWallThickness{0, false, 0.1, L"a thickness above 0 m, up to 0.1 m"};
constexpr Range kConductivity{0, false, 500, L"a conductivity above 0 W/mK, up to 500 W/mK"};
constexpr Range kRoomSize{0, false, 1000, L"a size above 0 m, up to 1000 m"};
constexpr Range kRoomDistance{0, true, 1000, L"a distance from 0 m to 1000 m"};
constexpr Range kAirSpeed{0, false, 100, L"a speed above 0 m/s, up to 100 m/s"};
constexpr Range kAngle{0, true, 360, L"an angle from 0 to 360 degrees"};
constexpr Range kBandAngle{-360, true, 360, L"an angle from -360 to 360 degrees"};
constexpr Range kHoleDistance{0, true, 1, L"a distance from 0 m to 1 m"};
constexpr Range kBands{0, true, 100, L"a whole number from 0 to 100", true};
constexpr Range kFactor{0, false, 1000, L"a factor above 0, up to 1000"};
constexpr Range kHumidity{0, true, 100, L"a relative humidity from 0 to 100 %"};
constexpr Range kAirFlow{0, true, 1000, L"an air flow from 0 to 1000 m3/s"};
constexpr Range kPressure{0, true, 1e7, L"a pressure from 0 to 10000000 Pa"};
// A solar or equation plant.
constexpr Range kCollectorArea{0, false, 100, L"an area above 0 m2, up to 100 m2"};
constexpr Range kEfficiency{0, false, 1, L"an efficiency above 0, up to 1"};
constexpr Range kLossFactor{0, true, 100, L"a loss coefficient from 0 to 100 W/m2K"};
constexpr Range kTilt{0, true, 90, L"an angle from 0 to 90 degrees"};
constexpr Range kAzimuth{-180, true, 180, L"an angle from -180 to 180 degrees"};
constexpr Range kCollectors{0, true, 10000, L"a whole number from 0 to 10000", true};
constexpr Range kCircuitLength{0, true, 1000, L"a length from 0 m to 1000 m"};
constexpr Range kPipeDiameter{0, false, 1, L"a diameter above 0 m, up to 1 m"};
constexpr Range kInsulation{0, true, 1, L"a thickness from 0 m to 1 m"};
constexpr Range kTankVolume{0, false, 100, L"a volume above 0 m3, up to 100 m3"};
constexpr Range kTankPart{0, true, 100, L"a volume from 0 m3 to 100 m3"};
constexpr Range kBuildingArea{0, false, 1e6, L"an area above 0 m2, up to 1000000 m2"};
constexpr Range kFloorArea{0, true, 1e6, L"an area from 0 m2 to 1000000 m2"};
constexpr Range kTransmittance{0, true, 10, L"a transmittance from 0 to 10 W/m2K"};
constexpr Range kDaysInAMonth{0, true, 31, L"a whole number of days from 0 to 31", true};
constexpr Range kDaysInAYear{0, true, 366, L"a number of days from 0 to 366"};
constexpr Range kFluidProperty{0, false, 1e5, L"a number above 0, up to 100000"};
constexpr Range kRatio{0, true, 100, L"a number from 0 to 100"};

// The item groups of a flue system's ducts, and of its appliances and fuels (a group matches when
// the item's GROUP holds the text).
const std::initializer_list<const wchar_t*> kChimneys = {L"PYRX_CHIMNEY"};
const std::initializer_list<const wchar_t*> kPipes = {L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR"};
const std::initializer_list<const wchar_t*> kDucts = {L"PYRX_CHIMNEY", L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR",
                                                       L"PYRX_TERMINAL", L"PYRX_BASE"};
const std::initializer_list<const wchar_t*> kDuctEnds = {L"PYRX_TERMINAL", L"PYRX_BASE"};
const std::initializer_list<const wchar_t*> kAppliances = {L"BOILER"};
const std::initializer_list<const wchar_t*> kFuels = {L"FUEL"};
const std::initializer_list<const wchar_t*> kFlueBuildings = {L"PYRX_BUILDING"};
const std::initializer_list<const wchar_t*> kCascades = {L"BOILER_TARQ"};
const std::initializer_list<const wchar_t*> kSatellites = {L"SATELLITI_TARQ"};
const std::initializer_list<const wchar_t*> kAirDucts = {L"TUBAZIONE"};
const std::initializer_list<const wchar_t*> kRooms = {L"AMBIENTE"};
const std::initializer_list<const wchar_t*> kAirUnits = {L"UTA"};
const std::initializer_list<const wchar_t*> kCollectorItems = {L"SOLARCOLL"};
const std::initializer_list<const wchar_t*> kCircuitPipes = {L"FLEX"};
const std::initializer_list<const wchar_t*> kTanks = {L"TANK"};
const std::initializer_list<const wchar_t*> kPlantBuildings = {L"BUILDING"};
const std::initializer_list<const wchar_t*> kHotWater = {L"LOAD_ACS"};
const std::initializer_list<const wchar_t*> kHeatingLoads = {L"LOAD_RAT", L"LOAD_RBT"};
const std::initializer_list<const wchar_t*> kFluids = {L"LIQUID"};
const std::initializer_list<const wchar_t*> kCirculationUnits = {L"CIRCUNIT"};
const std::initializer_list<const wchar_t*> kGenerators = {L"HEATER", L"HEATPUMP"};
const std::initializer_list<const wchar_t*> kAny = {};

struct Rule {
    const wchar_t* name; // the variable, or the start of its name when prefix is set
    bool prefix;
    std::initializer_list<const wchar_t*> groups; // empty: every item and the project
    const wchar_t* shapeKey;                      // the rule holds when this variable ...
    const wchar_t* shape;                         // ... has this value (a duct's section shape)
    Range range;
    Form form = Form::Number;
};

// The first rule that fits a name, group and shape gives the range: the narrower rules of an item
// kind come before the general rule of the same name.
const Rule kRules[] = {
    {L"TEMP_FUMI_", true, kAny, nullptr, nullptr, kFlueGasTemperature},
    {L"AIR_TEMPERATURE", false, kAny, nullptr, nullptr, kAirTemperature},
    {L"proj_temp", false, kAny, nullptr, nullptr, kAirTemperature},
    {L"sea_level", false, kAny, nullptr, nullptr, kAltitude},
    // An appliance: its output at the lowest and highest load, its flue-gas flow there, the size
    // of its flue outlet. Other states (off) may be 0.
    {L"POT_UTIL_MIN", false, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_MAX", false, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_", true, kAny, nullptr, nullptr, kPowerOrNone},
    {L"POWER_NOM", false, kAppliances, nullptr, nullptr, kPower},
    {L"POWER_NOM", false, kAny, nullptr, nullptr, kPowerOrNone},
    {L"POWER_MIN", false, kAny, nullptr, nullptr, kPowerOrNone},
    {L"PORT_FUMI_MIN", false, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_MAX", false, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_", true, kAny, nullptr, nullptr, kMassFlowOrNone},
    {L"REND_", true, kAny, nullptr, nullptr, kNotNegative},
    {L"PERD_", true, kAny, nullptr, nullptr, kFraction},
    {L"CO2_MIN", false, kAny, nullptr, nullptr, kFraction},
    {L"CO2_MAX", false, kAny, nullptr, nullptr, kFraction},
    {L"O2_MIN", false, kAny, nullptr, nullptr, kFraction},
    {L"O2_MAX", false, kAny, nullptr, nullptr, kFraction},
    {L"SMOKE_DIAM", false, kAppliances, nullptr, nullptr, kSection},
    {L"SMOKE_DIAM", false, kAny, nullptr, nullptr, kSize},
    {L"AIR_DIAM", false, kAny, nullptr, nullptr, kSize},
    // An appliance's box: its sizes place it and its connections.
    {L"WIDTH", false, kAppliances, nullptr, nullptr, kSize},
    {L"HEIGHT", false, kAppliances, nullptr, nullptr, kSize},
    {L"DEPTH", false, kAppliances, nullptr, nullptr, kSize},
    // A fuel: its components' shares, its calorific values and Wobbe indices; its density may be 0
    // where it is not given (a solid fuel).
    {L"FRACTION", false, kFuels, nullptr, nullptr, kPercent, Form::Shares},
    {L"PCI", false, kFuels, nullptr, nullptr, kCalorificValue},
    {L"PCS", false, kFuels, nullptr, nullptr, kCalorificValue},
    {L"IWI", false, kFuels, nullptr, nullptr, kNotNegative},
    {L"IWS", false, kFuels, nullptr, nullptr, kNotNegative},
    {L"DENSITA", false, kFuels, nullptr, nullptr, kFuelDensity},
    // A duct: a chimney rises and has a length; a connecting pipe or collector may run level. Its
    // section has the sizes of its shape.
    {L"ALTEZZA", false, kChimneys, nullptr, nullptr, kChimneyLength},
    {L"ALTEZZA", false, kPipes, nullptr, nullptr, kPipeLength},
    {L"SVILUPPO", false, kChimneys, nullptr, nullptr, kChimneyLength},
    {L"SVILUPPO", false, kPipes, nullptr, nullptr, kPipeLength},
    {L"DIAM_INT", false, kDucts, L"SHAPE_INT", L"CIRC", kSection},
    {L"DIAM_EXT", false, kDucts, L"SHAPE_EXT", L"CIRC", kSection},
    {L"A_INT", false, kDucts, L"SHAPE_INT", L"RECT", kSection},
    {L"B_INT", false, kDucts, L"SHAPE_INT", L"RECT", kSection},
    {L"A_EXT", false, kDucts, L"SHAPE_EXT", L"RECT", kSection},
    {L"B_EXT", false, kDucts, L"SHAPE_EXT", L"RECT", kSection},
    {L"DIAM_H_INT", false, kDucts, L"SHAPE_INT", L"GENERIC", kSection},
    {L"AREA_INT", false, kDucts, L"SHAPE_INT", L"GENERIC", kSectionArea},
    {L"DIAM_H_EXT", false, kDucts, L"SHAPE_EXT", L"GENERIC", kSection},
    {L"AREA_EXT", false, kDucts, L"SHAPE_EXT", L"GENERIC", kSectionArea},
    {L"DIAM_INT", false, kAny, nullptr, nullptr, kSize},
    {L"DIAM_EXT", false, kAny, nullptr, nullptr, kSize},
    {L"RUGOSITY_INT", false, kAny, nullptr, nullptr, kRoughness},
    {L"RUGOSITY_EXT", false, kAny, nullptr, nullptr, kRoughness},
    {L"RT", false, kDucts, nullptr, nullptr, kThermalResistance},
    {L"ALTEZZA_BASE", false, kAny, nullptr, nullptr, kPipeLength},
    {L"TEMP_LIMIT", false, kDucts, nullptr, nullptr, kNotNegative},
    {L"PRESS_LIMIT", false, kDucts, nullptr, nullptr, kNotNegative},
    // Its local losses: the coefficients of its fittings and their counts, of its bends, of a
    // terminal or a base; the share of it that stands outside.
    {L"COEFF_C", true, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"QTYELEM_C", true, kDucts, nullptr, nullptr, kElementCount},
    {L"CURVA_SPOST_COEFF", false, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"CURVA_SPOST1_COEFF", false, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"CURVA_SPOST2_COEFF", false, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"COEFF", false, kDuctEnds, nullptr, nullptr, kLossCoefficient},
    {L"ESPOSIZIONE", false, kDucts, nullptr, nullptr, kFraction},
    // The building of a flue system: the opening that ventilates its room.
    {L"VENTILATION_AREA", false, kFlueBuildings, nullptr, nullptr, kNotNegative},
    // A boiler cascade: the power asked of it (kW), the search's tolerance and units, and the
    // units of a cascade given by hand or of a satellite.
    {L"webPowerTOT", false, kCascades, nullptr, nullptr, kPowerKw},
    {L"tollGen", false, kCascades, nullptr, nullptr, kTolerance},
    {L"nmaxGen", false, kCascades, nullptr, nullptr, kCascadeUnits},
    {L"LIST_QTY", false, kCascades, nullptr, nullptr, kUnits, Form::Counts},
    {L"NUMSAT", false, kSatellites, nullptr, nullptr, kUnits},
    {L"webPowerACS", false, kAny, nullptr, nullptr, kPowerKw},
    {L"webPowerRIS", false, kAny, nullptr, nullptr, kPowerKw},
    // An air duct (its quote prices its length and its end caps by its diameter), the room it
    // blows into and its air-handling units.
    {L"INT_DIAMETER", false, kAirDucts, nullptr, nullptr, kDuctDiameter},
    {L"L_CANALE", false, kAirDucts, nullptr, nullptr, kDuctLength},
    {L"L_MICROFORATO", false, kAirDucts, nullptr, nullptr, kDuctPartLength},
    {L"L_BICCHIERATURA", false, kAirDucts, nullptr, nullptr, kDuctPartLength},
    {L"SPESSORE_CANALE", false, kAirDucts, nullptr, nullptr, kWallThickness},
    {L"RUG", false, kAirDucts, nullptr, nullptr, kRoughness},
    {L"LAMBDA", false, kAirDucts, nullptr, nullptr, kConductivity},
    {L"N_FASCE", false, kAirDucts, nullptr, nullptr, kBands},
    {L"L_AMBIENTE", false, kAirDucts, nullptr, nullptr, kRoomSize},
    {L"H_AMBIENTE", false, kAirDucts, nullptr, nullptr, kRoomSize},
    {L"H_MIN_SUOLO", false, kAirDucts, nullptr, nullptr, kRoomDistance},
    {L"DIST_MIN_PARETI", false, kAirDucts, nullptr, nullptr, kRoomDistance},
    {L"VEL_MAX_FORI", false, kAirDucts, nullptr, nullptr, kAirSpeed},
    {L"ALPHA_TAGLIO", false, kAirDucts, nullptr, nullptr, kAngle},
    // Its hole bands (a size of 0 where a band has no holes of a kind).
    {L"alfa_", true, kAirDucts, nullptr, nullptr, kBandAngle},
    {L"diam_fori_", true, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_", true, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"dist_file_", true, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"n_file_fascia_", true, kAirDucts, nullptr, nullptr, kElementCount},
    {L"T_INDOOR_", true, kRooms, nullptr, nullptr, kAirTemperature},
    {L"HR_INDOOR_", true, kRooms, nullptr, nullptr, kHumidity},
    {L"H_REF_", true, kRooms, nullptr, nullptr, kRoomDistance},
    {L"VEL_COMFORT_", true, kRooms, nullptr, nullptr, kAirSpeed},
    {L"K_VEL_F_MAX", false, kRooms, nullptr, nullptr, kFactor},
    {L"RAPP_TT_DI", false, kRooms, nullptr, nullptr, kFactor},
    {L"RAPP_TL_TT", false, kRooms, nullptr, nullptr, kFactor},
    {L"VELOCITY_COEFF", false, kRooms, nullptr, nullptr, kFactor},
    {L"TEMPERATURE_COEFF", false, kRooms, nullptr, nullptr, kFactor},
    {L"R05_COEFF", false, kRooms, nullptr, nullptr, kFactor},
    {L"HOLE_SHAPE_COEFF", false, kRooms, nullptr, nullptr, kFactor},
    {L"Q_IN_", true, kAirUnits, nullptr, nullptr, kAirFlow},
    {L"TD_", true, kAirUnits, nullptr, nullptr, kAirTemperature},
    {L"UR_", true, kAirUnits, nullptr, nullptr, kHumidity},
    {L"DP_", true, kAirUnits, nullptr, nullptr, kPressure},
    // A solar plant and an equation plant: the collectors, the circuit's pipes and fluid, the
    // tank, the building, the loads and the generators.
    {L"AREA_ABSOR", false, kCollectorItems, nullptr, nullptr, kCollectorArea},
    {L"AREA_LORDA", false, kCollectorItems, nullptr, nullptr, kCollectorArea},
    {L"COLL_EFF_0", false, kCollectorItems, nullptr, nullptr, kEfficiency},
    {L"COEFF_A1", false, kCollectorItems, nullptr, nullptr, kLossFactor},
    {L"COEFF_A2", false, kCollectorItems, nullptr, nullptr, kLossFactor},
    {L"FLOWRATE_M2", false, kCollectorItems, nullptr, nullptr, kNotNegative},
    {L"MAX_SERIE", false, kCollectorItems, nullptr, nullptr, kUnits},
    {L"inclinazColl", true, kCollectorItems, nullptr, nullptr, kTilt},
    {L"supAngAzim", true, kCollectorItems, nullptr, nullptr, kAzimuth},
    {L"numColl", true, kCollectorItems, nullptr, nullptr, kCollectors},
    {L"MAXNUMCOLL", false, kCollectorItems, nullptr, nullptr, kCollectors},
    {L"LENGHT", false, kCircuitPipes, nullptr, nullptr, kCircuitLength},
    {L"HEIGHT", false, kCircuitPipes, nullptr, nullptr, kCircuitLength},
    {L"NELBOW", false, kCircuitPipes, nullptr, nullptr, kElementCount},
    {L"KELBOW", false, kCircuitPipes, nullptr, nullptr, kLossCoefficient},
    {L"INT_DIAMETER", false, kCircuitPipes, nullptr, nullptr, kPipeDiameter},
    {L"EXT_DIAMETER", false, kCircuitPipes, nullptr, nullptr, kPipeDiameter},
    {L"RUG", false, kCircuitPipes, nullptr, nullptr, kRoughness},
    {L"LAMBDA", false, kCircuitPipes, nullptr, nullptr, kConductivity},
    {L"THICKNESS_INSUL", false, kCircuitPipes, nullptr, nullptr, kInsulation},
    {L"VOL_TANK", false, kTanks, nullptr, nullptr, kTankVolume},
    {L"VOL_TIT", false, kTanks, nullptr, nullptr, kTankPart},
    {L"THICKNESS_INSUL", false, kTanks, nullptr, nullptr, kInsulation},
    {L"LAMBDA", false, kTanks, nullptr, nullptr, kConductivity},
    {L"RT", false, kTanks, nullptr, nullptr, kThermalResistance},
    {L"SUP_EDIFICIO", false, kPlantBuildings, nullptr, nullptr, kBuildingArea},
    {L"UG", false, kPlantBuildings, nullptr, nullptr, kTransmittance},
    {L"TEMP_EDIFICIO", false, kPlantBuildings, nullptr, nullptr, kRoomTemperature},
    {L"TEMP_EDIFICIO_COOLING", false, kPlantBuildings, nullptr, nullptr, kRoomTemperature},
    {L"frazioneF", false, kAny, nullptr, nullptr, kPercent},
    {L"latitudine", false, kPlantBuildings, nullptr, nullptr, kLatitude},
    {L"tempACS", false, kHotWater, nullptr, nullptr, kWaterTemperature},
    {L"tempAfredda", false, kHotWater, nullptr, nullptr, kWaterTemperature},
    {L"numerounita", false, kHotWater, nullptr, nullptr, kPersons},
    {L"GG_LOADTOT", false, kHotWater, nullptr, nullptr, kDaysInAYear},
    {L"tempMandata", false, kHeatingLoads, nullptr, nullptr, kWaterTemperature},
    {L"tempRitorno", false, kHeatingLoads, nullptr, nullptr, kWaterTemperature},
    {L"SUP_RISC", false, kHeatingLoads, nullptr, nullptr, kFloorArea},
    {L"ggRisc", true, kHeatingLoads, nullptr, nullptr, kDaysInAMonth},
    {L"PERC_GLICO", false, kFluids, nullptr, nullptr, kFraction},
    {L"DENSITY", false, kFluids, nullptr, nullptr, kFluidProperty},
    {L"DENSITY_", true, kFluids, nullptr, nullptr, kFluidProperty},
    {L"VISCOSITY", false, kFluids, nullptr, nullptr, kFluidProperty},
    {L"VISCOSITY_", true, kFluids, nullptr, nullptr, kFluidProperty},
    {L"HEATCAP", false, kFluids, nullptr, nullptr, kFluidProperty},
    {L"HEATCAP_", true, kFluids, nullptr, nullptr, kFluidProperty},
    {L"THERCOND", false, kFluids, nullptr, nullptr, kFluidProperty},
    {L"THERCOND_", true, kFluids, nullptr, nullptr, kFluidProperty},
    {L"T_FREEZ", false, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"T_FREEZ_CALC", false, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"T_BOIL", false, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"PERCGLICOLE", false, kCirculationUnits, nullptr, nullptr, kPercent},
    {L"PRESS_MAX", false, kCirculationUnits, nullptr, nullptr, kPressure},
    {L"QMAX", false, kCirculationUnits, nullptr, nullptr, kNotNegative},
    {L"POWER_RISC_MAX", false, kGenerators, nullptr, nullptr, kPowerKw},
    {L"POWER_RAFF_MAX", false, kGenerators, nullptr, nullptr, kPowerKw},
    {L"EER_MAX", false, kGenerators, nullptr, nullptr, kRatio},
    {L"NUM_PERSONS", false, kAny, nullptr, nullptr, kPersons},
};

// Pairs of values of one item whose order physics gives: the first is never above the second
// (strict: never equal either).
struct Order {
    const wchar_t* low;
    const wchar_t* high;
    std::initializer_list<const wchar_t*> groups;
    const wchar_t* shapeKey; // the pair holds when both shapes have this value
    const wchar_t* shape;
    bool strict;
    const wchar_t* text; // why
};

const Order kOrders[] = {
    // An appliance at its lowest load gives less than at its highest, and cooler flue gas.
    {L"TEMP_FUMI_MIN", L"TEMP_FUMI_MAX", kAppliances, nullptr, nullptr, false,
     L"the flue gas at the lowest load is not hotter than at the highest"},
    {L"POT_UTIL_MIN", L"POT_UTIL_MAX", kAppliances, nullptr, nullptr, false,
     L"the output at the lowest load is not above the output at the highest"},
    {L"PORT_FUMI_MIN", L"PORT_FUMI_MAX", kAppliances, nullptr, nullptr, false,
     L"the flue-gas flow at the lowest load is not above the flow at the highest"},
    {L"POWER_MIN", L"POWER_NOM", kAppliances, nullptr, nullptr, false,
     L"the lowest power is not above the nominal power"},
    // A duct's section lies inside its outside.
    {L"DIAM_INT", L"DIAM_EXT", kDucts, L"CIRC", L"CIRC", false, L"the inner diameter is not larger than the outer"},
    {L"A_INT", L"A_EXT", kDucts, L"RECT", L"RECT", false, L"the inner side is not longer than the outer"},
    {L"B_INT", L"B_EXT", kDucts, L"RECT", L"RECT", false, L"the inner side is not longer than the outer"},
    {L"AREA_INT", L"AREA_EXT", kDucts, L"GENERIC", L"GENERIC", false, L"the inner area is not larger than the outer"},
    // The lower heating value leaves the water's heat of condensation out of the higher.
    {L"PCI", L"PCS", kFuels, nullptr, nullptr, false, L"the lower calorific value is not above the higher"},
    {L"IWI", L"IWS", kFuels, nullptr, nullptr, false, L"the lower Wobbe index is not above the higher"},
    // An air duct: its perforated part is part of it, and it hangs inside its room.
    {L"L_MICROFORATO", L"L_CANALE", kAirDucts, nullptr, nullptr, false,
     L"the perforated length is not longer than the duct"},
    {L"H_MIN_SUOLO", L"H_AMBIENTE", kAirDucts, nullptr, nullptr, false, L"the duct hangs below the room's ceiling"},
    // A solar plant.
    {L"AREA_ABSOR", L"AREA_LORDA", kCollectorItems, nullptr, nullptr, false,
     L"the absorber area is not larger than the collector's gross area"},
    {L"INT_DIAMETER", L"EXT_DIAMETER", kCircuitPipes, nullptr, nullptr, false,
     L"the inner diameter is not larger than the outer"},
    {L"VOL_TIT", L"VOL_TANK", kTanks, nullptr, nullptr, false, L"the part of the tank is not larger than the tank"},
    {L"tempAfredda", L"tempACS", kHotWater, nullptr, nullptr, true, L"the hot water is hotter than the cold water"},
    {L"T_FREEZ", L"T_BOIL", kFluids, nullptr, nullptr, true, L"the fluid freezes below its boiling point"},
};

bool sameNoCase(const wchar_t* a, const std::wstring& b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(b[i]) != std::towupper(a[i]))
            return false;
    return true;
}

// The length of each rule's name, counted once (every value of every item is checked).
size_t nameLength(const Rule& rule)
{
    static const auto lengths = [] {
        std::array<size_t, std::size(kRules)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = std::wcslen(kRules[i].name);
        return out;
    }();
    return lengths[static_cast<size_t>(&rule - kRules)];
}

bool nameFits(const Rule& rule, const std::wstring& name)
{
    const size_t n = nameLength(rule);
    if (rule.prefix ? name.size() <= n : name.size() != n)
        return false;
    return sameNoCase(rule.name, name, n);
}

bool groupFits(const std::initializer_list<const wchar_t*>& groups, const std::wstring& group)
{
    if (groups.size() == 0)
        return true;
    for (const wchar_t* g : groups)
        if (group.find(g) != std::wstring::npos)
            return true;
    return false;
}

bool inRange(const Range& range, double v)
{
    const bool aboveLowest = range.lowestIncluded ? v >= range.lowest : v > range.lowest;
    return aboveLowest && v <= range.highest && (!range.whole || v == std::floor(v));
}

// The number text[first, last) starts with (text beyond last is blanks); whole when nothing but
// blanks and tabs follows it up to last. False when it starts with none.
bool leadingNumber(const std::wstring& text, size_t first, size_t last, double& value, bool& whole)
{
    const wchar_t* begin = text.c_str() + first;
    wchar_t* end = nullptr;
    value = std::wcstod(begin, &end);
    if (end == begin)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    whole = static_cast<size_t>(end - text.c_str()) >= last;
    return true;
}

// The value as one whole number written in the C locale ('.' for the decimals, an exponent),
// blanks around it allowed; false for anything else ("3,5", "3abc", "3 m", "").
bool wholeNumber(const std::wstring& text, double& value)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return false;
    bool whole = false;
    return leadingNumber(text, first, text.find_last_not_of(L" \t\r\n") + 1, value, whole) && whole;
}

// What a number no single-precision calculation can hold is: "" when it can hold it.
std::wstring notHeld(double v)
{
    if (std::isnan(v))
        return L"is not a number (the calculation cannot use it)";
    if (std::isinf(v))
        return L"is infinite (the calculation cannot use it)";
    if (std::fabs(v) > FLT_MAX)
        return L"is larger than 3.4e38, the largest number the calculation can hold";
    return std::wstring();
}

const wchar_t* const kNotANumber =
    L"is not a number: a number is written with '.' for its decimals and nothing after it";

std::wstring outside(const Range& range)
{
    return std::wstring(L"is outside its range (") + range.text + L")";
}

// A list of the fuel's components with their shares in per cent: every share a number within the
// range, all together no more than the whole (half a per cent over it for rounding).
std::wstring checkShares(const std::wstring& text, const Range& range)
{
    StringArray items;
    if (!SplitList(text, items) || items.empty() || items.size() % 2 != 0)
        return L"is not a list of components with their shares, as (CH4,90,C2H6,10)";
    double total = 0;
    for (size_t i = 1; i < items.size(); i += 2) {
        double share = 0;
        if (!wholeNumber(Trim(items[i]), share) || !notHeld(share).empty() || !inRange(range, share))
            return L"gives " + Trim(items[i - 1]) + L" the share " + Trim(items[i]) + L", outside its range (" +
                   range.text + L")";
        total += share;
    }
    if (total > 100.5)
        return fmt::format(L"gives shares of {:g} % together, more than the whole", total);
    return std::wstring();
}

// A list of counts: each a whole number within the range.
std::wstring checkCounts(const std::wstring& text, const Range& range)
{
    StringArray items;
    if (!SplitList(text, items) || items.empty())
        return L"is not a list of whole numbers, as (2,1)";
    for (const std::wstring& item : items) {
        double count = 0;
        if (!wholeNumber(Trim(item), count) || !notHeld(count).empty() || !inRange(range, count))
            return L"holds " + Trim(item) + L", outside its range (" + range.text + L")";
    }
    return std::wstring();
}

// Whether the item's variable key has the text shape (the item's own value, else its catalogue's).
bool hasShape(const ItemValueLookup& item, const wchar_t* key, const wchar_t* shape)
{
    return item && EqualsNoCase(Trim(item(key)), shape);
}

} // namespace

std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& rawValue, const std::wstring& group,
                                const ItemValueLookup& item)
{
    // The value as Trim gives it, read where it stands (every value of every item passes here).
    const wchar_t* const blanks = L" \t\r\n";
    const size_t first = rawValue.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = rawValue.find_last_not_of(blanks) + 1;
    double v = 0;
    bool whole = false;
    const bool number = leadingNumber(rawValue, first, last, v, whole) && whole;
    // A number a single-precision calculation cannot hold is no value of any variable.
    if (number && !notHeld(v).empty())
        return notHeld(v);
    // The values of one item are checked one after the other against its group.
    thread_local std::wstring lastGroup, upperGroup;
    if (group != lastGroup) {
        lastGroup = group;
        upperGroup = ToUpper(group);
    }
    for (const Rule& rule : kRules) {
        if (!nameFits(rule, name) || !groupFits(rule.groups, upperGroup))
            continue;
        if (rule.shapeKey && !hasShape(item, rule.shapeKey, rule.shape))
            continue;
        if (rule.form == Form::Shares)
            return checkShares(rawValue.substr(first, last - first), rule.range);
        if (rule.form == Form::Counts)
            return checkCounts(rawValue.substr(first, last - first), rule.range);
        // A number with text after it ("3,5", "3abc") would be read as its leading number, 3: it
        // is refused, not cut.
        if (!number)
            return kNotANumber;
        return inRange(rule.range, v) ? std::wstring() : outside(rule.range);
    }
    return std::wstring();
}

std::wstring CheckPhysicalOrder(const std::wstring& group, const ItemValueLookup& item)
{
    if (!item)
        return std::wstring();
    const std::wstring upperGroup = ToUpper(group);
    for (const Order& order : kOrders) {
        if (!groupFits(order.groups, upperGroup))
            continue;
        if (order.shapeKey && !(hasShape(item, L"SHAPE_INT", order.shape) && hasShape(item, L"SHAPE_EXT", order.shape)))
            continue;
        const std::wstring lowText = Trim(item(order.low)), highText = Trim(item(order.high));
        double low = 0, high = 0;
        if (!wholeNumber(lowText, low) || !wholeNumber(highText, high))
            continue; // a missing value, or one its own range refuses
        if (order.strict ? low < high : low <= high)
            continue;
        return std::wstring(order.low) + L" = " + lowText + L" is " + (low == high ? L"equal to " : L"above ") +
               order.high + L" = " + highText + L" (" + order.text + L")";
    }
    return std::wstring();
}
