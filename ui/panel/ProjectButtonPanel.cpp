#include "ui/panel/ProjectButtonPanel.h"

#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "document/project/SolarDoc.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/registers/ProjectWizard.h"

#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

namespace panelui
{

namespace
{

wxColour Background()
{
    const uint32_t colour = GetConfigColor(L"menuButtonBkColor");
    if (colour == 0)
        return *wxWHITE;
    // The setting holds a Windows colour value: red in the low byte.
    return wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

ProjectButtonPanel::ProjectButtonPanel(wxWindow* parent, SolarDoc& sub, PanelHooks hooks)
    : wxPanel(parent, wxID_ANY), m_sub(sub), m_hooks(std::move(hooks))
{
    if (!m_hooks.quoteDialog)
        m_hooks.quoteDialog = [this](SolarDoc& quoted) { quoteui::RunQuoteDialog(this, quoted); };
    if (!m_hooks.projectWizard)
        m_hooks.projectWizard = [this](SolarDoc& asking) { registersui::RunProjectWizard(this, asking.owner); };
    // The buttons run top to bottom in one column and the list scrolls vertically, so that every
    // button stays reachable in the narrow pane of the project panel.
    m_list = new wxListCtrl(this, 1072, wxPoint(4, 4), wxDefaultSize,
                            wxLC_ICON | wxLC_ALIGN_TOP | wxLC_SINGLE_SEL | wxLC_AUTOARRANGE);
    int size = PictureSize();
    const std::vector<PanelButton> buttons = VisibleButtons(sub);
    wxImage first;
    for (const PanelButton& button : buttons)
        if (button.number == kButtonGeneralData && FileExists(AppFolder() + button.normalPicture))
            first.LoadFile(wxString(ResolvePath(AppFolder() + button.normalPicture)), wxBITMAP_TYPE_PNG);
    wxSize pictureSize(size, size);
    if (first.IsOk() && first.GetWidth() > 0 && first.GetHeight() > 0)
        pictureSize = first.GetSize();
    const wxColour background = Background();
    m_images = std::make_unique<wxImageList>(pictureSize.x, pictureSize.y, true, 8);
    const PanelButton all[] = {
        {kButtonGeneralData, 0, L"Data/Images/Dati_generali.png", L"Data/Images/Dati_generali_dis.png"},
        {kButtonCalculation, 0, L"Data/Images/Calcolo.png", L"Data/Images/Calcolo_dis.png"},
        {kButtonResults, 0, L"Data/Images/Risultati.png", L"Data/Images/Risultati_dis.png"},
        {kButtonQuote, 0, L"Data/Images/Preventivo.png", L"Data/Images/Preventivo_dis.png"},
        {kButtonInfoForm, 0, L"Data/Images/infoProject.png", L"Data/Images/infoProject_dis.png"},
    };
    for (const PanelButton& button : all) {
        for (int greyed = 0; greyed < 2; ++greyed) {
            const std::wstring path = AppFolder() + (greyed ? button.greyedPicture : button.normalPicture);
            const int key = button.number + greyed * 7;
            wxImage image;
            if (!FileExists(path) || !image.LoadFile(wxString(ResolvePath(path)), wxBITMAP_TYPE_PNG)) {
                WriteLogText(L"CTovraApp::GetImage - cannot load " + path);
                m_imageOfKey[key] = -1;
                continue;
            }
            if (image.GetSize() != pictureSize)
                image.Rescale(pictureSize.x, pictureSize.y, wxIMAGE_QUALITY_HIGH);
            // Magenta is the transparent colour of the pictures.
            if (!image.HasAlpha())
                image.SetMaskColour(255, 0, 255);
            m_imageOfKey[key] = m_images->Add(wxBitmap(image));
        }
    }
    m_list->SetImageList(m_images.get(), wxIMAGE_LIST_NORMAL);
    for (const PanelButton& button : buttons) {
        const long item = m_list->InsertItem(m_list->GetItemCount(), wxString(GetLanguageString(button.textId)),
                                             m_imageOfKey[button.number]);
        m_list->SetItemData(item, button.number);
    }
    m_list->SetBackgroundColour(background);
    SetBackgroundColour(background);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &ProjectButtonPanel::OnItemSelected, this);
    Bind(wxEVT_SIZE, &ProjectButtonPanel::OnSize, this);
    // The step flags change where the panel is not told (a project read after its window was
    // made, a calculation or quote of another window): the pictures follow them when idle.
    Bind(wxEVT_IDLE, &ProjectButtonPanel::OnIdle, this);
    UpdateButtons();
}

void ProjectButtonPanel::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // A panel not on the screen waits: a document being read keeps its tabs hidden until the read
    // succeeds, and a refused read destroys their sub-projects before their tabs go.
    if (IsShownOnScreen() && m_sub.panelFlags != m_shownFlags)
        UpdateButtons();
}

bool ProjectButtonPanel::ShowsGreyed(int button) const
{
    const auto greyed = m_imageOfKey.find(button + 7);
    return greyed != m_imageOfKey.end() && greyed->second >= 0 && ImageOfButton(button) == greyed->second;
}

ProjectButtonPanel::~ProjectButtonPanel()
{
    if (m_list)
        m_list->SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
}

void ProjectButtonPanel::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    m_list->SetSize(4, 4, std::max(0, size.x - 8), std::max(0, size.y - 8));
    m_list->Show();
    m_list->Arrange();
}

void ProjectButtonPanel::UpdateButtons()
{
    m_shownFlags = m_sub.panelFlags;
    for (int item = 0; item < m_list->GetItemCount(); ++item) {
        const int button = static_cast<int>(m_list->GetItemData(item));
        if (button >= 7)
            continue;
        auto it = m_imageOfKey.find(PictureKey(m_sub, button));
        m_list->SetItemImage(item, it == m_imageOfKey.end() ? -1 : it->second);
    }
    m_list->Refresh();
}

bool ProjectButtonPanel::Activate()
{
    m_active = true;
    return true;
}

int ProjectButtonPanel::ItemOfButton(int button) const
{
    for (int item = 0; item < m_list->GetItemCount(); ++item)
        if (static_cast<int>(m_list->GetItemData(item)) == button)
            return item;
    return -1;
}

int ProjectButtonPanel::ImageOfButton(int button) const
{
    const int item = ItemOfButton(button);
    if (item < 0)
        return -1;
    wxListItem info;
    info.SetId(item);
    info.SetMask(wxLIST_MASK_IMAGE);
    m_list->GetItem(info);
    return info.GetImage();
}

void ProjectButtonPanel::Click(int button)
{
    PanelHooks hooks = m_hooks;
    hooks.buttonsChanged = [this] { UpdateButtons(); };
    ClickButton(m_sub, button, hooks);
}

void ProjectButtonPanel::OnItemSelected(wxListEvent& event)
{
    if (m_clicking)
        return;
    m_clicking = true;
    const long item = event.GetIndex();
    const int button = static_cast<int>(m_list->GetItemData(item));
    // The selection is cleared again, so that the next click on the same button runs it too.
    m_list->SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_clicking = false;
    CallAfter([this, button] { Click(button); });
}

} // namespace panelui
