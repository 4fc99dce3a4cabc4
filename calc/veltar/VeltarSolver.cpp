// The duct solver's data, the duct case reading and the pressure, flow and temperature march.

#include "calc/veltar/VeltarSolver.h"

#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/LanguageText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/Hydraulics.h"
#include "core/texts/DuctCannotCarryAir.h"
#include "core/texts/FlowTakenAtDucts.h"

#include <cmath>
#include <fmt/xchar.h>

namespace
{

// Clears the log mute however the reading ends.
class LogMute
{
  public:
    // The old mute value is saved before it is set to 1, so nested guards work: an inner one gives
    // back the mute of the outer one and does not switch the log on early.
    LogMute() : m_saved(LogMuted) { LogMuted = 1; }
    ~LogMute() { LogMuted = m_saved; }
    // Copying is barred because each copy would write its saved value back to the global when it
    // ends, perhaps after a later guard has changed it.
    LogMute(const LogMute&) = delete;
    LogMute& operator=(const LogMute&) = delete;

  private:
    int m_saved;
};

} // namespace

// Only the value of a found entry changes, its stored spelling stays. Going straight to Set could
// leave two entries that differ only in case, and readers that ignore case take one of them.
void VeltarSetVar(Vars& vars, const std::wstring& name, const std::wstring& value)
{
    const int at = vars.IndexOfNoCase(name);
    if (at >= 0)
        vars.values[static_cast<size_t>(at)] = value;
    else
        vars.Set(name, value);
}

// T is in kelvin. An exponent of 0 makes a term constant, and a coefficient of 0 removes it, so
// shorter laws fit the same three-term form.
float VeltarPropertyLaw::At(float T) const
{
    return c[0] * std::pow(T, e[0]) + c[1] * std::pow(T, e[1]) + c[2] * std::pow(T, e[2]);
}

// Takes the saturation pressure at T, scales it by RH to the vapour pressure e, then inverts the
// same formula for the temperature at which e would saturate. For 293.15 K and 50 %, saturation is
// about 2334 Pa, e about 1167 Pa, f about 0.281, and the result about 282.4 K.
float DewPointMagnus(float T, float RH)
{
    const float t = T - 273.15f;
    float e = 611.0f * std::pow(10.0f, 7.5f * t / (t + 237.7f)) * RH / 100.0f;
    // The logarithm below needs a positive pressure. An RH of 0 or less is therefore treated as 1
    // Pa, which gives about 208.8 K.
    if (e <= 0.0f)
        e = 1.0f;
    const float f = std::log10(e / 611.0f);
    return f * 237.7f / (7.5f - f) + 273.15f;
}

bool VeltarSectionGeometry(int shape, float D, float& area, float& perimeter, float& hydraulicDiameter)
{
    const float pi = 3.14159265359f;
    if (shape == 1) {
        area = 0.25f * pi * D * D;
        perimeter = pi * D;
        hydraulicDiameter = D;
        return true;
    }
    if (shape == 2) {
        area = 0.5f * 0.25f * pi * D * D;
        // The wetted perimeter includes the flat side D as well as the half circle. For D = 0.62 m
        // the area is about 0.151 m2, the perimeter 1.594 m and the hydraulic diameter 0.379 m.
        perimeter = D + 0.5f * pi * D;
        hydraulicDiameter = 4.0f * area / perimeter;
        return true;
    }
    return false;
}

namespace veltar
{

// The code for both kinds sets both flags, so callers must not treat heating and cooling as
// exclusive.
void CalculationKinds(const std::wstring& code, bool& heating, bool& cooling)
{
    heating = code == FormatInt(kCalcHeating) || code == FormatInt(kCalcBoth);
    cooling = code == FormatInt(kCalcCooling) || code == FormatInt(kCalcBoth);
}

bool MatchesText(const std::wstring& value, int id)
{
    // The empty check comes first so that an unset value cannot match a text that is itself empty.
    return !value.empty() && (value == FormatInt(id) || value == GetLanguageString(id));
}

} // namespace veltar

CSolverVeltar::CSolverVeltar()
{
    SetDefaults();
}

