#include "solver/physics/CalcState.h"

#include "platform/Memory.h"
#include "solver/api/LibraryLog.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace dravix
{

namespace
{

// The state once built, released when the library is unloaded, and what fills it when it is built.
struct HeldState {
    std::atomic<CalcState*> ready{nullptr};
    std::mutex lock;
    std::unique_ptr<CalcState> state;
    void (*fill)(CalcState&) = nullptr;
};

HeldState& held()
{
    static HeldState h;
    return h;
}

} // namespace

CalcState& State()
{
    HeldState& h = held();
    if (CalcState* ready = h.ready.load(std::memory_order_acquire))
        return *ready;
    std::lock_guard<std::mutex> guard(h.lock);
    if (!h.state) {
        // Every member is set by its own initializer: built without zeroing the whole block first
        // (which make_unique's value-initialisation would add, a second pass over half a megabyte).
        std::unique_ptr<CalcState> state(new CalcState);
        if (h.fill)
            h.fill(*state);
        h.state = std::move(state);
        h.ready.store(h.state.get(), std::memory_order_release);
    }
    return *h.state;
}

void FillStateWhenBuilt(void (*fill)(CalcState&))
{
    HeldState& h = held();
    {
        std::lock_guard<std::mutex> guard(h.lock);
        h.fill = fill;
        if (!h.state)
            return;
    }
    fill(*h.state);
}

RunStart& RunStartState()
{
    // Built on first use and released when the library is unloaded; heap-held for its size.
    static const std::unique_ptr<RunStart> start = std::make_unique<RunStart>();
    return *start;
}

int CaseCount(int method, int totalGenerators)
{
    if (method >= 1 && method <= 10)
        return 4;
    if (method == kMethodEN13384_2 || method == kMethodEN13384_2 + 1)
        return 2 * totalGenerators + 2;
    return 0;
}

int CheckCaseCapacity(int method, int totalGenerators, const wchar_t* caller)
{
    const int cases = CaseCount(method, totalGenerators);
    if (cases <= kMaxCases)
        return 1;
    LogLine(L"\tERROR ({}) : Casi di carico oltre la capacit\u00E0 del calcolo: {} per {} generatori (massimo {})",
            caller, cases, totalGenerators, kMaxCases);
    return 0;
}

} // namespace dravix

