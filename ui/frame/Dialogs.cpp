#include "ui/frame/Dialogs.h"

#include "catalogue/Language.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/texts/AboutTovra_25000.h"
#include "core/texts/CalculationResultsAreTo.h"
#include "core/texts/Models.h"
#include "core/texts/Preview.h"
#include "core/texts/TovraBuildingServicesDesign.h"
#include "core/texts/Version400.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/PictureButton.h"
#include "ui/frame/AppImages.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/Translate.h"
#include "ui/frame/model/DocModels.h"
#include "ui/frame/model/RecentFiles.h"
#include "ui/frame/model/WindowRules.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <filesystem>

namespace
{

wxColour configColour(const wchar_t* key, const Vec4& fallback)
{
    const uint32_t packed = GetConfigColor(key, &fallback, true);
    return wxColour(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

// Keeps the folder path of a tree item.
struct FolderData : public wxTreeItemData {
    explicit FolderData(std::wstring p) : path(std::move(p)) {}
    std::wstring path;
};

} // namespace

// --- start dialog ------------------------------------------------------------------------------

WelcomeDialog::WelcomeDialog(MainFrame* frame) : wxDialog(frame, 245, "916")
{
    TranslateWindow(this);
    wxSize size;
    const wxBitmap* picture = AppImages::Get().GetImage(L"Data/Images/Welcome.png", &size);
    if (!picture)
        size = wxSize(480, 320);
    auto* panel = new wxPanel(this, wxID_ANY, wxPoint(0, 0), size);
    auto* image = new wxStaticBitmap(panel, 1087, picture ? *picture : wxBitmap(size.x, size.y), wxPoint(0, 0), size);
    (void)image;
    SetClientSize(size);
    const int newHeight = placeButton(size.x, WelcomeDialog::kNewButton, L"Data/Images/WelcomeNewOut.png",
                                      L"Data/Images/WelcomeNew.png", 0);
    placeButton(size.x, WelcomeDialog::kOpenButton, L"Data/Images/WelcomeOpenOut.png", L"Data/Images/WelcomeOpen.png",
                newHeight + 20);
    wxSize closeSize;
    AppImages::Get().GetImage(L"Data/Images/WelcomeClose.png", &closeSize);
    placeButton(size.x, wxID_OK, L"Data/Images/WelcomeCloseOut.png", L"Data/Images/WelcomeClose.png",
                size.y - closeSize.y);
    CentreOnScreen();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        m_choice = e.GetId();
        if (IsModal())
            EndModal(wxID_OK);
        else
            Hide();
    });
}

int WelcomeDialog::placeButton(int width, int id, const std::wstring& first, const std::wstring& second, int y)
{
    wxSize firstSize, secondSize;
    const wxBitmap* one = AppImages::Get().GetImage(first, &firstSize);
    const wxBitmap* two = AppImages::Get().GetImage(second, &secondSize);
    wxWindow* parent = GetChildren().front();
    auto* button = new PictureButton(parent, id, wxPoint(width - secondSize.x, y), secondSize);
    if (two) {
        if (one)
            button->SetImages(*one, *two, wxColour(255, 0, 255));
        else
            button->SetImages(*two, wxNullBitmap, wxColour(0, 0, 0));
    } else {
        // No pictures: a plain button that still does its work.
        button->Destroy();
        auto* plain = new wxButton(parent, id,
                                   id == kNewButton    ? "New"
                                   : id == kOpenButton ? "Open"
                                                       : "Close",
                                   wxPoint(width - 100, y));
        plain->SetSize(100, 30);
        return 30;
    }
    button->SetBorder(false);
    button->SetSize(wxRect(wxPoint(width - secondSize.x, y), secondSize));
    return secondSize.y;
}

void WelcomeDialog::Run(MainFrame* frame)
{
    int choice = wxID_OK;
    {
        WelcomeDialog dialog(frame);
        dialog.ShowModal();
        choice = dialog.Choice();
    }
    if (choice == kNewButton)
        frame->RunCommand(57600);
    else if (choice == kOpenButton)
        frame->OpenWithPreview(LOAD_WHOLE_DOCUMENT, L"");
}

// --- new-document dialog ------------------------------------------------------------------------

