// The curve editor's least-squares fit: parameters found in the formula, lmdif's end conditions
// turned into outcomes, the fitted formula written with whole-name substitution, and R squared.
// Expected values are worked by hand in the comments.

#include "calcui/curves/model/CurveFit.h"

#include "core/Settings.h"
#include "core/Vars.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct Points {
    std::vector<double> xs;
    std::vector<double> ys;
};

} // namespace

TEST(CurveFit, AStraightLineThroughThreePointsIsFoundExactly)
{
    // (0,1), (1,3), (2,5) lie on y = 2x + 1.
    const Points p{{0, 1, 2}, {1, 3, 5}};
    CurveFitData fit;
    const CurveFitResult result = FitCurve(fit, L"K1*X+K2", p.xs, p.ys);
    ASSERT_EQ(result.outcome, CurveFitOutcome::Fitted);
    EXPECT_EQ(result.messageId, 0);
    ASSERT_EQ(fit.names, (std::vector<std::wstring>{L"K1", L"K2"}));
    EXPECT_NEAR(fit.par[0], 2.0, 1e-9);
    EXPECT_NEAR(fit.par[1], 1.0, 1e-9);
    EXPECT_GE(fit.control.info, 1);
    EXPECT_LE(fit.control.info, 4);
    EXPECT_LT(fit.control.fnorm, 1e-9);
    EXPECT_EQ(result.fittedFormula, L"2.000000*X+1.000000");

    // Drawn and measured with the fitted formula: every point on the line, R squared 1.
    const CurveSamples curve = SampleCurve(fit, result.fittedFormula, p.xs);
    EXPECT_TRUE(curve.complete);
    int message = -1;
    ASSERT_EQ(fit.ComputeR2(&message), 1);
    EXPECT_EQ(message, 0);
    EXPECT_NEAR(fit.r2, 1.0, 1e-12);
}

TEST(CurveFit, AParabolaWithANegativeCoefficientIsWrittenWithAMinus)
{
    // y = 2x^2 - 3x + 1 at x = 0..4: 1, 0, 3, 10, 21.
    const Points p{{0, 1, 2, 3, 4}, {1, 0, 3, 10, 21}};
    CurveFitData fit;
    const CurveFitResult result = FitCurve(fit, L"K1*X^2+K2*X+K3", p.xs, p.ys);
    ASSERT_EQ(result.outcome, CurveFitOutcome::Fitted);
    EXPECT_NEAR(fit.par[0], 2.0, 1e-7);
    EXPECT_NEAR(fit.par[1], -3.0, 1e-7);
    EXPECT_NEAR(fit.par[2], 1.0, 1e-7);
    EXPECT_EQ(result.fittedFormula, L"2.000000*X^2-3.000000*X+1.000000");
}

TEST(CurveFit, RSquaredOfAnInexactLineMatchesTheHandCalculation)
{
    // Points (0,0), (1,1), (2,1), (3,3): mean x 1.5, mean y 1.25, Sxx = 5, Sxy = 4.5, so the line
    // is y = 0.9x - 0.1. SStot = 4.75, SSres = SStot - 0.9 * 4.5 = 0.7, R^2 = 1 - 0.7/4.75.
    const Points p{{0, 1, 2, 3}, {0, 1, 1, 3}};
    CurveFitData fit;
    const CurveFitResult result = FitCurve(fit, L"K1*X+K2", p.xs, p.ys);
    ASSERT_EQ(result.outcome, CurveFitOutcome::Fitted);
    EXPECT_NEAR(fit.par[0], 0.9, 1e-7);
    EXPECT_NEAR(fit.par[1], -0.1, 1e-7);
    EXPECT_NEAR(fit.control.fnorm, std::sqrt(0.7), 1e-9);
    ASSERT_EQ(fit.ComputeR2(nullptr), 1);
    EXPECT_NEAR(fit.r2, 1.0 - 0.7 / 4.75, 1e-9);
}

