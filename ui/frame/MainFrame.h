#pragma once
// The main window: menus and the four default toolbars (translated through the language texts),
// the status bar with its progress pane, the documents (one tab each) and, while no document is
// open, the start page or the background picture. It receives every command: about thirty go to
// the current sub-project, the frame's own run the actions their records name (FrameActions), the
// rest come from the command registry.
//
// The toolbar layout and the recent files live in the profile (a wxFileConfig beside the user's
// settings, "profile.ini" in the user's configuration folder): read when the frame is made (an
// earlier version's "Data/Custom/profile.ini" of the program folder when the user has none yet),
// written when it closes.

#include "catalogue/ArchiveMenu.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/model/FrameCommands.h"
#include "ui/frame/model/WindowRules.h"

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

class DocumentWindow;
class FrameUi;
class TovraDoc;
class wxChoice;
class wxGauge;
class wxHtmlWindow;
class wxNotebook;
class wxSimplebook;

// The documents of the open windows, added at the head of the list (so the list ends in reverse
// order of opening); nothing without a main frame.
void GetOpenDocuments(std::list<TovraDoc*>& out);

class MainFrame : public wxFrame, private FrameActions
{
  public:
    // services: what each document the frame makes calls above the document (its models, the
    // calculation wizard, the 2-D drawing, the flue assembly), and where the frame's message boxes
    // are shown through while it exists.
    explicit MainFrame(const FrameServices& services);
    ~MainFrame() override;

    // The one main frame while it exists.
    static MainFrame* Instance();
    // The window the program's dialogs open over: the main frame, or the application's top window
    // while there is no frame (null without either).
    static wxWindow* DialogParent();

    // --- documents ---
    // A new empty document with its window, made current; null when its window cannot be made.
    TovraDoc* NewDocument();
    // Opens a document file in a new window (LOAD_WHOLE_DOCUMENT); false (nothing left open, the
    // load's message shown) when it cannot be read. A file already open is not opened again: its
    // window is brought to the front.
    bool OpenDocumentFile(const std::wstring& path);
    // Reads the document's file again in place of the document, in the same tab, without asking
    // (what the document held that the file does not is dropped). The new document, or null (the
    // document kept, the load's message shown) when the file cannot be read.
    TovraDoc* ReloadDocument(TovraDoc* doc);
    // Closes a document and its window; modified documents ask first. False when the user keeps it.
    bool CloseDocument(TovraDoc* doc, bool ask = true);
    // Open commands: flag 0x01 new window, 0x02 add to the current document, 0x04 load path into the
    // current document without a dialog. An empty path asks with the open dialog.
    bool OpenWithPreview(int flags, const std::wstring& path);
    bool OpenModelFile(int flags, const std::wstring& path);
    DocumentWindow* WindowOf(const TovraDoc* doc) const;
    const OpenDocumentList& Documents() const { return m_docs; }
    // Shows the document's window and makes it the current document.
    void ActivateDocument(TovraDoc* doc);

    // --- start page and title ---
    void ShowStartPage();
    void HideStartPage();
    bool IsStartPageShown() const;
    // The caption: the program title of the document (module words of its sub-projects), or of
    // all modules without one; never the document's name.
    void UpdateTitle(const TovraDoc* doc);

    // --- status bar ---
    void ShowStatusProgress(int mode, const std::wstring& text, int position);

    // --- archive menu ---
    // Rebuilds the manufacturers' entries of the archive menu.
    bool RebuildArchiveMenu();
    ArchiveMenuEntries& ArchiveEntries() { return m_archive; }

    // --- commands ---
    // Runs a command as a menu click would (tests and the start dialog use it).
    void RunCommand(int id);
    // The state the update rules read now.
    FrameState CurrentState() const;
    // The enable and check state of a command as the idle update sets it.
    CommandUpdate CommandState(int id) const;
    // Whether a file is there, as the update rules ask it: see m_filesThisPass.
    using FileLookup = std::function<bool(const std::wstring&)>;
    wxAuiManager& Aui() { return m_aui; }
    wxAuiToolBar* Toolbar(int id) const;
    wxChoice* GridSnapChoice() const { return m_gridSnap; }
    wxHtmlWindow* StartPage() const { return m_startPage; }

