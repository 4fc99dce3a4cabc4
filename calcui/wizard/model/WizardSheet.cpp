// The wizard sheet: which pages it makes and in which order, and the step after a finished
// calculation wizard.

#include "calcui/wizard/model/WizardModel.h"
#include "ui/frame/model/WindowContext.h"
#include "core/ItemKeys.h"

#include "calcui/results/model/CalcResultModel.h"

#include "calc/drivers/DriverFrame.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/ListText.h"
#include "document/objects/Object.h"
#include "document/objects/ObjectOrders.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/Hooks.h"
#include "document/project/TovraDoc.h"

#include <utility>

// Gives out a reference to one shared static, so assigning to the result installs the function
// that ShowCalcResult later calls. Until then it is empty and must be tested before a call.
OpenResultsFn& OpenResultsHook()
{
    static OpenResultsFn hook;
    return hook;
}

// Builds the pages in one of two ways. With handed variables it makes exactly one page and
// returns; otherwise it walks the sub-project's objects in wizard order and makes a page for each
// that passes the checks below. Without a current document or sub-project the sheet gets no pages.
WizardSheet::WizardSheet(int sheetMode, SolarDoc* sub, SolarObject* start, Vars* handed, const std::wstring& queryText,
                         const std::wstring& formName)
    : doc(sub), startObject(start), vars(handed), mode(sheetMode)
{
    if (sub) {
        // Read without adding the name: opening the wizard changes nothing in the project.
        const int at = std::as_const(sub->projectVars).IndexOf(L"enableCopyObjects");
        enableCopyObjects = at >= 0 && ReadLeadingInt(sub->projectVars.values[static_cast<size_t>(at)]) != 0;
    }
    if (!CurrentDoc() || !sub)
        return;
    const int single = start ? 1 : 0;
    if (handed) {
        std::wstring q = L"SELECT DISTINCT(objid) FROM objects WHERE varname='GROUP' AND varvalue='SYSTEM' INTERSECT "
                         L"SELECT DISTINCT(objid) FROM objects WHERE varname='SOLAR_TYPE' AND varvalue='SYSTEM'";
        if (!queryText.empty())
            q = queryText;
        std::wstring path = L"Data\\Gui\\" + sub->typeKey + L"_infoProject";
        // A form name without "_prop" is looked up below Data\Gui and stored in the variables:
        // "Abc" gives Data\Gui\Abc. A name containing "_prop" is used as the path unchanged, while
        // the variables get the type's _infoProject name.
        if (!formName.empty() && formName.find(L"_prop") == std::wstring::npos) {
            path = L"Data\\Gui\\" + formName;
            handed->Set(keys::kSolarWizCalc, formName);
        } else {
            handed->Set(keys::kSolarWizCalc, sub->typeKey + L"_infoProject");
        }
        if (formName.find(L"_prop") != std::wstring::npos)
            path = formName;
        // The query goes to the page only when no form name was given.
        auto page = std::make_unique<WizardPage>(this, path, handed, formName.empty() ? q : std::wstring(), single);
        page->sub = sub;
        pages.push_back(std::move(page));
        return;
    }
    std::vector<SolarObject*> order;
    GetWizardObjectOrder(*sub, order);
    std::vector<std::wstring> seen;
    for (SolarObject* item : order) {
        if (!item)
            continue;
        const std::wstring name = item->object ? item->object->vars.GetText(keys::kSolarWizCalc) : std::wstring();
        const std::wstring base = L"Data\\Gui\\DlgObjType\\" + name;
        const bool repeated = ContainsText(item->query, seen);
        // Noted before the form checks, so an object that gets no page still makes later ones with
        // the same query count as repeated. With copying enabled and no start object, queries A,
        // A, B leave only the first and third as candidates.
        seen.push_back(item->query);
        if (!start && enableCopyObjects && repeated)
            continue;
        if (name.empty())
            continue;
        // Used only for the file checks, which take forward slashes and a full path; the page
        // itself receives base with its backslashes.
        auto under = [](const std::wstring& p) {
            std::wstring out = p;
            for (wchar_t& ch : out)
                if (ch == L'\\')
                    ch = L'/';
            return AppFolder() + out;
        };
        // Flex also needs a picture for the single object: id 12 requires Flex12.png beside the
        // form.
        if (name == L"Flex" && !FileExists(under(base + std::to_wstring(item->id) + L".png")))
            continue;
        if (!FileExists(under(base + L".xml")))
            continue;
        // Taken before the page is added, so the current size is the index it will get.
        if (item == start)
            startPage = static_cast<int>(pages.size());
        auto page = std::make_unique<WizardPage>(item, this, base, single);
        page->sub = sub;
        pages.push_back(std::move(page));
    }
    // The start object got no page, so the others are dropped too and FirstPage returns -1 instead
    // of opening on a different object.
    if (start && startPage == -1)
        pages.clear();
}

int WizardSheet::FirstPage() const
{
    if (startPage != -1)
        return startPage;
    return pages.empty() ? -1 : 0;
}

// The outcome is left in calculated, not in the return value, which is true on each path. The hook
// also runs after a failed calculation.
bool WizardSheet::ShowCalcResult()
{
    if (!doc)
        return true;
    // As the results window would start it: earlier case maps gone, the driver's reason kept for
    // the window's message when nothing came of it.
    std::wstring reason;
    // The pages' Finish offered the results; a calculation that left none takes the offer back
    // (RunCalculationForResults).
    calculated = results::RunCalculationForResults(*doc, WindowContext(), reason);
    if (!calculated)
        WriteLog(L"ERROR - the calculation of the sub-project {} did not run", doc->subName);
    if (const OpenResultsFn& hook = OpenResultsHook())
        hook(*doc, mode);
    return true;
}

int WizardSheet::FinishWithoutPages()
{
    if (!doc || !CurrentDoc())
        return kWizardCancel;
    // The step an object page's Finish marks: the results of the whole sub-project.
    constexpr size_t kResultsStep = 2;
    // Grown only when too short, to three flags; those already set keep their values.
    if (doc->panelFlags.size() <= kResultsStep)
        doc->panelFlags.resize(kResultsStep + 1, false);
    doc->panelFlags[kResultsStep] = true;
    if (doc->glView)
        doc->glView->UpdatePanelButtons(doc->panelFlags);
    return kWizardAutoFinish;
}
