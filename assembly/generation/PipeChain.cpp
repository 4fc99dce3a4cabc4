// The chain of one connection pipe: the components of its configuration matched to catalogue
// elements so that diameters, types and sexes follow on from piece to piece up to the inlet of the
// chimney connector, the straight segments filled to the developed lengths of the project, and
// the chain appended to the element, joint and accessory tables.

#include "assembly/generation/ConfDraw.h"
#include "core/ItemKeys.h"

#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>

namespace
{

// One budget for the whole matching loop, not for each component. A pass can leave the position
// where it is, either by removing a component or by giving it a bend typology and searching again,
// so the count of passes is what guarantees an end. A list still unsettled after 400 passes is
// reported as a failure.
constexpr int kMaxPasses = 400;

// Each object has one row per property, so every condition is a search of its own and INTERSECT
// keeps the ids that meet them all. The clauses below are appended to this text and their
// placeholders are positional: values must be pushed in the order the clauses are added, the wall
// first.
const wchar_t kSearchBase[] =
    L"SELECT DISTINCT(objid) FROM elements WHERE varname='GROUP' AND varvalue='ELEMENTS' "
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='SOLAR_TYPE' AND varvalue='ELEMENTS' "
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='WALL' AND varvalue=? ";
const wchar_t kTypologyClause[] =
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='TYPOLOGY' AND varvalue=? ";
// The property value is stored as text, hence the cast, and the comparison allows a small
// difference because the bound diameter has itself passed through decimal text.
const wchar_t kPipeDiameterClause[] = L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='DIAM_INT' AND "
                                      L"ABS(CAST(varvalue AS REAL) - ?) < 0.0000005 ";
// Connection diameters are millimetres; two decimals are what the catalogue distinguishes.
const wchar_t kConnectionDiameterClause[] =
    L"INTERSECT SELECT DISTINCT(objid) FROM solar_connections WHERE n=? AND ABS(diameter - ?) < 0.005 ";
const wchar_t kConnectionTypeClause[] =
    L"INTERSECT SELECT DISTINCT(objid) FROM solar_connections WHERE n=? AND tipology=? ";
// Two ends join when their sexes differ, so this clause is given the sex of the neighbouring end
// and asks for any other.
const wchar_t kConnectionSexClause[] = L"INTERSECT SELECT DISTINCT(objid) FROM solar_connections WHERE n=? AND sex!=? ";

// Tells a real connection from one that was not found or not yet set. The matching loop relies on
// this too: its outlet starts out default-constructed and counts only once an element has supplied
// all three values.
bool usable(const ConnectionSpec& c)
{
    return c.diameter > 0 && !c.sex.empty() && !c.tipology.empty();
}

std::wstring text(Vars& v, const std::wstring& name)
{
    return v.Get(name, L"");
}

double number(Vars& v, const std::wstring& name)
{
    // A missing name reads as 0, and so does text that does not start with a number. Callers
    // therefore cannot tell an absent value from a zero one, and they test for greater than 0
    // where it matters.
    return std::wcstod(v.Get(name, L"0").c_str(), nullptr);
}

bool flag(Vars& v, const std::wstring& name)
{
    // Only the leading integer counts: "1" is true, while an absent value, "0" or a word such as
    // "true" is false.
    return std::wcstol(v.Get(name, L"0").c_str(), nullptr, 10) != 0;
}

std::wstring decimal(double value)
{
    // Nine significant digits drop the binary noise of a double, so 80.0 is bound as "80" and 0.08
    // as "0.08".
    return fmt::format(L"{:.9g}", value);
}

// The first element id of the search; 0 when none.
int firstElement(CommonDb& db, const std::wstring& query, const std::vector<DbValue>& values)
{
    DbResult r(&db);
    // A query that fails and one that finds nothing both give 0, which callers treat as no
    // element.
    if (!r.QueryBound(query, values) || r.rowCount < 1)
        return 0;
    r.currentRow = 0;
    return static_cast<int>(std::wcstol(r.GetValue(0).c_str(), nullptr, 10));
}

// Returns false only when the query itself fails. A search without matches returns true with an
// empty list, which lets the caller report an unreadable catalogue and an unknown configuration
// differently.
bool recordIds(CommonDb& db, const StringArray& pairs, std::vector<int>& ids)
{
    StringArray texts;
    ids.clear();
    if (!GetDistinctValues(db, texts, keys::kId, pairs))
        return false;
    for (const std::wstring& t : texts)
        ids.push_back(static_cast<int>(std::wcstol(t.c_str(), nullptr, 10)));
    // The order of the ids is the order of the components along the pipe and of the accessories on
    // a component. Sorting them as numbers puts 9 before 10, which sorting the texts would not.
    std::sort(ids.begin(), ids.end());
    return true;
}

} // namespace

