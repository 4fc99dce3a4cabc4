// heliqor's model: input parsing, irradiation on the collector plane and the f-chart balance.

#include "engines/heliqor/HeliqorModel.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace heliqor
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

double rad(double deg)
{
    return deg * kPi / 180.0;
}
double deg(double r)
{
    return r * 180.0 / kPi;
}

[[noreturn]] void refuse(const std::string& message)
{
    throw InputError{message, std::string()};
}

[[noreturn]] void refuse(const std::string& message, const std::string& code)
{
    throw InputError{message, code};
}

// "LOAD_ACS plMi" as its block and line, ';'-joined for a refusal's code.
std::string blockAndLine(const std::string& what)
{
    const size_t blank = what.find(' ');
    return blank == std::string::npos ? what + ";" : what.substr(0, blank) + ";" + what.substr(blank + 1);
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (true) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> tokens(const std::string& value)
{
    std::vector<std::string> out;
    std::istringstream in(value);
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

double number(const std::string& text, const std::string& what)
{
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        refuse(what + ": \"" + text + "\" is not a finite number", "number;" + blockAndLine(what) + ";" + text);
    return v;
}

std::vector<double> numbers(const std::string& value, const std::string& what)
{
    std::vector<double> out;
    for (const std::string& t : tokens(value))
        out.push_back(number(t, what));
    return out;
}

void checkRange(double v, double lo, double hi, const std::string& what)
{
    if (v < lo || v > hi) {
        char buf[160];
        std::snprintf(buf, sizeof buf, ": %g is outside %g .. %g", v, lo, hi);
        char figures[120];
        std::snprintf(figures, sizeof figures, ";%g;%g;%g", v, lo, hi);
        refuse(what + buf, "range;" + blockAndLine(what) + figures);
    }
}

// Exactly n values, each in [lo, hi].
std::vector<double> list(const std::map<std::string, std::string>& lines, const std::string& name, size_t n, double lo,
                         double hi, const std::string& where)
{
    const auto it = lines.find(name);
    if (it == lines.end())
        refuse(where + ": line \"" + name + "\" is missing", "missing;" + where + ";" + name);
    std::vector<double> v = numbers(it->second, where + " " + name);
    if (v.size() != n)
        refuse(where + " " + name + ": " + std::to_string(v.size()) + " values, " + std::to_string(n) + " expected",
               "count;" + where + ";" + name + ";" + std::to_string(v.size()) + ";" + std::to_string(n));
    for (double x : v)
        checkRange(x, lo, hi, where + " " + name);
    return v;
}

Monthly twelve(const std::vector<double>& v, size_t offset = 0)
{
    Monthly m{};
    for (int k = 0; k < 12; ++k)
        m[k] = v[offset + k];
    return m;
}

bool isNameChar(char c)
{
    return static_cast<unsigned char>(c) > ' ' && c != 0x7f;
}

// The line name and value of "name value"; the name must be made of visible characters.
std::pair<std::string, std::string> nameValue(const std::string& line, size_t lineNo)
{
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameChar))
        refuse("line " + std::to_string(lineNo) + ": \"" + line + "\" is not a name followed by a value");
    return {name, blank == std::string::npos ? std::string() : line.substr(blank + 1)};
}

bool isPlantStart(const std::string& name)
{
    return name == "plAccN" || name == "nSupColl";
}

// cos of the incidence angle on a plane (Duffie and Beckman eq. 1.6.2), all angles in degrees.
// The sines and cosines of a plane's angles on one day (latitude phi, tilt beta, azimuth gamma,
// declination delta), which stay the same at every hour angle of the day.
struct DayPlane {
    double sd, cd, sp, cp, sb, cb, sg, cg;

    DayPlane(double phi, double beta, double gamma, double delta)
        : sd(std::sin(rad(delta))), cd(std::cos(rad(delta))), sp(std::sin(rad(phi))), cp(std::cos(rad(phi))),
          sb(std::sin(rad(beta))), cb(std::cos(rad(beta))), sg(std::sin(rad(gamma))), cg(std::cos(rad(gamma)))
    {
    }
    // The cosine of the incidence at the hour angle whose sine and cosine are so and co.
    double CosIncidence(double so, double co) const
    {
        return sd * sp * cb - sd * cp * sb * cg + cd * cp * cb * co + cd * sp * sb * cg * co + cd * sb * sg * so;
    }
};

double cosIncidence(double phi, double beta, double gamma, double delta, double omega)
{
    return DayPlane(phi, beta, gamma, delta).CosIncidence(std::sin(rad(omega)), std::cos(rad(omega)));
}

double sunsetAngle(double phi, double delta)
{
    const double x = -std::tan(rad(phi)) * std::tan(rad(delta));
    return deg(std::acos(std::clamp(x, -1.0, 1.0)));
}

// Diffuse share of the monthly mean daily irradiation (Erbs, Klein and Duffie, monthly form).
double diffuseShare(double KT, double omegaS)
{
    const double r = omegaS <= 81.4 ? 1.391 - 3.560 * KT + 4.189 * KT * KT - 2.137 * KT * KT * KT
                                    : 1.311 - 3.022 * KT + 3.427 * KT * KT - 1.821 * KT * KT * KT;
    return std::clamp(r, 0.0, 1.0);
}

