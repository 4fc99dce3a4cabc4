#pragma once
// The main frame's commands as data: the menu and the four default toolbars that place the command
// records (CommandRecords.h), which commands go to the current sub-project, and the rules that
// enable and check them. Nothing here needs a window: the frame reads these tables and asks the
// rules at idle time.

#include "ui/frame/model/CommandRecords.h"

#include <string>
#include <vector>

class TovraSubDoc;
class Vars;

// One entry of a menu: an item (id and caption), a separator, or a pop-up with its entries.
// Captions are language text ids written as digits ("859"); the frame translates them when the
// menu is made (TranslateMenu). The literal titles stay as they are.
struct MenuEntry {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    int id = 0;
    std::wstring caption;
    std::vector<MenuEntry> children;
    // The record of an item.
    const FrameCommand* command = nullptr;
};

// The frame's menu: "&File", "&Visualizza", "&Strumenti", "&Archivi", "?" (archive sub-menu at
// index 3; its manufacturers' entries are appended at run time).
const std::vector<MenuEntry>& MainMenuLayout();

// One default toolbar: id, title as shown, buttons (0 = separator).
struct ToolbarLayout {
    int id = 0;
    const wchar_t* title = L"";
    std::vector<int> buttons;
};
// "File", "Selection", "Views", "Camera", in that order.
const std::vector<ToolbarLayout>& DefaultToolbars();
// The 34 buttons of the toolbar strip, in strip order (the order of the pictures).
const std::vector<int>& ToolbarStrip();
// Buttons that show their caption beside the picture.
bool IsTextButton(int id);
// The language text id of a command's caption (menu caption, or the toolbar tip of buttons that
// have no menu item); 0 when the command has none.
int CommandTextId(int id);

// --- routing to the current sub-project ---
bool IsForwardedCommand(int id);
// Calls the sub-project operation of a forwarded command; false (nothing done) without a
// sub-project or for a command that is not forwarded.
bool ForwardCommand(int id, TovraSubDoc* sub);

// --- update rules ---
// The 2-D and 3-D design flags of a sub-project (view and name compared without regard to case).
void SubProjectDesignFlags(const std::wstring& viewKind, const std::wstring& name, bool& is2D, bool& is3DDesign);

// The enable and check state of a command by its record's rule; a command without a rule keeps the
// default (enabled). The display switches read (and so store) their settings in config.
CommandUpdate UpdateCommand(int id, const FrameState& state, Vars& config);
// The commands whose records have an enable rule (the frame registers an update handler for each).
const std::vector<int>& UpdateListCommands();

// --- own commands with no window ---
// The display switches (the records with a setting: 32981, 32983, 32987, 32988): toggles the
// record's setting in config and refreshes (or, for the collisions, applies the setting to) the
// current sub-project. The first three do nothing without a document. True when the command was
// one of them.
bool ToggleDisplaySwitch(int id, bool hasDocument, TovraSubDoc* sub, Vars& config);

// The model file of an add-sub-project command: AppFolder + "Data/SubPrjModels/" + type key + "/2d.tovra"
// (33024), "/3d.tovra" (33025), "/Conf_Elements_2d.tovra" (33031); "" for another id.
std::wstring SubProjectModelPath(const std::wstring& appFolder, const std::wstring& typeKey, int id);

// The manual: AppFolder + "Manual_" + type key + ".pdf" when a sub-project is current and that file
// exists, else AppFolder + "Manual.pdf" when it exists; found false with firstPath (for message 177)
// otherwise.
struct ManualChoice {
    bool found = false;
    std::wstring path;
    std::wstring firstPath;
};
template <typename ExistsFn>
ManualChoice ChooseManual(const std::wstring& appFolder, const std::wstring* typeKey, ExistsFn exists)
{
    ManualChoice choice;
    choice.firstPath = appFolder + L"Manual" + (typeKey ? L"_" + *typeKey : std::wstring()) + L".pdf";
    if (exists(choice.firstPath)) {
        choice.found = true;
        choice.path = choice.firstPath;
    } else if (exists(appFolder + L"Manual.pdf")) {
        choice.found = true;
        choice.path = appFolder + L"Manual.pdf";
    }
    return choice;
}

// --- grid snap ---
// The seven texts of the grid-snap choice, in order.
const std::vector<std::wstring>& GridSnapTexts();
// The leading number of a grid-snap text (metres); 0 when there is none.
double GridSnapValue(const std::wstring& text);
// The entry to show when the choice is made: the entry whose number equals the stored setting's,
// "0.5  m" when nothing is stored, -1 when the stored text is none of the seven (the frame then
// shows the stored text itself). So the user's choice is never rewritten at start.
int GridSnapInitialSelection(const std::wstring& stored);
// The idle rule: true when text holds a number other than the stored one (the frame then stores
// the text and refreshes the sub-project).
bool GridSnapNeedsStore(const std::wstring& comboText, Vars& config);
