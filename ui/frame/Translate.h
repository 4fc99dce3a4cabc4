#pragma once
// Translation of windows and menus whose texts are language text ids ("845"): every window text
// and menu item text that starts with a number becomes that language text when the window opens.

#include <vector>

class wxMenu;
class wxMenuBar;
class wxWindow;

// The window's own text, its menu bar and all its children, depth first.
void TranslateWindow(wxWindow* window);
// Every item of the menu whose text starts with a number, and its sub-menus. Null does nothing.
void TranslateMenu(wxMenu* menu);
void TranslateMenuBar(wxMenuBar* bar);
// The buttons of the window and its children that show wxWidgets' own English caption for their
// id (OK, Cancel, Yes, No, Close, Back, Next, Finish, Delete, Help) take the language text of that
// caption instead, so that dialogs made with stock buttons speak the program's language.
void TranslateStockButtons(wxWindow* window);
// Installs, once, a hook that translates the stock buttons of every modal dialog as it opens.
void InstallStockButtonTranslation();
// Makes the toolkit speak the program's language (setting "language"): its catalog of that
// language for the labels it makes itself (the file dialog's buttons, stock captions).
void LoadToolkitTranslations();
// Disables every item of the menu (and its sub-menus) whose command id is listed.
void DisableMenuItems(wxMenu* menu, const std::vector<int>& ids);
