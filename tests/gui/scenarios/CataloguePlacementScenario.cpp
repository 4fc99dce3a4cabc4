// A new flue project from the shipped document model, built by dragging the catalogue tree's
// leaves onto the free connection points as a designer does, then taken through the calculation
// wizard's pages without changing anything.

#include "calcui/wizard/WizardDialog.h"
#include "core/Strings.h"
#include "document/objects/Connection.h"
#include "document/objects/Flessibile.h"
#include "document/objects/Object.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/panel/ProjectButtonPanel.h"
#include "view3d/SolarGlView.h"
#include "view3d/design/DesignPanes.h"
#include "view3d/edit/DesignViewEditor.h"
#include "view3d/model/GlViewport.h"
#include "view3d/placement/PlacementPanel.h"
#include "view3d/tree/CatalogTreePanel.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

using namespace guitest;

namespace
{

// The item of group (the first one placed).
SolarObject* itemOf(SolarDoc& sub, const std::wstring& group)
{
    for (SolarObject* item : sub.items)
        if (item->object && item->varsDbObj.Get(L"GROUP", L"") == group)
            return item;
    return nullptr;
}

// Point n (from 1) of the item when it is free; null otherwise.
Connection* freePoint(SolarObject* item, int n)
{
    if (!item || !item->object || n < 1 || n > static_cast<int>(item->object->connections.size()))
        return nullptr;
    Connection& c = item->object->connections[static_cast<size_t>(n - 1)];
    return c.joint ? nullptr : &c;
}

// What after holds that before did not: "+name=value" for an entry added (an empty one too),
// "name: old -> new" for a value changed, "-name" for an entry gone; one line each.
std::string changes(const Vars& before, const Vars& after)
{
    std::wstring text;
    for (size_t i = 0; i < after.names.size(); ++i) {
        const int at = before.IndexOf(after.names[i]);
        if (at < 0)
            text += L"+" + after.names[i] + L"=" + after.values[i] + L"\n";
        else if (before.values[static_cast<size_t>(at)] != after.values[i])
            text += after.names[i] + L": " + before.values[static_cast<size_t>(at)] + L" -> " + after.values[i] + L"\n";
    }
    for (const std::wstring& name : before.names)
        if (!after.Contains(name))
            text += L"-" + name + L"\n";
    return WideToUtf8(text);
}

} // namespace

class CataloguePlacement : public ShippedProgram
{
  protected:
    // New > Camini > "Impianto fumario" from the start dialog; the new project's flue sub-project.
    SolarDoc* NewFlueProject()
    {
        TovraDoc* doc = NewFromStartDialog("Camini", "Impianto fumario");
        if (!doc || doc->subProjects.empty())
            return nullptr;
        Step("the new flue project");
        return doc->subProjects.front().get();
    }

    // Clicks the project panel's tab that holds the catalogue tree (the tabs show pictures only; the
    // strip scrolls with its arrow when the tab is out of sight).
    bool ShowCatalogueTree() { return ShowPanelPageOf(FindFirst<CatalogTreePanel>(Frame())); }

    // Drags the catalogue tree's leaf path onto the design view at the free point target (the
    // middle of the front viewport when null). When the placement list offers a choice, the row of
    // the item's point numbered point is clicked (point 0: the row the list chose is kept) and the
    // placement kept with OK. Returns the item placed (null when the drop placed nothing).
    SolarObject* Place(const std::vector<wxString>& path, SolarDoc& sub, const Connection* target,
                       const std::string& what, int point = 0)
    {
        return PlaceFromTree(Frame(), path, sub, target, what, point);
    }
};

