// The hole pattern: the generated bands of two-sided ducts, the bands loaded along the duct, the
// sections with their hole slots, and the hole rows of the cross-section with their transforms.

#include "calc/veltar/VeltarSolver.h"
#include "core/ItemKeys.h"

#include "core/Log.h"
#include "core/Settings.h"
#include "core/Strings.h"
#include "core/TextConv.h"

#include <cmath>
#include <fmt/xchar.h>
#include <limits>

namespace
{

bool isTrue(const std::wstring& value)
{
    for (const wchar_t* yes : {L"vero", L"true", L"on", L"1", L"VERO", L"TRUE", L"ON"})
        if (value == yes)
            return true;
    return false;
}

} // namespace

bool CSolverVeltar::readCase(const std::wstring& type, Vars* room, Vars* unit, Vars* secondUnit, Vars* duct)
{
    Vars& d = *duct;
    m_twoSided = d.Get(keys::kSolarType, L"") == L"MICROFORATO_DXSX";
    m_ductLength = d.GetFloat(keys::kLCanale, 0.0f);
    m_internalDiameter = d.GetFloat(keys::kIntDiameter, 0.0f);
    m_supplyTemperature = unit->GetFloat(keys::kTdPrefix + type, 0.0f);
    m_supplyHumidity = unit->GetFloat(L"UR_" + type, 0.0f);
    m_supplyFlow = unit->GetFloat(keys::kQInPrefix + type, 0.0f);
    m_farEndFlow = secondUnit ? secondUnit->GetFloat(keys::kQInPrefix + type, 0.0f) : 0.0f;
    m_roughness = d.GetFloat(keys::kRug, 0.0f);
    m_roomHeight = d.GetFloat(keys::kHAmbiente, 0.0f);
    m_roomWidth = d.GetFloat(keys::kLAmbiente, 0.0f);
    m_symmetricBands = static_cast<int>(d.GetFloat(L"fasce_simmetriche", 0.0f));
    m_perforatedLength = d.GetFloat(keys::kLMicroforato, 0.0f);
    m_socketLength = d.GetFloat(keys::kLBicchieratura, 0.0f);
    m_wallThickness = d.GetFloat(keys::kSpessoreCanale, 0.0f);
    m_shape = d.Get(keys::kShapeInt, L"") == L"SEMICIRC" ? 2 : 1;
    // A missing conductivity keeps the metal value: 0 would make the wall an insulator (or 0/0).
    m_wallConductivity = d.GetFloat(keys::kLambda, 50.0f);
    m_roomTemperature = room->GetFloat(keys::kTIndoorPrefix + type, 0.0f);
    m_roomHumidity = room->GetFloat(L"HR_INDOOR_" + type, 0.0f);

    // "<name> = <value><rest>": the name may hold a calculation type read from the project.
    auto range = [this](const std::wstring& name, float value, const wchar_t* rest) {
        return fail(name + fmt::format(L" = {:g}", static_cast<double>(value)) + rest);
    };
    if (!(m_ductLength > 0.0f))
        return range(L"L_canale", m_ductLength, L" m; accepted > 0");
    if (!(m_internalDiameter > 0.0f))
        return range(L"INT_DIAMETER", m_internalDiameter, L" m; accepted > 0");
    if (!(m_supplyFlow > 0.0f))
        return range(L"Q_IN_" + type, m_supplyFlow, L" m3/s (no supply flow); accepted > 0");
    if (!(m_farEndFlow >= 0.0f && m_farEndFlow < m_supplyFlow))
        return range(L"Q_IN_" + type + L" of the second unit", m_farEndFlow,
                     L" m3/s; accepted 0 up to below the supply flow");
    if (!(m_supplyTemperature > 0.0f))
        return range(L"TD_" + type, m_supplyTemperature, L" K; accepted > 0");
    if (!(m_wallThickness >= 0.0f) || !(m_wallConductivity > 0.0f) || !(m_roughness >= 0.0f))
        return fail(
            fmt::format(L"SPESSORE_CANALE = {:g} m, LAMBDA = {:g} W/(m K), RUG = {:g} m; accepted >= 0, > 0, >= 0",
                        static_cast<double>(m_wallThickness), static_cast<double>(m_wallConductivity),
                        static_cast<double>(m_roughness)));
    return true;
}