// Touches the case parameters, bands, laws, duct and jet coefficients only. The links to the
// case's sets, the strips, the grid, the last error and the warnings keep what they had.
void CSolverVeltar::SetDefaults()
{
    m_caseFlag = 1;
    m_roomTemperature = 293.15f;
    m_spare1 = {0.2f, 1.2f, 298.15f, 0.2f, 1.2f};
    m_supplyFlow = 2.3868055f;
    m_spare2 = 0;
    m_supplyTemperature = 303.15f;
    m_spare3 = {};
    m_farEndFlow = 0;
    m_ductLength = 24.45f;
    m_roomHeight = 4.0f;
    m_roomWidth = 10.0f;
    m_perforatedLength = 4.0f;
    m_socketLength = 0.1f;
    m_wallThickness = 0.001f;
    m_internalDiameter = 0.62f;
    m_spare4 = {3.25f, 3.25f};
    m_roughness = 1e-4f;
    m_wallConductivity = 50.0f;
    m_spare5 = {5.0f, 0.5f, 2.5f};
    m_bandCount = 1;
    m_shape = 1;
    m_symmetricBands = 1;
    m_roomHumidity = 70.0f;
    m_supplyHumidity = 50.0f;
    m_twoSided = false;

    // With these coefficients specific heat and conductivity are constant, 1100 and 0.02, while
    // viscosity is a quadratic in T.
    m_laws.cp = {{1100.0f, 0, 0, 0}, {0, 1, 1, 1}};
    m_laws.viscosity = {{1.5e-5f, 4.7e-8f, -2e-11f, 0}, {0, 1, 2, 1}};
    m_laws.conductivity = {{0.02f, 0, 0, 0}, {0, 1, 1, 1}};

    // These bands have 0 rows, so InitSections on untouched defaults yields sections without
    // holes.
    m_bands.assign(5, CDatiFasciaVeltar());
    m_duct = veltarDuct();

    m_velocityCoeff = 7.246f;
    m_temperatureCoeff = 1.0f;
    m_r05Coeff = 1.0f;
    m_holeShapeCoeff = 1.0f;
}

// Returns false so that a check can refuse and report in one statement. The text stays in m_error
// until it is replaced or SetDuctData clears it.
bool CSolverVeltar::fail(const std::wstring& text)
{
    m_error = text;
    WriteLogText(L"ERROR - Veltar : " + text);
    return false;
}

// Expects a freshly built section: with an unknown shape the geometry fields are not written and
// keep their earlier values. The march divides by area and diameter, so both must be above 0
// before it runs.
void VeltarSetupSection(veltarSEZ& s, int shape, float D, float length, float thickness, float T, float lambda)
{
    s[veltarSEZ::BRANCH_LOSS] = 0.4f;
    s[veltarSEZ::LENGTH] = length;
    float area = 0;
    float perimeter = 0;
    float dh = 0;
    if (VeltarSectionGeometry(shape, D, area, perimeter, dh)) {
        s[veltarSEZ::DIAMETER] = D;
        s[veltarSEZ::AREA] = area;
        s[veltarSEZ::PERIMETER] = perimeter;
        s[veltarSEZ::HYDRAULIC_DIAMETER] = dh;
        s[veltarSEZ::WALL_AREA] = length * perimeter;
        s[veltarSEZ::WALL_THICKNESS] = thickness;
    }
    s[veltarSEZ::HOLE_AREA] = 0;
    s[veltarSEZ::HOLE_WEIGHTED_AREA] = 0;
    s[veltarSEZ::T_PROPERTIES] = T;
    s[veltarSEZ::T_IN] = T;
    s[veltarSEZ::T_OUT] = T;
    s[veltarSEZ::WALL_CONDUCTIVITY] = lambda;
}

// k must lie in 0..kVeltarHoleSlots - 1 and is not checked here. The sums only grow, so filling
// the same slot twice counts its area twice.
void VeltarAddHoleRow(veltarSEZ& s, int k, float area)
{
    s.HoleLoss(k) = 1.87f;
    s.HoleArea(k) = area;
    s[veltarSEZ::HOLE_AREA] += area;
    // Dividing by the root of the loss coefficient here lets the march get the flow of all rows
    // from one product. One 10 mm hole has 7.85e-5 m2 and adds about 5.74e-5.
    s[veltarSEZ::HOLE_WEIGHTED_AREA] += area / std::sqrt(1.87f);
}

