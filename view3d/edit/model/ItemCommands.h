#pragma once
// The context menu of the design view, window-free: which popup opens, which entries are greyed
// for the selected item, and the item commands (turn, delete, copy and paste of catalogue values,
// length or height, longest and shortest, pipe points, hidden flag, the joint of a connection,
// the export of the item's data). The window layer builds and tracks the menu and asks here.

#include <set>
#include <string>
#include <vector>

class Connection;
class Flessibile;
class SolarDoc;
class SolarObject;

// Command ids of the menu.
namespace item_cmd
{
constexpr int Turn90 = 32843;
constexpr int Turn180 = 32842;
constexpr int Turn270 = 32911;
constexpr int ZoomTo = 32989;
constexpr int Delete = 33040;
constexpr int Copy = 33065;
constexpr int Paste = 33066;
constexpr int SetLength = 33041;
constexpr int Longest = 32841;
constexpr int Shortest = 32847;
constexpr int AddPoints = 32991;
constexpr int RemovePoints = 32992;
constexpr int ExportData = 32962;
constexpr int ToggleHidden = 32845;
constexpr int DeleteUnchecked = 32838;
constexpr int DeleteJoint = 33016;
} // namespace item_cmd

// The window ids of the menu's commands: the toolkit takes item ids up to 0x7FFF only, so each
// command id above has a window id of its own in [kFirstItemMenuWindowId, ...), distinct from the
// main frame's. ItemMenuWindowId gives 0 for an id that is no command of the menu; ItemMenuCommand
// gives 0 for a window id that is none of them.
constexpr int kFirstItemMenuWindowId = 30000;
int ItemMenuWindowId(int command);
int ItemMenuCommand(int windowId);

// One menu entry: a command id with its text id, a separator (id 0) or a sub-menu (id -1 with
// the text id of its caption; its entries follow up to the matching end, id -2).
struct MenuEntry {
    int id;
    int textId;
};

// Popup to open: 0 the 3-D item menu, 3 the 2-D item menu, 2 the connection menu, -1 none (a
// placement is being chosen, or nothing is selected).
int ContextMenuPopup(const SolarDoc& sub);
// The entries of popup 0, 2 or 3 in order (empty for any other).
std::vector<MenuEntry> ContextMenuEntries(int popup);
// Commands greyed for item r (entries stay visible); copySource is the item remembered by Copy.
std::set<int> DisabledCommands(SolarObject* r, const SolarObject* copySource);
// The item command a key runs in the design view: the Delete key (edit_key::Delete) deletes the
// selected item as the menu's Delete does, while nothing else is going on (no placement chosen in
// the placement list, no drag, no dimension line being placed) and an item is selected; 0 for
// any other key or state.
int KeyItemCommand(const SolarDoc& sub, int key);

// Turns r about its root connection point by degrees, without stepping; then the scene is
// brought up to date and the view refreshed.
bool TurnItem(SolarDoc& sub, SolarObject* r, float degrees);
// Deletes r: with the check of joined points, except dimension lines and accessories (deleted
// without); checked false never checks. The scene is updated.
bool DeleteItem(SolarDoc& sub, SolarObject* r, bool checked);
// Paste: when source differs from r and has the same catalogue query, r's catalogue values take
// every value of source, r's "objectID" is r's own id and its design object is marked defined.
bool PasteValues(SolarObject* r, const SolarObject* source);

// The length or height prompt of r: the range label (text 577 with whole millimetres), the
// caption and the initial text. False when r has no prompt (no design object; a non-accessory
// without a valid range or elongation).
struct LengthPrompt {
    bool accessory = false;
    double hmin = 0, hmax = 0; // metres
    std::wstring label, caption, initial;
};
bool MakeLengthPrompt(SolarObject* r, LengthPrompt& out);
// Millimetres typed into the prompt, read as the program's language writes numbers ("1250,5" and
// "1.250,5" in Italian, "1250.5" with the windows' own point; core/TypedFields.h), whatever the
// process locale; blanks around it allowed. False for anything else (nothing is changed then),
// with refusal (when given) the sentence naming the prompt's field and quoting the text.
bool ParseMillimetres(const std::wstring& text, double& millimetres, std::wstring* refusal = nullptr);
enum class LengthResult { Unchanged, Applied, OutOfRange, NotANumber };
// Applies the typed text: a non-accessory takes the elongation v / hmin when hmin <= v <= hmax
// (v the typed millimetres in metres), an accessory the height v (not negative). A text that is no
// number is NotANumber, with refusal (when given) saying so.
LengthResult ApplyLength(SolarDoc& sub, SolarObject* r, const std::wstring& text, std::wstring* refusal = nullptr);
// Longest (elongation H_MAX / H_MIN when 0 < H_MIN < H_MAX) and shortest (elongation 1).
bool SetLongest(SolarDoc& sub, SolarObject* r);
bool SetShortest(SolarDoc& sub, SolarObject* r);

// Splits every segment of the pipe in two (n points become 2n - 1); pipes of fewer than two
// points are left alone.
bool AddPipePoints(SolarDoc& sub, Flessibile& pipe);
// On a pipe of at least 6 points removes every second point, keeping both end points (undoes an
// addition). Smaller pipes are left alone.
bool RemovePipePoints(SolarDoc& sub, Flessibile& pipe);
// Hidden flag of r's design object toggled; the selection emptied.
bool ToggleHidden(SolarDoc& sub, SolarObject* r);
// Deletes the joint of connection c (both points lose it).
bool DeleteConnectionJoint(SolarDoc& sub, Connection* c);

// The text of the item's data export ("Esportazione dati Oggetto" ...), lines ended by "\n".
std::wstring ItemDataText(SolarObject* r);
// Writes the export text to folder + "ExportProp.txt" (folder: the project's folder, ending in a
// separator). False when r has no design object or the file cannot be written.
bool ExportItemData(SolarObject* r, const std::wstring& folder, std::wstring* writtenPath = nullptr);
