#include "solver/inputs/ResultLog.h"

#include "core/TextConv.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace dravix
{

namespace
{

// The label is written as it stands but for its "%%", which is one "%" (the label was a format).
// The row goes to the log as its bytes, made here: the labels are single-byte text without line
// breaks, and the number is ASCII.
void logRow(const wchar_t* label, float value, int decimals)
{
    if (!IsLibraryLogOpen())
        return;
    char bytes[160];
    size_t n = 0;
    bool plain = true;
    for (const wchar_t* c = label; *c && plain; ++c) {
        plain = n < 64 && *c != L'\n' && (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF));
        bytes[n++] = static_cast<char>(static_cast<unsigned char>(*c));
        if (c[0] == L'%' && c[1] == L'%')
            ++c;
    }
    if (plain) {
        const auto [end, ec] = std::to_chars(bytes + n, bytes + sizeof bytes, static_cast<double>(value),
                                             std::chars_format::fixed, decimals < 0 ? 6 : decimals);
        if (ec == std::errc()) {
            LogBytes(std::string_view(bytes, static_cast<size_t>(end - bytes)));
            return;
        }
    }
    std::wstring line;
    line.reserve(48);
    for (const wchar_t* c = label; *c; ++c) {
        line += *c;
        if (c[0] == L'%' && c[1] == L'%')
            ++c;
    }
    AppendDoubleF(line, static_cast<double>(value), decimals);
    LogText(line);
}

void logHeading(const wchar_t* title, int floor)
{
    std::wstring line = title;
    AppendInt(line, floor);
    LogText(line + L" ------------------------------");
}

void logHeading(const wchar_t* title, int floor, int generator, const wchar_t* dashes)
{
    std::wstring line = title;
    AppendInt(line, floor);
    line += L" - Generatore:";
    AppendInt(line, generator);
    LogText(line + L" " + dashes);
}

} // namespace

void LogDuctRecord(const DuctRecord& r)
{
    const float h2o = r.fv[2];
    // Dry flue gas: the CO2 share of the gas without its water vapour.
    const float dryCo2 = r.fv[0] / (1.0f - h2o) * 100.0f;
    logRow(L"\t\tPortata massica  [kg/h] : ", r.m * 3600.0f, 2);
    logRow(L"\t\tVeloci\u00E0 media    [m/s]  : ", r.meanVelocity, 2);
    logRow(L"\t\tPressione Pri    [Pa]   : ", r.pressure, 2);
    logRow(L"\t\tTemp. fumi media [\u00B0C]   : ", r.meanTemperature - 273.15f, 2);
    logRow(L"\t\tMassa volumica   [kg/m3]: ", r.density, 2);
    logRow(L"\t\tCap.Term.M. fumi [J/kgK]: ", r.specificHeat, 2);
    logRow(L"\t\tConduttivit\u00E0 Ter.[W/mK] : ", r.thermalConductivity, 2);
    logRow(L"\t\tViscosit\u00E0 din.   [Pa*s] : ", r.dynamicViscosity, 6);
    logRow(L"\t\tNum. di Reynolds []     : ", r.reynolds, 2);
    logRow(L"\t\tNum. di Nusselt  []     : ", r.nusselt, 2);
    logRow(L"\t\tFattore attrito  []     : ", r.frictionFactor, 3);
    logRow(L"\t\tFatt.Attr.T.Lis. []     : ", r.smoothFrictionFactor, 3);
    logRow(L"\t\tCoeff.Lim.Int.   [W/m2K]: ", r.alphaInner, 2);
    logRow(L"\t\tCoeff.G.Sc.Term. [W/m2K]: ", r.transmission, 2);
    logRow(L"\t\tVariaz.P.x.Perd. [Pa]   : ", r.lossPressureChange, 2);
    logRow(L"\t\tPressione Statica[Pa]   : ", r.staticPressure, 2);
    logRow(L"\t\tCO2 Fumi secchi  [%%]    : ", dryCo2, 2);
    logRow(L"\t\tCO2              [%%]    : ", r.fv[0] * 100.0f, 2);
    logRow(L"\t\tO2               [%%]    : ", r.fv[1] * 100.0f, 2);
    logRow(L"\t\tH2O              [%%]    : ", h2o * 100.0f, 2);
    logRow(L"\t\tN2               [%%]    : ", r.fv[3] * 100.0f, 2);
    logRow(L"\t\tTemp.Max Pare.Ext[\u00B0C]   : ", r.outerWallTemperature - 273.15f, 2);
    logRow(L"\t\tCoeff.Perdita.Loc[]     : ", r.localLossSum, 3);
    logRow(L"\t\tCoeff.Perd.Coll  []     : ", r.collectorLossCoefficient, 3);
    logRow(L"\t\tCoeff.Perd.Racc  []     : ", r.junctionLossCoefficient, 3);
    logRow(L"\t\tTipo di Raccordo []     : ", static_cast<float>(r.junctionClass), 0);
}

void LogResult(const CalcState& state, int caseIndex)
{
    LogLine(L"\tINFO - ExecuteSolver, LogResult CASO N. {} ------------------------------",
            FormatInt(caseIndex + 1).c_str());
    if (state.floorCount < 1)
        return;
    const int floors = std::min(state.floorCount, kMaxFloors);
    for (int f = 1; f <= floors; ++f) {
        logHeading(L"\t\tCondotto Fumi Piano:", f);
        LogDuctRecord(state.CondottoFumi[f]);
        logHeading(L"\t\tCondotto Fumi Secondario Piano:", f);
        LogDuctRecord(state.CondottoFumiSec[f]);
        const int generators = std::clamp(state.generatorCount[f], 0, kMaxGenerators);
        for (int g = 1; g <= generators; ++g) {
            logHeading(L"\t\tCanale Fumo Piano:", f, g, L"------------------------------");
            LogDuctRecord(state.CanaleFumo[f][g]);
            logHeading(L"\t\tCanale Aria Piano:", f, g, L"------------------------------");
            LogDuctRecord(state.CanaleAria[f][g]);
            logHeading(L"\t\tCollettore Fumo Piano:", f, g, L"--------------------------");
            LogDuctRecord(state.CollettoreFumo[f][g]);
        }
    }
}

} // namespace dravix
