// Pressure drop of a solar circuit: pipes, then the components with a drop curve or formula.

#include "solar/CircuitPressureDrop.h"

#include "core/Formula.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/maths/Hydraulics.h"
#include "document/project/SolarDoc.h"
#include "document/project/SubProjectKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// pi/4 as the single-precision constant the plant data were sized with.
constexpr double kQuarterPi = 0.7853981852531433;
constexpr float kFrictionTolerance = 0.0001f;

struct Entry {
    int id = 0;
    Vars* vars = nullptr;
};

void addError(CircuitDropReport* report, const std::wstring& text)
{
    if (report)
        report->errors.push_back(text);
}

std::wstring label(const Entry& e)
{
    return CircuitObjectLabel(e.id, e.vars->Get(keys::kName, L""));
}

// The curve text of an entry: PRESSURE_DROP, or the first row of S_PD when S_PD is set and reads
// as a list.
std::wstring curveText(Vars& v)
{
    const std::wstring pd = v.Get(keys::kPressureDrop, L"");
    const std::wstring spd = v.Get(keys::kSPd, L"");
    if (pd.empty() && spd.empty())
        return std::wstring();
    std::wstring text = pd;
    if (!spd.empty()) {
        StringArray rows;
        SplitList(L"(" + spd, L";", false, rows);
        if (rows.size() >= 2)
            text = rows.front() + L")";
        else if (rows.size() == 1)
            text = rows.front();
    }
    return text;
}

// The drop of a formula of the flow X; false (logged) when the parser rejects or fails on it.
bool formulaDrop(const std::wstring& formula, float Q, float& dp)
{
    try {
        FormulaParser parser;
        parser.DefineConst("X", static_cast<double>(Q));
        parser.SetFormula(formula);
        dp = static_cast<float>(parser.Eval());
        return true;
    } catch (const mu::ParserError& e) {
        WriteLogText(L"ERROR - CalcDpQCirc(\"X\") : " + FormulaParser::FromParserText(e.GetMsg()));
    } catch (...) {
        WriteLogText(L"ERROR - CalcDpQCirc(\"X\") ");
    }
    return false;
}

} // namespace

std::wstring CircuitObjectLabel(int id, const std::wstring& name)
{
    const std::wstring shown = Trim(name);
    return (shown.empty() ? std::wstring(L"object") : shown + L" (object") + L" " + FormatInt(id) +
           (shown.empty() ? L"" : L")");
}

