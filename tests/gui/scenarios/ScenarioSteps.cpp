/*
 * Shared steps for tests that drive the program's windows: walking the wizard, calculating or
 * quoting from the project panel, and dragging catalogue items into a design view. Steps that open
 * a dialog first register what will answer it, then click, then wait for the dialog to end, since
 * the answer runs while the click's effects are still being processed. Some failures are recorded
 * without stopping the test and come back as false or null, so callers check the result before
 * going on. The small readers at either end fetch what a test compares: a file's text, an item by
 * its group, a cell's shown text.
 */
#include "gui/scenarios/ScenarioSteps.h"

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/DesignViewPoints.h"
#include "gui/GuiDriver.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/quote/model/ShellOpen.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace guitest
{

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, not an error, so callers notice it only through their own checks on the text.
std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hook holds this object's address, so the object must stay alive and in place while the hook
// is set. Each request appends its path: a test that waits for files to grow finds the newest at
// the back.
ShellOpens::ShellOpens()
{
    quoteui::SetShellOpenHook([this](const quoteui::ShellOpenRequest& request) {
        files.push_back(WideToUtf8(request.path));
        return true;
    });
}

// Without this, a later request would write into a destroyed object.
ShellOpens::~ShellOpens()
{
    quoteui::SetShellOpenHook(nullptr);
}

panelui::ProjectButtonPanel* ShownProjectPanel(MainFrame* frame)
{
    return dynamic_cast<panelui::ProjectButtonPanel*>(FindWindowIf(
        frame, [](wxWindow* w) { return dynamic_cast<panelui::ProjectButtonPanel*>(w) && w->IsShownOnScreen(); }));
}

// True means the walk stopped by itself: onPage returned false, Next was hidden or disabled, or 30
// pages went by. It does not prove that the last page was reached. False is kept for a Next that
// could not be clicked or did not change the page.
bool NextToTheLastPage(WizardDialog& dialog, const WizardPageSteps& onPage)
{
    for (int pages = 0; pages < 30; ++pages) {
        const int at = dialog.CurrentIndex();
        Step("wizard page " + std::to_string(at + 1));
        if (onPage && !onPage(dialog))
            break;
        if (!dialog.NextButton()->IsShown() || !dialog.NextButton()->IsEnabled())
            break;
        if (!Click(dialog.NextButton()))
            return false;
        // A page that refuses its values keeps its index, so the wait runs out and the wizard's
        // status line goes into the failure message.
        if (!Pump([&] { return dialog.CurrentIndex() != at; }, 5000)) {
            ADD_FAILURE() << "Next did not leave page " << at + 1 << ": "
                          << dialog.StatusLine()->GetLabel().utf8_string();
            return false;
        }
    }
    return true;
}

// When onPage stops the walk early, Finish is still clicked, on the page where it stopped. Only a
// failed Next cancels the wizard.
void NextToFinish(WizardDialog& dialog, const WizardPageSteps& onPage)
{
    if (!NextToTheLastPage(dialog, onPage)) {
        dialog.CancelWizard();
        return;
    }
    Step("the last wizard page");
    Click(dialog.FinishButton());
}

void CalculateFromPanel(MainFrame* frame, const wxString& caption, const std::function<void(WizardDialog&)>& wizard,
                        const std::function<void(results::ResultsDialog&)>& results)
{
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(frame);
    ASSERT_NE(panel, nullptr) << "no project button panel";
    // Stays empty when no wizard steps are given; the waits below then look at the results window
    // alone.
    SeenDialog answered;
    if (wizard)
        answered = WhenDialogShows<WizardDialog>(wizard);
    const SeenDialog shown = WhenDialogShows<results::ResultsDialog>([results](results::ResultsDialog& dialog) {
        PumpFor(300);
        Step("the results");
        results(dialog);
    });
    ASSERT_TRUE(ClickListItem(panel->List(), caption));
    // A wizard that ends without results, such as a cancelled one, also ends this long wait. The
    // next wait then fails after 10000 instead of 180000.
    Pump([&] { return shown->shown || (answered && answered->ended); }, 180000);
    ASSERT_TRUE(Pump([&] { return shown->shown; }, 10000)) << "no results window after the calculation";
    ASSERT_TRUE(Pump([&] { return shown->ended; }, 180000)) << "the results window stays open";
    if (answered) {
        EXPECT_TRUE(answered->ended);
    }
}

void QuoteFromPanel(MainFrame* frame, const QuoteTexts& texts, int design, bool again,
                    const std::function<void(quoteui::QuoteDialog&)>& steps)
{
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(frame);
    ASSERT_NE(panel, nullptr) << "no project button panel";
    // A design of 0 means that no question about the design is expected, and only then does again
    // count: with design 1 and again true, just the first question gets an answer.
    const SeenDialog which = design != 0 ? AnswerMessageBox(texts.whichDesign, design) : SeenDialog();
    // A quote made with its design just now is not offered to be made again: that question would
    // be a dialog nobody expects, which fails the test.
    const SeenDialog remade = design == 0 && again ? AnswerMessageBox(texts.again, wxID_YES) : SeenDialog();
    const SeenDialog quote = WhenDialogShows<quoteui::QuoteDialog>([steps](quoteui::QuoteDialog& dialog) {
        PumpFor(300);
        Step("the quote");
        steps(dialog);
    });
    ASSERT_TRUE(ClickListItem(panel->List(), texts.entry));
    ASSERT_TRUE(Pump([&] { return quote->ended; }, 60000)) << "no quote window";
    if (which) {
        EXPECT_TRUE(which->ended) << "no question which design to make";
        Step("the design made for the quote");
    }
    if (remade) {
        EXPECT_TRUE(remade->ended) << "no question whether to make the quote again";
    }
}

// For a merged cell the grid gives the columns it spans; for a cell covered by a merged one it
// gives zero or a negative offset to the owner.
int QuoteRowColumns(wxGrid* grid, int row)
{
    int rows = 1, cols = 1;
    grid->GetCellSize(row, quoteui::kColCode, &rows, &cols);
    return cols;
}

// Takes the first of four viewports where the point lies more than 12 pixels inside the edges and
// apart from the other connections. These are told from c by address, so c must be the design's
// own connection, not a copy. Returns (-1, -1) when no viewport serves.
wxPoint DropPointOf(SolarGlView* view, SolarDoc& sub, const Connection* c)
{
    for (int i = 0; i < 4; ++i) {
        const GlViewport& v = view->controller.viewports[i];
        const Vec3 w = ProjectToViewport(v, FramePosition(c->world));
        bool alone = w.x > v.x + 12 && w.x < v.x + v.width - 12 && w.y > v.y + 12 && w.y < v.y + v.height - 12;
        for (SolarObject* item : sub.items)
            if (item->object)
                for (Connection& other : item->object->connections)
                    if (&other != c) {
                        const Vec3 o = ProjectToViewport(v, FramePosition(other.world));
                        // A distance above 8 pixels on one axis is enough: 3 across and 9 down
                        // counts as apart, 8 and 8 does not.
                        alone = alone && (std::abs(o.x - w.x) > 8 || std::abs(o.y - w.y) > 8);
                    }
        if (alone)
            return WindowPoint(view, w);
    }
    return wxPoint(-1, -1);
}

// With no target the item goes near the middle of the first viewport. A point above 0 picks that
// fitting point, but only if the drop leaves a placement pending; otherwise it is ignored.
SolarObject* PlaceFromTree(MainFrame* frame, const std::vector<wxString>& path, SolarDoc& sub, const Connection* target,
                           const std::string& what, int point)
{
    // The tree on the screen: each design sub-project's panel has a tree of its own.
    const auto shown = [frame]<class T>(T*) {
        T* found = dynamic_cast<T*>(
            FindWindowIf(frame, [](wxWindow* w) { return dynamic_cast<T*>(w) != nullptr && w->IsShownOnScreen(); }));
        return found ? found : FindFirst<T>(frame);
    };
    CatalogTreePanel* tree = shown(static_cast<CatalogTreePanel*>(nullptr));
    DesignViewEditor* editor = DesignEditorOf(&sub);
    if (!tree || !editor) {
        ADD_FAILURE() << "no catalogue tree or design view";
        return nullptr;
    }
    SolarGlView* view = &editor->view;
    // Zooming changes where points fall in the window, so it must come before the drop point is
    // worked out.
    view->ZoomAllNow(true);
    view->Refresh(false);
    PumpFor(200);
    wxPoint at(-1, -1);
    if (target) {
        at = DropPointOf(view, sub, target);
    } else {
        const GlViewport& front = view->controller.viewports[0];
        // Viewports count y from the bottom, the window from the top. With a height of 600 and a
        // viewport at y 300, 300 high, the middle is 600 - (300 + 150) = 150.
        at = wxPoint(front.x + front.width / 2 + 40, view->controller.height - (front.y + front.height / 2));
    }
    if (at.x < 0) {
        ADD_FAILURE() << "no viewport shows the free point of " << what << " apart";
        return nullptr;
    }
    const size_t before = sub.items.size();
    if (!DragTreeItemTo(tree, path, view, at)) {
        ADD_FAILURE() << "the drag of " << what << " did not happen";
        return nullptr;
    }
    // The outcome is judged by the count below; exactly one new item is accepted, and it is taken
    // from the back of the list.
    Pump([&] { return sub.items.size() == before + 1; }, 5000);
    PumpFor(200);
    Step(what + " dropped");
    if (sub.items.size() != before + 1) {
        ADD_FAILURE() << "nothing dropped for " << what;
        return nullptr;
    }
    SolarObject* item = sub.items.back();
    if (editor->placement.pending) {
        PlacementPanel* list = shown(static_cast<PlacementPanel*>(nullptr));
        if (list && point > 0) {
            auto* rows = FindFirst<wxListCtrl>(list); // the item's fitting points
            // The separator is part of the match, so point 1 does not pick the row of point 11.
            const wxString start = wxString::Format("%d - ", point);
            wxString row;
            for (long i = 0; rows && i < rows->GetItemCount() && row.empty(); ++i)
                if (rows->GetItemText(i).StartsWith(start))
                    row = rows->GetItemText(i);
            if (row.empty() || !ClickListItem(rows, row)) {
                ADD_FAILURE() << "the placement list offers no point " << point << " for " << what;
                return nullptr;
            }
            PumpFor(300);
            Step(what + ": point " + std::to_string(point) + " chosen");
        }
        if (!list || !Click(FindById(list, wxID_OK)) || !Pump([&] { return !editor->placement.pending; }, 3000)) {
            ADD_FAILURE() << "the placement of " << what << " could not be kept";
            return nullptr;
        }
    }
    // Checked only once the placement is kept. The item is still returned, so the test fails but
    // its later steps can run.
    if (target && !target->joint)
        ADD_FAILURE() << what << " is not joined to the point it was dropped on";
    PumpFor(200);
    Step(what + " placed");
    return item;
}

SolarObject* ItemOfGroup(SolarDoc& sub, const std::wstring& group)
{
    for (SolarObject* item : sub.items)
        if (item && item->object && item->object->vars.Get(L"GROUP", L"") == group)
            return item;
    return nullptr;
}

// A missing cell gives a visible marker, so a comparison can tell it from a cell that is there but
// empty.
std::wstring ShownInCell(GridFormWindow* form, const std::wstring& id)
{
    const GridCell* cell = form->Form().FindCell(id);
    return cell ? form->Form().Table().Text(cell->top, cell->left) : std::wstring(L"(no cell)");
}

} // namespace guitest
