#pragma once
// The project button panel: the first tab of an ordinary sub-project's project panel, a list of
// large picture buttons that lead through the project (general data, information form,
// calculation, results, quote). A button shows its normal picture once its step is reached and a
// greyed one before. The commands go through PanelHooks, which the document window connects.

#include "ui/panel/model/PanelModel.h"

#include <wx/panel.h>

#include <map>
#include <memory>
#include <vector>

class SolarDoc;
class wxImageList;
class wxListCtrl;
class wxIdleEvent;
class wxListEvent;

namespace panelui
{

class ProjectButtonPanel : public wxPanel
{
  public:
    // sub is borrowed: the panel lives as long as its sub-project's window.
    ProjectButtonPanel(wxWindow* parent, SolarDoc& sub, PanelHooks hooks);
    ~ProjectButtonPanel() override;

    // Refreshes the pictures from the sub-project's step flags.
    void UpdateButtons();
    // The panel became the active tab. Returns true.
    bool Activate();
    // Runs the command of a button as a click on it does.
    void Click(int button);

    wxListCtrl* List() { return m_list; }
    // The list item of a button (-1 when the button is not shown).
    int ItemOfButton(int button) const;
    // The image index shown by the item of a button (-1: no picture).
    int ImageOfButton(int button) const;
    // Whether the item of a button shows its greyed picture (its step not reached).
    bool ShowsGreyed(int button) const;
    PanelHooks& Hooks() { return m_hooks; }

  private:
    void OnItemSelected(wxListEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    SolarDoc& m_sub;
    PanelHooks m_hooks;
    wxListCtrl* m_list = nullptr;
    std::unique_ptr<wxImageList> m_images;
    std::map<int, int> m_imageOfKey; // picture key -> image index (-1 when it did not load)
    std::vector<bool> m_shownFlags;  // the step flags the pictures show
    bool m_active = false;
    bool m_clicking = false;
};

} // namespace panelui
