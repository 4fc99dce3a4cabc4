#pragma once
// The calculation state of the library: one block, created zero-filled when the library is loaded
// and alive until it is unloaded. It holds the input records, the message table and report totals,
// the quantity tables, the verification texts and the capacities every reader must respect.

#include "solver/inputs/Records.h"

#include <array>
#include <string>
#include <vector>

namespace dravix
{

// Capacities. Floors are numbered 1..kMaxFloors; index 0 of a floor array is the chimney base.
// Generators on a floor are numbered 1..kMaxGenerators; index 0 of a generator array is unused.
constexpr int kMaxFloors = 20;
constexpr int kFloorSlots = kMaxFloors + 1;
constexpr int kMaxGenerators = 11;
constexpr int kGeneratorSlots = kMaxGenerators + 1;
constexpr int kMaxCases = 42;
constexpr int kMethodCodes = 20;
constexpr int kMessageRows = 1000;
constexpr int kMessageCount = 154;
constexpr int kQuantityRows = 15;

// Method codes of the four norms.
constexpr int kMethodUNI10640 = 2;
constexpr int kMethodUNI10641 = 3;
constexpr int kMethodEN13384_1 = 10;
constexpr int kMethodEN13384_2 = 11;

// Message kinds.
constexpr int kKindError = 0;
constexpr int kKindWarning = 1;
constexpr int kKindInformation = 2;

struct MessageRow {
    int number = 0;
    std::wstring code; // "CE", "CA" or "IE" and three digits
    std::wstring text; // printf format holding no conversion (see BuildMessageTable)
    int kind = 0;
    int spare = 0;
};

// display = (internal - b) / scale + a; internal = (display - a) * scale + b.
struct UnitRecord {
    float a = 0.0f;
    float scale = 0.0f;
    float b = 0.0f;
};

struct QuantityRange {
    int id = 0;
    std::wstring name;
    float lower = 0.0f;
    float upper = 0.0f;
};

// Messages of one calculation step, appended by the correlations and written into the error
// report by WriteMessageBlock. It grows as needed, so no step can write past its end.
struct MessageList {
    std::vector<int> numbers;
    int Count() const { return static_cast<int>(numbers.size()); }
    void Append(int number) { numbers.push_back(number); }
    void Clear() { numbers.clear(); }
};

struct VerificationRecord {
    float value = 0.0f;
    float lower = 0.0f;
    float upper = 0.0f;
    int mode = 0;
    int verdict = 0;
};

// The five verifications written into the results.
enum Verification : int { VERPRESS = 0, VERTEMP, VERVELOC, VERPRESG, VERPRCDF, kVerificationCount };

struct VerificationTextTable {
    std::array<std::array<std::wstring, kMethodCodes>, kVerificationCount> title;
    std::array<std::array<std::wstring, kMethodCodes>, kVerificationCount> description;
    std::array<std::array<int, kMethodCodes>, kVerificationCount> decimals{};
};

// Totals live as long as the library; the others are set per run.
struct ReportState {
    int errorTotal = 0;
    int warningTotal = 0;
    int caseNumber = 0;
    int caseHeaderPending = 0;
    int iterationNumber = 0;
    int iterationHeaderPending = 0;
};

// Display units, by index.
enum DisplayUnit : int { kUnitTemperature = 0, kUnitPressure = 1, kUnitVelocity = 2 };

struct CalcState {
    // Run settings chosen by the input allocation.
    int method = 0;       // method code 0..19
    int pressureMode = 0; // 1 positive-pressure ("p" variants), 0 negative-pressure
    int floorCount = 0;
    std::array<int, kFloorSlots> generatorCount{};

    // Duct elements: per floor (0 = base), and per floor and generator (generator from 1).
    std::array<DuctRecord, kFloorSlots> CondottoFumi{};
    std::array<DuctRecord, kFloorSlots> CondottoFumiSec{};
    std::array<DuctRecord, kFloorSlots> CondottoAria{};
    std::array<std::array<DuctRecord, kGeneratorSlots>, kFloorSlots> CanaleFumo{};
    std::array<std::array<DuctRecord, kGeneratorSlots>, kFloorSlots> CanaleAria{};
    std::array<std::array<DuctRecord, kGeneratorSlots>, kFloorSlots> CollettoreFumo{};
    std::array<std::array<DuctRecord, kGeneratorSlots>, kFloorSlots> CollettoreAria{};

    // Minimum, maximum and one spare velocity-limit polynomial.
    std::array<LimitPolynomial, 3> velocityLimits{};

    // Messages, units and verification texts.
    std::vector<MessageRow> messageTable = std::vector<MessageRow>(kMessageRows);
    std::array<std::wstring, 3> kindPrefixes;
    std::array<QuantityRange, kQuantityRows> quantities;
    std::array<UnitRecord, 3> units{};
    ReportState report;
    VerificationTextTable verificationTexts;
};

// The one state of the loaded library.
CalcState& State();

// Number of load cases of a method: 4 for the codes 1 to 10, 2 G + 2 for EN 13384-2 (codes 11 and
// 12) with G generators in all, 0 for any other code.
int CaseCount(int method, int totalGenerators);
// 1 when the cases of the method fit the case table (at most kMaxCases); otherwise logs
// "\tERROR (<caller>) : ..." with the count and the capacity and answers 0. For the input
// allocation, before the case table is built.
int CheckCaseCapacity(int method, int totalGenerators, const wchar_t* caller);

} // namespace dravix
