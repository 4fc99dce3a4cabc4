/*
 * Builds the calculation state from the variables of the loaded project's objects. AllocSolverImpl
 * checks that the project and its layout are there, settles the method and the run-wide settings,
 * reads base, building, terminal and fuel, and then walks floors and appliances through ReadDuct,
 * ReadVentilation and ReadGenerator. The order carries meaning: the pressure cap must be known
 * before the chimney ducts are read, and the fuel and the first appliance's category before
 * ReadGenerator copies them. It answers 1, or 0 at the first refusal, and a refusal leaves the
 * state filled up to that point.
 */
#include "solver/inputs/InputAllocation.h"

#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"
#include "solver/api/VarsAccess.h"
#include "solver/inputs/DuctInput.h"
#include "solver/inputs/FuelInput.h"
#include "solver/inputs/GeneratorInput.h"
#include "solver/inputs/VelocityLimits.h"
#include "solver/physics/CalcState.h"

namespace dravix
{

namespace
{

// One calculation method under its two names, the short id and the readable text, with the method
// code and whether the chimney works under positive pressure.
struct NormRow {
    const wchar_t* idcalc;
    const wchar_t* method;
    int code;
    int positivePressure;
};

// The two EN standards appear twice with the same code; only the ending p or d of the name decides
// the pressure mode. Names are compared exactly.
constexpr NormRow kNorms[] = {
    {L"UNI_10640", L"UNI 10640", kMethodUNI10640, 0},
    {L"UNI_10641", L"UNI 10641", kMethodUNI10641, 0},
    {L"EN_13384-2p", L"UNI EN 13384-2p", kMethodEN13384_2, 1},
    {L"EN_13384-2d", L"UNI EN 13384-2d", kMethodEN13384_2, 0},
    {L"EN_13384-1p", L"UNI 13384-1p", kMethodEN13384_1, 1},
    {L"EN_13384-1d", L"UNI 13384-1d", kMethodEN13384_1, 0},
};

struct ApplianceType {
    const wchar_t* tipology;
    int type;
};

// Several typologies share a type number. None has 0, which the lookup uses to mean that nothing
// matched.
constexpr ApplianceType kApplianceTypes[] = {
    {L"BOILERS_C", 5},   {L"BOILERS_B", 4},  {L"BOILERS_P", 3},  {L"BOILERS_AS", 1},
    {L"BOILERS_ASP", 2}, {L"BOILERS_CA", 2}, {L"BOILERS_EL", 3}, {L"BOILERS_CC", 3},
    {L"BOILERS_SL", 3},  {L"BOILERS_SP", 3}, {L"BOILERS_KF", 3}, {L"BOILERS_KN", 2},
};

// Logs the reason and gives the 0 to return, so that a refusal is a single statement at the place
// where it happens.
int refuse(const wchar_t* line)
{
    LogText(line);
    return 0;
}

std::wstring floorText(int f)
{
    return L"iPiano:" + std::to_wstring(f);
}

std::wstring slotText(int f, int g)
{
    return L"iPiano/iGen:" + std::to_wstring(f) + L"/" + std::to_wstring(g);
}

// Floors and generators count from 1 while the tables start at 0. The checked access throws
// std::out_of_range when the layout has no such slot.
int idAt(const std::vector<std::vector<int>>& table, int f, int g)
{
    return table.at(f - 1).at(g - 1);
}

} // namespace

int AllocSolverImpl(const std::wstring& yesText)
{
    LogLine(L"START - AllocSolver ...");
    // Reset before the first check, so it is false even when this call is then refused.
    RunStartState().taken = false;
    CalcState& state = State();
    const FloorLayout& layout = Layout();

    // The id 0 is the key of the project's own variables.
    Vars* project = ObjectVars(0);
    if (!project)
        return refuse(L"\tERROR  (AllocSolver) : pVarsPrj* not found");
    // The object lists and floor tables belong to the export now loaded only after a successful
    // SetSolutore; reading without them would index tables that do not exist.
    if (!layout.valid)
        return refuse(L"\tERROR  (AllocSolver) : SetSolutore non eseguito con successo sul progetto caricato");

    const std::wstring temperatureCheck =
        vars::GetLogged(*project, L"VERIFICA_TEMP", L"", L"\tWARNING (AllocSolver) : Prj-VERIFICA_TEMP not found");
    // Only an exact match with the caller's yes text gives 1; a missing variable reads empty and
    // so falls under 2, like any other text.
    state.temperatureCheckMode = temperatureCheck == yesText ? 1 : 2;
    // This value and METHOD_SE are read here but applied only further down, once the method's
    // defaults have been set.
    const float methodSH =
        vars::GetFloatLogged(*project, L"METHOD_SH", 0.0f, L"\tWARNING (AllocSolver) : Prj-METHOD_SH not found");
    const float methodSE =
        vars::GetFloatLogged(*project, keys::kMethodSe, 0.0f, L"\tWARNING (AllocSolver) : Prj-METHOD_SE not found");

    ClearElementRecords(state);
    // Settings that only some systems read must not carry a value over from an earlier project.
    state.terminalCoefficientSec = 0.0f;
    state.terminalCoefficientAir = 0.0f;
    state.pipeArrangement = 0;
    state.floorCount = layout.floors;
    state.generatorCount.fill(0);
    state.generatorCount[1] = layout.GenPerFloor;

    Vars* firstBoiler = layout.listBoiler.empty() ? nullptr : ObjectVars(layout.listBoiler[0]);
    // Stands in when there is no first boiler: the typology then reads empty, is logged as missing
    // and ends as type 3. The default that the read adds goes into this local set and is dropped
    // with it.
    Vars none;
    const std::wstring tipology = vars::GetLogged(firstBoiler ? *firstBoiler : none, keys::kTipology, L"",
                                                  L"\tWARNING (AllocSolver) : Gen00-TIPOLOGY not found");
    int applianceType = 0;
    for (const ApplianceType& t : kApplianceTypes)
        if (tipology == t.tipology)
            applianceType = t.type;
    if (applianceType == 0) {
        applianceType = 3;
        LogLine(L"\tWARNING (AllocSolver) : Gen00-TIPOLOGY not valid");
    }
    // The first boiler decides for the whole plant, since ReadGenerator copies this category into
    // each appliance it reads.
    state.generators[1][1].category = applianceType;

    const std::wstring method =
        vars::GetLogged(*project, keys::kMethod, L"", L"\tWARNING (AllocSolver) : Prj-METHOD not found");
    const std::wstring idcalc =
        vars::GetLogged(*project, keys::kMethodIdcalc, L"", L"\tWARNING (AllocSolver) : Prj-METHOD not found");

    // A failure here is only logged; the allocation goes on and is not refused.
    if (!GetABverificaVelocita(idcalc, state.velocityLimits[0], state.velocityLimits[1]))
        LogText(L"\tERROR  (AllocSolver) : GetABverificaVelocita : " + method);

    state.pressureMode = 0;
    int code = 0;
    // The id has priority. The readable name is tried only when no id matches, so an empty id with
    // the method "UNI EN 13384-2d" still finds its row, with pressure mode 0.
    for (const NormRow& row : kNorms) {
        if (idcalc == row.idcalc) {
            code = row.code;
            state.pressureMode = row.positivePressure;
            break;
        }
    }
    if (code == 0) {
        for (const NormRow& row : kNorms) {
            if (method == row.method) {
                code = row.code;
                state.pressureMode = row.positivePressure;
                break;
            }
        }
    }
    // Here the two searches have both failed. Without a method neither the defaults nor the
    // capacity test below could be chosen, so this refuses.
    if (code == 0)
        return refuse(L"\tERROR  (AllocSolver) : Prj-METHOD not valid");
    state.method = code;
    // EN 13384-2 calculates 2 G + 2 load cases: more generators than the case table holds are
    // refused here rather than written past it.
    if (!CheckCaseCapacity(code, layout.floors * layout.GenPerFloor, L"AllocSolver"))
        return 0;

    // 0 means no cap to ReadDuct. A cap is read only for EN 13384-2 under positive pressure and
    // with the check switched on; in all other cases the ducts keep their own pressure limits.
    state.maxPressure = 0.0f;
    if (code == kMethodEN13384_2 && state.pressureMode == 1 && vars::GetInt(*project, L"CHECK_MAX_PRESS_7129", 0) == 1)
        state.maxPressure = vars::GetFloatLogged(*project, L"MAX_PRESS_7129", 0.0f,
                                                 L"\tWARNING (AllocSolver) : Prj-MAX_PRESS_7129 not found");

    const bool shunt = layout.countCamCxB > 0;
    const bool ccr = layout.countCamCcrB > 0;
    const bool coaxial = layout.countCamCxC > 0;
    const bool balanced = layout.countBalCxC > 0;
    // A second flue duct and an air duct exclude each other, and the second flue wins: with both
    // countCamCcrB and countCamCxC above 0, secondaryDuct is true and airDuct false. The base
    // height, the terminal coefficient and the floor loop all rely on at most one of them being
    // set.
    const bool secondaryDuct = shunt || ccr;
    const bool airDuct = !secondaryDuct && (coaxial || balanced);

    // This method leaves pipeArrangement at the 0 set above; the other methods choose it by
    // whether there are coaxial pipes.
    if (code == kMethodUNI10640) {
        state.layout = 3;
        state.chimneyArrangement = shunt ? 3 : 1;
        InitDefaultsUNI10640(state);
    } else {
        state.pipeArrangement = layout.listCdfCoax.empty() ? 1 : 3;
        state.layout = 1;
        state.chimneyArrangement = 1;
        if (code == kMethodUNI10641)
            InitDefaultsUNI10641(state);
        else if (code == kMethodEN13384_1)
            InitDefaultsEN13384_1(state);
        else
            InitDefaultsEN13384_2(state);
    }
    // Placed after the InitDefaults calls, so that a value of the project wins over a default they
    // set. Both ends are excluded: 1.2 is taken, while 0, which is also what a missing variable
    // reads, and 10 keep the present value.
    if (methodSE > 0.0f && methodSE < 10.0f)
        state.S_E = methodSE;
    if (methodSH > 0.0f && methodSH < 10.0f)
        state.S_H = methodSH;

    Vars* base = ObjectVars(layout.BaseId);
    if (!base)
        return refuse(L"\tERROR  (AllocSolver) : pVarsBase* not found");
    // Written into the base's own variables before AREA is read below, so this method always gets
    // a base area of 0, and the object keeps that 0 afterwards.
    if (code == kMethodEN13384_2)
        vars::Set(*base, L"AREA", L"0");
    state.baseHeight = vars::GetFloatLogged(*base, keys::kAltezzaBase, 0.0f,
                                            L"\tWARNING (AllocSolver) : pVarsBase <ALTEZZA_BASE> not found");
    state.baseArea =
        vars::GetFloatLogged(*base, L"AREA", 0.0f, L"\tWARNING (AllocSolver) : pVarsBase <AREA> not found");
    state.baseCoefficient =
        vars::GetFloatLogged(*base, keys::kCoeff, 0.0f, L"\tWARNING (AllocSolver) : pVarsBase <COEFF> not found");
    // Index 0 of the chimney records is the base; the floors use 1 and up. The second flue or the
    // air duct, when there is one, starts from the same height.
    state.CondottoFumi[0].height = state.baseHeight;
    if (secondaryDuct)
        state.CondottoFumiSec[0].height = state.baseHeight;
    else if (airDuct)
        state.CondottoAria[0].height = state.baseHeight;

    Vars* building = ObjectVars(layout.BuildingId);
    if (!building)
        return refuse(L"\tERROR  (AllocSolver) : pVarsAmb* not found");
    // The default of 293.15 K is 20 degrees C; the one for the project temperature below, 278.15
    // K, is 5 degrees C.
    state.airTemperature = vars::GetFloatLogged(*building, L"AIR_TEMPERATURE", 293.15f,
                                                L"\tWARNING (AllocSolver) : pVarsAmb <AIR_TEMPERATURE> not found");
    state.altitude = vars::GetFloatLogged(*building, keys::kSeaLevel, 0.0f,
                                          L"\tWARNING (AllocSolver) : pVarsAmb <sea_level> not found");
    state.projectTemperature = vars::GetFloatLogged(*building, keys::kProjTemp, 278.15f,
                                                    L"\tWARNING (AllocSolver) : pVarsAmb <proj_temp> not found");

    Vars* terminal = ObjectVars(layout.TerminalId);
    if (!terminal)
        return refuse(L"\tERROR  (AllocSolver) : pVarsTerm* not found");
    state.terminalCoefficient =
        vars::GetFloatLogged(*terminal, keys::kCoeff, 0.0f, L"\tWARNING (AllocSolver) : pVarsTerm <COEFF> not found");
    // The second duct ends in the same terminal object and reads the same COEFF; only the warning
    // names it differently.
    if (secondaryDuct)
        state.terminalCoefficientSec = vars::GetFloatLogged(
            *terminal, keys::kCoeff, 0.0f, L"\tWARNING (AllocSolver) : pVarsTermSec <COEFF> not found");
    else if (airDuct)
        state.terminalCoefficientAir = vars::GetFloatLogged(
            *terminal, keys::kCoeff, 0.0f, L"\tWARNING (AllocSolver) : pVarsTermAria <COEFF> not found");

    Vars* fuel = layout.listFuel.empty() ? nullptr : ObjectVars(layout.listFuel[0]);
    if (!fuel)
        return refuse(L"\tERROR  (AllocSolver) : pVarsComb* not found");
    float x = 0.0f;
    float y = 0.0f;
    // Replaced as a whole, so that nothing of an earlier fuel can remain, least of all a molar
    // mass, which GetCxHy would take as given and not sum anew.
    state.fuel = FuelRecord{};
    // The local x and y are not used afterwards: GetCxHy also stores them in the record, and
    // ReadGenerator takes them from there.
    if (!GetCxHy(*fuel, x, y, state.fuel, state.species, L"(AllocSolver) : pVarsComb"))
        return refuse(L"\tERROR  (AllocSolver) : GetCxHy return error");

    const int floors = layout.floors;
    std::wstring fittingAngle;
    bool haveAngle = false;
    // Looks for the first floor, from the bottom of the list, that has a junction angle. The loop
    // below gives it to the floors without one: with an empty text on floor 1 and 45 on floor 2,
    // floor 1 also gets 45.
    for (int f = 1; f <= floors && !haveAngle; ++f) {
        Vars* segment = ObjectVars(layout.FloorChimney.at(f - 1));
        if (!segment) {
            LogLine(L"\tERROR  (AllocSolver) : pVarsCamino* not found iPiano:{}", f);
            return 0;
        }
        const std::wstring angle = vars::Peek(*segment, keys::kRaccordoAngle);
        if (!angle.empty()) {
            fittingAngle = angle;
            haveAngle = true;
        }
    }

    // Coaxial pipes count as air pipes too, because their annulus is read into the same CanaleAria
    // records.
    const bool airPipes = !layout.listCdfAir.empty() || !layout.listCdfCoax.empty();
    const bool coaxialPipes = !layout.listCdfCoax.empty();
    const bool collectors = !layout.listColl.empty();
    const int boilers = static_cast<int>(layout.listBoiler.size());

    for (int f = 1; f <= floors; ++f) {
        Vars* segment = ObjectVars(layout.FloorChimney.at(f - 1));
        if (!segment) {
            LogLine(L"\tERROR  (AllocSolver) : pVarsCamino* not found iPiano:{}", f);
            return 0;
        }
        const std::wstring position = floorText(f);
        Vars* shaft = nullptr;
        const int shaftId = layout.FloorShaft.at(f - 1);
        // Set before ReadDuct, which passes this record on to the reading of the shaft walls.
        // Without a shaft the pointer stays null, which ReadDuct accepts.
        if (shaftId > 0) {
            state.CondottoFumi[f].shaftId = shaftId;
            state.CondottoFumi[f].wallsDone = -1;
            shaft = ObjectVars(shaftId);
        }
        // Must come before ReadDuct, which would otherwise take the empty angle as junction class
        // 0. The angle is written into the segment's variables and stays there.
        if (haveAngle && vars::Peek(*segment, keys::kRaccordoAngle).empty())
            vars::Set(*segment, keys::kRaccordoAngle, fittingAngle);

        // This is the one duct read here with a shaft, and ReadDuct answers 0 only on account of
        // the shaft's walls, so this is the call whose answer is checked.
        if (!ReadDuct(*segment, state.CondottoFumi[f], state.maxPressure, L"(AllocSolver) : pVarsCamino", position,
                      shaft, L""))
            return 0;
        if (secondaryDuct) {
            // Read through the prefix: a missing SEC_ variable gives 0, even where the plain name
            // has a value, and is added to the segment.
            ReadDuct(*segment, state.CondottoFumiSec[f], state.maxPressure, L"(AllocSolver) : pVarsCaminoSec", position,
                     nullptr, L"SEC_");
        } else if (airDuct) {
            // Unlike the prefix used for a second flue, this copy falls back to the chimney's
            // plain value where no SEC_ variable exists, and defaults added while reading are
            // dropped with it.
            Vars air = WithSecondaryNames(*segment);
            ReadDuct(air, state.CondottoAria[f], state.maxPressure, L"(AllocSolver) : pVarsCaminoAria", position,
                     nullptr, L"");
            // The air duct of a coaxial or balanced chimney carries the appliances' combustion air:
            // the calculation works out its flow, draught, friction and heat exchange.
            state.CondottoAria[f].elementKind = kElementKindAir;
        }
        // Each floor gets its own record, but all are read from the same building object and so
        // hold the same values.
        ReadVentilation(*building, state.ventilation[f], L"(AllocSolver) : pVarsAmb", position);

        for (int g = 1; g <= state.generatorCount[f]; ++g) {
            const std::wstring slot = slotText(f, g);
            Vars* generator = ObjectVars(idAt(layout.FloorBoilers, f, g));
            if (!generator) {
                LogLine(L"\tERROR  (AllocSolver) : pVarsGen* not found iPiano/iGen:{}/{}", f, g);
                return 0;
            }
            ReadGenerator(state, *generator, f, g, L"(AllocSolver) : pVarsGen", slot);

            Vars* flue = ObjectVars(idAt(layout.FloorFlues, f, g));
            if (!flue) {
                LogLine(L"\tERROR  (AllocSolver) : pVarsCdf* not found iPiano/iGen:{}/{}", f, g);
                return 0;
            }
            // The cap of 0 leaves the pipe's own pressure limit alone: the maximum pressure
            // applies only to the chimney ducts. The same holds for the air pipes and collectors
            // below.
            ReadDuct(*flue, state.CanaleFumo[f][g], 0.0f, L"(AllocSolver) : pVarsCdf", slot, nullptr, L"");

            if (airPipes) {
                const int airId = idAt(layout.FloorAirPipes, f, g);
                Vars* air = ObjectVars(airId);
                if (!air)
                    return refuse(L"\tERROR  (AllocSolver) : pVarsCdfAir* not found");
                if (coaxialPipes) {
                    // For a coaxial pipe the air side is described by the SEC_ variables of the
                    // flue pipe, not by the object found under airId. That object must still
                    // exist, or the test above refuses.
                    Vars inner = WithSecondaryNames(*flue);
                    ReadDuct(inner, state.CanaleAria[f][g], 0.0f, L"(AllocSolver) : pVarsCdfAir", slot, nullptr, L"");
                } else if (airId == 0) {
                    // A slot without an air pipe: its id 0 is the key of the project's variables,
                    // which are no duct. An empty set is read instead (same zero record and
                    // warnings) so that no duct default is written into the project's variables.
                    Vars empty;
                    ReadDuct(empty, state.CanaleAria[f][g], 0.0f, L"(AllocSolver) : pVarsCdfAir", slot, nullptr, L"");
                } else {
                    ReadDuct(*air, state.CanaleAria[f][g], 0.0f, L"(AllocSolver) : pVarsCdfAir", slot, nullptr, L"");
                }
                // A coaxial pipe's annulus or a separate air pipe brings the appliance its air.
                if (coaxialPipes || airId != 0)
                    state.CanaleAria[f][g].elementKind = kElementKindAir;
            }

            if (collectors) {
                Vars* collector = ObjectVars(idAt(layout.FloorCollectors, f, g));
                if (!collector)
                    return refuse(L"\tERROR  (AllocSolver) : pVarsColl* not found");
                ReadDuct(*collector, state.CollettoreFumo[f][g], 0.0f, L"(AllocSolver) : pVarsColl", slot, nullptr,
                         L"");
            } else if (code == kMethodEN13384_2 && floors == boilers) {
                // One appliance per floor joins the chimney without a collector: the pipe's
                // record stands in for the collector, with no length of its own.
                DuctRecord& stand = state.CollettoreFumo[f][g];
                ReadDuct(*flue, stand, 0.0f, L"(AllocSolver) : pVarsColl(Cdf)", slot, nullptr, L"");
                // Cleared after ReadDuct, which has just filled these four from the pipe. Section,
                // wall resistance, roughness and limits stay those of the pipe, while its length
                // and losses would otherwise be held twice, in CanaleFumo and here.
                stand.height = 0.0f;
                stand.length = 0.0f;
                stand.localLossSum = 0.0f;
                stand.junctionClass = 0;
            }
        }
    }

    LogLine(L"FINISH - AllocSolver ...");
    return 1;
}

} // namespace dravix
