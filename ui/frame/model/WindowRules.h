#pragma once
// Rules of the frame's windows that need no window: caption translation, the title, the project
// panel's width and tabs, the open dialog's picture fit, the archive commands and the icon look-up
// order.

#include "catalogue/ArchiveMenu.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class TovraDoc;
class Vars;

// --- translation ---
// A window text whose leading integer n is not 0 and whose language text n is not empty: true
// with that text. Anything else (a word, "0", empty, a missing text) keeps its text: false.
bool TranslatedWindowText(const std::wstring& text, std::wstring& out);
// A menu item text whose leading integer n is not 0: true with language text n cut to 1023
// characters. A missing language text keeps the caption (and logs it) instead of leaving an empty
// item.
bool TranslatedMenuText(const std::wstring& text, std::wstring& out);

// --- title ---
// "TOVRA " and one word per module, each followed by a blank, the word of a type its discipline's
// record's (titleWord): without types the words of the disciplines the windows calculate, each
// once, in registration order ("Solar Pyrx Zindo Veltar Sim"); with the sub-project type keys of a
// document one word per sub-project of a known type. appTitle, when not empty, follows after a
// blank.
std::wstring ComposeTitle(const std::vector<std::wstring>* subProjectTypes, const std::wstring& appTitle);

// --- project panel ---
// Width of the panel: "menuButtonWidth" (default 165) when within 1..511, else 165; for a 2-D
// sub-project or the 3-D design "menuButtonWidth2D" (default 300) replaces it when within 1..799.
int ProjectPanelWidth(bool is2DOr3DDesign, Vars& config);
// The width the user gave the panel by dragging its edge, kept for the next panels: stored in the
// setting ProjectPanelWidth reads ("menuButtonWidth2D" for a 2-D sub-project or the 3-D design,
// else "menuButtonWidth") when it lies in that setting's range; false (nothing stored) otherwise.
bool KeepProjectPanelWidth(bool is2DOr3DDesign, int width, Vars& config);
// The tabs of the panel, in order, with their icon resource numbers.
enum class PanelTab { ButtonPanel, ObjectTree, ElementTree, ProjectTree };
struct PanelTabSpec {
    PanelTab tab;
    int icon;
};
// Ordinary sub-project: button panel (249), object tree (254), project tree (255); a design
// sub-project ("#1523", "#1524", "#1534"): element tree (254), project tree (255).
std::vector<PanelTabSpec> ProjectPanelTabs(const std::wstring& subName);

// --- start page ---
// The start page: AppFolder + "index_" + the language code in lower case + ".html" when that file
// exists ("index_eng.html"), else AppFolder + "index.html".
std::wstring StartPagePath(const std::wstring& appFolder, const std::wstring& languageCode,
                           const std::function<bool(const std::wstring&)>& exists);

// --- main window placement ---
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The main window's rectangle on a screen whose work area is screen: the saved rectangle when it
// is at least 640 x 480 and its top-left corner lies inside the work area, cut to the work area;
// otherwise (nothing saved, or saved on another screen) the whole work area.
WindowRect MainWindowRect(const WindowRect* saved, const WindowRect& screen);
// The dock rows of toolbars of the given widths placed left to right at the top: a toolbar stays in
// the row of the one before it while the row's widths add up to at most available, else it starts
// the next row. So none is cut off by the window's edge (the first of a row may still be wider).
std::vector<int> ToolbarRows(const std::vector<int>& widths, int available);

// --- open dialog preview ---
struct FitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// The picture w x h fitted into the box W x H keeping its shape, never enlarged, centred. A
// picture or box without area gives an empty rectangle.
FitRect GetFitRect(int w, int h, int boxW, int boxH);
// The preview picture of a document: the name with ".tovra" replaced by ".bmp"; "" when the name
// holds no ".tovra".
std::wstring PreviewPicturePath(const std::wstring& documentPath);

// --- documents ---
// "%i/%i/%i" of day, month, year.
std::wstring DayMonthYearText(int day, int month, int year);
// Today's date in that form.
std::wstring TodayDayMonthYear();
// The documents of the open windows, oldest first; GetOpenDocuments adds them at the head of the
// list (so the list is in reverse order of opening).
class OpenDocumentList
{
  public:
    TovraDoc* Add(std::unique_ptr<TovraDoc> doc);
    // Destroys the document; false when it is not in the list.
    bool Remove(TovraDoc* doc);
    bool Contains(const TovraDoc* doc) const;
    // The open document whose file is the file at path (the same file on the disk, whatever the
    // path that names it: relative, through a link); null when none is.
    TovraDoc* FindByFile(const std::wstring& path) const;
    const std::vector<std::unique_ptr<TovraDoc>>& Documents() const { return m_docs; }
    void GetOpenDocuments(std::list<TovraDoc*>& out) const;

  private:
    std::vector<std::unique_ptr<TovraDoc>> m_docs;
};
// Activation of a document window: activating makes its document current; deactivating clears the
// current document only when it is this window's.
void ApplyDocumentActivation(TovraDoc* doc, bool active);

// --- archive commands ---
struct ArchiveAction {
    enum class Kind { NotArchive, OpenFile, EditWorksheet, NotHandled };
    Kind kind = Kind::NotArchive;
    std::wstring path;  // file to open, or the manufacturer's "DbObjects.xml"
    std::wstring sheet; // worksheet of EditWorksheet
    std::wstring title; // folder + " - " + label
};
// An archive entry's command: an id outside kArchiveFirstId .. + entries is NotArchive; an entry
// with an existing file opens it; otherwise the manufacturer's "DbObjects.xml" is edited on the
// entry's sheet when it exists, else NotHandled.
ArchiveAction DecideArchiveCommand(int id, const ArchiveMenuEntries& entries, const std::wstring& appFolder,
                                   const std::function<bool(const std::wstring&)>& exists);

// --- icons ---
// The files tried for an icon name, in order: the name, AppFolder + "Data/Icons/" + name, and for a
// name holding a separator ('\' or '/') the text after the first one, and "Data/" + that text.
std::vector<std::wstring> IconCandidates(const std::wstring& name, const std::wstring& appFolder);
