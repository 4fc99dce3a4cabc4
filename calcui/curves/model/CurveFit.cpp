#include "calcui/curves/model/CurveFit.h"

#include "core/FilterSql.h"
#include "core/ListText.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/Vars.h"
#include "core/texts/AllYValuesAre.h"
#include "core/texts/EvaluationLimitWasReached.h"
#include "core/texts/FitFailed.h"
#include "core/texts/FormulaCannotBeEvaluatedFor.h"
#include "core/texts/FormulaCannotBeEvaluatedTo.h"
#include "core/texts/FormulaHasNoParameter.h"
#include "core/texts/FormulaHoldsNameThat.h"
#include "core/texts/FormulaIsNotValid.h"
#include "core/texts/TooFewPointsFor.h"

#include <cminpack.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace
{

std::string narrow(const std::wstring& text)
{
    return FormulaParser::ToParserText(text);
}

// "%f" whatever the process locale.
std::wstring fixed6(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return L"nan";
    return std::wstring(buffer, result.ptr);
}

bool isNameChar(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

struct LmdifContext {
    CurveFitData* data = nullptr;
    CurveFitRun* run = nullptr;
    int calls = 0;
};

int lmdifResidual(void* p, int m, int /*n*/, const double* x, double* fvec, int /*iflag*/)
{
    LmdifContext& context = *static_cast<LmdifContext*>(p);
    ++context.calls;
    const int result = CurveFitResidual(x, m, fvec, *context.data);
    if (result >= 100)
        return 0;
    context.run->status = result;
    if (result == -1)
        context.run->nonFinite = true;
    else
        context.run->formulaError = true;
    return -1;
}

} // namespace

void CurveFitData::Reset()
{
    par.clear();
    m = 0;
    parser.ClearConst();
    names.clear();
    n = 0;
}

void CurveFitData::Setup(int points, const double* ys, int parameters, const double* xs)
{
    control.ftol = control.xtol = control.gtol = control.epsilon = kTolerance;
    control.stepbound = 100.0;
    control.maxcall = 100;
    control.fnorm = 0;
    control.nfev = 0;
    control.info = 0;
    par.assign(static_cast<size_t>(std::max(parameters, 0)), 1.0);
    x = xs;
    y = ys;
    m = points;
    n = parameters;
}

int CurveFitData::ComputeR2(int* messageId)
{
    if (messageId)
        *messageId = 0;
    if (par.empty())
        return -1;
    double mean = 0;
    for (int i = 0; i < m; ++i)
        mean += y[i];
    if (m > 0)
        mean /= m;
    double ssRes = 0;
    double ssTot = 0;
    try {
        for (int i = 0; i < m; ++i) {
            parser.DefineConst("X", x[i]);
            const double f = parser.Eval();
            ssRes += (y[i] - f) * (y[i] - f);
            ssTot += (y[i] - mean) * (y[i] - mean);
        }
    } catch (...) {
        if (messageId)
            *messageId = txt::FormulaCannotBeEvaluatedFor;
        return -1;
    }
    if (std::fabs(ssTot) > DBL_MIN) {
        r2 = 1.0 - ssRes / ssTot;
    } else {
        if (messageId)
            *messageId = txt::AllYValuesAre;
        r2 = 1.0;
    }
    return 1;
}

int CurveFitResidual(const double* par, int m, double* fvec, CurveFitData& data)
{
    try {
        for (int i = 0; i < data.n; ++i)
            data.parser.DefineConst(narrow(data.names[i]), par[i]);
        for (int j = 0; j < m; ++j) {
            data.parser.DefineConst("X", data.x[j]);
            const double v = data.parser.Eval();
            if (!std::isfinite(v) || v >= DBL_MAX || v <= -DBL_MAX)
                return -1;
            fvec[j] = data.y[j] - v;
        }
    } catch (const mu::ParserError& error) {
        // Codes of formula errors are small; one that is not would read as success.
        const int code = static_cast<int>(error.GetCode());
        return code >= 0 && code < 100 ? code : -1;
    } catch (...) {
        return -1;
    }
    return 100;
}

CurveFitRun RunCurveFit(CurveFitData& data)
{
    CurveFitRun run;
    run.status = 100;
    CurveFitControl& c = data.control;
    c.nfev = 0;
    c.fnorm = 0;
    const int m = data.m;
    const int n = data.n;
    if (n < 1 || m < n || c.ftol < 0 || c.xtol < 0 || c.gtol < 0 || c.maxcall < 1 || c.stepbound <= 0 ||
        static_cast<int>(data.par.size()) != n) {
        c.info = 0;
        run.status = -1;
        return run;
    }
    std::vector<double> fvec(m), diag(n), fjac(static_cast<size_t>(m) * n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    LmdifContext context{&data, &run, 0};
    int nfev = 0;
    int info = lmdif(lmdifResidual, &context, m, n, data.par.data(), fvec.data(), c.ftol, c.xtol, c.gtol,
                     c.maxcall * (n + 1), c.epsilon, diag.data(), 1, c.stepbound, 0, &nfev, fjac.data(), m, ipvt.data(),
                     qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    c.nfev = context.calls;
    if (run.formulaError || run.nonFinite) {
        c.info = 10;
        c.fnorm = NAN;
        return run;
    }
    c.info = info < 0 ? 10 : info;
    // The residual at the values left in par (lmdif leaves fvec there).
    c.fnorm = enorm(m, fvec.data());
    run.status = (info >= 1 && info <= 4) ? 100 : -1;
    return run;
}

std::wstring SubstituteParameters(const std::wstring& formula, const std::vector<std::wstring>& names,
                                  const std::vector<double>& values)
{
    std::wstring text = formula;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const std::wstring& name = names[i];
        if (name.empty())
            continue;
        const std::wstring value = fixed6(values[i]);
        std::wstring out;
        size_t at = 0;
        while (true) {
            const size_t found = text.find(name, at);
            if (found == std::wstring::npos) {
                out += text.substr(at);
                break;
            }
            const bool startsToken = found == 0 || !isNameChar(text[found - 1]);
            const size_t after = found + name.size();
            const bool endsToken = after >= text.size() || !isNameChar(text[after]);
            out += text.substr(at, found - at);
            out += (startsToken && endsToken) ? value : name;
            at = after;
        }
        text = out;
    }
    ReplaceAll(text, L"++", L"+");
    ReplaceAll(text, L"+-", L"-");
    ReplaceAll(text, L"-+", L"-");
    ReplaceAll(text, L"--", L"+");
    return text;
}

CurveFitResult FitCurve(CurveFitData& fit, const std::wstring& formula, const std::vector<double>& xs,
                        const std::vector<double>& ys, int maxcall)
{
    CurveFitResult result;
    auto fail = [&](CurveFitOutcome outcome, int messageId) {
        result.outcome = outcome;
        result.messageId = messageId;
        result.fittedFormula.clear();
        return result;
    };
    fit.Reset();
    // The formula parser refuses some texts as they are set (one of 20,000 characters or more).
    try {
        fit.parser.SetFormula(formula);
    } catch (const mu::ParserError&) {
        return fail(CurveFitOutcome::FormulaError, txt::FitFailed);
    }

    // Parameter scan: every name the parser does not know and that begins with K is a parameter.
    int found = 0;
    for (size_t i = 0; i < formula.size(); ++i) {
        try {
            fit.parser.Eval();
            break;
        } catch (const mu::ParserError& error) {
            const std::wstring token = FormulaParser::FromParserText(error.GetToken());
            if (error.GetCode() == mu::ecUNASSIGNABLE_TOKEN && !token.empty() && token[0] == L'K') {
                fit.names.push_back(token);
                fit.parser.DefineConst(error.GetToken(), 1.0);
                ++found;
            } else if (error.GetCode() == mu::ecUNASSIGNABLE_TOKEN && token == L"X") {
                fit.parser.DefineConst("X", 1.0);
            } else {
                return fail(CurveFitOutcome::BadName, txt::FormulaHoldsNameThat);
            }
        } catch (...) {
            break;
        }
    }
    if (found == 0)
        return fail(CurveFitOutcome::NoParameter, txt::FormulaHasNoParameter);
    if (static_cast<int>(xs.size()) < found)
        return fail(CurveFitOutcome::TooFewPoints, txt::TooFewPointsFor);

    fit.Setup(static_cast<int>(xs.size()), ys.data(), found, xs.data());
    fit.control.maxcall = maxcall;
    const CurveFitRun run = RunCurveFit(fit);
    if (run.formulaError)
        return fail(CurveFitOutcome::FormulaError,
                    run.status >= 1 && run.status <= 17 ? txt::FormulaIsNotValid : txt::FitFailed);
    if (run.nonFinite || !std::isfinite(fit.control.fnorm))
        return fail(CurveFitOutcome::Failed, txt::FitFailed);
    for (double value : fit.par)
        if (!std::isfinite(value))
            return fail(CurveFitOutcome::Failed, txt::FitFailed);
    if (run.status != 100) {
        if (fit.control.info != 5)
            return fail(CurveFitOutcome::Failed, txt::FitFailed);
        result.outcome = CurveFitOutcome::FittedAtLimit;
        result.messageId = txt::EvaluationLimitWasReached;
    } else {
        result.outcome = CurveFitOutcome::Fitted;
        result.messageId = 0;
    }
    result.fittedFormula = SubstituteParameters(formula, fit.names, fit.par);
    return result;
}

CurveSamples SampleCurve(CurveFitData& fit, const std::wstring& expression, const std::vector<double>& xs)
{
    CurveSamples samples;
    if (xs.empty())
        return samples;
    const auto [low, high] = std::minmax_element(xs.begin(), xs.end());
    const double smallest = *low;
    const double step = std::fabs(*high - smallest) / 100.0;
    constexpr double kFloatMax = 3.4028234663852886e+38;
    try {
        fit.parser.SetFormula(expression);
        double x = smallest;
        for (int i = 0; i <= 100; ++i) {
            fit.parser.DefineConst("X", x);
            const double value = fit.parser.Eval();
            if (value >= kFloatMax || value <= -kFloatMax)
                return samples;
            samples.xs.push_back(x);
            samples.ys.push_back(value);
            x += step;
        }
    } catch (const mu::ParserError&) {
        samples.messageId = txt::FormulaCannotBeEvaluatedTo;
        samples.xs.clear();
        samples.ys.clear();
        return samples;
    } catch (...) {
        samples.xs.clear();
        samples.ys.clear();
        return samples;
    }
    samples.complete = true;
    return samples;
}

void CollectCurvePoints(const std::vector<std::wstring>& cells, int rows, int columns, std::vector<double>& xs,
                        std::vector<double>& ys)
{
    xs.clear();
    ys.clear();
    if (rows < 2 || columns < 1 || cells.size() < static_cast<size_t>(2 * columns))
        return;
    for (int j = 0; j < columns; ++j) {
        const std::wstring& xText = cells[j];
        const std::wstring& yText = cells[columns + j];
        if (xText == L"  " || yText == L"  ")
            continue;
        xs.push_back(ReadLeadingDouble(xText));
        ys.push_back(ReadLeadingDouble(yText));
    }
}

std::vector<std::wstring> RegressionFormulas()
{
    std::wstring list = ConfigVars().Get(L"regressionFuncs", L"");
    if (list.empty()) {
        list = L"(\"K1*X^2+K2*X+K3\",\"K1*X^K2+K3\",\"K1*X+K2\")";
        ConfigVars().Set(L"regressionFuncs", list);
    }
    std::vector<std::wstring> formulas;
    if (SplitAtSeparators(list, {L"(\"", L"\",\"", L"\")"}, formulas, false) == 0)
        formulas.clear();
    return formulas;
}
