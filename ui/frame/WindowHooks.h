#pragma once
// Where the other window folders plug their windows into the document window. Each is set once
// at start-up, before the first document opens; a slot left empty keeps its pane empty (the
// commands that need it are disabled by their rules), so wiring a window is one call:
//
//     SetDesignViewFactory([](wxWindow* parent, SolarDoc& sub) { return new SolarGlView(parent, sub); });
//     SetProjectPanelFactory(PanelTab::ButtonPanel, [](wxWindow* p, SolarDoc& s) { return new MenuButtonPanel(p, s);
//     });
//
// A factory makes a child window of parent for one sub-project and returns it (null when it
// cannot; the pane then stays empty). The window lives until its sub-project's tab closes.

#include "ui/frame/model/WindowRules.h"

#include <functional>
#include <string>

class SolarDoc;
class wxImage;
class wxWindow;

using SubProjectWindowFactory = std::function<wxWindow*(wxWindow* parent, SolarDoc& sub)>;

// The right pane of every sub-project tab: the design view.
void SetDesignViewFactory(SubProjectWindowFactory factory);
const SubProjectWindowFactory& DesignViewFactory();

// The picture of a design view (a window the design view factory made) as it shows the design now,
// for the preview picture written beside a saved document; an invalid image when there is none.
// Set with the design view factory; unset, no preview is written.
using DesignPictureFn = std::function<wxImage(wxWindow* designView)>;
DesignPictureFn& DesignPictureHook();

// The tabs of the project panel (the button panel, the object tree, the element tree) and the
// placement list (kept out of the tabs; ProjectPanel::ShowObjectList swaps it into the tree tab).
// The project tree tab is the panel's own.
enum class PanelSlot { ButtonPanel, ObjectTree, ElementTree, PlacementList };
void SetProjectPanelFactory(PanelSlot slot, SubProjectWindowFactory factory);
const SubProjectWindowFactory& ProjectPanelFactory(PanelSlot slot);

