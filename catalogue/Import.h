#pragma once
// The catalogue build: the whole catalogue database made from the Excel 2003 XML workbooks of a
// data folder (a first start, the catalogue build tool), or only the manufacturers' items and the
// tables derived from them (the manufacturers' re-import). Also the language table with its custom
// overlay and the units with the unit systems.
//
// The data folder holds, by these names: DbLanguages.xml, Custom/DbLanguages.xml (optional),
// DbUnits.xml, DbTowns.xml, DbFluid.xml (optional, any case of the name), DbMaterials.xml (optional) and
// Manufacturers/<folder>/DbObjects.xml, DbCatalog.xml, DbElements.xml (each optional). The
// climatic-data workbook is read from the program folder's "Data/DbClimaticData.xml".
//
// Cell texts never change what a statement does: values are bound as parameters and column titles
// are quoted identifiers.

#include "catalogue/CommonDb.h"

#include <string>

// The statements that create the language table and the two unit tables when missing.
extern const wchar_t* const kCreateLanguageTable;
extern const wchar_t* const kCreateUnitsTable;
// Built from the quantity keys: id, name, icon and one TEXT column per quantity key.
const std::wstring& CreateUnitSystemsTableStatement();

// CommonDb::Import. Builds the catalogue from the data folder (no final separator). full: the first
// build (languages, units, towns, fluids, materials, manufacturers, climatic data, connection points and
// trees); not full: fluids, manufacturers, connection points, trees and element classes only (the
// caller has dropped the manufacturers' tables). *errorCount (may be null) is set to 0 and
// receives the items whose connection lists cannot be used and the manufacturer workbooks that
// could not be imported. report (may be null) receives one line
// "> <folder>\DbObjects.xml" (DbCatalog.xml, DbElements.xml) per manufacturer workbook imported.
// Each step logs its duration ("CommonDb::Import.<step> [msec] : <ms>") in both modes. A failing
// step logs "ERROR CommonDb::Import.<step>" and ends the build with false; what was built before
// it stays. A manufacturer workbook that fails is logged, counted and skipped. Manufacturer folders are
// taken in name order, "Disabled" skipped and the folder named by language text 1236 last; their
// sheet names are stored in the setting "workSheetsNames" as "(maker,sheet,...;maker2;...)".
// Any transaction a failing step left open is rolled back before the next step.
bool Import(CommonDb& db, const std::wstring& folder, int* errorCount, bool full, std::wstring* report);

// The manufacturers' sheet names as the import stores them in "workSheetsNames", read from the
// objects workbooks of the data folder (no final separator) as they are now: the manufacturer
// folders in import order, each with the sheet names of its "DbObjects.xml" (a folder without a
// readable objects workbook gives an empty row). So the archive menu lists the workbooks of a
// program folder whose catalogue was built elsewhere (the build's catalogue tool) or earlier.
std::wstring ReadWorkSheetsNames(const std::wstring& folder);

// Fills table `language` from the first sheet of the language workbook: its titles name the
// columns (ID and language codes, any case; titles containing "TEMP" ignored), each data row one
// text id. An unreadable workbook shows "Impossibile trovare il database della lingua da
// importare!" and gives false; a row that cannot be inserted (an unknown column, a repeated id)
// logs "ERROR CommonDb::ImportLanguage - Exec(sqlcmd) : <statement>" and gives false, the rows
// before it stored.
bool ImportLanguage(CommonDb& db, const std::wstring& path);
// Applies the custom language workbook (id in the first column, language codes after it) to the
// existing rows of `language`; ids that are not in the table change nothing. Texts are stored as
// written (the escapes \n and \t turned into line breaks and tabs). False, with the same message
// as ImportLanguage, when the workbook cannot be read; false with "ERROR CommonDb::UpdateLanguage -
// Exec(sqlcmd) : <statement>" when an update fails.
bool UpdateLanguage(CommonDb& db, const std::wstring& path);
// Fills `units` and `unitsystems` from the units workbook (sheets units and UnitSystems), replacing
// rows of the same name, then reloads the unit lists (InitUnits). A unit's type lists quantity keys
// separated by ';' or blanks, in any order and case; its mask has '1' at the index of every key
// found (unknown words are ignored). False when the workbook cannot be copied, a sheet lacks a
// column, or a row cannot be written (each with its log line).
bool ImportUnits(CommonDb& db, const std::wstring& path);

// The 42-character quantity mask of a unit type text ("length;AREA volume" ...).
std::wstring UnitTypeMask(const std::wstring& type);

