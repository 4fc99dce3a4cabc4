#pragma once
// The design pane of every sub-project tab (the design view and its editor) and the project
// panel's catalogue tree and placement list, which act on that editor. InstallDesignPanes fills the
// document window's slots (ui/frame/WindowHooks.h) with them.

#include "ui/drawtools/model/DrawingTools.h"
#include "ui/frame/FormPage.h"

class DesignViewEditor;
class SolarDoc;

// Sets the design view factory, the design picture hook and the factories of the object tree,
// the element tree and the placement list. askPage shows the properties of an item edited in the
// design view. Call once before the first document opens.
void InstallDesignPanes(AskFormPage askPage);

// The editor of a sub-project's design view (null while it has none).
DesignViewEditor* DesignEditorOf(const SolarDoc* sub);

// The model check shown in sub's design view: the view is switched to its single 3-D viewport
// now, and every item the check makes is fitted, selected and drawn. Without a design view the
// check runs unseen.
ModelCheckHooks ModelCheckInDesignView(SolarDoc& sub);
