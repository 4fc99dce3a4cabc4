// The length combination on hand-worked runs. Every expected piece list below is derived in the
// comment next to it from the rules: candidates sorted by decreasing H_MAX, one piece per step
// while the run is under 10 m, a step accepted when what is left can still be closed, steps of
// the same candidate merged, the tolerance grown by 10 mm when no step fits.

#include "assembly/generation/ElementLengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Piece {
    float row;
    float pieces;
    float length;
};

struct LengthCase {
    const char* name;
    std::vector<LengthCandidate> candidates; // rows 1..n
    float target;
    float tolerance;
    int status;
    std::vector<Piece> expected; // result rows 1..n
    float remainder;
};

LengthCandidate fixedPiece(float id, float row, float h)
{
    return {id, row, h, h, 1};
}
LengthCandidate adjustable(float id, float row, float lo, float hi)
{
    return {id, row, lo, hi, 1};
}

class Combination : public ::testing::TestWithParam<LengthCase>
{
};

TEST_P(Combination, PiecesAndRemainder)
{
    const LengthCase& c = GetParam();
    LengthCandidates candidates{};
    for (size_t i = 0; i < c.candidates.size(); ++i)
        candidates[i + 1] = c.candidates[i];
    LengthResults results;
    results.fill({9, 9, 9});
    float left = -1;
    const int n = static_cast<int>(c.candidates.size());
    EXPECT_EQ(CombinaLunghezze(candidates, c.target, n, c.tolerance, results, &left), c.status);
    EXPECT_EQ(left, c.remainder);
    EXPECT_EQ(results[0].row, 0);
    EXPECT_EQ(results[0].pieces, 0);
    for (int i = 1; i < kLengthTableRows; ++i) {
        const Piece want = i <= static_cast<int>(c.expected.size()) ? c.expected[i - 1] : Piece{0, 0, 0};
        EXPECT_EQ(results[i].row, want.row) << "row " << i;
        EXPECT_EQ(results[i].pieces, want.pieces) << "row " << i;
        EXPECT_EQ(results[i].length, want.length) << "row " << i;
    }
}

