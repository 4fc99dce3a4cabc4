// A flue pipe dragged from the catalogue tree and let go a few pixels beside a boiler's outlet, as
// a hand does, is joined to that outlet; one let go where no connection point is near lies
// unconnected, which the status bar says where it is dropped, and the calculation of the design
// then names the pipe that is not joined at both ends instead of the calculation library's own
// refusal.

#include "calcui/wizard/WizardDialog.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/DesignViewPoints.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/SolarGlView.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"
#include "view3d/tree/model/CatalogTree.h"

#include <wx/button.h>
#include <wx/statusbr.h>

#include <cmath>

using namespace guitest;

namespace
{

// The first free connection point of the item (null when every one is joined).
Connection* freePointOf(SolarObject* item)
{
    if (!item || !item->object)
        return nullptr;
    for (Connection& c : item->object->connections)
        if (!c.joint)
            return &c;
    return nullptr;
}

// The pixel distance, in the front viewport, from the window point at to the nearest connection
// point of the design.
double pixelsToNearestPoint(SolarGlView* view, SolarDoc& sub, const wxPoint& at)
{
    double nearest = 1e9;
    for (SolarObject* item : sub.items)
        if (item && item->object)
            for (Connection& c : item->object->connections) {
                const wxPoint p = WindowPointOf(view, 0, FramePosition(c.world));
                nearest = std::min(nearest, std::hypot(double(p.x - at.x), double(p.y - at.y)));
            }
    return nearest;
}

} // namespace

class DroppedPipe : public ShippedProgram
{
  protected:
    // Drags the tree's leaf path onto the design view at the window point at and keeps the
    // placement the list offers with OK; the item made (null when nothing was dropped).
    SolarObject* DropAt(SolarDoc& sub, const std::vector<wxString>& path, const wxPoint& at, const std::string& what)
    {
        CatalogTreePanel* tree = FindFirst<CatalogTreePanel>(Frame());
        DesignViewEditor* editor = DesignEditorOf(&sub);
        if (!tree || !editor) {
            ADD_FAILURE() << "no catalogue tree or design view";
            return nullptr;
        }
        const size_t before = sub.items.size();
        if (!DragTreeItemTo(tree, path, &editor->view, at)) {
            ADD_FAILURE() << "the drag of " << what << " did not happen";
            return nullptr;
        }
        Pump([&] { return sub.items.size() == before + 1; }, 5000);
        PumpFor(200);
        if (sub.items.size() != before + 1) {
            ADD_FAILURE() << "nothing dropped for " << what;
            return nullptr;
        }
        Step(what + " dropped");
        SolarObject* item = sub.items.back();
        if (editor->placement.pending) {
            PlacementPanel* list = FindFirst<PlacementPanel>(Frame());
            if (!list || !Click(FindById(list, wxID_OK)) || !Pump([&] { return !editor->placement.pending; }, 3000)) {
                ADD_FAILURE() << "the placement of " << what << " could not be kept";
                return nullptr;
            }
            PumpFor(200);
        }
        return item;
    }

    std::wstring StatusLine() const { return Frame()->GetStatusBar()->GetStatusText(0).ToStdWstring(); }
};

TEST_F(DroppedPipe, OneBesideTheOutletIsJoinedAndOneFarIsSaidUnconnectedThenNamedByTheCalculation)
{
    TovraDoc* doc = OpenFromStartDialog("FlueSystemFull.tovra");
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    ASSERT_TRUE(ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame())));
    Step("the catalogue tree");
    SolarGlView* view = &DesignEditorOf(&sub)->view;
    view->ZoomAllNow(true);
    view->Refresh(false);
    PumpFor(300);

    // A second boiler, in the upper left of the front viewport, where the design has no point.
    const GlViewport& front = view->controller.viewports[0];
    const wxPoint empty(front.x + front.width / 5, view->controller.height - (front.y + front.height * 4 / 5));
    ASSERT_GT(pixelsToNearestPoint(view, sub, empty), 3.0 * kDropSnapPixels);
    SolarObject* boiler = DropAt(sub, {"Generatori di calore", "Caldaie"}, empty, "the second boiler");
    ASSERT_NE(boiler, nullptr);
    Connection* outlet = freePointOf(boiler);
    ASSERT_NE(outlet, nullptr);
    view->ZoomAllNow(true);
    view->Refresh(false);
    PumpFor(300);
    Step("the second boiler placed");

    // The pipe let go 7 pixels right of the outlet (and 2 below): it is joined to the outlet.
    wxPoint beside = DropPointOf(view, sub, outlet);
    ASSERT_GE(beside.x, 0) << "no viewport shows the outlet apart";
    beside += wxPoint(7, 2);
    SolarObject* joined = DropAt(sub, {"Canali da fumo", "Canali da fumo"}, beside, "a pipe beside the outlet");
    ASSERT_NE(joined, nullptr);
    ASSERT_NE(outlet->GetPartner(), nullptr) << "the pipe let go beside the outlet is not joined to it";
    EXPECT_EQ(outlet->GetPartner()->owner, joined->object);
    Step("the pipe joined to the outlet");

    // Another pipe let go where no point is within the snap distance: it lies unconnected, and the
    // status bar says so, naming it (text 32321 as the workbook words it).
    view->ZoomAllNow(true);
    view->Refresh(false);
    PumpFor(300);
    const wxPoint far(front.x + front.width * 4 / 5, view->controller.height - (front.y + front.height / 5));
    ASSERT_GT(pixelsToNearestPoint(view, sub, far), 3.0 * kDropSnapPixels);
    SolarObject* loose = DropAt(sub, {"Canali da fumo", "Canali da fumo"}, far, "a pipe far from any point");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(freePointOf(loose), &loose->object->connections[0]);
    EXPECT_EQ(loose->object->CountJoinedConnections(), 0);
    EXPECT_EQ(StatusLine(), ItemStatusText(*loose) +
                                L" posato senza collegamento: nessun attacco entro 12 pixel dal punto di rilascio; "
                                L"per collegarlo, spostarlo su un attacco");
    Step("the loose pipe said in the status bar");

    // The calculation names the first pipe not joined at both ends (the one on the second
    // boiler, whose other end is free), in the program's language.
    auto* panel = FindFirst<panelui::ProjectButtonPanel>(Frame());
    ASSERT_TRUE(ShowPanelPageOf(panel, 8, true));
    Step("the project panel");
    const std::wstring name = joined->object->vars.Get(L"NAME", L"");
    ASSERT_FALSE(name.empty());
    const std::string said = WideToUtf8(L"Il calcolo non può partire: il tubo di collegamento «" + name + L"» (elemento " +
                                        std::to_wstring(joined->id) +
                                        L") non è collegato da entrambe le parti: va posato sull'uscita del "
                                        L"generatore e collegato al camino o al collettore.");
    const SeenDialog pages = WhenDialogShows<WizardDialog>([](WizardDialog& dialog) { NextToFinish(dialog); });
    const SeenDialog message = WhenMessageBoxShows("tubo di collegamento", wxID_OK,
                                                   [&](const wxRect&) { Step("the calculation names the pipe"); });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return message->ended; }, 120000)) << "no message";
    EXPECT_NE(message->message.utf8_string().find(said), std::string::npos) << message->message.utf8_string();
    EXPECT_EQ(message->message.utf8_string().find("SetSolutore"), std::string::npos);
}
