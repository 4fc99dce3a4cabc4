/*
 * Carries materials from a workbook into the catalogue table, and from the table into the list in
 * memory. ImportMaterials changes the table alone, so LoadMaterials has to run after it before the
 * list shows the new rows. loadedMaterials owns the records while MaterialList holds bare pointers
 * to them, so the two must be emptied together. DeleteMaterial drops the pointer and the table row
 * but leaves the record allocated.
 */
#include "catalogue/Material.h"

#include "catalogue/CommonDb.h"
#include "catalogue/SpreadsheetReader.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <set>

const wchar_t* const kCreateMaterialTable =
    L"CREATE TABLE IF NOT EXISTS material(id INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL, type INTEGER NOT "
    L"NULL)";

namespace
{

// The records LoadMaterials made; MaterialList points into them.
std::vector<std::unique_ptr<Material>>& loadedMaterials()
{
    static std::vector<std::unique_ptr<Material>> records;
    return records;
}

// A whole number written with digits only (no sign, no blanks), as a cell of the workbook holds it.
bool wholeNumber(const std::wstring& text, long& value)
{
    // Nine digits at most: 999999999 still fits a 32-bit long, so wcstol cannot overflow.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](wchar_t c) {
            return c >= L'0' && c <= L'9';
        }))
        return false;
    value = std::wcstol(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

std::vector<Material*>& MaterialList()
{
    static std::vector<Material*> list;
    return list;
}

bool DeleteMaterial(Material* material)
{
    if (!material)
        return false;
    auto& list = MaterialList();
    list.erase(std::remove(list.begin(), list.end(), material), list.end());
    if (material->id == 0)
        return false;
    return TheCommonDb().ExecFormat(L"DELETE FROM material WHERE id = %i", material->id);
}

bool ImportMaterials(CommonDb& db, const std::wstring& path)
{
    WriteLog(L"Importazione del file '{}'.", path);
    Worksheets sheets;
    if (!XmlWorksheet::ReadWorkbook(sheets, path) || sheets.empty()) {
        WriteLogText(L"ERROR CommonDb::ImportMaterials - the workbook cannot be read : " + path);
        return false;
    }
    const XmlWorksheet& sheet = *sheets.front();
    int idColumn = -1, nameColumn = -1, typeColumn = -1;
    for (size_t c = 0; c < sheet.columnNames.size(); ++c) {
        const std::wstring title = ToLower(Trim(sheet.columnNames[c]));
        if (title == L"id")
            idColumn = static_cast<int>(c);
        else if (title == L"name")
            nameColumn = static_cast<int>(c);
        else if (title == L"type")
            typeColumn = static_cast<int>(c);
    }
    if (idColumn < 0 || nameColumn < 0 || typeColumn < 0) {
        WriteLogText(L"ERROR CommonDb::ImportMaterials - the titles id, name and type are needed : " + path);
        return false;
    }
    // A savepoint, unlike BEGIN, also works inside a transaction already open; dropping, creating
    // and filling the table succeed or are undone as one.
    if (!db.Exec("SAVEPOINT import_materials"))
        return false;
    bool ok = db.ExecText(L"DROP TABLE IF EXISTS material") && db.ExecText(kCreateMaterialTable);
    std::set<long> ids;
    for (int r = 0; ok && r < sheet.rowCount; ++r) {
        long id = 0, type = 0;
        const std::wstring name = Trim(sheet.Cell(r, nameColumn));
        // Without a recorded number, the row is counted from the title row: r = 0 is reported as
        // row 2.
        const int rowNumber = static_cast<size_t>(r) < sheet.rowNumbers.size() ? sheet.rowNumbers[static_cast<size_t>(r)]
                                                                                  : r + 2;
        // The id is inserted last, after the other tests have passed, so a row rejected for its
        // name or type does not use up its id and a later valid row may still take it.
        if (!wholeNumber(Trim(sheet.Cell(r, idColumn)), id) || id == 0 || name.empty() ||
            !wholeNumber(Trim(sheet.Cell(r, typeColumn)), type) || type > 5 || !ids.insert(id).second) {
            WriteLog(L"ERROR CommonDb::ImportMaterials - {}, row {} : a material needs an id above 0 given once, a "
                     L"name and a type from 0 to 5; the row was left out",
                     path, rowNumber);
            continue;
        }
        ok = db.ExecBound(L"INSERT INTO material (id, name, type) VALUES (?,?,?)",
                          {std::to_wstring(id), name, std::to_wstring(type)});
    }
    if (ok && db.Exec("RELEASE import_materials"))
        return true;
    // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then closes it. A
    // failed RELEASE above ends here too.
    db.Exec("ROLLBACK TO import_materials; RELEASE import_materials");
    return false;
}

bool LoadMaterials(CommonDb& db)
{
    // The pointers go before the records they point to, so the list never holds freed ones.
    MaterialList().clear();
    loadedMaterials().clear();
    if (!db.TableExists(L"material"))
        return true;
    DbResult result(&db);
    if (!result.QueryText(L"SELECT id, name, type FROM material ORDER BY id") || result.columnCount != 3)
        return false;
    for (int row = 0; row < result.rowCount; ++row) {
        auto material = std::make_unique<Material>();
        // The values lie row after row, three to a row: row 2 has its id at 6, name at 7 and type
        // at 8.
        material->id = static_cast<int>(std::wcstol(result.values[3 * row].c_str(), nullptr, 10));
        material->name = result.values[3 * row + 1];
        material->type = static_cast<int>(std::wcstol(result.values[3 * row + 2].c_str(), nullptr, 10));
        // Moving the unique_ptr afterwards leaves the record at the same address, so this pointer
        // stays valid.
        MaterialList().push_back(material.get());
        loadedMaterials().push_back(std::move(material));
    }
    return true;
}
