#pragma once
// Element length combination: covers a straight run of a flue or chimney with catalogue elements
// of one class (fixed pieces, H_MIN = H_MAX, and adjustable ones, H_MIN < H_MAX). A greedy search
// in at most kMaxLengthSteps steps, each a number of pieces of one candidate at one piece length;
// consecutive steps of the same candidate merge. When no step fits, the tolerance grows by 10 mm
// and the search goes on. All lengths are single-precision millimetres.

#include <array>
#include <string>
#include <vector>

constexpr int kMaxLengthCandidates = 21;
constexpr int kLengthTableRows = 22; // rows 0..21, row 0 unused
constexpr int kMaxLengthSteps = 10;

// One candidate row: catalogue objid, the row's own number in the caller's matrix (1..21),
// H_MIN, H_MAX and the weight (1 for every caller).
struct LengthCandidate {
    float id = 0;
    float row = 0;
    float hMin = 0;
    float hMax = 0;
    float weight = 0;
};

// One result row: the chosen candidate's row number, the number of pieces and the piece length.
struct LengthResult {
    float row = 0;
    float pieces = 0;
    float length = 0;
};

using LengthCandidates = std::array<LengthCandidate, kLengthTableRows>;
using LengthResults = std::array<LengthResult, kLengthTableRows>;

enum LengthStatus {
    kLengthBadCandidate = -1, // a candidate with H_MIN, H_MAX or weight not above 0, or n outside 0..21
    kLengthShort = 0,         // the pieces reported miss the target by more than the tolerance
    kLengthDone = 1,          // the pieces reported cover the target within the tolerance
};

// The longest run CombinaLunghezze combines, in mm (10 km): beyond it a run is not covered.
inline constexpr float kLongestLengthRun = 1e7f;

// Covers target with candidates 1..n. results are all set to 0 first; result row i (1..n) then
// describes step i. remainder (may be null) receives target minus the length of the reported
// pieces: positive when the run is short, negative when it is too long. The search may widen the
// tolerance to make progress, but the result is judged against the tolerance given: a run that
// ends further off than that is kLengthShort, never a success.
int CombinaLunghezze(const LengthCandidates& candidates, float target, int n, float tolerance, LengthResults& results,
                     float* remainder = nullptr);

// Runs that the candidates cover within the tolerance, from and to in mm, both included; open: the
// range goes on past the last run looked at.
struct RunRange {
    float from = 0;
    float to = 0;
    bool open = false;
};

// The runs from -tolerance to limit, in steps of 10 mm, that CombinaLunghezze covers with candidates
// 1..n within tolerance, consecutive steps joined into ranges.
std::vector<RunRange> ComposableRuns(const LengthCandidates& candidates, int n, float tolerance, float limit);

// The heights fixed + run of the ranges as a message lists them, in mm rounded to 10: a range no
// wider than the band one length covers within the tolerance by its middle ("550"), a wider one by
// its ends
// ("780-1200"); at most eight, and "..." after the last when more follow or the last one is open.
// "" without ranges.
std::wstring HeightsText(const std::vector<RunRange>& runs, float fixed, float tolerance);
