#pragma once
// The catalogue object tree without windows: the rows of a tree table checked and put in
// insertion order, the query a dragged row hands to the design view, and the drag itself from its
// start in the tree to the drop in the design view (which makes the item and hands it to the
// placement list).

#include "core/maths/Geometry.h"

#include <functional>
#include <string>
#include <vector>

class DesignInteraction;
class EditCamera;
class EditPicker;
class PlacementList;
class SolarDoc;
class SolarObject;

struct CatalogTreeRow {
    int id = 0;      // 0 for the root "HOME"
    int parent = -1; // id of the parent row (0 the root), -1 for the root itself
    std::wstring name;
    std::wstring icon;
    std::wstring caption; // the text shown (CatalogTreeCaptions); the name until then
    bool shown = true;    // false for a group of another kind of sub-project and all below it
};

// "solar_tree" for kind 1 (catalogue tree with root), "element_tree" for kind 0.
std::wstring CatalogTreeTable(int kind);

// The root "HOME" (icon "home.bmp") followed by every row of table in id order. True with only the
// root when the table does not exist. False (the tree cannot be made) when the query fails, an id
// is not its row number + 1, or a parent is -1 or not an earlier row.
bool ReadCatalogTree(const std::wstring& table, std::vector<CatalogTreeRow>& rows);

// The captions of the rows read by ReadCatalogTree, in the current language (LanguageCode), and
// the rows a sub-project of type typeKey offers. The catalogue's items carry them: a first-level
// row of "solar_tree" (a GROUP) takes the first non-empty GROUP_CAPTION of the group's items, a
// leaf (a SOLAR_TYPE) the first TYPE_CAPTION of the items its query selects; in "element_tree"
// a wall takes WALL_CAPTION, a typology TYPOLOGY_CAPTION. Each is read in its language form first
// (name + "." + language code, as NAME.ENG), then plain; a row without one shows its name, and a
// "#<id>" caption is a language text. A group whose GROUP_MODULES lists type keys (separated by
// ';') that do not include typeKey is not shown, nor anything below it, and so is a leaf whose
// items' first TYPE_MODULES does not include it; an empty list, or a tree without groups of its own
// (element_tree), shows everything. Groups shown under one caption are shown as one, the first:
// the rows of the others move under it.
void CatalogTreeCaptions(const std::wstring& table, const std::wstring& typeKey, std::vector<CatalogTreeRow>& rows);

// The catalogue query of row id of table; false for the root or when it cannot be read.
bool ReadTreeQuery(const std::wstring& table, int id, std::wstring& query);

// What a designer calls row id of table (whose catalogue query is query): its items' kind caption
// in the program's language, as the tree shows it, else the row's name.
std::wstring DraggedCaption(const std::wstring& table, int id, const std::wstring& query);

// How far beside a connection point, in window pixels, a dropped item is still joined to it.
inline constexpr int kDropSnapPixels = 12;

// One drag of a catalogue row into the design view.
class CatalogDrag
{
  public:
    CatalogDrag(SolarDoc& sub, DesignInteraction& view, PlacementList& list);

    std::wstring draggedQuery;
    // Status-bar text and the reason a drop was refused (may be empty).
    std::function<void(const std::wstring&)> onStatus;
    std::function<void(const std::wstring&)> onRefused;
    // What making the dropped item could not load, one line each ("Model not loaded: ..."), said
    // to the user once at the drop.
    std::function<void(const std::wstring&)> onLoadErrors;

    // The start of a drag of row id: the query read, the selection emptied, the sub-project in its
    // dragging state and the view in its drop mode (the previous mode remembered, the mouse
    // captured). False (nothing starts) for the root or an unreadable row.
    bool Begin(const std::wstring& table, int id, EditCamera& camera);
    // The drop at window point (x, y): the view back in its earlier mode, the item made from the
    // dragged query and attached to the connection point nearest the point within kDropSnapPixels
    // (the side posed earlier of a joined pair) or put on the grid there, and handed to the
    // placement list; a pipe put on the grid is said to be unconnected (onStatus). The item placed
    // holds its catalogue item's values under their design keys (ItemCatalogue.h), a collector its
    // placed orientation, a building the project's place. Returns the item placed (null when
    // nothing was made or the placement was refused).
    SolarObject* Drop(int x, int y, EditPicker& picker, EditCamera& camera);

  private:
    SolarDoc& m_sub;
    DesignInteraction& m_view;
    PlacementList& m_list;
};
