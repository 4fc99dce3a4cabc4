/*
 * Turns the imported workbooks into the derived tables of the common database: weather stations,
 * connection points, two menu trees and the wall/typology classes. ImportCommonDb runs the
 * climatic import first and builds the connection table and both trees only when it succeeded;
 * CreateElementClassTable and GetConnectionSpec are called separately. The builders read "objects"
 * and "elements", where each property of an item is a row of its own (objid, varname, varvalue),
 * and pass the table to the shared lookups through db.currentTable. Failures reach the caller in
 * different ways: a false result for the stations, errorCount for the connection points.
 */
#include "catalogue/CatalogTables.h"

#include "catalogue/SpreadsheetReader.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <fmt/xchar.h>

// The columns after id stand in the same order as those of kClimaticSelect, because rows are
// copied by position and not by name (sea_level there fills sealevel here). The two UNIQUE
// constraints decide which earlier station a new one replaces.
const wchar_t* const kCreateClimaticDataTable =
    L"CREATE TABLE IF NOT EXISTS solar_climaticdata(id INTEGER PRIMARY KEY NOT NULL, state TEXT NOT NULL, region "
    L"TEXT, country TEXT, town TEXT NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL, sealevel REAL NOT "
    L"NULL, Tn_med TEXT, Tn_estr TEXT, Tx_med TEXT, Tx_estr TEXT, Tmed TEXT, Profilo TEXT, Eliof TEXT, Radiaz TEXT, "
    L"Nuvol TEXT, G_ser TEXT, p_dir_wind TEXT, s_dir_wind TEXT, G_ven TEXT, V_med TEXT, V_max TEXT, Precip TEXT, "
    L"G_piov TEXT, UR_min TEXT, UR_max TEXT, Tmed_UNI TEXT, DeltaT_UNI TEXT, Rad_UNI TEXT, Bin_Temp_UNI TEXT, "
    L"Bin_UNI TEXT, UNIQUE(state,town), UNIQUE(latitude,longitude))";

namespace
{

// Lists 31 columns, the number the copying loop of ImportClimaticData reads. A column added here
// needs the same place in solar_climaticdata and a higher loop limit.
const wchar_t* const kClimaticSelect =
    L"SELECT state,region,country,town,latitude,longitude,sea_level,Tn_med,Tn_estr,Tx_med,Tx_estr,Tmed,Profilo,Eliof,"
    L"Radiaz,Nuvol,G_ser,p_dir_wind,s_dir_wind,G_ven,V_med,V_max,Precip,G_piov,UR_min,UR_max,Tmed_UNI,DeltaT_UNI,"
    L"Rad_UNI,Bin_Temp_UNI, Bin_UNI FROM temp_climaticdata ORDER BY 1,2,3,4";

// A flat list of alternating names and values, the form the pair lookups take. It restricts a
// lookup to items whose group and solar type are both "ELEMENTS".
const StringArray kElementPairs = {keys::kGroup, L"ELEMENTS", keys::kSolarType, L"ELEMENTS"};

// Takes pairs by value, so the caller's list stays as it was and can be extended again for the
// next wall or typology.
StringArray withPairs(StringArray pairs, std::initializer_list<std::wstring> more)
{
    pairs.insert(pairs.end(), more);
    return pairs;
}

// The non-empty distinct values of a property among the items matching pairs. An empty cell is
// no group, type, wall or typology of its own.
StringArray valuesOf(CommonDb& db, const std::wstring& name, const StringArray& pairs)
{
    StringArray all, out;
    GetDistinctValues(db, all, name, pairs);
    for (const std::wstring& v : all)
        if (!v.empty())
            out.push_back(v);
    return out;
}

// Looks at all matching items, not just the first: because valuesOf skips empty cells, an item
// without an icon does not hide the icon of another. Only when none has one does "NoIcon.bmp"
// stand in.
std::wstring firstIcon(CommonDb& db, const std::wstring& name, const StringArray& pairs)
{
    const StringArray icons = valuesOf(db, name, pairs);
    return icons.empty() ? std::wstring(L"NoIcon.bmp") : icons.front();
}

// DISABLE_NAME of the first item matching pairs, in capitals, contains flag.
bool disabled(CommonDb& db, const StringArray& pairs, const std::wstring& flag)
{
    // One item speaks for the whole type or typology, since only the first match is loaded. The
    // flag must be passed in capitals, as the text is capitalised before the search; a cell "2d
    // 3d" contains both "2D" and "3D".
    Vars first;
    LoadObjectByPairs(db, first, pairs);
    return ToUpper(first.GetText(L"DISABLE_NAME")).find(flag) != std::wstring::npos;
}

// "SELECT DISTINCT(objid) FROM <table> WHERE varname='<name>' AND varvalue='<value>'" joined by
// INTERSECT; the values are quoted literals, so the stored query stays one valid statement.
std::wstring leafQuery(const std::wstring& table,
                       std::initializer_list<std::pair<const wchar_t*, std::wstring>> conditions)
{
    // INTERSECT is needed because no single row holds two properties: "varname='a' AND
    // varname='b'" would match nothing. Each SELECT finds the items having one property, and the
    // intersection keeps those having them all. Table and property names are pasted in unquoted,
    // so they must be plain constants.
    std::wstring sql;
    for (const auto& [name, value] : conditions) {
        if (!sql.empty())
            sql += L" INTERSECT ";
        sql += L"SELECT DISTINCT(objid) FROM " + table + L" WHERE varname='" + name + L"' AND varvalue=" +
               QuoteLiteral(value);
    }
    return sql;
}

// Shared by solar_tree and element_tree. A top row has parentid 0 and an empty query; a leaf has
// its parent's id and the query that finds its items.
const wchar_t* const kTreeColumns =
    L" ( id INTEGER PRIMARY KEY NOT NULL, parentid INTEGER, name TEXT, icon TEXT, query TEXT)";

} // namespace

