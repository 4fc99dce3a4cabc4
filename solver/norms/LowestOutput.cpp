#include "solver/norms/LowestOutput.h"

#include "solver/api/LibraryLog.h"
#include "solver/norms/Verifications.h"

#include <algorithm>
#include <limits>

namespace dravix
{

namespace
{

constexpr int kLevelMinimum = 1;
constexpr int kLevelMaximum = 2;

bool sameLevels(const GeneratorRecord& gen)
{
    auto same = [](const auto& values) { return values[kLevelMinimum] == values[kLevelMaximum]; };
    return same(gen.usefulPower) && same(gen.efficiency) && same(gen.losses) && same(gen.co2) &&
           same(gen.flueGasMassFlow) && same(gen.flueGasTemperature) && same(gen.availablePressure);
}

const wchar_t* levelName(int level)
{
    return level == kLevelMinimum ? L"minimo (ON 30%)" : L"nominale (ON 100%)";
}

} // namespace

bool LowestOutputDiffers(const CalcState& state, int caseIndex)
{
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
            // Only the first generator of a floor has its load state in the four-case tables.
            if (state.LoadState(state.method, caseIndex, f, 1) == kLevelMaximum && !sameLevels(state.generators[f][g]))
                return true;
        }
    return false;
}

std::vector<int> LowerFullLoads(CalcState& state, int caseIndex)
{
    std::vector<int> saved;
    for (int f = 0; f < kFloorSlots; ++f)
        for (int g = 0; g < kGeneratorSlots; ++g) {
            int& level = state.LoadState(state.method, caseIndex, f, g);
            saved.push_back(level);
            if (level == kLevelMaximum)
                level = kLevelMinimum;
        }
    return saved;
}

void RestoreLoads(CalcState& state, int caseIndex, const std::vector<int>& saved)
{
    size_t i = 0;
    for (int f = 0; f < kFloorSlots; ++f)
        for (int g = 0; g < kGeneratorSlots; ++g)
            state.LoadState(state.method, caseIndex, f, g) = saved.at(i++);
}

std::vector<VerificationRecord> TemperatureRecords(const CalcState& state, int caseIndex)
{
    std::vector<VerificationRecord> records;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g)
            records.push_back(EntryOf(state, VERTEMP, caseIndex, f, g));
    return records;
}

float CheckMargin(const VerificationRecord& r)
{
    switch (r.mode) {
    case 1:
    case 2:
        return r.value - r.lower;
    case -1:
    case -2:
        return r.upper - r.value;
    case 3:
    case 4:
        return std::min(r.value - r.lower, r.upper - r.value);
    default:
        return std::numeric_limits<float>::max();
    }
}

void CombineTemperatureChecks(CalcState& state, int caseIndex, const std::vector<VerificationRecord>& atLowest,
                              const wchar_t* routine)
{
    // The records are shared by the generators of a floor in these norms: each is decided once,
    // from its first (floor, generator) entry, and every entry then reads the same outcome.
    std::vector<const VerificationRecord*> decided;
    std::vector<OtherLoadCheck> outcomes;
    size_t i = 0;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g, ++i) {
            VerificationRecord& nominal = EntryOf(state, VERTEMP, caseIndex, f, g);
            OtherLoadCheck& other = state.otherLoadTemperature[f][g];
            other = OtherLoadCheck{};
            if (nominal.mode == kNotVerified || i >= atLowest.size())
                continue;
            const auto seen = std::find(decided.begin(), decided.end(), &nominal);
            if (seen != decided.end()) {
                other = outcomes[seen - decided.begin()];
                continue;
            }
            const VerificationRecord lowest = atLowest[i];
            bool lowestGoverns = false;
            if (lowest.verdict != nominal.verdict)
                lowestGoverns = lowest.verdict == 0;
            else
                lowestGoverns = CheckMargin(lowest) < CheckMargin(nominal);
            other.present = true;
            if (lowestGoverns) {
                other.governingLevel = kLevelMinimum;
                other.otherLevel = kLevelMaximum;
                other.record = nominal;
                nominal = lowest;
            } else {
                other.governingLevel = kLevelMaximum;
                other.otherLevel = kLevelMinimum;
                other.record = lowest;
            }
            decided.push_back(&nominal);
            outcomes.push_back(other);
            LogLine(L"\tINFO ({}) : caso {}, piano {}: la verifica di temperatura e' decisa dal carico {} "
                    L"(parete {:g} K, limiti {:g} K - {:g} K; all'altro carico {:g} K)",
                    routine, caseIndex + 1, f, levelName(other.governingLevel), static_cast<double>(nominal.value),
                    static_cast<double>(nominal.lower), static_cast<double>(nominal.upper),
                    static_cast<double>(other.record.value));
        }
}

} // namespace dravix
