#include "solver/norms/WizardFigures.h"

#include "core/ItemKeys.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/VarsAccess.h"
#include "solver/inputs/FuelInput.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/GasProperties.h"

namespace dravix
{

namespace
{

constexpr int kMethodWizard = 1;
constexpr int kStateGas = 3;
// Combustion air of the wizard: 1 mole O2 with 3.76 moles N2.
const Composition kWizardAir = {0.0f, 1.0f / 4.76f, 0.0f, 3.76f / 4.76f};

// The wizard computes with the fuel and species records of the state, which a case allocated for
// its calculation also holds: they are given back as they were when the wizard's call ends.
class KeepCaseFuel
{
  public:
    KeepCaseFuel() : m_fuel(State().fuel), m_species(State().species) {}
    ~KeepCaseFuel()
    {
        State().fuel = m_fuel;
        State().species = m_species;
    }
    KeepCaseFuel(const KeepCaseFuel&) = delete;
    KeepCaseFuel& operator=(const KeepCaseFuel&) = delete;

  private:
    FuelRecord m_fuel;
    std::array<SpeciesRecord, kSpeciesCount> m_species;
};

bool readFuel(Vars& fuel, float& x, float& y, const wchar_t* context, const wchar_t* caller)
{
    CalcState& state = State();
    // The molar mass of the record is summed only from zero: every fuel is read into an empty record.
    state.fuel = FuelRecord{};
    if (GetCxHy(fuel, x, y, state.fuel, state.species, context))
        return true;
    LogLine(L"\tERROR  ({}) : GetCxHy return error", caller);
    return false;
}

// Whether the caller passed the result set and the fuel set; the missing one is logged under
// routine.
bool setsGiven(const wchar_t* routine, const Vars* fuel, const Vars* output)
{
    if (output == nullptr) {
        LogLine(L"\tERROR ({}) : pReturnValue* non valido", routine);
        return false;
    }
    if (fuel == nullptr) {
        LogLine(L"\tERROR ({}) : pCombusti* non valido", routine);
        return false;
    }
    return true;
}

} // namespace

float StoichiometricDryCO2()
{
    CalcState& state = State();
    // The combustion stores the stoichiometric dry CO2 of the fuel before it looks at a measured
    // value; with no measured CO2 it stops right after (excess air not computable), which is
    // expected here.
    FuelRecord fuel = state.fuel;
    fuel.maxCO2 = 0.0f;
    FlueGasComposition flueGas{};
    Composition stoichiometric{};
    CombustionResult result;
    MessageList unread;
    CombustionGas(kMethodWizard, fuel, flueGas, kWizardAir, state.species, 0.0f, stoichiometric, 273.15f, 101325.0f,
                  293.15f, 0.0f, 0.0f, 0.0f, result, unread);
    return fuel.maxCO2;
}

int CalcolaPortataTemperaturaImpl(float efficiency, float power, float losses, float co2, Vars* fuel, Vars* output)
{
    if (!setsGiven(L"CalcolaPortataTemperatura", fuel, output))
        return 0;
    const KeepCaseFuel keep;
    float x = 0.0f;
    float y = 0.0f;
    if (!readFuel(*fuel, x, y, L"(CalcolaPortataTemperatura) : pCombusti", L"CalcolaPortataTemperatura"))
        return 0;
    CalcState& state = State();

    const float maxCO2 = StoichiometricDryCO2();
    vars::SetFloat(*output, L"LIMITE_SUP_CO2", maxCO2);
    const float pci = state.fuel.lowerHeatingValue;
    const float pcs = state.fuel.higherHeatingValue;
    const float upper = pci > 0.0f && pcs > 0.0f && pcs > pci ? 100.0f * pcs / pci : 100.0f;
    vars::SetFloat(*output, L"LIMITE_SUP_REND", upper / 100.0f);

    if ((maxCO2 > 0.0f && co2 >= 100.0f * maxCO2) || efficiency <= 0.0f || power <= 0.0f ||
        efficiency + losses > upper || (x <= 0.0f && y <= 0.0f) || state.fuel.DHC <= 0.0f || co2 < 0.0f)
        return 0;

    FlueGasComposition flueGas{};
    Composition stoichiometric{};
    CombustionResult result;
    MessageList unread;
    const int answer =
        CombustionGas(kMethodWizard, state.fuel, flueGas, kWizardAir, state.species, co2 / 100.0f, stoichiometric,
                      273.15f, 101325.0f, 293.15f, power, efficiency, losses, result, unread);
    // Figures of a failed combustion are zeros or half-computed values: none is given out.
    if (answer < 0) {
        LogLine(L"\tERROR  (CalcolaPortataTemperatura) : CombustionGas return error");
        return 0;
    }
    vars::SetFloat(*output, keys::kPortFumi, result.massFlow);
    vars::SetFloat(*output, keys::kTempFumi, result.flueGasTemperature);
    vars::SetFloat(*output, L"TEMP_SAT_FUMI", result.dewPoint - 273.15f);
    vars::SetFloat(*output, L"CONDENSATO", result.condensateFlow);
    vars::SetFloat(*output, L"CONDENSATOMAX", result.waterVapourFlow);
    vars::SetFloat(*output, keys::kMMolMedia, result.molarMass);
    return 1;
}

int CalcolaCO2Impl(float o2, Vars* fuel, Vars* output)
{
    if (!setsGiven(L"CalcolaCO2", fuel, output))
        return 0;
    if (o2 < 0.0f) {
        LogLine(L"\tERROR (CalcolaCO2) : percO2 non valido");
        return 0;
    }
    const KeepCaseFuel keep;
    float x = 0.0f;
    float y = 0.0f;
    if (!readFuel(*fuel, x, y, L"(CalcolaCO2) : pCombusti", L"CalcolaCO2"))
        return 0;
    vars::SetFloat(*output, L"LIMITE_SUP_CO2", StoichiometricDryCO2());
    // For a liquid or solid fuel x is the carbon mass fraction: turned into C atoms per H atom.
    if (x > 0.0f && x != 1.0f && State().fuel.state != kStateGas) {
        x = x / (1.0f - x) / 12.0f;
        y = 1.0f;
    }
    const float maxCO2 = x == 0.0f ? 0.0f : DryCO2(x, y, 0.0f);
    vars::SetFloat(*output, keys::kCo2, (1.0f - o2 / 21.0f) * maxCO2 / 100.0f);
    return 1;
}

} // namespace dravix
