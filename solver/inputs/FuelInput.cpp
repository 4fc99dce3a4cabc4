/*
 * Fills the fuel record and the four species records from one set of fuel variables. GetCxHy first
 * splits FRACTION into pairs, then reads the fuel's own values, then adds up each component's
 * atoms weighted by its share, and last spreads the species' coefficient lists over the property
 * sets. A refusal goes through fail, which logs the line and gives the 0 to return. The outputs x
 * and y are written only at the end, so after a refusal they keep the caller's values, while
 * record and species may be partly filled.
 */
#include "solver/inputs/FuelInput.h"

#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"

#include <cmath>
#include <fmt/xchar.h>
#include <vector>

namespace dravix
{

namespace
{

// The position here is also the index into the species array, so the order must agree with the
// code that uses those records.
const wchar_t* const kSpeciesNames[kSpeciesCount] = {L"CO2", L"O2", L"H2O", L"N2"};
// The order is the element index shared by the atom arrays and kElementMasses. Carbon and hydrogen
// must stay first, because GetCxHy takes atoms[0] for x and atoms[1] for y.
const wchar_t* const kAtomSuffixes[kElementCount] = {L"_NUM_C", L"_NUM_H",  L"_NUM_O",  L"_NUM_N",
                                                     L"_NUM_S", L"_NUM_AR", L"_NUM_CL", L"_NUM_F"};
constexpr std::array<float, kElementCount> kElementMasses = {12.0f, 1.0f, 16.0f, 14.0f, 32.0f, 39.0f, 35.0f, 19.0f};

// The whole part of a count or id read as a number; 0 for a value no int can hold (not finite or out
// of range), which the callers refuse.
int truncated(float value)
{
    // Cuts towards zero, 4.9 to 4 and -4.9 to -4. The upper bound is tested with >= because the
    // largest int, 2147483647, has no exact float and would round up to 2147483648; converting a
    // value outside the range would be undefined.
    const float whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < -2147483648.0f || whole >= 2147483648.0f)
        return 0;
    return static_cast<int>(whole);
}

int fail(const std::wstring& text)
{
    LogText(text);
    return 0;
}

} // namespace