bool CSolverVeltar::generateTwoSidedBands(Vars& duct)
{
    std::vector<std::wstring> sides;
    const std::wstring which = duct.Get(L"N_LATI", L"");
    if (veltar::MatchesText(which, veltar::kTextRightSide))
        sides = {L"DX"};
    else if (veltar::MatchesText(which, veltar::kTextLeftSide))
        sides = {L"SX"};
    else if (veltar::MatchesText(which, veltar::kTextBothSides))
        sides = {L"SX", L"DX"};
    const float rowDistance = duct.GetFloat(L"DIST_FILE_FORI", 0.0f);
    int counter = 0;
    const float Do = m_internalDiameter + 2.0f * m_wallThickness;
    const float Co = Do * 3.1415927f;

    auto addBand = [&](float alfa, int rows, float d, float p) {
        ++counter;
        const std::wstring i = FormatInt(counter);
        VeltarSetVar(duct, keys::kAlfaPrefix + i, FormatFloatShort(alfa));
        VeltarSetVar(duct, keys::kNFileFasciaPrefix + i, FormatInt(rows));
        VeltarSetVar(duct, keys::kDiamForiFasciaPrefix + i, FormatFloatShort(d));
        VeltarSetVar(duct, keys::kPassoForiPrefix + i, FormatFloatShort(p));
        VeltarSetVar(duct, keys::kDistFilePrefix + i, FormatFloatShort(rowDistance));
    };

    for (const std::wstring& s : sides) {
        const float sigma = s == L"DX" ? -1.0f : 1.0f;
        const float dg = duct.GetFloat(L"diam_fori_guida" + s, 0.0f);
        const float pg = duct.GetFloat(L"passo_fori_guida" + s, 0.0f);
        const float ag = duct.GetFloat(L"angolo_guida" + s, 0.0f);
        if (dg > 0.0f && pg > 0.0f) {
            addBand(ag * sigma, 1, dg, pg);
            if (isTrue(duct.Get(L"FORI_INDUZIONE_PRIMARI", L""))) {
                const float dp = duct.GetFloat(L"diam_fori_primari" + s, 0.0f);
                const float pp = duct.GetFloat(L"passo_fori_primari" + s, 0.0f);
                const int na = static_cast<int>(duct.GetFloat(L"file_sopra_primari" + s, 0.0f));
                const int nb = static_cast<int>(duct.GetFloat(L"file_sotto_primari" + s, 0.0f));
                const float ds = duct.GetFloat(L"diam_fori_secondari" + s, 0.0f);
                const float ps = duct.GetFloat(L"passo_fori_secondari" + s, 0.0f);
                const int ma = static_cast<int>(duct.GetFloat(L"file_sopra_secondari" + s, 0.0f));
                const int mb = static_cast<int>(duct.GetFloat(L"file_sotto_secondari" + s, 0.0f));
                if (dp > 0.0f && pp > 0.0f) {
                    const bool secondary = isTrue(duct.Get(L"FORI_INDUZIONE_SECONDARI", L""));
                    for (const float kappa : {1.0f, -1.0f}) {
                        const int nrows = kappa > 0.0f ? na : nb;
                        const int mrows = kappa > 0.0f ? ma : mb;
                        if (nrows <= 0)
                            continue;
                        const float X = kappa * sigma * 360.0f * rowDistance;
                        addBand(ag * sigma + static_cast<float>(nrows + 1) * 0.5f * X / Co, nrows, dp, pp);
                        const float edge = ag * sigma + X * static_cast<float>(nrows) / Co;
                        if (secondary && (ds > 0.0f || ps > 0.0f) && mrows > 0)
                            addBand(edge + static_cast<float>(mrows + 1) * 0.5f * X / Co, mrows, ds, ps);
                    }
                }
            }
        }
        for (int j = 1; j < 100 && isTrue(duct.Get(L"FORI_ANTICOND_" + FormatInt(j), L"")); ++j) {
            const std::wstring tail = FormatInt(j) + L"_" + s;
            const float da = duct.GetFloat(L"diam_fori_anticond_" + tail, 0.0f);
            const float pa = duct.GetFloat(L"passo_fori_anticond_" + tail, 0.0f);
            const float aa = duct.GetFloat(L"angolo_anticond_" + tail, 0.0f);
            if (da > 0.0f || pa > 0.0f)
                addBand(aa * sigma, 1, da, pa);
        }
    }
    VeltarSetVar(duct, keys::kNFasce, FormatInt(counter));
    return true;
}