// Stops before any other table is built when the stations fail. After that the result is true
// whatever the three builders return, so a caller has to look at errorCount as well; only
// CreateConnectionTable raises it.
bool ImportCommonDb(CommonDb& db, int& errorCount)
{
    const std::wstring path = Utf8ToWide(ResolvePath(AppFolder() + L"Data/DbClimaticData.xml"));
    if (!ImportClimaticData(db, path))
        return false;
    CreateConnectionTable(db, errorCount);
    CreateMenuTable(db);
    CreateElementTree(db);
    return true;
}

bool ImportClimaticData(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file '{}'.", path);
    if (!ImportWorkbook(path, db)) {
        WriteLogText(L"ERROR CommonDb::ImportClimaticData, ImportWorkbook : " + path);
        return false;
    }
    DbResult rows(&db);
    // Also serves as the check of the sheet's columns: SQLite refuses the statement if one of
    // those named is missing, and this happens before solar_climaticdata is created or changed.
    if (!rows.QueryText(kClimaticSelect)) {
        WriteLogText(L"ERROR CommonDb::ImportClimaticData, Exec(" + std::wstring(kClimaticSelect) + L")");
        ReportImportError(L"CommonDb::ImportClimaticData - " + path +
                          L", sheet 'climaticdata', row 1 : a column the stations need is missing");
        return false;
    }
    db.ExecText(kCreateClimaticDataTable);
    // One transaction for all stations; what was stored before a failing row is kept.
    const bool begun = db.Exec("BEGIN TRANSACTION");
    // BEGIN fails when a transaction is already open. The stations then become part of that one,
    // and its owner commits it, which is why COMMIT below depends on begun.
    bool ok = true;
    for (rows.currentRow = 0; rows.currentRow < rows.rowCount; ++rows.currentRow) {
        // The leading empty text holds the place of id, so values[i] is column i of the table: 1
        // is the state, 4 the town, 5 the latitude and 6 the longitude.
        std::vector<std::wstring> values = {L""};
        for (unsigned c = 0; c < 31; ++c)
            values.push_back(rows.GetValue(c));
        // REPLACE drops an earlier station silently; say which one goes.
        DbResult earlier(&db);
        // Can find two stations for one new row: one with the same state and town, another with
        // the same latitude and longitude. REPLACE removes both, so each gets its own warning. The
        // query has to run before ReplaceInto, while they still exist.
        if (earlier.QueryBound(L"SELECT state, town FROM solar_climaticdata WHERE (state=? AND town=?) OR (latitude=? "
                               L"AND longitude=?)",
                               {values[1], values[4], values[5], values[6]}) &&
            earlier.rowCount > 0) {
            for (earlier.currentRow = 0; earlier.currentRow < earlier.rowCount; ++earlier.currentRow)
                WriteLogText(L"WARNING CommonDb::ImportClimaticData, station " + earlier.GetValue(1) + L" (" +
                             earlier.GetValue(0) + L") replaced by " + values[4] + L" (" + values[1] + L")");
        }
        if (db.ReplaceInto(L"solar_climaticdata", values) == 0) {
            WriteLog(L"ERROR CommonDb::ImportClimaticData, Replace(solar_climaticdata)");
            ReportImportError(L"CommonDb::ImportClimaticData - " + path + L", sheet 'climaticdata', data row " +
                              std::to_wstring(rows.currentRow + 1) + L" : the station " + values[4] +
                              L" cannot be stored");
            ok = false;
            break;
        }
    }
    if (begun)
        db.Exec("COMMIT TRANSACTION");
    return ok;
}

