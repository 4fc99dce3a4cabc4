#include "core/PhysicalRanges.h"

#include "core/LanguageText.h"
#include "core/ListText.h"
#include "core/Strings.h"
#include "core/texts/AboveUpTo.h"
#include "core/texts/EqualsAndMustStay.h"
#include "core/texts/FromTo.h"
#include "core/texts/IsLargerThan.h"
#include "core/texts/MoreThan.h"
#include "core/texts/NotBelow.h"
#include "core/texts/SharesOfValueAdd.h"
#include "core/texts/ValueCannotBeCalculated.h"
#include "core/texts/ValueHoldsOutsideIts.h"
#include "core/texts/ValueIsNotList.h"
#include "core/texts/ValueIsNotNumber.h"
#include "core/texts/ValueIsNotWhole.h"
#include "core/texts/ValueIsOutsideIts.h"
#include "core/texts/ValueIsRequired.h"
#include "core/texts/WholeNumber.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <fmt/xchar.h>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <vector>

namespace
{

constexpr double kNone = std::numeric_limits<double>::infinity();

struct Range {
    double lowest;
    bool lowestIncluded;
    double highest;      // always included; kNone: no upper bound
    const wchar_t* text; // what the message says the range is
    bool whole = false;  // a count: a whole number written in digits
    const wchar_t* unit = L"";
};

// What a value holds: one number; a list (the fuel's components with their shares in per cent,
// "(CH4,90,C2H6,10)"; counts, "(2,1)"); a number or a formula the engine evaluates (a simulation's
// parameters); a simulation's table of solver parameters (its times).
enum class Form { Number, Shares, Counts, NumberOrFormula, TimeTable };

// Temperatures in kelvin. EN 13384-1's equations of the flue gas's properties (specific heat,
// conductivity, viscosity) are written for 0 to 1000 °C; the outside air of a design lies within
// -50 and +60 °C; water in the circuits of a building is liquid at the pressures they run at,
// 0 to 100 °C (a heating supply, the hot water, the cold water from the mains); a room is kept
// between 0 and 50 °C.
constexpr Range kFlueGasTemperature{273.15,  true, 1273.15, L"a flue-gas temperature from 273.15 K to 1273.15 K, 0 to 1000 °C",
                                    false, L"K"};
constexpr Range kAirTemperature{223.15, true, 333.15, L"an air temperature from 223.15 K to 333.15 K, -50 to 60 °C", false,
                                L"K"};
constexpr Range kWaterTemperature{273.15, true, 373.15, L"a water temperature from 273.15 K to 373.15 K, 0 to 100 °C",
                                  false, L"K"};
constexpr Range kRoomTemperature{273.15, true, 323.15, L"a room temperature from 273.15 K to 323.15 K, 0 to 50 °C", false,
                                 L"K"};
// A fluid's freezing and boiling points: pure water to the most glycol a solar fluid holds, at
// the pressures its circuit runs at.
constexpr Range kFluidTemperature{173.15, true, 473.15, L"a temperature from 173.15 K to 473.15 K, -100 to 200 °C",
                                  false, L"K"};
// The temperature class of a flue (EN 1443: T080 to T600, in kelvin here), which the flue gas is
// checked against: within the flue gas's own range.
constexpr Range kClassTemperature{273.15, true, 1273.15, L"a class temperature from 273.15 K to 1273.15 K, 0 to 1000 °C",
                                  false, L"K"};
// An appliance of a flue system or a cascade: the largest boilers of a building's plant room hold
// some tens of MW, and burn no more than some tens of kg of flue gas a second.
constexpr Range kPower{0, false, 1e8, L"a power above 0 W, up to 100 MW", false, L"W"};
constexpr Range kPowerOrNone{0, true, 1e8, L"a power from 0 W to 100 MW", false, L"W"};
constexpr Range kPowerKw{0, true, 1e5, L"a power from 0 to 100000 kW", false, L"kW"};
constexpr Range kMassFlow{0, false, 1000, L"a flue-gas mass flow above 0 kg/s, up to 1000 kg/s", false, L"kg/s"};
constexpr Range kMassFlowOrNone{0, true, 1000, L"a flue-gas mass flow from 0 to 1000 kg/s", false, L"kg/s"};
// An appliance's efficiency on the lower heating value: a condensing boiler's passes 1, and none
// reaches the 1.11 of natural gas's higher heating value over its lower.
constexpr Range kApplianceEfficiency{0, true, 1.2, L"an efficiency from 0 to 1.2"};
// The pressure an appliance's fan gives the flue (or asks of it, below 0): the fans of boilers and
// their flue systems give some tens to some thousands of Pa.
constexpr Range kFanPressure{-10000, true, 10000, L"a pressure from -10000 to 10000 Pa", false, L"Pa"};
// The room an appliance stands in against the outside air (EN 13384-1's under-pressure of the
// room): some Pa, some hundreds at most with a strong extract fan.
constexpr Range kRoomPressure{-1000, true, 1000, L"a pressure from -1000 to 1000 Pa", false, L"Pa"};
// The pressure class of a flue (EN 1443: N1 40 Pa, P1 200 Pa, H1 5000 Pa).
constexpr Range kClassPressure{0, true, 10000, L"a class pressure from 0 to 10000 Pa", false, L"Pa"};
// Lower heating values: hydrogen's 120 MJ/kg is the highest of any fuel.
constexpr Range kCalorificValue{0, false, 150, L"a calorific value above 0, up to 150"};
constexpr Range kFuelDensity{0, true, 2000, L"a density from 0 to 2000 kg/m3", false, L"kg/m3"};
// A catalogue item's own number, which the calculation looks the item up by.
constexpr Range kCatalogueId{0, true, 2147483647, L"a whole number from 0 to 2147483647", true};
// A placed item's id, by which a sub-project names one of its items (a solar circuit its fluid).
constexpr Range kItemId{1, true, 2147483647, L"a whole number from 1 to 2147483647", true};
// A chimney rises (a piece of 1 mm is no chimney), and no chimney is taller than 500 m; a
// connecting pipe or a collector may run level.
constexpr Range kChimneyLength{0.01, true, 500, L"a length from 0.01 m to 500 m", false, L"m"};
constexpr Range kPipeLength{0, true, 500, L"a length from 0 m to 500 m", false, L"m"};
constexpr Range kSection{0, false, 10, L"a size above 0 m, up to 10 m", false, L"m"};
constexpr Range kSectionArea{0, false, 100, L"an area above 0 m2, up to 100 m2", false, L"m2"};
constexpr Range kOpeningArea{0, true, 100, L"an area from 0 m2 to 100 m2", false, L"m2"};
constexpr Range kSize{0, true, 10, L"a size from 0 m to 10 m", false, L"m"};
constexpr Range kRoughness{0, true, 0.1, L"a roughness from 0 m to 0.1 m", false, L"m"};
// A loss coefficient (zeta) is never negative: a negative one would make a terminal or a bend
// push the flue gas instead of holding it back.
constexpr Range kLossCoefficient{0, true, 100, L"a loss coefficient from 0 to 100"};
constexpr Range kElementCount{0, true, 1000, L"a whole number from 0 to 1000", true};
constexpr Range kThermalResistance{0, true, 100, L"a thermal resistance from 0 to 100 m2K/W", false, L"m2K/W"};
constexpr Range kNotNegative{0, true, kNone, L"a number not below 0"};
constexpr Range kFraction{0, true, 1, L"a share from 0 to 1"};
constexpr Range kPercent{0, true, 100, L"a share from 0 to 100 %", false, L"%"};
// A switch of an item's page: a tick (1) or none (0).
constexpr Range kSwitch{0, true, 1, L"a switch, 0 or 1", true};
// The angle a branch leaves its duct at: straight on to doubling back.
constexpr Range kBranchAngle{0, true, 180, L"an angle from 0 to 180 degrees", false, L"°"};
// The design of a flue system: its floors (the calculation holds 20), the floor a chimney serves,
// and how far the catalogue's elements may miss a length (mm).
constexpr Range kFloors{1, true, 20, L"a whole number from 1 to 20", true};
constexpr Range kFloor{0, true, 20, L"a whole number from 0 to 20", true};
constexpr Range kLengthTolerance{0, true, 1000, L"a tolerance from 0 to 1000 mm", false, L"mm"};
// The height of a site above sea level: from the lowest dry land to the highest summit.
constexpr Range kAltitude{-500, true, 9000, L"a height above sea level from -500 to 9000 m", false, L"m"};
constexpr Range kLatitude{-90, true, 90, L"a latitude from -90 to 90 degrees", false, L"°"};
// A boiler cascade: the search's own window of tolerance and units.
constexpr Range kTolerance{0, true, 50, L"a tolerance from 0 to 50 %", false, L"%"};
constexpr Range kCascadeUnits{1, true, 10, L"a whole number from 1 to 10", true};
constexpr Range kUnits{1, true, 100, L"a whole number from 1 to 100", true};
// The units of one model of a chosen cascade, which its quote bills (0 on the cascade's own item,
// which bills none).
constexpr Range kModelUnits{0, true, 100, L"a whole number from 0 to 100", true};
constexpr Range kPersons{0, true, 100000, L"a whole number from 0 to 100000", true};
// An air duct in a room.
constexpr Range kDuctDiameter{0, false, 5, L"a diameter above 0 m, up to 5 m", false, L"m"};
constexpr Range kDuctLength{0, false, 500, L"a length above 0 m, up to 500 m", false, L"m"};
constexpr Range kDuctPartLength{0, true, 500, L"a length from 0 m to 500 m", false, L"m"};
constexpr Range kWallThickness{0, false, 0.1, L"a thickness above 0 m, up to 0.1 m", false, L"m"};
constexpr Range kConductivity{0, false, 500, L"a conductivity above 0 W/mK, up to 500 W/mK", false, L"W/mK"};
constexpr Range kRoomSize{0, false, 1000, L"a size above 0 m, up to 1000 m", false, L"m"};
constexpr Range kRoomDistance{0, true, 1000, L"a distance from 0 m to 1000 m", false, L"m"};
constexpr Range kAirSpeed{0, false, 100, L"a speed above 0 m/s, up to 100 m/s", false, L"m/s"};
constexpr Range kAngle{0, true, 360, L"an angle from 0 to 360 degrees", false, L"°"};
constexpr Range kBandAngle{-360, true, 360, L"an angle from -360 to 360 degrees", false, L"°"};
constexpr Range kHoleDistance{0, true, 1, L"a distance from 0 m to 1 m", false, L"m"};
constexpr Range kBands{0, true, 100, L"a whole number from 0 to 100", true};
constexpr Range kFactor{0, false, 1000, L"a factor above 0, up to 1000"};
constexpr Range kHumidity{0, true, 100, L"a relative humidity from 0 to 100 %", false, L"%"};
constexpr Range kAirFlow{0, true, 1000, L"an air flow from 0 to 1000 m3/s", false, L"m3/s"};
constexpr Range kPressure{0, true, 1e7, L"a pressure from 0 to 10000000 Pa", false, L"Pa"};
// A solar or equation plant.
constexpr Range kCollectorArea{0, false, 100, L"an area above 0 m2, up to 100 m2", false, L"m2"};
constexpr Range kEfficiency{0, false, 1, L"an efficiency above 0, up to 1"};
constexpr Range kLossFactor{0, true, 100, L"a loss coefficient from 0 to 100 W/m2K", false, L"W/m2K"};
constexpr Range kTilt{0, true, 90, L"an angle from 0 to 90 degrees", false, L"°"};
constexpr Range kAzimuth{-180, true, 180, L"an angle from -180 to 180 degrees", false, L"°"};
constexpr Range kCollectors{0, true, 10000, L"a whole number from 0 to 10000", true};
constexpr Range kCircuitLength{0, true, 1000, L"a length from 0 m to 1000 m", false, L"m"};
constexpr Range kPipeDiameter{0, false, 1, L"a diameter above 0 m, up to 1 m", false, L"m"};
constexpr Range kInsulation{0, true, 1, L"a thickness from 0 m to 1 m", false, L"m"};
constexpr Range kTankVolume{0, false, 100, L"a volume above 0 m3, up to 100 m3", false, L"m3"};
constexpr Range kTankPart{0, true, 100, L"a volume from 0 m3 to 100 m3", false, L"m3"};
constexpr Range kBuildingArea{0, false, 1e6, L"an area above 0 m2, up to 1000000 m2", false, L"m2"};
constexpr Range kFloorArea{0, true, 1e6, L"an area from 0 m2 to 1000000 m2", false, L"m2"};
constexpr Range kTransmittance{0, true, 10, L"a transmittance from 0 to 10 W/m2K", false, L"W/m2K"};
constexpr Range kDaysInAMonth{0, true, 31, L"a whole number of days from 0 to 31", true};
constexpr Range kDaysInAYear{0, true, 366, L"a number of days from 0 to 366"};
constexpr Range kFluidProperty{0, false, 1e5, L"a number above 0, up to 100000"};
constexpr Range kRatio{0, true, 100, L"a number from 0 to 100"};
// The hot water a plant's users draw in a month (litres; a large hotel's some millions), the same
// as energy (kWh, J), and a pool's size.
constexpr Range kMonthlyWater{0, true, 1e8, L"an amount of hot water from 0 to 100000000 l a month", false, L"l"};
constexpr Range kMonthlyEnergyKwh{0, true, 1e8, L"an energy from 0 to 100000000 kWh a month", false, L"kWh"};
constexpr Range kMonthlyEnergyJ{0, true, 3.6e14, L"an energy from 0 to 3.6e14 J a month", false, L"J"};
constexpr Range kPoolDepth{0, true, 10, L"a depth from 0 m to 10 m", false, L"m"};
constexpr Range kPoolVolume{0, true, 1e5, L"a volume from 0 m3 to 100000 m3", false, L"m3"};
// A simulated room of one node: where it starts, what it loses to the outside air and what it
// holds (the heat capacity of some tons of water, of a building's whole structure).
constexpr Range kHeatLoss{0, true, 1e6, L"a heat loss coefficient from 0 to 1000000 W/K", false, L"W/K"};
constexpr Range kHeatCapacity{0, false, 1e12, L"a heat capacity above 0 J/K, up to 1e12 J/K", false, L"J/K"};
// A simulation's times: its start and stop in seconds (a year and more, within what a float
// counts by the second), its step above 0.
constexpr Range kSimTime{0, true, 1e9, L"a time from 0 to 1000000000 s", false, L"s"};
constexpr Range kSimStep{0, false, 1e9, L"a time step above 0 s, up to 1000000000 s", false, L"s"};

// How a rule names its keys: the whole name; the name followed by a number (a band, a month, a
// fitting: "diam_fori_fascia_1", "ggRisc12", "COEFF_C0"); followed by one of a few words ("RISC",
// "RAFF"); followed by a number, '_' and one of the words ("diam_fori_anticond_2_DX").
enum class Tail { None, Number, Word, NumberAndWord };
struct Names {
    Tail tail;
    std::initializer_list<const wchar_t*> words;
};
const Names kExact{Tail::None, {}};
const Names kNumbered{Tail::Number, {}};
// The heating and the cooling side of an air duct's calculation.
const Names kSides{Tail::Word, {L"RISC", L"RAFF"}};
// An appliance's loads: off, lowest and highest.
const Names kLoads{Tail::Word, {L"OFF", L"MIN", L"MAX"}};
// The right and the left side of a two-sided duct.
const Names kDuctSides{Tail::Word, {L"DX", L"SX"}};
const Names kNumberedDuctSides{Tail::NumberAndWord, {L"DX", L"SX"}};
// A liquid's property at the temperature and glycol the plant is calculated with.
const Names kCalculated{Tail::Word, {L"CALC"}};
// The twelve months as the hot-water load names them, and each month's energy.
const Names kMonths{Tail::Word,
                    {L"gennaio", L"febbraio", L"marzo", L"aprile", L"maggio", L"giugno", L"luglio", L"agosto",
                     L"settembre", L"ottobre", L"novembre", L"dicembre"}};
const Names kMonthEnergies{Tail::Word,
                           {L"gennaio_QACS", L"febbraio_QACS", L"marzo_QACS", L"aprile_QACS", L"maggio_QACS",
                            L"giugno_QACS", L"luglio_QACS", L"agosto_QACS", L"settembre_QACS", L"ottobre_QACS",
                            L"novembre_QACS", L"dicembre_QACS"}};

// The item groups of a flue system's ducts, and of its appliances and fuels (a group matches when
// the item's GROUP holds the text; "" matches the sub-project's own variables only).
const std::initializer_list<const wchar_t*> kChimneys = {L"PYRX_CHIMNEY"};
const std::initializer_list<const wchar_t*> kPipes = {L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR"};
const std::initializer_list<const wchar_t*> kDucts = {L"PYRX_CHIMNEY", L"PYRX_CONN_PIPE", L"PYRX_COLLECTOR",
                                                       L"PYRX_TERMINAL", L"PYRX_BASE"};
const std::initializer_list<const wchar_t*> kDuctEnds = {L"PYRX_TERMINAL", L"PYRX_BASE"};
const std::initializer_list<const wchar_t*> kBases = {L"PYRX_BASE"};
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
const std::initializer_list<const wchar_t*> kPools = {L"PISCINA"};
const std::initializer_list<const wchar_t*> kFluids = {L"LIQUID"};
const std::initializer_list<const wchar_t*> kCirculationUnits = {L"CIRCUNIT"};
const std::initializer_list<const wchar_t*> kGenerators = {L"HEATER", L"HEATPUMP"};
const std::initializer_list<const wchar_t*> kSimComponents = {L"SIM_COMPONENT"};
const std::initializer_list<const wchar_t*> kPlantComponents = {L"PLANT_COMPONENT"};
const std::initializer_list<const wchar_t*> kSubProject = {L""};
const std::initializer_list<const wchar_t*> kAny = {};

struct Rule {
    const wchar_t* name; // the variable, or the start of its name with the tail given
    Names names;
    std::initializer_list<const wchar_t*> groups; // empty: every item and the project
    const wchar_t* shapeKey;                      // the rule holds when this variable ...
    const wchar_t* shape;                         // ... has this value (a duct's section shape)
    Range range;
    Form form = Form::Number;
};

// The first rule that fits a name, group and shape gives the range: the narrower rules of an item
// kind come before the general rule of the same name.
const Rule kRules[] = {
    {L"TEMP_FUMI_", kLoads, kAny, nullptr, nullptr, kFlueGasTemperature},
    {L"AIR_TEMPERATURE", kExact, kAny, nullptr, nullptr, kAirTemperature},
    {L"proj_temp", kExact, kAny, nullptr, nullptr, kAirTemperature},
    {L"sea_level", kExact, kAny, nullptr, nullptr, kAltitude},
    // An appliance: its output at the lowest and highest load, its flue-gas flow there, the size
    // of its flue outlet, the pressure its fan gives. Other states (off) may be 0.
    {L"POT_UTIL_MIN", kExact, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_MAX", kExact, kAppliances, nullptr, nullptr, kPower},
    {L"POT_UTIL_", kLoads, kAny, nullptr, nullptr, kPowerOrNone},
    {L"POWER_NOM", kExact, kAppliances, nullptr, nullptr, kPower},
    {L"POWER_NOM", kExact, kAny, nullptr, nullptr, kPowerOrNone},
    {L"POWER_MIN", kExact, kAny, nullptr, nullptr, kPowerOrNone},
    {L"PORT_FUMI_MIN", kExact, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_MAX", kExact, kAppliances, nullptr, nullptr, kMassFlow},
    {L"PORT_FUMI_", kLoads, kAny, nullptr, nullptr, kMassFlowOrNone},
    {L"REND_", kLoads, kAppliances, nullptr, nullptr, kApplianceEfficiency},
    {L"REND_", kLoads, kAny, nullptr, nullptr, kNotNegative},
    {L"PERD_", kLoads, kAny, nullptr, nullptr, kFraction},
    {L"CO2_", kLoads, kAny, nullptr, nullptr, kFraction},
    {L"O2_", kLoads, kAny, nullptr, nullptr, kFraction},
    {L"PRESS_", kLoads, kAppliances, nullptr, nullptr, kFanPressure},
    {L"PREVAL_", kLoads, kAppliances, nullptr, nullptr, kFanPressure},
    {L"SMOKE_DIAM", kExact, kAppliances, nullptr, nullptr, kSection},
    {L"SMOKE_DIAM", kExact, kAny, nullptr, nullptr, kSize},
    {L"AIR_DIAM", kExact, kAny, nullptr, nullptr, kSize},
    // An appliance's box: its sizes place it and its connections.
    {L"WIDTH", kExact, kAppliances, nullptr, nullptr, kSize},
    {L"HEIGHT", kExact, kAppliances, nullptr, nullptr, kSize},
    {L"DEPTH", kExact, kAppliances, nullptr, nullptr, kSize},
    // A fuel: its components' shares, its calorific values and Wobbe indices; its density may be 0
    // where it is not given (a solid fuel). The flue system finds its fuel by the catalogue's id.
    {L"FRACTION", kExact, kFuels, nullptr, nullptr, kPercent, Form::Shares},
    {L"PCI", kExact, kFuels, nullptr, nullptr, kCalorificValue},
    {L"PCS", kExact, kFuels, nullptr, nullptr, kCalorificValue},
    {L"IWI", kExact, kFuels, nullptr, nullptr, kNotNegative},
    {L"IWS", kExact, kFuels, nullptr, nullptr, kNotNegative},
    {L"DENSITA", kExact, kFuels, nullptr, nullptr, kFuelDensity},
    {L"ID", kExact, kFuels, nullptr, nullptr, kCatalogueId},
    // A duct: a chimney rises and has a length; a connecting pipe or collector may run level (its
    // segments too). Its section has the sizes of its shape.
    {L"ALTEZZA", kExact, kChimneys, nullptr, nullptr, kChimneyLength},
    {L"ALTEZZA", kExact, kPipes, nullptr, nullptr, kPipeLength},
    {L"SVILUPPO", kExact, kChimneys, nullptr, nullptr, kChimneyLength},
    {L"SVILUPPO", kExact, kPipes, nullptr, nullptr, kPipeLength},
    {L"SVILUPPO", kNumbered, kPipes, nullptr, nullptr, kPipeLength},
    {L"DIAM_INT", kExact, kDucts, L"SHAPE_INT", L"CIRC", kSection},
    {L"DIAM_EXT", kExact, kDucts, L"SHAPE_EXT", L"CIRC", kSection},
    {L"A_INT", kExact, kDucts, L"SHAPE_INT", L"RECT", kSection},
    {L"B_INT", kExact, kDucts, L"SHAPE_INT", L"RECT", kSection},
    {L"A_EXT", kExact, kDucts, L"SHAPE_EXT", L"RECT", kSection},
    {L"B_EXT", kExact, kDucts, L"SHAPE_EXT", L"RECT", kSection},
    {L"DIAM_H_INT", kExact, kDucts, L"SHAPE_INT", L"GENERIC", kSection},
    {L"AREA_INT", kExact, kDucts, L"SHAPE_INT", L"GENERIC", kSectionArea},
    {L"DIAM_H_EXT", kExact, kDucts, L"SHAPE_EXT", L"GENERIC", kSection},
    {L"AREA_EXT", kExact, kDucts, L"SHAPE_EXT", L"GENERIC", kSectionArea},
    {L"DIAM_INT", kExact, kAny, nullptr, nullptr, kSize},
    {L"DIAM_EXT", kExact, kAny, nullptr, nullptr, kSize},
    {L"RUGOSITY_INT", kExact, kAny, nullptr, nullptr, kRoughness},
    {L"RUGOSITY_EXT", kExact, kAny, nullptr, nullptr, kRoughness},
    {L"RT", kExact, kDucts, nullptr, nullptr, kThermalResistance},
    {L"ALTEZZA_BASE", kExact, kAny, nullptr, nullptr, kPipeLength},
    // The base's opening to the room (0: none).
    {L"AREA", kExact, kBases, nullptr, nullptr, kOpeningArea},
    // The flue's classes: the highest temperature and pressure it is made for.
    {L"TEMP_LIMIT", kExact, kDucts, nullptr, nullptr, kClassTemperature},
    {L"PRESS_LIMIT", kExact, kDucts, nullptr, nullptr, kClassPressure},
    // Its local losses: the coefficients of its fittings and their counts, of its bends, of a
    // terminal or a base; the share of it that stands outside; the angle of its tee; whether it
    // is offset by bends.
    {L"COEFF_C", kNumbered, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"QTYELEM_C", kNumbered, kDucts, nullptr, nullptr, kElementCount},
    {L"CURVA_SPOST_COEFF", kExact, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"CURVA_SPOST1_COEFF", kExact, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"CURVA_SPOST2_COEFF", kExact, kDucts, nullptr, nullptr, kLossCoefficient},
    {L"COEFF", kExact, kDuctEnds, nullptr, nullptr, kLossCoefficient},
    {L"ESPOSIZIONE", kExact, kDucts, nullptr, nullptr, kFraction},
    {L"RACCORDO_ANGLE", kExact, kDucts, nullptr, nullptr, kBranchAngle},
    {L"ENABLE_SPOST", kExact, kDucts, nullptr, nullptr, kSwitch},
    // The design of the flue system: its floors, the floor of a chimney, the tolerances within
    // which the catalogue's elements make up its lengths.
    {L"NUM_PIANI", kExact, kSubProject, nullptr, nullptr, kFloors},
    {L"CALC_iPiano", kExact, kDucts, nullptr, nullptr, kFloor},
    {L"CONF_CONF_TOLL", kExact, kSubProject, nullptr, nullptr, kLengthTolerance},
    {L"CONF_CONF_TOLL_TT", kExact, kSubProject, nullptr, nullptr, kLengthTolerance},
    {L"CONF_DRAW_CONF_TOLL_L", kNumbered, kDucts, nullptr, nullptr, kLengthTolerance},
    // The building of a flue system: the opening that ventilates its room, and the pressure of the
    // room against the outside air.
    {L"VENTILATION_AREA", kExact, kFlueBuildings, nullptr, nullptr, kNotNegative},
    {L"AIR_PRESSION", kExact, kFlueBuildings, nullptr, nullptr, kRoomPressure},
    // A boiler cascade: the power asked of it (kW), the search's tolerance and units, and the
    // units of a cascade given by hand or of a satellite.
    {L"webPowerTOT", kExact, kCascades, nullptr, nullptr, kPowerKw},
    {L"tollGen", kExact, kCascades, nullptr, nullptr, kTolerance},
    {L"nmaxGen", kExact, kCascades, nullptr, nullptr, kCascadeUnits},
    {L"LIST_QTY", kExact, kCascades, nullptr, nullptr, kUnits, Form::Counts},
    {L"NUMSAT", kExact, kSatellites, nullptr, nullptr, kUnits},
    {L"NUMGEN", kExact, kAny, nullptr, nullptr, kModelUnits},
    {L"webPowerACS", kExact, kAny, nullptr, nullptr, kPowerKw},
    {L"webPowerRIS", kExact, kAny, nullptr, nullptr, kPowerKw},
    // An air duct (its quote prices its length and its end caps by its diameter), the room it
    // blows into and its air-handling units.
    {L"INT_DIAMETER", kExact, kAirDucts, nullptr, nullptr, kDuctDiameter},
    {L"L_CANALE", kExact, kAirDucts, nullptr, nullptr, kDuctLength},
    {L"L_MICROFORATO", kExact, kAirDucts, nullptr, nullptr, kDuctPartLength},
    {L"L_BICCHIERATURA", kExact, kAirDucts, nullptr, nullptr, kDuctPartLength},
    {L"SPESSORE_CANALE", kExact, kAirDucts, nullptr, nullptr, kWallThickness},
    {L"RUG", kExact, kAirDucts, nullptr, nullptr, kRoughness},
    {L"LAMBDA", kExact, kAirDucts, nullptr, nullptr, kConductivity},
    {L"N_FASCE", kExact, kAirDucts, nullptr, nullptr, kBands},
    {L"L_AMBIENTE", kExact, kAirDucts, nullptr, nullptr, kRoomSize},
    {L"H_AMBIENTE", kExact, kAirDucts, nullptr, nullptr, kRoomSize},
    {L"H_MIN_SUOLO", kExact, kAirDucts, nullptr, nullptr, kRoomDistance},
    {L"DIST_MIN_PARETI", kExact, kAirDucts, nullptr, nullptr, kRoomDistance},
    {L"VEL_MAX_FORI", kExact, kAirDucts, nullptr, nullptr, kAirSpeed},
    {L"ALPHA_TAGLIO", kExact, kAirDucts, nullptr, nullptr, kAngle},
    // Its hole bands, numbered from 1 (a size of 0 where a band has no holes of a kind); the
    // calculation writes its report's tables of them beside them under the names without the
    // band's number ("diam_fori_fascia"), which are no input.
    {L"alfa_", kNumbered, kAirDucts, nullptr, nullptr, kBandAngle},
    {L"diam_fori_fascia_", kNumbered, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_", kNumbered, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"dist_file_", kNumbered, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"n_file_fascia_", kNumbered, kAirDucts, nullptr, nullptr, kElementCount},
    // The holes of a duct drilled on its right and left side, from which its bands are made.
    {L"DIST_FILE_FORI", kExact, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"diam_fori_guida", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_guida", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"angolo_guida", kDuctSides, kAirDucts, nullptr, nullptr, kBandAngle},
    {L"diam_fori_primari", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_primari", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"diam_fori_secondari", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_secondari", kDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"file_sopra_primari", kDuctSides, kAirDucts, nullptr, nullptr, kElementCount},
    {L"file_sotto_primari", kDuctSides, kAirDucts, nullptr, nullptr, kElementCount},
    {L"file_sopra_secondari", kDuctSides, kAirDucts, nullptr, nullptr, kElementCount},
    {L"file_sotto_secondari", kDuctSides, kAirDucts, nullptr, nullptr, kElementCount},
    {L"diam_fori_anticond_", kNumberedDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"passo_fori_anticond_", kNumberedDuctSides, kAirDucts, nullptr, nullptr, kHoleDistance},
    {L"angolo_anticond_", kNumberedDuctSides, kAirDucts, nullptr, nullptr, kBandAngle},
    {L"T_INDOOR_", kSides, kRooms, nullptr, nullptr, kAirTemperature},
    {L"HR_INDOOR_", kSides, kRooms, nullptr, nullptr, kHumidity},
    {L"H_REF_", kSides, kRooms, nullptr, nullptr, kRoomDistance},
    {L"VEL_COMFORT_", kSides, kRooms, nullptr, nullptr, kAirSpeed},
    {L"K_VEL_F_MAX", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"RAPP_TT_DI", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"RAPP_TL_TT", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"VELOCITY_COEFF", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"TEMPERATURE_COEFF", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"R05_COEFF", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"HOLE_SHAPE_COEFF", kExact, kRooms, nullptr, nullptr, kFactor},
    {L"PRESS_AMB", kExact, kRooms, nullptr, nullptr, kRoomPressure},
    {L"Q_IN_", kSides, kAirUnits, nullptr, nullptr, kAirFlow},
    {L"TD_", kSides, kAirUnits, nullptr, nullptr, kAirTemperature},
    {L"UR_", kSides, kAirUnits, nullptr, nullptr, kHumidity},
    {L"DP_", kSides, kAirUnits, nullptr, nullptr, kPressure},
    // A solar plant and an equation plant: the collectors, the circuit's pipes and fluid, the
    // tank, the building, the loads and the generators.
    {L"AREA_ABSOR", kExact, kCollectorItems, nullptr, nullptr, kCollectorArea},
    {L"AREA_LORDA", kExact, kCollectorItems, nullptr, nullptr, kCollectorArea},
    {L"COLL_EFF_0", kExact, kCollectorItems, nullptr, nullptr, kEfficiency},
    {L"COEFF_A1", kExact, kCollectorItems, nullptr, nullptr, kLossFactor},
    {L"COEFF_A2", kExact, kCollectorItems, nullptr, nullptr, kLossFactor},
    {L"FLOWRATE_M2", kExact, kCollectorItems, nullptr, nullptr, kNotNegative},
    {L"MAX_SERIE", kExact, kCollectorItems, nullptr, nullptr, kUnits},
    {L"inclinazColl", kNumbered, kCollectorItems, nullptr, nullptr, kTilt},
    {L"supAngAzim", kNumbered, kCollectorItems, nullptr, nullptr, kAzimuth},
    {L"numColl", kNumbered, kCollectorItems, nullptr, nullptr, kCollectors},
    {L"MAXNUMCOLL", kExact, kCollectorItems, nullptr, nullptr, kCollectors},
    {L"LENGHT", kExact, kCircuitPipes, nullptr, nullptr, kCircuitLength},
    {L"HEIGHT", kExact, kCircuitPipes, nullptr, nullptr, kCircuitLength},
    {L"NELBOW", kExact, kCircuitPipes, nullptr, nullptr, kElementCount},
    {L"KELBOW", kExact, kCircuitPipes, nullptr, nullptr, kLossCoefficient},
    {L"INT_DIAMETER", kExact, kCircuitPipes, nullptr, nullptr, kPipeDiameter},
    {L"EXT_DIAMETER", kExact, kCircuitPipes, nullptr, nullptr, kPipeDiameter},
    {L"RUG", kExact, kCircuitPipes, nullptr, nullptr, kRoughness},
    {L"LAMBDA", kExact, kCircuitPipes, nullptr, nullptr, kConductivity},
    {L"THICKNESS_INSUL", kExact, kCircuitPipes, nullptr, nullptr, kInsulation},
    {L"VOL_TANK", kExact, kTanks, nullptr, nullptr, kTankVolume},
    {L"VOL_TIT", kExact, kTanks, nullptr, nullptr, kTankPart},
    {L"THICKNESS_INSUL", kExact, kTanks, nullptr, nullptr, kInsulation},
    {L"LAMBDA", kExact, kTanks, nullptr, nullptr, kConductivity},
    {L"RT", kExact, kTanks, nullptr, nullptr, kThermalResistance},
    {L"SUP_EDIFICIO", kExact, kPlantBuildings, nullptr, nullptr, kBuildingArea},
    {L"UG", kExact, kPlantBuildings, nullptr, nullptr, kTransmittance},
    {L"TEMP_EDIFICIO", kExact, kPlantBuildings, nullptr, nullptr, kRoomTemperature},
    {L"TEMP_EDIFICIO_COOLING", kExact, kPlantBuildings, nullptr, nullptr, kRoomTemperature},
    // A heated building's design heating power, the heating requirement of its project.
    {L"POW_HEAT", kExact, kPlantBuildings, nullptr, nullptr, kPowerOrNone},
    {L"frazioneF", kExact, kAny, nullptr, nullptr, kPercent},
    {L"latitudine", kExact, kPlantBuildings, nullptr, nullptr, kLatitude},
    {L"tempACS", kExact, kHotWater, nullptr, nullptr, kWaterTemperature},
    {L"tempAfredda", kExact, kHotWater, nullptr, nullptr, kWaterTemperature},
    {L"tempRete", kExact, kHotWater, nullptr, nullptr, kWaterTemperature},
    {L"numerounita", kExact, kHotWater, nullptr, nullptr, kPersons},
    {L"GG_LOADTOT", kExact, kHotWater, nullptr, nullptr, kDaysInAYear},
    // The hot water drawn in each month, as a volume, as the energy it takes (J) or in kWh
    // ("kwhmese" and the month's number).
    {L"", kMonths, kHotWater, nullptr, nullptr, kMonthlyWater},
    {L"", kMonthEnergies, kHotWater, nullptr, nullptr, kMonthlyEnergyJ},
    {L"kwhmese", kNumbered, kHotWater, nullptr, nullptr, kMonthlyEnergyKwh},
    {L"tempMandata", kExact, kHeatingLoads, nullptr, nullptr, kWaterTemperature},
    {L"tempRitorno", kExact, kHeatingLoads, nullptr, nullptr, kWaterTemperature},
    {L"SUP_RISC", kExact, kHeatingLoads, nullptr, nullptr, kFloorArea},
    {L"ggRisc", kNumbered, kHeatingLoads, nullptr, nullptr, kDaysInAMonth},
    // A swimming pool: its water's surface, depth and volume, and its temperatures.
    {L"area", kExact, kPools, nullptr, nullptr, kFloorArea},
    {L"Hmed", kExact, kPools, nullptr, nullptr, kPoolDepth},
    {L"volume", kExact, kPools, nullptr, nullptr, kPoolVolume},
    {L"tempRic", kExact, kPools, nullptr, nullptr, kWaterTemperature},
    {L"tempMax", kExact, kPools, nullptr, nullptr, kWaterTemperature},
    {L"tempAfredda", kExact, kPools, nullptr, nullptr, kWaterTemperature},
    // The fluid item a solar plant's circuits are filled with ("liquid1").
    {L"liquid", kNumbered, kSubProject, nullptr, nullptr, kItemId},
    {L"PERC_GLICO", kExact, kFluids, nullptr, nullptr, kFraction},
    {L"DENSITY", kExact, kFluids, nullptr, nullptr, kFluidProperty},
    {L"DENSITY_", kCalculated, kFluids, nullptr, nullptr, kFluidProperty},
    {L"VISCOSITY", kExact, kFluids, nullptr, nullptr, kFluidProperty},
    {L"VISCOSITY_", kCalculated, kFluids, nullptr, nullptr, kFluidProperty},
    {L"HEATCAP", kExact, kFluids, nullptr, nullptr, kFluidProperty},
    {L"HEATCAP_", kCalculated, kFluids, nullptr, nullptr, kFluidProperty},
    {L"THERCOND", kExact, kFluids, nullptr, nullptr, kFluidProperty},
    {L"THERCOND_", kCalculated, kFluids, nullptr, nullptr, kFluidProperty},
    {L"T_FREEZ", kExact, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"T_FREEZ_CALC", kExact, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"T_BOIL", kExact, kFluids, nullptr, nullptr, kFluidTemperature},
    {L"PERCGLICOLE", kExact, kCirculationUnits, nullptr, nullptr, kPercent},
    {L"PRESS_MAX", kExact, kCirculationUnits, nullptr, nullptr, kPressure},
    {L"QMAX", kExact, kCirculationUnits, nullptr, nullptr, kNotNegative},
    {L"POWER_RISC_MAX", kExact, kGenerators, nullptr, nullptr, kPowerKw},
    {L"POWER_RAFF_MAX", kExact, kGenerators, nullptr, nullptr, kPowerKw},
    {L"EER_MAX", kExact, kGenerators, nullptr, nullptr, kRatio},
    {L"NUM_PERSONS", kExact, kAny, nullptr, nullptr, kPersons},
    // A simulation: its solver's times, and the rooms of one node (their start temperature, heat
    // loss coefficient and heat capacity, each a number or a formula the engine evaluates).
    {L"PARAMETER", kExact, kSubProject, nullptr, nullptr, kSimTime, Form::TimeTable},
    {L"PARAMETER_T0", kExact, kSimComponents, L"TOVRA_MODEL", L"Room", kAirTemperature, Form::NumberOrFormula},
    {L"PARAMETER_UA", kExact, kSimComponents, L"TOVRA_MODEL", L"Room", kHeatLoss, Form::NumberOrFormula},
    {L"PARAMETER_C", kExact, kSimComponents, L"TOVRA_MODEL", L"Room", kHeatCapacity, Form::NumberOrFormula},
    // A room heated by its plant: the power its heat emitter gives it.
    {L"PARAMETER_Q", kExact, kSimComponents, L"TOVRA_MODEL", L"Room", kPowerOrNone, Form::NumberOrFormula},
    // A plant's radiator: the heat loss coefficient of the room it heats, the room's temperature and
    // the radiator's rated output.
    {L"PARAMETER_UA", kExact, kPlantComponents, L"TOVRA_MODEL", L"Radiator", kHeatLoss, Form::NumberOrFormula},
    {L"PARAMETER_TSET", kExact, kPlantComponents, L"TOVRA_MODEL", L"Radiator", kRoomTemperature,
     Form::NumberOrFormula},
    {L"PARAMETER_PNOM", kExact, kPlantComponents, L"TOVRA_MODEL", L"Radiator", kPower, Form::NumberOrFormula},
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

bool sameNoCase(const wchar_t* a, const std::wstring& b, size_t from, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (b[from + i] != a[i] && std::towupper(b[from + i]) != std::towupper(a[i]))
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

// Whether name[from...] is one of the words, whole.
bool endsInWord(const std::wstring& name, size_t from, const std::initializer_list<const wchar_t*>& words)
{
    for (const wchar_t* w : words) {
        const size_t n = std::wcslen(w);
        if (name.size() - from == n && sameNoCase(w, name, from, n))
            return true;
    }
    return false;
}

// How many digits name holds from index from on.
size_t digitsAt(const std::wstring& name, size_t from)
{
    size_t n = 0;
    while (from + n < name.size() && name[from + n] >= L'0' && name[from + n] <= L'9')
        ++n;
    return n;
}

bool nameFits(const Rule& rule, const std::wstring& name)
{
    const size_t n = nameLength(rule);
    if (name.size() < n || !sameNoCase(rule.name, name, 0, n))
        return false;
    switch (rule.names.tail) {
    case Tail::None:
        return name.size() == n;
    case Tail::Number: {
        const size_t d = digitsAt(name, n);
        return d > 0 && n + d == name.size();
    }
    case Tail::Word:
        return endsInWord(name, n, rule.names.words);
    case Tail::NumberAndWord: {
        const size_t d = digitsAt(name, n);
        return d > 0 && n + d < name.size() && name[n + d] == L'_' && endsInWord(name, n + d + 1, rule.names.words);
    }
    }
    return false;
}

// The rules whose name starts with the letter first (as towupper gives it), in the table's order;
// the table is sorted once. A rule with an empty name, which every name's start fits, is in each.
const std::vector<unsigned short>& rulesStartingWith(wchar_t first)
{
    static const auto byFirst = [] {
        std::vector<std::pair<wchar_t, std::vector<unsigned short>>> out;
        std::vector<unsigned short> anyFirst;
        for (size_t i = 0; i < std::size(kRules); ++i) {
            if (!kRules[i].name[0]) {
                anyFirst.push_back(static_cast<unsigned short>(i));
                for (auto& [letter, rules] : out)
                    rules.push_back(static_cast<unsigned short>(i));
                continue;
            }
            const wchar_t letter = static_cast<wchar_t>(std::towupper(kRules[i].name[0]));
            auto at = std::find_if(out.begin(), out.end(), [letter](const auto& e) { return e.first == letter; });
            if (at == out.end()) {
                out.emplace_back(letter, anyFirst);
                at = out.end() - 1;
            }
            at->second.push_back(static_cast<unsigned short>(i));
        }
        out.emplace_back(L'\0', anyFirst); // any other letter
        return out;
    }();
    for (const auto& [letter, rules] : byFirst)
        if (letter == first && letter != L'\0')
            return rules;
    return byFirst.back().second;
}

// The rules whose name fits a variable's name, in the table's order: the name alone decides it, so
// it is found once per name. A design's items hold the same few hundred names over and over, and
// every value of every item passes here: comparing each name with every rule, without regard to
// case, was most of a large design's check.
const std::vector<unsigned short>& rulesNamed(const std::wstring& name)
{
    static_assert(std::size(kRules) <= 65535);
    thread_local std::unordered_map<std::wstring, std::vector<unsigned short>> known;
    if (const auto found = known.find(name); found != known.end())
        return found->second;
    // What is kept stays bounded: a file of endless distinct names has them found again.
    constexpr size_t kMostNames = 4096;
    if (known.size() >= kMostNames)
        known.clear();
    std::vector<unsigned short> fits;
    if (!name.empty()) {
        // Only the rules whose name starts with the same letter (without regard to case) can fit:
        // the others are not compared at all.
        const wchar_t first = static_cast<wchar_t>(std::towupper(name[0]));
        for (const unsigned short i : rulesStartingWith(first))
            if (nameFits(kRules[i], name))
                fits.push_back(i);
    } else {
        for (size_t i = 0; i < std::size(kRules); ++i)
            if (nameFits(kRules[i], name))
                fits.push_back(static_cast<unsigned short>(i));
    }
    return known.emplace(name, std::move(fits)).first->second;
}

bool groupFits(const std::initializer_list<const wchar_t*>& groups, const std::wstring& group)
{
    if (groups.size() == 0)
        return true;
    for (const wchar_t* g : groups) {
        // "": the sub-project's own variables, which have no GROUP.
        if (*g == 0 ? group.empty() : group.find(g) != std::wstring::npos)
            return true;
    }
    return false;
}

bool inRange(const Range& range, double v)
{
    const bool aboveLowest = range.lowestIncluded ? v >= range.lowest : v > range.lowest;
    return aboveLowest && v <= range.highest && (!range.whole || v == std::floor(v));
}

// The value as one number written in the C locale ('.' for the decimals, an exponent), blanks
// around it allowed; false for anything else ("3,5", "3abc", "0x3", "3 m", "").
bool wholeNumber(const std::wstring& text, double& value)
{
    return ReadNumberText(text, value);
}

// A count as the calculations read it, by its leading digits: "1e2" would be 1, "2.5" 2.
bool writtenAsCount(const std::wstring& text, double value)
{
    return static_cast<double>(ReadLeadingInt(text)) == value;
}

// The words a number's text may be that no calculation can use: nan, inf, infinity, with a sign.
enum class Special { None, NaN, Infinite };
Special specialWord(const std::wstring& trimmed)
{
    // Every value that is no number passes here, names and descriptions among them: only one whose
    // first letter (after its sign) is an n or an i, in either case, is copied and looked at whole.
    const size_t at = !trimmed.empty() && (trimmed[0] == L'+' || trimmed[0] == L'-') ? 1 : 0;
    if (at >= trimmed.size())
        return Special::None;
    const wchar_t firstLower = static_cast<wchar_t>(std::towlower(trimmed[at]));
    if (firstLower != L'n' && firstLower != L'i')
        return Special::None;
    std::wstring w = trimmed.substr(at);
    for (wchar_t& c : w)
        c = static_cast<wchar_t>(std::towlower(c));
    if (w == L"nan" || (w.rfind(L"nan(", 0) == 0 && w.back() == L')'))
        return Special::NaN;
    if (w == L"inf" || w == L"infinity")
        return Special::Infinite;
    return Special::None;
}

const wchar_t* const kNotANumber =
    L"is not a number: a number is written with '.' for its decimals and nothing after it";
const wchar_t* const kNotWhole = L"is not a whole number written in digits";
const wchar_t* const kTooLarge = L"is larger than 3.4e38, the largest number the calculation can hold";

PhysicalFault fault(PhysicalFault::Kind kind, std::wstring text)
{
    PhysicalFault f;
    f.kind = kind;
    f.text = std::move(text);
    return f;
}

PhysicalFault withRange(PhysicalFault f, const Range& range)
{
    f.lowest = range.lowest;
    f.lowestIncluded = range.lowestIncluded;
    f.highest = range.highest;
    f.unbounded = std::isinf(range.highest);
    f.whole = range.whole;
    f.unit = range.unit;
    return f;
}

PhysicalFault outside(const Range& range)
{
    return withRange(fault(PhysicalFault::Kind::Outside, std::wstring(L"is outside its range (") + range.text + L")"),
                     range);
}

// A list of the fuel's components with their shares in per cent: every share a number within the
// range, all together no more than the whole (half a per cent over it for rounding).
PhysicalFault checkShares(const std::wstring& text, const Range& range)
{
    StringArray items;
    if (!SplitList(text, items) || items.empty() || items.size() % 2 != 0)
        return fault(PhysicalFault::Kind::NotAList, L"is not a list of components with their shares, as (CH4,90,C2H6,10)");
    double total = 0;
    for (size_t i = 1; i < items.size(); i += 2) {
        double share = 0;
        if (!wholeNumber(Trim(items[i]), share) || !(std::fabs(share) <= FLT_MAX) || !inRange(range, share)) {
            PhysicalFault f = withRange(fault(PhysicalFault::Kind::ListItem,
                                              L"gives " + Trim(items[i - 1]) + L" the share " + Trim(items[i]) +
                                                  L", outside its range (" + range.text + L")"),
                                        range);
            f.item = Trim(items[i - 1]) + L" " + Trim(items[i]);
            return f;
        }
        total += share;
    }
    if (total > 100.5) {
        PhysicalFault f =
            fault(PhysicalFault::Kind::SharesAbove, fmt::format(L"gives shares of {:g} % together, more than the whole", total));
        f.item = fmt::format(L"{:g}", total);
        return f;
    }
    return PhysicalFault{};
}

// A list of counts: each a whole number within the range.
PhysicalFault checkCounts(const std::wstring& text, const Range& range)
{
    StringArray items;
    if (!SplitList(text, items) || items.empty())
        return fault(PhysicalFault::Kind::NotAList, L"is not a list of whole numbers, as (2,1)");
    for (const std::wstring& item : items) {
        double count = 0;
        const std::wstring t = Trim(item);
        if (!wholeNumber(t, count) || !(std::fabs(count) <= FLT_MAX) || !inRange(range, count) ||
            !writtenAsCount(t, count)) {
            PhysicalFault f = withRange(
                fault(PhysicalFault::Kind::ListItem, L"holds " + t + L", outside its range (" + range.text + L")"), range);
            f.item = t;
            return f;
        }
    }
    return PhysicalFault{};
}

// A simulation's solver table, (Name,Value,...;StartTime,0,...;StopTime,86400,...;Step,3600,...):
// the start and stop times within their range, the stop not before the start, a step above 0 that
// the run can take. A table without a header or without these rows is the engine's to default.
PhysicalFault checkTimeTable(const std::wstring& text)
{
    StringArray rows;
    if (!SplitList(text, L";", true, rows) || rows.size() < 2)
        return PhysicalFault{};
    auto cells = [](const std::wstring& row) {
        StringArray out;
        SplitList(L"(" + row + L")", L",()", true, out);
        for (std::wstring& c : out)
            c = Trim(c);
        return out;
    };
    StringArray header = cells(rows[0]);
    if (!header.empty() && !header[0].empty() && header[0][0] == L'(')
        header[0].erase(0, 1);
    size_t nameAt = header.size(), valueAt = header.size();
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == L"Name")
            nameAt = i;
        else if (header[i] == L"Value")
            valueAt = i;
    }
    if (nameAt == header.size() || valueAt == header.size())
        return PhysicalFault{};
    double start = 0, stop = 0;
    bool haveStart = false, haveStop = false;
    for (size_t r = 1; r < rows.size(); ++r) {
        const StringArray row = cells(rows[r]);
        if (row.size() <= std::max(nameAt, valueAt))
            continue;
        const std::wstring& name = row[nameAt];
        const Range* range = name == L"StartTime" || name == L"StopTime" ? &kSimTime
                             : name == L"Step"                           ? &kSimStep
                                                                         : nullptr;
        if (!range)
            continue;
        double v = 0;
        PhysicalFault f;
        if (!wholeNumber(row[valueAt], v))
            f = fault(PhysicalFault::Kind::TimeTable, L"gives " + name + L" the value " + row[valueAt] + L", " +
                                                          kNotANumber);
        else if (!inRange(*range, v))
            f = withRange(fault(PhysicalFault::Kind::TimeTable, L"gives " + name + L" the value " + row[valueAt] +
                                                                    L", outside its range (" + range->text + L")"),
                          *range);
        if (f.Found()) {
            f.item = name + L" " + row[valueAt];
            return f;
        }
        if (name == L"StartTime")
            start = v, haveStart = true;
        else if (name == L"StopTime")
            stop = v, haveStop = true;
    }
    if (haveStart && haveStop && stop < start) {
        PhysicalFault f = withRange(fault(PhysicalFault::Kind::TimeTable,
                                          fmt::format(L"gives StopTime the value {:g}, before its StartTime {:g}", stop, start)),
                                    Range{start, true, kSimTime.highest, kSimTime.text, false, L"s"});
        f.item = fmt::format(L"StopTime {:g}", stop);
        return f;
    }
    return PhysicalFault{};
}

// A text that starts as a number and goes on as none ("3abc", "3,5", "0x3"): no formula either.
bool numberFollowedByText(const std::wstring& text)
{
    size_t end = 0;
    ReadLeadingDecimal(text, 0, &end);
    if (end == 0)
        return false;
    return end < text.size() && (std::iswalpha(text[end]) || text[end] == L'_' || text[end] == L',' ||
                                 text[end] == L'.' || std::iswdigit(text[end]));
}

// Whether the item's variable key has the text shape (the item's own value, else its catalogue's).
bool hasShape(const ItemValueLookup& item, const wchar_t* key, const wchar_t* shape)
{
    return item && EqualsNoCase(Trim(item(key)), shape);
}

} // namespace

PhysicalFault FindPhysicalFault(const std::wstring& name, const std::wstring& rawValue, const std::wstring& group,
                                const ItemValueLookup& item)
{
    // The value as Trim gives it, read where it stands (every value of every item passes here).
    const wchar_t* const blanks = L" \t\r\n";
    const size_t first = rawValue.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return PhysicalFault{};
    const size_t last = rawValue.find_last_not_of(blanks) + 1;
    const std::wstring value = rawValue.substr(first, last - first);
    double v = 0;
    const bool number = ReadNumberText(value, v);
    // A number a single-precision calculation cannot hold is no value of any variable.
    if (number && !(std::fabs(v) <= FLT_MAX))
        return fault(PhysicalFault::Kind::NotHeld, kTooLarge);
    if (!number) {
        const Special special = specialWord(value);
        if (special == Special::NaN)
            return fault(PhysicalFault::Kind::NotHeld, L"is not a number (the calculation cannot use it)");
        if (special == Special::Infinite)
            return fault(PhysicalFault::Kind::NotHeld, L"is infinite (the calculation cannot use it)");
    }
    // The values of one item are checked one after the other against its group.
    thread_local std::wstring lastGroup, upperGroup;
    if (group != lastGroup) {
        lastGroup = group;
        upperGroup = ToUpper(group);
    }
    for (const unsigned short index : rulesNamed(name)) {
        const Rule& rule = kRules[index];
        if (!groupFits(rule.groups, upperGroup))
            continue;
        if (rule.shapeKey && !hasShape(item, rule.shapeKey, rule.shape))
            continue;
        switch (rule.form) {
        case Form::Shares:
            return checkShares(value, rule.range);
        case Form::Counts:
            return checkCounts(value, rule.range);
        case Form::TimeTable:
            return checkTimeTable(value);
        case Form::NumberOrFormula:
            // A formula is the engine's to evaluate; a number is checked here, and so is a number
            // with text after it, which is neither.
            if (!number)
                return numberFollowedByText(value) ? fault(PhysicalFault::Kind::NotANumber, kNotANumber)
                                                   : PhysicalFault{};
            break;
        case Form::Number:
            // A number with text after it ("3,5", "3abc", "0x3") would be read as its leading
            // number, 3, 3 and 0: it is refused, not cut.
            if (!number)
                return fault(PhysicalFault::Kind::NotANumber, kNotANumber);
            break;
        }
        if (!inRange(rule.range, v))
            return outside(rule.range);
        if (rule.range.whole && !writtenAsCount(value, v))
            return withRange(fault(PhysicalFault::Kind::NotWholeNumber, kNotWhole), rule.range);
        return PhysicalFault{};
    }
    return PhysicalFault{};
}

bool IsReadAsNumber(const std::wstring& name, const std::wstring& group, const ItemValueLookup& item)
{
    const std::wstring upper = ToUpper(group);
    for (const unsigned short index : rulesNamed(name)) {
        const Rule& rule = kRules[index];
        if (!groupFits(rule.groups, upper))
            continue;
        if (rule.shapeKey && !hasShape(item, rule.shapeKey, rule.shape))
            continue;
        // The first rule that fits is the one FindPhysicalFault applies.
        return rule.form == Form::Number || rule.form == Form::NumberOrFormula;
    }
    return false;
}

PhysicalFault EmptyNumberFault()
{
    return fault(PhysicalFault::Kind::Empty, L"is empty: a number is required");
}

PhysicalFault FindNumberFault(const std::wstring& value)
{
    if (value.find_first_not_of(L" \t\r\n") == std::wstring::npos)
        return EmptyNumberFault();
    double v = 0;
    if (ReadNumberText(value, v))
        return std::fabs(v) <= FLT_MAX ? PhysicalFault{} : fault(PhysicalFault::Kind::NotHeld, kTooLarge);
    switch (specialWord(Trim(value))) {
    case Special::NaN:
        return fault(PhysicalFault::Kind::NotHeld, L"is not a number (the calculation cannot use it)");
    case Special::Infinite:
        return fault(PhysicalFault::Kind::NotHeld, L"is infinite (the calculation cannot use it)");
    case Special::None:
        break;
    }
    return fault(PhysicalFault::Kind::NotANumber, kNotANumber);
}

std::wstring CheckPhysicalValue(const std::wstring& name, const std::wstring& value, const std::wstring& group,
                                const ItemValueLookup& item)
{
    return FindPhysicalFault(name, value, group, item).text;
}

PhysicalFault FindPhysicalOrderFault(const std::wstring& group, const ItemValueLookup& item)
{
    if (!item)
        return PhysicalFault{};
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
        PhysicalFault f = fault(PhysicalFault::Kind::Order,
                                std::wstring(order.low) + L" = " + lowText + L" is " +
                                    (low == high ? L"equal to " : L"above ") + order.high + L" = " + highText + L" (" +
                                    order.text + L")");
        f.lowKey = order.low;
        f.lowValue = lowText;
        f.highKey = order.high;
        f.highValue = highText;
        f.equal = low == high;
        return f;
    }
    return PhysicalFault{};
}

std::wstring CheckPhysicalOrder(const std::wstring& group, const ItemValueLookup& item)
{
    return FindPhysicalOrderFault(group, item).text;
}

namespace
{

// A bound as a text: at most the digits it was written with.
std::wstring bound(double v)
{
    return fmt::format(L"{:g}", v);
}

// The range in the program's language: "da 0.01 a 500 m", "sopra 0 W, fino a 100000000 W", "un
// numero intero da 1 a 10", "non sotto 0".
std::wstring rangeInLanguage(const PhysicalFault& f)
{
    const std::wstring unit = f.unit.empty() ? std::wstring() : L" " + f.unit;
    std::wstring text;
    if (f.unbounded)
        text = FormatLanguageString(f.lowestIncluded ? txt::NotBelow : txt::MoreThan, {bound(f.lowest) + unit});
    else if (f.lowestIncluded)
        text = FormatLanguageString(txt::FromTo, {bound(f.lowest), bound(f.highest) + unit});
    else
        text = FormatLanguageString(txt::AboveUpTo, {bound(f.lowest) + unit, bound(f.highest) + unit});
    return f.whole ? FormatLanguageString(txt::WholeNumber, {text}) : text;
}

} // namespace

std::wstring PhysicalFaultInLanguage(const PhysicalFault& f, const std::wstring& value, const std::wstring& lowLabel,
                                     const std::wstring& highLabel)
{
    using Kind = PhysicalFault::Kind;
    switch (f.kind) {
    case Kind::None:
        return std::wstring();
    case Kind::Empty: {
        // The window's own words for an empty cell that needs a value, as a clause.
        std::wstring text = GetLanguageString(txt::ValueIsRequired);
        if (!text.empty())
            text[0] = static_cast<wchar_t>(std::towlower(text[0]));
        return text;
    }
    case Kind::NotANumber:
        return FormatLanguageString(txt::ValueIsNotNumber, {value});
    case Kind::NotWholeNumber:
        return FormatLanguageString(txt::ValueIsNotWhole, {value});
    case Kind::NotHeld:
        return FormatLanguageString(txt::ValueCannotBeCalculated, {value});
    case Kind::Outside:
        return FormatLanguageString(txt::ValueIsOutsideIts,
                                    {f.unit.empty() ? value : value + L" " + f.unit, rangeInLanguage(f)});
    case Kind::NotAList:
        return FormatLanguageString(txt::ValueIsNotList, {value});
    case Kind::ListItem:
    case Kind::TimeTable:
        return FormatLanguageString(txt::ValueHoldsOutsideIts, {value, f.item, rangeInLanguage(f)});
    case Kind::SharesAbove:
        return FormatLanguageString(txt::SharesOfValueAdd, {value, f.item});
    case Kind::Order:
        return FormatLanguageString(f.equal ? txt::EqualsAndMustStay : txt::IsLargerThan,
                                    {lowLabel.empty() ? f.lowKey : lowLabel, f.lowValue,
                                     highLabel.empty() ? f.highKey : highLabel, f.highValue});
    }
    return std::wstring();
}