NewDocDialog::NewDocDialog(MainFrame* frame, int mode)
    : wxDialog(frame, 246, "919", wxDefaultPosition, wxSize(640, 440), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_frame(frame), m_mode(mode)
{
    m_root = m_frame->Context().appFolder + L"Data/DocModels/";
    m_tree = new wxTreeCtrl(this, 1090, wxDefaultPosition, wxSize(180, -1), wxTR_DEFAULT_STYLE | wxTR_SINGLE);
    m_list = new wxListCtrl(this, 1089, wxDefaultPosition, wxDefaultSize, wxLC_ICON | wxLC_SINGLE_SEL);
    auto* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_tree, 0, wxEXPAND | wxALL, 6);
    row->Add(m_list, 1, wxEXPAND | wxALL, 6);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizer(column);
    TranslateWindow(this);

    m_tree->SetImageList(&AppImages::Get().ImageList());
    const ModelFolderNode root =
        ScanModelFolders(m_root, [](const std::wstring& p) { return AppImages::Get().GetIconIndex(p); });
    const wxTreeItemId rootItem = m_tree->AddRoot(
        TranslateText(L"#436").empty() ? wxString("DocModels") : wxString(GetLanguageString(txt::Models)), root.icon,
        root.icon, new FolderData(m_root));
    std::function<void(const ModelFolderNode&, const wxTreeItemId&)> fill = [&](const ModelFolderNode& node,
                                                                                const wxTreeItemId& item) {
        for (const ModelFolderNode& child : node.children) {
            const wxTreeItemId childItem =
                m_tree->AppendItem(item, child.name, child.icon, child.icon, new FolderData(child.path));
            fill(child, childItem);
            if (m_frame->Context().settings.GetBool(L"treeExpandNewDoc", L""))
                m_tree->Expand(childItem);
        }
    };
    fill(root, rootItem);
    m_tree->Expand(rootItem);
    ShowFolder(m_root);

    const wxColour back = configColour(L"coloreNewDoc", Vec4{0.89, 1, 1, 0});
    m_list->SetBackgroundColour(back);
    m_tree->SetBackgroundColour(back);
    m_list->SetTextColour(configColour(L"newDocTextColor", Vec4{0, 0, 0, 0}));

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &NewDocDialog::onSelectFolder, this);
    Bind(wxEVT_BUTTON, &NewDocDialog::onOk, this, wxID_OK);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &NewDocDialog::onActivate, this);
    CentreOnParent();
}

void NewDocDialog::ShowFolder(const std::wstring& folder)
{
    m_folder = folder;
    const ModelListing listing = ListModels(folder, m_frame->Context().settings);
    m_list->DeleteAllItems();
    auto* images = new wxImageList(listing.width, listing.height, true, 8);
    auto picture = [&listing](const std::wstring& path) -> wxBitmap {
        const wxBitmap* bitmap = AppImages::Get().GetImage(path);
        if (!bitmap)
            return wxBitmap();
        wxImage image = bitmap->ConvertToImage();
        image.Rescale(listing.width, listing.height, wxIMAGE_QUALITY_HIGH);
        image.SetMaskColour(255, 0, 255);
        return wxBitmap(image);
    };
    wxBitmap none = picture(L"Data/Images/NoPreview.png");
    if (!none.IsOk())
        none = wxBitmap(listing.width, listing.height);
    images->Add(none);
    for (const ModelListing::Model& model : listing.models) {
        int index = 0;
        if (!model.previewPath.empty())
            if (const wxBitmap preview = picture(model.previewPath); preview.IsOk())
                index = images->Add(preview);
        m_list->InsertItem(m_list->GetItemCount(), model.caption, index);
    }
    m_list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
}

void NewDocDialog::onSelectFolder(wxTreeEvent& event)
{
    if (auto* data = dynamic_cast<FolderData*>(m_tree->GetItemData(event.GetItem())))
        ShowFolder(data->path);
}

void NewDocDialog::onOk(wxCommandEvent&)
{
    Apply();
}

void NewDocDialog::onActivate(wxListEvent&)
{
    Apply();
}

bool NewDocDialog::Apply()
{
    const long item = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0)
        return false;
    if (IsModal())
        EndModal(wxID_OK);
    const std::wstring path = m_folder + m_list->GetItemText(item).ToStdWstring() + L".tovra";
    if (m_mode == 1) {
        TovraDoc* doc = m_frame->NewDocument();
        if (!TovraDoc::LoadFile(doc, path, LOAD_WHOLE_DOCUMENT)) {
            // The model could not be read (said by the load): the new document goes again.
            m_frame->CloseDocument(doc, false);
            return false;
        }
        doc->info.creationDate = doc->info.modifiedDate = TodayDayMonthYear();
        doc->SetTitle(m_list->GetItemText(item).ToStdWstring());
        if (DocumentWindow* window = m_frame->WindowOf(doc))
            window->Sync();
        m_frame->ActivateDocument(doc);
        m_frame->HideStartPage();
        return true;
    }
    TovraDoc* doc = CurrentDoc();
    if (!doc)
        return false;
    const bool ok = TovraDoc::LoadFile(doc, path, LOAD_NEW_GROUP);
    if (DocumentWindow* window = m_frame->WindowOf(doc))
        window->Sync();
    if (!ok)
        return false;
    // Adding a model changes the document, not the day it was made.
    doc->info.modifiedDate = TodayDayMonthYear();
    doc->MarkModified();
    m_frame->ActivateDocument(doc);
    m_frame->HideStartPage();
    return true;
}

// --- open dialog with preview -------------------------------------------------------------------

DocumentPreview::DocumentPreview(wxWindow* parent) : wxPanel(parent, 6000, wxDefaultPosition, wxSize(102, 102))
{
    SetMinSize(wxSize(102, 102));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DocumentPreview::onPaint, this);
}

