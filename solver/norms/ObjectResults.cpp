/*
 * Copies the calculated values of a duct, a generator or the building site out of the solver's
 * records into the named variable set of one object. The three public functions run alike: look
 * the set up by id, leave with 0 before any write if something is missing, write the values, then
 * merge the caller's additions. The suffix keeps the results of several cases apart within one
 * set. Duct and generator values come from the record passed in, but the building's site values
 * come from the shared LastSite record, so that function has to run after the case it reports and
 * before another one replaces it.
 */
#include "solver/norms/ObjectResults.h"

#include "solver/api/VarsAccess.h"
#include "solver/inputs/ShaftWalls.h"
#include "solver/norms/NormStep.h"
#include "solver/physics/DuctFlow.h"

namespace dravix
{

namespace
{

// Answers null both for an unusable argument and for an id the map doesn't hold, so callers need a
// single test. Id 0 is looked up like any positive id.
Vars* targetOf(int id, VarsMap* map)
{
    if (id < 0 || map == nullptr)
        return nullptr;
    return map->Find(id);
}

void mergeExtra(Vars& vars, const Vars* extra)
{
    if (extra != nullptr)
        vars::Merge(vars, *extra);
}

} // namespace

int SalvaCondottoToMap(int id, DuctRecord* record, VarsMap* map, const std::wstring& suffix, const std::wstring& prefix,
                       const Vars* extra)
{
    Vars* vars = targetOf(id, map);
    if (record == nullptr || vars == nullptr)
        return 0;
    const DuctRecord& d = *record;
    // One name buffer for every entry: prefix, name, suffix. The object's set holds the results of
    // every case before this one: its names are found through a table.
    vars::Setter setter(*vars);
    // The 24 spare characters exceed the longest name set through this buffer (CALC_TEMP_LIMIT,
    // 15), so it doesn't have to grow between entries.
    std::wstring key;
    key.reserve(prefix.size() + suffix.size() + 24);
    const auto set = [&](const wchar_t* name, float value) {
        // The assign drops the previous entry's text; appending alone would chain the names
        // together.
        key.assign(prefix).append(name).append(suffix);
        setter.SetFloat(key, value);
    };
    // Dry share of the gas, the divisor for CALC_CO2FS: with 0.2 water vapour and 0.08 CO2 it is
    // 0.8, giving a dry CO2 content of 0.1.
    const float dry = 1.0f - d.fv[kSpeciesH2O];
    set(L"CALC_QMASS", d.m);
    set(L"CALC_VMED", d.meanVelocity);
    set(L"CALC_VOUT", d.outletVelocity);
    set(L"CALC_PRI", d.pressure);
    set(L"CALC_TFMED", d.meanTemperature);
    set(L"CALC_TFIN", d.ti);
    set(L"CALC_TFOUT", d.tu);
    set(L"CALC_TFOUT2", d.secondOutletTemperature);
    set(L"CALC_TR", d.dewPoint);
    set(L"CALC_RO", d.density);
    set(L"CALC_CP", d.specificHeat);
    set(L"CALC_LAMBDA", d.thermalConductivity);
    set(L"CALC_MU", d.dynamicViscosity);
    set(L"CALC_REY", d.reynolds);
    set(L"CALC_NUSS", d.nusselt);
    set(L"CALC_PSI", d.frictionFactor);
    set(L"CALC_PSI0", d.smoothFrictionFactor);
    set(L"CALC_ALFAI", d.alphaInner);
    set(L"CALC_ALFAE", d.alphaOuter);
    set(L"CALC_COEFFK", d.transmission);
    set(L"CALC_DELTAP", d.lossPressureChange);
    set(L"CALC_DPCOLL", d.collectorPressureChange);
    set(L"CALC_DPRACC", d.junctionPressureChange);
    set(L"CALC_PS", d.staticPressure);
    // A gas of water vapour alone has no dry part: its dry CO2 content is 0.
    set(L"CALC_CO2FS", dry != 0.0f ? d.fv[kSpeciesCO2] / dry : 0.0f);
    set(L"CALC_CO2", d.fv[kSpeciesCO2]);
    set(L"CALC_O2", d.fv[kSpeciesO2]);
    set(L"CALC_H2O", d.fv[kSpeciesH2O]);
    set(L"CALC_N2", d.fv[kSpeciesN2]);
    set(L"CALC_TPUEST", d.outerWallTemperature);
    set(L"CALC_TPUINT", d.innerWallTemperature);
    set(L"CALC_CSI", d.localLossSum);
    set(L"CALC_CSICOLL", d.collectorLossCoefficient);
    set(L"CALC_CSIRAC", d.junctionLossCoefficient);
    set(L"CALC_TEMP_LIMIT", d.shaftTemperatureLimit);

    if (record->shaftId > 0) {
        if (Vars* shaft = map->Find(record->shaftId)) {
            // The loop below takes the wall temperatures from this same record, so the read has to
            // come first.
            ReadShaftWalls(kShaftResultMode, *record, L"(SalvaCondottoToMap)",
                           L"idCavedio:" + std::to_wstring(record->shaftId), shaft);
            // The shaft's set may be the object's own: its names are taken again after the read.
            vars::Setter walls(*vars);
            // The index stands before the suffix: k = 3 with suffix "_1" ends in
            // CALC_TEMP_WALL3_1.
            for (int k = 0; k < 10; ++k)
                walls.SetFloat(prefix + L"CALC_TEMP_WALL" + std::to_wstring(k) + suffix, record->wallTemperatures[k]);
        }
    }
    mergeExtra(*vars, extra);
    return 1;
}

int StoreGeneratorResults(int id, const GeneratorRecord* generator, VarsMap* map, const std::wstring& suffix,
                          const Vars* extra)
{
    Vars* vars = targetOf(id, map);
    if (generator == nullptr || vars == nullptr)
        return 0;
    const GeneratorRecord& g = *generator;
    vars::Setter setter(*vars);
    setter.SetFloat(L"CALC_CX" + suffix, g.x);
    setter.SetFloat(L"CALC_HY" + suffix, g.y);
    // Indexed by load level, 0 being off. The names must stay in step with kLevels: a further
    // level would leave a null pointer here, which std::wstring can't be built from.
    const wchar_t* levels[kLevels] = {L"OFF", L"MIN", L"MAX"};
    for (int l = 0; l < kLevels; ++l) {
        // With suffix "_1" the minimum level gives "MIN_1", hence CALC_CF_CO2_MIN_1.
        const std::wstring tail = std::wstring(levels[l]) + suffix;
        setter.SetFloat(L"CALC_CF_CO2_" + tail, g.flueGasFractions[kSpeciesCO2][l]);
        setter.SetFloat(L"CALC_CF_O2_" + tail, g.flueGasFractions[kSpeciesO2][l]);
        setter.SetFloat(L"CALC_CF_H2O_" + tail, g.flueGasFractions[kSpeciesH2O][l]);
        setter.SetFloat(L"CALC_CF_N2_" + tail, g.flueGasFractions[kSpeciesN2][l]);
        setter.SetFloat(L"CALC_PORTATA_ARIA_" + tail, g.combustionAirFlow[l]);
    }
    mergeExtra(*vars, extra);
    return 1;
}

int StoreBuildingResults(int id, const CalcState* state, VarsMap* map, const std::wstring& suffix, const Vars* extra)
{
    Vars* vars = targetOf(id, map);
    if (state == nullptr || vars == nullptr)
        return 0;
    const SiteRecord& site = LastSite();
    vars::SetFloat(*vars, L"CALC_PRESSRIF" + suffix, site.outsidePressure);
    vars::SetFloat(*vars, L"CALC_R" + suffix, state->R_L);
    vars::SetFloat(*vars, L"CALC_RO" + suffix, site.airDensity);
    // CALC_RO is the density of the case calculated last, at its temperature; the outside air's
    // density at the outside air temperature and at the design temperature, as the cases take it
    // (the pressure the same, rho = p / T / R_L).
    const auto density = [&site](float temperature) {
        // Both divisors must be above zero, so an empty site record yields 0 instead of a division
        // by zero. For example, 101325 Pa, 293.15 K and a gas constant of 287 give about 1.204
        // kg/m3.
        return temperature > 0.0f && site.airGasConstant > 0.0f
                   ? static_cast<float>(static_cast<double>(site.outsidePressure) / temperature / site.airGasConstant)
                   : 0.0f;
    };
    vars::SetFloat(*vars, L"CALC_RO_AIR" + suffix, density(site.airTemperature));
    vars::SetFloat(*vars, L"CALC_RO_PROJ" + suffix, density(site.designTemperature));
    vars::SetFloat(*vars, L"CALC_SE" + suffix, state->S_E);
    vars::SetFloat(*vars, L"CALC_SH" + suffix, state->S_H);
    vars::SetFloat(*vars, L"CALC_ARIACOMB" + suffix, state->ventilation[0].combustionAir);
    mergeExtra(*vars, extra);
    return 1;
}

} // namespace dravix