const LengthCase kCases[] = {
    // 3000 with 1000: under 10 m one piece per step, 2000 and 1000 left are accepted (nothing
    // follows, M = 0), the three steps merge: 3 x 1000, nothing left.
    {"ThreeMetresOfOneMetrePieces", {fixedPiece(7, 1, 1000)}, 3000, 20, kLengthDone, {{1, 3, 1000}}, 0},
    // 12000 with 1000: the whole count at once, (12000 + 20) / 1000 = 12.02 -> 12 pieces, 0 left.
    {"LongRunTakesAllPiecesAtOnce", {fixedPiece(7, 1, 1000)}, 12000, 20, kLengthDone, {{1, 12, 1000}}, 0},
    // 2450 with 300..600 (row 1) and 1000 (row 2): the 1000 sorts first. 2450 - 1000 = 1450 >=
    // 300 - 20; 1450 - 1000 = 450 fits the adjustable piece (450 - 300 > 20, 450 - 600 < 20),
    // merged: 2 x 1000. Then 300 x 1.02 <= 450 <= 600 x 1.02: the adjustable piece at 450.
    {"AdjustablePieceClosesTheRun",
     {adjustable(4, 1, 300, 600), fixedPiece(7, 2, 1000)},
     2450,
     20,
     kLengthDone,
     {{2, 2, 1000}, {1, 1, 450}},
     0},
    // 2550 with 1000, 500 and 250 and 300..600: 2 x 1000, then 550 lies in 300..600 x 1.02 and
    // (550 + 20) / 550 = 1.036 is below the 500 piece's 1.14: the adjustable piece at 550.
    {"AdjustableBeatsAShorterFixedPiece",
     {fixedPiece(1, 1, 250), fixedPiece(2, 2, 500), fixedPiece(3, 3, 1000), adjustable(4, 4, 300, 600)},
     2550,
     20,
     kLengthDone,
     {{3, 2, 1000}, {4, 1, 550}, {0, 0, 0}, {0, 0, 0}},
     0},
    // 2520 with 1000 and 500: 2 x 1000 (520 >= 500 - 20), then 500 leaves 20, within 20: done.
    {"RemainderWithinTheTolerance",
     {fixedPiece(5, 1, 500), fixedPiece(7, 2, 1000)},
     2520,
     20,
     kLengthDone,
     {{2, 2, 1000}, {1, 1, 500}},
     20},
    // 3100 with 1000 only: 3 x 1000 leave 100, which no piece closes: the search widens its
    // tolerance to 100 and stops, but the run is 100 mm short of the 20 mm allowed.
    {"RunThatCannotBeClosedIsShort", {fixedPiece(7, 1, 1000)}, 3100, 20, kLengthShort, {{1, 3, 1000}}, 100},
    // 12345 with 300..600 only: no piece count fits (12345 / 600 - 1 = 19.6 is never below the
    // widened tolerance / 1000 before the tolerance passes the run), nothing is placed.
    {"NoPieceAtAll", {adjustable(4, 1, 300, 600)}, 12345, 20, kLengthShort, {{0, 0, 0}}, 12345},
    // A run inside one adjustable piece: 300 x 1.02 <= 450 <= 600 x 1.02, one piece of 450.
    {"SingleAdjustablePiece", {adjustable(4, 1, 300, 600)}, 450, 20, kLengthDone, {{1, 1, 450}}, 0},
    // The edges of an adjustable piece's window, with values exact in binary (tolerance 125, so
    // 125 / 1000 = 0.125): 400..800 takes 450 = 400 x 1.125 as one piece; below that edge the
    // window only shrinks as the tolerance grows, so the run would not be closed at all.
    {"AdjustableAtTheLowerEdgeOfItsWindow", {adjustable(4, 1, 400, 800)}, 450, 125, kLengthDone, {{1, 1, 450}}, 0},
    // 900 = 800 x 1.125 is just inside the window: the adjustable piece at 900 ((900 + 125) / 900
    // = 1.139) beats the fixed 880 ((900 + 125) / 880 = 1.165), which would leave 20.
    {"AdjustableAtTheUpperEdgeBeatsAFixedPiece",
     {fixedPiece(7, 1, 880), adjustable(4, 2, 400, 800)},
     900,
     125,
     kLengthDone,
     {{2, 1, 900}, {0, 0, 0}},
     0},
    // A step is taken when what it leaves is a piece within the tolerance: 1320 with 1000,
    // 800..990 and 300: 1000 leaves 320, only |320 - 300| = 20 <= 20 allows it (320 is below the
    // largest following minimum 800 - 20); then 300 leaves 20.
    {"StepLeavingAPieceAtTheToleranceIsTaken",
     {fixedPiece(1, 1, 1000), adjustable(2, 2, 800, 990), fixedPiece(3, 3, 300)},
     1320,
     20,
     kLengthDone,
     {{1, 1, 1000}, {3, 1, 300}, {0, 0, 0}},
     20},
    // No candidate: nothing reported; an empty run is covered, a real one is not.
    {"NoCandidateEmptyRun", {}, 0, 20, kLengthDone, {}, 0},
    {"NoCandidateRealRun", {}, 500, 20, kLengthShort, {}, 500},
    // A run of 1e30 mm (or with a tolerance that large) counted its pieces and widened its
    // tolerance forever: a float of that size does not change by 1 or 10. Beyond 10 km no piece is
    // placed and the run is short by all of it.
    {"RunBeyondTenKilometresIsNotCovered", {fixedPiece(7, 1, 1000)}, 1e30f, 20, kLengthShort, {{0, 0, 0}}, 1e30f},
    {"ToleranceBeyondTenKilometresIsNotCovered", {fixedPiece(7, 1, 1000)}, 3000, 1e30f, kLengthShort, {{0, 0, 0}},
     3000},
    // H_MIN 0 (or H_MAX 0, which would leave the order undefined): refused, results all 0.
    {"ZeroMinimumIsRefused", {fixedPiece(7, 1, 1000), {8, 2, 0, 500, 1}}, 2000, 20, kLengthBadCandidate, {}, 2000},
    {"ZeroMaximumIsRefused", {fixedPiece(7, 1, 1000), {8, 2, 300, 0, 1}}, 2000, 20, kLengthBadCandidate, {}, 2000},
};

