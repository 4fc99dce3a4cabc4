/*
 * Decides which catalogue pieces, and how many of each, make up a straight run, and which runs can
 * be made up at all. CombinaLunghezze ranks the candidates, takes pieces off the remaining length
 * step by step, then adds up the rows it reports to judge the result. ComposableRuns calls it for
 * one trial length after another and joins the successes into ranges, which HeightsText turns into
 * message text. Nothing is kept between calls, so the last two need the same tolerance to agree.
 */
#include "assembly/generation/ElementLengths.h"

#include <cmath>

int CombinaLunghezze(const LengthCandidates& candidates, float target, int n, float tolerance, LengthResults& results,
                     float* remainder)
{
    // Set before the checks, so that an early return still leaves defined output: no pieces, and
    // the whole target uncovered.
    results.fill(LengthResult{});
    if (remainder)
        *remainder = target;
    if (n < 0 || n > kMaxLengthCandidates || !std::isfinite(target) || !std::isfinite(tolerance))
        return kLengthBadCandidate;
    // The search counts pieces one at a time and widens its tolerance 10 mm at a time, in single
    // precision: beyond some 16 km a float no longer changes by 1 or by 10, and the search would
    // never end. No flue runs that far: such a run is not covered.
    if (std::fabs(target) > kLongestLengthRun || std::fabs(tolerance) > kLongestLengthRun)
        return kLengthShort;
    for (int k = 1; k <= n; ++k) {
        const LengthCandidate& c = candidates[k];
        // Without H_MAX or a weight no order of the candidates exists.
        if (!(c.hMin > 0) || !(c.hMax > 0) || !(c.weight > 0) || !std::isfinite(c.hMax))
            return kLengthBadCandidate;
    }

    // Sorted positions 1..n: increasing weight / H_MAX, the first of equal ratios first.
    std::array<int, kLengthTableRows> order{};
    {
        // At equal weights the largest H_MAX has the smallest ratio: 1000, 500 and 250 mm at
        // weight 1 give 0.001, 0.002 and 0.004, so the longest piece comes first. A ratio set to 0
        // marks a candidate already placed.
        std::array<float, kLengthTableRows> ratio{};
        for (int k = 1; k <= n; ++k)
            ratio[k] = candidates[k].weight / candidates[k].hMax;
        for (int pos = 1; pos <= n; ++pos) {
            float smallest = 100000.0f;
            int taken = 0;
            for (int k = 1; k <= n; ++k)
                if (ratio[k] != 0 && ratio[k] < smallest)
                    smallest = ratio[k], taken = k;
            if (taken == 0) // a ratio of 100000 or more: still placed, in input order
                for (int k = 1; k <= n && taken == 0; ++k)
                    if (ratio[k] != 0)
                        taken = k;
            order[pos] = taken;
            ratio[taken] = 0;
        }
    }
    auto hMin = [&](int pos) { return candidates[order[pos]].hMin; };
    auto hMax = [&](int pos) { return candidates[order[pos]].hMax; };

    struct Step {
        int pos = 0;
        float pieces = 0;
        float length = 0;
        float remaining = 0;
    };
    std::array<Step, kMaxLengthSteps + 1> steps{};
    std::array<float, kLengthTableRows> usable{}, fraction{}, whole{};
    // Working tolerance: a widening made for one step stays in force for the later ones.
    float t = tolerance;
    int made = 0;
    const float giveUpAt = std::fabs(target) + std::fabs(tolerance) + 10.0f;
    for (;;) {
        const float F = made == 0 ? target : steps[made - 1].remaining;
        if (F < 0)
            break;
        for (int p = 1; p <= n; ++p) {
            // Equal quotients mean a fixed piece: F = 2500 with 1000 mm pieces and t = 5 gives
            // fraction 2.505 and whole 2. At F = 0 adjustable pieces pass as well and count at
            // H_MIN.
            if (F / hMin(p) == F / hMax(p)) {
                usable[p] = hMin(p);
                fraction[p] = (F + t) / usable[p];
                whole[p] = std::trunc(fraction[p]);
            }
            const float D = usable[p] != 0 ? usable[p] : 1000.0f;
            // One adjustable piece can take all that remains, so its length becomes F: for 300 to
            // 500 mm, F = 400, t = 5 and D = 1000, -0.2 <= 0.005 <= 0.33 holds.
            if (F / hMax(p) - 1 <= t / D && t / D <= F / hMin(p) - 1) {
                usable[p] = F;
                if (F != 0) {
                    fraction[p] = (F + t) / F;
                    whole[p] = std::trunc(fraction[p]);
                }
            }
        }

        // The smallest fraction of at least 1 wins, which favours long pieces; the strict
        // comparison leaves ties to the earlier sorted position.
        float best = 10000.0f;
        int bestPos = 0;
        float bestCount = 10000.0f;
        for (int p = 1; p <= n; ++p) {
            if (!(fraction[p] >= 1 && fraction[p] < best))
                continue;
            // Below 10 m pieces are tried singly; from 10 m on the full count is tried first and
            // lowered until the rest is acceptable, which spares steps.
            float c = target < 10000.0f ? 1.0f : whole[p];
            for (;;) {
                const float R = F - c * usable[p];
                bool fits = false;
                for (int j = 1; j <= n && !fits; ++j)
                    fits = std::fabs(R - hMin(j)) <= t || (R - hMin(j) > t && R - hMax(j) < t);
                float M = 0;
                if (t == 0)
                    for (int j = 1; j <= n; ++j)
                        if (hMax(j) > hMin(j) && hMin(j) > M)
                            M = hMin(j);
                // M is the rest to leave for the candidates sorted after p. For the last position
                // it is 0 here, so any rest down to -t passes.
                if (t != 0 || M == 0) {
                    M = 0;
                    for (int j = p + 1; j <= n; ++j)
                        if (hMin(j) > M)
                            M = hMin(j);
                }
                if (R >= M - t || fits || std::fabs(R) <= t) {
                    best = fraction[p], bestPos = p, bestCount = c;
                    break;
                }
                if (c > 1)
                    c -= 1;
                else
                    break;
            }
        }

        if (bestPos == 0) {
            t += 10.0f;
            if (t > giveUpAt)
                break;
        } else {
            Step step{bestPos, bestCount, usable[bestPos], F - bestCount * usable[bestPos]};
            // Two single 1000 mm pieces in a row become one step with pieces = 2, so repeats do
            // not use up the step limit.
            if (made > 0 && steps[made - 1].pos == bestPos) {
                steps[made - 1].pieces += bestCount;
                steps[made - 1].remaining = step.remaining;
                // The slot of the merged step keeps its piece length only.
                steps[made] = Step{0, 0, step.length, 0};
            } else {
                steps[made++] = step;
            }
        }
        const float rest = made == 0 ? target : steps[made - 1].remaining;
        if (!(std::fabs(rest) > t && made < kMaxLengthSteps && rest >= 0))
            break;
    }

    float covered = 0;
    for (int i = 1; i <= n; ++i) {
        const Step& s = steps[i - 1];
        results[i].row = s.pos > 0 ? candidates[order[s.pos]].row : 0;
        results[i].pieces = s.pieces;
        results[i].length = s.length;
        covered += s.pieces * s.length;
    }
    const float left = target - covered;
    if (remainder)
        *remainder = left;
    // With one fixed 1000 mm piece, target 1030 and tolerance 5, the search stops once t has grown
    // to 35, but left is 30 and the status is kLengthShort.
    return std::fabs(left) <= tolerance ? kLengthDone : kLengthShort;
}