    // The window ids of the commands: the toolkit takes ids below 0x7FFF only, so each command of
    // the menu and toolbars has a window id of its own (the archive entries keep theirs).
    static int WxId(int command);
    // The command of a window id (the id itself when it is none of them).
    static int CommandOf(int wxId);

    // The profile file and its sections.
    static std::wstring ProfilePath();
    // The catalogue, the program folder and the settings the frame was made with.
    const RunContext& Context() const { return m_services.context; }

  private:
    void buildMenu();
    void buildToolbars();
    void buildStatusBar();
    void buildCentre();
    void loadLayout();
    void saveLayout();
    // Sizes the window to the saved rectangle or the screen's work area, and puts the default
    // toolbars into as many top rows as the window's width needs.
    void placeOnScreen();
    void arrangeToolbarRows();
    void onCommand(wxCommandEvent& event);
    void runCommand(int id);
    void onUpdate(wxUpdateUIEvent& event);
    FrameState currentState(const FileLookup& exists) const;
    CommandUpdate commandState(int id, const FileLookup& exists) const;
    void onClose(wxCloseEvent& event);
    void onGridSnap(wxCommandEvent& event);
    void onDocumentTab(wxCommandEvent& event);
    // The actions of the frame's own commands (their records name them).
    void NewDocumentDialog(const FrameCommand& command) override;
    void AddModelDialog(const FrameCommand& command) override;
    void OpenDocumentDialog(const FrameCommand& command) override;
    void AddFromFileDialog(const FrameCommand& command) override;
    void AddSubProjectModel(const FrameCommand& command) override;
    void CloseCurrentDocument(const FrameCommand& command) override;
    void SaveCurrentDocument(const FrameCommand& command) override;
    void SaveCurrentDocumentAs(const FrameCommand& command) override;
    void ShowAbout(const FrameCommand& command) override;
    void Exit(const FrameCommand& command) override;
    void ToggleStatusBar(const FrameCommand& command) override;
    void ToggleDisplay(const FrameCommand& command) override;
    void Reimport(const FrameCommand& command) override;
    void OpenManual(const FrameCommand& command) override;
    void CustomizeToolbars(const FrameCommand& command) override;
    void saveCurrentDocument(bool askPath);
    void showManualState(bool installed);
    void openArchiveEntry(const ArchiveAction& action);
    // Adds the document's window as the tab at page (the last one for -1) and makes it current.
    void commitDocumentWindow(TovraDoc* doc, int page = -1);
    // Reads the file at path into a new document in the tab at page (-1: the last); null when it
    // cannot be read.
    TovraDoc* openDocumentFile(const std::wstring& path, int page);
    // Writes the picture of the document's current design view beside its file ("x.bmp" for
    // "x.tovra"): the open dialog shows it as the document's preview.
    void writePreview(TovraDoc* doc);
    void applyGridSnap();
    void onIdle(wxIdleEvent& event);

    wxAuiManager m_aui;
    wxSimplebook* m_centre = nullptr;
    wxWindow* m_emptyState = nullptr;
    wxHtmlWindow* m_startPage = nullptr;
    wxNotebook* m_documents = nullptr;
    wxChoice* m_gridSnap = nullptr;
    wxGauge* m_gauge = nullptr;
    FrameServices m_services;
    OpenDocumentList m_docs;
    ArchiveMenuEntries m_archive;
    // The files the commands' update rules looked for during this pass of idle updates (the manual,
    // the sub-project type's models, the archive's files): every toolbar button and menu entry asks
    // for the same few, each ask a walk of folders where a file is missing. Emptied at the start of
    // each idle pass, so a file that comes or goes is seen at the next.
    mutable std::unordered_map<std::wstring, bool> m_filesThisPass;
    std::unique_ptr<FrameUi> m_ui;
    bool m_closing = false;
    bool m_layoutLoaded = false; // a toolbar layout came from the profile
    bool m_hasSavedRect = false;
    bool m_savedMaximized = true;
    WindowRect m_savedRect;
};