// Expands the three list properties of an item into one row per connection point, numbered n from
// 1. Diameters 22, 22 and 15 with three sexes and three types give rows n = 1, 2, 3. Returns true
// even when items failed; errorCount is raised once for each item that loses its points and once
// if the final release fails.
bool CreateConnectionTable(CommonDb& db, int& errorCount)
{
    db.ExecText(
        L"CREATE TABLE IF NOT EXISTS solar_connections (id INTEGER PRIMARY KEY, objid INTEGER NOT NULL, n "
        L"INTEGER NOT NULL, diameter REAL NOT NULL, sex TEXT NOT NULL, tipology TEXT NOT NULL, UNIQUE(objid,n))");
    db.ExecText(L"CREATE INDEX IF NOT EXISTS index_solar_connections ON solar_connections(objid)");
    // Every item's points in one transaction (a savepoint, so it nests in one already open), each
    // item in a savepoint of its own: an item that fails loses only its own points.
    const bool whole = db.Exec("SAVEPOINT connection_table");
    for (const wchar_t* table : {L"objects", L"elements"}) {
        if (!db.TableExists(table))
            continue;
        const std::wstring t = table;
        DbResult rows(&db);
        // The join keeps only items that have all three properties; an item lacking one of them
        // does not appear and is not counted as an error.
        if (!rows.QueryText(L"SELECT a.objid,cd,cs,ct FROM (SELECT objid, varvalue AS cd FROM " + t +
                            L" WHERE varname='SOLAR_CONNECTIONS_DIAMETER') a,(SELECT objid, varvalue AS cs FROM " + t +
                            L" WHERE varname='SOLAR_CONNECTIONS_SEX') b,(SELECT objid, varvalue AS ct FROM " + t +
                            L" WHERE varname='SOLAR_CONNECTIONS_TYPE')c WHERE a.objid=b.objid AND b.objid=c.objid"))
            continue;
        for (rows.currentRow = 0; rows.currentRow < rows.rowCount; ++rows.currentRow) {
            const std::wstring objid = rows.GetValue(0);
            const std::wstring cd = rows.GetValue(1), cs = rows.GetValue(2), ct = rows.GetValue(3);
            // Three empty cells mean an item without connection points, which is no error. If only
            // some are empty, the item goes on to the parsing and the count check.
            if (cd.empty() && cs.empty() && ct.empty())
                continue;
            std::vector<float> diameters;
            StringArray sexes, types;
            if (!ParseFloatList(cd, diameters)) {
                ++errorCount;
                WriteLogText(
                    fmt::format(L"ERROR CommonDb::CreateConnectionTable:{}, ParseVector(q[1],vdiam) : ", table) + cd);
                continue;
            }
            if (!SplitList(cs, L",;)", false, sexes)) {
                ++errorCount;
                WriteLogText(
                    fmt::format(L"ERROR CommonDb::CreateConnectionTable:{}, ParseVector(q[1],vsex) : ", table) + cs);
                continue;
            }
            if (!SplitList(ct, L",;)", false, types)) {
                ++errorCount;
                WriteLogText(
                    fmt::format(L"ERROR CommonDb::CreateConnectionTable:{}, ParseVector(q[1],vtype) : ", table) + ct);
                continue;
            }
            // The insertion loop reads the three lists with one index, so they must be equally
            // long; two sexes for three diameters would be read past the end.
            if (sexes.size() != diameters.size() || types.size() != diameters.size()) {
                ++errorCount;
                WriteLog(L"ERROR CommonDb::CreateConnectionTable:{} , Count(vsex, vdiam, vtype) : ( {} , {} , {} )",
                         table, cs, cd, ct);
                continue;
            }
            const bool begun = db.ExecBound(L"SAVEPOINT connection_item", {});
            bool ok = begun;
            // UNIQUE(objid,n) makes the INSERT fail if that item number already has a point n,
            // whether from the other source table or from an earlier run, as the table is not
            // emptied here.
            for (size_t k = 0; ok && k < diameters.size(); ++k)
                ok = db.ExecBound(L"INSERT INTO solar_connections VALUES (NULL,?,?,?,?,?)",
                                  {objid, fmt::format(L"{}", static_cast<int>(k + 1)),
                                   fmt::format(L"{:f}", static_cast<double>(diameters[k])), sexes[k], types[k]});
            if (ok)
                ok = db.ExecBound(L"RELEASE connection_item", {});
            if (!ok) {
                // ROLLBACK TO undoes the item's rows but leaves its savepoint open, so RELEASE
                // must follow, or later items would nest inside it.
                if (begun)
                    db.Exec("ROLLBACK TO connection_item; RELEASE connection_item");
                // The item has lost its connection points: the build must not pass as clean.
                ++errorCount;
                WriteLog(L"ERROR CommonDb::CreateConnectionTable:{}, INSERT INTO(solar_connections)", table);
            }
        }
    }
    // When no transaction was open before, releasing the outermost savepoint is the actual commit
    // and can fail; the rollback then discards the points of all items and closes the savepoint.
    if (whole && !db.Exec("RELEASE connection_table")) {
        db.Exec("ROLLBACK TO connection_table; RELEASE connection_table");
        ++errorCount;
        WriteLog(L"ERROR CommonDb::CreateConnectionTable, the connection points could not be committed");
    }
    return true;
}