void CSolverVeltar::InitSections()
{
    // The cast drops the fraction: the default 24.45 m gives 1222.5 + 2 = 1224.5, hence 1224
    // sections.
    const int n = static_cast<int>(m_ductLength / 0.02f + 2.0f);
    if (n < 1 || n > kVeltarMaxSections) {
        fail(fmt::format(L"L_canale = {:g} m gives {} sections; accepted 1..{}", static_cast<double>(m_ductLength), n,
                         kVeltarMaxSections));
        // With n = 0 ComputeDuctFlow returns at its first check. As this method returns nothing, a
        // caller learns of the refusal from LastError() or from n.
        m_duct.n = 0;
        m_duct.sections.assign(2, veltarSEZ());
        return;
    }
    startDuct(n, 0.0f);
    for (int i = 1; i <= n; ++i) {
        veltarSEZ& s = m_duct.sections[i];
        VeltarSetupSection(s, m_shape, m_internalDiameter, 0.02f, m_wallThickness, m_supplyTemperature,
                           m_wallConductivity);
        // The slot number runs on across the bands, so rows of different bands never share a slot.
        // Rows past the last slot are left out.
        int slot = 0;
        for (const CDatiFasciaVeltar& band : m_bands)
            for (int r = 0; r < band.rows && slot < kVeltarHoleSlots; ++r, ++slot)
                VeltarAddHoleRow(s, slot, 0.25f * 3.1415927f * band.diameter * band.diameter);
    }
}

void CSolverVeltar::startDuct(int n, float roomPressure)
{
    m_duct.n = n;
    // Replacing all records drops the results of an earlier march. Records 1..n come out zeroed
    // and the caller must set them up before marching.
    m_duct.sections.assign(static_cast<size_t>(n) + 2, veltarSEZ());
    m_duct.atmosphericPressure = 101325.0f;
    m_duct.shape = m_shape;
    m_duct.diameter = m_internalDiameter;
    m_duct.roomPressure = roomPressure;
    m_duct.wallThickness = m_wallThickness;
    const float T = m_supplyTemperature;
    m_duct.supplyTemperature = T;
    // Density is fixed here from the supply temperature and used for the whole duct, even where
    // the air cools. The default 303.15 K gives about 1.161 kg/m3, so 2.387 m3/s becomes about
    // 2.77 kg/s.
    m_duct.density = 101325.0f / 288.0f / T;
    m_duct.massIn = m_duct.density * m_supplyFlow;
    m_duct.massFarEnd = m_duct.density * m_farEndFlow;
    m_duct.roughness = m_roughness;
    m_duct.wallConductivity = m_wallConductivity;

    veltarSEZ& s0 = m_duct.sections[0];
    s0[veltarSEZ::T_PROPERTIES] = T;
    s0[veltarSEZ::T_IN] = T;
    s0[veltarSEZ::T_OUT] = T;
    s0[veltarSEZ::WALL_CONDUCTIVITY] = m_wallConductivity;
}

