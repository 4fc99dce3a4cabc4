/*
 * Sets up the start values of a whole flue and air network before its elements are calculated.
 * CalcJunctionNetwork resets the records, checks the input, places the chimney segments and
 * computes the air density, then adds up flows and mixes gases along each floor, and finally
 * assigns outside conditions. The order counts, because each collector mixes its own pipe with the
 * neighbouring collector handled just before it. SpecialCaseIndex picks the one case that runs
 * with the design temperature, and SiteFromState supplies the site values it works on. The two
 * Clear functions reset single records.
 */
#include "solver/physics/StartState.h"

#include "solver/physics/DuctFlow.h"
#include "solver/physics/HeatTransfer.h"

#include <algorithm>
#include <cmath>

namespace dravix
{

namespace
{

// Category that can have draught dilution, and only with method kMethodEN13384_1 and with zinttir
// and airDraft of the floor's first generator both non-zero.
constexpr int kApplianceWithDiverter = 4;
// Flow given to a pipe or segment that carries nothing, so that no element has a zero flow, kg/s.
constexpr float kLeakFlow = 1e-6f;

// Reference temperature of the dilution mixing at a draught diverter and of the collector mixing.
constexpr float kDiverterReference = 273.0f;
constexpr float kCollectorReference = 273.15f;
// Applies to the diverter mixing only; the collectors use the tolerance passed in by the caller.
constexpr float kDiverterTolerance = 0.01f;

// The species values that mixing needs, gathered once per network because mixInto is called again
// for each generator.
struct SpeciesHeat {
    Composition molarMasses{};
    std::array<PropertyCoefficients, 4> specificHeat{};
};

SpeciesHeat speciesHeatOf(const CalcState& state)
{
    SpeciesHeat h;
    for (size_t j = 0; j < h.molarMasses.size(); ++j) {
        h.molarMasses[j] = state.species[j].molarMass;
        h.specificHeat[j] = state.species[j].sets[kSetSpecificHeat];
    }
    return h;
}

// The fractions are stored by species first and load level second, so this picks one column. The
// level is used as an index unchecked; callers clamp it first.
Composition levelComposition(const GeneratorRecord& generator, int level)
{
    Composition c{};
    for (int j = 0; j < kSpeciesCount; ++j) {
        c[j] = generator.flueGasFractions[j][level];
    }
    return c;
}

// Outer-side temperature of an element in the special case: the exposed part sees the design
// temperature.
float exposedTemperature(const SiteRecord& site, float exposure)
{
    // Exposure is a percentage: with 25, air at 288 K and a design temperature of 258 K, the
    // result is 216 + 64.5 = 280.5 K.
    return static_cast<float>((1.0 - exposure / 100.0) * site.airTemperature +
                              (exposure / 100.0) * site.designTemperature);
}

// Mixes stream 1 (into) with stream 2 (from) into target: composition, total flow and inlet
// temperature from temperature1 and temperature2. Answers the mixing answer (negative ends).
int mixInto(DuctRecord& target, Composition& composition1, float flow1, float temperature1, Composition& composition2,
            float flow2, float temperature2, const SpeciesHeat& heat, float reference, float tolerance,
            MessageList& list)
{
    // The mixing works on local values, so a failure leaves the target as it was.
    Composition mixture = target.fv;
    float total = 0.0f;
    int answer = MixComposition(list, composition1, composition2, flow2, mixture, flow1, total, heat.molarMasses, 1);
    if (answer < 0) {
        return answer;
    }
    float temperature = 0.0f;
    // Has to follow MixComposition, since it takes the mixture and the total flow found there.
    answer = MixTemperature(composition1, mixture, flow1, flow2, total, heat.molarMasses, temperature1, temperature2,
                            temperature, reference, heat.specificHeat, tolerance, 1, list, composition2);
    if (answer < 0) {
        return answer;
    }
    target.fv = mixture;
    target.m = total;
    target.ti = temperature;
    return answer;
}

} // namespace

// airDensity is not set here: CalcJunctionNetwork derives it, because it depends on whether the
// case is the special one.
SiteRecord SiteFromState(const CalcState& state, float outsidePressure)
{
    SiteRecord site;
    site.outsidePressure = outsidePressure;
    site.airTemperature = state.airTemperature;
    site.designTemperature = state.projectTemperature;
    site.altitude = state.altitude;
    site.outsideAir = state.outsideAir;
    site.airGasConstant = state.R_L;
    site.flowSafety = state.S_E;
    site.temperatureCorrection = state.S_H;
    return site;
}

// Uses the stored case count of the method and, if that is 0, the count CaseCount gives for the
// number of generators. The special case is the one after the first half: 8 cases give index 5,
// and 5 cases give 2 + 1 = 3.
int SpecialCaseIndex(const CalcState& state, int method)
{
    int count = 0;
    // Keeps an unknown method code from indexing the table; it goes on to CaseCount instead.
    if (method >= 0 && method < kMethodCodes) {
        count = state.caseCounts[method];
    }
    if (count == 0) {
        int generators = 0;
        // Floors are numbered from 1; slot 0 is not an occupied floor and is left out of the sum.
        for (int f = 1; f <= std::min(state.floorCount, kMaxFloors); ++f) {
            generators += state.generatorCount[f];
        }
        count = CaseCount(method, generators);
    }
    return count / 2 + 1;
}

// Changes state, base and site in place. Returns -1 with a message for bad input, a negative
// answer of a correlation as soon as one occurs, and otherwise the answer of the last mixing, or 0
// if nothing was mixed. After a failure the records filled up to that point stay changed.
int CalcJunctionNetwork(int method, CalcState& state, DuctRecord& base, SiteRecord& site, int caseIndex,
                        float tolerance, MessageList& list)
{
    // The case table holds kMaxCases cases of kMethodCodes methods: anything else is no case.
    if (method < 0 || method >= kMethodCodes || caseIndex < 0 || caseIndex >= kMaxCases) {
        list.Append(135);
        return -1;
    }
    // Bounds the loops below by the size of the floor tables; a negative count is treated as no
    // floors.
    const int floors = std::min(std::max(state.floorCount, 0), kMaxFloors);
    const bool special = caseIndex == SpecialCaseIndex(state, method);
    // Copied by value, so the mixing calls below work from the outside air as it was on entry.
    const Composition air = site.outsideAir;
    const float Ta = site.airTemperature;

    // 1. The compensation opening at the foot starts empty, full of air.
    base.alphaInner = base.alphaOuter = base.transmission = base.coolingFactor = 0.0f;
    base.m = base.density = base.meanVelocity = base.outletVelocity = 0.0f;
    base.ti = base.meanTemperature = base.tu = base.secondOutletTemperature = 0.0f;
    base.innerWallTemperature = base.outerWallTemperature = base.dewPoint = 0.0f;
    base.lossPressureChange = base.collectorPressureChange = base.junctionPressureChange = 0.0f;
    base.staticPressure = base.pressure = base.frictionPressureLoss = base.draught = 0.0f;
    // Fixed air of 21 and 79 percent in slots 1 and 3, independent of the outside air composition
    // given for the site.
    base.fv = {0.0f, 0.21f, 0.0f, 0.79f};
    base.wallGeometryError = 0;
    base.shaftId = 0;
    base.innerCharacteristicSize = base.outerCharacteristicSize = 0.0f;
    base.wallsDone = -1;
    base.innerShapeFactor = base.outerShapeFactor = 1.0f;

    // 2. Every pipe and collector starts with outside air.
    for (int f = 0; f < kFloorSlots; ++f) {
        for (int g = 0; g < kGeneratorSlots; ++g) {
            state.CanaleFumo[f][g].fv = air;
            state.CanaleAria[f][g].fv = air;
            for (DuctRecord* collector : {&state.CollettoreFumo[f][g], &state.CollettoreAria[f][g]}) {
                collector->fv = air;
                collector->ti = collector->meanTemperature = collector->tu = collector->secondOutletTemperature = Ta;
            }
            state.CanaleFumo[f][g].secondOutletTemperature = Ta;
        }
        state.CondottoFumi[f].fv = air;
        state.CondottoAria[f].fv = air;
    }

    // 3. Checks.
    bool failed = false;
    for (int i = 0; i < floors; ++i) {
        const DuctRecord& segment = state.CondottoFumi[i];
        // A height greater than the length would take asin in step 4 outside its domain and make
        // every later position NaN. One offender is enough, so the message appears once.
        if (segment.length != 0.0f && std::fabs(segment.height / segment.length) > 1.0f) {
            list.Append(97);
            failed = true;
            break;
        }
    }
    // The design temperature is required only in the special case, where step 5 divides by it; the
    // other cases divide by Ta, checked below.
    if (special && site.designTemperature == 0.0f) {
        list.Append(98);
        failed = true;
    }
    if (site.airGasConstant == 0.0f) {
        list.Append(99);
        failed = true;
    }
    if (!special && Ta == 0.0f) {
        list.Append(100);
        // Being the last check, it can return at once; the messages collected before it are
        // already in the list.
        return -1;
    }
    if (failed) {
        return -1;
    }

    // 4. Positions of the chimney segments. A sloped segment advances by its length times the
    // cosine of its slope (the height would understate the advance).
    for (int i = 0; i < floors; ++i) {
        const DuctRecord& segment = state.CondottoFumi[i];
        double advance = 0.0;
        if (segment.length > 0.0f) {
            // A segment 5 m long that rises 3 m has a sine of 0.6 and a cosine of 0.8, so it
            // advances 4 m.
            advance = segment.length * std::cos(std::asin(static_cast<double>(segment.height) / segment.length));
        }
        state.CondottoFumi[i + 1].horizontalPosition = static_cast<float>(segment.horizontalPosition + advance);
        // The height is added even when the length is zero, unlike the horizontal advance.
        state.CondottoFumi[i + 1].heightPosition = segment.heightPosition + segment.height;
    }

    // 5. Outside air density.
    const float densityTemperature = special ? site.designTemperature : Ta;
    // Ideal gas law: 101325 Pa, 288.15 K and 287 J/(kg K) give about 1.225 kg/m3. The lower the
    // temperature, the denser the air. The diverter calculation in step 6 already needs this
    // value.
    site.airDensity =
        static_cast<float>(static_cast<double>(site.outsidePressure) / densityTemperature / site.airGasConstant);

    const SpeciesHeat heat = speciesHeatOf(state);
    int answer = 0;

    // 6. Flue side: each floor from its last generator down to generator 1.
    for (int f = 1; f <= floors; ++f) {
        const int count = std::min(state.generatorCount[f], kMaxGenerators);
        // The diverter data are taken from generator 1 for the whole floor, whichever generator is
        // being handled.
        const GeneratorRecord& first = state.generators[f][1];
        // Runs downwards because collector g takes in collector g + 1, which must be finished
        // first.
        for (int g = count; g >= 1; --g) {
            const GeneratorRecord& generator = state.generators[f][g];
            // The clamp keeps the index inside the per-level arrays whatever LoadState answers.
            const int level = std::clamp(state.LoadState(method, caseIndex, f, g), 0, kLevels - 1);
            DuctRecord& pipe = state.CanaleFumo[f][g];
            DuctRecord& airPipe = state.CanaleAria[f][g];
            const bool diverter = method == kMethodEN13384_1 && generator.category == kApplianceWithDiverter &&
                                  first.zinttir != 0.0f && first.airDraft != 0.0f;
            if (diverter) {
                float dilution = 0.0f;
                // Finds the room air drawn in at the diverter from the available pressure; the
                // result is used as the second flow of the mixing below.
                answer =
                    VelocityFromDraught(list, 1, generator.flueGasMassFlow[level], generator.availablePressure[level],
                                        1.0f, 0.01f, first.airDraft, first.zinttir, site.airDensity, dilution);
                if (answer < 0) {
                    return answer;
                }
                // mixInto takes its compositions by non-const reference, so local copies shield
                // the generator record and the shared air composition.
                Composition flue = levelComposition(generator, level);
                Composition outside = air;
                answer = mixInto(pipe, flue, generator.flueGasMassFlow[level], generator.flueGasTemperature[level],
                                 outside, dilution, Ta, heat, kDiverterReference, kDiverterTolerance, list);
                if (answer < 0) {
                    return answer;
                }
            } else {
                pipe.m = generator.flueGasMassFlow[level];
                pipe.ti = generator.flueGasTemperature[level];
                pipe.fv = levelComposition(generator, level);
            }
            airPipe.m = generator.combustionAirFlow[level] + kLeakFlow;
            airPipe.fv = air;
            // No cooling is known yet, so the pipe's outlet starts at its inlet temperature; the
            // collector mixing below reads this outlet value.
            pipe.tu = pipe.ti;
            if (diverter) {
                pipe.meanTemperature = pipe.ti;
            }
            airPipe.ti = airPipe.meanTemperature = airPipe.tu = airPipe.secondOutletTemperature = Ta;

            DuctRecord& collector = state.CollettoreFumo[f][g];
            // Above the last generator slot nothing arrives: an empty segment of outside air.
            DuctRecord nothing;
            nothing.fv = air;
            nothing.ti = nothing.tu = Ta;
            DuctRecord& upstream = g + 1 < kGeneratorSlots ? state.CollettoreFumo[f][g + 1] : nothing;
            // Flows add up towards generator 1: with 0.02, 0.03 and 0.01 kg/s in pipes 3, 2 and 1
            // and nothing arriving above, the collectors carry 0.02, 0.05 and 0.06 kg/s.
            answer = mixInto(collector, pipe.fv, pipe.m, pipe.tu, upstream.fv, upstream.m, upstream.tu, heat,
                             kCollectorReference, tolerance, list);
            if (answer < 0) {
                return answer;
            }
        }
    }

    // 7. Air side: each floor from generator 1 up.
    for (int f = 1; f <= floors; ++f) {
        const int count = std::min(state.generatorCount[f], kMaxGenerators);
        // Runs opposite to the flue side: collector g takes in collector g - 1, so generator 1
        // mixes with slot 0 and the last collector gets the sum.
        for (int g = 1; g <= count; ++g) {
            const GeneratorRecord& generator = state.generators[f][g];
            const int level = std::clamp(state.LoadState(method, caseIndex, f, g), 0, kLevels - 1);
            DuctRecord& airPipe = state.CanaleAria[f][g];
            airPipe.m = generator.combustionAirFlow[level] + kLeakFlow;
            airPipe.ti = Ta;
            airPipe.fv = air;
            DuctRecord& collector = state.CollettoreAria[f][g];
            DuctRecord& upstream = state.CollettoreAria[f][g - 1];
            answer = mixInto(collector, airPipe.fv, airPipe.m, airPipe.ti, upstream.fv, upstream.m, upstream.tu, heat,
                             kCollectorReference, tolerance, list);
            if (answer < 0) {
                return answer;
            }
        }
    }

    // The special case works without the temperature correction, so its factor is 1.
    const float SH = special ? 1.0f : site.temperatureCorrection;

    // 8. Outside conditions of the pipes and collectors.
    for (int f = 1; f <= floors; ++f) {
        const int count = std::min(state.generatorCount[f], kMaxGenerators);
        for (int g = 1; g <= count; ++g) {
            for (DuctRecord* element : {&state.CanaleFumo[f][g], &state.CanaleAria[f][g], &state.CollettoreFumo[f][g],
                                        &state.CollettoreAria[f][g]}) {
                element->pressure = site.outsidePressure;
                element->outsideTemperature = Ta;
                // FlowSafety and TemperatureCorrection return references into the record, so the
                // assignments store the values there.
                FlowSafety(*element) = site.flowSafety;
                TemperatureCorrection(*element) = SH;
            }
            state.CanaleFumo[f][g].tu = state.CanaleFumo[f][g].ti;
            state.CanaleAria[f][g].tu = state.CanaleAria[f][g].ti;
            if (special) {
                // Only the flue side sees the design temperature here; air pipes and air
                // collectors keep Ta.
                for (DuctRecord* flue : {&state.CanaleFumo[f][g], &state.CollettoreFumo[f][g]}) {
                    flue->outsideTemperature = exposedTemperature(site, flue->exposure);
                }
            }
        }
    }

    // 9. Chimney segments, the base entry included.
    for (int f = 0; f <= floors; ++f) {
        // The exposure of the flue segment also decides the outside temperature of
        // CondottoFumiSec; the air segment uses its own.
        const float flueExposure = state.CondottoFumi[f].exposure;
        for (DuctRecord* segment : {&state.CondottoFumi[f], &state.CondottoFumiSec[f], &state.CondottoAria[f]}) {
            segment->fv = air;
            segment->pressure = site.outsidePressure;
            // The chimney starts at outside temperature throughout; the hot gas of the floors is
            // not yet fed into it at this stage.
            segment->ti = segment->meanTemperature = segment->tu = segment->secondOutletTemperature = Ta;
            FlowSafety(*segment) = site.flowSafety;
            TemperatureCorrection(*segment) = SH;
            segment->outsideTemperature = Ta;
        }
        // The small flow keeps later divisions by mass flow or velocity away from zero until real
        // flows are assigned.
        state.CondottoFumi[f].m = kLeakFlow;
        state.CondottoFumiSec[f].m = kLeakFlow;
        if (special) {
            state.CondottoFumi[f].outsideTemperature = exposedTemperature(site, flueExposure);
            state.CondottoFumiSec[f].outsideTemperature = exposedTemperature(site, flueExposure);
            state.CondottoAria[f].outsideTemperature = exposedTemperature(site, state.CondottoAria[f].exposure);
        }
    }
    return answer;
}

// Clears the record field by field, so a field that is not listed here keeps its value. The name
// becomes 30 blanks, not an empty string.
void ClearNodeRecord(GeneratorRecord& generator)
{
    generator.name = std::string(30, ' ');
    generator.category = 0;
    generator.x = 0.0f;
    generator.y = 0.0f;
    generator.usefulPower = {};
    generator.efficiency = {};
    generator.losses = {};
    generator.flueGasFractions = {};
    generator.co2 = {};
    generator.flueGasMassFlow = {};
    generator.flueGasTemperature = {};
    generator.heatInput = {};
    generator.combustionAirFlow = {};
    generator.availablePressure = {};
    generator.airPipeDiameter = 0.0f;
    generator.fluePipeDiameter = 0.0f;
    generator.zinttir = 0.0f;
    generator.airDraft = 0.0f;
    generator.dewPoint = {};
    generator.condensateFlow = {};
    generator.waterVapourFlow = {};
    generator.gasConstant = {};
    generator.molarMass = {};
    generator.excessAir = {};
}

// Works the other way round from ClearNodeRecord: a fresh record takes over the few fields listed
// and everything else falls back to its default. A new field of DuctRecord is therefore lost here
// unless it is added to the list.
void ClearSegmentResult(DuctRecord& duct)
{
    DuctRecord cleared;
    cleared.pressureLimit = duct.pressureLimit;
    cleared.temperatureLimit = duct.temperatureLimit;
    cleared.exposure = duct.exposure;
    cleared.shaftTemperatureLimit = duct.shaftTemperatureLimit;
    cleared.wallGeometryError = duct.wallGeometryError;
    cleared.shaftId = duct.shaftId;
    cleared.wallsDone = duct.wallsDone;
    cleared.innerShapeFactor = duct.innerShapeFactor;
    cleared.outerShapeFactor = duct.outerShapeFactor;
    cleared.innerCharacteristicSize = duct.innerCharacteristicSize;
    cleared.outerCharacteristicSize = duct.outerCharacteristicSize;
    cleared.wallTemperatures = duct.wallTemperatures;
    // Must come last, since the lines above still read the old values from duct.
    duct = cleared;
}

} // namespace dravix