// Writes a row per group with its solar types beneath it. A type found in two groups gets a leaf
// under each, with a query of its own. Types disabled for "3D" are left out, but their group stays
// even if no leaf remains.
bool CreateMenuTable(CommonDb& db)
{
    if (!db.TableExists(L"objects"))
        return false;
    db.currentTable = L"objects";
    db.ExecText(L"CREATE TABLE IF NOT EXISTS solar_tree" + std::wstring(kTreeColumns));
    for (const std::wstring& group : valuesOf(db, keys::kGroup, {})) {
        // The group goes in before its types because they store its id as parentid.
        const int groupId = db.InsertInto(L"solar_tree", {L"", L"0", group, L"group.bmp", L""});
        for (const std::wstring& type : valuesOf(db, keys::kSolarType, {keys::kGroup, group})) {
            const StringArray pairs = {keys::kGroup, group, keys::kSolarType, type};
            if (disabled(db, pairs, L"3D"))
                continue;
            db.InsertInto(L"solar_tree", {L"", fmt::format(L"{}", groupId), type, firstIcon(db, L"SERIE_ICON", pairs),
                                          leafQuery(L"objects", {{keys::kGroup, group}, {keys::kSolarType, type}})});
        }
    }
    return true;
}

// Does for walls and typologies what CreateMenuTable does for groups and types, with "2D" as the
// disabling flag. Past the check for "elements" it leaves currentTable at "objects", whatever it
// was on entry.
bool CreateElementTree(CommonDb& db)
{
    if (!db.TableExists(L"elements"))
        return false;
    db.currentTable = L"elements";
    db.ExecText(L"CREATE TABLE IF NOT EXISTS element_tree" + std::wstring(kTreeColumns));
    for (const std::wstring& wall : valuesOf(db, keys::kWall, kElementPairs)) {
        const StringArray wallPairs = withPairs(kElementPairs, {keys::kWall, wall});
        const int wallId =
            db.InsertInto(L"element_tree", {L"", L"0", wall, firstIcon(db, L"WALL_ICON", wallPairs), L""});
        int leaves = 0;
        for (const std::wstring& typology : valuesOf(db, keys::kTypology, wallPairs)) {
            const StringArray pairs = withPairs(wallPairs, {keys::kTypology, typology});
            if (disabled(db, pairs, L"2D"))
                continue;
            if (db.InsertInto(L"element_tree",
                              {L"", fmt::format(L"{}", wallId), typology, firstIcon(db, L"ICON", pairs),
                               leafQuery(L"elements", {{keys::kWall, wall},
                                                       {keys::kTypology, typology},
                                                       {keys::kGroup, L"ELEMENTS"},
                                                       {keys::kSolarType, L"ELEMENTS"}})}) != 0)
                ++leaves;
        }
        // The wall had to be inserted first to give its leaves a parent id, so a wall whose
        // typologies are all disabled, or could not be stored, is only known here and removed
        // again.
        if (leaves == 0 && wallId != 0)
            db.ExecText(fmt::format(L"DELETE FROM element_tree WHERE id={}", wallId));
    }
    db.currentTable = L"objects";
    return true;
}

