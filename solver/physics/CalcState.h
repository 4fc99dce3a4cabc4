#pragma once
// The calculation state of the library: one block, created zero-filled when the library is loaded
// and alive until it is unloaded. It holds the input records, the message table and report totals,
// the quantity tables, the verification texts and the capacities every reader must respect.

#include "solver/inputs/Records.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>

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

// The pressure balance behind a pressure check, in Pa, each a positive amount in the direction
// the check adds it: the chimney's theoretical draught, its resistance (friction, fittings,
// terminal and the air duct around it), the connecting pipe's and the appliance's air pipe's
// resistances, the room's under-pressure and the appliance's figure (available head in the
// positive-pressure mode, draught required otherwise).
struct PressureBalance {
    bool present = false;
    float draught = 0.0f;
    float chimneyResistance = 0.0f;
    float pipeResistance = 0.0f;
    float airResistance = 0.0f;
    float roomPressure = 0.0f;
    float appliance = 0.0f;
};

struct VerificationRecord {
    float value = 0.0f;
    float lower = 0.0f;
    float upper = 0.0f;
    int mode = 0;
    int verdict = 0;
    PressureBalance balance;
};

// A range of cells of the load-case table, [first, end).
struct CaseTableRange {
    size_t first = 0;
    size_t end = 0;
};

// A temperature check made at a second load: the record at that load, the load state that governs
// the check (1 minimum, 2 maximum) and the load state of the record kept here.
struct OtherLoadCheck {
    bool present = false;
    int governingLevel = 0;
    int otherLevel = 0;
    VerificationRecord record;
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

// Verification records of one case block and the record number of each floor and generator.
constexpr int kVerificationRecords = 252;
constexpr int kVerificationTables = 6; // the five of Verification and the secondary velocity table
constexpr int kSecondaryVelocityTable = 5;
struct VerificationBlock {
    std::array<VerificationRecord, kVerificationRecords> records{};
    std::array<std::array<int, kGeneratorSlots>, kFloorSlots> entry{};
};
static_assert(std::is_trivially_copyable_v<VerificationBlock>, "blocks are copied as bytes");

// Tolerances and relaxation of one method's iterations.
// An allocator for tables sized once when they are made and zero in every byte at first: large
// ones are mapped from the system of their own, small ones come from calloc, so that pages the run
// never writes are never touched (the system hands them out zeroed, whatever the heap holds), and
// value-initialising an element writes nothing. Only for element types whose value-initialised
// state is all zero bytes, and only for vectors that never grow into memory they used before (no
// resize or default emplace after a shrink).
template <class T> struct ZeroFilledAllocator {
    static_assert(std::is_trivially_copyable_v<T>, "zero bytes must make a value of the element type");
    using value_type = T;
    static constexpr std::size_t kMappedBytes = 256 << 10;
    ZeroFilledAllocator() = default;
    template <class U> ZeroFilledAllocator(const ZeroFilledAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (n * sizeof(T) >= kMappedBytes) {
            void* mapped = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(mapped);
        }
        void* memory = std::calloc(n, sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= kMappedBytes)
            munmap(p, n * sizeof(T));
        else
            std::free(p);
    }
    // The calloc'ed bytes already are the value-initialised element.
    template <class U> void construct(U*) noexcept {}
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const ZeroFilledAllocator<U>&) const noexcept { return true; }
};
template <class T> using ZeroFilledTable = std::vector<T, ZeroFilledAllocator<T>>;

struct RunSettings {
    float structuresTolerance = 0.0f;
    float pressureTolerance = 0.0f;
    float relaxationWeight = 0.0f;
};

// Working records of the norm calculations (layout free): three values per floor, two per floor
// and generator.
using TouchedBlocks = std::array<std::array<bool, kMaxCases>, kVerificationTables>;

constexpr int kFloorWorkArrays = 3;
constexpr int kGeneratorWorkArrays = 2;