// Mode 0 needs the room, unit and duct sets, mode 1 also the results. The second unit may be null
// and is passed on unchecked.
bool CSolverVeltar::SetDuctData(const std::wstring& type, int mode, const std::wstring& suffix)
{
    m_error.clear();
    if (!m_room || !m_unit || !m_ductVars || (mode != 0 && mode != 1) || (mode == 1 && !m_results))
        return fail(L"SetDuctData : missing room, unit, duct or result set, or unknown mode");
    Vars& duct = *m_ductVars;
    if (mode == 0) {
        m_warnings.clear();
        bool refused = false;
        {
            // The block limits the mute to the automatic layout. It has to end before fail()
            // below, so that the refusal is reported with the log's former state restored.
            LogMute mute;
            const std::wstring kind = duct.Get(keys::kSolarType, L"");
            const int bands = GetVarInt(duct, keys::kNFasce, 0);
            refused = bands == 0 && kind != L"MICROFORATO_DXSX" && SetPipeFasceAuto() == 0;
        }
        if (refused) {
            // m_error was cleared on entry, so any text found here comes from the layout attempt
            // just made.
            const std::wstring why = m_error.empty() ? std::wstring(L"automatic hole-band layout refused") : m_error;
            return fail(why);
        }
        if (!BuildHolePattern(type, m_room, m_unit, m_unit2, m_ductVars))
            return false;
        float holes = 0.0f;
        for (const veltarSEZ& s : m_duct.sections)
            holes += s[veltarSEZ::HOLE_AREA];
        // Written as a negated comparison so that a NaN sum is refused too. Without holes no inlet
        // pressure could push air out, and the bisection would have nothing to solve.
        if (!(holes > 0.0f))
            return fail(L"the duct has no holes (n_fasce = " + FormatInt(m_bandCount) +
                        L"): the supply air cannot leave it");
        return true;
    }

    const std::wstring label = suffix.empty() ? std::wstring(L"J") : suffix;
    m_gridRoomWidth = duct.GetFloat(keys::kLAmbiente, 0.0f);
    m_gridRoomHeight = duct.GetFloat(keys::kHAmbiente, 0.0f);
    m_fieldRoomTemperature = m_room->GetFloat(keys::kTIndoorPrefix + type, 0.0f);
    m_jetTemperature = m_unit->GetFloat(keys::kTdPrefix + type, 0.0f);
    m_velocityCoeff = m_room->GetFloat(keys::kVelocityCoeff, 7.246f);
    m_temperatureCoeff = m_room->GetFloat(L"TEMPERATURE_COEFF", 1.0f);
    m_r05Coeff = m_room->GetFloat(L"R05_COEFF", 1.0f);
    m_holeShapeCoeff = m_room->GetFloat(L"HOLE_SHAPE_COEFF", 1.0f);
    m_posOA = duct.GetFloat(keys::kPosOA, 0.0f);
    m_posOB = duct.GetFloat(keys::kPosOB, 0.0f);
    m_outerDiameter = duct.GetFloat(keys::kIntDiameter, 0.0f) + 2.0f * duct.GetFloat(keys::kSpessoreCanale, 0.0f);
    // Any value other than SEMICIRC, a missing one included, counts as circular.
    m_gridShape = duct.Get(keys::kShapeInt, L"") == L"SEMICIRC" ? 2 : 1;
    m_holeRowCount = 0;
    const int bands = GetVarInt(duct, keys::kNFasce, 0);
    // Checked before the strips are sized, since a negative count cast to size_t would ask for an
    // enormous vector. 0 bands is accepted and leaves no strips.
    if (bands < 0 || bands > kVeltarMaxBands)
        return fail(fmt::format(L"n_fasce = {}; accepted 0..{}", bands, kVeltarMaxBands));
    if (m_outerDiameter <= 0.0f)
        return fail(fmt::format(L"INT_DIAMETER = {:g} m; accepted > 0", static_cast<double>(m_outerDiameter)));
    m_strips.assign(static_cast<size_t>(bands), holeRowStrip());
    for (int i = 1; i <= bands; ++i) {
        holeRowStrip& strip = m_strips[static_cast<size_t>(i - 1)];
        const std::wstring n = FormatInt(i);
        // Turns the band's angle into the cross-section's convention: 0 becomes 270 and 90 becomes
        // 180.
        strip.angle = 270.0f - duct.GetFloat(keys::kAlfaPrefix + n, 0.0f);
        strip.rowDistance = duct.GetFloat(keys::kDistFilePrefix + n, 0.0f);
        const float rows = duct.GetFloat(keys::kNFileFasciaPrefix + n, 0.0f);
        // The negated range test also refuses NaN, which would make the cast to int below
        // undefined. A fractional count is cut, so 2.7 gives 2 rows.
        if (!(rows >= 0.0f && rows <= static_cast<float>(kVeltarMaxRowsPerBand)))
            return fail(fmt::format(L"n_file_fascia_{} = {:g}; accepted 0..{}", i, static_cast<double>(rows),
                                    kVeltarMaxRowsPerBand));
        strip.count = static_cast<int>(rows);
        strip.rows.assign(static_cast<size_t>(strip.count), holeRow());
        const float d = duct.GetFloat(keys::kDiamForiFasciaPrefix + n, 0.0f);
        // One exit velocity is read per band and shared by all its rows. A missing entry reads as
        // 0.
        const float ue = m_results->GetFloat(type + L"_VelocF" + n + label, 0.0f);
        for (holeRow& row : strip.rows) {
            row.diameter = d;
            row.velocity = ue;
        }
    }
    m_isoMax = 1.0f;
    m_isoMin = 0.0f;
    return true;
}

