#pragma once
// The form browser (every form definition of "Data/Gui" and the form it shows) and the materials
// dialog (the material list by type, with deletion).

#include "ui/registers/model/ConfigTrees.h"

#include <wx/dialog.h>

class GridFormWindow;
struct RunContext;
class wxGrid;
class wxTreeCtrl;
class wxTreeEvent;

namespace registersui
{

class FormBrowserDialog : public wxDialog
{
  public:
    // The forms of the program folder appFolder.
    FormBrowserDialog(wxWindow* parent, const std::wstring& appFolder);
    wxTreeCtrl* Tree() { return m_tree; }
    GridFormWindow* ShownForm() { return m_form; }
    // The form file the browser shows.
    const std::wstring& ShownFile() const { return m_file; }
    // How many times a form was loaded (a file already shown is not loaded again).
    int Loads() const { return m_loads; }
    void ShowFile(const std::wstring& file);

  private:
    wxTreeCtrl* m_tree = nullptr;
    GridFormWindow* m_form = nullptr;
    GridFormWindow* m_companion = nullptr;
    std::wstring m_appFolder;
    std::wstring m_file;
    int m_loads = 0;
};

class MaterialsDialog : public wxDialog
{
  public:
    explicit MaterialsDialog(wxWindow* parent);
    wxTreeCtrl* Tree() { return m_tree; }
    MaterialEditor& Editor() { return m_editor; }
    // Selects the first tree item of material (under the folder of every material).
    bool SelectMaterial(const Material* material);
    void DeleteSelected();

  private:
    void BuildTree();
    void ShowCurrent();
    Material* SelectedMaterial() const;

    wxTreeCtrl* m_tree = nullptr;
    wxGrid* m_grid = nullptr;
    MaterialEditor m_editor;
    bool m_building = false;
};

// The form browser of the context's program folder.
void RunFormBrowser(wxWindow* parent, const RunContext& context);
void RunMaterials(wxWindow* parent);

} // namespace registersui