// Ratio of the mean day's beam on the plane to the beam on the horizontal: the day integrated in
// small steps, the plane seeing the sun only while it faces it.
double beamRatio(double phi, double beta, double gamma, double delta)
{
    const double omegaS = sunsetAngle(phi, delta);
    if (omegaS <= 0)
        return 0;
    const int steps = 2000;
    const double h = 2 * omegaS / steps;
    const DayPlane flat(phi, 0, 0, delta), tilted(phi, beta, gamma, delta);
    double plane = 0, horizontal = 0;
    for (int i = 0; i < steps; ++i) {
        const double omega = -omegaS + (i + 0.5) * h;
        const double so = std::sin(rad(omega)), co = std::cos(rad(omega));
        const double cz = flat.CosIncidence(so, co);
        if (cz <= 0)
            continue;
        horizontal += cz;
        plane += std::max(0.0, tilted.CosIncidence(so, co));
    }
    return horizontal > 0 ? plane / horizontal : 0;
}

// A line the driver writes only for some plants: no values (missing, or written empty) gives an
// empty list; values given must be exactly n, each in [lo, hi].
std::vector<double> optionalList(const std::map<std::string, std::string>& lines, const std::string& name, size_t n,
                                 double lo, double hi, const std::string& where)
{
    const auto it = lines.find(name);
    if (it == lines.end() || tokens(it->second).empty())
        return {};
    return list(lines, name, n, lo, hi, where);
}

// The values of a line that may hold any number of entries, or none when it is missing; values
// that are not numbers are refused.
std::vector<double> entries(const std::map<std::string, std::string>& lines, const std::string& name,
                            const std::string& where)
{
    const auto it = lines.find(name);
    return it == lines.end() ? std::vector<double>() : numbers(it->second, where + " " + name);
}

std::string fmt(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Texts for the caller, each kept once in the order first met. Each begins with its code and the
// figures it names, "[code;figure;...] ", so that a caller can say it in its user's language; the
// words after it say it in English.
class Warnings
{
  public:
    explicit Warnings(std::vector<std::string>* out) : m_out(out) {}
    void Add(const std::string& code, const std::vector<std::string>& figures, const std::string& text)
    {
        std::string line = "[" + code;
        for (const std::string& f : figures)
            line += ";" + f;
        line += "] " + text;
        if (m_out && std::find(m_out->begin(), m_out->end(), line) == m_out->end())
            m_out->push_back(line);
    }

  private:
    std::vector<std::string>* m_out;
};

// One exchanger's rating as the driver writes it (power W, primary flow kg/s, temperatures K).
struct Rating {
    double power = 0, primaryFlow = 0, primaryIn = 0, secondaryIn = 0, secondaryOut = 0;
};

struct Collector {
    double eta0 = 0, a1 = 0, a2 = 0, area = 0;
    Monthly beta{}, gamma{}, shadow{};
    bool acs = false, ris = false;
    // The loop's flow through this collector line, kg/s: each row carries the specific flow of its
    // own panels (the rows of a field of 3 + 2 panels carry 5 panels' flow, not twice the longest).
    double flow = 0;
};

struct Load {
    Monthly energy{}; // J per month
    Monthly hot{};    // K, hot-water temperature (hot water only)
    Monthly mains{};  // K, mains temperature (hot water only)
    double annual() const
    {
        double s = 0;
        for (double e : energy)
            s += e;
        return s;
    }
};

const ObjectBlock* firstOf(const SolverInput& in, const std::string& group)
{
    for (const ObjectBlock& o : in.objects)
        if (o.group == group)
            return &o;
    return nullptr;
}

Monthly zeros()
{
    return Monthly{};
}

} // namespace

SolverInput ParseInput(const std::string& text)
{
    if (text.find('\r') != std::string::npos)
        refuse("the input holds a carriage return; lines end with a single line feed");
    if (text.find('\0') != std::string::npos)
        refuse("the input holds a NUL character");
    const std::vector<std::string> lines = splitLines(text);
    if (lines.size() < 7)
        refuse("the input is too short to hold the header, the variable section and \"end\"");
    if (lines[0] != "progetto  PROVA")
        refuse("line 1 is not \"progetto  PROVA\"");
    if (lines[1] != "data      gg.mm.aaaa")
        refuse("line 2 is not \"data      gg.mm.aaaa\"");
    if (lines[2].rfind("file_out  ", 0) != 0 || lines[2].size() <= 10)
        refuse("line 3 is not \"file_out  \" followed by the results file name");
    if (!lines[3].empty())
        refuse("line 4 is not empty");
    if (lines[4] != "//Project vars")
        refuse("line 5 is not \"//Project vars\"");
    if (lines.back() != "end")
        refuse("the last line is not \"end\" (without a line feed after it)");

    SolverInput in;
    in.fileOut = lines[2].substr(10);
    enum { Project, Objects, Plant } stage = Project;
    for (size_t i = 5; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t lineNo = i + 1;
        if (line.rfind("//", 0) == 0) {
            if (stage == Plant)
                refuse("line " + std::to_string(lineNo) + ": a comment inside the plant lines");
            if (line.rfind("//Group:", 0) != 0)
                refuse("line " + std::to_string(lineNo) + ": unknown comment \"" + line + "\"");
            const size_t idCalc = line.find(" idCalc:");
            if (idCalc == std::string::npos || line.find(" id:", idCalc) == std::string::npos)
                refuse("line " + std::to_string(lineNo) + ": an object comment without idCalc and id");
            stage = Objects;
            in.objects.push_back(ObjectBlock{line.substr(8, idCalc - 8), {}});
            continue;
        }
        if (line.empty()) {
            if (stage == Plant)
                refuse("line " + std::to_string(lineNo) + ": an empty line inside the plant lines");
            continue;
        }
        auto [name, value] = nameValue(line, lineNo);
        if (stage != Plant && isPlantStart(name))
            stage = Plant;
        if (stage == Project) {
            in.project.emplace(name, value);
        } else if (stage == Objects) {
            // A Flex object's lines carry its index after the name (edSup1); no line name of the
            // blocks ends in a digit, so the digits are the index.
            std::string base = name;
            while (!base.empty() && base.back() >= '0' && base.back() <= '9')
                base.pop_back();
            if (base.empty())
                refuse("line " + std::to_string(lineNo) + ": a line name made of digits");
            in.objects.back().lines.emplace(base, value);
        } else {
            if (!in.plant.emplace(name, value).second)
                refuse("line " + std::to_string(lineNo) + ": plant line \"" + name + "\" given twice");
        }
    }
    if (!in.plant.count("nSupColl"))
        refuse("the plant lines are missing (no \"nSupColl\")");
    return in;
}

