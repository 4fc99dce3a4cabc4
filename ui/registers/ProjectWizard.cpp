/*
 * Takes the user through the project's header data on three chained pages: project, persons and
 * building. Each page loads its form and fills it from the document, remembering the values it
 * then shows. Leaving a page stores it if those values differ, while the persons page also writes
 * a picked person to the document at once. The wizard switches pages active and inactive as they
 * change, and hands the person dialog to them through runPersonDialog. The pages reach the
 * document, the catalogue and the program folder through the wizard, so its context must be usable
 * before they are made.
 */
#include "ui/registers/ProjectWizard.h"

#include "catalogue/CommonDb.h"
#include "catalogue/Items.h"
#include "catalogue/Towns.h"
#include "core/FilePaths.h"
#include "core/Globals.h"
#include "core/ItemKeys.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/texts/InPreparationNOfferSent.h"
#include "core/texts/InformationForm.h"
#include "document/project/TovraDoc.h"
#include "gridforms/model/PlaceChoices.h"
#include "gridforms/wx/GridFormWindow.h"
#include "ui/frame/Translate.h"
#include "ui/registers/PersonDialog.h"

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

namespace registersui
{

namespace
{

// The header keeps its dates as day/month/year; the calendar cells give year-month-day.
std::wstring HeaderDate(const std::wstring& isoDate, const std::wstring& previous)
{
    // Three numbers have to be read, or the previous date stays; an empty cell therefore changes
    // nothing. "2024-03-05" becomes "5/3/2024", without leading zeros.
    int y = -1, m = -1, d = -1;
    if (std::swscanf(isoDate.c_str(), L"%d-%d-%d", &y, &m, &d) != 3 || y < 0 || m < 1 || d < 1)
        return previous;
    return std::to_wstring(d) + L"/" + std::to_wstring(m) + L"/" + std::to_wstring(y);
}

const PlaceCellIds& BuildingPlaceCells()
{
    static const PlaceCellIds ids{L"statoEdificio", L"provEdificio", L"locEdificio"};
    return ids;
}

// Finds the role whose person cell, or whose button if button is set, has this id; null if there
// is none. The pointer is still used in a deferred call after the event, so PersonRoles() has to
// return a list that lasts.
const PersonRole* RoleOfCell(const std::wstring& id, bool button)
{
    for (const PersonRole& role : PersonRoles())
        if (id == (button ? role.button : role.cell))
            return &role;
    return nullptr;
}

} // namespace

ProjectWizardPage::ProjectWizardPage(ProjectWizard* wizard, int kind)
    : wxWizardPageSimple(wizard), m_wizard(wizard), m_kind(kind)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The page's picture above the program's logo.
    auto* pictures = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, std::wstring> files[] = {{1085, m_wizard->context.appFolder + PageFormBase(kind) + L".png"},
                                                  {1087, m_wizard->context.appFolder + L"Data/Images/logoWizard.png"}};
    // A missing picture is logged and one that cannot be decoded is passed over; the page works
    // without either.
    for (const auto& [id, picture] : files) {
        if (!FileExists(picture)) {
            WriteLogText(L"Bitmap could not be loaded :" + picture);
            continue;
        }
        wxImage image(wxString::FromUTF8(ResolvePath(picture)), wxBITMAP_TYPE_PNG);
        if (image.IsOk())
            pictures->Add(new wxStaticBitmap(this, id, wxBitmap(image)), 0, wxALL, 4);
    }
    row->Add(pictures, 0);
    m_form = new GridFormWindow(this, 1007, wxDefaultPosition, wxSize(480, 260));
    row->Add(m_form, 1, wxEXPAND | wxALL, 4);
    SetSizer(row);
    // Without its form the page gets neither an owner nor values, and StorePage later passes over
    // it because the expected cell is not found.
    if (!m_form->LoadXml(m_wizard->context.appFolder + PageFormBase(kind) + L".xml"))
        return;
    m_form->Form().owner = this;
    Fill();
    // The form's columns share the width the page gives it, beside the grid's row labels: fitted to
    // the size it was made with they ran past its right edge, cutting the labels and the buttons
    // there ("Modifica..." read "Modif").
    m_form->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the grid handle the size itself, and the deferred call measures the width
        // once this event is done.
        event.Skip();
        CallAfter([this] { FitColumns(); });
    });
}

