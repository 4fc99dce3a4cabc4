#pragma once
// Materials of the materials dialog: records of the catalogue table "material" and the
// process-wide list the dialog shows.

#include <string>
#include <vector>

class CommonDb;

struct Material {
    int id = 0;          // id in the catalogue table material; 0 for a material never stored
    std::wstring name;
    int type = 0;        // 0 to 5
};

// The process-wide list, empty at start-up. It does not own the records.
std::vector<Material*>& MaterialList();

// Removes material from the list and, when its id is not 0, runs
// "DELETE FROM material WHERE id = %i" on the catalogue; the result is that statement's. With id 0
// the result is false and the database is not touched. The record itself is not freed.
bool DeleteMaterial(Material* material);

// The statement that creates the catalogue table of the materials when missing.
extern const wchar_t* const kCreateMaterialTable;

// Replaces the table material with the first sheet of the materials workbook: titles "id", "name"
// and "type" (any case, any order; other columns are not read), one material per row. A row whose
// id is not a whole number above 0, whose name is empty or whose type is not 0 to 5 is left out
// with a log line naming the file and the row; so is a repeated id. False, the table as it was, when
// the workbook cannot be read or lacks one of the three titles (logged).
bool ImportMaterials(CommonDb& db, const std::wstring& path);

// Fills MaterialList, emptied first, with the materials of the table in id order. The records are
// kept by this module until the next load (the list's pointers stay valid meanwhile, also after
// DeleteMaterial). A catalogue without the table gives an empty list and true; false when the
// table cannot be read.
bool LoadMaterials(CommonDb& db);
