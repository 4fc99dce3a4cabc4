#pragma once
// Steps several scenarios take the same way: the project panel's calculation with its wizard and
// results window, the calculation wizard gone through page by page, the quote window opened from
// the panel, an item dragged from the catalogue tree onto a free point of the design, the files the
// program hands to the desktop's opener, a file read whole.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include <wx/gdicmn.h>

class Connection;
class GridFormWindow;
class MainFrame;
class SolarDoc;
class SolarGlView;
class SolarObject;
class WizardDialog;
class wxGrid;
namespace panelui
{
class ProjectButtonPanel;
}
namespace quoteui
{
class QuoteDialog;
}
namespace results
{
class ResultsDialog;
}

namespace guitest
{

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const std::filesystem::path& path);

// While it lives the desktop's opener is not started: the files the program hands it (reports,
// offers, tables) are recorded in files, in order.
class ShellOpens
{
  public:
    ShellOpens();
    ~ShellOpens();
    ShellOpens(const ShellOpens&) = delete;
    ShellOpens& operator=(const ShellOpens&) = delete;

    std::vector<std::string> files;
};

// The project panel on the screen in the frame (null when none shows).
panelui::ProjectButtonPanel* ShownProjectPanel(MainFrame* frame);

// What the user does on the calculation wizard's page at hand before Next; false ends the walk
// there (Finish is clicked on that page).
using WizardPageSteps = std::function<bool(WizardDialog&)>;

// In the calculation wizard: on each page (at most 30) its picture "wizard page N", onPage, then
// Next while Next is shown and enabled. True on the last page (or the page where onPage ended the
// walk); false, having failed the test with the wizard's status line, when Next could not be
// clicked or did not leave its page.
bool NextToTheLastPage(WizardDialog& dialog, const WizardPageSteps& onPage = {});

// The wizard gone through with NextToTheLastPage, then "the last wizard page" and Finish; a walk
// that failed cancels the wizard instead.
void NextToFinish(WizardDialog& dialog, const WizardPageSteps& onPage = {});

// The project panel's calculation: its entry caption clicked in the panel; the wizard that opens
// answered by wizard (none expected when empty), then the results window's picture "the results"
// and results inside it (it must end the window). Fails the test when the panel, the results
// window or its end do not come.
void CalculateFromPanel(MainFrame* frame, const wxString& caption, const std::function<void(WizardDialog&)>& wizard,
                        const std::function<void(results::ResultsDialog&)>& results);

// The project panel's quote entry, in the program's language: the entry's caption, a part of the
// question which design to make and of the question whether to make the quote again.
struct QuoteTexts {
    wxString entry, whichDesign, again;
};

// The quote window opened from the project panel with one click: when design is not 0 the click
// first makes the design the quote needs (the question which design answered with design:
// wxID_YES the 2-D drawing, wxID_NO the 3-D design), which quotes it, and the quote window opens
// with that quote, asking nothing more; with design 0 the quote window opens (a quote made before
// is made again when again is true). steps run inside the window after its picture "the quote"
// (they must end it). Fails the test when a question or the window does not come.
void QuoteFromPanel(MainFrame* frame, const QuoteTexts& texts, int design, bool again,
                    const std::function<void(quoteui::QuoteDialog&)>& steps);

// How many columns the code cell of a quote window's row covers (a group row's button covers several).
int QuoteRowColumns(wxGrid* grid, int row);

// A window point of the design view on the connection point c, where a user drops onto it: its
// centre in the first viewport that shows it apart from every other point of the design; (-1, -1)
// when none does.
wxPoint DropPointOf(SolarGlView* view, SolarDoc& sub, const Connection* c);

// Drags the catalogue tree's entry path onto the design view at the free point target (beside the
// middle of the front viewport when null). When the placement list offers a choice, the row of the
// item's point numbered point is clicked first (point 0: the row the list chose is kept); the
// placement is kept with OK. Returns the item placed; fails the test when the item is not joined
// to target, and returns null too when a step cannot be done or nothing was dropped.
SolarObject* PlaceFromTree(MainFrame* frame, const std::vector<wxString>& path, SolarDoc& sub, const Connection* target,
                           const std::string& what, int point = 0);

// The first item of the design whose catalogue object is of group (null when none is).
SolarObject* ItemOfGroup(SolarDoc& sub, const std::wstring& group);

// The text the cell id of a form shows, as the designer reads it ("(no cell)" when the form has
// no such cell).
std::wstring ShownInCell(GridFormWindow* form, const std::wstring& id);

} // namespace guitest
