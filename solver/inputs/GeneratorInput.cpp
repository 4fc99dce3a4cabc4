/*
 * Reads the ventilation values and the load data of one appliance. ReadGenerator copies the fuel
 * formula from state.fuel and the category from generators[1][1], so both must be set before it is
 * called, as AllocSolverImpl does. For each level it stores the B and Y lists; for MIN and MAX it
 * then reads and converts the general values, and the branch for the appliance type overwrites
 * some of them. Missing or malformed values are logged and the reading goes on.
 */
#include "solver/inputs/GeneratorInput.h"

#include "core/ItemKeys.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

#include <stdexcept>
#include <vector>

namespace dravix
{

namespace
{

const wchar_t* const kLevelNames[kLevels] = {L"OFF", L"MIN", L"MAX"};

// Adds the warning text to each read of an appliance variable. It holds references only, so kind
// and position must live as long as the object.
class ApplianceVars
{
  public:
    ApplianceVars(Vars& vars, const std::wstring& kind, const std::wstring& position)
        : m_vars(vars), m_kind(kind), m_position(position)
    {
    }
    float number(const std::wstring& name)
    {
        return vars::GetFloatLogged(m_vars, name, 0.0f,
                                    L"\tWARNING " + m_kind + L" <" + name + L"> not found iPiano/iGen:" + m_position);
    }
    // The list name parsed into floats; the not-valid warning when it does not parse or does
    // not hold exactly expected numbers. Answers what was read.
    std::vector<float> list(const std::wstring& name, size_t expected)
    {
        std::vector<float> values;
        const bool parsed = ParseVector(vars::Get(m_vars, name, L""), values);
        // A list of the wrong length is still handed back as read, so the users of the result
        // check its size before they index it.
        if (!parsed || values.size() != expected)
            LogText(L"\tWARNING " + m_kind + L" <" + name + L"> not valid iPiano/iGen:" + m_position);
        return values;
    }
    Vars& vars() { return m_vars; }

