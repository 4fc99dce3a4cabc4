// The configurator of a chimney assembly: element class lookups and element searches, the
// configuration's components and connections, and the element choice floor by floor.

#include "assembly/generation/ConfDraw.h"

#include "catalogue/CatalogTables.h"
#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "core/ItemKeys.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/BaseIsMmHighLess.h"
#include "core/texts/BaseIsMmHighMm.h"
#include "core/texts/CandidateElementOfConfiguration.h"
#include "core/texts/ChimneyOfFloorIsMmHighLessThanMmTakenByIts.h"
#include "core/texts/ChimneyOfFloorIsMmHighLessThanMmTakenByTee.h"
#include "core/texts/ChimneyOfFloorIsMmHighMm.h"
#include "core/texts/Configuration.h"
#include "core/texts/HeightsThatCanBe.h"
#include "core/texts/NoCatalogueElementFor.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fmt/xchar.h>

namespace
{

// The reasons a run of the chimney cannot be made, in the designer's words: the base lower than
// the base element and the tee's inlet take ("%d mm" base, "%d mm" needed); the base's run that no
// pieces make (base, run, allowed difference); a floor's chimney shorter than its tee and terminal
// (floor, height, needed) or than its fixed elements; a floor's run that no pieces make (floor,
// height, run, allowed difference).
constexpr int kTextBaseTooLow = txt::BaseIsMmHighLess;
constexpr int kTextBaseRunNotMade = txt::BaseIsMmHighMm;
constexpr int kTextTopFloorTooShort = txt::ChimneyOfFloorIsMmHighLessThanMmTakenByTee;
constexpr int kTextFloorTooShort = txt::ChimneyOfFloorIsMmHighLessThanMmTakenByIts;
constexpr int kTextFloorRunNotMade = txt::ChimneyOfFloorIsMmHighMm;
// "Altezze che si possono comporre (mm): %s"
constexpr int kTextHeightsThatCanBeMade = txt::HeightsThatCanBe;
// How far above the height asked the heights that can be made are looked for, in mm.
constexpr float kHeightsShown = 2500.0f;

// An object's variables lie in separate rows of elements, one name and value per row, so each
// condition needs its own SELECT and INTERSECT keeps the ids that meet them all. The placeholders
// are wall, then typology; the clauses below add theirs behind, so the values must be bound in the
// order in which the clauses are appended.
const wchar_t kElementBase[] =
    L"SELECT DISTINCT(objid) FROM elements WHERE varname='GROUP' AND varvalue='ELEMENTS' "
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='SOLAR_TYPE' AND varvalue='ELEMENTS' "
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='WALL' AND varvalue=? "
    L"INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='TYPOLOGY' AND varvalue=?";
// Diameters in metres compared as numbers: a catalogue value written "0.1250" matches 125 mm.
const wchar_t kDiameterClause[] = L" INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='DIAM_INT' AND "
                                  L"ABS(CAST(varvalue AS REAL) - ?) < 0.0000005";
// An element whose DIAM_SEC is 0 matches whatever secondary diameter is asked. One without a
// DIAM_SEC row has nothing to intersect and drops out.
const wchar_t kSecondaryClause[] = L" INTERSECT SELECT DISTINCT(objid) FROM elements WHERE varname='DIAM_SEC' AND "
                                   L"(ABS(CAST(varvalue AS REAL) - ?) < 0.0000005 OR CAST(varvalue AS REAL) = 0)";

// Gives 125 as "0.125" and 80 as "0.08". Nine significant digits keep the rounding far below the
// 0.0000005 that the diameter clauses allow.
std::wstring metres(int millimetres)
{
    return fmt::format(L"{:.9g}", static_cast<double>(millimetres) / 1000.0);
}

// 0 stands for "no row" and for a value that does not begin with a number; the callers take both
// as not found, so 0 cannot serve as a real id.
int firstInt(DbResult& r)
{
    if (r.rowCount < 1)
        return 0;
    r.currentRow = 0;
    return static_cast<int>(std::wcstol(r.GetValue(0).c_str(), nullptr, 10));
}

// Reads the leading digits only: "12 mm" gives 12, an empty or non-numeric text 0. The code below
// relies on this, as a missing variable is read as "0" or "" and then tested against 0.
int toInt(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// wcstod takes its decimal sign from the C locale, so "0.125" reads as 0.125 only while that sign
// is the point.
double toDouble(const std::wstring& text)
{
    return std::wcstod(text.c_str(), nullptr);
}

// Wall and typology of a class; false when the class is unknown.
bool classNames(CommonDb& db, int classId, std::wstring& wall, std::wstring& typology)
{
    // A class is a pair of ids, but the elements table holds wall and typology by name, so the
    // searches need the names back. wall and typology are written only when the class is found.
    DbResult r(&db);
    if (!r.QueryBound(L"SELECT element_wall.wall, element_typology.typology FROM element_class, element_wall, "
                      L"element_typology WHERE element_class.id_wall=element_wall.id_wall AND "
                      L"element_class.id_typology=element_typology.id_typology AND element_class.id=?",
                      {fmt::format(L"{}", classId)}) ||
        r.rowCount < 1)
        return false;
    r.currentRow = 0;
    wall = r.GetValue(0);
    typology = r.GetValue(1);
    return true;
}

// Ids of the configuration records matching the pairs, in ascending id order.
bool recordIds(CommonDb& db, const StringArray& pairs, std::vector<int>& ids, StringArray& texts)
{
    // texts first receives the raw values and is then rewritten in the order of ids, so that
    // texts[i] is the written form of ids[i] for the log. True with ids empty means that the query
    // ran and nothing matched; the callers test that case apart.
    ids.clear();
    if (!GetDistinctValues(db, texts, keys::kId, pairs))
        return false;
    std::vector<std::pair<int, std::wstring>> sorted;
    // Sorted as numbers, because as texts "10" would come before "9". A value that is not a number
    // becomes 0 and stays in the list; the callers log or skip it.
    for (const std::wstring& t : texts)
        sorted.emplace_back(toInt(t), t);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    texts.clear();
    for (const auto& s : sorted)
        ids.push_back(s.first), texts.push_back(s.second);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lookups

int CConfDraw::GetWallId(const std::wstring& wall) const
{
    // A failed query and an unknown wall both give 0.
    DbResult r(&db);
    return r.QueryBound(L"SELECT id_wall FROM element_wall WHERE wall=?", {wall}) ? firstInt(r) : 0;
}

// The three results are set to 0 before the query, so an unknown typology or a failed query leaves
// id 0, which is how the callers recognise it. nodes is the number of connection nodes, typeElem
// the code that GenerateProgetto chooses the element class by.
void CConfDraw::GetTypology(const std::wstring& typology, int& id, int& nodes, int& typeElem) const
{
    id = nodes = typeElem = 0;
    DbResult r(&db);
    if (!r.QueryBound(L"SELECT id_typology, nNode, typeElem FROM element_typology WHERE typology=?", {typology}) ||
        r.rowCount < 1)
        return;
    r.currentRow = 0;
    id = toInt(r.GetValue(0));
    nodes = toInt(r.GetValue(1));
    typeElem = toInt(r.GetValue(2));
}

// The pair of ids leads to one class id, 0 when the catalogue has no such pair; classNames goes
// the opposite way.
int CConfDraw::GetClassId(int wallId, int typologyId) const
{
    DbResult r(&db);
    return r.QueryBound(L"SELECT id FROM element_class WHERE id_wall=? AND id_typology=?",
                        {fmt::format(L"{}", wallId), fmt::format(L"{}", typologyId)})
               ? firstInt(r)
               : 0;
}

// Goes from an element to its class through the element's own wall and typology names, so the
// result can be compared with one from GetClassId, as rotationOf does. The id arrives as a double
// and is cut to a whole number.
int CConfDraw::GetClassIdByName(double elementId) const
{
    Vars element;
    if (!LoadObjectVars(db, element, static_cast<int>(elementId)))
        return 0;
    const std::wstring wall = element.Get(keys::kWall, L"");
    const std::wstring typology = element.Get(keys::kTypology, L"");
    DbResult r(&db);
    return r.QueryBound(L"SELECT id FROM element_class WHERE id_wall=(SELECT id_wall FROM element_wall WHERE wall = ?) "
                        L"AND id_typology=(SELECT id_typology FROM element_typology WHERE typology = ?)",
                        {wall, typology})
               ? firstInt(r)
               : 0;
}

// Turns the class into its wall and typology names, narrows the elements by diameter and takes the
// first row the database returns. The two heights come from metres to millimetres: "0.25" gives
// 250. They stay 0 when the element's variables cannot be loaded, though its id is still returned.
int CConfDraw::FindElemento(int classId, bool primary, int diameter, int secondaryDiameter, double& hMin,
                            double& hY3Conn) const
{
    hMin = hY3Conn = 0;
    std::wstring wall, typology;
    if (!classNames(db, classId, wall, typology))
        return 0;
    std::wstring query = kElementBase;
    std::vector<DbValue> values{wall, typology};
    if (primary) {
        query += kDiameterClause;
        values.emplace_back(metres(diameter));
        // A secondary diameter of 0 means that there is none to match, so the clause is left out
        // and DIAM_SEC is not looked at.
        if (secondaryDiameter != 0) {
            query += kSecondaryClause;
            values.emplace_back(metres(secondaryDiameter));
        }
    } else {
        // For a component of the secondary channel, the secondary diameter is the element's own
        // internal diameter. It is therefore compared with DIAM_INT, and the primary diameter
        // plays no part.
        query += kDiameterClause;
        values.emplace_back(metres(secondaryDiameter));
    }
    DbResult r(&db);
    if (!r.QueryBound(query, values))
        return 0;
    const int id = firstInt(r);
    if (id == 0)
        return 0;
    Vars element;
    if (LoadObjectVars(db, element, id)) {
        hMin = toDouble(element.Get(keys::kHMin, L"0")) * 1000;
        hY3Conn = toDouble(element.Get(L"H_Y3CONN", L"0")) * 1000;
    }
    return id;
}

// Fills the matrix from slot 1 on without gaps; slot 0 stays empty and the first id of 0 after it
// marks the end, which the loop in chooseMembers relies on. Elements beyond kMaxLengthCandidates
// are left out. False when the class is unknown or no element could be loaded.
bool CConfDraw::FillMatrix(LengthCandidates& matrix, int classId, int diameter, int secondaryDiameter) const
{
    matrix.fill(LengthCandidate{});
    std::wstring wall, typology;
    if (!classNames(db, classId, wall, typology))
        return false;
    std::wstring query = std::wstring(kElementBase) + kDiameterClause;
    std::vector<DbValue> values{wall, typology, metres(diameter)};
    if (secondaryDiameter != 0) {
        query += kSecondaryClause;
        values.emplace_back(metres(secondaryDiameter));
    }
    DbResult r(&db);
    if (!r.QueryBound(query, values) || r.rowCount < 1)
        return false;
    int next = 1;
    for (int row = 0; row < r.rowCount && next <= kMaxLengthCandidates; ++row) {
        r.currentRow = row;
        const int id = toInt(r.GetValue(0));
        // An id of 0 in the middle would read as the end of the list, so the whole matrix is given
        // up.
        if (id == 0)
            return false;
        Vars element;
        if (!LoadObjectVars(db, element, id))
            continue;
        // next moves on only here, after the element has loaded, so a row skipped above leaves no
        // empty slot.
        LengthCandidate& c = matrix[next++];
        // The id travels as a float, which holds whole numbers exactly only up to 16,777,216; the
        // catalogue's ids have to stay within that for the cast back to int to give the same
        // element.
        c.id = static_cast<float>(id);
        c.row = 0;
        // Equal hMin and hMax mean a piece of fixed length, different ones an adjustable piece;
        // chooseMembers makes that distinction. Both are in mm.
        c.hMin = static_cast<float>(toDouble(element.Get(keys::kHMin, L"0")) * 1000);
        c.hMax = static_cast<float>(toDouble(element.Get(keys::kHMax, L"0")) * 1000);
        c.weight = 1.0f;
    }
    return matrix[1].id != 0;
}

// Looks up the ACCCOM records that name this component as their parent, leads each one's typology
// and the given wall to a class, and adds every element of that class that fits the diameters. The
// choices are appended to out, which is not cleared; the result counts only those added by this
// call. The diameters are cut to whole millimetres, so the caller rounds them first.
int CConfDraw::GetAccessCom(int componentId, int wallId, std::vector<AccessoryChoice>& out, double diameter,
                            double secondaryDiameter) const
{
    Vars component;
    if (!LoadObjectVars(db, component, componentId) || component.IsEmpty()) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(GetAccessCom), iCompon not found :{}", componentId);
        return 0;
    }
    std::vector<int> ids;
    StringArray texts;
    if (!recordIds(
            db,
            {keys::kGroup, L"CONFIG_DIS", keys::kSolarType, L"ACCCOM", keys::kCompPad, component.Get(keys::kName, L"")},
            ids, texts))
        return 0;
    int written = 0;
    for (int id : ids) {
        Vars accessory;
        if (id == 0 || !LoadObjectVars(db, accessory, id) || accessory.IsEmpty()) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto(GetAccessCom), iAcc not found :{}", id);
            continue;
        }
        const std::wstring typology = accessory.Get(L"ACC_TYPOLOGY", L"");
        const int nodePad = toInt(accessory.Get(L"NODO_PAD", L"0"));
        const int nodeAcc = toInt(accessory.Get(L"NODO_ACC", L"0"));
        const int hAcc = toInt(accessory.Get(L"H_ACC", L"0"));
        // An accessory is placed by a node on its parent and a node of its own; with either one
        // missing it is passed over without a log line.
        if (nodePad == 0 || nodeAcc == 0)
            continue;
        int typologyId = 0, nodes = 0, typeElem = 0;
        GetTypology(typology, typologyId, nodes, typeElem);
        LengthCandidates matrix;
        if (!FillMatrix(matrix, GetClassId(wallId, typologyId), static_cast<int>(diameter),
                        static_cast<int>(secondaryDiameter)))
            continue;
        // Row 0 is empty in what FillMatrix returns, and so are the rows after the last candidate;
        // the test on the id skips both.
        for (int row = 0; row < kLengthTableRows; ++row)
            if (matrix[row].id != 0) {
                out.push_back({static_cast<int>(matrix[row].id), nodePad, nodeAcc, hAcc});
                ++written;
            }
    }
    return written;
}

// ---------------------------------------------------------------------------------------------
// Configuration

void CConfDraw::reportError(int id, const std::wstring& detail)
{
    // The log gets the text with its prefix and failure gets it without. The message box takes
    // only the id, so detail reaches the user through failure alone. Nothing is stopped here: the
    // caller has to return by itself.
    const std::wstring text = L"ERROR - AssemblaElementi," + GetLanguageString(id) + detail;
    WriteLogText(text);
    if (!unattended)
        ShowErrorById(id);
    failure = GetLanguageString(id) + detail;
}

// Reads the named configuration into component and connection rows, picks an element for each
// component that is not a filler, and hands everything to AssemblaElementi. Returns 1 when the
// tables are written, otherwise 0 with the reason in failure. A record that cannot be used is
// logged, counted in errors and dropped while the work goes on, so a result of 1 can come with
// errors above 0.
int CConfDraw::GenerateProgetto(const std::wstring& configName, int DiaIntFumiPri, int DiaIntFumiSec,
                                const std::wstring& wallPri, const std::wstring& wallSec, AssemblyTables& tables,
                                int& errors)
{
    const std::wstring progress = GetLanguageString(txt::Configuration);
    SetStatusProgress(1, progress + L" (1/6) :", 0);
    errors = 0;
    failure.clear();
    tables.Clear();
    if (configName.empty()) {
        failure = L"the flue project names no chimney configuration (CONF_FILE)";
        return 0;
    }
    if (!db.TableExists(L"elements")) {
        failure = L"the catalogue has no table \"elements\"";
        return 0;
    }
    if (!db.TableExists(L"element_class") || !db.TableExists(L"element_typology") || !db.TableExists(L"element_wall")) {
        // The current table is put back afterwards, so whatever the creation of the class tables
        // sets does not show to the caller.
        const std::wstring current = db.currentTable;
        CreateElementClassTable(db);
        db.currentTable = current;
    }

    // Only the ids matter here; nodes and typeElem are overwritten by each call and not read.
    int nodes = 0, typeElem = 0;
    GetTypology(strRacc, idRacc, nodes, typeElem);
    GetTypology(strTerm, idTerm, nodes, typeElem);
    GetTypology(strCur, idCur, nodes, typeElem);
    // The bend is optional: an empty strCur gives idCur 0 without an error, while a name that the
    // catalogue does not know counts as one. None of the three ends the run here.
    if (idRacc == 0 || idTerm == 0 || (idCur == 0 && !strCur.empty())) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(Init), idRacc, idTerm, idCur : {}, {}, {}", strRacc, strTerm,
                 strCur);
        ++errors;
    }
    // Entry 0 is the base and the floors follow, so fewer than two entries leave no floor to
    // build.
    nInterpiani = static_cast<int>(m_hInterpiani.size());
    if (nInterpiani < 2) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(Init), m_hInterpiani, count : {}", nInterpiani);
        ++errors;
        failure = L"the flue project has no floor height";
        return 0;
    }
    // Only the primary wall is required. An unknown secondary wall leaves idParFumiSec at 0 and
    // shows only when a class of the secondary channel is looked up.
    idParFumiPri = GetWallId(wallPri);
    idParFumiSec = GetWallId(wallSec);
    if (idParFumiPri == 0) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(Init), idParFumiPri==0 : {}", wallPri);
        ++errors;
        failure = L"the catalogue has no element of the wall \"" + wallPri + L"\"";
        return 0;
    }
    if (DiaIntFumiPri == 0) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(Init), DiaIntFumiPri==0");
        ++errors;
        failure = L"the flue project gives no internal diameter (DIAM_INT)";
        return 0;
    }

    // Components.
    std::vector<int> ids;
    StringArray texts;
    // The order of the records matters: AssemblaElementi cuts the rows into chains from first to
    // last, so the ascending ids decide which filler stands above which tee.
    if (!recordIds(db, {keys::kGroup, L"CONFIG_DIS", keys::kSolarType, L"COMPON", L"NAME-CONFIG", configName}, ids,
                   texts)) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(qCompon.GetDistinctVarsWhere), config : {}", configName);
        failure = L"the components of the configuration \"" + configName + L"\" cannot be read";
        return 0;
    }
    if (ids.empty()) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(countCompon == 0), config : {}", configName);
        failure = L"the catalogue holds no configuration \"" + configName + L"\"";
        return 0;
    }
    if (ids.size() > AssemblyTables::kMaxJoints) {
        failure = L"the configuration \"" + configName + L"\" has more components than an assembly holds";
        return 0;
    }
    std::vector<ComponentRow> compon;
    // Counts the accepted rows only, so their numbers run 1, 2, 3 without a hole where a record
    // was dropped: with the second of three records refused, the third gets number 2.
    int valid = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        Vars record;
        if (ids[i] == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), idCompon not found :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        if (!LoadObjectVars(db, record, ids[i]) || record.IsEmpty()) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), Data Compon not found :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        const std::wstring typology = record.Get(keys::kTypology, L"");
        ComponentRow row;
        GetTypology(typology, row.typology, row.nodes, row.typeElem);
        if (row.typology == 0 || row.nodes == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), idTyopology, nNodi not valid :{}", configName,
                     typology);
            ++errors;
            continue;
        }
        row.recordId = ids[i];
        row.number = ++valid;
        // Bends take the typology of strCur in place of their own, and AssemblaElementi recognises
        // a bend by that id. The swap comes after the check above, so the record's own typology
        // must still be one the catalogue knows.
        if (row.typeElem == 5)
            row.typology = idCur;
        // Anything but "SEC", a missing value included, puts the component in the primary channel.
        row.channel = record.Get(L"CANALE", L"") == L"SEC" ? 2 : 1;
        // A value of 1 marks a filler: it gets no element of its own below, but the pieces that
        // make up the run of its chain.
        row.duplic = toInt(record.Get(L"DUPLIC", L"0"));
        compon.push_back(row);
    }

    // Connections.
    if (!recordIds(db, {keys::kGroup, L"CONFIG_DIS", keys::kSolarType, L"CONNESS", L"NAME-CONFIG", configName}, ids,
                   texts)) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(qConness.GetDistinctVarsWhere), config : {}", configName);
        failure = L"the connections of the configuration \"" + configName + L"\" cannot be read";
        return 0;
    }
    SetStatusProgress(3, progress + L" (2/6) :", 2);
    if (ids.empty()) {
        WriteLog(L"ERROR - CConfDraw::GenerateProgetto(countConness == 0), config : {}", configName);
        failure = L"the configuration \"" + configName + L"\" has no connection";
        return 0;
    }
    if (ids.size() > AssemblyTables::kMaxJoints) {
        failure = L"the configuration \"" + configName + L"\" has more connections than an assembly holds";
        return 0;
    }
    std::vector<ConnectionRow> conness;
    valid = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        Vars record;
        if (ids[i] == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), idConness=0 :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        if (!LoadObjectVars(db, record, ids[i]) || record.IsEmpty()) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), Data Conness not valid :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        ConnectionRow row;
        row.nodePad = toInt(record.Get(L"NODO_PAD", L"0"));
        row.nodeFig = toInt(record.Get(L"NODO_FIG", L"0"));
        if (row.nodePad == 0 || row.nodeFig == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), nPadre==0 || nFiglio==0 :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        const std::wstring maker = record.Get(keys::kManufacturer, L"");
        // The record names its two components by manufacturer and name. Turned into ids, they can
        // be compared with ComponentRow::recordId, which is how the secondary chains are followed.
        row.parent = FindObjid(db, maker, record.Get(keys::kCompPad, L""));
        row.child = FindObjid(db, maker, record.Get(L"COMP_FIG", L""));
        if (row.parent == 0 || row.child == 0) {
            WriteLog(L"ERROR - CConfDraw::GenerateProgetto({}), idPadre==0 || idFiglio==0 :{}", configName, texts[i]);
            ++errors;
            continue;
        }
        row.recordId = ids[i];
        row.number = ++valid;
        conness.push_back(row);
    }

    // Elements of the components that are not fillers.
    std::vector<ChosenElement> chosen(compon.size());
    // A component of type 1, or of a type the switch does not list, takes the class of the nearest
    // component before it that is no filler and is of type 0, 2, 3, 4 or 5. With types 0, 1, 4 in
    // a row, the second gets the class of the first. With none before it the class is 0 and no
    // element is looked for.
    int lastClass = 0;
    bool curUsed = false;
    for (size_t i = 0; i < compon.size(); ++i) {
        ComponentRow& c = compon[i];
        // A filler leaves its entry in chosen at id 0 and height 0, and does not change lastClass.
        if (c.duplic == 1)
            continue;
        SetStatusProgress(3, progress + L" (2/6) :", 2.0f + 18.0f * static_cast<float>(i) / compon.size());
        const int wall = c.channel == 1 ? idParFumiPri : idParFumiSec;
        int classId = 0;
        switch (c.typeElem) {
        case 0:
        case 3:
            classId = GetClassId(wall, c.typology);
            break;
        case 2:
            // Under these two methods a tee is taken from the typology of strRacc, whatever the
            // configuration's record says.
            classId =
                GetClassId(wall, strMethod == L"UNI 13384-1p" || strMethod == L"UNI 13384-1d" ? idRacc : c.typology);
            break;
        case 4:
            classId = GetClassId(wall, idTerm);
            break;
        case 5:
            classId = idCur != 0 ? GetClassId(wall, idCur) : 0;
            curUsed = curUsed || idCur != 0;
            break;
        default:
            classId = lastClass;
            break;
        }
        if (c.typeElem != 1 && c.typeElem <= 5)
            lastClass = classId;
        // Without a class the component keeps id 0 and height 0; neither this nor a search that
        // finds nothing is counted in errors.
        if (classId != 0)
            chosen[i].id =
                FindElemento(classId, c.channel == 1, DiaIntFumiPri, DiaIntFumiSec, chosen[i].hMin, chosen[i].hY3Conn);
    }
    // The bend's typology is passed on only when a component that is no filler uses it; with 0,
    // AssemblaElementi sees no bends and opens chains at tees alone.
    return AssemblaElementi(tables, DiaIntFumiPri, DiaIntFumiSec, compon, conness, chosen, curUsed ? idCur : 0);
}