void DocumentPreview::SetFile(const std::wstring& path)
{
    if (path == m_file)
        return;
    m_file = path;
    m_picture = wxBitmap();
    const std::wstring bmp = PreviewPicturePath(path);
    if (!bmp.empty() && FileExists(bmp)) {
        // wxImage reads the picture and checks its sizes itself; a damaged one gives no picture.
        wxLogNull quiet;
        wxImage image;
        if (image.LoadFile(wxString::FromUTF8(ResolvePath(bmp)), wxBITMAP_TYPE_ANY) && image.IsOk())
            m_picture = wxBitmap(image);
    }
    Refresh();
}

void DocumentPreview::SetPreviewOn(bool on)
{
    m_on = on;
    Refresh();
}

void DocumentPreview::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // A sunken frame: shadow top and left, highlight bottom and right.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(0, 0, size.x - 1, 0);
    dc.DrawLine(0, 0, 0, size.y - 1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
    if (!m_on || !m_picture.IsOk())
        return;
    const int boxW = size.x - 2, boxH = size.y - 2;
    const FitRect r = GetFitRect(m_picture.GetWidth(), m_picture.GetHeight(), boxW, boxH);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    wxImage image = m_picture.ConvertToImage().Scale(r.right - r.left, r.bottom - r.top, wxIMAGE_QUALITY_HIGH);
    dc.SetClippingRegion(1, 1, boxW, boxH);
    dc.DrawBitmap(wxBitmap(image), 1 + r.left, 1 + r.top);
}

namespace
{

// "Anteprima", the switch of the open dialog's preview.
constexpr int kTextPreview = txt::Preview;

// The panel below the file chooser: "&Preview" and the preview, following the chooser's selection.
class PreviewExtra : public wxPanel
{
  public:
    explicit PreviewExtra(wxWindow* parent) : wxPanel(parent, wxID_ANY)
    {
        m_check = new wxCheckBox(this, 6001, L"&" + GetLanguageString(kTextPreview));
        m_check->SetValue(true);
        m_preview = new DocumentPreview(this);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_check, 0, wxALIGN_TOP | wxALL, 4);
        sizer->Add(m_preview, 0, wxALL, 4);
        SetSizerAndFit(sizer);
        m_check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_preview->SetPreviewOn(m_check->GetValue()); });
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            e.Skip();
            if (auto* dialog = dynamic_cast<wxFileDialog*>(wxGetTopLevelParent(this)))
                m_preview->SetFile(dialog->GetCurrentlySelectedFilename().ToStdWstring());
        });
    }

  private:
    wxCheckBox* m_check;
    DocumentPreview* m_preview;
};

wxWindow* createPreviewExtra(wxWindow* parent)
{
    return new PreviewExtra(parent);
}

} // namespace

wxString DialogStartFolderText()
{
    return wxString(DialogStartFolder(TheRecentFiles()));
}

std::wstring AskDocumentToOpen(wxWindow* parent)
{
    // No file name: the GTK chooser would take "*.tovra" for a file to select and lose the folder.
    wxFileDialog dialog(parent, wxEmptyString, DialogStartFolderText(), wxEmptyString, "Tovra (*.tovra)|*.tovra",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    dialog.SetExtraControlCreator(createPreviewExtra);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    // The GTK chooser reports a path given to it before it was shown only as folder and name.
    if (dialog.GetPath().empty() && !dialog.GetFilename().empty())
        return (dialog.GetDirectory() + "/" + dialog.GetFilename()).ToStdWstring();
    return dialog.GetPath().ToStdWstring();
}

// --- About box ------------------------------------------------------------------------------------

void ShowAboutBox(wxWindow* parent, const std::wstring& appFolder)
{
    // Caption and lines in the program's language (TranslateWindow turns a text's number into the
    // text), "Tovra 2017" as it is.
    wxDialog dialog(parent, 100, std::to_wstring(txt::AboutTovra_25000));
    auto* column = new wxBoxSizer(wxVERTICAL);
    const std::wstring path = appFolder + L"Data/Images/about.bmp";
    if (FileExists(path)) {
        if (const wxBitmap* picture = AppImages::Get().GetImage(path))
            column->Add(new wxStaticBitmap(&dialog, wxID_ANY, *picture), 0, wxALL | wxALIGN_CENTRE, 8);
    } else {
        WriteLog(L"Loading image '{}' failed.", path);
    }
    for (const std::wstring& line :
         {std::wstring(L"Tovra 2017"), std::to_wstring(txt::Version400),
          std::to_wstring(txt::TovraBuildingServicesDesign), std::to_wstring(txt::CalculationResultsAreTo)})
        column->Add(new wxStaticText(&dialog, wxID_ANY, line), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    column->Add(dialog.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    TranslateWindow(&dialog);
    TranslateStockButtons(&dialog);
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
    dialog.ShowModal();
}
