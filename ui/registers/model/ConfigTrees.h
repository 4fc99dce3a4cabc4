#pragma once
// The GUI-free side of the form browser and the materials dialog: the list of form files and the
// material tree by type, and the deletion of a material.

#include "catalogue/Material.h"

#include <string>
#include <utility>
#include <vector>

namespace registersui
{

// The form definition files "Data/Gui/*.xml" under the program folder appFolder, as
// "Data/Gui/<name>", in name order.
std::vector<std::wstring> ListFormFiles(const std::wstring& appFolder);

// One entry of the material tree, in insertion order: a folder (textId, material null) or a
// material (under the folder of every material, 897, and again under its type's folder).
struct MaterialTreeEntry {
    int parent = -1;
    int textId = 0;
    Material* material = nullptr;
};
std::vector<MaterialTreeEntry> BuildMaterialTree();

// The rows the materials dialog shows for a material, as (caption, value): name (text 25032), class
// (25033: the language text of its type's folder, 1630 to 1635, or "-" for type 0) and catalogue code
// (25034: its id, "-" for a material never stored).
std::vector<std::pair<std::wstring, std::wstring>> MaterialRows(const Material& material);

// The materials dialog's current material. Selecting a material never deletes anything: a
// material named "NULL" is an ordinary name.
class MaterialEditor
{
  public:
    Material* Current() const { return m_current; }
    void Select(Material* material) { m_current = material; }
    // Deletes the selected material (the tree item's, may be null: nothing happens) from the list
    // and, when it was stored, from the catalogue. True when a material was removed.
    bool DeleteSelected(Material* selected);

  private:
    Material* m_current = nullptr;
};

} // namespace registersui