// ---------------------------------------------------------------------------------------------
// Element assembly

namespace
{

// A chain covers the rows from its start to the start of the next one. Chain 0 is the base; after
// it, each tee or bend of the primary channel opens a chain, and the index of a chain is also that
// of its target in run.
struct Chain {
    int start = 0;            // row of its tee or bend (chain 0: row 0); the row where a stretch begins
    std::vector<int> members; // rows of its fillers (and of rows before the first tee), positions 1..
};

// Reaches the two functions below as a plain pointer through WriteElementTables. It lives on the
// stack of AssemblaElementi, so it must not be kept beyond that call.
struct ToolContext {
    CConfDraw* conf;
    int diaSec;
};

// The accessories of one placed element, looked up with the wall of the component's channel.
std::vector<AccessoryChoice> accessoriesOf(void* context, const ComponentRow& component, int elementId)
{
    auto* c = static_cast<ToolContext*>(context);
    std::vector<AccessoryChoice> out;
    // The element's external diameter becomes the diameter asked of the accessory, and FillMatrix
    // compares it with DIAM_INT: around an element 200 mm wide outside goes an accessory of 200 mm
    // inside. It is rounded because GetAccessCom cuts to whole millimetres, and 199.9999 would
    // become 199.
    const double diamExt = toDouble(GetObjectValue(c->conf->db, L"DIAM_EXT", elementId)) * 1000;
    c->conf->GetAccessCom(component.recordId, component.channel == 1 ? c->conf->idParFumiPri : c->conf->idParFumiSec,
                          out, std::round(diamExt), c->diaSec);
    return out;
}

// Elements of the primary channel's bend class are turned by 180 degrees, the others by 0.
// Configurations of kind 2, or without a bend typology, have none turned. The class is found from
// the element itself, since only its id is given here.
double rotationOf(void* context, int elementId)
{
    auto* c = static_cast<ToolContext*>(context);
    if (c->conf->nTipoConf == 2 || c->conf->idCur == 0)
        return 0;
    return c->conf->GetClassIdByName(elementId) == c->conf->GetClassId(c->conf->idParFumiPri, c->conf->idCur) ? 180 : 0;
}

} // namespace

