#pragma once
// Search for the ways of combining units of a few available sizes into a total near a target.

#include <cstdint>
#include <vector>

// One accepted combination: count i = number of units of size i.
using LengthCounts = std::vector<uint32_t>;

// Every count vector (one count per size) whose total size lies within target * (1 -/+ tolerance),
// that uses between 1 and maxCount units in all, and whose shortest used size divided by its longest
// used size is strictly above minRatio. sizes must be ascending (the first is the smallest, the last
// the largest); sizes of 0 or less are never used. A target whose upper bound lies below the smallest
// size is replaced by that size. All arithmetic is single precision.
// Returns 1 after the search, with result replaced by the accepted vectors in enumeration order
// (base maxCount + 1, size 0 the lowest digit). Returns 0 and leaves result untouched when
// target <= 0, tolerance < 0, sizes is empty, maxCount < 1, the lower bound exceeds maxCount times the
// largest size, or the enumeration would not fit in 64 bits.
int FindLengthCombination(float target, float tolerance, float minRatio, int maxCount, const std::vector<float>& sizes,
                          std::vector<LengthCounts>& result);