  private:
    Vars& m_vars;
    const std::wstring& m_kind;
    const std::wstring& m_position;
};

void storeB(GeneratorRecord& r, int level, const std::vector<float>& b)
{
    // Bounded by both sizes: surplus numbers are dropped, and a short list leaves the remaining
    // coefficients as they were.
    for (size_t i = 0; i < b.size() && i < r.B[level].size(); ++i)
        r.B[level][i] = b[i];
}

void storeY(GeneratorRecord& r, int level, const std::vector<float>& y)
{
    // The first two numbers are temperatures in degrees C and are stored in kelvin, the third is
    // stored as read: 60, 80, 0.5 become 333.15, 353.15 and 0.5.
    for (size_t i = 0; i < y.size() && i < 3; ++i) {
        if (i < 2)
            r.yTemperatures[level][i] = y[i] + 273.15f;
        else
            r.yValue[level] = y[i];
    }
}

// Joins the pressure p and the value v into one signed pressure. For p of 0 or more it is the
// difference: 10 and 4 give 6. For a negative p a positive v replaces it with the sign turned, so
// -5 and 3 give -3; a v of 0 leaves p; and a negative v is subtracted, so -5 and -3 give -2.
float availablePressure(float p, float v)
{
    if (p >= 0.0f)
        return p - v;
    if (v == 0.0f)
        return p;
    if (v > 0.0f)
        return -v;
    return p - v;
}

} // namespace

void ReadVentilation(Vars& building, VentilationRecord& record, const std::wstring& kind, const std::wstring& position)
{
    auto read = [&](const wchar_t* name) {
        return vars::GetFloatLogged(building, name, 0.0f,
                                    L"\tWARNING " + kind + L" <" + name + L"> not found iPiano:" + position);
    };
    record.ventilationArea = read(L"VENTILATION_AREA");
    record.ventilationZ = read(L"VENTILATION_Z");
    record.airPressure = read(L"AIR_PRESSION");
}

void ReadGenerator(CalcState& state, Vars& appliance, int f, int g, const std::wstring& kind,
                   const std::wstring& position)
{
    // Tested before the reference below is formed, since the plain index would otherwise reach
    // outside the table. Slot 0 is accepted, although AllocSolverImpl counts floors and generators
    // from 1.
    if (f < 0 || f >= kFloorSlots || g < 0 || g >= kGeneratorSlots)
        throw std::out_of_range("generator beyond the capacity of the calculation");
    GeneratorRecord& r = state.generators[f][g];
    ApplianceVars in(appliance, kind, position);

    r.x = state.fuel.x;
    r.y = state.fuel.y;
    r.airPipeDiameter = in.number(keys::kAirDiam);
    r.fluePipeDiameter = in.number(keys::kSmokeDiam);
    r.airDraft = in.number(L"AIR_DRAFT");
    r.zinttir = in.number(L"ZINTTIR");
    // Every appliance takes the category of the first one. For generator 1 of floor 1 this assigns
    // the field to itself.
    r.category = state.generators[1][1].category;
    const std::wstring type = vars::Get(appliance, keys::kTipology, L"");

    for (int level = kLevelOff; level < kLevels; ++level) {
        const std::wstring L = kLevelNames[level];
        storeB(r, level, in.list(L"B_" + L, 5));
        storeY(r, level, in.list(L"Y_" + L, 3));
        // The OFF level has only the two lists; its other fields are not touched here.
        if (level == kLevelOff)
            continue;

        // The factors turn watts into kW and fractions into percent: 24000 is stored as 24, and a
        // loss of 0.05 as 5.
        r.usefulPower[level] = in.number(keys::kPotUtilPrefix + L) / 1000.0f;
        r.losses[level] = in.number(keys::kPerdPrefix + L) * 100.0f;
        r.flueGasMassFlow[level] = in.number(keys::kPortFumiPrefix + L);
        r.co2[level] = in.number(keys::kCo2Prefix + L) * 100.0f;
        const float p = in.number(keys::kPressPrefix + L);
        const float v = in.number(L"PREVAL_" + L);
        r.availablePressure[level] = availablePressure(p, v);
        r.efficiency[level] = in.number(keys::kRendPrefix + L) * 100.0f;
        r.flueGasTemperature[level] = in.number(keys::kTempFumiPrefix + L);

        // The type branches run after the general reads, so the general variables are still read,
        // and missed with a warning, even where a branch then replaces their values.
        if (type == L"BOILERS_EL") {
            r.usefulPower[level] = 1.0f;
            r.losses[level] = 0.0f;
            const float o2 = in.number(keys::kO2Prefix + L) * 100.0f;
            float x = state.fuel.x;
            float y = state.fuel.y;
            // For a liquid or solid fuel x carries the carbon mass fraction.
            if (x > 0.0f && state.fuel.state != 3 && x != 1.0f) {
                // Rewrites the carbon mass fraction as C atoms for one H atom, taking the rest of
                // the mass as hydrogen: 0.86 gives 0.86 / 0.14 / 12 = 0.512. An x of exactly 1 is
                // kept out by the condition, as it would divide by zero.
                y = 1.0f;
                x = x / (1.0f - x) / 12.0f;
            }
            const float co2max = x == 0.0f ? 0.0f : DryCO2(x, y, 0.0f);
            // Derives the CO2 from the measured O2, with 21 percent as the oxygen of air: O2 of 3
            // percent and a maximum of 11.7 give 6/7 of 11.7, about 10.03. At 21 percent O2 it
            // comes to 0.
            r.co2[level] = (1.0f - o2 / 21.0f) * co2max;
            r.efficiency[level] = 0.01f;
        } else if (type == L"BOILERS_CA") {
            r.losses[level] = 1.0f;
            // This type has one set of values: MIN and MAX both take the variables of the maximum
            // load.
            r.flueGasMassFlow[level] = in.number(keys::kPortFumiMax);
            r.co2[level] = in.number(L"CO2_MAX") * 100.0f;
            r.availablePressure[level] = in.number(keys::kPressMax);
            r.efficiency[level] = in.number(L"REND_MAX") * 100.0f;
            r.flueGasTemperature[level] = in.number(keys::kTempFumiMax);
            // A missing variable reads 0, so this default also covers an efficiency that was never
            // entered; the CO2 below works the same way.
            if (r.efficiency[level] <= 0.0f)
                r.efficiency[level] = 58.04f;
            if (r.co2[level] <= 0.0f)
                r.co2[level] = 9.74f;
        } else if (type == L"BOILERS_KF" || type == L"BOILERS_KN") {
            r.usefulPower[level] = in.number(L"POT_UTIL_MAX") / 1000.0f;
            r.losses[level] = 14.2f;
            r.flueGasMassFlow[level] = in.number(keys::kPortFumiMax);
            r.co2[level] = 2.0f;
            r.efficiency[level] = 80.0f;
            r.flueGasTemperature[level] = in.number(keys::kTempFumiMax);
            if (type == L"BOILERS_KF") {
                const float pv = in.number(keys::kPrevalMax);
                r.availablePressure[level] = pv;
                const float d = in.number(L"DELTA_M") / 100.0f;
                std::vector<float> b = in.list(L"B_MAX", 5);
                const std::vector<float> y = in.list(L"Y_MAX", 3);
                // Chosen so that b[0] + b[2] = -pv and b[0] + b[2] * (1 + d)^2 = 0. With DELTA_M
                // 10 and pv 50, D is 0.21, b[0] about -288.1 and b[2] about 238.1: the sum is -50,
                // and 238.1 * 1.21 cancels b[0].
                const float D = (1.0f + d) * (1.0f + d) - 1.0f;
                if (D != 0.0f) {
                    // The list may have come back short, so each coefficient is replaced only
                    // where it exists.
                    if (b.size() >= 1)
                        b[0] = -pv * (1.0f + d) * (1.0f + d) / D;
                    if (b.size() >= 3)
                        b[2] = pv / D;
                } else {
                    // Without a pressure drop ratio the fan curve cannot be scaled: the listed
                    // coefficients are kept rather than divided by zero.
                    LogText(L"\tWARNING " + kind + L" <DELTA_M> not valid iPiano/iGen:" + position);
                }
                // Overwrites what the start of the loop stored for this level, so MIN also ends up
                // with the B_MAX and Y_MAX lists.
                storeB(r, level, b);
                storeY(r, level, y);
            } else {
                const float pmax = in.number(keys::kPressMax);
                r.availablePressure[level] = pmax;
                std::vector<float> b = in.list(L"B_MAX", 5);
                const std::vector<float> y = in.list(L"Y_MAX", 3);
                // Here only the third coefficient is replaced, by the maximum pressure itself; the
                // others stay as listed.
                if (b.size() >= 3)
                    b[2] = pmax;
                storeB(r, level, b);
                storeY(r, level, y);
            }
        }
    }
}

} // namespace dravix
