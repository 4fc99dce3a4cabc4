#pragma once
// Tables derived from the catalogue for quick use: the weather stations (`solar_climaticdata`),
// the connection points of every item (`solar_connections`), the two trees of the catalogue panel
// (`solar_tree` over "objects", `element_tree` over "elements") and the classification of the
// building elements by wall and typology (`element_wall`, `element_typology`, `element_class`).
//
// A tree row is a node: parentid 0 for the first level, else the row id of its parent; leaves
// carry in `query` the SELECT of the objids they stand for. The root ("HOME") is not stored.

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"

#include <string>

extern const wchar_t* const kCreateClimaticDataTable;

// The weather stations from "Data/DbClimaticData.xml" under the program folder, then the
// connection points, the solar tree and the element tree. False only when the stations cannot be
// imported.
bool ImportCommonDb(CommonDb& db, int& errorCount);

// Fills `solar_climaticdata` from the sheet "climaticdata" of the workbook at path, one station
// per row (REPLACE: a station with the state and town, or the latitude and longitude, of an
// earlier one replaces it, with a warning in the log). False, with a log line, when the workbook
// or the sheet cannot be read or a row lacks its state, town, latitude, longitude or sea_level
// (the stations stored before stay).
bool ImportClimaticData(CommonDb& db, const std::wstring& path);

// Fills `solar_connections` from the lists SOLAR_CONNECTIONS_DIAMETER, _SEX and _TYPE of every
// item of "objects" and "elements" that has all three (all three empty: no point). Point n (from
// 1) takes the n-th entry of each list. An item whose lists cannot be read or differ in length is
// logged, skipped and counted in errorCount; an item whose rows cannot be written is logged and
// counted too. Always true.
bool CreateConnectionTable(CommonDb& db, int& errorCount);

// Fills `solar_tree`: a node per GROUP of "objects" (icon "group.bmp"), under it a leaf per
// SOLAR_TYPE of that group (icon: the first SERIE_ICON of those items, else "NoIcon.bmp") unless
// the first such item's DISABLE_NAME contains "3D". Leaves the current table at "objects". False
// when "objects" does not exist.
bool CreateMenuTable(CommonDb& db);

// Fills `element_tree` over the building elements (GROUP and SOLAR_TYPE "ELEMENTS") of
// "elements": a node per WALL (icon: first WALL_ICON, else "NoIcon.bmp"), a leaf per TYPOLOGY of
// that wall (icon: first ICON, else "NoIcon.bmp") unless the first such element's DISABLE_NAME
// contains "2D"; a wall left without leaves is removed. Leaves the current table at "objects".
// False when "elements" does not exist.
bool CreateElementTree(CommonDb& db);

// Builds `element_wall`, `element_typology` (with the connection count and TYPE_ELEM of the first
// element of each typology) and `element_class` (wall, typology pairs) unless all three exist;
// without "elements" they stay absent. Leaves the current table at "objects". Always true.
bool CreateElementClassTable(CommonDb& db);

// Connection point n of item objid; diameter 0 and empty texts when there is none.
ConnectionSpec GetConnectionSpec(CommonDb& db, int objid, int n);