bool CSolverVeltar::loadBands(Vars& duct)
{
    const int count = GetVarInt(duct, keys::kNFasce, 0);
    if (count < 0 || count > kVeltarMaxBands)
        return fail(fmt::format(L"n_fasce = {}; accepted 0..{}", count, kVeltarMaxBands));
    m_bands.assign(static_cast<size_t>(count), CDatiFasciaVeltar());
    m_bandCount = count;
    const float factor = m_perforatedLength == 0.0f ? 1.0f : (m_socketLength + m_perforatedLength) / m_perforatedLength;
    for (int i = 1; i <= count; ++i) {
        CDatiFasciaVeltar& band = m_bands[static_cast<size_t>(i - 1)];
        const std::wstring b = FormatInt(i);
        const float rows = duct.GetFloat(keys::kNFileFasciaPrefix + b, 0.0f);
        band.angle = duct.GetFloat(keys::kAlfaPrefix + b, 0.0f);
        band.diameter = duct.GetFloat(keys::kDiamForiFasciaPrefix + b, 0.0f);
        band.pitch = duct.GetFloat(keys::kPassoForiPrefix + b, 0.0f) * factor;
        band.rowDistance = duct.GetFloat(keys::kDistFilePrefix + b, 0.0f);
        if (!(rows >= 0.0f && rows <= static_cast<float>(kVeltarMaxRowsPerBand)))
            return fail(fmt::format(L"n_file_fascia_{} = {:g}; accepted 0..{}", i, static_cast<double>(rows),
                                    kVeltarMaxRowsPerBand));
        band.rows = static_cast<int>(rows);
        if (!(band.diameter >= 0.0f && band.diameter < m_internalDiameter))
            return fail(fmt::format(L"diam_fori_fascia_{} = {:g} m; accepted 0 up to below INT_DIAMETER = {:g} m", i,
                                    static_cast<double>(band.diameter), static_cast<double>(m_internalDiameter)));
        // A band without a pitch would put all its holes at one place (and its count of positions
        // would be a conversion of infinity).
        if (!(band.pitch > 0.0f) || m_ductLength / band.pitch > static_cast<float>(kVeltarMaxSections))
            return fail(fmt::format(L"passo_fori_{} = {:g} m over L_canale = {:g} m; accepted > {:g} m", i,
                                    static_cast<double>(band.pitch / factor), static_cast<double>(m_ductLength),
                                    static_cast<double>(m_ductLength / static_cast<float>(kVeltarMaxSections))));
        const int K = static_cast<int>(m_ductLength / band.pitch) + 1;
        band.positions.resize(static_cast<size_t>(K));
        for (int k = 0; k < K; ++k)
            band.positions[static_cast<size_t>(k)] = static_cast<float>(k) * band.pitch;
        band.cursor = 0;
    }
    return true;
}

