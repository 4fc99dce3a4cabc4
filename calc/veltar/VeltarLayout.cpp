// The automatic hole-band layout: three bands, each aimed at one third of the room width at the
// reference height, with the hole diameter that brings the jet down to the comfort velocity there
// and one longitudinal pitch that lets the holes discharge the supply flow.

#include "calc/veltar/VeltarSolver.h"
#include "core/ItemKeys.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"

#include <cmath>
#include <fmt/xchar.h>
#include <vector>

namespace
{

// value cut down to a whole multiple of step.
float floorTo(float value, float step)
{
    return std::floor(value / step) * step;
}

void writeFixed(Vars& vars, const std::wstring& name, int decimals, float value)
{
    VeltarSetVar(vars, name, fmt::format(L"{:.{}f}", static_cast<double>(value), PrintfPrecision(decimals)));
}

} // namespace

int CSolverVeltar::SetPipeFasceAuto()
{
    if (!m_room || !m_unit || !m_ductVars) {
        fail(L"SetPipeFasceAuto : missing room, unit or duct set");
        return 0;
    }
    Vars& room = *m_room;
    Vars& duct = *m_ductVars;
    WriteLog(L"START - SetPipeFasceAuto");
    VeltarSetVar(duct, keys::kNFasce, L"3");
    auto refuse = [&](const std::wstring& logLine, const std::wstring& why) {
        WriteLogText(logLine);
        VeltarSetVar(duct, keys::kNFasce, L"0");
        m_error = why;
        return 0;
    };

    bool heating = false;
    bool cooling = false;
    veltar::CalculationKinds(room.Get(keys::kTipoCalcolo, L""), heating, cooling);

    const float D = duct.GetFloat(keys::kIntDiameter, 0.0f);
    const bool semicircular = duct.Get(keys::kShapeInt, L"") == L"SEMICIRC";
    const float W = duct.GetFloat(keys::kLAmbiente, 0.0f);
    const float xc = W - duct.GetFloat(keys::kPosOA, 0.0f);
    const float yc = duct.GetFloat(keys::kPosOB, 0.0f);
    const float C = D * 3.1415927f;

    float yl = -1.0f;
    std::wstring key = L"RISC";
    if (heating)
        yl = room.GetFloat(L"H_REF_RISC", 0.0f);
    if (cooling) {
        const float coolingHeight = room.GetFloat(L"H_REF_RAFF", 0.0f);
        if (coolingHeight > yl) {
            yl = coolingHeight;
            key = L"RAFF";
        }
    }

    const float vf = duct.GetFloat(L"vel_Max_fori", 0.0f) * room.GetFloat(keys::kKVelFMax, 0.95f);
    float vref = room.GetFloat(L"VEL_COMFORT_" + key, 0.0f) * 0.75f;
    if (!(vref > 0.0f))
        vref = 0.001f;
    const float K = room.GetFloat(keys::kVelocityCoeff, 7.246f) * 1.5f;
    const float L = duct.GetFloat(keys::kLCanale, 0.0f);
    duct.GetFloat(keys::kLMicroforato, 0.0f);
    const float Q = m_unit->GetFloat(keys::kQInPrefix + key, 0.0f) -
                    (m_unit2 ? m_unit2->GetFloat(keys::kQInPrefix + key, 0.0f) : 0.0f);
    const float rtt = room.GetFloat(keys::kRappTtDi, 4.0f);
    const float rtl = room.GetFloat(keys::kRappTlTt, 2.0f);

    WriteLog(L"\tdiamPipe : {:g}", static_cast<double>(D));
    WriteLog(L"\tposXc\t : {:g}", static_cast<double>(xc));
    WriteLog(L"\tposYc    : {:g}", static_cast<double>(yc));
    WriteLog(L"\tposYl    : {:g}", static_cast<double>(yl));
    WriteLog(L"\tdimLA    : {:g}", static_cast<double>(W));
    WriteLog(L"\tvelFmax  : {:g}", static_cast<double>(vf));
    WriteLog(L"\tvelHref  : {:g}", static_cast<double>(vref));
    WriteLog(L"\tvelCoeff : {:g}", static_cast<double>(K));
    WriteLog(L"\tlCanale  : {:g}", static_cast<double>(L));
    WriteLog(L"\tlQtot    : {:g}", static_cast<double>(Q));

    // Every test must pass: one impossible value is enough to make the layout meaningless.
    struct Check {
        bool ok;
        fmt::wformat_string<double> text; // checked when it compiles
        float value;
    };
    const Check checks[] = {
        {D > 0.0f, L"INT_DIAMETER = {:g} m; accepted > 0", D},
        {yc >= D, L"posOB = {:g} m; accepted >= INT_DIAMETER", yc},
        {xc >= 0.0f, L"L_ambiente - posOA = {:g} m; accepted >= 0", xc},
        {W > 0.0f, L"L_ambiente = {:g} m; accepted > 0", W},
        {yl >= 0.0f,
         L"H_REF of the calculation type = {:g} m; accepted >= 0 (tipo_calcolo must name heating or cooling)", yl},
        {vf > 0.0f, L"vel_Max_fori x K_VEL_F_MAX = {:g} m/s; accepted > 0", vf},
        {K > 0.0f, L"VELOCITY_COEFF x 1.5 = {:g}; accepted > 0", K},
        {L > 0.0f, L"L_canale = {:g} m; accepted > 0", L},
        {Q > 0.0f, L"supply flow Q_IN minus the second unit's = {:g} m3/s; accepted > 0", Q},
    };
    for (const Check& c : checks)
        if (!(c.ok))
            return refuse(L"FINISH - ERROR diam, posYc, posXc, dimLA, posYl, velFmax, velCoeff",
                          L"automatic hole-band layout: " + fmt::format(c.text, static_cast<double>(c.value)));

    const float w = W / 3.0f;
    WriteLog(L"\tdimLAj   : {:g}", static_cast<double>(w));

    float a[3] = {0, 0, 0};
    float d[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};
    int n[3] = {1, 1, 1};
    int m[3] = {1, 1, 1};
    float arcs[3] = {0, 0, 0};
    std::vector<int> order;
    for (int j = 0; j < 3; ++j) {
        WriteLog(L"\tFascia-{}", j + 1);
        const float xj = static_cast<float>(j + 1) * w - 0.5f * w;
        const float x1 = static_cast<float>(j + 1) * w - w;
        const float x2 = static_cast<float>(j + 1) * w;
        const float h = yc - yl;
        const float s = std::sqrt((xc - xj) * (xc - xj) + h * h);
        const float f = s - 0.5f * D;
        if (!(s > 0.0f))
            continue;
        a[j] = std::atan2(xj - xc, h) * 57.29578f;
        const float a1 = std::atan2(x1 - xc, h) * 57.29578f;
        const float a2 = std::atan2(x2 - xc, h) * 57.29578f;
        n[j] = 1;
        arcs[j] = std::fabs(a1 - a2) * C / 360.0f;
        if (semicircular && !(a1 > -90.0f && a1 < 90.0f && a2 > -90.0f && a2 < 90.0f))
            continue;
        auto at = order.begin();
        while (at != order.end() && !(arcs[*at] < arcs[j]))
            ++at;
        order.insert(at, j);
        d[j] = floorTo(f * vref / (K * vf * 1.7724539f * 0.5f), 0.001f);
        if (!(d[j] > 0.0f))
            d[j] = 0.001f;
        m[j] = static_cast<int>(std::floor(arcs[j] / (d[j] * rtt)));
        if (m[j] < 1)
            m[j] = 1;
        WriteLog(L"\t\tposXPcj  : {:g}", static_cast<double>(xj));
        WriteLog(L"\t\tposX1Pcj : {:g}", static_cast<double>(x1));
        WriteLog(L"\t\tposX2Pcj : {:g}", static_cast<double>(x2));
        WriteLog(L"\t\tdimLPcj  : {:g}", static_cast<double>(s));
        WriteLog(L"\t\tdimLPfj  : {:g}", static_cast<double>(f));
        WriteLog(L"\t\tangAPcj  : {:g}", static_cast<double>(a[j]));
        WriteLog(L"\t\tangA1Pcj : {:g}", static_cast<double>(a1));
        WriteLog(L"\t\tangA2Pcj : {:g}", static_cast<double>(a2));
        WriteLog(L"\t\tdimDfij  : {:g}", static_cast<double>(d[j]));
        WriteLog(L"\t\tdimArco  : {:g}", static_cast<double>(arcs[j]));
        WriteLog(L"\t\tnMaxFile : {}", m[j]);
    }
    if (order.size() != 3)
        return refuse(fmt::format(L"FINISH - ERROR orderArco.GetCount() != {}", 3),
                      L"automatic hole-band layout: fewer than three bands reach the room from the duct");

    WriteLogText(fmt::format(L"\tOrderArco  : {} {} {} ", order[0], order[1], order[2]));
    WriteLogText(L"");
    WriteLogText(L"\tTrova n\u00b0fascie, tLong e tTras");

    float pitch = 0.0f;
    for (int iteration = 1; iteration <= 300; ++iteration) {
        float ring = 0.0f;
        for (int j = 0; j < 3; ++j) {
            ring += vf * 0.7853982f * d[j] * d[j] * static_cast<float>(n[j]);
            t[j] = d[j] * rtt;
        }
        if (ring == 0.0f)
            return refuse(L"FINISH - ERROR Qspecifica == 0.0f", L"automatic hole-band layout: no flow through a ring");
        pitch = floorTo(ring / Q * L, 0.005f);
        float rowsSum = 0.0f;
        float weighted = 0.0f;
        for (int j = 0; j < 3; ++j) {
            rowsSum += static_cast<float>(n[j]);
            weighted += static_cast<float>(n[j]) * t[j];
        }
        const float tm = weighted / rowsSum;
        WriteLog(L"\t\ttIteraz : {}", iteration);
        WriteLog(L"\t\t\ttLong    : {:g}", static_cast<double>(pitch));
        WriteLog(L"\t\t\ttTrasMed : {:g}", static_cast<double>(tm));
        if (pitch >= tm * rtl)
            break;
        const int k0 = order[0];
        int chosen = -1;
        for (size_t o = 1; o < order.size() && chosen < 0; ++o) {
            const int k = order[o];
            if (n[k] < m[k] && n[k] < n[k0])
                chosen = k;
        }
        if (chosen < 0 && n[k0] < m[k0])
            chosen = k0;
        if (chosen < 0)
            break;
        ++n[chosen];
    }
    // A pitch cut down to 0 would put every ring of holes at one place.
    if (!(pitch > 0.0f))
        return refuse(
            L"FINISH - ERROR passo_fori == 0",
            fmt::format(L"automatic hole-band layout: the pitch for Q = {:g} m3/s over L_canale = {:g} m is below "
                        L"5 mm; accepted >= 0.005 m",
                        static_cast<double>(Q), static_cast<double>(L)));

    for (int j = 0; j < 3; ++j) {
        const std::wstring b = FormatInt(j + 1);
        writeFixed(duct, keys::kAlfaPrefix + b, 1, a[j]);
        VeltarSetVar(duct, keys::kNFileFasciaPrefix + b, fmt::format(L"{}", n[j]));
        writeFixed(duct, keys::kDiamForiFasciaPrefix + b, 4, d[j]);
        writeFixed(duct, keys::kPassoForiPrefix + b, 3, pitch);
        writeFixed(duct, keys::kDistFilePrefix + b, 4, t[j]);
    }
    WriteLog(L"FINISH - SetPipeFasceAuto");
    return 1;
}