// Works in four stages: load the components, match the fixed ones from the start of the pipe
// towards the connector, fill the straight segments, then append the chain from the connector
// backwards. connectorRow counts from 0. A false return comes with a text in failure and leaves
// tables as they were. Components that cannot be loaded are skipped and counted in errors, so a
// true return can still come with errors raised.
bool CConfDraw::GenerateCdfConfig(Vars& pipe, int connectorRow, AssemblyTables& tables, int& errors)
{
    failure.clear();
    const std::wstring config = text(pipe, L"CONF_DRAW_CONF_FILE");
    const std::wstring wall = text(pipe, keys::kWall);
    const double pipeDiameter = number(pipe, keys::kDiamInt);
    std::vector<int> ids;
    if (!recordIds(db, {keys::kGroup, L"CONFIG_DIS", keys::kSolarType, L"COMPON", L"NAME-CONFIG", config}, ids)) {
        WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig(qCompon.GetDistinctVarsWhere), config : {}", config);
        failure = L"the components of the pipe configuration \"" + config + L"\" cannot be read";
        return false;
    }
    if (ids.empty()) {
        WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig(countCompon == 0), config : {}", config);
        failure = L"the catalogue holds no pipe configuration \"" + config + L"\"";
        return false;
    }
    if (connectorRow < 0 || connectorRow >= static_cast<int>(tables.elements.size()) ||
        tables.elements[connectorRow].id == 0) {
        failure = L"the connection pipe has no connector to join";
        return false;
    }
    const int connector = tables.elements[connectorRow].id;
    // The diameter, type and sex of this inlet are the target of the chain: adapter components
    // below are kept or dropped by comparing the current outlet with it.
    const ConnectionSpec inlet = GetConnectionSpec(db, connector, 3);
    if (!usable(inlet)) {
        failure = L"the connector element has no inlet (connection 3) to join the pipe to";
        return false;
    }

    // The components with their accessories.
    std::vector<Vars> list;
    for (int id : ids) {
        const std::wstring idText = fmt::format(L"{}", id);
        Vars component;
        if (id == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig({}), idCompon not found :{}", config, idText);
            ++errors;
            continue;
        }
        if (!LoadObjectVars(db, component, id) || component.IsEmpty()) {
            WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig({}), Data Compon not found :{}", config, idText);
            ++errors;
            continue;
        }
        if (text(component, keys::kTypology).empty() || text(component, keys::kName).empty()) {
            WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig({}), strTypology not valid :{}", config,
                     text(component, keys::kTypology).c_str());
            ++errors;
            continue;
        }
        std::vector<int> accessoryIds;
        if (recordIds(db,
                      {keys::kGroup, L"CONFIG_DIS", keys::kSolarType, L"ACCCOM", keys::kCompPad,
                       text(component, keys::kName)},
                      accessoryIds)) {
            for (size_t i = 0; i < accessoryIds.size(); ++i) {
                Vars accessory;
                const std::wstring accText = fmt::format(L"{}", accessoryIds[i]);
                if (accessoryIds[i] == 0) {
                    WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig({}), idComponAcc not found :{}", config, accText);
                    continue;
                }
                if (!LoadObjectVars(db, accessory, accessoryIds[i]) || accessory.IsEmpty()) {
                    WriteLog(L"ERROR - CConfDraw::GenerateCdfConfig({}), Data Accessory not found :{}", config,
                             accText);
                    continue;
                }
                // The number in the prefix keeps several accessories apart inside one component:
                // the NAME of the first becomes ACCCOM_0_NAME, which is how the appending loop
                // finds it again.
                Vars prefixed;
                prefixed.AssignWithPrefix(fmt::format(L"ACCCOM_{}_", static_cast<int>(i)), accessory);
                component.Merge(prefixed);
            }
        }
        Vars kept;
        kept = component; // names that are not empty
        list.push_back(kept);
    }

    // Matching: each component to an element whose connections follow on from the one before.
    ConnectionSpec outlet;
    int bends = 0;
    size_t p = 0;
    for (int pass = 0; pass < kMaxPasses && p < list.size(); ++pass) {
        Vars& c = list[p];
        // Straight pieces are chosen later by length. Skipping them leaves outlet untouched, so
        // the next fixed component is matched to the fixed one before the straight run.
        if (flag(c, L"DUPLIC")) {
            ++p;
            continue;
        }
        const std::wstring typology = text(c, keys::kTypology);
        const std::wstring function = text(c, L"COMP_FUNCTION");
        std::wstring query = std::wstring(kSearchBase) + kTypologyClause;
        std::vector<DbValue> values{wall, typology};
        // Connection 1 of an element faces the start of the pipe and connection 2 faces the
        // connector. Until an element has given a usable outlet there is nothing to follow on
        // from, so the pipe's own internal diameter selects the element instead.
        if (usable(outlet)) {
            query += kConnectionDiameterClause;
            values.emplace_back(L"1");
            values.emplace_back(decimal(outlet.diameter));
        } else {
            query += kPipeDiameterClause;
            values.emplace_back(decimal(pipeDiameter));
        }
        bool made = false, drop = false;
        // A diameter adapter is needed only when the two ends differ. With an outlet of 80 and an
        // inlet of 100 the search asks for 80 on connection 1 and 100 on connection 2; with 80 on
        // both sides the component is dropped.
        if (function.find(L"CONN_DIAMETER") != std::wstring::npos) {
            if (outlet.diameter == inlet.diameter) {
                drop = true;
            } else {
                query += kConnectionDiameterClause;
                values.emplace_back(L"2");
                values.emplace_back(decimal(inlet.diameter));
                made = true;
            }
        }
        // A component can have several functions at once. Equal types drop it only if the diameter
        // has not already made it necessary; an adapter kept for its diameter stays, without a
        // condition on the types.
        if (!drop && function.find(L"CONN_TYPE") != std::wstring::npos) {
            if (outlet.tipology != inlet.tipology) {
                query += kConnectionTypeClause;
                values.emplace_back(L"1");
                values.emplace_back(outlet.tipology);
                query += kConnectionTypeClause;
                values.emplace_back(L"2");
                values.emplace_back(inlet.tipology);
                made = true;
            } else if (!made) {
                drop = true;
            }
        }
        if (!drop && function.find(L"CONN_SEX") != std::wstring::npos) {
            // Ends of equal sex cannot join directly, so the adapter must differ from the outlet
            // on connection 1 and from the inlet on connection 2. A type adapter gets the same
            // conditions even when the sexes already differ, because it still has to fit between
            // both ends.
            if (outlet.sex == inlet.sex || function.find(L"CONN_TYPE") != std::wstring::npos) {
                query += kConnectionSexClause;
                values.emplace_back(L"1");
                values.emplace_back(outlet.sex);
                query += kConnectionSexClause;
                values.emplace_back(L"2");
                values.emplace_back(inlet.sex);
            } else if (!made) {
                drop = true;
            }
        }
        if (drop) {
            // The component's function is already met by the chain (e.g. no reduction needed).
            list.erase(list.begin() + static_cast<long>(p));
            // The erase has moved the next component into position p, so p must not advance, and
            // outlet still describes the last element placed.
            continue;
        }
        const int element = firstElement(db, query, values);
        Vars found;
        if (element == 0 || !LoadObjectVars(db, found, element) || found.IsEmpty()) {
            // A gap in the chain would join pieces that do not fit: no chain rather than a wrong one.
            failure = L"no element of the typology \"" + typology + L"\" on the wall \"" + wall +
                      L"\" fits the component \"" + text(c, keys::kName) + L"\" of the pipe configuration \"" + config +
                      L"\"";
            WriteLogText(L"ERROR - CConfDraw::GenerateCdfConfig, " + failure);
            return false;
        }
        // An element of this type is not placed. Its component takes the next typology of the
        // pipe, CURVA_SPOST1 first and then CURVA_SPOST2, and the following pass searches again at
        // the same position. When the pipe names no further bend the component is removed.
        if (std::wcstol(found.Get(keys::kTypeElem, L"0").c_str(), nullptr, 10) != 5) {
            Vars prefixed;
            prefixed.AssignWithPrefix(L"DB_ELEMENT_", found);
            c.Merge(prefixed);
            const ConnectionSpec next = GetConnectionSpec(db, element, 2);
            // An element without a usable connection 2 leaves the previous outlet in force, so the
            // next component is matched to that.
            if (usable(next))
                outlet = next;
            ++p;
        } else {
            const std::wstring bend = text(pipe, fmt::format(L"CURVA_SPOST{}", bends + 1));
            if (bend.empty()) {
                list.erase(list.begin() + static_cast<long>(p));
                continue;
            }
            c.Set(keys::kTypology, bend);
            // Besides numbering the bend, this value marks the end of a straight segment for the
            // filling loop, which tests only that it is not empty; the "0" of the first bend
            // therefore counts.
            c.Set(L"INDEX_CURVA_SPOST", fmt::format(L"{}", bends));
            ++bends;
        }
    }
    if (p < list.size()) {
        failure = L"the pipe configuration \"" + config + L"\" does not settle into a chain";
        return false;
    }

    // The straight segments, filled to the developed lengths.
    double fixedSum = 0;
    // Positions in list of the current segment's straight components, in ascending order. The
    // erasing below depends on that order.
    std::vector<size_t> duplicable;
    int segment = 0;
    for (size_t q = 0; q < list.size(); ++q) {
        if (flag(list[q], L"DUPLIC"))
            duplicable.push_back(q);
        else
            fixedSum += number(list[q], L"DB_ELEMENT_H_MAX");
        // A segment ends at a bend or at the last component. The closing component has already
        // been added to fixedSum when it is a fixed one, so its length is taken off the segment
        // too.
        const bool closes = !text(list[q], L"INDEX_CURVA_SPOST").empty() || q + 1 == list.size();
        if (duplicable.empty() || !closes)
            continue;
        // Developed lengths and element heights are in metres, the fill works in millimetres. A
        // developed length of 3.5 with two fixed pieces of 0.25 leaves 3500 - 500 = 3000 mm for
        // the straight pieces.
        const float length =
            static_cast<float>(number(pipe, fmt::format(L"SVILUPPO{}", segment + 1)) * 1000 - fixedSum * 1000);
        // A bend belongs to both segments it separates, so its height opens the sum of the next
        // one.
        fixedSum = flag(list[q], L"DUPLIC") ? 0 : number(list[q], L"DB_ELEMENT_H_MAX");
        float tolerance = static_cast<float>(number(pipe, fmt::format(L"CONF_DRAW_CONF_TOLL_L{}", segment + 1)));
        if (tolerance < 0)
            tolerance = 0;
        if (length > 0) {
            // Candidates of every typology of the segment's duplicable components.
            std::wstring query = std::wstring(kSearchBase) + L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE "
                                                             L"varname='TYPOLOGY' AND varvalue IN (";
            std::vector<DbValue> values{wall};
            bool first = true;
            for (size_t d : duplicable) {
                const std::wstring t = text(list[d], keys::kTypology);
                if (t.empty())
                    continue;
                // Builds one placeholder per typology, so two of them give IN (?,?). If none has a
                // typology, first stays true and the query is not run, since its list would be
                // empty.
                query += first ? L"?" : L",?";
                values.emplace_back(t);
                first = false;
            }
            query += L") ";
            query += kPipeDiameterClause;
            values.emplace_back(decimal(pipeDiameter));
            LengthCandidates candidates{};
            std::vector<int> candidateIds(kLengthTableRows, 0);
            int count = 0;
            DbResult r(&db);
            if (!first && r.QueryBound(query, values))
                for (int row = 0; row < r.rowCount && count < kMaxLengthCandidates; ++row) {
                    r.currentRow = row;
                    const int id = static_cast<int>(std::wcstol(r.GetValue(0).c_str(), nullptr, 10));
                    Vars element;
                    if (id == 0 || !LoadObjectVars(db, element, id))
                        continue;
                    const float lo = static_cast<float>(number(element, keys::kHMin) * 1000);
                    const float hi = static_cast<float>(number(element, keys::kHMax) * 1000);
                    // Both heights must be positive for an element to serve as a candidate;
                    // written this way the test also rejects a value that is not a number.
                    if (!(lo > 0) || !(hi > 0))
                        continue;
                    ++count;
                    // Rows count from 1, and the second field repeats the row number so that a
                    // result can be traced back to its candidate. The id is also kept as an
                    // integer in candidateIds, because a float holds whole numbers exactly only up
                    // to 16777216.
                    candidates[count] = {static_cast<float>(id), static_cast<float>(count), lo, hi, 1.0f};
                    candidateIds[count] = id;
                }
            LengthResults results;
            float left = 0;
            if (CombinaLunghezze(candidates, length, count, tolerance, results, &left) != kLengthDone) {
                failure =
                    fmt::format(L"segment {} of the connection pipe ({:.0f} mm) cannot be filled with the catalogue's "
                                L"elements within {:g} mm: {:.0f} mm {}",
                                segment + 1, static_cast<double>(length), static_cast<double>(tolerance),
                                static_cast<double>(std::fabs(left)), left > 0 ? L"short" : L"too long");
                WriteLogText(L"ERROR - CConfDraw::GenerateCdfConfig, " + failure);
                return false;
            }
            // Copied before the erasing below, which destroys the original. When a segment has
            // several straight components, the first one serves as the model for all its pieces.
            const Vars templ = list[duplicable.front()];
            size_t insertAt = duplicable.front();
            // Erasing from the back keeps the earlier positions valid. q is moved along with the
            // list so that it stays on the closing component: with straight pieces at 1 and 2 and
            // a bend at 3, q drops to 1, and three pieces inserted at 1 bring it to 4, where the
            // bend then stands.
            for (auto it = duplicable.rbegin(); it != duplicable.rend(); ++it) {
                list.erase(list.begin() + static_cast<long>(*it));
                --q;
            }
            for (int j = 1; j <= count; ++j) {
                const int c = static_cast<int>(results[j].row);
                const int pieces = static_cast<int>(results[j].pieces);
                if (c < 1 || c > count || pieces == 0)
                    continue;
                Vars element;
                LoadObjectVars(db, element, candidateIds[c]);
                // The piece inherits everything from the model, its DUPLIC flag and accessories
                // included. That is why the clean-up after the loop also looks at DB_ELEMENT_ID,
                // which only a filled piece has.
                Vars piece = templ;
                Vars prefixed;
                prefixed.AssignWithPrefix(L"DB_ELEMENT_", element);
                piece.Merge(prefixed);
                piece.Set(L"CONFIG_DRAW_H_FINALE",
                          fmt::format(L"{:g}", static_cast<double>(results[j].length / 1000.0f)));
                for (int m = 0; m < pieces; ++m) {
                    list.insert(list.begin() + static_cast<long>(std::min(insertAt, list.size())), piece);
                    ++insertAt;
                    ++q;
                }
            }
            duplicable.clear();
        }
        ++segment;
    }
    // Duplicable components left without a fill are left out of the chain.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](Vars& v) { return flag(v, L"DUPLIC") && text(v, L"DB_ELEMENT_ID").empty(); }),
               list.end());

    // Appending, from the last component (joined to the connector's inlet) to the first.
    AssemblyTables added = tables;
    // Joint numbers carry on from the last joint in the table, or start at 1 when there is none.
    int nextJoint = added.joints.empty() ? 1 : added.joints.back().number + 1;
    int previous = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Vars& c = *it;
        // Each component adds one element and one joint, so room for both is checked before either
        // is added. Returning here discards only the working copy.
        if (added.elements.size() >= AssemblyTables::kMaxElements ||
            added.joints.size() >= AssemblyTables::kMaxJoints) {
            failure = L"the connection pipes need more elements or joints than an assembly holds";
            return false;
        }
        const int id = static_cast<int>(std::wcstol(text(c, L"DB_ELEMENT_ID").c_str(), nullptr, 10));
        const double h = number(c, L"CONFIG_DRAW_H_FINALE"), hMin = number(c, L"DB_ELEMENT_H_MIN");
        const int e = static_cast<int>(added.elements.size());
        // The second value is a stretch factor over the minimum height: a final height of 0.75 on
        // a minimum of 0.5 gives 1.5. Fixed components have no final height from the filling and
        // normally get 1.
        added.elements.push_back({id, h > 0 && hMin > 0 ? h / hMin : 1.0, number(c, L"ROTATION")});
        // Joints refer to rows counted from 1, hence e + 1. With the connector at index 4 as the
        // last element, the first piece is row 6 and its connection 2 joins connection 3 of row 5;
        // the next is row 7 and joins connection 1 of row 6.
        JointRow joint{nextJoint++, e + 1, 2, 0, 0};
        if (previous == 0)
            joint.rowB = connectorRow + 1, joint.connB = 3;
        else
            joint.rowB = previous, joint.connB = 1;
        added.joints.push_back(joint);
        previous = e + 1;
        for (int i = 0;; ++i) {
            const std::wstring prefix = fmt::format(L"ACCCOM_{}_", i);
            if (!c.Contains(prefix + L"NAME"))
                break;
            const std::wstring typology = text(c, prefix + L"ACC_TYPOLOGY");
            const int nodePad = static_cast<int>(number(c, prefix + L"NODO_PAD"));
            if (nodePad == 0 || typology.empty())
                continue;
            const ConnectionSpec on = GetConnectionSpec(db, id, nodePad);
            if (!usable(on))
                continue;
            // The accessory is chosen by the diameter of the element's connection it sits on,
            // compared with its own connection 1.
            const int accessory = firstElement(db,
                                               std::wstring(kSearchBase) + kTypologyClause +
                                                   L"INTERSECT SELECT DISTINCT(objid) FROM solar_connections WHERE n=1 "
                                                   L"AND ABS(diameter - ?) < 0.005",
                                               {wall, typology, decimal(on.diameter)});
            if (accessory == 0)
                continue;
            // A full accessory table does not fail the chain: the remaining accessories are left
            // out and the elements and joints go on.
            if (added.accessories.size() >= AssemblyTables::kMaxAccessories)
                break;
            // The element is given here by its index from 0, unlike the joint rows above.
            added.accessories.push_back({e, nodePad, accessory, static_cast<int>(number(c, prefix + L"NODO_ACC")),
                                         number(c, prefix + L"H_ACC")});
        }
    }
    // The caller's tables change only here, once the whole chain has been built.
    tables = std::move(added);
    return true;
}