TEST(CurveFit, FormulasThatCannotBeFittedGiveTheirMessageAndNoFormula)
{
    struct Case {
        const wchar_t* formula;
        Points points;
        CurveFitOutcome outcome;
        int messageId;
    };
    std::vector<Case> cases = {
        {L"2*X+1", {{0, 1}, {1, 3}}, CurveFitOutcome::NoParameter, 1299},
        {L"K1*Y", {{0, 1}, {1, 3}}, CurveFitOutcome::BadName, 1308},
        {L"k1*X", {{0, 1}, {1, 3}}, CurveFitOutcome::BadName, 1308},
        {L"K1*X+", {{0, 1}, {1, 3}}, CurveFitOutcome::BadName, 1308},
        // Three parameters, two points.
        {L"K1*X^2+K2*X+K3", {{0, 1}, {1, 3}}, CurveFitOutcome::TooFewPoints, 21500},
        // 1/0 at the point x = 0 is infinite: the residual stops the fit.
        {L"K1/X+K2", {{0, 1, 2}, {1, 3, 5}}, CurveFitOutcome::Failed, 1300},
        // rdiv by a truncated 0 at x = 0.5 is the parser's generic error.
        {L"K1*X+rdiv(K2,X)", {{0.5, 1, 2}, {1, 3, 5}}, CurveFitOutcome::FormulaError, 1300},
    };
    // A formula the parser refuses as soon as it is set (20,000 characters or more): its message,
    // and the program goes on.
    const std::wstring longFormula = L"K1*X+K2" + std::wstring(20000, L' ');
    cases.push_back({longFormula.c_str(), {{0, 1}, {1, 3}}, CurveFitOutcome::FormulaError, 1300});
    for (const Case& c : cases) {
        CurveFitData fit;
        const CurveFitResult result = FitCurve(fit, c.formula, c.points.xs, c.points.ys);
        EXPECT_EQ(result.outcome, c.outcome) << std::string(c.formula, c.formula + wcslen(c.formula));
        EXPECT_EQ(result.messageId, c.messageId) << std::string(c.formula, c.formula + wcslen(c.formula));
        EXPECT_TRUE(result.fittedFormula.empty());
    }
}

TEST(CurveFit, TheResidualReportsNonFiniteValuesAndFormulaErrors)
{
    const double xs[] = {0, 1};
    const double ys[] = {1, 1};
    double fvec[2] = {7, 7};
    struct Case {
        const char* formula;
        int result;
    };
    const Case cases[] = {{"K1*X", 100}, {"K1/X", -1}, {"sqrt(-K1)", -1}, {"rdiv(K1,X)", 30}};
    for (const Case& c : cases) {
        CurveFitData fit;
        fit.names = {L"K1"};
        fit.parser.SetExpr(c.formula);
        fit.Setup(2, ys, 1, xs);
        EXPECT_EQ(CurveFitResidual(fit.par.data(), 2, fvec, fit), c.result) << c.formula;
    }
    // On success fvec holds y - f(x) with K1 = 1: 1 - 0 and 1 - 1.
    CurveFitData fit;
    fit.names = {L"K1"};
    fit.parser.SetExpr("K1*X");
    fit.Setup(2, ys, 1, xs);
    ASSERT_EQ(CurveFitResidual(fit.par.data(), 2, fvec, fit), 100);
    EXPECT_EQ(fvec[0], 1.0);
    EXPECT_EQ(fvec[1], 0.0);
}

TEST(CurveFit, TheMinimisersEndConditionsMapToTheStatus)
{
    // y = e^(0.5 x) fitted with K1*exp(K2*X) from K = 1: not reachable in one step.
    const double xs[] = {0, 1, 2, 3, 4};
    double ys[5];
    for (int i = 0; i < 5; ++i)
        ys[i] = std::exp(0.5 * xs[i]);
    auto prepared = [&](CurveFitData& fit) {
        fit.Reset();
        fit.names = {L"K1", L"K2"};
        fit.parser.SetExpr("K1*exp(K2*X)");
        fit.Setup(5, ys, 2, xs);
    };
    CurveFitData fit;
    prepared(fit);
    CurveFitRun run = RunCurveFit(fit);
    EXPECT_EQ(run.status, 100);
    EXPECT_GE(fit.control.info, 1);
    EXPECT_LE(fit.control.info, 4);
    EXPECT_NEAR(fit.par[0], 1.0, 1e-6);
    EXPECT_NEAR(fit.par[1], 0.5, 1e-6);
    EXPECT_LE(fit.control.nfev, 100 * 3);

    // A budget of 1 x (2 + 1) calls runs out: info 5, a status below 0.
    prepared(fit);
    fit.control.maxcall = 1;
    run = RunCurveFit(fit);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(fit.control.info, 5);
    EXPECT_FALSE(run.formulaError);

    // Invalid input: fewer points than parameters, a negative tolerance, no step bound.
    prepared(fit);
    fit.m = 1;
    run = RunCurveFit(fit);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(fit.control.info, 0);
    EXPECT_EQ(fit.control.nfev, 0);
    prepared(fit);
    fit.control.ftol = -1;
    EXPECT_EQ(RunCurveFit(fit).status, -1);
    EXPECT_EQ(fit.control.info, 0);
    prepared(fit);
    fit.control.stepbound = 0;
    EXPECT_EQ(RunCurveFit(fit).status, -1);
    EXPECT_EQ(fit.control.info, 0);
}