bool CSolverVeltar::BuildHolePattern(const std::wstring& type, Vars* room, Vars* unit, Vars* secondUnit, Vars* duct)
{
    if (!room || !unit || !duct)
        return fail(L"BuildHolePattern : missing room, unit or duct set");
    if (!readCase(type, room, unit, secondUnit, duct))
        return false;
    if (m_twoSided && !generateTwoSidedBands(*duct))
        return false;
    if (!loadBands(*duct))
        return false;

    float pmin = 3.4028235e38f;
    for (const CDatiFasciaVeltar& band : m_bands)
        if (band.pitch < pmin)
            pmin = band.pitch;
    int n = static_cast<int>(m_ductLength / pmin + 2.0f);
    if (n < 0)
        n = 1;
    if (n > kVeltarMaxSections)
        return fail(fmt::format(L"{} duct sections; accepted up to {}", n, kVeltarMaxSections));
    startDuct(n, room->GetFloat(L"PRESS_AMB", 0.0f));
    const float T = m_supplyTemperature;

    const float tiny = 1.1920929e-07f;
    for (int i = 1; i <= n; ++i) {
        float a = static_cast<float>(i - 1) * pmin;
        float b = static_cast<float>(i) * pmin;
        if (b >= m_ductLength)
            b = m_ductLength + tiny;
        if (a >= m_ductLength)
            a = m_ductLength;
        float length = b - a;
        if (length < tiny)
            length = tiny;
        veltarSEZ& s = m_duct.sections[static_cast<size_t>(i)];
        VeltarSetupSection(s, m_shape, m_internalDiameter, length, m_wallThickness, T, m_wallConductivity);
        int slot = 0;
        for (size_t bi = 0; bi < m_bands.size(); ++bi) {
            CDatiFasciaVeltar& band = m_bands[bi];
            if (band.cursor >= static_cast<int>(band.positions.size()))
                continue;
            const float position = band.positions[static_cast<size_t>(band.cursor)];
            if (!(a <= position && position < b))
                continue;
            if (slot + band.rows > kVeltarHoleSlots)
                return fail(fmt::format(L"section {} holds more than {} hole rows (sum of n_file_fascia of the bands "
                                        L"that meet there); accepted up to {}",
                                        i, kVeltarHoleSlots, kVeltarHoleSlots));
            const float area = 0.25f * 3.1415927f * band.diameter * band.diameter;
            for (int r = 0; r < band.rows; ++r, ++slot) {
                VeltarAddHoleRow(s, slot, area);
                s.HoleBand(slot) = static_cast<float>(bi);
            }
            ++band.cursor;
        }
    }
    return true;
}

void CSolverVeltar::PlaceHoles()
{
    m_holeRowCount = 0;
    const float R = 0.5f * m_outerDiameter;
    const float toRad = 3.1415927f / 180.0f;
    for (holeRowStrip& strip : m_strips) {
        const float step =
            m_outerDiameter > 0.0f ? strip.rowDistance * 360.0f / (m_outerDiameter * 3.1415927f) * toRad : 0.0f;
        const float theta = strip.angle * toRad;
        const int rows = static_cast<int>(strip.rows.size());
        const int f = rows / 2;
        auto place = [&](int index, float phi) {
            if (index < 0 || index >= rows)
                return;
            holeRow& row = strip.rows[static_cast<size_t>(index)];
            row.y = m_posOA + R * std::cos(phi);
            row.z = m_posOB + R * std::sin(phi);
            row.direction = phi / toRad;
        };
        if (rows % 2 == 0) {
            for (int k = 0; k < f; ++k) {
                const float off = step / 2.0f + static_cast<float>(k) * step;
                place(f - 1 - k, theta - off);
                place(f + k, theta + off);
            }
        } else {
            place(f, theta);
            for (int k = 1; k <= f; ++k) {
                place(f - k, theta - static_cast<float>(k) * step);
                place(f + k, theta + static_cast<float>(k) * step);
            }
        }
        m_holeRowCount += rows;
    }
}

int CSolverVeltar::BuildHoleMatrices()
{
    if (m_strips.empty())
        return 0;
    size_t total = 0;
    for (const holeRowStrip& strip : m_strips)
        total += strip.rows.size();
    m_holeMatrices.assign(total, Matrice());
    m_holeDiameters.assign(total, 0.0f);
    m_holeVelocities.assign(total, 0.0f);
    size_t index = 0;
    for (const holeRowStrip& strip : m_strips)
        for (const holeRow& row : strip.rows) {
            const double a = -static_cast<double>(row.direction) * 0.017453292;
            Matrice rotation;
            rotation.m[0][0] = std::cos(a);
            rotation.m[0][1] = std::sin(a);
            rotation.m[1][0] = -std::sin(a);
            rotation.m[1][1] = std::cos(a);
            Matrice translation;
            translation.m[3][0] = -row.y;
            translation.m[3][1] = -row.z;
            // p' = p x T x R: moved to the row first, then turned.
            m_holeMatrices[index] = Matrice::Product(rotation, translation);
            m_holeDiameters[index] = row.diameter;
            m_holeVelocities[index] = row.velocity;
            ++index;
        }
    return 1;
}