double FChartFraction(double X, double Y)
{
    X = std::clamp(X, 0.0, Method::kMaxX);
    Y = std::max(Y, 0.0);
    const double f = 1.029 * Y - 0.065 * X - 0.245 * Y * Y + 0.0018 * X * X + 0.0215 * Y * Y * Y;
    return std::clamp(f, 0.0, Method::kMaxFraction);
}

int MeanDay(int month)
{
    static constexpr int kMeanDays[12] = {17, 47, 75, 105, 135, 162, 198, 228, 258, 288, 318, 344};
    return kMeanDays[month];
}

double Declination(int n)
{
    return 23.45 * std::sin(rad(360.0 * (284 + n) / 365.0));
}

double ExtraterrestrialDaily(double phi, int n)
{
    const double delta = Declination(n);
    const double omegaS = sunsetAngle(phi, delta);
    const double g = Method::kSolarConstant * (1 + 0.033 * std::cos(rad(360.0 * n / 365.0)));
    const double h = 24 * 3600 * g / kPi *
                     (std::cos(rad(phi)) * std::cos(rad(delta)) * std::sin(rad(omegaS)) +
                      kPi * omegaS / 180 * std::sin(rad(phi)) * std::sin(rad(delta)));
    return std::max(0.0, h);
}

double PlaneDaily(double H, double phi, double beta, double gamma, int n)
{
    if (H <= 0)
        return 0;
    const double H0 = ExtraterrestrialDaily(phi, n);
    if (H > H0) {
        int month = 0;
        while (month < 11 && MeanDay(month) < n)
            ++month;
        char figures[80];
        std::snprintf(figures, sizeof figures, ";%d;%.2f;%.2f", month + 1, H / 1e6, H0 / 1e6);
        refuse("the monthly radiation " + std::to_string(H) + " J/m2 exceeds the extraterrestrial " +
                   std::to_string(H0) + " J/m2 (is it in J/m2 per day?)",
               std::string("radiation") + figures);
    }
    const double delta = Declination(n);
    const double share = diffuseShare(H / H0, sunsetAngle(phi, delta));
    const double cb = std::cos(rad(beta));
    const double R = (1 - share) * beamRatio(phi, beta, gamma, delta) + share * (1 + cb) / 2 +
                     Method::kGroundReflectance * (1 - cb) / 2;
    return H * R;
}

double PlaneNoonHour(double H, double phi, double beta, double gamma, int n)
{
    if (H <= 0)
        return 0;
    const double H0 = ExtraterrestrialDaily(phi, n);
    if (H > H0 || H0 <= 0)
        return 0;
    const double delta = Declination(n);
    const double omegaS = sunsetAngle(phi, delta);
    const double Hd = H * diffuseShare(H / H0, omegaS);
    // Collares-Pereira and Rabl (global) and Liu and Jordan (diffuse) hourly fractions at noon.
    const double denom = std::sin(rad(omegaS)) - kPi * omegaS / 180 * std::cos(rad(omegaS));
    if (denom <= 0)
        return 0;
    const double a = 0.409 + 0.5016 * std::sin(rad(omegaS - 60));
    const double b = 0.6609 - 0.4767 * std::sin(rad(omegaS - 60));
    const double rd = kPi / 24 * (1 - std::cos(rad(omegaS))) / denom;
    const double rt = rd * (a + b);
    const double cz = cosIncidence(phi, 0, 0, delta, 0);
    const double Rb = cz > 0 ? std::max(0.0, cosIncidence(phi, beta, gamma, delta, 0)) / cz : 0;
    const double cb = std::cos(rad(beta));
    const double I = rt * H, Id = rd * Hd;
    return std::max(0.0, (I - Id) * Rb + Id * (1 + cb) / 2 + I * Method::kGroundReflectance * (1 - cb) / 2);
}

double RatedUA(double power, double primaryFlow, double primaryIn, double secondaryIn, double secondaryOut)
{
    if (!(power > 0) || !(primaryFlow > 0) || !(secondaryOut > secondaryIn))
        return -1;
    const double primaryOut = primaryIn - power / (primaryFlow * Method::kWaterHeat);
    const double dT1 = primaryIn - secondaryOut, dT2 = primaryOut - secondaryIn;
    if (!(dT1 > 0) || !(dT2 > 0))
        return -1;
    const double lmtd = std::fabs(dT1 - dT2) < 1e-9 * dT1 ? dT1 : (dT1 - dT2) / std::log(dT1 / dT2);
    return power / lmtd;
}