std::vector<RunRange> ComposableRuns(const LengthCandidates& candidates, int n, float tolerance, float limit)
{
    std::vector<RunRange> ranges;
    constexpr float kStep = 10.0f;
    const float t = std::fabs(tolerance);
    // Steps of 10 mm from a float beyond some 16 km would never move on (and no run there is
    // covered, CombinaLunghezze).
    if (!(t <= kLongestLengthRun) || !(limit <= kLongestLengthRun))
        return ranges;
    bool inside = false;
    // Starting at -t includes runs that need no piece: one fixed 1000 mm piece with tolerance 5
    // gives the ranges -5 to 5 and 995 to 1005. The extra 0.5 keeps float rounding from dropping a
    // last run equal to limit.
    for (float run = -t; run <= limit + 0.5f; run += kStep) {
        LengthResults results;
        const bool made = CombinaLunghezze(candidates, run, n, tolerance, results) == kLengthDone;
        if (made && !inside)
            ranges.push_back({run, run, false});
        if (made)
            ranges.back().to = run;
        inside = made;
    }
    if (inside)
        ranges.back().open = true;
    return ranges;
}

std::wstring HeightsText(const std::vector<RunRange>& runs, float fixed, float tolerance)
{
    constexpr size_t kShown = 8;
    const auto mm = [](float v) { return std::to_wstring(static_cast<long>(std::lround(v / 10.0f) * 10)); };
    std::wstring text;
    for (size_t i = 0; i < runs.size() && i < kShown; ++i) {
        const RunRange& r = runs[i];
        if (!text.empty())
            text += L", ";
        // One length's band (its tolerance either side) is named by that length.
        const bool band = !r.open && r.to - r.from <= 2 * std::fabs(tolerance) + 10.0f;
        // With fixed = 120 and tolerance 5, the range 995 to 1005 reads "1120", while 300 to 420
        // is wider than 20 mm and reads "420-540".
        text += band ? mm(fixed + (r.from + r.to) / 2) : mm(fixed + r.from) + L"-" + mm(fixed + r.to);
    }
    if (!text.empty() && (runs.size() > kShown || runs.back().open))
        text += L" ...";
    return text;
}
