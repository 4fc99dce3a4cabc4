#include "view3d/placement/PlacementPanel.h"

#include "core/Log.h"
#include "core/texts/Cancel.h"
#include "core/texts/Code_1696.h"
#include "core/texts/Description_1697.h"
#include "core/texts/Element.h"
#include "core/texts/OK.h"
#include "ui/frame/Translate.h"
#include "view3d/placement/model/PlacementList.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace
{
wxListCtrl* MakeList(wxWindow* parent, const std::vector<std::wstring>& columns)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 90), wxLC_REPORT | wxLC_SINGLE_SEL);
    for (size_t i = 0; i < columns.size(); ++i)
        list->AppendColumn(columns[i], wxLIST_FORMAT_LEFT, 180);
    return list;
}
} // namespace

PlacementPanel::PlacementPanel(wxWindow* parent, PlacementList& list) : wxPanel(parent), m_list(list)
{
    WriteLog(L"Inizializzazione finestra CDlgSolarObjectList.");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_connections = MakeList(this, {L"N - Dim - C - M/F"});
    m_candidates = MakeList(this, {GetLanguageString(txt::Code_1696), GetLanguageString(txt::Description_1697)});
    m_sides = MakeList(this, {GetLanguageString(txt::Element)});
    m_elevation = new wxTextCtrl(this, wxID_ANY, L"0");
    m_elevation->SetToolTip(wxString(ElevationLabel()));
    sizer->Add(m_connections, 1, wxEXPAND | wxALL, 2);
    sizer->Add(m_candidates, 1, wxEXPAND | wxALL, 2);
    sizer->Add(m_sides, 0, wxEXPAND | wxALL, 2);
    sizer->Add(m_elevation, 0, wxEXPAND | wxALL, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The panel is no dialog: its buttons are captioned in the program's language here.
    auto* ok = new wxButton(this, wxID_OK, wxString(GetLanguageString(txt::OK)));
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString(GetLanguageString(txt::Cancel)));
    // Captioned as the toolkit's stock captions of their ids ("Annulla" in Italian), GTK would draw
    // them as its own stock buttons in the desktop's language: the program's caption is shown.
    TranslateStockButtons(ok);
    TranslateStockButtons(cancel);
    buttons->Add(ok, 1, wxALL, 2);
    buttons->Add(cancel, 1, wxALL, 2);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    for (wxListCtrl* l : {m_connections, m_candidates, m_sides})
        l->Bind(wxEVT_LIST_ITEM_SELECTED, &PlacementPanel::onSelected, this);
    m_elevation->Bind(wxEVT_TEXT, &PlacementPanel::onElevation, this);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_list.Ok();
        Reload();
    });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_list.Cancel();
        Reload();
    });
}

void PlacementPanel::Reload()
{
    m_loading = true;
    m_connections->DeleteAllItems();
    for (size_t i = 0; i < m_list.connections.size(); ++i)
        m_connections->InsertItem(static_cast<long>(i), m_list.connections[i].text);
    // A refused placement: the reason stands where the points would be.
    if (m_list.refusalShown && m_list.connections.empty()) {
        m_connections->InsertItem(0, m_list.refusal);
        m_connections->SetItemTextColour(0, *wxRED);
    }
    m_candidates->DeleteAllItems();
    for (size_t i = 0; i < m_list.candidates.size(); ++i) {
        const std::wstring& text = m_list.candidates[i].text;
        const size_t dash = text.find(L" - ");
        m_candidates->InsertItem(static_cast<long>(i), text.substr(0, dash));
        m_candidates->SetItem(static_cast<long>(i), 1, dash == std::wstring::npos ? L"" : text.substr(dash + 3));
    }
    m_sides->DeleteAllItems();
    for (size_t i = 0; i < m_list.sides.size(); ++i)
        m_sides->InsertItem(static_cast<long>(i), m_list.sides[i].text);
    const std::pair<wxListCtrl*, int> selected[] = {{m_connections, m_list.selectedConnection},
                                                    {m_candidates, m_list.selectedCandidate},
                                                    {m_sides, m_list.selectedSide}};
    for (const auto& [l, row] : selected)
        if (row >= 0 && row < l->GetItemCount())
            l->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                            wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_loading = false;
}

void PlacementPanel::onSelected(wxListEvent& e)
{
    if (m_loading)
        return;
    const int row = static_cast<int>(e.GetIndex());
    if (e.GetEventObject() == m_connections)
        m_list.SelectConnectionRow(row);
    else if (e.GetEventObject() == m_candidates)
        m_list.SelectCandidateRow(row);
    else
        m_list.SelectSideRow(row);
}

void PlacementPanel::onElevation(wxCommandEvent&)
{
    if (m_loading)
        return;
    // Typed key by key: a text that is no whole number is marked in the field, with the sentence
    // as its tip, while the placement keeps the elevation it had.
    m_list.SetElevation(m_elevation->GetValue().ToStdWstring());
    const bool refused = !m_list.elevationRefusal.empty();
    m_elevation->SetBackgroundColour(refused ? wxColour(255, 127, 127) : wxNullColour);
    m_elevation->SetToolTip(wxString(refused ? m_list.elevationRefusal : ElevationLabel()));
    m_elevation->Refresh();
}
