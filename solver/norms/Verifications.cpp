#include "solver/norms/Verifications.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dravix
{

namespace
{

constexpr std::array<int, 5> kGeneratorTables = {VERPRESS, VERPRESG, VERPRCDF, VERVELOC, VERTEMP};

// Record numbers: per floor (f - 1) for the segment tables of the four-case norms, per generator
// (k - 1, or k for EN 13384-2) otherwise.
void fillEntries(CalcState& state, int cases, bool perGeneratorEverywhere, int generatorBase)
{
    const int n = ClampedFloorCount(state);
    for (int c = 0; c < cases; ++c) {
        int k = 0;
        for (int f = 1; f <= n; ++f) {
            for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
                ++k;
                const int generatorRecord = std::min(k - 1 + generatorBase, kVerificationRecords - 1);
                const int floorRecord = perGeneratorEverywhere ? generatorRecord : f - 1;
                for (int t : {static_cast<int>(VERPRESS), static_cast<int>(VERTEMP), static_cast<int>(VERVELOC),
                              kSecondaryVelocityTable})
                    Block(state, t, c).entry[f][g] = floorRecord;
                for (int t : {static_cast<int>(VERPRESG), static_cast<int>(VERPRCDF)})
                    Block(state, t, c).entry[f][g] = generatorRecord;
            }
        }
    }
}

// Calls mode(table, caseIndex, floor) for every entry and stores its answer as the record's mode.
template <typename ModeOf> void setModes(CalcState& state, int cases, ModeOf modeOf)
{
    const int n = ClampedFloorCount(state);
    for (int t = 0; t < kVerificationTables; ++t)
        for (int c = 0; c < cases; ++c)
            for (int f = 1; f <= n; ++f)
                for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g)
                    EntryOf(state, t, c, f, g).mode = modeOf(t, c, f);
}

} // namespace

VerificationRecord& EntryOf(CalcState& state, int table, int caseIndex, int f, int g)
{
    VerificationBlock& block = Block(state, table, caseIndex);
    return block.records.at(block.entry.at(f).at(g));
}

const VerificationRecord& EntryOf(const CalcState& state, int table, int caseIndex, int f, int g)
{
    const VerificationBlock& block = state.verificationTables.at(table).at(caseIndex);
    return block.records.at(block.entry.at(f).at(g));
}

void FailCase(CalcState& state, int caseIndex)
{
    for (int t = 0; t < kVerificationTables; ++t)
        for (int f = 1; f <= ClampedFloorCount(state); ++f)
            for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
                VerificationRecord& r = EntryOf(state, t, caseIndex, f, g);
                if (r.mode != kNotVerified)
                    r.verdict = 0;
            }
}

bool CaseResultsFinite(const CalcState& state, int caseIndex)
{
    for (int t = 0; t < kVerificationTables; ++t)
        for (int f = 1; f <= ClampedFloorCount(state); ++f)
            for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
                const VerificationRecord& r = EntryOf(state, t, caseIndex, f, g);
                if (r.mode == kNotVerified)
                    continue;
                if (!std::isfinite(r.value) || !std::isfinite(r.lower) || !std::isfinite(r.upper))
                    return false;
            }
    return true;
}

int RunCaseCount(const CalcState& state)
{
    if (state.method < 0 || state.method >= kMethodCodes)
        return 0;
    return std::clamp(state.caseCounts[state.method], 0, kMaxCases);
}

int PrepareVerificationsUNI10640(CalcState& state)
{
    const int top = ClampedFloorCount(state);
    fillEntries(state, 4, false, 0);
    setModes(state, 4, [top](int t, int c, int f) {
        switch (t) {
        case VERPRESS:
            if (c == 0)
                return 1;
            if (c == 3)
                return kNotVerified;
            return f == top ? kNotVerified : 1;
        case VERTEMP:
        case VERVELOC:
            return c == 3 && f != 1 ? 4 : kNotVerified;
        case kSecondaryVelocityTable:
            return c == 3 && f == 1 ? 4 : kNotVerified;
        default:
            return kNotVerified;
        }
    });
    return 1;
}

int PrepareVerificationsUNI10641(CalcState& state)
{
    const int top = ClampedFloorCount(state);
    fillEntries(state, 4, false, 0);
    setModes(state, 4, [top](int t, int c, int f) {
        switch (t) {
        case VERPRESS:
            return c == 3 ? kNotVerified : 2;
        case VERPRESG:
            if (c == 0)
                return 2;
            if (c == 1)
                return f == 1 ? 2 : kNotVerified;
            if (c == 2)
                return f == top ? 2 : kNotVerified;
            return kNotVerified;
        case VERTEMP:
        case VERVELOC:
            return c == 3 ? 4 : kNotVerified;
        default:
            return kNotVerified;
        }
    });
    return 1;
}

int PrepareVerificationsEN13384_1(CalcState& state)
{
    const bool positive = state.pressureMode == 1;
    const int P = positive ? -2 : 2;
    fillEntries(state, 4, false, 0);
    setModes(state, 4, [P, positive](int t, int c, int) {
        switch (t) {
        case VERPRESS:
            return c == 3 ? kNotVerified : P;
        case VERPRESG:
            return c == 0 ? P : kNotVerified;
        case VERPRCDF:
            return c == 0 && positive ? -2 : kNotVerified;
        case VERTEMP:
        case VERVELOC:
            return c == 3 ? 4 : kNotVerified;
        default:
            return kNotVerified;
        }
    });
    return 1;
}

int PrepareVerificationsEN13384_2(CalcState& state)
{
    const int P = state.pressureMode == 1 ? -2 : 2;
    const int cases = RunCaseCount(state);
    fillEntries(state, cases, true, 1);
    setModes(state, cases, [P](int t, int, int) {
        switch (t) {
        case VERPRESS:
            return P;
        case VERPRESG:
            return 2;
        case VERPRCDF:
            return -2;
        case VERTEMP:
        case VERVELOC:
            return 4;
        default:
            return kNotVerified;
        }
    });
    return 1;
}

int GeneratorPasses(int floor, const CalcState& state, int generator)
{
    for (int c = 0; c < RunCaseCount(state); ++c)
        for (int t : kGeneratorTables) {
            const int verdict = EntryOf(state, t, c, floor, generator).verdict;
            if (verdict != 1 && verdict != -1)
                return 0;
        }
    return 1;
}

int AllGeneratorsPass(const CalcState& state)
{
    bool any = false;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
            any = true;
            if (!GeneratorPasses(f, state, g))
                return 0;
        }
    return any ? 1 : 0;
}

int IsUnderPressure(const CalcState& state)
{
    const bool positive = state.pressureMode == 1;
    bool allAbove = true;
    bool someNotAbove = false;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
            const float v = EntryOf(state, VERPRESS, 0, f, g).value;
            if (v > 0.0f)
                continue;
            allAbove = false;
            someNotAbove = true;
        }
    return positive ? (allAbove ? 1 : 0) : (someNotAbove ? 1 : 0);
}

} // namespace dravix