void CSolverVeltar::ComputeDuctFlow()
{
    const int n = m_duct.n;
    if (n < 1 || m_duct.sections.size() < static_cast<size_t>(n) + 2)
        return;
    veltarSEZ& s0 = m_duct.sections[0];
    const veltarSEZ& s1 = m_duct.sections[1];
    const float rho = m_duct.density;
    s0[veltarSEZ::MASS_IN] = m_duct.massIn;
    s0[veltarSEZ::MASS_OUT] = m_duct.massIn;
    // Section 0 has no area of its own, so the entry velocity uses the area of section 1.
    s0[veltarSEZ::VELOCITY_IN] = s1[veltarSEZ::AREA] > 0.0f ? m_duct.massIn / s1[veltarSEZ::AREA] / rho : 0.0f;
    veltarSEZ& last = m_duct.sections[static_cast<size_t>(n) + 1];
    last[veltarSEZ::MASS_IN] = m_duct.massFarEnd;
    last[veltarSEZ::MASS_OUT] = m_duct.massFarEnd;
    s0[veltarSEZ::P_STATIC_OUT] = s0[veltarSEZ::P_STATIC_IN];

    const float room = 0.0f;
    // Each call marches the whole duct and overwrites the sections' pressures and flows, so they
    // hold the last trial and not the solution.
    auto residual = [&](float p) {
        float left = 0.0f;
        MarchSections(0, n, room, m_laws, p, &left);
        return m_duct.massFarEnd - left;
    };
    const float bound = 10000.0f;
    float lo = 0.0f;
    float hi = bound;
    // The residual grows with the pressure (more air leaves through the holes); without a change
    // of sign on the bracket the bisection drifts to a bound and the designer must learn it.
    const float gLow = residual(lo);
    const float gHigh = residual(hi);
    const bool bracketed = gLow * gHigh <= 0.0f;
    // A change of sign between lo and mid puts the root in the lower half, otherwise the upper
    // half is kept. About 24 halvings take 10000 Pa below 0.001 Pa. Float steps near 10000 are
    // just under 0.001, so a much tighter limit might never be reached.
    while (std::fabs(lo - hi) > 0.001f) {
        const float g = residual(lo);
        const float mid = (lo + hi) * 0.5f;
        const float gm = residual(mid);
        if (gm * g < 0.0f)
            hi = mid;
        else
            lo = mid;
    }
    if (!bracketed) {
        const std::wstring text =
            gHigh < 0.0f
                ? fmt::format(
                      L"the duct cannot deliver the supply flow within {:g} Pa: inlet pressure taken at the bound",
                      static_cast<double>(bound))
                : std::wstring(
                      L"the far-end flow exceeds what reaches the duct end at 0 Pa: inlet pressure taken at 0");
        // The log keeps the calculation's words, the designer reads the program's language.
        m_warnings.push_back(gHigh < 0.0f ? FormatLanguageText(GetLanguageString(txt::DuctCannotCarryAir),
                                                               {fmt::format(L"{:g}", static_cast<double>(bound))})
                                          : GetLanguageString(txt::FlowTakenAtDucts));
        WriteLogText(L"WARNING - Veltar : " + text);
    }
    s0[veltarSEZ::P_STATIC_IN] = lo;
    float left = 0.0f;
    // Needed even after the bisection, whose last trial may have used another pressure and which
    // skips the exit velocities. The temperature march must come after it because it reads each
    // section's MASS_IN.
    MarchSections(1, n, room, m_laws, lo, &left);
    last[veltarSEZ::P_STATIC_IN] = m_duct.sections[static_cast<size_t>(n)][veltarSEZ::P_STATIC_OUT];
    MarchSections(2, n, room, m_laws, lo, nullptr);
}

