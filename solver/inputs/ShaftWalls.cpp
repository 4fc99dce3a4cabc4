#include "solver/inputs/ShaftWalls.h"

#include "solver/api/LibraryLog.h"
#include "solver/api/Utilities.h"
#include "solver/api/VarsAccess.h"

#include <cmath>

namespace dravix
{

namespace
{

constexpr float kNoLimit = 293.15f;
constexpr int kMaxPasses = 200;

// A duct layer (inner surface or duct wall): circular by its diameter; for a rectangular or
// generic section the layer is a square of the characteristic size, so that its size is that
// characteristic size and the sizes still grow outwards.
void ductLayer(WallLayer& layer, int shapeCode, float size)
{
    layer.shape = shapeCode == kShapeCircular ? L"C" : L"R";
    layer.diameter = size;
    layer.sideA = size;
    layer.sideB = size;
    layer.factor = 1.0f;
}

void logTable(const WallTable& table, int count)
{
    auto line = [&](const wchar_t* header, auto value) {
        std::wstring text = header;
        for (int i = 0; i < count; ++i)
            text += value(table[i]) + L"\t";
        LogText(text);
    };
    line(L"\t\tfSez\t", [](const WallLayer& l) { return l.shape; });
    line(L"\t\trSez\t", [](const WallLayer& l) { return l.kind; });
    line(L"\t\tkSez\t", [](const WallLayer& l) { return FormatFloatG(l.factor); });
    line(L"\t\tDh\t", [](const WallLayer& l) { return FormatFloatG(l.size); });
    line(L"\t\tlm\t", [](const WallLayer& l) { return FormatFloatG(l.value); });
    line(L"\t\trt\t", [](const WallLayer& l) { return FormatFloatG(l.resistance); });
    line(L"\t\ttSez\t", [](const WallLayer& l) { return FormatInt(l.limited); });
    line(L"\t\ttLim[\u00B0C]\t", [](const WallLayer& l) { return FormatFloatG(l.limitTemperature); });
    line(L"\t\ttWall[\u00B0C]\t", [](const WallLayer& l) { return FormatFloatG(l.temperature); });
    line(L"\t\trj\t", [](const WallLayer& l) { return FormatFloatG(l.layerResistance); });
    line(L"\t\tsumRj\t", [](const WallLayer& l) { return FormatFloatG(l.cumulativeResistance); });
    line(L"\t\tu\t", [](const WallLayer& l) { return FormatFloatG(l.cumulativeConductance); });
}

} // namespace

int PrepareWallLayers(WallTable& table, int count)
{
    for (int i = 0; i < count; ++i) {
        WallLayer& l = table[i];
        if (l.kind == L"R") {
            l.kindId = 2;
            l.resistance = l.value;
        } else if (l.kind == L"L") {
            l.kindId = 3;
        } else if (l.kind == L"A") {
            l.kindId = 1;
            l.gapValue = l.value;
        }
        if (l.shape == L"C")
            l.size = l.diameter;
        else if (l.shape == L"R")
            l.size = l.sideA + l.sideB != 0.0f ? 2.0f * l.sideA * l.sideB / (l.sideA + l.sideB) : 0.0f;
        l.temperature = 0.0f;
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (table[i + 1].size < table[i].size)
            return -1;
        if (table[i].size < 0.0f)
            return -2;
    }
    return 0;
}

float AirGapResistance(float t, float s)
{
    if (s < 0.05f && t < 200.0f)
        return s * (4.36f - 0.0351f * t + 0.000082f * t * t) + (0.1165f - 0.000488f * t + 0.00000065f * t * t) -
               s * s * (58.0f - 0.46f * t + 0.0011f * t * t);
    return 0.0f;
}

void WallTemperatures(WallTable& table, int count, float outside)
{
    if (count <= 0)
        return;
    int k = 0;
    for (int i = 1; i < count; ++i)
        if (table[i].limited == 1)
            k = i;
    std::array<float, kMaxWallLayers> previous{};
    for (int i = 1; i < count; ++i) {
        table[i].layerResistance = 0.0f;
        table[i].cumulativeConductance = 0.0f;
        previous[i] = table[i].temperature;
    }
    const float d0 = table[0].size;
    // A pass that produces no number (a zero size or value) would never settle: the passes are
    // counted.
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        for (int i = 0; i < count; ++i) {
            WallLayer& l = table[i];
            float r = 0.0f;
            switch (l.kindId) {
            case 1:
                if (i != 0 && i != count - 1)
                    r = AirGapResistance(l.temperature, (l.size - table[i - 1].size) / 2.0f);
                else
                    r = d0 / l.size / l.value * l.factor;
                break;
            case 2:
                r = d0 / l.size * l.resistance * l.factor;
                break;
            case 3:
                r = std::log(l.size / table[i - 1].size) * d0 / 2.0f / l.value * l.factor;
                break;
            default:
                break;
            }
            l.layerResistance = r;
            l.cumulativeResistance = i == 0 ? r : table[i - 1].cumulativeResistance + r;
            l.cumulativeConductance = 1.0f / l.cumulativeResistance;
        }
        const float U = table[count - 1].cumulativeConductance;
        if (k != 0) {
            const float uk = table[k].cumulativeConductance;
            table[0].limitTemperature = (table[k].limitTemperature * uk - outside * U) / (uk - U);
        }
        table[0].temperature = table[0].limitTemperature;
        if (count == 1)
            return;
        float change = 0.0f;
        const float t0 = table[0].temperature;
        for (int i = 1; i < count; ++i) {
            table[i].temperature = t0 - (t0 - outside) * U / table[i].cumulativeConductance;
            change += std::fabs(table[i].temperature - previous[i]);
            previous[i] = table[i].temperature;
        }
        if (change <= 1.0f)
            return;
    }
}