// The usable width is the client width less the row labels: 480 with labels of 80 leaves 400. An
// unchanged width returns early, so a size event caused by the fitting itself does not start
// another round.
void ProjectWizardPage::FitColumns()
{
    CGridWnd& form = m_form->Form();
    const int width = m_form->GetClientSize().x - m_form->GetRowLabelSize();
    if (width <= 0 || width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    form.Table().windowWidth = width;
    form.FitColumns(false);
    m_form->Sync();
}

// Reads the register afresh on each call, so names added or deleted in the person dialog appear in
// the next list.
std::wstring ProjectWizardPage::PersonList(int type) const
{
    std::wstring list;
    GetPersonNames(ThePersonsRegister(), list, type);
    return list;
}

// The order matters: the choice lists go in first, then the document's values, then the town and
// province lists, which depend on the state and province just set. The values are recorded last.
void ProjectWizardPage::Fill()
{
    TovraDoc* doc = m_wizard->Document();
    if (!doc)
        return;
    CGridWnd& form = m_form->Form();
    QuietFill quiet(form);
    const ProjectInfo& info = doc->info;
    if (m_kind == kPageProject) {
        form.SelectChoice(L"statoavanzamentoPrj", 0, GetLanguageString(txt::InPreparationNOfferSent) + L"\n");
    } else if (m_kind == kPagePersons) {
        for (const PersonRole& role : PersonRoles())
            form.SelectChoice(role.cell, 0, PersonList(role.type));
    } else {
        std::wstring states;
        GetStates(m_wizard->context.db, states);
        form.SelectChoice(L"statoEdificio", 0, states);
        // The query reads from the catalogue's current table, which is shared state, so the table
        // in use before is put back afterwards.
        const std::wstring saved = m_wizard->context.db.currentTable;
        m_wizard->context.db.currentTable = L"objects";
        form.SelectChoice(L"tipologiaEdificio", 0,
                          GetDistinctValuesText(m_wizard->context.db, keys::kName, {keys::kGroup, L"BUILDING"}));
        m_wizard->context.db.currentTable = saved;
    }
    FillPage(m_kind, info, [&](const std::wstring& id, const std::wstring& value) { form.SetValue(id, value); });
    if (m_kind == kPageBuilding)
        FillPlaceLists(form, BuildingPlaceCells(), m_wizard->context.db);
    m_form->Sync();
    // Read back from the form and not taken from the document, so a value the form gives back in
    // another shape does not look like an edit to StorePage.
    m_filled = PageValues(m_kind, [&](const std::wstring& id) { return form.GetValue(id); });
}

void ProjectWizardPage::StorePage()
{
    TovraDoc* doc = m_wizard->Document();
    // One cell known to belong to each page shows whether its form was loaded. Without this check,
    // an empty form would be read as empty values.
    if (!doc || !m_form->Form().FindCell(m_kind == kPagePersons   ? L"progettistaAnag"
                                         : m_kind == kPageProject ? L"codicePrj"
                                                                  : L"nomeEdificio"))
        return;
    CGridWnd& form = m_form->Form();
    // Paging through the header without a change leaves the document as it was.
    if (PageValues(m_kind, [&](const std::wstring& id) { return form.GetValue(id); }) == m_filled)
        return;
    ProjectInfo& info = doc->info;
    // Both copies are taken before the form is read into info: the whole header to see at the end
    // if anything differs, and the building's place so that FollowPlaceChange can compare old and
    // new.
    const ProjectInfo before = info;
    const AddressData placeBefore = info.edificio.place;
    registersui::StorePage(
        m_kind, info, [&](const std::wstring& id) { return form.GetValue(id); },
        [&](const std::wstring& id) {
            // The fallback is the date the header already has for that cell, so an unreadable date
            // leaves it as it was.
            return HeaderDate(form.GetDateValue(id), id == L"datacreazionePrj" ? info.creationDate : info.modifiedDate);
        });
    if (m_kind == kPagePersons)
        SetRoleTypes(info);
    // The place entered here is the one the calculation reads.
    if (m_kind == kPageBuilding)
        FollowPlaceChange(*doc, placeBefore);
    if (!(info == before))
        doc->MarkModified();
}

// Runs the dialog on the document's own person, which it edits in place. The list is read again
// afterwards, since OK may have added or renamed a register entry and a deletion removes one. Any
// other result, such as Cancel, leaves the cell and the document alone.
void ProjectWizardPage::EditPerson(const PersonRole& role)
{
    TovraDoc* doc = m_wizard->Document();
    if (!doc)
        return;
    PersonData& person = doc->info.*role.person;
    const int result = m_wizard->runPersonDialog(this, person);
    CGridWnd& form = m_form->Form();
    QuietFill quiet(form);
    GridCell* cell = form.FindCell(role.cell);
    if (!cell)
        return;
    if (result == wxID_OK) {
        form.CellSetChoices(*cell, PersonList(role.type), person.ragioneSociale, false);
        form.SetValue(role.cell, person.ragioneSociale);
        doc->MarkModified();
    } else if (result == kPersonDeleted) {
        form.CellSetChoices(*cell, PersonList(role.type), L"", true);
        doc->MarkModified();
    }
    m_form->Sync();
}

void ProjectWizardPage::OnGridEvent(CGridWnd& grid, int code, GridCell* cell)
{
    TovraDoc* doc = m_wizard->Document();
    if (!doc || !cell || code < 1 || code > 5)
        return;
    const std::wstring id = cell->attributes.texts[GridAttributes::kId];
    if (m_kind == kPagePersons) {
        SetRoleTypes(doc->info);
        // Outside the time a page is active, the cell's events assign nobody. A person cell that
        // fails these conditions falls through to the button search, which does not match it.
        if (const PersonRole* role = RoleOfCell(id, false); role && m_active && (code == 1 || code == 2)) {
            if (AssignPerson(doc->info, *role, grid.GetValue(id)))
                doc->MarkModified();
            return;
        }
        if (const PersonRole* role = RoleOfCell(id, true))
            CallAfter([this, role] { EditPerson(*role); });
        return;
    }
    if (m_kind == kPageBuilding) {
        // Only the lists in the form change here; the building's place reaches the document in
        // StorePage.
        FollowPlaceChoice(grid, BuildingPlaceCells(), id, m_wizard->context.db);
        m_form->Sync();
    }
}

ProjectWizard::ProjectWizard(wxWindow* parent, TovraDoc* doc)
    : wxWizard(parent, wxID_ANY, wxString(GetLanguageString(txt::InformationForm))), m_doc(doc)
{
    // Set before the early return below, so it exists even without a document. The context is read
    // when the dialog opens, not when this is assigned.
    runPersonDialog = [this](wxWindow* owner, PersonData& person) {
        PersonDialog dialog(owner, person, context);
        return dialog.ShowModal();
    };
    if (!doc)
        return;
    for (int kind : {kPageProject, kPagePersons, kPageBuilding})
        m_pages.push_back(new ProjectWizardPage(this, kind));
    // Links each page with the one before it; the wizard finds its Back and Next pages through
    // these links.
    for (size_t i = 1; i < m_pages.size(); ++i)
        wxWizardPageSimple::Chain(m_pages[i - 1], m_pages[i]);
    SetPageSize(wxSize(700, 300));
    // Every page goes into the page area: a sizer counts an item as shown only while one of its
    // windows is, so with the first page alone the area dropped out of every layout once another
    // page showed (a list opening in a cell re-lays the wizard) and the buttons moved up behind it.
    for (ProjectWizardPage* page : m_pages)
        GetPageAreaSizer()->Add(page);
    // A page is stored whenever the user leaves it, forwards, backwards or by finishing.
    Bind(wxEVT_WIZARD_PAGE_CHANGING, [](wxWizardEvent& event) {
        // While the page is changing, the event names the page being left; once it has changed,
        // the event names the new one. Storing comes before the page is made inactive.
        if (auto* page = dynamic_cast<ProjectWizardPage*>(event.GetPage())) {
            page->StorePage();
            page->SetActive(false);
        }
        event.Skip();
    });
    Bind(wxEVT_WIZARD_PAGE_CHANGED, [this](wxWizardEvent& event) {
        if (auto* page = dynamic_cast<ProjectWizardPage*>(event.GetPage()))
            page->SetActive(true);
        // The wizard captions its Next button "Finish" on the last page, in wxWidgets' English.
        TranslateStockButtons(this);
        event.Skip();
    });
}

// Gives true if the user finishes the wizard and false if it is cancelled. Without a document
// there are no pages, and nothing is shown.
bool ProjectWizard::Run()
{
    if (m_pages.empty())
        return false;
    return RunWizard(m_pages.front());
}

void RunProjectWizard(wxWindow* parent, TovraDoc* doc)
{
    if (!doc)
        return;
    ProjectWizard wizard(parent, doc);
    wizard.Run();
    wizard.Destroy();
}

} // namespace registersui
