#pragma once
// heliqor: our own solar solver. It reads the solver input the solar driver writes (header lines,
// the project, object and plant stretches, "end") and computes a monthly energy balance from that
// file alone: plane irradiation (isotropic sky), the hot-water, heating and pool loads, and each
// load's solar fraction by the f-chart method of Klein, Beckman and Duffie with its heat-exchanger,
// storage, water-heating and store-loss corrections. See README.md.
//
// Units inside: temperatures in kelvin as written by the driver (a value outside 200..450 K is
// refused, which catches a Celsius text), irradiation in J/m2 per day, energies in J per month,
// volumes in m3, angles in degrees (azimuth 0 = south, east negative).

#include <array>
#include <map>
#include <string>
#include <vector>

namespace heliqor
{

using Monthly = std::array<double, 12>;

// Why an input was refused; the text names the line or the value and the accepted range. Where the
// refusal concerns a value of the plant (not the file's form), code says it again for the driver,
// which tells the designer in the program's language: the kind and its figures separated by ';'
// ("range;LOAD_ACS;plMi;-200;0;1e+07", "number;<block>;<line>;<text>", "count;<block>;<line>;<n>;
// <expected>", "missing;<block>;<line>", "radiation;<month 1-12>;<MJ/m2>;<extraterrestrial MJ/m2>",
// "hotWater;<month 1-12>;<hot K>;<cold K>", "noStorage;acs|ris"); empty otherwise.
struct InputError {
    std::string message;
    std::string code;
};

// One object block of the object stretch.
struct ObjectBlock {
    std::string group;
    std::map<std::string, std::string> lines; // line name (without the Flex index) -> value text
};

// The parsed input file.
struct SolverInput {
    std::string fileOut; // the name after "file_out"
    std::map<std::string, std::string> project;
    std::vector<ObjectBlock> objects;
    std::map<std::string, std::string> plant;
};

// Parses the whole text of an input file. Throws InputError when the text is not exactly the
// frame and line syntax the driver writes (carriage returns, a missing header line, "end" not last
// or followed by a line feed, a line without a name, a plant stretch missing "nSupColl").
SolverInput ParseInput(const std::string& text);

// Method constants of the f-chart method (Duffie and Beckman, "Solar Engineering of Thermal
// Processes", chapter on the f-chart method): customary design values and the ranges of the
// systems the correlation was drawn from.
struct Method {
    static constexpr double kTauAlphaRatio = 0.96;   // (τα)avg / (τα)n, one glass cover, heating season
    static constexpr double kExchangerFactor = 0.95; // F'R / FR when the input gives no exchanger data
    static constexpr double kLinearDeltaT = 40.0;    // K: UL = a1 + a2·40, the second-order loss linearised
    static constexpr double kReferenceT = 100.0;     // °C, reference temperature of X
    static constexpr double kStandardStorage = 75.0; // L/m², storage of the correlation's systems
    static constexpr double kMinStorage = 37.5;      // L/m², the storage correction's range: 0.5 ...
    static constexpr double kMaxStorage = 300.0;     // ... 4 times the standard storage
    static constexpr double kMaxX = 18.0;            // upper end of the correlation's X range
    static constexpr double kMaxY = 3.0;             // upper end of the correlation's Y range
    static constexpr double kMinLoadExchanger = 0.5; // range of εL·Cmin / (UA)h of the load heat
    static constexpr double kMaxLoadExchanger = 50;  // exchanger correction
    static constexpr double kMaxFraction = 0.999;    // monthly f kept in [0, 1): the back-up never vanishes
    static constexpr double kGroundReflectance = 0.2;
    static constexpr double kWaterHeat = 4186.0;     // J/(kg K)
    static constexpr double kSolarConstant = 1367.0; // W/m²
};

// ---- heat exchangers ----
// UA (W/K) of a heat exchanger from its rating: the power P (W) it gives with the primary flow
// (kg/s of water) entering at primaryIn while the secondary water is heated from secondaryIn to
// secondaryOut (K), by the logarithmic mean temperature difference of counterflow:
// UA = P / [(ΔT1 − ΔT2) / ln(ΔT1 / ΔT2)], ΔT1 = Tpi − Tso, ΔT2 = Tpo − Tsi, Tpo = Tpi − P / (ṁp·cw).
// Returns a negative value when the rating cannot describe an exchanger (a value not above 0, a
// secondary that is not heated, temperature differences that are not positive).
double RatedUA(double power, double primaryFlow, double primaryIn, double secondaryIn, double secondaryOut);
// Effectiveness of a counterflow exchanger of NTU = UA / Cmin and capacitance ratio Cr = Cmin / Cmax:
// ε = (1 − e^(−NTU(1 − Cr))) / (1 − Cr e^(−NTU(1 − Cr))), NTU / (1 + NTU) at Cr = 1, 1 − e^(−NTU)
// at Cr = 0 (a coil in a store).
double CounterflowEffectiveness(double ntu, double cr);
// The collector-store heat exchanger factor (de Winter; Duffie and Beckman eq. 10.3.5):
// F'R / FR = [1 + (Ac FR UL / Cc)·(Cc / (ε Cmin) − 1)]^(−1), Cc the collector loop's capacitance.
double CollectorExchangerFactor(double areaFrUl, double collectorCapacitance, double effectiveness,
                                double minCapacitance);
// The load heat exchanger correction of Y (f-chart method for liquid heating systems):
// Yc / Y = 0.39 + 0.65 exp(−0.139 / r), r = εL·Cmin / (UA)h.
double LoadExchangerFactor(double ratio);

// Monthly f-chart fraction from X and Y (X already corrected), clamped to [0, kMaxFraction]; X is
// limited to kMaxX first, where the correlation stops.
double FChartFraction(double X, double Y);

// Mean day of month m (0 = January) recommended by Klein (day of the year).
int MeanDay(int month);
// Declination (degrees) of day n.
double Declination(int n);
// Monthly mean daily extraterrestrial irradiation on the horizontal (J/m²) at latitude phi.
double ExtraterrestrialDaily(double phi, int n);
// Monthly mean daily irradiation on a plane of tilt beta and azimuth gamma (J/m²) from the
// horizontal H at latitude phi on mean day n: isotropic sky, diffuse share by the monthly Erbs
// correlation, beam ratio integrated over the day. Throws InputError when H exceeds the
// extraterrestrial value.
double PlaneDaily(double H, double phi, double beta, double gamma, int n);
// Hourly irradiation on the plane at solar noon of the mean day (J/m² in that hour).
double PlaneNoonHour(double H, double phi, double beta, double gamma, int n);

// Result rows, each a yearly value and twelve monthly values.
struct ResultRow {
    std::string name;
    double year = 0;
    Monthly months{};
};

// Computes the result rows of an input. Throws InputError for values outside their range. Where the
// input leaves the range the correlations were drawn for, or gives exchanger data that describe no
// exchanger, a text saying so and what was taken instead is added to warnings (each text once).
std::vector<ResultRow> Solve(const SolverInput& input, std::vector<std::string>* warnings = nullptr);

// The result table text: one row per line, name, yearly value, twelve months, blank separated.
std::string FormatRows(const std::vector<ResultRow>& rows);

} // namespace heliqor