struct CalcState {
    // Run settings chosen by the input allocation.
    int method = 0;       // method code 0..19
    int pressureMode = 0; // 1 positive-pressure ("p" variants), 0 negative-pressure
    int floorCount = 0;
    std::array<int, kFloorSlots> generatorCount{}; // per floor number (entry 0 unused)
    int temperatureCheckMode = 0;                  // 1 when VERIFICA_TEMP equals the yes text, else 2
    int layout = 0;                                // 3 UNI 10640, 1 the other norms
    int chimneyArrangement = 0;                    // 3 with shunt chimneys (UNI 10640), else 1
    int pipeArrangement = 0;                       // 3 with coaxial flue pipes (other norms), else 1
    int flueMode = 0;                              // thermal mode of the flue side (1)
    int airMode = 0;                               // thermal mode of the air side (1 or 2)
    float S_E = 0.0f;                              // flow safety coefficient
    float S_H = 0.0f;                              // correction factor for non-constant temperature
    float maxPressure = 0.0f;                      // Pa; 0 = no cap
    float baseHeight = 0.0f, baseArea = 0.0f, baseCoefficient = 0.0f;
    float airTemperature = 0.0f;     // outside air, K
    float altitude = 0.0f;           // sea_level, m
    float projectTemperature = 0.0f; // design outside temperature, K
    float terminalCoefficient = 0.0f;
    float terminalCoefficientSec = 0.0f;
    float terminalCoefficientAir = 0.0f;
    float R_L = 0.0f;                              // gas constant of air, J/(kg K)
    std::array<float, kSpeciesCount> outsideAir{}; // CO2, O2, H2O, N2

    // Generators per floor and number, ventilation per floor, the fuel and its four species.
    std::array<std::array<GeneratorRecord, kGeneratorSlots>, kFloorSlots> generators{};
    std::array<VentilationRecord, kFloorSlots> ventilation{};
    FuelRecord fuel;
    std::array<SpeciesRecord, kSpeciesCount> species{};

    // Load cases: per method code and case, the load state of every floor and generator
    // (0 off, 1 minimum, 2 maximum); use LoadState().
    ZeroFilledTable<int> caseTable = ZeroFilledTable<int>(kMethodCodes * kMaxCases * kFloorSlots * kGeneratorSlots);
    // The cells of caseTable that may be other than 0: every cell outside [caseTouchedFirst,
    // caseTouchedEnd) is 0 (the writable LoadState widens the range), so a reset clears only these.
    CaseTableRange caseTouched;
    std::array<int, kMethodCodes> caseCounts{};
    // Running number of each generator over the installation (EN 13384-2, UNI 10641).
    std::array<std::array<int, kGeneratorSlots>, kFloorSlots> generatorNumbers{};
    std::array<RunSettings, kMethodCodes> runSettings{};
    // [table][case block]; heap-held for its size.
    ZeroFilledTable<std::array<VerificationBlock, kMaxCases>> verificationTables =
        ZeroFilledTable<std::array<VerificationBlock, kMaxCases>>(kVerificationTables);
    // The case blocks of verificationTables that may hold other than zeros: those Block() gave out
    // since the last reset (they travel with the tables).
    TouchedBlocks blocksTouched{};
    std::array<std::array<float, kFloorSlots>, kFloorWorkArrays> floorWork{};
    std::array<std::array<std::array<float, kGeneratorSlots>, kFloorSlots>, kGeneratorWorkArrays> generatorWork{};

    // The load state of generator g of floor f in case c of method code m; all four indices must
    // lie within the capacities (checked: std::out_of_range otherwise).
    int& LoadState(int m, int c, int f, int g);
    int LoadState(int m, int c, int f, int g) const;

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

    // The temperature check of the temperature case at the load that did not govern it, per floor
    // and generator (filled by the four-case norms when the lowest output differs from the
    // nominal one; emptied at the start of every run).
    std::array<std::array<OtherLoadCheck, kGeneratorSlots>, kFloorSlots> otherLoadTemperature{};
    // Warnings of the norm calculations that the caller is given with the results (one text per
    // warning, in the order found); emptied by ResetCaseTables.
    std::vector<std::wstring> calculationWarnings;
};

// The one state of the loaded library, built on its first use.
CalcState& State();

// Runs fill(state) on the state: now when it is built already, else when it is built (the
// latest fill given). A library that is loaded and started but never given a project to calculate
// never builds its half a megabyte of state.
void FillStateWhenBuilt(void (*fill)(CalcState&));

