#pragma once
// The bounds of a solar plant's collector field: the roof surfaces it fits on, the store it may not
// leave below the f-chart method's range, the most collectors the sizing tries. The sizing meets
// them while it grows the field; the judge of a case finds them again from the case alone (a
// field sized by the calculation or given by the designer alike) to say why a target was missed.

#include "core/Vars.h"

#include <string>
#include <vector>

// The f-chart method's storage correction holds from 37.5 L of store per m2 of collector (Duffie and
// Beckman, f-chart chapter: 0.5 to 4 times the standard 75 L/m2); m3 per m2.
inline constexpr float kMethodStoreMin = 0.0375f;
// The solver runs one case's sizing may make.
inline constexpr int kMaxRunsPerCase = 100;
// The most collectors the sizing tries when neither the roof surfaces nor the collector model bound
// the field.
inline constexpr int kMostCollectorsSized = 1000;

// The collectors laid out on one roof surface: columns and rows of the last layout that fitted and
// the row pitch (-1 while none has).
struct RoofLayout {
    int rows = -1, columns = -1;
    float pitch = -1;
};

// The collectors of the model `collector` (HEIGHT, WIDTH, zonaPerim, each surface's tilt
// inclinazCollN) that fit without shading on its three roof surfaces (supLunghezzaN, supLarghezzaN,
// supInclinazTN) at latitude (degrees): the sum over the surfaces, 0 when CHECK_AREA switches the
// roof check off ("falso", "false", "off", "0", "FALSO", "FALSE", "OFF"). Each surface that holds
// collectors has its layout written into surfaces. collector is not changed.
int RoofCollectorCount(const Vars& collector, float latitude, RoofLayout (&surfaces)[3]);
int RoofCollectorCount(const Vars& collector, float latitude);

// Whether a value switches a check off: exactly one of "falso", "false", "off", "0", "FALSO",
// "FALSE", "OFF".
bool IsCheckOffWord(const std::wstring& value);

// One store of the plant: its volume (m3) and what it serves, "ACS", "RIS" or "ACS+RIS" (plAccType).
struct StoreUse {
    float volume = 0;
    std::wstring use;
};

// The store per m2 of absorber of each use (m3/m2; 0 for a use the plant has no share of): a store
// serving one use counts whole for it, one serving both is shared by the hot water's share f of the
// load (0..1); each use's volume over its share of the absorber area A (m2) times the share of the
// solar yield that goes to hot water and heating (k, 1 without a pool).
struct StorePerArea {
    float hotWater = 0, heating = 0;
    // A use's store below the method's range (kMethodStoreMin).
    bool BelowMethod() const
    {
        return (hotWater > 0 && hotWater < kMethodStoreMin) || (heating > 0 && heating < kMethodStoreMin);
    }
};
StorePerArea StorePerAbsorber(const std::vector<StoreUse>& stores, float f, float A, float k);
