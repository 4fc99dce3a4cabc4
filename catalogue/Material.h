#pragma once
// Materials of the materials dialog: records of the catalogue table "material" and the
// process-wide list the dialog shows.

#include <string>
#include <vector>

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