// Each section starts from the outlet values of the one before, so the order must be ascending.
// Returns 0 for an unknown mode or when records 0..n are not all there. Section 0 must already
// hold its outlet mass flow, and for mode 2 its outlet temperature.
int CSolverVeltar::MarchSections(int mode, int n, float roomPressure, const VeltarProperties& laws, float inletPressure,
                                 float* massLeft)
{
    if (n < 1 || m_duct.sections.size() < static_cast<size_t>(n) + 1)
        return 0;
    veltarSEZ& s0 = m_duct.sections[0];
    s0[veltarSEZ::P_STATIC_IN] = inletPressure;
    s0[veltarSEZ::P_STATIC_OUT] = inletPressure;
    const float rho = m_duct.density;
    if (mode == 0 || mode == 1) {
        for (int i = 1; i <= n; ++i) {
            const veltarSEZ& prev = m_duct.sections[static_cast<size_t>(i - 1)];
            veltarSEZ& s = m_duct.sections[static_cast<size_t>(i)];
            const float pin = prev[veltarSEZ::P_STATIC_OUT];
            const float min = prev[veltarSEZ::MASS_OUT];
            s[veltarSEZ::P_STATIC_IN] = pin;
            s[veltarSEZ::MASS_IN] = min;
            s[veltarSEZ::VISCOSITY] = laws.viscosity.At(s[veltarSEZ::T_PROPERTIES]);
            s[veltarSEZ::DENSITY] = rho;
            float dp = pin - roomPressure;
            // Where the duct is below room pressure the hole flow is held at 0: room air is not
            // drawn in, and the square root keeps a valid argument.
            if (dp <= 0.0f)
                dp = 0.0f;
            // Mass flow of all holes together, the sum of area / sqrt(loss) times sqrt(2 rho dp).
            // At 100 Pa and 1.161 kg/m3 the root is about 15.2 kg/s per m2 of weighted area.
            const float holes = std::sqrt(2.0f * rho * dp) * s[veltarSEZ::HOLE_WEIGHTED_AREA];
            s[veltarSEZ::MASS_HOLES] = holes;
            const float mout = min - holes;
            s[veltarSEZ::MASS_OUT] = mout;
            const float A = s[veltarSEZ::AREA];
            const float D = s[veltarSEZ::DIAMETER];
            const float vout = mout / rho / A;
            s[veltarSEZ::VELOCITY_OUT] = vout;
            const float Re = rho * vout * D / s[veltarSEZ::VISCOSITY];
            s[veltarSEZ::REYNOLDS] = Re;
            float f = 0.0f;
            CalcFrictionFactor(f, Re, m_duct.roughness, D, 1e-4f);
            s[veltarSEZ::FRICTION_FACTOR] = f;
            const float friction = rho * 0.5f * vout * vout * s[veltarSEZ::LENGTH] / D * f;
            s[veltarSEZ::FRICTION_LOSS] = friction;
            // Static pressure rises as air leaves and the flow slows, less the branch loss and
            // friction. With 2.77 kg/s entering, 0.01 kg/s leaving and an area of 0.302 m2, the
            // bracket is negative and returns about 0.26 Pa before friction is taken off.
            s[veltarSEZ::P_STATIC_OUT] =
                pin - (holes * holes * (s[veltarSEZ::BRANCH_LOSS] + 1.0f) - 2.0f * min * holes) / (2.0f * rho * A * A) -
                friction;
            if (mode == 1) {
                s[veltarSEZ::P_TOTAL_OUT] = vout * vout * 0.5f * rho + s[veltarSEZ::P_STATIC_OUT];
                const float vin = min / rho / A;
                s[veltarSEZ::VELOCITY_IN] = vin;
                s[veltarSEZ::P_TOTAL_IN] = vin * vin * 0.5f * rho + pin;
                // Air leaves a hole only while the duct is above the room pressure; where it is not,
                // no jet forms and the exit velocity is 0.
                for (int k = 0; k < kVeltarHoleSlots; ++k)
                    if (s.HoleLoss(k) > 0.0f)
                        s.HoleVelocity(k) = std::sqrt(2.0f * dp / (rho * s.HoleLoss(k)));
            }
        }
        if (massLeft)
            *massLeft = m_duct.sections[static_cast<size_t>(n)][veltarSEZ::MASS_OUT];
        return 1;
    }
    if (mode == 2) {
        const float Tr = m_roomTemperature;
        for (int i = 1; i <= n; ++i) {
            const veltarSEZ& prev = m_duct.sections[static_cast<size_t>(i - 1)];
            veltarSEZ& s = m_duct.sections[static_cast<size_t>(i)];
            s[veltarSEZ::T_IN] = prev[veltarSEZ::T_OUT];
            for (int h = 0; h < 4; ++h)
                s.v[veltarSEZ::HUMIDITY + h] = m_supplyHumidity;
            // The properties use the temperature stored at setup, which this march reads but does
            // not update, so they do not follow the cooling along the duct.
            const float Tp = s[veltarSEZ::T_PROPERTIES];
            s[veltarSEZ::VISCOSITY] = laws.viscosity.At(Tp);
            s[veltarSEZ::SPECIFIC_HEAT] = laws.cp.At(Tp);
            s[veltarSEZ::CONDUCTIVITY] = laws.conductivity.At(Tp);
            // Without air entering, the heat balance would divide by zero or raise a negative
            // Reynolds number to a power. The section is put at room temperature instead.
            if (s[veltarSEZ::MASS_IN] <= 0.0f) {
                s[veltarSEZ::T_OUT] = Tr;
                s[veltarSEZ::T_WALL_INNER] = Tr;
                s[veltarSEZ::T_WALL_OUTER] = Tr;
            } else {
                SectionHeatTransfer(s[veltarSEZ::MASS_IN], s[veltarSEZ::T_IN], Tr, s[veltarSEZ::HYDRAULIC_DIAMETER],
                                    s[veltarSEZ::AREA], s[veltarSEZ::WALL_AREA], s[veltarSEZ::WALL_THICKNESS],
                                    m_duct.density, s[veltarSEZ::VISCOSITY], s[veltarSEZ::SPECIFIC_HEAT],
                                    s[veltarSEZ::CONDUCTIVITY], s[veltarSEZ::WALL_CONDUCTIVITY], s[veltarSEZ::T_OUT],
                                    s[veltarSEZ::T_WALL_INNER], s[veltarSEZ::T_WALL_OUTER]);
            }
            // Uses the outlet temperature just found, so it must follow the heat balance. The
            // supply's relative humidity is kept the same in every section.
            s[veltarSEZ::DEW_POINT_DUCT] = DewPointMagnus(s[veltarSEZ::T_OUT], m_supplyHumidity);
            s[veltarSEZ::DEW_POINT_ROOM] = DewPointMagnus(Tr, m_roomHumidity);
        }
        return 1;
    }
    return 0;
}