// The flue of a new project dragged together from the tree: the top chimney module's leaf (whose
// caption runs past the panel's edge) dropped on the connecting pipe's end and joined by its side
// inlet, the point a flue designer picks in the list. The catalogue's models give the figures: the
// inlet 0.5 m above the module's foot and 80.5 mm off its axis, pointing in (-X); the module 1 m
// tall; the base 0.5 m.
TEST_F(CataloguePlacement, TheTopChimneyModuleFromTheTreeStandsUprightOnThePipesEnd)
{
    SolarDoc* sub = NewFlueProject();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(ShowCatalogueTree());
    Step("the catalogue tree");
    SolarObject* boiler = Place({"Generatori di calore", "Caldaie"}, *sub, nullptr, "the boiler");
    ASSERT_NE(boiler, nullptr);
    // The placement list's buttons are drawn with the program's captions, not GTK's stock ones in
    // the desktop's language.
    PlacementPanel* list = FindFirst<PlacementPanel>(Frame());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(guitest::DrawnCaption(FindById(list, wxID_OK)), "OK");
    EXPECT_EQ(guitest::DrawnCaption(FindById(list, wxID_CANCEL)), "Annulla");
    SolarObject* pipe = Place({"Canali da fumo", "Canali da fumo"}, *sub, freePoint(boiler, 1), "the connecting pipe");
    ASSERT_NE(pipe, nullptr);
    Connection* pipeEnd = freePoint(pipe, 2);
    ASSERT_NE(pipeEnd, nullptr);
    const Vec3 endBefore = FramePosition(pipeEnd->world);
    SolarObject* chimney = Place({"Camini", "Moduli di camino terminali"}, *sub, pipeEnd, "the top chimney module", 3);
    ASSERT_NE(chimney, nullptr) << "the top chimney module's leaf placed nothing";
    ASSERT_EQ(chimney->object->vars.Get(L"SOLAR_TYPE", L""), L"PYRX_CHIM_SEGM_TER");
    SolarObject* base = Place({"Basi", "Basi di camino"}, *sub, freePoint(chimney, 1), "the base");
    ASSERT_NE(base, nullptr);
    SolarObject* terminal = Place({"Terminali", "Terminali di camino"}, *sub, freePoint(chimney, 2), "the terminal");
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(sub->items.size(), 7u);

    // The module hangs on the pipe by its inlet and stands upright; the pipe's end stayed where it
    // was, and the pipe, leaving the boiler's outlet upwards, bends into the inlet (-X).
    Object& module = *chimney->object;
    EXPECT_EQ(module.connections[2].GetPartner(), pipeEnd);
    EXPECT_NEAR(module.world.m[1][1], 1.0, 1e-6) << "the chimney is not upright";
    const Vec3 end = FramePosition(pipeEnd->world);
    EXPECT_LT(Length(end - endBefore), 1e-4);
    EXPECT_LT(Length(FramePosition(module.world) - (end - Vec3(0.0805, 0.5, 0))), 1e-3);
    auto* tube = dynamic_cast<Flessibile*>(pipe->object);
    ASSERT_NE(tube, nullptr);
    const Vec3 p0 = TransformPoint(tube->world, tube->points.front());
    const Vec3 p1 = TransformPoint(tube->world, tube->points[1]);
    const Vec3 last = TransformPoint(tube->world, tube->points[tube->points.size() - 2]);
    EXPECT_GT(p1.y - p0.y, 0.1);
    EXPECT_NEAR(p1.x, p0.x, 1e-4);
    EXPECT_GT(last.x - end.x, 0.1) << "the pipe does not enter the inlet from the side";
    EXPECT_EQ(base->object->connections[0].GetPartner(), &module.connections[0]);
    EXPECT_EQ(terminal->object->connections[0].GetPartner(), &module.connections[1]);
    EXPECT_NEAR(FramePosition(terminal->object->world).y, FramePosition(module.world).y + 1.0, 1e-3);
    Step("the flue placed");
}

// The calculation wizard gone through with Next on every page, nothing changed, then cancelled:
// the building and the fuel of the new project hold exactly what they held (no empty entry added),
// besides the catalogue query each page narrows by its filters when it is set up (QUERY_NAME).
TEST_F(CataloguePlacement, GoingThroughTheWizardUnchangedAddsNothingToTheBuilding)
{
    SolarDoc* sub = NewFlueProject();
    ASSERT_NE(sub, nullptr);
    SolarObject* building = itemOf(*sub, L"PYRX_BUILDING");
    SolarObject* fuel = itemOf(*sub, L"PYRX_FUEL");
    ASSERT_TRUE(building && fuel);
    Vars buildingBefore = building->varsDbObj, fuelBefore = fuel->varsDbObj;
    panelui::ProjectButtonPanel* panel = ShownProjectPanel(Frame());
    ASSERT_NE(panel, nullptr);
    int pages = 0; // the pages shown
    bool sawBuilding = false;
    const SeenDialog wizard = WhenDialogShows<WizardDialog>([&](WizardDialog& dialog) {
        NextToTheLastPage(dialog, [&](WizardDialog& shown) {
            WizardPage* page = shown.CurrentPage();
            sawBuilding = sawBuilding || (page && page->object == building);
            ++pages;
            return true;
        });
        Click(FindById(&dialog, wxID_CANCEL));
    });
    ASSERT_TRUE(ClickListItem(panel->List(), "Calcolo"));
    ASSERT_TRUE(Pump([&] { return wizard->ended; }, 60000)) << "the wizard stays open";
    EXPECT_TRUE(sawBuilding) << "the wizard showed no building page";
    EXPECT_GE(pages, 2);
    for (auto [before, item] : {std::pair{&buildingBefore, building}, {&fuelBefore, fuel}}) {
        if (!before->Contains(L"QUERY_NAME") && item->varsDbObj.Contains(L"QUERY_NAME"))
            before->Set(L"QUERY_NAME", item->varsDbObj.Get(L"QUERY_NAME", L""));
        EXPECT_EQ(changes(*before, item->varsDbObj), "") << WideToUtf8(item->varsDbObj.Get(L"NAME", L""));
    }
}
