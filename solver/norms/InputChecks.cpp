#include "solver/norms/InputChecks.h"

#include "solver/api/LibraryLog.h"
#include "solver/physics/HeatTransfer.h"
#include "solver/physics/Messages.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace dravix
{

namespace
{

// Rows of the message table used by the checks.
constexpr int kCE001 = 1, kCE004 = 4, kCE005 = 5, kCE006 = 6, kCE007 = 7, kCE008 = 8, kCE009 = 9, kCE010 = 10;
constexpr int kCA002 = 11, kCA004 = 13, kCE011 = 14, kCE012 = 15, kCE013 = 17, kCE014 = 18, kCE015 = 19;
constexpr int kCE016 = 20, kCE017 = 21, kCE018 = 22, kCE019 = 23, kCE020 = 24;
constexpr int kCE021 = 25, kCE022 = 26, kCE023 = 27, kCE024 = 28;
constexpr int kCE025 = 29, kCE026 = 30, kCE027 = 31, kCE028 = 32, kCE029 = 33, kCE030 = 34;

// Collects the kinds of the recorded messages: the check fails on the first error kind.
class Recorder
{
  public:
    explicit Recorder(CalcState& state) : m_state(state) {}
    void Record(bool fault, int row, int floor, int generator)
    {
        if (fault && RecordMessage(m_state, row, floor, generator) == kKindError)
            m_failed = true;
    }
    int Answer() const { return m_failed ? 0 : 1; }

  private:
    CalcState& m_state;
    bool m_failed = false;
};

bool innerSectionEmpty(const DuctRecord& d)
{
    return d.innerSideA == 0.0f && d.innerSideB == 0.0f && d.innerRadius == 0.0f && d.innerArea == 0.0f &&
           d.innerHydraulicDiameter == 0.0f;
}

bool outerSectionEmpty(const DuctRecord& d)
{
    return d.outerSideA == 0.0f && d.outerSideB == 0.0f && d.outerRadius == 0.0f && d.outerArea == 0.0f &&
           d.outerHydraulicDiameter == 0.0f;
}

// The inner duct of a coaxial pair does not fit inside the outer one.
bool coaxialMisfit(const DuctRecord& inner, const DuctRecord& outer)
{
    return outer.coaxialMark == kCoaxialPair && inner.innerShape == kShapeCircular &&
           inner.outerRadius >= outer.innerRadius;
}

// The pipe rows shared by UNI 10641, EN 13384-1 and EN 13384-2.
void checkPipes(Recorder& r, CalcState& state, int f, int g)
{
    const DuctRecord& flue = state.CanaleFumo[f][g];
    r.Record(state.generators[f][g].category == 0, kCE011, f, g);
    r.Record(flue.elementKind == 0, kCE004, f, g);
    r.Record(flue.innerShape == 0, kCE005, f, g);
    r.Record(flue.outerShape == 0, kCE006, f, g);
    r.Record(coaxialMisfit(flue, state.CanaleAria[f][g]), kCE012, f, g);
}

void checkChimneySegment(Recorder& r, CalcState& state, int f)
{
    const DuctRecord& segment = state.CondottoFumi[f];
    r.Record(segment.innerShape == 0, kCE007, f, 0);
    r.Record(segment.outerShape == 0, kCE008, f, 0);
    r.Record(innerSectionEmpty(segment), kCE009, f, 0);
    r.Record(outerSectionEmpty(segment), kCE010, f, 0);
    r.Record(coaxialMisfit(segment, state.CondottoAria[f]), kCE030, f, 0);
}

// The sizes of the ducts a norm calculates, read from the export: a section, a length or a wall
// resistance that is zero, negative or not a number has no physical meaning, and calculated it
// gives pressures and temperatures that can pass a check. Each fault is logged as an ERROR naming
// the element, its floor and generator, the field, its value and the accepted range.
class SizeChecks
{
  public:
    // kind names the element in the log; lengthMustBePositive for a chimney segment, whose length
    // carries its height.
    void Duct(const DuctRecord& d, const wchar_t* kind, int f, int g, bool lengthMustBePositive)
    {
        section(d.innerShape, d.innerRadius, d.innerSideA, d.innerSideB, d.innerHydraulicDiameter, d.innerArea,
                kind, L"INT", f, g);
        section(d.outerShape, d.outerRadius, d.outerSideA, d.outerSideB, d.outerHydraulicDiameter, d.outerArea,
                kind, L"EXT", f, g);
        if (lengthMustBePositive)
            positive(d.length, kind, L"SVILUPPO", L"m", f, g);
        else
            notNegative(d.length, kind, L"SVILUPPO", L"m", f, g);
        notNegative(d.wallResistance, kind, L"RT", L"m2K/W", f, g);
        if (!std::isfinite(d.height))
            refuse(d.height, kind, L"ALTEZZA", L"m", L"un numero finito", f, g);
    }
    // The four flue-gas species: every density, mixture and gas property of the calculation needs
    // each one's molar mass and its three property coefficient sets.
    void Species(const std::array<SpeciesRecord, kSpeciesCount>& species)
    {
        static const wchar_t* const names[kSpeciesCount] = {L"CO2", L"O2", L"H2O", L"N2"};
        static const wchar_t* const sets[3] = {L"calore specifico", L"conducibilita' termica", L"viscosita'"};
        for (int s = 0; s < kSpeciesCount; ++s) {
            const SpeciesRecord& sp = species[s];
            if (!(sp.molarMass > 0.0f) || !std::isfinite(sp.molarMass)) {
                LogLine(L"\tERROR  (ExecuteSolver) : specie {}: <{}_MASSA_MOL> = {:g} non valido (ammesso: maggiore di 0)",
                        names[s], names[s], static_cast<double>(sp.molarMass));
                m_failed = true;
            }
            for (int k = 0; k < 3; ++k) {
                bool any = false;
                bool finite = true;
                for (int t = 0; t < 4; ++t) {
                    any = any || sp.sets[k].a[t] != 0.0f || sp.sets[k].b[t] != 0.0f;
                    finite = finite && std::isfinite(sp.sets[k].a[t]) && std::isfinite(sp.sets[k].b[t]);
                }
                if (any && finite)
                    continue;
                LogLine(L"\tERROR  (ExecuteSolver) : specie {}: mancano i coefficienti di {} (<{}_PROPRIETA>)",
                        names[s], sets[k], names[s]);
                m_failed = true;
            }
        }
    }
    int Answer() const { return m_failed ? 0 : 1; }

  private:
    void section(int shape, float radius, float sideA, float sideB, float hydraulic, float area, const wchar_t* kind,
                 const wchar_t* side, int f, int g)
    {
        const std::wstring s = side;
        switch (shape) {
        case kShapeCircular:
            positive(2.0f * radius, kind, (L"DIAM_" + s).c_str(), L"m", f, g);
            break;
        case kShapeRectangular:
            positive(sideA, kind, (L"A_" + s).c_str(), L"m", f, g);
            positive(sideB, kind, (L"B_" + s).c_str(), L"m", f, g);
            break;
        case kShapeGeneric:
            positive(hydraulic, kind, (L"DIAM_H_" + s).c_str(), L"m", f, g);
            positive(area, kind, (L"AREA_" + s).c_str(), L"m2", f, g);
            break;
        default:
            break; // an undefined shape has its own message
        }
    }
    void positive(float value, const wchar_t* kind, const wchar_t* field, const wchar_t* unit, int f, int g)
    {
        if (!(value > 0.0f) || !std::isfinite(value))
            refuse(value, kind, field, unit, L"maggiore di 0", f, g);
    }
    void notNegative(float value, const wchar_t* kind, const wchar_t* field, const wchar_t* unit, int f, int g)
    {
        if (!(value >= 0.0f) || !std::isfinite(value))
            refuse(value, kind, field, unit, L"0 o maggiore", f, g);
    }
    void refuse(float value, const wchar_t* kind, const wchar_t* field, const wchar_t* unit, const wchar_t* range, int f,
                int g)
    {
        LogLine(L"\tERROR  (ExecuteSolver) : {} piano {} generatore {}: <{}> = {:g} {} non valido (ammesso: {})", kind,
                f, g, field, static_cast<double>(value), unit, range);
        m_failed = true;
    }

    bool m_failed = false;
};

// The species data, the chimney segments and flue pipes of every floor (and the collectors or
// secondary ducts where the norm has them).
int checkSizes(const CalcState& state, bool collectors, bool secondaryDucts)
{
    SizeChecks c;
    c.Species(state.species);
    for (int f = 1; f <= ClampedFloorCount(state); ++f) {
        c.Duct(state.CondottoFumi[f], L"Condotto fumi", f, 0, true);
        if (secondaryDucts)
            c.Duct(state.CondottoFumiSec[f], L"Condotto fumi secondario", f, 0, true);
        const int count = ClampedGeneratorCount(state, f);
        for (int g = 1; g <= count; ++g) {
            c.Duct(state.CanaleFumo[f][g], L"Canale da fumo", f, g, false);
            if (collectors && count > 1)
                c.Duct(state.CollettoreFumo[f][g], L"Collettore", f, g, false);
        }
    }
    return c.Answer();
}

} // namespace

int CheckInpUNI10640(CalcState& state)
{
    Recorder r(state);
    const int n = ClampedFloorCount(state);
    r.Record(state.altitude < 0.0f, kCE001, 0, 0);
    r.Record(state.CondottoFumi[n].height < 3.0f, kCE016, 0, 0);
    for (int f = 1; f <= n; ++f) {
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g) {
            const GeneratorRecord& gen = state.generators[f][g];
            const DuctRecord& flue = state.CanaleFumo[f][g];
            r.Record(gen.airDraft <= 0.0f, kCE017, f, g);
            r.Record(gen.zinttir <= 0.0f, kCE018, f, g);
            r.Record(flue.elementKind == 0, kCE004, f, g);
            r.Record(flue.innerShape == 0, kCE005, f, g);
            r.Record(flue.outerShape == 0, kCE006, f, g);
        }
        const VentilationRecord& v = state.ventilation[f];
        r.Record(v.ventilationArea <= 0.0f, kCE019, f, 0);
        r.Record(v.ventilationZ <= 0.0f, kCE020, f, 0);
        const DuctRecord& primary = state.CondottoFumi[f];
        r.Record(primary.innerShape == 0, kCE021, f, 0);
        r.Record(primary.outerShape == 0, kCE022, f, 0);
        r.Record(innerSectionEmpty(primary), kCE023, f, 0);
        r.Record(outerSectionEmpty(primary), kCE024, f, 0);
        const DuctRecord& secondary = state.CondottoFumiSec[f];
        r.Record(secondary.innerShape == 0, kCE025, f, 0);
        r.Record(secondary.outerShape == 0, kCE026, f, 0);
        r.Record(innerSectionEmpty(secondary), kCE027, f, 0);
        r.Record(outerSectionEmpty(secondary), kCE028, f, 0);
        r.Record(secondary.height < 1.99f, kCE029, f, 0);
    }
    return std::min(r.Answer(), checkSizes(state, false, true));
}