void CSolverVeltar::SectionHeatTransfer(float massFlow, float Ti, float Tr, float Dh, float area, float wallArea,
                                        float thickness, float density, float viscosity, float cp, float k,
                                        float lambda, float& Tout, float& Twi, float& Two)
{
    const float outer = 10.0f;
    const float Re = density * (massFlow / density / area) * Dh / viscosity;
    const float Pr = viscosity * cp / k;
    // Heat transfer coefficient from the Nusselt number 0.023 Re^0.8 Pr^0.4, with the same Prandtl
    // exponent whether the air is heated or cooled.
    float hi = k / Dh * 0.023f * std::pow(Re, 0.8f) * std::pow(Pr, 0.4f);
    // The floor of 1 keeps the divisions by hi finite in nearly still air, and the negated test
    // also replaces a NaN.
    if (!(hi >= 1.0f))
        hi = 1.0f;
    // Resistances in series: inner film, outer film and wall. A 1 mm wall of 50 W/(m K) adds only
    // 0.00002, so with hi = 10 U is almost 5.
    const float U = 1.0f / (1.0f / hi + 1.0f / outer + thickness / lambda);
    // Solves massFlow cp (Ti - Tout) = U wallArea (Tout - Tr) for Tout. Being a weighted mean, it
    // stays between Ti and Tr however long the section is.
    Tout = (wallArea * U * Tr + massFlow * cp * Ti) / (massFlow * cp + U * wallArea);
    const float Q = (Ti - Tr) * U * wallArea;
    // Each wall face lies off its neighbouring air by Q over that side's film. When the duct air
    // is colder than the room, Q is negative and both formulas still hold.
    Twi = Ti - Q / (hi * wallArea);
    Two = Tr + Q / (wallArea * outer);
}
