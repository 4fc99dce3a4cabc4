#pragma once
// The dialogs of the main frame: the start dialog, the new-document dialog over the document
// models, the open dialog with its preview, and the About box.

#include <wx/dialog.h>
#include <wx/panel.h>

#include <string>

class MainFrame;
class wxListCtrl;
class wxTreeCtrl;
class wxTreeEvent;
class wxListEvent;
class wxCheckBox;

// The start dialog: the welcome picture with three picture buttons, New, Open and Close
// (wxID_OK). New and Open end the dialog and then run the frame's new and open commands.
class WelcomeDialog : public wxDialog
{
  public:
    explicit WelcomeDialog(MainFrame* frame);
    // The buttons (the toolkit's ids stand in for the resource ids 61854 and 61851).
    static constexpr int kNewButton = wxID_NEW;
    static constexpr int kOpenButton = wxID_OPEN;
    // What the dialog ended with: kNewButton, kOpenButton or wxID_OK.
    int Choice() const { return m_choice; }
    // Runs the dialog modally, then the chosen command.
    static void Run(MainFrame* frame);

  private:
    int placeButton(int width, int id, const std::wstring& first, const std::wstring& second, int y);
    int m_choice = wxID_OK;
};

// The new-document dialog: the folders of "Data/DocModels" as a tree, the models of the chosen
// folder as a list of previews. Mode 1 makes a new document from the chosen model, mode 2 adds
// the model to the current document.
class NewDocDialog : public wxDialog
{
  public:
    NewDocDialog(MainFrame* frame, int mode);
    // Loads the chosen model; false when none is chosen (the dialog stays open) or it failed.
    bool Apply();
    wxTreeCtrl* Tree() const { return m_tree; }
    wxListCtrl* List() const { return m_list; }
    const std::wstring& CurrentFolder() const { return m_folder; }
    void ShowFolder(const std::wstring& folder);

  private:
    void onSelectFolder(wxTreeEvent& event);
    void onOk(wxCommandEvent& event);
    void onActivate(wxListEvent& event);

    MainFrame* m_frame;
    int m_mode;
    std::wstring m_root;
    std::wstring m_folder;
    wxTreeCtrl* m_tree = nullptr;
    wxListCtrl* m_list = nullptr;
};

// The preview of the open dialog: the picture kept beside a document ("x.bmp" for "x.tovra"),
// fitted into its 102 x 102 box inside a sunken frame. A file that is not a document, or whose
// picture cannot be read, shows the empty frame.
class DocumentPreview : public wxPanel
{
  public:
    explicit DocumentPreview(wxWindow* parent);
    void SetFile(const std::wstring& path);
    bool HasPicture() const { return m_picture.IsOk(); }
    void SetPreviewOn(bool on);
    bool PreviewOn() const { return m_on; }
    const std::wstring& File() const { return m_file; }

  private:
    void onPaint(wxPaintEvent& event);
    wxBitmap m_picture;
    std::wstring m_file;
    bool m_on = true;
};

// Asks for a document to open ("*.tovra"), with the preview below the chooser, starting in the
// folder of the document the user opened or saved last (the first time in the documents folder).
// Returns the chosen path, "" when cancelled.
std::wstring AskDocumentToOpen(wxWindow* parent);
// Where the open and save dialogs start (DialogStartFolder of the recent files), so that they start
// there rather than in the toolkit's recent files.
wxString DialogStartFolderText();

// The About box: appFolder's "Data/Images/about.bmp" when it can be read, the program's name and version.
void ShowAboutBox(wxWindow* parent, const std::wstring& appFolder);