int CheckInpEN13384_1(CalcState& state)
{
    Recorder r(state);
    const int n = ClampedFloorCount(state);
    r.Record(state.altitude < 0.0f, kCE001, 0, 0);
    r.Record(state.CondottoFumi[n].height < 2.0f, kCA002, 0, 0);
    r.Record(state.floorCount > 6 && state.baseArea <= 0.0f, kCA004, 0, 0);
    for (int f = 1; f <= n; ++f) {
        for (int g = 1; g <= ClampedGeneratorCount(state, f); ++g)
            checkPipes(r, state, f, g);
        checkChimneySegment(r, state, f);
    }
    return std::min(r.Answer(), checkSizes(state, false, false));
}

int CheckInpUNI10641(CalcState& state)
{
    return CheckInpEN13384_1(state);
}

int CheckInpEN13384_2(CalcState& state)
{
    Recorder r(state);
    const int n = ClampedFloorCount(state);
    r.Record(state.altitude < 0.0f, kCE001, 0, 0);
    for (int f = 1; f <= n; ++f) {
        const int count = ClampedGeneratorCount(state, f);
        for (int g = 1; g <= count; ++g) {
            checkPipes(r, state, f, g);
            if (count > 1) {
                const DuctRecord& collector = state.CollettoreFumo[f][g];
                r.Record(collector.elementKind == 0, kCE013, f, g);
                r.Record(collector.innerShape == 0, kCE014, f, g);
                r.Record(collector.outerShape == 0, kCE015, f, g);
            }
        }
        checkChimneySegment(r, state, f);
    }
    return std::min(r.Answer(), checkSizes(state, true, false));
}

} // namespace dravix