// The large tables that a run start state need not keep, because every run fills them anew
// before it reads them (the load-case table, the verification tables but the secondary velocity
// table, the verification texts: ResetCaseTables and SetVerificationTexts) or no run changes them
// (the message table, built by InitSolver). TakeUnkeptTables moves them out of the state, which is
// then without any verification table; PutBackUnkeptTables moves them back in.
struct UnkeptTables {
    ZeroFilledTable<int> caseTable;
    CaseTableRange caseTouched;
    ZeroFilledTable<std::array<VerificationBlock, kMaxCases>> verificationTables;
    TouchedBlocks blocksTouched{};
    std::vector<MessageRow> messageTable;
    VerificationTextTable verificationTexts;
};

// The state at the start of the first calculation run of the current allocation (taken false
// until that run). The input allocation forgets it; every later run of the same allocation starts
// from it again (ExecuteSolverImpl), so that no run calculates from records an earlier run
// changed. It is kept without the tables of UnkeptTables but the secondary velocity table, kept
// apart. Both are made by the first run that takes them and their memory is kept from one
// allocation to the next. The state is made as a copy (it is large: not built empty first). Of the
// secondary velocity table only the case blocks a run gave out (the others are empty) are copied,
// into kMaxCases blocks of memory left as it comes, and marked in secondaryHeld: the other blocks
// are never written nor read, so neither table's pages are touched for them.
struct FreeMemory {
    void operator()(void* p) const noexcept { std::free(p); }
};
struct RunStart {
    bool taken = false;
    std::unique_ptr<CalcState> state;
    std::unique_ptr<VerificationBlock[], FreeMemory> secondaryVelocity;
    std::array<bool, kMaxCases> secondaryHeld{};
};
RunStart& RunStartState();

UnkeptTables TakeUnkeptTables(CalcState& state);
void PutBackUnkeptTables(CalcState& state, UnkeptTables&& tables);

// Number of load cases of a method: 4 for the codes 1 to 10, 2 G + 2 for EN 13384-2 (codes 11 and
// 12) with G generators in all, 0 for any other code.
int CaseCount(int method, int totalGenerators);
// 1 when the cases of the method fit the case table (at most kMaxCases); otherwise logs
// "\tERROR (<caller>) : ..." with the count and the capacity and answers 0. For the input
// allocation, before the case table is built.
int CheckCaseCapacity(int method, int totalGenerators, const wchar_t* caller);

// Case counts, case tables of the four norms for state.floorCount floors, run settings, and the
// five exported verification tables emptied (the secondary velocity table is kept). Called at the
// start of every calculation run. EN 13384-2 first gives every floor the generator count of
// floor 1; with more generators than its 42 cases hold, its table stays empty and its case count
// is capped at 42 (the input allocation refuses such systems beforehand).
void ResetCaseTables(CalcState& state);

// Makes the case blocks [0, cases) of every verification table present in memory at once, before
// the run writes into them: the tables are mapped from the system and each page would otherwise
// come with a fault of its own at its first write, which costs far more than making them all
// present in one request per table. Their contents stay as they are (a page never written reads
// as zeros either way); where the system cannot do it, the pages come at their first write.
void MakeCaseBlocksPresent(CalcState& state, int cases);

// Running numbers 1..G of the generators, floor by floor and by generator number within a floor;
// every floor takes the generator count of floor 1 first. Answers G.
int NumberGenerators(CalcState& state);

// Per-norm defaults, after the floor count, the generator count of floor 1, the layout and the
// arrangement codes were set: outside air, S_E and S_H, base and ventilation presets, the marks of
// the segment calculation and the generator presets of floors 1..floorCount.
void InitDefaultsUNI10640(CalcState& state);
void InitDefaultsUNI10641(CalcState& state);
void InitDefaultsEN13384_1(CalcState& state);
void InitDefaultsEN13384_2(CalcState& state);

// Empties every element record (the duct arrays, the generator records, the ventilation records)
// and the working records of the norm calculations over the whole capacity, as the input
// allocation does before it reads a case. Limits and shaft fields of the duct records are reset
// too, so nothing of an earlier project survives.
void ClearElementRecords(CalcState& state);

// The floor count, and a floor's generator count, held within the capacities: a reader indexing
// the tables by them stays inside whatever the input records say.
inline int ClampedFloorCount(const CalcState& state)
{
    return std::clamp(state.floorCount, 0, kMaxFloors);
}
inline int ClampedGeneratorCount(const CalcState& state, int f)
{
    return std::clamp(state.generatorCount[f], 0, kMaxGenerators);
}

} // namespace dravix