// Works in fixed stages: heights in mm, chains, the run each chain has to fill, the pieces for
// each run, and the output tables last. Each stage uses the results of the one before, and a
// failure returns 0 with the reason in failure. Since the tables are cleared first and filled only
// at the end, a return in between leaves them empty.
int CConfDraw::AssemblaElementi(AssemblyTables& tables, int DiaIntFumiPri, int DiaIntFumiSec,
                                const std::vector<ComponentRow>& compon, const std::vector<ConnectionRow>& conness,
                                const std::vector<ChosenElement>& chosen, int idCurUsed)
{
    tables.Clear();
    const std::wstring progress = GetLanguageString(txt::Configuration);
    if (nTipoConf < 1 || nTipoConf > 3) {
        // No tables would be written for another kind: no assembly rather than one of interim rows.
        failure = fmt::format(L"configurations of kind {} cannot be assembled", nTipoConf);
        WriteLogText(L"ERROR - AssemblaElementi, " + failure);
        return 0;
    }
    constexpr int kMaxFloors = 20;
    if (nInterpiani > kMaxFloors + 1 || m_hInterpiani.size() > static_cast<size_t>(kMaxFloors + 1)) {
        failure = fmt::format(L"the assembly holds at most {} floors", kMaxFloors);
        WriteLogText(L"ERROR - AssemblaElementi, " + failure);
        return 0;
    }
    const float base = m_hInterpiani.empty() ? 0.0f : m_hInterpiani[0] * 1000;
    // Index 0 stays unused by the floors, so h[j] is the height that belongs to tee j. The slot
    // past the last floor remains 0.
    std::vector<float> h(kMaxFloors + 2, 0.0f);
    for (int i = 1; i <= kMaxFloors && i < static_cast<int>(m_hInterpiani.size()); ++i)
        h[i] = m_hInterpiani[i] * 1000;
    if (nTipoConf == 2) {
        // The two topmost floor heights make one.
        int i = 1;
        // Stops at the first floor without a height, so i - 1 is the topmost floor. With floors of
        // 3000, 2700 and 2500 mm, i ends at 4, h[2] becomes 5200 and h[3] becomes 0, which leaves
        // two floors to match with the tees.
        while (i <= kMaxFloors && h[i] != 0)
            ++i;
        if (i >= 2) {
            h[i - 2] += h[i - 1];
            h[i - 1] = 0;
        }
    }
    int floors = 0;
    for (int i = 1; i <= kMaxFloors; ++i)
        if (h[i] != 0)
            ++floors;
    const float top = fAltezzaHi * 1000;
    const float offset = fSpost * 1000;
    // Whole degrees: a fraction is cut off before the tests for 0 and 90 below.
    const int angle = static_cast<int>(fCurvaSpostAngle);

    // Chains of the primary channel.
    std::vector<Chain> chains(1);
    // nT and nB count the tees and bends, and the run lengths below rely on the tees' chains being
    // 1 to nT, with the bends' chains after them.
    int nT = 0, nB = 0;
    bool teeSeen = false;
    for (size_t r = 0; r < compon.size(); ++r) {
        const ComponentRow& c = compon[r];
        if (c.channel != 1)
            continue;
        const bool tee = c.typeElem == 2;
        const bool bend = idCurUsed != 0 && c.typology == idCurUsed;
        if (tee)
            ++nT, teeSeen = true, chains.push_back({static_cast<int>(r), {}});
        if (bend)
            ++nB, chains.push_back({static_cast<int>(r), {}});
        // A filler joins the chain opened last. The rows filler, tee, filler, filler give chain 0
        // row 0 as member, and chain 1 rows 2 and 3.
        if (!tee && !bend && c.duplic == 1)
            chains.back().members.push_back(static_cast<int>(r));
        else if ((tee || bend) && !teeSeen)
            chains.back().members.push_back(static_cast<int>(r));
    }
    // The runs and the length tables have kLengthTableRows entries, and the chain number is the
    // index into run.
    if (chains.size() > static_cast<size_t>(kLengthTableRows)) {
        failure = L"the configuration has more tees and bends than an assembly holds";
        WriteLogText(L"ERROR - AssemblaElementi, " + failure);
        return 0;
    }
    const int endRow = static_cast<int>(compon.size());
    // For a chain past the last one this gives the end of the rows, so a range from chainStart(j)
    // to chainStart(j + 1) is right for the last chain too and empty beyond it.
    auto chainStart = [&](int j) { return j < static_cast<int>(chains.size()) ? chains[j].start : endRow; };
    // Adds the minimum heights of the components that are no fillers in the rows from "from" up to
    // but not including "to". A component for which no element was found adds 0. primaryOnly
    // leaves out the secondary channel, whose rows may stand between the primary ones.
    auto fixedHeight = [&](int from, int to, bool primaryOnly) {
        double sum = 0;
        for (int r = std::max(from, 0); r < to && r < endRow; ++r)
            if (compon[r].duplic == 0 && (!primaryOnly || compon[r].channel == 1))
                sum += chosen[r].hMin;
        return static_cast<float>(sum);
    };
    // The height in mm of the third connection (H_Y3CONN) of the element in that row, or 0 for a
    // row outside the list.
    auto y3At = [&](int row) { return row >= 0 && row < endRow ? static_cast<float>(chosen[row].hY3Conn) : 0.0f; };

    // Secondary chains (kind 2), one per tee: the component across the tee's third node, then the
    // secondary components reached from it, reordered to start with a three-node component.
    std::vector<std::vector<int>> secondary(nT + 1);
    if (nTipoConf == 2) {
        // Shared by all tees: a connection followed for one tee is not followed again for the
        // next, so two secondary chains cannot grow through the same connection.
        std::vector<bool> used(conness.size(), false);
        // -1 when the id is 0 or belongs to no accepted component, which happens when a connection
        // names a record that was dropped above.
        auto rowOf = [&](int recordId) {
            for (int r = 0; r < endRow; ++r)
                if (recordId != 0 && compon[r].recordId == recordId)
                    return r;
            return -1;
        };
        for (int j = 1; j <= nT; ++j) {
            const int teeId = compon[chains[j].start].recordId;
            int across = 0;
            // A connection can name the tee as parent or as child, so both sides are tested for
            // node 3. If several match, the last one counts.
            for (const ConnectionRow& c : conness) {
                if (c.parent == teeId && c.nodePad == 3)
                    across = c.child;
                if (c.child == teeId && c.nodeFig == 3)
                    across = c.parent;
            }
            const int first = rowOf(across);
            if (first < 0)
                continue;
            std::vector<int>& chain = secondary[j];
            chain.push_back(first);
            // At most ten steps, so a chain has at most eleven rows. Each step looks for one
            // unused connection at the chain's last component and adds the component at its other
            // end.
            for (int pass = 0; pass < 10; ++pass) {
                const int lastId = compon[chain.back()].recordId;
                if (lastId == 0)
                    break;
                bool appended = false, ended = false;
                for (size_t k = 0; k < conness.size() && !appended; ++k) {
                    if (used[k] || (conness[k].parent != lastId && conness[k].child != lastId))
                        continue;
                    // Marked before it is known whether the other end fits. A connection that
                    // leads to a primary component with several nodes is thus spent, and the
                    // search goes on with the next one.
                    used[k] = true;
                    const int other = conness[k].parent == lastId ? conness[k].child : conness[k].parent;
                    for (int r = 0; r < endRow && !appended; ++r) {
                        if (compon[r].recordId != other)
                            continue;
                        // Secondary components continue the chain. A primary component is accepted
                        // only with a single node, and it ends the chain, as there is nothing to
                        // follow beyond it.
                        if (compon[r].channel == 2)
                            chain.push_back(r), appended = true;
                        else if (compon[r].nodes == 1)
                            chain.push_back(r), appended = true, ended = true;
                    }
                }
                if (!appended || ended)
                    break;
            }
            // Looks for a three-node component from the end of the chain back to its middle and
            // turns round the part up to it. In rows a, b, c, d, e with three nodes at d the
            // result is d, c, b, a, e. The first row matters later: it keeps its own element and
            // shortens the last run, while only the rows after it are filled.
            const int lastIndex = static_cast<int>(chain.size()) - 1;
            for (int k = lastIndex; k >= lastIndex / 2 && k > 0; --k)
                if (compon[chain[k]].nodes == 3) {
                    std::reverse(chain.begin(), chain.begin() + k + 1);
                    break;
                }
        }
    }

    SetStatusProgress(3, progress + L" (3/6) :", 22);
    // Each tee serves one floor, so there can be no more tees than floors. In kind 2 the numbers
    // must be equal, counted after the two topmost floors were made one.
    if (floors < nT || (floors > nT && nTipoConf == 2)) {
        reportError(floors < nT ? 299 : 300, L"");
        SetStatusProgress(3, progress + L" (5/6) :", 50);
        return 0;
    }
    // With no tee at all the test is passed over: the chimney is then one single run, whatever the
    // number of floors.
    if (nT > 0 && floors > nT) {
        // Each floor is reached through a tee of the configuration; the floors above its last tee
        // would be left out, and a chimney lower than the building passed as assembled.
        failure = fmt::format(L"the configuration has {} tee(s) for {} floors: floor {}{} cannot be built", nT, floors,
                              nT + 1, floors > nT + 1 ? fmt::format(L" to {}", floors) : std::wstring());
        WriteLogText(L"ERROR - AssemblaElementi, " + failure);
        SetStatusProgress(3, progress + L" (5/6) :", 50);
        return 0;
    }

    // Run lengths.
    std::vector<float> run(kLengthTableRows, 0.0f);
    const double radians = angle / 180.0 * 3.14159265359;
    // At 0 degrees the sine is 0 and the divisions below would have no finite result. At 0 and 90
    // the offset itself is taken as the length, with no rise.
    const bool straight = angle == 0 || angle == 90;
    // Without tees the fixed primary components are taken off once, from the base height, or from
    // the height up to the offset when there is one.
    if (nT == 0) {
        const float fTop = fixedHeight(0, endRow, true);
        run[0] = (offset == 0 ? base : top) - fTop;
    } else {
        // The base run ends at the inlet of the first tee, so the inlet's height within the tee is
        // taken off as well. A base of 1000 mm with fixed elements of 300 mm and an inlet at 150
        // mm leaves 550 mm to fill.
        run[0] = base - fixedHeight(0, chainStart(1), false) - y3At(chainStart(1));
        // Floor heights count from tee to tee: a floor of 3000 mm whose fixed elements, the tee
        // included, take 500 mm leaves 2500 mm.
        for (int j = 1; j < nT; ++j)
            run[j] = h[j] - fixedHeight(chainStart(j), chainStart(j + 1), false);
        // The last floor is counted from its tee's inlet, so the part of the tee below the inlet,
        // already taken off the run beneath, is given back. With a floor of 3000 mm, a tee of 500
        // mm, a terminal of 200 mm and an inlet at 150 mm, fTop is 550 and the run 2450.
        const float fTop = fixedHeight(chainStart(nT), chainStart(nT + 1), true) - y3At(chainStart(nT));
        if (offset == 0) {
            run[nT] = h[nT] - fTop;
        } else {
            // An offset splits the last floor: this run goes up to the first bend, the next one is
            // the slanted stretch, and the one after it the vertical rest.
            run[nT] = top - fTop;
            for (int j = nT + 1; j < nT + nB && j < kLengthTableRows; ++j)
                run[j] = -fixedHeight(chainStart(j), chainStart(j + 1), false);
            // The slanted length is the offset divided by the sine of the bend's angle, less the
            // fixed elements in that stretch: 300 mm sideways at 30 degrees give 600 mm. The
            // absolute value keeps it positive for an offset to the other side.
            if (nT + 1 < kLengthTableRows)
                run[nT + 1] = static_cast<float>(straight ? std::fabs(offset) : std::fabs(offset / std::sin(radians))) -
                              fixedHeight(chainStart(nT + 1), chainStart(nT + 2), false);
            if (nT + 2 < kLengthTableRows) {
                const int lastBend = chainStart(nT + nB);
                float deduct = 0;
                if (lastBend < endRow && compon[lastBend].channel == 1 && compon[lastBend].duplic == 0)
                    deduct = static_cast<float>(chosen[lastBend].hMin - chosen[lastBend].hY3Conn);
                // What is left of the floor once the rise of the slanted stretch and the part
                // below it are gone. At 45 degrees an offset of 300 mm rises 300 mm, so a floor of
                // 3000 mm with top at 1000 mm leaves 1700 mm before deduct.
                run[nT + 2] = h[nT] -
                              static_cast<float>(straight ? 0.0 : offset * std::cos(radians) / std::sin(radians)) -
                              top - deduct;
            }
        }
        // In kind 2 the last run is 2000 mm shorter. When a component stands across the last tee,
        // the part of it above its third connection goes too: 400 mm high with the connection at
        // 150 mm makes 2250 mm in all.
        if (nTipoConf == 2 && !secondary[nT].empty()) {
            const int across = secondary[nT].front();
            run[nT] -= 2000 + static_cast<float>(chosen[across].hMin - chosen[across].hY3Conn);
        } else if (nTipoConf == 2) {
            run[nT] -= 2000;
        }
    }

    // What the designer reads when the run of chain j cannot be made: the part of the chimney it
    // belongs to, how high the design makes it and what its fixed elements take, in the program's
    // language. Empty for the runs of an offset, which no single height of the design gives.
    // runs: the runs of the chain its pieces can make (ComposableRuns), which the text turns into
    // the heights of that part that the configuration can make.
    auto runReason = [&](int j, float target, float tolerance, const std::vector<RunRange>& runs) -> std::wstring {
        const auto mm = [](float v) { return static_cast<int>(std::lround(v)); };
        // An empty text makes chooseMembers fall back on the technical wording it has logged.
        if (nT == 0 || (offset != 0 && j >= nT))
            return L"";
        auto withHeights = [&](std::wstring text, float fixed) {
            const std::wstring heights = HeightsText(runs, fixed, tolerance);
            if (!heights.empty())
                text += L" " + FormatLanguageText(GetLanguageString(kTextHeightsThatCanBeMade), {heights});
            return text;
        };
        if (j == 0) {
            // The target is the height less what the fixed elements take, so the subtraction gives
            // that part back. A base of 400 mm with a target of -50 needs 450 mm, and the negative
            // target selects the text for a base that is too low. The same is done for the floors
            // below.
            const float needed = base - target;
            return withHeights(
                target < 0
                    ? FormatLanguageText(GetLanguageString(kTextBaseTooLow), {mm(base), mm(needed)})
                    : FormatLanguageText(GetLanguageString(kTextBaseRunNotMade), {mm(base), mm(target), mm(tolerance)}),
                needed);
        }
        if (j > nT || j >= static_cast<int>(h.size()))
            return L"";
        const float needed = h[j] - target;
        if (target >= 0)
            return withHeights(
                FormatLanguageText(GetLanguageString(kTextFloorRunNotMade), {j, mm(h[j]), mm(target), mm(tolerance)}),
                needed);
        // The text about tee and terminal is for the topmost floor of kinds 1 and 3; the other
        // floors, and every floor of kind 2, get the one about fixed elements.
        const int id = j == nT && nTipoConf != 2 ? kTextTopFloorTooShort : kTextFloorTooShort;
        return withHeights(FormatLanguageText(GetLanguageString(id), {j, mm(h[j]), mm(needed)}), needed);
    };

    // Each component keeps its own element; the fillers receive the pieces of their chain.
    std::vector<std::vector<int>> elements(compon.size());
    // Runs parallel to elements, with the same component and position, so the two must always grow
    // together. 0 means that the piece is not stretched.
    std::vector<std::vector<double>> stretch(compon.size());
    for (size_t c = 0; c < compon.size(); ++c)
        if (chosen[c].id != 0)
            elements[c].push_back(chosen[c].id), stretch[c].push_back(0);

    // The pieces of one chain: the candidates of every member's class, combined to the target; each
    // member receives its pieces from its first position on (a member's own element is replaced).
    // A secondary chain's target is twice the fixed candidate nearest to 1 m plus the tolerance.
    auto chooseMembers = [&](const std::vector<int>& members, int j, float target, float tolerance,
                             bool reference) -> bool {
        LengthCandidates candidates{};
        struct Origin {
            int component = 0;
            int id = 0;
            float adjustableMin = 0;
        };
        // Parallel to candidates, with the same index from 1 on: it tells which component a
        // candidate was collected for.
        std::vector<Origin> origin(kLengthTableRows);
        int count = 0;
        int position = 0;
        for (int c : members) {
            if (++position > kMaxLengthCandidates)
                break;
            const bool primary = compon[c].channel == 1;
            const int classId = GetClassId(primary ? idParFumiPri : idParFumiSec, compon[c].typology);
            LengthCandidates found;
            // Members of the same class each add that class's elements again, so one element id
            // can stand in several slots. For a secondary member the secondary diameter serves as
            // the main one too.
            if (!FillMatrix(found, classId, primary ? DiaIntFumiPri : DiaIntFumiSec, DiaIntFumiSec)) {
                const std::wstring detail = L"\n Classe:" + fmt::format(L"{}", classId);
                WriteLogText(L"ERROR - AssemblaElementi," + GetLanguageString(txt::NoCatalogueElementFor) + detail);
                if (!unattended)
                    ShowErrorById(txt::NoCatalogueElementFor);
                failure = GetLanguageString(txt::NoCatalogueElementFor) + detail;
                return false;
            }
            for (int row = 1; row < kLengthTableRows && found[row].id != 0 && count < kMaxLengthCandidates; ++row) {
                ++count;
                candidates[count] = found[row];
                // The candidate's own index, which comes back in the results as row and leads from
                // there to the element.
                candidates[count].row = static_cast<float>(count);
                // A fixed piece gets 0 as its adjustable minimum, and that is the mark by which
                // the placing below gives it no stretch.
                origin[count] = {c, static_cast<int>(found[row].id),
                                 found[row].hMax != found[row].hMin ? found[row].hMin : 0.0f};
            }
        }
        for (int k = 1; k <= count; ++k)
            if (!(candidates[k].weight > 0)) {
                reportError(txt::CandidateElementOfConfiguration, L"");
                return false;
            }
        // Only fixed lengths count, and nearness is relative to the piece's own length. With fToll
        // at 10 the aim is 1060 mm: a piece of 500 is off by 1.12, one of 1000 by 0.06, so 1000 is
        // chosen and the target is 2000. Without a fixed candidate the target is 0.
        if (reference) {
            float nearest = 100, chosenMin = 0;
            for (int k = 1; k <= count; ++k) {
                const LengthCandidate& c = candidates[k];
                if (c.hMin != c.hMax || c.hMin == 0)
                    continue;
                const float distance = std::fabs((1000.0f + fToll + 50.0f) / c.hMin - 1.0f);
                if (distance < nearest)
                    nearest = distance, chosenMin = c.hMin;
            }
            target = 2 * chosenMin;
        }
        // left is what remains uncovered: above 0 the pieces are too short, otherwise too long.
        LengthResults results;
        float left = 0;
        const int status = CombinaLunghezze(candidates, target, count, tolerance, results, &left);
        if (status != kLengthDone) {
            const std::wstring detail =
                fmt::format(L"the run of {:.0f} mm above chain {} cannot be covered with the catalogue's elements "
                            L"within {:g} mm: {:.0f} mm {}",
                            static_cast<double>(target), j, static_cast<double>(tolerance),
                            static_cast<double>(std::fabs(left)), left > 0 ? L"short" : L"too long");
            WriteLogText(L"ERROR - AssemblaElementi, " + detail);
            // The log always gets the technical wording, while failure prefers the designer's text
            // where there is one. The heights offered reach kHeightsShown above the target; a
            // negative target counts as 0, so that a part that is too low still gets proposals.
            const std::wstring plain =
                reference
                    ? std::wstring()
                    : runReason(j, target, tolerance,
                                ComposableRuns(candidates, count, tolerance, std::max(target, 0.0f) + kHeightsShown));
            failure = plain.empty() ? detail : plain;
            return false;
        }
        // Counts the pieces placed for each component in this call. Starting from 0 is what makes
        // the first piece replace the component's own element.
        std::vector<int> placedNow(compon.size(), 0);
        for (int r = 1; r <= count; ++r) {
            const int q = static_cast<int>(results[r].row);
            const int pieces = static_cast<int>(results[r].pieces);
            if (q < 1 || q > count || pieces <= 0)
                continue;
            const int id = static_cast<int>(candidates[q].id);
            // The pieces go to the first component whose candidates include this element, and the
            // break keeps them from being placed again for another member of the same class.
            for (int v = 1; v <= count; ++v) {
                if (origin[v].id != id)
                    continue;
                const int c = origin[v].component;
                for (int p = 0; p < pieces; ++p) {
                    const size_t at = static_cast<size_t>(placedNow[c]++);
                    if (elements[c].size() <= at)
                        elements[c].resize(at + 1, 0), stretch[c].resize(at + 1, 0);
                    elements[c][at] = id;
                    // The stretch is the made length over the minimum length: an adjustable piece
                    // from 300 mm on, used at 450 mm, gives 1.5.
                    stretch[c][at] = origin[v].adjustableMin != 0 ? results[r].length / origin[v].adjustableMin : 0.0;
                }
                break;
            }
            // A later result naming the same candidate then finds id 0, which matches no origin,
            // and places nothing.
            candidates[q].id = 0;
        }
        return true;
    };

    // The base run has a tolerance of its own, 20 mm, independent of fToll and fTollTT.
    const float fixedTolerance = 20.0f;
    if (!chooseMembers(chains[0].members, 0, run[0], fixedTolerance, false))
        return 0;
    // The bends' chains are filled only when there is an offset, and not in kind 2. Three tees and
    // two bends with an offset give 5. The last chain is the one held to fTollTT, the others to
    // fToll.
    const int last = nTipoConf == 2 ? nT : nT + (offset != 0 ? nB : 0);
    for (int j = 1; j <= last && j < static_cast<int>(chains.size()); ++j)
        if (!chooseMembers(chains[j].members, j, run[j], j == last ? fTollTT : fToll, false))
            return 0;
    // The first row of a secondary chain keeps its own element, so only the rows after it are
    // filled, and a chain of one row needs nothing. The target of 0 is a placeholder that
    // chooseMembers replaces because reference is true.
    if (nTipoConf == 2)
        for (int j = 1; j <= nT; ++j)
            if (secondary[j].size() > 1 &&
                !chooseMembers(std::vector<int>(secondary[j].begin() + 1, secondary[j].end()), j, 0, fToll, true))
                return 0;

    // Output tables.
    ElementTablesInput in;
    in.kind = nTipoConf;
    in.compon = compon;
    in.conness = conness;
    // Moved, not copied: elements and stretch hold nothing usable from here on.
    in.elements = std::move(elements);
    in.stretch = std::move(stretch);
    ToolContext context{this, DiaIntFumiSec};
    SetStatusProgress(3, progress + L" (4/6) :", 27);
    // A failed write may have left some rows behind, so the tables are cleared before the return
    // and the caller does not find half an assembly.
    if (!WriteElementTables(in, tables, accessoriesOf, rotationOf, &context, failure)) {
        WriteLogText(L"ERROR - AssemblaElementi, " + failure);
        tables.Clear();
        return 0;
    }
    SetStatusProgress(3, progress + L" (5/6) :", 50);
    return 1;
}
