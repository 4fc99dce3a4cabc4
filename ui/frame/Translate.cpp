#include "ui/frame/Translate.h"

#include "core/Globals.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/Back.h"
#include "core/texts/Cancel.h"
#include "core/texts/Close.h"
#include "core/texts/Delete.h"
#include "core/texts/Finish.h"
#include "core/texts/Next.h"
#include "core/texts/No.h"
#include "core/texts/OK.h"
#include "core/texts/Yes.h"
#include "ui/frame/model/WindowRules.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stockitem.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/window.h>

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

void TranslateWindow(wxWindow* window)
{
    if (!window)
        return;
    std::wstring text;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window)) {
        if (TranslatedWindowText(top->GetTitle().ToStdWstring(), text))
            top->SetTitle(text);
    } else if (TranslatedWindowText(window->GetLabel().ToStdWstring(), text)) {
        window->SetLabel(text);
    }
    if (auto* frame = dynamic_cast<wxFrame*>(window))
        if (wxMenuBar* bar = frame->GetMenuBar()) {
            TranslateMenuBar(bar);
            bar->Refresh();
        }
    for (wxWindow* child : window->GetChildren())
        TranslateWindow(child);
}

namespace
{

// The language texts of wxWidgets' stock captions.
struct StockCaption {
    int id;
    const char* caption; // wxWidgets' own English caption, mnemonic included
    int textId;
};
const StockCaption kStockCaptions[] = {
    {wxID_OK, "&OK", txt::OK},
    {wxID_OK, "OK", txt::OK},
    {wxID_CANCEL, "&Cancel", txt::Cancel},
    {wxID_CANCEL, "Cancel", txt::Cancel},
    {wxID_YES, "&Yes", txt::Yes},
    {wxID_NO, "&No", txt::No},
    {wxID_CLOSE, "&Close", txt::Close},
    {wxID_BACKWARD, "< &Back", txt::Back},
    {wxID_FORWARD, "&Next >", txt::Next},
    {wxID_FORWARD, "&Finish", txt::Finish},
    {wxID_DELETE, "&Delete", txt::Delete},
};

class StockButtonHook : public wxModalDialogHook
{
  protected:
    int Enter(wxDialog* dialog) override
    {
        TranslateStockButtons(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

namespace
{

// A button of a stock id whose caption is the toolkit's stock caption (in the program's language)
// is drawn by GTK as its own stock item, captioned in the desktop's language: "Cancel" in the
// Italian program on an English desktop. The caption the program gave is shown instead.
void showOwnCaption(wxButton* button)
{
#ifdef __WXGTK__
    GtkWidget* widget = button->GetHandle();
    if (!widget || !GTK_IS_BUTTON(widget))
        return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (gtk_button_get_use_stock(GTK_BUTTON(widget))) {
        gtk_button_set_use_stock(GTK_BUTTON(widget), FALSE);
        gtk_button_set_label(GTK_BUTTON(widget), wxStripMenuCodes(button->GetLabel()).utf8_str());
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
#else
    (void)button;
#endif
}

} // namespace

void TranslateStockButtons(wxWindow* window)
{
    if (!window)
        return;
    if (auto* button = dynamic_cast<wxButton*>(window)) {
        const wxString label = wxStripMenuCodes(button->GetLabel());
        for (const StockCaption& stock : kStockCaptions) {
            const bool own = label == wxStripMenuCodes(stock.caption);
            // "Finish" only on the button that shows it; the other captions also as wx's stock
            // caption of the id.
            if (button->GetId() != stock.id ||
                (!own && (stock.textId == txt::Finish || label != wxStripMenuCodes(wxGetStockLabel(stock.id)))))
                continue;
            // A language table without the text (a test's) keeps the caption.
            if (stock.textId < static_cast<int>(LanguageStrings().size()) && !LanguageStrings()[stock.textId].empty()) {
                button->SetLabel(LanguageStrings()[stock.textId]);
                showOwnCaption(button);
            }
            break;
        }
    }
    for (wxWindow* child : window->GetChildren())
        TranslateStockButtons(child);
}

void LoadToolkitTranslations()
{
    // The toolkit's own labels (the buttons of the file dialog, stock captions, its messages) come
    // from its catalog of the program's language ("wxstd", installed with the toolkit's
    // translations); English needs none.
    // Debian installs the catalogs under the system's locale folder.
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix("/usr/share/locale");
    auto* translations = new wxTranslations;
    // The configuration's code is kept in capitals ("ITA"), a hand-written one may not be.
    const bool italian = ToUpper(LanguageCode()) == L"ITA";
    translations->SetLanguage(italian ? wxLANGUAGE_ITALIAN : wxLANGUAGE_ENGLISH);
    if (italian && !translations->AddStdCatalog())
        WriteLog(L"The toolkit's Italian texts (wxstd-3.2.mo) are not installed: its own labels stay English.");
    wxTranslations::Set(translations);
}

void InstallStockButtonTranslation()
{
    static StockButtonHook* hook = nullptr;
    if (hook)
        return;
    hook = new StockButtonHook;
    hook->Register();
}

void TranslateMenu(wxMenu* menu)
{
    if (!menu)
        return;
    std::wstring text;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (TranslatedMenuText(item->GetItemLabel().ToStdWstring(), text))
            item->SetItemLabel(text);
        if (item->IsSubMenu())
            TranslateMenu(item->GetSubMenu());
    }
}

void TranslateMenuBar(wxMenuBar* bar)
{
    if (!bar)
        return;
    std::wstring text;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        if (TranslatedMenuText(bar->GetMenuLabel(i).ToStdWstring(), text))
            bar->SetMenuLabel(i, text);
        TranslateMenu(bar->GetMenu(i));
    }
}

void DisableMenuItems(wxMenu* menu, const std::vector<int>& ids)
{
    if (!menu || ids.empty())
        return;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (std::find(ids.begin(), ids.end(), item->GetId()) != ids.end())
            item->Enable(false);
        if (item->IsSubMenu())
            DisableMenuItems(item->GetSubMenu(), ids);
    }
}