TEST(CurveFit, ParameterNamesAreReplacedAsWholeNames)
{
    struct Case {
        const wchar_t* formula;
        std::vector<std::wstring> names;
        std::vector<double> values;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"K1*X+K10", {L"K1", L"K10"}, {2, 3}, L"2.000000*X+3.000000"},
        {L"K10*X+K1", {L"K10", L"K1"}, {2, 3}, L"2.000000*X+3.000000"},
        {L"K1*X-K2", {L"K1", L"K2"}, {1.5, -3}, L"1.500000*X+3.000000"},
        {L"K1*X+K2", {L"K1", L"K2"}, {1, -0.25}, L"1.000000*X-0.250000"},
        {L"-K1+X", {L"K1"}, {-2}, L"+2.000000+X"},
        {L"K1*XK1+K1", {L"K1"}, {4}, L"4.000000*XK1+4.000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteParameters(c.formula, c.names, c.values), c.expected);
}

TEST(CurveFit, EqualOrdinatesGiveRSquaredOneWithItsNotice)
{
    const Points p{{0, 1, 2}, {4, 4, 4}};
    CurveFitData fit;
    const CurveFitResult result = FitCurve(fit, L"K1*X+K2", p.xs, p.ys);
    ASSERT_EQ(result.outcome, CurveFitOutcome::Fitted);
    EXPECT_NEAR(fit.par[0], 0.0, 1e-9);
    EXPECT_NEAR(fit.par[1], 4.0, 1e-9);
    int message = 0;
    ASSERT_EQ(fit.ComputeR2(&message), 1);
    EXPECT_EQ(message, 1309);
    EXPECT_EQ(fit.r2, 1.0);

    // No parameter values: nothing to measure.
    CurveFitData empty;
    EXPECT_EQ(empty.ComputeR2(&message), -1);
}

TEST(CurveFit, TheCurveHasOneHundredAndOneSamplesFromTheSmallestToTheLargestX)
{
    CurveFitData fit;
    const CurveSamples curve = SampleCurve(fit, L"2*X+1", {3, -1, 1});
    ASSERT_TRUE(curve.complete);
    ASSERT_EQ(curve.xs.size(), 101u);
    EXPECT_DOUBLE_EQ(curve.xs.front(), -1.0);
    EXPECT_NEAR(curve.xs.back(), 3.0, 1e-12);
    EXPECT_NEAR(curve.xs[50], 1.0, 1e-12);
    EXPECT_NEAR(curve.ys[50], 3.0, 1e-12);

    const CurveSamples single = SampleCurve(fit, L"X", {2, 2});
    ASSERT_EQ(single.xs.size(), 101u);
    for (double x : single.xs)
        EXPECT_EQ(x, 2.0);

    EXPECT_EQ(SampleCurve(fit, L"X*", {0, 1}).messageId, 1304);
    const CurveSamples overflow = SampleCurve(fit, L"1e39*X", {0, 1});
    EXPECT_FALSE(overflow.complete);
}

TEST(CurveFit, PointsComeFromTheFirstTwoRowsSkippingTwoBlanks)
{
    std::vector<double> xs, ys;
    CollectCurvePoints({L"0", L"  ", L"2", L"", L"1", L"3", L"5", L"7"}, 2, 4, xs, ys);
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 0}));
    EXPECT_EQ(ys, (std::vector<double>{1, 5, 7}));
    CollectCurvePoints({L"0", L"1"}, 1, 2, xs, ys);
    EXPECT_TRUE(xs.empty());
    EXPECT_TRUE(ys.empty());
}

TEST(CurveFit, TheOfferedFormulasDefaultToTheThreeStandardOnes)
{
    ConfigVars().Set(L"regressionFuncs", L"");
    EXPECT_EQ(RegressionFormulas(), (std::vector<std::wstring>{L"K1*X^2+K2*X+K3", L"K1*X^K2+K3", L"K1*X+K2"}));
    EXPECT_EQ(ConfigVars().Get(L"regressionFuncs", L""), L"(\"K1*X^2+K2*X+K3\",\"K1*X^K2+K3\",\"K1*X+K2\")");
    ConfigVars().Set(L"regressionFuncs", L"(\"K1*exp(K2*X)\")");
    EXPECT_EQ(RegressionFormulas(), (std::vector<std::wstring>{L"K1*exp(K2*X)"}));
    ConfigVars().Set(L"regressionFuncs", L"K1*X");
    EXPECT_TRUE(RegressionFormulas().empty());
}

TEST(CurveFit, ARunOutOfEvaluationsIsUsedWithItsNoticeOnlyWhenFinite)
{
    // y = e^(0.5 x): one call budget of (2 + 1) evaluations is not enough from K = 1.
    const Points p{{0, 1, 2, 3, 4}, {1, std::exp(0.5), std::exp(1.0), std::exp(1.5), std::exp(2.0)}};
    CurveFitData fit;
    CurveFitResult result = FitCurve(fit, L"K1*exp(K2*X)", p.xs, p.ys, 1);
    EXPECT_EQ(fit.control.info, 5);
    EXPECT_EQ(result.outcome, CurveFitOutcome::FittedAtLimit);
    EXPECT_EQ(result.messageId, 1302);
    EXPECT_FALSE(result.fittedFormula.empty());

    // With the editor's budget the same fit converges.
    result = FitCurve(fit, L"K1*exp(K2*X)", p.xs, p.ys);
    EXPECT_EQ(result.outcome, CurveFitOutcome::Fitted);
    EXPECT_NEAR(fit.par[1], 0.5, 1e-6);
}
