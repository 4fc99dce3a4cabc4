/*
 * Sorts the loaded objects by kind, checks that their numbers fit together and gives each floor a
 * chimney segment with its boilers, flues, air pipes and collectors. Kinds are found by variable
 * values in ObjectMap and places by distances in the joint graph, so the project must be loaded
 * and its graph built first. The chimney order is settled before the slots, because boilers, flues
 * and collectors are measured from their floor's segment. Everything is gathered in a local layout
 * that replaces the shared one only as the last step.
 */
#include "solver/api/FloorLayout.h"

#include "core/ItemKeys.h"
#include "core/Strings.h"
#include "solver/api/ExportReader.h"
#include "solver/api/LibraryLog.h"
#include "solver/api/RunState.h"
#include "solver/api/VarsAccess.h"
#include "solver/physics/CalcState.h"

#include <algorithm>
#include <fmt/xchar.h>

namespace dravix
{

namespace
{

// The entry of list with the best distance among those whose distance is accepted: greatest
// (chimney order) or smallest of at least 1 (slots); ties go to the first in the list. -1 when
// no entry qualifies.
int pickIndex(const std::vector<int>& distances, bool greatest)
{
    int best = -1;
    for (size_t i = 0; i < distances.size(); ++i) {
        const int d = distances[i];
        // -1 stands both for no path and for an entry already used, and is skipped in either mode.
        // Distance 0 is accepted for the chimney order but not for slots.
        if (greatest ? d <= -1 : d < 1)
            continue;
        // The strict comparisons keep the first of equal entries: for slots, {2, -1, 2, 1} gives
        // index 3 and {2, -1, 2} gives index 0. With greatest set, {1, 201, 101} gives index 1.
        if (best < 0 || (greatest ? d > distances[best] : d < distances[best]))
            best = static_cast<int>(i);
    }
    return best;
}

// Fills one floor's slots from list by the smallest distance to the floor's chimney segment. An
// object takes one slot of the whole layout: taken holds those of the floors already filled. A
// slot that no free object of the kind reaches through the joint graph refuses the layout: the
// appliance is not joined to the chimney, and calculating it in a slot it does not sit in (or in a
// second slot) would give a verdict for a system other than the one drawn. Answers false then,
// after an ERROR line naming the floor, the slot and the segment.
bool fillSlots(const std::vector<int>& list, int chimney, int floor, std::vector<int>& slots, const wchar_t* logTitle,
               const wchar_t* kind, std::vector<int>& taken)
{
    std::vector<int> distances(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const bool used = std::find(taken.begin(), taken.end(), list[i]) != taken.end();
        // Measured from the object towards the chimney, the direction in which the joints run. An
        // object of an earlier floor gets -1 and so looks unreachable to pickIndex.
        distances[i] = used ? -1 : GraphDistance(chimney, list[i]);
    }
    std::wstring line = fmt::format(L"{}{} index/ID : ", logTitle, floor);
    for (size_t s = 0; s < slots.size(); ++s) {
        const int i = pickIndex(distances, false);
        if (i < 0) {
            // The slots filled so far are logged ahead of the error, to show how far the floor
            // got.
            LogText(line);
            LogLine(L"\tERROR (SetSolutore) : {} non collegato al camino ID {}: piano {} posizione {} senza oggetto "
                    L"collegato libero",
                    kind, chimney, floor, static_cast<int>(s));
            return false;
        }
        slots[s] = list[i];
        // The -1 retires the object for the remaining slots of this floor, while taken retires it
        // for the calls that follow.
        distances[i] = -1;
        taken.push_back(list[i]);
        line += fmt::format(L"{}/{}, ", static_cast<int>(s), slots[s]);
    }
    LogText(line);
    return true;
}

} // namespace

// With a null list it only counts. The order of the keys is that of the map, not of the ids, and
// it decides which object wins when distances are equal.
int ListObjectsByVar(const std::wstring& name, const std::wstring& value, std::vector<int>* list)
{
    if (list)
        list->clear();
    int count = 0;
    ObjectMap().ForEach([&](int key, const Vars& vars) {
        // The project's own set under key 0 lies in the same map and would be listed too if it
        // held the value.
        if (vars::Peek(vars, name) == value) {
            if (list)
                list->push_back(key);
            ++count;
        }
    });
    return count;
}

// Collects the lists, checks the counts, then assigns segments, shafts and slots. The checks come
// first because the later steps divide by the number of segments and take the first entry of
// several lists without testing them again.
int SetSolutoreImpl()
{
    LogLine(L"START - SetSolutore ...");
    LogLine(L"\tVerifica dati minimi per il calcolo");
    // Cleared before any check, so that after a refusal the tables, which keep their earlier
    // content, are marked as not valid.
    Layout().valid = 0;

    FloorLayout next;
    ListObjectsByVar(L"0_GROUP", L"PYRX_BOILER", &next.listBoiler);
    ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CONN_PIPE", &next.listCdf);
    ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CONN_PIPE_COAX", &next.listCdfCoax);
    ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CONN_PIPE_A", &next.listCdfAir);
    ListObjectsByVar(L"0_GROUP", L"PYRX_CHIMNEY", &next.listChimney);
    ListObjectsByVar(L"0_GROUP", L"PYRX_CAVEDIO_1", &next.listChimneyShaft);
    // Only the number matters for these kinds. The plain type and its _TER type are added up,
    // because together they must cover all the segments.
    next.countCamCxB = ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SHUNT", nullptr) +
                       ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SHUNT_TER", nullptr);
    next.countCamCxC = ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SEGM_COAX", nullptr) +
                       ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SEGM_TER_COAX", nullptr);
    next.countBalCxC = ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SEGM_BAL", nullptr) +
                       ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_SEGM_BAL_TER", nullptr);
    next.countCamCcrB = ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_CCR", nullptr) +
                        ListObjectsByVar(L"0_SOLAR_TYPE", L"PYRX_CHIM_CCR_TER", nullptr);
    ListObjectsByVar(L"0_GROUP", L"PYRX_COLLECTOR", &next.listColl);
    ListObjectsByVar(L"0_GROUP", L"PYRX_FUEL", &next.listFuel);
    ListObjectsByVar(L"0_GROUP", L"PYRX_BUILDING", &next.listAmb);
    ListObjectsByVar(L"0_GROUP", L"PYRX_BASE", &next.listBase);
    ListObjectsByVar(L"0_GROUP", L"PYRX_TERMINAL", &next.listTerm);

    const int boilers = static_cast<int>(next.listBoiler.size());
    const int cdf = static_cast<int>(next.listCdf.size());
    const int cdfCoax = static_cast<int>(next.listCdfCoax.size());
    const int cdfAir = static_cast<int>(next.listCdfAir.size());
    const int segments = static_cast<int>(next.listChimney.size());
    const int collectors = static_cast<int>(next.listColl.size());
    const int fuels = static_cast<int>(next.listFuel.size());
    const int buildings = static_cast<int>(next.listAmb.size());
    const int bases = static_cast<int>(next.listBase.size());
    const int terminals = static_cast<int>(next.listTerm.size());

    LogLine(L"\tSetSolutore  : Load List Result --------------------------");
    LogLine(L"\tlistBoiler : {}", boilers);
    LogLine(L"\tlistCdf    : {}", cdf);
    LogLine(L"\tlistCdfCoax: {}", cdfCoax);
    LogLine(L"\tlistCdfAir : {}", cdfAir);
    LogLine(L"\tlistCamino : {}", segments);
    LogLine(L"\tlistCavCamino : {}", static_cast<int>(next.listChimneyShaft.size()));
    LogLine(L"\tlistCamCxB : {}", next.countCamCxB);
    LogLine(L"\tlistCamCcrB: {}", next.countCamCcrB);
    LogLine(L"\tlistCamCxC : {}", next.countCamCxC);
    LogLine(L"\tlistBalCxC : {}", next.countBalCxC);
    LogLine(L"\tlistColl   : {}", collectors);
    LogLine(L"\tlistFuel   : {}", fuels);
    LogLine(L"\tlistAmb    : {}", buildings);
    LogLine(L"\tlistBase   : {}", bases);
    LogLine(L"\tlistTerm   : {}", terminals);

    // Exactly one fuel and one building are required, and at least one of each other kind tested
    // here; for flues either the plain or the coaxial kind will do. Air pipes, shafts and
    // collectors may be missing.
    if (boilers == 0 || (cdf == 0 && cdfCoax == 0) || segments == 0 || fuels != 1 || buildings != 1 || bases == 0 ||
        terminals == 0) {
        LogLine(L"\tERROR (SetSolutore) : Oggetti non sufficienti per poter procedere al calcolo");
        return 0;
    }
    // A count of 0 means the kind is not used and passes; otherwise there must be one per segment.
    // With 4 segments, 3 shunts and 1 terminal shunt pass, while 2 and 1 are refused.
    auto kindMismatch = [segments](int count) { return count > 0 && count != segments; };
    // Flues of a kind in use must match the boilers one to one, and so must collectors. Without
    // collectors there is exactly one boiler per segment: 6 boilers on 3 segments pass with 6
    // collectors and are refused with none. Air pipes must equal the plain flues in number, so
    // they cannot occur with coaxial flues alone.
    if ((cdf > 0 && cdf != boilers) || (cdfCoax > 0 && cdfCoax != boilers) ||
        (collectors == 0 && boilers != segments) || (collectors > 0 && collectors != boilers) ||
        (cdfAir > 0 && cdfAir != cdf) || bases != 1 || terminals != 1 || kindMismatch(next.countCamCxB) ||
        kindMismatch(next.countCamCxC) || kindMismatch(next.countBalCxC) || kindMismatch(next.countCamCcrB)) {
        LogLine(L"\tERROR (SetSolutore) : Oggetti non compatibili con il calcolo ad oggi attivo");
        return 0;
    }

    next.floors = segments;
    // Integer division: 7 boilers on 3 segments give 2 per floor, and the remainder is tested
    // below.
    next.GenPerFloor = boilers / segments;
    // The calculation state holds 20 floors of 11 generators: a larger system is refused rather
    // than written past the tables.
    if (next.floors > kMaxFloors) {
        LogLine(L"\tERROR (SetSolutore) : Piani oltre la capacit\u00E0 del calcolo: {} (massimo {})", next.floors,
                kMaxFloors);
        return 0;
    }
    if (next.GenPerFloor > kMaxGenerators) {
        LogLine(L"\tERROR (SetSolutore) : Generatori per piano oltre la capacit\u00E0 del calcolo: {} (massimo {})",
                next.GenPerFloor, kMaxGenerators);
        return 0;
    }
    // Every floor has the same number of slots; a generator that does not fit them would silently
    // drop out of the calculation.
    const int leftOver = boilers - next.GenPerFloor * next.floors;
    // For 7 boilers on 3 floors this is 7 - 2 * 3 = 1, a refusal. Fewer boilers than floors give 0
    // per floor and are refused here as well, so past this point every floor has at least one
    // slot.
    if (leftOver != 0) {
        LogLine(
            L"\tERROR (SetSolutore) : Generatori non ripartibili sui piani: {} generatori su {} piani, {} senza piano",
            boilers, next.floors, leftOver);
        return 0;
    }

    const int floors = next.floors;
    const int slots = next.GenPerFloor;
    // 0 marks a place without an object, which works because 0 is the project's key. Air pipes,
    // shafts and collectors can keep it in a finished layout.
    next.FloorChimney.assign(floors, 0);
    next.FloorShaft.assign(floors, 0);
    next.FloorBoilers.assign(floors, std::vector<int>(slots, 0));
    next.FloorFlues.assign(floors, std::vector<int>(slots, 0));
    next.FloorAirPipes.assign(floors, std::vector<int>(slots, 0));
    next.FloorCollectors.assign(floors, std::vector<int>(slots, 0));
    next.TerminalId = next.listTerm[0];
    next.BaseId = next.listBase[0];
    next.BuildingId = next.listAmb[0];

    // Chimney order: the segment farthest from the terminal is the lowest.
    std::vector<int> distances(segments);
    // In a chain of three segments whose top one is joined directly to the terminal, the distances
    // are 1, 101 and 201 from top to bottom. The segment at 201 becomes floor 0 and the one at 1
    // becomes floor 2.
    for (int i = 0; i < segments; ++i)
        distances[i] = GraphDistance(next.TerminalId, next.listChimney[i]);
    std::wstring chimneyLine = L"\tCamino index/ID : ";
    for (int f = 0; f < floors; ++f) {
        int i = pickIndex(distances, true);
        if (i < 0) {
            i = 0;
            LogLine(L"\tWARNING (SetSolutore) : camino non collegato al terminale ID {}: piano {} assegnato a ID {}",
                    next.TerminalId, f, next.listChimney[0]);
        }
        next.FloorChimney[f] = next.listChimney[i];
        // Takes the segment out of the choice, so the next floor gets the next farthest one.
        distances[i] = -1;
        chimneyLine += fmt::format(L"{}/{}, ", f, next.FloorChimney[f]);
    }
    LogText(chimneyLine);

    // Shafts: the last shaft object of the list whose floor number matches.
    for (int k = 0; k < floors; ++k) {
        for (int shaft : next.listChimneyShaft) {
            Vars* shaftVars = ObjectVars(shaft);
            if (!shaftVars)
                continue;
            // iPiano counts floors from 1 while k counts from 0, so iPiano 1 belongs to floor 0.
            // The default -99 matches no floor, which leaves out a shaft without a number.
            const int floorNumber = vars::GetInt(*shaftVars, L"iPiano", -99);
            const int objectId = vars::GetInt(*shaftVars, keys::kObjectID, 0);
            if (floorNumber == k + 1) {
                next.FloorShaft[k] = objectId;
                LogLine(L"\tCavedio piano/ID : {}/{}", k, objectId);
            }
        }
    }

    // Shared by all floors and by the boilers, flues and collectors alike, so it must be declared
    // outside the loop.
    std::vector<int> taken;
    // Floors are filled from the lowest up. A boiler of a lower floor also reaches the segments
    // above, 100 farther for each one, but by then it is in taken.
    for (int k = 0; k < floors; ++k) {
        const int chimney = next.FloorChimney[k];
        // Slots go by rank of distance, separately for each kind: with boilers at 3 and 5 and
        // flues at 2 and 4, slot 0 gets the boiler at 3 and the flue at 2. The same slot number
        // ties the objects of one generator together across the tables.
        if (!fillSlots(next.listBoiler, chimney, k, next.FloorBoilers[k], L"\tBoiler N.piano-", L"generatore", taken))
            return 0;
        if (cdf > 0 &&
            !fillSlots(next.listCdf, chimney, k, next.FloorFlues[k], L"\tCdFumo N.piano-", L"canale da fumo", taken))
            return 0;
        if (cdfCoax > 0 && !fillSlots(next.listCdfCoax, chimney, k, next.FloorFlues[k], L"\tCdFumo coax N.piano-",
                                      L"canale da fumo coassiale", taken))
            return 0;
        if (cdfAir > 0) {
            std::wstring line = fmt::format(L"\tCdAria N.piano-{} index/ID : ", k);
            for (int s = 0; s < slots; ++s) {
                for (int air : next.listCdfAir) {
                    // An air pipe is matched to its boiler and not to the chimney. Distance 1
                    // means a joint that runs straight from the pipe to the boiler, since only
                    // joints between chimney segments weigh more. The first such pipe in the list
                    // is taken; a slot without one keeps 0 and does not refuse the layout.
                    if (GraphDistance(next.FloorBoilers[k][s], air) == 1) {
                        next.FloorAirPipes[k][s] = air;
                        line += fmt::format(L"{}/{}, ", s, air);
                        break;
                    }
                }
            }
            LogText(line);
        }
        if (collectors > 0 && !fillSlots(next.listColl, chimney, k, next.FloorCollectors[k], L"\tColl.  N.piano-",
                                         L"collettore", taken))
            return 0;
    }

    // Set only when every slot has been filled, so a valid layout is always a complete result of
    // this run.
    next.valid = 1;
    Layout() = std::move(next);
    LogLine(L"FINISH - SetSolutore ...");
    return 1;
}

} // namespace dravix
