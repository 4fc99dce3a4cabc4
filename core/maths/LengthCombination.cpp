/*
 * Walks through the count vectors with one 64-bit counter instead of recursion. Written in base
 * maxCount + 1, digit i of the counter is the number of units of size i. A digit above what its
 * size could fill alone makes the counter jump ahead, and the vectors that remain are tested for
 * unit total, size ratio and sum.
 */
#include "core/maths/LengthCombination.h"

#include <algorithm>
#include <cmath>

int FindLengthCombination(float target, float tolerance, float minRatio, int maxCount, const std::vector<float>& sizes,
                          std::vector<LengthCounts>& result)
{
    const size_t n = sizes.size();
    // A negative count limit has no meaning and would make the digit base 0 or negative.
    if (!(target > 0.0f) || tolerance < 0.0f || n == 0 || maxCount < 1)
        return 0;
    if (target * (1.0f + tolerance) < sizes.front())
        target = sizes.front();
    const float low = target * (1.0f - tolerance);
    const float high = target * (1.0f + tolerance);
    if (low > static_cast<float>(maxCount) * sizes.back())
        return 0;

    const uint64_t base = static_cast<uint64_t>(maxCount) + 1;
    const double totalD = std::pow(static_cast<double>(base), static_cast<double>(n));
    // Beyond 2^63 the counter would wrap; such a search would never end anyway.
    if (totalD >= 9.2e18)
        return 0;
    const uint64_t total = static_cast<uint64_t>(totalD);

    std::vector<uint32_t> limit(n);
    std::vector<uint64_t> weight(n); // base^i
    uint64_t w = 1;
    for (size_t i = 0; i < n; ++i) {
        weight[i] = w;
        // The last product is base^n, which the check on totalD has kept below 2^63, so w does not
        // wrap.
        w *= base;
        if (sizes[i] > 0.0f) {
            // With high = 10.5, size 3 and maxCount 5 the limit is 3. The minimum is taken before
            // the cast, so the huge quotient of a tiny size is cut to maxCount first.
            const float fit = std::floor(high / sizes[i]);
            limit[i] = static_cast<uint32_t>(std::min(static_cast<float>(maxCount), fit));
        } else {
            limit[i] = 0;
        }
    }

    result.clear();
    LengthCounts counts(n);
    for (uint64_t c = 1; c < total; ++c) {
        bool rejected = false;
        uint64_t rest = c;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t digit = rest % base;
            rest /= base;
            // With base 6 and limit[0] = 3, c = 4 grows by (6 - 4) * 1 - 1 to 5, and the loop's
            // ++c moves on to 6, digits (0, 1).
            if (digit > limit[i]) {
                // Skip every following vector whose digit i would still be above its limit.
                c += (base - digit) * weight[i] - 1;
                rejected = true;
                break;
            }
            counts[i] = static_cast<uint32_t>(digit);
        }
        if (rejected)
            continue;

        uint64_t units = 0;
        float sum = 0.0f;
        float shortest = 0.0f, longest = 0.0f;
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            if (counts[i] == 0)
                continue;
            units += counts[i];
            sum += static_cast<float>(counts[i]) * sizes[i];
            if (!any || sizes[i] < shortest)
                shortest = sizes[i];
            if (!any || sizes[i] > longest)
                longest = sizes[i];
            any = true;
        }
        // The limits hold per size only: with maxCount 3, counts (2, 2) can pass them and still
        // use 4 units.
        if (!any || units > static_cast<uint64_t>(maxCount))
            continue;
        // Sizes of 0 or less have limit 0, so longest is positive here.
        if (!(shortest / longest > minRatio))
            continue;
        if (low <= sum && sum <= high)
            result.push_back(counts);
    }
    return 1;
}
