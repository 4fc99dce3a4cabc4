/*
 * Runs the design conversion with the main frame's windows plugged in as callbacks. The conversion
 * decides which sub-project is dropped; the callbacks only find, delete and select tabs or show
 * its error. Once it returns, the document's window is synchronised and the sub-project left in
 * currentSubDoc is selected.
 */
#include "ui/convert/ConvertCommand.h"

#include "core/Log.h"
#include "core/UiServices.h"
#include "document/project/RunContext.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "ui/convert/model/DesignConversion.h"
#include "ui/frame/DocumentWindow.h"
#include "ui/frame/MainFrame.h"

#include <wx/notebook.h>
#include <wx/utils.h>

namespace convertui
{

namespace
{

// The tab of a sub-project: its page and the inner tab window holding it.
struct TabOf {
    DocumentWindow* window = nullptr;
    SubProjectPage* page = nullptr;
    wxNotebook* tabs = nullptr;
    int index = -1;
};

// Each link falls back to null when the one before it is missing, so index stays -1 unless the
// page really sits in a notebook.
TabOf tabOf(SolarDoc* sub)
{
    TabOf t;
    MainFrame* frame = MainFrame::Instance();
    if (!frame || !sub || !sub->owner)
        return t;
    t.window = frame->WindowOf(sub->owner);
    t.page = t.window ? t.window->PageOf(sub) : nullptr;
    t.tabs = t.page ? dynamic_cast<wxNotebook*>(t.page->GetParent()) : nullptr;
    t.index = t.tabs ? t.tabs->FindPage(t.page) : -1;
    return t;
}

} // namespace

void ConvertCurrentDesign(const RunContext& context)
{
    TovraDoc* doc = context.document;
    if (!doc)
        return;
    ConversionWindows windows;
    windows.tabIndexOf = [](SolarDoc* sub) { return tabOf(sub).index; };
    // The tab is looked up afresh on each call, since deleting a page shifts the indexes of those
    // after it.
    windows.removeTab = [](SolarDoc* sub) {
        const TabOf t = tabOf(sub);
        if (t.tabs && t.index >= 0)
            t.tabs->DeletePage(t.index); // the design view and its editor go with the page
    };
    windows.activateTab = [](SolarDoc* sub) {
        if (const TabOf t = tabOf(sub); t.window)
            t.window->SelectSubProject(sub);
    };
    windows.message = [](const std::wstring& text, const std::wstring& caption) {
        Ui().MessageBox(text, caption, MB_OK | MB_ICONERROR);
    };
    {
        // The inner scope ends the busy cursor before the window is synchronised.
        wxBusyCursor wait;
        ConvertDesign(*doc, windows, context);
    }
    if (MainFrame* frame = MainFrame::Instance())
        if (DocumentWindow* window = frame->WindowOf(doc)) {
            window->Sync();
            if (doc->currentSubDoc)
                window->SelectSubProject(doc->currentSubDoc);
        }
}

} // namespace convertui