int ReadShaftWalls(int mode, DuctRecord& record, const std::wstring& kind, const std::wstring& position, Vars* shaft)
{
    // Input mode derives a limit once per reading. Result mode always runs: a shaft whose walls
    // carry a limit must report its wall temperatures as every other shaft does.
    if (mode == kShaftInputMode && record.wallsDone == 1)
        return 1;
    record.wallGeometryError = 0;
    record.wallTemperatures.fill(kNoLimit);
    float localLimit = kNoLimit;

    const int walls = shaft ? vars::GetInt(*shaft, L"N_WALL", 0) : 0;
    if (walls > kMaxShaftWalls) {
        LogLine(L"\tERROR {} <N_WALL> {} oltre la capacit\u00E0 del modello (massimo {}) iPiano/iGen:{}", kind,
                walls, kMaxShaftWalls, position);
        record.shaftTemperatureLimit = kNoLimit;
        return 0;
    }
    if (walls <= 0) {
        record.shaftTemperatureLimit = localLimit;
        return 1;
    }

    LogText(L"\tCAVEDIO " + kind + L" <N_WALL>" + FormatInt(walls) + L"  iPiano/iGen:" + position);
    record.wallsDone = 0;

    WallTable table{};
    WallLayer& inner = table[0];
    ductLayer(inner, record.innerShape, record.innerCharacteristicSize);
    inner.kind = L"A";
    inner.value = 15.0f;
    if (mode == kShaftResultMode) {
        inner.limited = 1;
        inner.limitTemperature = record.ti - 273.15f;
    }
    WallLayer& wall = table[1];
    ductLayer(wall, record.outerShape, record.outerCharacteristicSize);
    wall.kind = L"R";
    wall.value = record.wallResistance;

    bool anyLimit = false;
    for (int i = 1; i <= walls; ++i) {
        WallLayer& l = table[i + 1];
        const std::wstring n = FormatInt(i) + L"_";
        if (vars::Get(*shaft, n + L"SHAPE", L"") == L"Circolare") {
            l.diameter = vars::GetFloat(*shaft, n + L"DIAMETER", 0.0f);
            l.factor = 1.0f;
            l.shape = L"C";
        } else {
            l.sideA = vars::GetFloat(*shaft, n + L"SIDE_A", 0.0f);
            l.sideB = vars::GetFloat(*shaft, n + L"SIDE_B", 0.0f);
            l.factor = 1.1f;
            l.shape = L"R";
        }
        if (vars::Get(*shaft, n + L"WALL_TYPE", L"") == L"Gap d'aria") {
            l.kind = L"A";
            l.value = 8.0f;
            l.factor = 1.0f;
        } else if (vars::Get(*shaft, n + L"SELECT_LAMBDA_RT", L"") == L"Conduttivita' imposta") {
            l.kind = L"L";
            l.value = vars::GetFloat(*shaft, n + L"MATERIAL" + L"_LAMBDA", 0.0f);
        } else {
            l.kind = L"R";
            l.value = vars::GetFloat(*shaft, n + L"THERMAL_RESISTANCE", 0.0f);
            l.factor = 1.0f;
        }
        // A wall without a size, or with a conductivity or resistance below zero, describes no
        // shaft: its temperatures and limit would be numbers of nothing.
        const bool circular = l.shape == L"C";
        const float sizes[2] = {circular ? l.diameter : l.sideA, circular ? l.diameter : l.sideB};
        const wchar_t* sizeNames[2] = {circular ? L"DIAMETER" : L"SIDE_A", circular ? L"DIAMETER" : L"SIDE_B"};
        for (int k = 0; k < 2; ++k) {
            if (sizes[k] > 0.0f && std::isfinite(sizes[k]))
                continue;
            LogLine(L"\tERROR {} <{}{}> = {:g} m non valido (ammesso: maggiore di 0) iPiano/iGen:{}", kind,
                    n, sizeNames[k], static_cast<double>(sizes[k]), position);
            record.wallGeometryError = 1;
            return 0;
        }
        if ((l.kind != L"A" && !(l.value >= 0.0f && std::isfinite(l.value))) ||
            (l.kind == L"L" && !(l.value > 0.0f))) {
            LogLine(L"\tERROR {} <{}{}> = {:g} non valido (ammesso: {}) iPiano/iGen:{}", kind, n,
                    l.kind == L"L" ? L"MATERIAL_LAMBDA" : L"THERMAL_RESISTANCE", static_cast<double>(l.value),
                    l.kind == L"L" ? L"maggiore di 0" : L"0 o maggiore", position);
            record.wallGeometryError = 1;
            return 0;
        }
        if (mode == kShaftInputMode && vars::Get(*shaft, n + L"ENABLE_TEMP_LIMIT", L"") == L"1") {
            l.limited = 1;
            l.limitTemperature = vars::GetFloat(*shaft, n + L"MAX_TEMP", 0.0f) - 273.15f;
            anyLimit = true;
        }
    }

    if (mode == kShaftInputMode && !anyLimit) {
        record.shaftTemperatureLimit = localLimit;
        return 1;
    }

    const int count = walls + 3;
    WallLayer& outer = table[count - 1];
    outer = table[count - 2];
    outer.kind = L"A";
    outer.value = 8.0f;
    outer.factor = 1.0f;
    outer.limited = 0;
    outer.limitTemperature = 0.0f;

    if (PrepareWallLayers(table, count) != 0)
        record.wallGeometryError = 1;
    else
        WallTemperatures(table, count, 20.0f);
    logTable(table, count);

    if (mode == kShaftInputMode) {
        localLimit = table[0].temperature + 273.15f;
        record.wallsDone = 1;
    } else {
        for (int i = 0; i < count; ++i)
            record.wallTemperatures[i] = table[i].temperature + 273.15f;
    }
    record.shaftTemperatureLimit = mode == kShaftInputMode ? localLimit : kNoLimit;
    if (mode == kShaftInputMode && localLimit > 0.0f && record.temperatureLimit > localLimit)
        record.temperatureLimit = localLimit;
    return 1;
}

} // namespace dravix
