#pragma once
// The shaft around a chimney segment: its walls as concentric layers around the duct, the
// highest gas temperature at which every temperature-limited wall stays at its limit (input
// mode), and the temperature at each layer for a calculated gas temperature (result mode).

#include "core/Vars.h"
#include "solver/inputs/Records.h"

#include <array>
#include <string>

namespace dravix
{

constexpr int kShaftResultMode = 0;
constexpr int kShaftInputMode = 1;
// Layers 0 (inner surface) and 1 (duct wall), the shaft walls, the outer surface.
constexpr int kMaxWallLayers = 10;
constexpr int kMaxShaftWalls = kMaxWallLayers - 3;

struct WallLayer {
    std::wstring shape;         // "C" circular, "R" rectangular
    std::wstring kind;          // "A" air, "R" thermal resistance, "L" conductivity
    int limited = 0;            // limit flag
    int kindId = 0;             // 1 air, 2 resistance, 3 conductivity
    float factor = 0;           // shape factor
    float size = 0;             // characteristic size, m
    float diameter = 0;         // m
    float sideA = 0, sideB = 0; // m
    float value = 0;            // W/m2K (air surface; 8 marks a gap), W/mK (conductivity) or m2K/W
    float resistance = 0;       // value of an R layer
    float gapValue = 0;         // value of an A layer
    float limitTemperature = 0; // degC
    float temperature = 0;      // degC, at the outer face of the layer
    float layerResistance = 0;
    float cumulativeResistance = 0;
    float cumulativeConductance = 0;
};

using WallTable = std::array<WallLayer, kMaxWallLayers>;

// Kind ids, sizes (circular: diameter; rectangular: 2AB/(A+B)) and temperatures 0 of the first
// count layers. 0 when the sizes grow outwards, -1 when a layer is smaller than the one inside
// it, -2 when a size is negative.
int PrepareWallLayers(WallTable& table, int count);

// Thermal resistance (m2K/W) of an air gap of thickness s (m) at temperature t (degC); 0 for a gap
// of 0.05 m or more or at 200 degC or more.
float AirGapResistance(float t, float s);

// Steady temperatures (degC) at the outer face of each of the first count layers with the outside
// at outside degC. With a limited layer k >= 1 the inner temperature is the one at which layer k
// reaches its limit; otherwise it is layer 0's limit temperature. Repeats until the temperature
// changes of a pass add up to 1 K or less (at most 200 passes).
void WallTemperatures(WallTable& table, int count, float outside);

// Input mode (from the duct reader): derives the shaft temperature limit and lowers the record's
// temperature limit to it; skipped when the walls of this record were already done. Result mode
// (after the calculation): the record's ten wall temperatures from its inlet temperature ti.
// Without a shaft or walls the wall temperatures and the shaft limit are 293.15 K. The layer table
// is logged. Answers 1, or 0 when N_WALL is above kMaxShaftWalls (logged as an ERROR; the record
// then keeps 293.15 K).
int ReadShaftWalls(int mode, DuctRecord& record, const std::wstring& kind, const std::wstring& position, Vars* shaft);

} // namespace dravix