int GetCxHy(Vars& fuel, float& x, float& y, FuelRecord& record, std::array<SpeciesRecord, kSpeciesCount>& species,
            const std::wstring& caller)
{
    const std::wstring warn = L"\tWARNING " + caller;
    const std::wstring error = L"\tERROR " + caller;
    auto number = [&](const std::wstring& name, const std::wstring& fragment) {
        return vars::GetFloatLogged(fuel, name, 0.0f, warn + fragment);
    };
    auto text = [&](const std::wstring& name, const std::wstring& fragment) {
        return vars::GetLogged(fuel, name, L"", warn + fragment);
    };

    // Decided before the loop starts adding: a test of molarMass inside the loop would see the
    // first component's part and leave out all the others.
    const bool sumMolarMass = record.molarMass == 0.0f;
    // Cleared in full, since the loop below writes only as many entries as this fuel has
    // components and an earlier, longer fuel would show through behind them.
    record.fractions.fill(0.0f);
    record.componentIds.fill(0);
    for (auto& atoms : record.atoms)
        atoms.fill(0.0f);
    record.componentCount = 0;

    const std::wstring fraction = vars::Get(fuel, keys::kFraction, L"");
    if (fraction.empty())
        return fail(error + L" <FRACTION> not valid");
    std::vector<std::wstring> items;
    if (!ParseVector(items, fraction, L",;)") || items.empty() || items.size() % 2 != 0)
        return fail(error + L" ParseVector<FRACTION> return error");
    // Items alternate between component name and percentage, so four items make two components.
    // The limit below protects the fixed arrays of the record, which are indexed by pair.
    const size_t pairs = items.size() / 2;
    if (pairs > static_cast<size_t>(kMaxFuelComponents))
        return fail(error + fmt::format(L" <FRACTION> {} componenti, il calcolo ne accetta al massimo {}",
                                        static_cast<int>(pairs), kMaxFuelComponents));

    // The range is tested before truncated is called, which would turn an unusable id into a plain
    // 0 without a word.
    const float id = number(keys::kId, L" <ID> not found");
    if (!std::isfinite(id) || std::fabs(id) >= 2147483648.0f)
        return fail(error + L" <ID> " + fmt::format(L"{:g}", static_cast<double>(id)) +
                    L" non valido: atteso un intero da -2147483648 a 2147483647");
    record.id = truncated(id);
    // Converted first, because the limit counts UTF-8 bytes and not characters: an accented letter
    // takes at least two.
    const std::string name = WideToUtf8(text(L"NAME", L" <NAME> not found"));
    if (name.size() > kFuelNameBytes)
        return fail(error + fmt::format(L" <NAME> lungo {} byte, al massimo {}", static_cast<int>(name.size()),
                                        static_cast<int>(kFuelNameBytes)));
    record.name = name;
    record.DHC = number(L"DHC", L" <DHC> not found");
    record.lowerHeatingValue = number(L"PCI", L" <PCI> not found");
    record.higherHeatingValue = number(L"PCS", L" <PCS> not found");
    record.lowerWobbe = number(L"IWI", L" <IWI> not found");
    record.higherWobbe = number(L"IWS", L" <IWS> not found");
    const std::wstring state = text(L"STATO", L" <STATO> not found");
    if (state == L"GAS") {
        record.state = 3;
    } else if (state == L"LIQUIDO") {
        record.state = 2;
    } else if (state == L"SOLIDO") {
        record.state = 1;
    } else {
        // An unknown state does not refuse the fuel. It stays 0 with a warning, and ReadGenerator
        // then handles it like a liquid or solid, as it tests only for 3.
        record.state = 0;
        LogText(warn + L" <STATO> not valid : " + state);
    }
    record.density = number(L"DENSITA", L" <DENSITA> not found");

    float sumX = 0.0f;
    float sumY = 0.0f;
    for (size_t c = 0; c < pairs; ++c) {
        const std::wstring& component = items[2 * c];
        // Turns percent into a fraction, 90 into 0.9. The shares are used as given and are not
        // scaled to a total of 100.
        const float f = LeadingFloat(items[2 * c + 1]) / 100.0f;
        // The component's name is itself the start of the variable name: each component brings its
        // own set of _NUM_, _ID and _MASSA_MOL variables.
        auto componentNumber = [&](const wchar_t* suffix) {
            return number(component + suffix, L" " + component + suffix + L" not found");
        };
        std::array<float, kElementCount> atoms{};
        for (int e = 0; e < kElementCount; ++e)
            atoms[e] = componentNumber(kAtomSuffixes[e]);
        // With 90 percent of a component of 1 C and 4 H and 10 percent of one of 2 C and 6 H, x is
        // 0.9 + 0.2 = 1.1 and y is 3.6 + 0.6 = 4.2.
        sumX += f * atoms[0];
        sumY += f * atoms[1];
        record.fractions[c] = f;
        record.atoms[c] = atoms;
        record.componentIds[c] = truncated(componentNumber(L"_ID"));
        if (sumMolarMass)
            record.molarMass += f * componentNumber(L"_MASSA_MOL");
        record.componentCount = static_cast<int>(c) + 1;
    }
    record.elementMasses = kElementMasses;

    for (int s = 0; s < kSpeciesCount; ++s) {
        const std::wstring S = kSpeciesNames[s];
        SpeciesRecord& sp = species[s];
        sp.molarMass = number(S + L"_MASSA_MOL", L" " + S + L"_MASSA_MOL not found");
        // Only the sets this fuel's data name are filled: none of an earlier fuel may remain.
        sp.sets = {};
        const std::string alias = WideToUtf8(text(S + L"_ALIAS", L" " + S + L"_ALIAS not found"));
        const std::string speciesName = WideToUtf8(text(S + L"_NAME", L" " + S + L"_NAME not found"));
        if (alias.size() > kSpeciesAliasBytes)
            return fail(error + fmt::format(L" <{}_ALIAS> lungo {} byte, al massimo {}", S,
                                            static_cast<int>(alias.size()), static_cast<int>(kSpeciesAliasBytes)));
        if (speciesName.size() > kSpeciesNameBytes)
            return fail(error + fmt::format(L" <{}_NAME> lungo {} byte, al massimo {}", S,
                                            static_cast<int>(speciesName.size()), static_cast<int>(kSpeciesNameBytes)));
        sp.alias = alias;
        sp.name = speciesName;

        // Each code names the property of one column: entry j of all eight coefficient lists
        // belongs to codes[j].
        std::vector<float> codes;
        if (!ParseVector(vars::Get(fuel, S + L"_PROPRIETA", L""), codes) || codes.empty())
            return fail(error + L" ParseVector<" + S + L"_PROPRIETA> return error");
        static const wchar_t* const suffixes[8] = {L"_A0", L"_A1", L"_A2", L"_A3", L"_B0", L"_B1", L"_B2", L"_B3"};
        std::array<std::vector<float>, 8> lists;
        for (int k = 0; k < 8; ++k) {
            // The equal length is what lets the loop below index every list with j without a
            // further test.
            if (!ParseVector(vars::Get(fuel, S + suffixes[k], L""), lists[k]) || lists[k].size() != codes.size())
                return fail(error + L" ParseVector<" + S + suffixes[k] + L"> return error");
        }
        for (size_t j = 0; j < codes.size(); ++j) {
            int set = -1;
            // Picks the coefficient set for the code. When a code occurs twice, the later column
            // overwrites the earlier one.
            switch (truncated(codes[j])) {
            case kPropertySpecificHeat:
                set = kSetSpecificHeat;
                break;
            case kPropertyThermalConductivity:
                set = kSetThermalConductivity;
                break;
            case kPropertyViscosity:
                set = kSetViscosity;
                break;
            default:
                break;
            }
            if (set < 0)
                continue;
            for (int t = 0; t < 4; ++t) {
                // The lists stand in the order of suffixes, A0 to A3 at 0 to 3 and B0 to B3 at 4
                // to 7, hence the 4 + t for b. With the codes 4 and 3, the second number of each
                // list goes to the viscosity set.
                sp.sets[set].a[t] = lists[t][j];
                sp.sets[set].b[t] = lists[4 + t][j];
            }
        }
        // Densities, mixing and the combustion balance divide by the molar masses of the species.
        if (!(sp.molarMass > 0.0f) || !std::isfinite(sp.molarMass))
            return fail(error + fmt::format(L" <{}_MASSA_MOL> = {:g} non valido (ammesso: maggiore di 0)", S,
                                            static_cast<double>(sp.molarMass)));
    }

    record.x = sumX;
    record.y = sumY;
    x = sumX;
    y = sumY;
    return 1;
}

} // namespace dravix