namespace dravix
{

namespace
{

size_t caseIndex(int m, int c, int f, int g)
{
    if (m < 0 || m >= kMethodCodes || c < 0 || c >= kMaxCases || f < 0 || f >= kFloorSlots || g < 0 ||
        g >= kGeneratorSlots)
        throw std::out_of_range("load case index beyond the case table");
    return ((static_cast<size_t>(m) * kMaxCases + c) * kFloorSlots + f) * kGeneratorSlots + g;
}

void copyGeneratorCount(CalcState& state)
{
    const int perFloor = std::clamp(state.generatorCount[1], 0, kMaxGenerators);
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        state.generatorCount[f] = perFloor;
}

void setMarks(DuctRecord& record, int kind, int coaxial, int thermal)
{
    record.elementKind = kind;
    record.coaxialMark = coaxial;
    record.thermalMode = thermal;
}

// Outside air and the generator presets shared by the four norms.
void commonDefaults(CalcState& state)
{
    state.airTemperature = 293.15f;
    state.altitude = -1.0f;
    state.projectTemperature = 273.15f;
    state.R_L = 288.0f;
    state.outsideAir = {0.0f, 0.21f, 0.0f, 0.79f};
    state.S_H = 0.5f;
    copyGeneratorCount(state);
}

// The defaults of a chimney with a compensation opening at its foot, with the flow safety
// coefficient S_E: no opening area, its loss coefficient 4.
void chimneyDefaults(CalcState& state, float S_E)
{
    commonDefaults(state);
    state.S_E = S_E;
    state.baseArea = 0.0f;
    state.baseCoefficient = 4.0f;
}

float celsiusToKelvin(const CalcState& state, float celsius)
{
    const UnitRecord& u = state.units[kUnitTemperature];
    // Before the unit table is built the temperature unit is the identity shifted by 273.15.
    if (u.scale == 0.0f)
        return celsius + 273.15f;
    return (celsius - u.a) * u.scale + u.b;
}

void generatorPresets(CalcState& state)
{
    const float zero = celsiusToKelvin(state, 0.0f);
    for (int f = 1; f <= ClampedFloorCount(state); ++f) {
        for (int g = 1; g <= kMaxGenerators; ++g) {
            GeneratorRecord& gen = state.generators[f][g];
            gen.outsideTemperature = state.airTemperature;
            gen.referenceTemperatures = {zero, zero};
            gen.name = std::string(28, ' ');
            for (auto& row : gen.levelTemperatures)
                row.fill(273.15f);
            for (auto& row : gen.levelFlags)
                row.fill(1);
        }
    }
}

int applianceTypeOfFirst(const CalcState& state)
{
    return state.generators[1][1].category;
}

// The marks of UNI 10641, EN 13384-1 and (with the chimney arrangement) EN 13384-2.
void marksOfPipes(CalcState& state, int arrangement, bool collectors)
{
    state.flueMode = 1;
    state.airMode = arrangement == 3 ? 2 : 1;
    const int n = ClampedFloorCount(state);
    for (int f = 0; f <= n; ++f) {
        setMarks(state.CondottoFumi[f], state.layout, state.chimneyArrangement, state.flueMode);
        setMarks(state.CondottoAria[f], state.layout, state.chimneyArrangement, state.airMode);
        for (int g = 0; g < kGeneratorSlots; ++g) {
            setMarks(state.CanaleFumo[f][g], state.layout, arrangement, state.flueMode);
            setMarks(state.CanaleAria[f][g], state.layout, arrangement, state.airMode);
            if (collectors) {
                setMarks(state.CollettoreFumo[f][g], state.layout, arrangement, state.flueMode);
                setMarks(state.CollettoreAria[f][g], state.layout, arrangement, state.flueMode);
            }
        }
    }
}

void clearDuct(DuctRecord& record)
{
    record = DuctRecord{};
}

} // namespace

int& CalcState::LoadState(int m, int c, int f, int g)
{
    const size_t cell = caseIndex(m, c, f, g);
    if (caseTouched.first >= caseTouched.end) {
        caseTouched = {cell, cell + 1};
    } else {
        caseTouched.first = std::min(caseTouched.first, cell);
        caseTouched.end = std::max(caseTouched.end, cell + 1);
    }
    return caseTable[cell];
}

int CalcState::LoadState(int m, int c, int f, int g) const
{
    return caseTable[caseIndex(m, c, f, g)];
}

int NumberGenerators(CalcState& state)
{
    copyGeneratorCount(state);
    for (auto& row : state.generatorNumbers)
        row.fill(0);
    int number = 0;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        for (int g = 1; g <= state.generatorCount[f]; ++g)
            state.generatorNumbers[f][g] = ++number;
    return number;
}

namespace
{

// Makes the pages of [from, to) of a table the system mapped present in one request, before the
// run writes into them (see MakeCaseBlocksPresent). Their contents stay as they are.
void makePresent(const void* from, const void* to)
{
    static const uintptr_t page = static_cast<uintptr_t>(platform::PageSize());
    const uintptr_t first = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(to);
    if (first < end)
        platform::MapNowForWriting(first, end - first);
}

// The load-case cells of method m for the cases [0, cases) present at once (a table too small
// to be mapped from the system comes from the heap, whose pages are there already).
void makeCasesPresent(CalcState& state, int m, int cases)
{
    if (state.caseTable.size() * sizeof(int) < ZeroFilledAllocator<int>::kMappedBytes || m < 0 ||
        m >= kMethodCodes || cases <= 0)
        return;
    const int* const method = state.caseTable.data() + caseIndex(m, 0, 0, 0);
    makePresent(method, method + static_cast<size_t>(std::min(cases, kMaxCases)) * kFloorSlots * kGeneratorSlots);
}

} // namespace

void MakeCaseBlocksPresent(CalcState& state, int cases)
{
    cases = std::clamp(cases, 0, kMaxCases);
    if (cases == 0 || state.verificationTables.size() * sizeof(state.verificationTables[0]) <
                          ZeroFilledAllocator<std::array<VerificationBlock, kMaxCases>>::kMappedBytes)
        return;
    for (auto& table : state.verificationTables)
        makePresent(table.data(), table.data() + cases);
}

void ResetCaseTables(CalcState& state)
{
    for (auto& floor : state.otherLoadTemperature)
        floor.fill(OtherLoadCheck{});
    state.calculationWarnings.clear();
    for (int m = 1; m <= 10; ++m)
        state.caseCounts[m] = 4;
    // Only the cells written since the last reset can be other than 0.
    const size_t end = std::min(state.caseTouched.end, state.caseTable.size());
    if (state.caseTouched.first < end)
        std::fill(state.caseTable.begin() + static_cast<std::ptrdiff_t>(state.caseTouched.first),
                  state.caseTable.begin() + static_cast<std::ptrdiff_t>(end), 0);
    state.caseTouched = CaseTableRange{};
    // The cells written below, and every case of the run's own method (a floor's generators copy
    // the load states of its first one in every case), are made present in one request per method
    // instead of a page fault per page at their first write.
    if (state.method > 0)
        makeCasesPresent(state, state.method, kMaxCases);
    for (const int m : {kMethodUNI10640, kMethodUNI10641, kMethodEN13384_1})
        if (m != state.method)
            makeCasesPresent(state, m, 4);
    for (int m = 1; m <= 19; ++m)
        state.runSettings[m] = {0.01f, 0.001f, 0.8f};
    state.runSettings[kMethodEN13384_2].pressureTolerance = 0.01f;

    const int n = ClampedFloorCount(state);
    if (n >= 1) {
        // UNI 10640: all floors at maximum, floor 1 at minimum, the floor below the top at maximum
        // (none with one floor), floor 1 at maximum.
        for (int f = 1; f <= n; ++f)
            state.LoadState(kMethodUNI10640, 0, f, 1) = 2;
        state.LoadState(kMethodUNI10640, 1, 1, 1) = 1;
        if (n >= 2)
            state.LoadState(kMethodUNI10640, 2, n - 1, 1) = 2;
        state.LoadState(kMethodUNI10640, 3, 1, 1) = 2;

        // UNI 10641: the same, with the top floor in case 2.
        for (int f = 1; f <= n; ++f)
            state.LoadState(kMethodUNI10641, 0, f, 1) = 2;
        state.LoadState(kMethodUNI10641, 1, 1, 1) = 1;
        state.LoadState(kMethodUNI10641, 2, n, 1) = 2;
        state.LoadState(kMethodUNI10641, 3, 1, 1) = 2;

        // EN 13384-1: one appliance, maximum in cases 0, 2, 3 and minimum in case 1.
        state.LoadState(kMethodEN13384_1, 0, 1, 1) = 2;
        state.LoadState(kMethodEN13384_1, 1, 1, 1) = 1;
        state.LoadState(kMethodEN13384_1, 2, 1, 1) = 2;
        state.LoadState(kMethodEN13384_1, 3, 1, 1) = 2;
    }

    // EN 13384-2: all at maximum, all at minimum, then each generator alone at maximum and each
    // alone at minimum, in the running order of the generators.
    const int G = NumberGenerators(state);
    const int cases = 2 * G + 2;
    if (state.method != kMethodEN13384_2)
        makeCasesPresent(state, kMethodEN13384_2, cases);
    state.caseCounts[kMethodEN13384_2] = std::min(cases, kMaxCases);
    state.caseCounts[kMethodEN13384_2 + 1] = std::min(cases, kMaxCases);
    if (G >= 1 && cases <= kMaxCases) {
        for (int f = 1; f <= n; ++f) {
            for (int g = 1; g <= state.generatorCount[f]; ++g) {
                const int s = state.generatorNumbers[f][g];
                state.LoadState(kMethodEN13384_2, 0, f, g) = 2;
                state.LoadState(kMethodEN13384_2, 1, f, g) = 1;
                state.LoadState(kMethodEN13384_2, s + 1, f, g) = 2;
                state.LoadState(kMethodEN13384_2, s + 1 + G, f, g) = 1;
            }
        }
    }

    // Only the blocks given out since the last reset can be other than empty.
    static const VerificationBlock empty{};
    for (size_t t = 0; t < state.verificationTables.size() && t < state.blocksTouched.size(); ++t) {
        if (t == kSecondaryVelocityTable)
            continue;
        for (size_t c = 0; c < kMaxCases; ++c)
            if (state.blocksTouched[t][c]) {
                state.verificationTables[t][c] = empty;
                state.blocksTouched[t][c] = false;
            }
    }
}

UnkeptTables TakeUnkeptTables(CalcState& state)
{
    UnkeptTables tables;
    tables.caseTable = std::move(state.caseTable);
    tables.caseTouched = state.caseTouched;
    tables.verificationTables = std::move(state.verificationTables);
    tables.blocksTouched = state.blocksTouched;
    tables.messageTable = std::move(state.messageTable);
    tables.verificationTexts = std::move(state.verificationTexts);
    state.caseTable.clear();
    state.caseTouched = CaseTableRange{};
    state.verificationTables.clear();
    state.blocksTouched = TouchedBlocks{};
    state.messageTable.clear();
    state.verificationTexts = VerificationTextTable();
    return tables;
}

void PutBackUnkeptTables(CalcState& state, UnkeptTables&& tables)
{
    state.caseTable = std::move(tables.caseTable);
    state.caseTouched = tables.caseTouched;
    state.verificationTables = std::move(tables.verificationTables);
    state.blocksTouched = tables.blocksTouched;
    state.messageTable = std::move(tables.messageTable);
    state.verificationTexts = std::move(tables.verificationTexts);
}

void InitDefaultsUNI10640(CalcState& state)
{
    commonDefaults(state);
    state.S_E = 1.2f;
    const int n = ClampedFloorCount(state);
    for (int f = 1; f <= n; ++f) {
        state.ventilation[f].ventilationZ = 2.0f;
        state.ventilation[f].ventilationArea = 0.015f;
    }
    state.flueMode = 1;
    state.airMode = state.chimneyArrangement == 3 ? 2 : 1;
    for (int f = 0; f <= n; ++f) {
        setMarks(state.CondottoFumi[f], state.layout, state.chimneyArrangement, state.chimneyArrangement == 3 ? 2 : 1);
        setMarks(state.CondottoFumiSec[f], state.layout, state.chimneyArrangement, 1);
        for (int g = 0; g < kGeneratorSlots; ++g)
            setMarks(state.CanaleFumo[f][g], 1, 1, 1);
    }
    // The base takes the section shapes of the first segment.
    if (n >= 1) {
        for (auto* records : {&state.CondottoFumi, &state.CondottoFumiSec}) {
            (*records)[0].innerShape = (*records)[1].innerShape;
            (*records)[0].outerShape = (*records)[1].outerShape;
        }
    }
    generatorPresets(state);
}

void InitDefaultsUNI10641(CalcState& state)
{
    chimneyDefaults(state, 1.2f);
    NumberGenerators(state);
    marksOfPipes(state, state.pipeArrangement, false);
    generatorPresets(state);
}

void InitDefaultsEN13384_1(CalcState& state)
{
    chimneyDefaults(state, state.pressureMode == 1 ? 1.2f : 1.5f);
    if (ClampedFloorCount(state) >= 1)
        state.ventilation[1].airPressure = applianceTypeOfFirst(state) == 5 ? 0.0f : 4.0f;
    marksOfPipes(state, state.pipeArrangement, false);
    generatorPresets(state);
}

void InitDefaultsEN13384_2(CalcState& state)
{
    chimneyDefaults(state, state.pressureMode == 1 ? 1.2f : 1.5f);
    const float airPressure = applianceTypeOfFirst(state) == 5 ? 0.0f : 4.0f;
    for (int f = 1; f <= ClampedFloorCount(state); ++f)
        state.ventilation[f].airPressure = airPressure;
    NumberGenerators(state);
    marksOfPipes(state, state.chimneyArrangement, true);
    generatorPresets(state);
}

void ClearElementRecords(CalcState& state)
{
    for (auto* records : {&state.CondottoFumi, &state.CondottoFumiSec, &state.CondottoAria})
        for (DuctRecord& r : *records)
            clearDuct(r);
    for (auto* records : {&state.CanaleFumo, &state.CanaleAria, &state.CollettoreFumo, &state.CollettoreAria})
        for (auto& floor : *records)
            for (DuctRecord& r : floor)
                clearDuct(r);
    for (auto& floor : state.generators)
        for (GeneratorRecord& g : floor)
            g = GeneratorRecord{};
    for (VentilationRecord& v : state.ventilation)
        v = VentilationRecord{};
    for (auto& a : state.floorWork)
        a.fill(0.0f);
    for (auto& a : state.generatorWork)
        for (auto& row : a)
            row.fill(0.0f);
}

} // namespace dravix