// Stores walls and typologies once each and links them by id. Wall A with typology T1 and wall B
// with T1 and T2 give two walls, two typologies and three element_class rows. Returns true without
// "elements" too, unlike CreateElementTree.
bool CreateElementClassTable(CommonDb& db)
{
    if (db.TableExists(L"element_class") && db.TableExists(L"element_typology") && db.TableExists(L"element_wall"))
        return true;
    // The tables refer to each other's ids, so if one is missing the others are dropped too and
    // all three are built anew together.
    for (const wchar_t* table : {L"element_class", L"element_wall", L"element_typology"})
        db.ExecFormat(L"DROP TABLE IF EXISTS %s;", table);
    if (!db.TableExists(L"elements"))
        return true;
    db.currentTable = L"elements";
    db.ExecText(
        L"CREATE TABLE IF NOT EXISTS element_wall ( id_wall INTEGER PRIMARY KEY NOT NULL, wall TEXT, UNIQUE(wall))");
    db.ExecText(L"CREATE TABLE IF NOT EXISTS element_typology ( id_typology INTEGER PRIMARY KEY NOT NULL, typology "
                L"TEXT, nNode INTEGER, typeElem INTEGER, UNIQUE(typology))");
    db.ExecText(L"CREATE TABLE IF NOT EXISTS element_class ( id INTEGER PRIMARY KEY NOT NULL, id_wall INTEGER, "
                L"id_typology INTEGER, UNIQUE(id_wall, id_typology))");
    for (const std::wstring& wall : valuesOf(db, keys::kWall, kElementPairs)) {
        const StringArray wallPairs = withPairs(kElementPairs, {keys::kWall, wall});
        const StringArray typologies = valuesOf(db, keys::kTypology, wallPairs);
        const int wallId = db.InsertInto(L"element_wall", {L"", wall});
        for (const std::wstring& typology : typologies) {
            DbResult found(&db);
            int typologyId = 0;
            if (found.QueryBound(L"SELECT id_typology FROM element_typology WHERE typology=?", {typology}) &&
                found.rowCount > 0)
                typologyId = ReadLeadingInt(found.GetValue(0));
            // No row found leaves typologyId at 0: the typology is new. Its node count (the number
            // of diameters, so 3 for three of them) and typeElem come from the first matching item
            // of the first wall that has it; later walls reuse the row.
            if (typologyId < 1) {
                Vars first;
                LoadObjectByPairs(db, first, withPairs(wallPairs, {keys::kTypology, typology}));
                const std::wstring typeElem = first.Get(keys::kTypeElem, L"0");
                std::vector<float> diameters;
                ParseFloatList(first.Get(L"SOLAR_CONNECTIONS_DIAMETER", L""), diameters);
                typologyId =
                    db.InsertInto(L"element_typology",
                                  {L"", typology, fmt::format(L"{}", static_cast<int>(diameters.size())), typeElem});
            }
            db.InsertInto(L"element_class", {L"", fmt::format(L"{}", wallId), fmt::format(L"{}", typologyId)});
        }
    }
    db.currentTable = L"objects";
    return true;
}

// n counts from 1, as CreateConnectionTable numbers the points. UNIQUE(objid,n) allows one row at
// most; without one, or when the query fails, the default ConnectionSpec is returned, with nothing
// to tell the two cases apart.
ConnectionSpec GetConnectionSpec(CommonDb& db, int objid, int n)
{
    ConnectionSpec spec;
    DbResult result(&db);
    if (result.QueryBound(L"SELECT diameter,sex,tipology FROM solar_connections WHERE objid=? AND n=?",
                          {fmt::format(L"{}", objid), fmt::format(L"{}", n)}) &&
        result.rowCount > 0) {
        result.currentRow = 0;
        spec.diameter = static_cast<float>(std::wcstod(result.GetValue(0).c_str(), nullptr));
        spec.sex = result.GetValue(1);
        spec.tipology = result.GetValue(2);
    }
    return spec;
}
