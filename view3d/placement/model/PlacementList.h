#pragma once
// PlacementList: what the placement panel decides, without windows. After a catalogue item has
// been dropped (or a placed item moved onto a connection point) it lists which points of the item
// fit the target point (same tipology and diameter, other sex), the catalogue candidates of the
// family in the design sub-projects, and for accessories and dimension lines the two sides of the
// target's joint. Choosing a row joins the item at once; OK keeps it, Cancel takes it back.
//
// An item joined to a flexible pipe's end keeps its own pose (a chimney stays upright): the item is
// moved so that its point lies on the end, and the pipe's end bends into the point.
//
// An item that was placed before (moved onto a point) is never deleted by Cancel or by a target
// with no fitting point: it is only unjoined from what the list joined. A cancelled insertion
// joins the two former neighbours again with their former joint matrices.

#include "core/maths/Geometry.h"
#include "ui/frame/model/WindowContext.h"

#include <functional>
#include <string>
#include <vector>

class Connection;
class SolarDoc;
class SolarObject;

// The name of the accessory's elevation field, as its refusals and its tip say it.
std::wstring ElevationLabel();

class PlacementList
{
  public:
    struct ConnectionRow {
        int n = 0; // connection number from 1
        std::wstring text;
    };
    struct CandidateRow {
        int objid = 0;
        std::wstring text;
    };
    struct SideRow {
        std::wstring text;
        Connection* connection = nullptr;
    };

    explicit PlacementList(SolarDoc& sub);
    ~PlacementList();

    SolarObject* newObject = nullptr;
    Vec3 dropPoint;
    bool pending = false;
    bool placedBefore = false; // the item existed before this placement (moved, not dropped)
    Connection* target = nullptr;
    Connection* accessoryCopy = nullptr;
    Connection* targetCopy = nullptr;
    Connection* partner = nullptr;
    int partnerIndex = -1;
    int elevation = 0; // millimetres (accessories)

    std::vector<ConnectionRow> connections;
    std::vector<CandidateRow> candidates;
    std::vector<SideRow> sides;
    int selectedConnection = -1;
    int selectedCandidate = -1;
    int selectedSide = -1;
    // Why the last placement was refused (no fitting point, an accessory away from a point);
    // empty otherwise. While refusalShown, the list shows the reason in place of its rows until
    // OK or Cancel (or the next placement) takes it away.
    std::wstring refusal;
    bool refusalShown = false;

    // Window hooks (may be empty): show the list instead of the tree (true) or the tree again.
    std::function<void(bool)> showList;
    // Fits the design view to the placed item.
    std::function<void(SolarObject*)> fitView;

    // Starts a placement of a newly dropped item on target (or at point when target is null).
    void SetDropped(SolarObject* item, Connection* on, const Vec3& point);
    // Starts a placement of an item already placed and moved onto the point on.
    void SetMoved(SolarObject* item, Connection* on);
    // Fills the lists (see the class comment); false when the item cannot be placed at all (an
    // accessory or dimension line away from a point); the caller then deletes a dropped item. An
    // item without any connection point dropped away from a point is placed there at once.
    bool FillLists();
    // Choices of the user (each applies the placement at once).
    void SelectConnectionRow(int row);
    void SelectCandidateRow(int row);
    void SelectSideRow(int row);
    // The accessory's elevation typed into the panel's field, key by key: whole millimetres read as
    // the program's language writes numbers (core/TypedFields.h). A text that is no whole number
    // keeps the elevation it had and puts in elevationRefusal the sentence naming the field
    // (ElevationLabel) and quoting the text; an empty or blank field (nothing typed yet) keeps it
    // too, without a word. True when the text was read (elevationRefusal is then empty).
    bool SetElevation(const std::wstring& text);
    std::wstring elevationRefusal;
    // Joins or places the new item for its connection index a (-1: only undo the previous choice).
    void ApplyPlacement(int a);
    // Keeps the placement / takes it back; both do nothing unless a placement is pending (or a
    // refusal is shown, which they take away).
    void Ok();
    void Cancel();

    // The catalogue the lists are read from (the window layer's, taken when the list is made).
    RunContext context = WindowContext();

  private:
    void showRefusal(const std::wstring& why);
    bool dismissRefusal();
    void removeAccessoryCopy();
    void removeTargetCopy();
    void unjoinNew();
    void restoreFormerJoint();
    void finish();
    void refresh();

    SolarDoc& m_sub;
    // The joint the target had before an insertion (first side, second side, matrices).
    Connection* m_formerFirst = nullptr;
    Connection* m_formerSecond = nullptr;
    Matrice m_formerMatrix1, m_formerMatrix2;
};