int CalcDpQCirc(SolarDoc& sub, int caseIndex, const std::wstring& circuitIds, const std::wstring& parallelIds,
                CircuitDropReport* report)
{
    CaseMap& map = sub.resultMaps.at(caseIndex);
    // First pass: the circuit's objects, its pipes and its curves.
    const int fluidId = GetVarInt(sub.projectVars, keys::kLiquid1, 0);
    Vars* fluid = map.Find(fluidId);
    Vars* project = map.Find(0);
    std::vector<int> ids, parallel;
    if (!ParseIntList(circuitIds, ids)) {
        addError(report, L"the circuit list \"" + circuitIds + L"\" cannot be read");
        return 0;
    }
    ParseIntList(parallelIds, parallel);

    Entry unit, collector;
    std::vector<Entry> pipes, curves;
    for (int id : ids) {
        Vars* v = map.Find(id);
        if (!v)
            continue;
        const Entry e{id, v};
        const std::wstring group = v->Get(keys::kGroup, L"");
        if (group == L"CIRCUNIT")
            unit = e;
        else if (group == L"SOLARCOLL")
            collector = e;
        else if (group == L"FLEX")
            pipes.push_back(e);
        const std::wstring text = curveText(*v);
        std::vector<float> points;
        if (!text.empty())
            ParseFloatList(text, points);
        if (!points.empty()) {
            curves.push_back(e);
            v->Set(L"CALC_strDeltaP", text);
        } else if (group != L"CIRCUNIT" && group != L"FLEX") {
            addError(report, L"the component " + label(e) + L" has no pressure-drop curve (PRESSURE_DROP or S_PD)");
        }
    }
    if (pipes.empty())
        addError(report, L"the circuit " + circuitIds + L" has no pipe");
    const wchar_t* missing = !collector.vars          ? L"collector"
                             : !unit.vars             ? L"circulation unit"
                             : fluidId == 0 || !fluid ? L"fluid (project variable liquid1)"
                             : !project               ? L"case result"
                                                      : nullptr;
    if (missing) {
        addError(report, L"the circuit " + circuitIds + L" has no " + missing + L": its pressure drop is not computed");
        return 0;
    }
    const float M = project->GetFloat(keys::kMArrY, 0);
    if (!(M > 0)) {
        addError(report, L"the case has no collector-loop flow (mArrY): the pressure drop of the circuit " +
                             circuitIds + L" is not computed");
        return 0;
    }
    float rho = fluid->GetFloat(keys::kDensityCalc, 0);
    float mu = fluid->GetFloat(keys::kViscosityCalc, 0);
    if (!(rho > 0))
        rho = 1000;
    if (!(mu > 0))
        mu = 0.001f;

    // Second pass: pipes by Darcy-Weisbach.
    for (const Entry& p : pipes) {
        Vars& v = *p.vars;
        const float D = v.GetFloat(keys::kIntDiameter, 0);
        if (!(D > 0)) {
            addError(report, L"the pipe " + label(p) + L" has no inner diameter (INT_DIAMETER)");
            continue;
        }
        const float e = v.GetFloat(keys::kRug, 0), L = v.GetFloat(keys::kLenght, 0);
        const float nElbow = v.GetFloat(L"NELBOW", 0), kElbow = v.GetFloat(L"KELBOW", 0);
        const float A = static_cast<float>(D * D * kQuarterPi);
        const float volume = L * A;
        const float vel = M / A / rho;
        const float K = kElbow * nElbow;
        v.SetFloat(L"areaInt", A);
        v.SetFloat(keys::kVolumeInt, volume);
        v.SetFloat(keys::kVelocityDiam, vel);
        v.SetFloat(L"totalCoeff", K);
        const float Re = D * rho * vel / mu;
        v.SetFloat(L"reynolds", Re);
        float f = 0;
        CalcFrictionFactor(f, Re, e, D, kFrictionTolerance);
        v.SetFloat(L"fAttr", f);
        const float dp = (f * L / D + K) * (rho * 0.5f) * vel * vel;
        v.SetFloat(keys::kDPArrPipe, dp);
        v.SetFloat(keys::kMArr, M);
    }

    // Third pass: components from their formula or curve.
    for (const Entry& c : curves) {
        Vars& v = *c.vars;
        const std::wstring text = v.Get(L"CALC_strDeltaP", L"");
        const std::wstring group = v.Get(keys::kGroup, L"");
        const int id = GetVarInt(v, keys::kObjectID, 0);
        if (text.empty() || id <= 0)
            continue;
        std::vector<float> p;
        if (!ParseFloatList(text, p)) {
            addError(report, L"the pressure-drop curve " + text + L" of " + label(c) + L" cannot be read");
            return 0;
        }
        const size_t n = p.size();
        if (n < 4 || n % 2 != 0) {
            addError(report, L"the pressure-drop curve " + text + L" of " + label(c) +
                                 L" does not hold two or more (flow, drop) pairs");
            continue;
        }
        const bool isCollector = group == L"SOLARCOLL";
        const bool isParallel = isCollector && v.Get(L"TIP_FLOW", L"") == L"PARALLEL";
        float Q = M, N = 1, alpha = -1;
        if (isCollector) {
            N = v.GetFloat(keys::kMaxPanel, 0);
            Q = v.GetFloat(keys::kFlowrateM2, 0) * v.GetFloat(keys::kAreaAbsor, 0) * N;
            alpha = v.GetFloat(L"ALFA_DP_CALC", -1);
        }
        const bool corrected = isParallel && alpha >= 0;
        bool shared = false;
        if (std::find(parallel.begin(), parallel.end(), id) != parallel.end()) {
            Q /= static_cast<float>(parallel.size());
            shared = true;
        }
        float corr = 0;
        if (corrected) {
            if (!(N > 0)) {
                addError(report, L"the parallel collector field " + label(c) +
                                     L" has no panel count (maxPanel): its pressure drop is not computed");
                continue;
            }
            Q /= N;
            float S = 0;
            const int whole = static_cast<int>(N);
            for (int k = 1; k <= whole; ++k)
                S += static_cast<float>(k * k);
            corr = (N * N + S - 2) * alpha + 1;
            v.SetFloat(L"fCorrPar", corr);
        }
        float dp = 0;
        const std::wstring formula = v.Get(L"REGRESSION_S_PD", L"");
        if (formula.empty() || !formulaDrop(formula, Q, dp)) {
            const float lastFlow = p[n - 2];
            if (lastFlow == 0) {
                addError(report, L"the pressure-drop curve " + text + L" of " + label(c) +
                                     L" ends with a flow of 0: its drop cannot be scaled");
                continue;
            }
            dp = Q * Q * p[n - 1] / (lastFlow * lastFlow);
        }
        if (isCollector && !isParallel)
            dp *= N;
        if (corrected)
            dp *= corr;
        v.SetFloat(keys::kDPArrCirc, dp);
        v.SetFloat(keys::kMArr, shared ? Q : M);
    }
    return 1;
}