INSTANTIATE_TEST_SUITE_P(Lengths, Combination, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// More candidates than the tables hold are refused rather than read past the matrix.
TEST(CombinationBounds, MoreThanTwentyOneCandidatesAreRefused)
{
    LengthCandidates candidates{};
    LengthResults results{};
    EXPECT_EQ(CombinaLunghezze(candidates, 1000, 22, 20, results), kLengthBadCandidate);
    EXPECT_EQ(CombinaLunghezze(candidates, 1000, -1, 20, results), kLengthBadCandidate);
}


// The runs the shipped fillers under a tee can make: straight pieces of 250, 500 and 1000 mm only,
// 20 mm either way. By hand every multiple of 250 mm (0 included: no piece), each a band of
// 40 mm; nothing between. Offered as heights over the 550 mm the base element and the tee's inlet
// take: 550, 800, 1050 ...
TEST(ComposableRuns, StraightPiecesMakeTheMultiplesOfTheirShortest)
{
    LengthCandidates candidates{};
    candidates[1] = fixedPiece(11, 1, 250);
    candidates[2] = fixedPiece(12, 2, 500);
    candidates[3] = fixedPiece(13, 3, 1000);
    const std::vector<RunRange> runs = ComposableRuns(candidates, 3, 20, 1100);
    ASSERT_EQ(runs.size(), 5u);
    for (size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].from, 250.0f * k - 20) << k;
        EXPECT_EQ(runs[k].to, 250.0f * k + 20) << k;
    }
    EXPECT_FALSE(runs.back().open); // nothing between 1020 and the limit
    EXPECT_EQ(HeightsText(runs, 550, 20), L"550, 800, 1050, 1300, 1550");
}

// A tolerance or a limit no design has (1e30 mm) stepped 10 mm at a time from a float that 10 mm
// does not change: the list of runs is empty instead of never ending.
TEST(ComposableRuns, RunsBeyondTenKilometresAreNotListed)
{
    LengthCandidates candidates{};
    candidates[1] = fixedPiece(11, 1, 250);
    EXPECT_TRUE(ComposableRuns(candidates, 1, 1e30f, 3000).empty());
    EXPECT_TRUE(ComposableRuns(candidates, 1, 20, 1e30f).empty());
    EXPECT_FALSE(ComposableRuns(candidates, 1, 20, 3000).empty());
}

// With the adjustable piece (300 to 600 mm) beside them every longer run is made too: its band
// reaches the limit and the list says more follow; more than eight ranges are cut with "...".
TEST(ComposableRuns, AnAdjustablePieceMakesEveryLongerRun)
{
    LengthCandidates candidates{};
    candidates[1] = fixedPiece(11, 1, 1000);
    candidates[2] = adjustable(14, 2, 300, 600);
    const std::vector<RunRange> runs = ComposableRuns(candidates, 2, 20, 3000);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().from, -20.0f); // no piece at all
    EXPECT_TRUE(runs.back().open);
    EXPECT_EQ(runs.back().to, 3000.0f);
    // 450 mm: the adjustable piece alone.
    bool covered = false;
    for (const RunRange& r : runs)
        covered = covered || (r.from <= 450 && 450 <= r.to);
    EXPECT_TRUE(covered);
    EXPECT_NE(HeightsText(runs, 0, 20).find(L" ..."), std::wstring::npos);

    std::vector<RunRange> many;
    for (int k = 0; k < 10; ++k)
        many.push_back({100.0f * k - 20, 100.0f * k + 20, false});
    EXPECT_EQ(HeightsText(many, 0, 20), L"0, 100, 200, 300, 400, 500, 600, 700 ...");
    EXPECT_EQ(HeightsText({}, 550, 20), L"");
}

} // namespace