double CounterflowEffectiveness(double ntu, double cr)
{
    if (!(ntu > 0))
        return 0;
    cr = std::clamp(cr, 0.0, 1.0);
    if (cr > 1 - 1e-9)
        return ntu / (1 + ntu);
    const double e = std::exp(-ntu * (1 - cr));
    return (1 - e) / (1 - cr * e);
}

double CollectorExchangerFactor(double areaFrUl, double collectorCapacitance, double effectiveness,
                                double minCapacitance)
{
    return 1.0 / (1.0 + areaFrUl / collectorCapacitance *
                            (collectorCapacitance / (effectiveness * minCapacitance) - 1.0));
}

double LoadExchangerFactor(double ratio)
{
    return 0.39 + 0.65 * std::exp(-0.139 / ratio);
}

std::vector<ResultRow> Solve(const SolverInput& in, std::vector<std::string>* warningTexts)
{
    Warnings warnings(warningTexts);
    // ---- building: site and climate ----
    const ObjectBlock* building = firstOf(in, "BUILDING");
    if (!building)
        refuse("no BUILDING block: the site and its monthly climate are needed");
    const auto& bl = building->lines;
    const double phi = list(bl, "latitude", 1, -66.5, 66.5, "BUILDING")[0];
    const Monthly Ta = twelve(list(bl, "Tmed", 12, 200, 350, "BUILDING"));
    const Monthly H = twelve(list(bl, "Radiaz", 12, 0, 5e7, "BUILDING"));
    Monthly heatNeed = zeros();
    if (bl.count("edFabb"))
        heatNeed = twelve(list(bl, "edFabb", 12, 0, 1e15, "BUILDING"));
    // The building's indoor temperature (0: not given) and its lowest outdoor temperature: the
    // lowest monthly extreme minimum, else the lowest mean minimum, else the lowest monthly mean.
    const std::vector<double> indoorLine = optionalList(bl, "edTemp", 1, 200, 450, "BUILDING");
    const double indoor = indoorLine.empty() ? 0 : indoorLine[0];
    double designOutdoor = *std::min_element(Ta.begin(), Ta.end());
    for (const char* name : {"Tn_med", "Tn_estr"}) {
        const std::vector<double> v = optionalList(bl, name, 12, 150, 350, "BUILDING");
        if (!v.empty())
            designOutdoor = *std::min_element(v.begin(), v.end());
    }

    // ---- loads ----
    Load acs, ris, psc;
    std::vector<std::pair<double, double>> heatingSupply; // (supply temperature K or 0, share of the need)
    double liquidHeat = 0;                                // J/(kg K) of the collector liquid, 0: not given
    for (const ObjectBlock& o : in.objects) {
        if (o.group == "LOAD_ACS") {
            const Monthly ti = twelve(list(o.lines, "plTi", 12, 200, 450, "LOAD_ACS"));
            const Monthly tr = twelve(list(o.lines, "plTr", 12, 200, 450, "LOAD_ACS"));
            const Monthly tc = o.lines.count("Tcw") ? twelve(list(o.lines, "Tcw", 12, 200, 450, "LOAD_ACS")) : tr;
            const Monthly draw = twelve(list(o.lines, "plMi", 12, 0, 1e7, "LOAD_ACS"));
            for (int m = 0; m < 12; ++m) {
                if (draw[m] > 0 && ti[m] <= tr[m])
                    refuse("LOAD_ACS: the hot-water temperature " + std::to_string(ti[m]) +
                               " K is not above the cold water's " + std::to_string(tr[m]) + " K",
                           "hotWater;" + std::to_string(m + 1) + ";" + fmt("%g", ti[m]) + ";" + fmt("%g", tr[m]));
                // Litres a day of water (1 kg a litre) heated from the cold to the hot temperature.
                acs.energy[m] += draw[m] * kDays[m] * Method::kWaterHeat * (ti[m] - tr[m]);
                acs.hot[m] = ti[m];
                acs.mains[m] = tc[m];
            }
        } else if (o.group == "LOAD_RAT" || o.group == "LOAD_RBT") {
            const std::string p = o.group == "LOAD_RBT" ? "rbt" : "rat";
            const Monthly on = twelve(list(o.lines, p + "GG", 12, 0, 1e6, o.group));
            const double share = list(o.lines, p + "Cop", 1, 0, 1e6, o.group)[0] / 100;
            for (int m = 0; m < 12; ++m)
                if (on[m] > 0)
                    ris.energy[m] += heatNeed[m] * share;
            const std::vector<double> supply = optionalList(o.lines, p + "Tm", 1, 200, 450, o.group);
            if (share > 0)
                heatingSupply.push_back({supply.empty() ? 0 : supply[0], share});
        } else if (o.group == "LIQUID" && liquidHeat == 0) {
            const std::vector<double> cp = optionalList(o.lines, "liqHeatCap", 1, 500, 10000, "LIQUID");
            if (!cp.empty())
                liquidHeat = cp[0];
        } else if (o.group == "PISCINA") {
            const double volume = list(o.lines, "pscMc", 1, 0, 1e6, "PISCINA")[0];
            const Monthly used = twelve(list(o.lines, "pscUtilGG", 12, 0, 31, "PISCINA"));
            const Monthly tFill = twelve(list(o.lines, "pscTric", 12, 200, 450, "PISCINA"));
            const Monthly tMains = twelve(list(o.lines, "pscTret", 12, 200, 450, "PISCINA"));
            std::vector<double> renew =
                o.lines.count("pscRic") ? numbers(o.lines.at("pscRic"), "PISCINA pscRic") : std::vector<double>();
            if (renew.size() != 0 && renew.size() != 1 && renew.size() != 12)
                refuse("PISCINA pscRic: 1 or 12 values expected");
            for (int m = 0; m < 12; ++m) {
                const double r = renew.empty() ? 0 : renew[renew.size() == 1 ? 0 : m];
                checkRange(r, 0, 100, "PISCINA pscRic");
                // Make-up water: r % of the pool volume a day of use, heated to the fill temperature.
                psc.energy[m] +=
                    used[m] * volume * 1000 * r / 100 * Method::kWaterHeat * std::max(0.0, tFill[m] - tMains[m]);
            }
        }
    }

    // ---- collectors ----
    const auto& pl = in.plant;
    const int C = static_cast<int>(list(pl, "nSupColl", 1, 0, 10000, "plant")[0]);
    if (C < 1)
        refuse("plant nSupColl: no collector");
    const std::vector<double> eta0 = list(pl, "paFrTauA", C, 0.05, 1, "plant");
    const std::vector<double> a1 = list(pl, "paFrK1", C, 0, 50, "plant");
    const std::vector<double> a2 = list(pl, "paFrK2", C, 0, 1, "plant");
    const std::vector<double> area = list(pl, "plAc", C, 0, 1e6, "plant");
    const std::vector<double> beta = list(pl, "plBeta", 12 * C, 0, 90, "plant");
    const std::vector<double> gamma = list(pl, "plGamma", 12 * C, -180, 180, "plant");
    const std::vector<double> shadow = list(pl, "plShadow", 12 * C, 0, 1, "plant");
    const std::vector<double> solAcs = list(pl, "solACS", C, 0, 1, "plant");
    const std::vector<double> solRis = list(pl, "solRIS", C, 0, 1, "plant");
    const std::vector<double> flow = pl.count("paMc") ? list(pl, "paMc", C, 0, 1e6, "plant") : std::vector<double>(C);
    const std::vector<double> rows =
        pl.count("nRighe") ? list(pl, "nRighe", C, 0, 1e6, "plant") : std::vector<double>(C, 1);
    // The panels of each row, the collectors' rows one after the other ("nCollDisp"); paMc is the
    // flow of the longest row of its collector.
    const std::vector<double> panels = entries(pl, "nCollDisp", "plant");
    size_t rowCount = 0;
    for (double r : rows)
        rowCount += static_cast<size_t>(r);
    if (!panels.empty() && panels.size() != rowCount)
        refuse("plant nCollDisp: " + std::to_string(panels.size()) + " values, " + std::to_string(rowCount) +
               " expected (one per row of nRighe)");
    std::vector<Collector> field(C);
    size_t firstRow = 0;
    for (int c = 0; c < C; ++c) {
        Collector& k = field[c];
        k.eta0 = eta0[c], k.a1 = a1[c], k.a2 = a2[c], k.area = area[c];
        k.beta = twelve(beta, 12 * c), k.gamma = twelve(gamma, 12 * c), k.shadow = twelve(shadow, 12 * c);
        k.acs = solAcs[c] > 0.5, k.ris = solRis[c] > 0.5;
        const size_t n = static_cast<size_t>(rows[c]);
        if (panels.empty()) {
            k.flow = rows[c] * flow[c];
        } else {
            double longest = 0, all = 0;
            for (size_t r = firstRow; r < firstRow + n; ++r) {
                checkRange(panels[r], 0, 1e6, "plant nCollDisp");
                longest = std::max(longest, panels[r]);
                all += panels[r];
            }
            k.flow = longest > 0 ? flow[c] / longest * all : 0;
        }
        firstRow += n;
        if (k.a1 + k.a2 * Method::kLinearDeltaT <= 0)
            refuse("plant: collector " + std::to_string(c + 1) + " has no heat-loss coefficient (paFrK1 and paFrK2 0)");
    }

    // ---- storage ----
    const int T = static_cast<int>(list(pl, "plAccN", 1, 0, 10000, "plant")[0]);
    const std::vector<double> volume = list(pl, "plAccM3", T, 0, 1e5, "plant");
    const auto typeIt = pl.find("plAccType");
    const std::vector<std::string> types = typeIt == pl.end() ? std::vector<std::string>() : tokens(typeIt->second);
    if (static_cast<int>(types.size()) != T)
        refuse("plant plAccType: " + std::to_string(types.size()) + " entries, " + std::to_string(T) + " expected");
    // The stores' heat-loss coefficients (W/K), one per tank when the driver gives them.
    std::vector<double> tankLoss = optionalList(pl, "plAcc", T, 0, 1e5, "plant");
    tankLoss.resize(T, 0.0);
    double vAcs = 0, vRis = 0, vBoth = 0, uaAcs = 0, uaRis = 0, uaBoth = 0;
    for (int t = 0; t < T; ++t) {
        if (types[t] == "ACS")
            vAcs += volume[t], uaAcs += tankLoss[t];
        else if (types[t] == "RIS")
            vRis += volume[t], uaRis += tankLoss[t];
        else if (types[t] == "ACS+RIS")
            vBoth += volume[t], uaBoth += tankLoss[t];
        else
            refuse("plant plAccType: \"" + types[t] + "\" is not ACS, RIS or ACS+RIS");
    }
    const double lAcs = acs.annual(), lRis = ris.annual(), lPsc = psc.annual();
    if (lAcs + lRis > 0) {
        vAcs += vBoth * lAcs / (lAcs + lRis);
        vRis += vBoth * lRis / (lAcs + lRis);
        uaAcs += uaBoth * lAcs / (lAcs + lRis);
        uaRis += uaBoth * lRis / (lAcs + lRis);
    }

    // ---- heat exchangers ----
    // The collector loop gives its heat to the stores through the first outside exchanger of the
    // plant, or else through the first coil of the first tank that has one; the rating of either
    // gives its UA, and with the loop's capacitance its F'R/FR. Without exchanger data the
    // customary design value stays.
    double flowTotal = 0, areaFrUl = 0;
    for (const Collector& k : field) {
        flowTotal += k.flow;
        areaFrUl += k.area * (k.a1 + k.a2 * Method::kLinearDeltaT);
    }
    const double loopCapacitance = flowTotal * (liquidHeat > 0 ? liquidHeat : Method::kWaterHeat); // W/K
    double exchangerFactor = Method::kExchangerFactor;
    const auto ratingOf = [&](const std::string& power, const std::string& flow, const std::string& primaryIn,
                              const std::string& secondaryIn, const std::string& secondaryOut, size_t count,
                              std::vector<Rating>& out) {
        const std::vector<std::vector<double>> v = {entries(pl, power, "plant"), entries(pl, flow, "plant"),
                                                    entries(pl, primaryIn, "plant"), entries(pl, secondaryIn, "plant"),
                                                    entries(pl, secondaryOut, "plant")};
        for (const std::vector<double>& x : v)
            if (x.size() != count)
                return false;
        for (size_t i = 0; i < count; ++i)
            out.push_back(Rating{v[0][i], v[1][i], v[2][i], v[3][i], v[4][i]});
        return true;
    };
    const std::vector<double> excCount = optionalList(pl, "excN", 1, 0, 10000, "plant");
    const std::vector<double> coilCounts = optionalList(pl, "plAccNexc", T, 0, 100, "plant");
    std::vector<Rating> exchangers, coils;
    bool haveExchanger = false, coilInsideStore = false;
    Rating chosen;
    if (!excCount.empty() && excCount[0] >= 1) {
        const size_t n = static_cast<size_t>(excCount[0]);
        if (ratingOf("excPowPri", "excQPri", "excTinPri", "excTinSec", "excToutSec", n, exchangers))
            chosen = exchangers[0], haveExchanger = true;
        else
            warnings.Add("exchangerLines", {fmt("%g", Method::kExchangerFactor)},
                         "the rating lines of the heat exchangers (excPowPri ... excToutSec) do not hold one value "
                         "per exchanger: the collector loop's F'R/FR is taken as " +
                         fmt("%g", Method::kExchangerFactor));
    }
    if (!haveExchanger && !coilCounts.empty()) {
        size_t total = 0, first = 0;
        bool found = false;
        for (double c : coilCounts) {
            if (!found && c >= 1)
                first = total, found = true;
            total += static_cast<size_t>(c);
        }
        if (found) {
            if (ratingOf("plAccPow", "plAccQ", "plAccTinPri", "plAccTinSec", "plAccToutSec", total, coils))
                chosen = coils[first], haveExchanger = coilInsideStore = true;
            else
                warnings.Add("coilLines", {fmt("%g", Method::kExchangerFactor)},
                             "the coil lines of the tanks (plAccPow ... plAccToutSec) do not hold one value per coil "
                             "(plAccNexc): the collector loop's F'R/FR is taken as " +
                             fmt("%g", Method::kExchangerFactor));
        }
    }
    if (haveExchanger) {
        const double ua = RatedUA(chosen.power, chosen.primaryFlow, chosen.primaryIn, chosen.secondaryIn,
                                  chosen.secondaryOut);
        const std::string what = coilInsideStore ? "the tank's coil" : "the heat exchanger";
        if (ua <= 0) {
            warnings.Add("noExchanger", {coilInsideStore ? "coil" : "exchanger", fmt("%g", Method::kExchangerFactor)},
                         "the rating of " + what + " (" + fmt("%g W", chosen.power) + ", " +
                         fmt("%g kg/s", chosen.primaryFlow) + ", " + fmt("%g K", chosen.primaryIn) + ", " +
                         fmt("%g K", chosen.secondaryIn) + " to " + fmt("%g K", chosen.secondaryOut) +
                         ") describes no exchanger: the collector loop's F'R/FR is taken as " +
                         fmt("%g", Method::kExchangerFactor));
        } else if (!(loopCapacitance > 0)) {
            warnings.Add("noFlow", {coilInsideStore ? "coil" : "exchanger", fmt("%g", Method::kExchangerFactor)},
                         "the collector loop has no flow (paMc): the F'R/FR of " + what + " is taken as " +
                         fmt("%g", Method::kExchangerFactor));
        } else if (coilInsideStore) {
            // The store's water round the coil acts as a side of unlimited capacitance.
            const double eps = CounterflowEffectiveness(ua / loopCapacitance, 0);
            exchangerFactor = CollectorExchangerFactor(areaFrUl, loopCapacitance, eps, loopCapacitance);
        } else {
            // The store side runs at the capacitance of the exchanger's rating.
            const double storeSide = chosen.power / (chosen.secondaryOut - chosen.secondaryIn);
            const double cMin = std::min(loopCapacitance, storeSide), cMax = std::max(loopCapacitance, storeSide);
            const double eps = CounterflowEffectiveness(ua / cMin, cMin / cMax);
            exchangerFactor = CollectorExchangerFactor(areaFrUl, loopCapacitance, eps, cMin);
        }
    }

    // The heating load's emitters are its load heat exchanger: sized to give the building's design
    // loss at their supply temperature, εL·Cmin·(Ts − Ti) = (UA)h·(Ti − Td), so
    // εL·Cmin / (UA)h = (Ti − Td) / (Ts − Ti), with Ti the indoor and Td the lowest outdoor
    // temperature; each heating load weighs in by its share of the need.
    double loadExchanger = 1, loadShares = 0, loadFactors = 0;
    if (lRis > 0 && !heatingSupply.empty()) {
        for (const auto& [supply, share] : heatingSupply) {
            if (!(indoor > designOutdoor) || !(supply > indoor)) {
                warnings.Add("heatingSupply", {fmt("%g", supply), fmt("%g", indoor), fmt("%g", designOutdoor)},
                             "the heating load's supply temperature " + fmt("%g K", supply) +
                             " is not above the indoor temperature (edTemp " + fmt("%g K", indoor) +
                             ") above the lowest outdoor temperature " + fmt("%g K", designOutdoor) +
                             ": the load heat exchanger correction is left out");
                continue;
            }
            double ratio = (indoor - designOutdoor) / (supply - indoor);
            if (ratio < Method::kMinLoadExchanger || ratio > Method::kMaxLoadExchanger) {
                const double taken = std::clamp(ratio, Method::kMinLoadExchanger, Method::kMaxLoadExchanger);
                warnings.Add("loadExchanger", {fmt("%.3g", ratio), fmt("%g", taken)},
                             "the heating load's emitters give eL.Cmin/(UA)h = " + fmt("%.3g", ratio) +
                             ", outside the load heat exchanger correction's range 0.5 .. 50: taken as " +
                             fmt("%g", taken));
                ratio = taken;
            }
            loadFactors += share * LoadExchangerFactor(ratio);
            loadShares += share;
        }
        if (loadShares > 0)
            loadExchanger = loadFactors / loadShares;
    }
    // The temperature a store is kept at while it serves its load: the hot water's, or the heating
    // loads' supply temperature weighted by their shares.
    double heatingStoreT = 0, heatingStoreShare = 0;
    for (const auto& [supply, share] : heatingSupply)
        if (supply > 0)
            heatingStoreT += supply * share, heatingStoreShare += share;
    heatingStoreT = heatingStoreShare > 0 ? heatingStoreT / heatingStoreShare : 0;

    // ---- plane irradiation per collector and month ----
    std::vector<Monthly> plane(C), noon(C);
    for (int c = 0; c < C; ++c)
        for (int m = 0; m < 12; ++m) {
            const Collector& k = field[c];
            plane[c][m] = PlaneDaily(H[m], phi, k.beta[m], k.gamma[m], MeanDay(m)) * (1 - k.shadow[m]);
            noon[c][m] = PlaneNoonHour(H[m], phi, k.beta[m], k.gamma[m], MeanDay(m)) * (1 - k.shadow[m]);
        }

    // ---- f-chart per load: each collector's area shared among the loads it serves by their yearly
    // energy; the load's field takes the area-weighted collector figures ----
    struct Use {
        const char* key;
        const char* what;
        Load* load;
        double storage;  // m3; < 0: no storage correction (the pool is its own store)
        double storeUA;  // W/K of the stores serving the load
        bool hotWater;
    };
    Use uses[3] = {{"acs", "hot-water", &acs, vAcs, uaAcs, true},
                   {"ris", "heating", &ris, vRis, uaRis, false},
                   {"psc", "pool", &psc, -1, 0, false}};
    auto serves = [&](const Collector& k, int u) {
        return u == 0 ? k.acs && lAcs > 0 : u == 1 ? k.ris && lRis > 0 : lPsc > 0;
    };
    std::vector<ResultRow> out;
    Monthly qsTotal{}, loadTotal{};
    double fieldArea = 0;
    for (const Collector& k : field)
        fieldArea += k.area;
    for (int u = 0; u < 3; ++u) {
        Use& use = uses[u];
        const double L = use.load->annual();
        double A = 0, eta = 0, loss = 0;
        Monthly HT{};
        if (L > 0) {
            for (int c = 0; c < C; ++c) {
                const Collector& k = field[c];
                if (!serves(k, u))
                    continue;
                double servedLoad = 0;
                for (int v = 0; v < 3; ++v)
                    if (serves(k, v))
                        servedLoad += uses[v].load->annual();
                const double a = k.area * L / servedLoad;
                A += a;
                eta += a * k.eta0;
                loss += a * (k.a1 + k.a2 * Method::kLinearDeltaT);
                for (int m = 0; m < 12; ++m)
                    HT[m] += a * plane[c][m];
            }
        }
        if (A > 0) {
            eta /= A, loss /= A;
            for (double& h : HT)
                h /= A;
        }
        if (A > 0 && use.hotWater && use.storage <= 0)
            refuse("no storage volume serves the hot-water load (plAccM3)", "noStorage;acs");
        if (A > 0 && u == 1 && use.storage <= 0)
            refuse("no storage volume serves the heating load (plAccM3)", "noStorage;ris");

        ResultRow f{std::string("F") + use.key}, q{std::string("Q") + use.key}, qs{std::string("QS") + use.key};
        double sumQ = 0, sumQs = 0;
        // The storage correction holds for 37.5 ... 300 L of store per m2 of collector; beyond, the
        // store is taken at the end of that range.
        double storagePerArea = 0;
        if (A > 0 && use.storage > 0) {
            const double given = use.storage * 1000 / A;
            storagePerArea = std::clamp(given, Method::kMinStorage, Method::kMaxStorage);
            if (storagePerArea != given)
                warnings.Add("storage", {use.key, fmt("%.4g", given), fmt("%g", storagePerArea)},
                             std::string("the ") + use.what + " load has " + fmt("%.4g", given) +
                             " L of store per m2 of collector, outside the f-chart storage range 37.5 .. 300 L/m2: "
                             "its storage correction is taken at " +
                             fmt("%g", storagePerArea) + " L/m2");
        }
        int beyondX = 0, beyondY = 0;
        for (int m = 0; m < 12; ++m) {
            const double Lm = use.load->energy[m];
            double fm = 0;
            if (A > 0 && Lm > 0) {
                const double seconds = kDays[m] * 86400.0;
                const double ta = Ta[m] - 273.15;
                // The stores' loss is a load on them besides the draw: UA (Ts − Ta') over the month,
                // the store at its load's temperature, in the building (edTemp) or else outdoors.
                const double storeT = use.hotWater ? use.load->hot[m] : heatingStoreT;
                const double around = indoor > 0 ? indoor : Ta[m];
                const double storeLoss = use.storeUA * std::max(0.0, storeT - around) * seconds;
                const double L = Lm + storeLoss;
                double X = exchangerFactor * loss * (Method::kReferenceT - ta) * seconds * A / L;
                double Y = exchangerFactor * eta * Method::kTauAlphaRatio * HT[m] * kDays[m] * A / L;
                if (storagePerArea > 0)
                    X *= std::pow(storagePerArea / Method::kStandardStorage, -0.25);
                if (use.hotWater) {
                    const double tw = use.load->hot[m] - 273.15, tm = use.load->mains[m] - 273.15;
                    X *= (11.6 + 1.18 * tw + 3.86 * tm - 2.32 * ta) / (Method::kReferenceT - ta);
                }
                if (u == 1)
                    Y *= loadExchanger;
                beyondX += X > Method::kMaxX;
                beyondY += Y > Method::kMaxY;
                // The fraction of the draw and the store's loss together; the draw gets its share.
                fm = FChartFraction(X, Y);
            }
            f.months[m] = fm;
            q.months[m] = Lm;
            qs.months[m] = fm * Lm;
            sumQ += Lm;
            sumQs += fm * Lm;
            qsTotal[m] += fm * Lm;
            loadTotal[m] += Lm;
        }
        if (beyondX > 0)
            warnings.Add("beyondX", {use.key, std::to_string(beyondX)},
                         std::string("the ") + use.what + " load's X is beyond 18, the end of the f-chart "
                         "correlation's range, in " + std::to_string(beyondX) +
                         " month(s): f is taken at X = 18 there");
        if (beyondY > 0)
            warnings.Add("beyondY", {use.key, std::to_string(beyondY)},
                         std::string("the ") + use.what + " load's Y is beyond 3, the end of the f-chart "
                         "correlation's range, in " + std::to_string(beyondY) +
                         " month(s): the correlation is extrapolated there");
        f.year = sumQ > 0 ? sumQs / sumQ : 0;
        q.year = sumQ;
        qs.year = sumQs;
        ResultRow renewable = f;
        renewable.name = std::string("FPrimRinn") + use.key;
        ResultRow delivered = qs;
        delivered.name += "Mx"; // everything the field gives the load is used (f < 1)
        out.push_back(f);
        out.push_back(q);
        out.push_back(qs);
        out.push_back(delivered);
        out.push_back(renewable);
    }

    ResultRow qsRow{"Qs"}, qsMax{"QsMax"}, qp{"Qp"}, hb{"Hb"}, ib{"Ib-noon"}, flowRow{"mArr"};
    for (int m = 0; m < 12; ++m) {
        qsRow.months[m] = qsMax.months[m] = qsTotal[m];
        qp.months[m] = loadTotal[m];
        double h = 0, i = 0;
        for (int c = 0; c < C; ++c) {
            h += field[c].area * plane[c][m];
            i += field[c].area * noon[c][m];
        }
        hb.months[m] = fieldArea > 0 ? h / fieldArea : 0;
        ib.months[m] = fieldArea > 0 ? i / fieldArea : 0;
        flowRow.months[m] = flowTotal;
        qsRow.year += qsTotal[m];
        qp.year += loadTotal[m];
        hb.year += hb.months[m] * kDays[m];
        ib.year = std::max(ib.year, ib.months[m]);
    }
    qsMax.year = qsRow.year;
    flowRow.year = flowTotal;
    // Qp before QsMax: the reader derives the excess QsMax - Qp from the row read earlier.
    for (const ResultRow& r : {qsRow, qp, qsMax, hb, ib, flowRow})
        out.push_back(r);
    return out;
}

std::string FormatRows(const std::vector<ResultRow>& rows)
{
    std::string text;
    char buf[64];
    for (const ResultRow& r : rows) {
        text += r.name;
        std::snprintf(buf, sizeof buf, " %.9g", r.year);
        text += buf;
        for (double v : r.months) {
            std::snprintf(buf, sizeof buf, " %.9g", v);
            text += buf;
        }
        text += "\n";
    }
    return text;
}

} // namespace heliqor
