// The project wizard on the flue sample under a virtual display: the three pages store the header,
// and a new person entered through a person button is written to the register and shown.

#include "gui/ui/UiSampleSupport.h"

#include "document/project/Persons.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/GuiTestSupport.h"
#include "gui/PressButton.h"
#include "ui/registers/PersonDialog.h"
#include "ui/registers/ProjectWizard.h"

#include <wx/button.h>
#include <wx/timer.h>

using namespace guitest;
using namespace registersui;

namespace
{

// Runs steps one timer tick apart on the newest modal dialog.
class ModalSteps : public wxTimer
{
  public:
    using Step = std::function<void(wxDialog*)>;
    explicit ModalSteps(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(250); }
    void Notify() override
    {
        if (m_busy || m_next >= m_steps.size())
            return;
        wxDialog* modal = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                modal = d;
        if (!modal)
            return;
        m_busy = true;
        m_steps[m_next++](modal);
        m_busy = false;
    }
    size_t done() const { return m_next; }

  private:
    guitest::ModalAnswerScope m_answering;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
};

class ProjectWizardWindow : public uisample::SampleTest
{
  protected:
    void SetUp() override
    {
        uisample::SampleTest::SetUp();
        ThePersonsRegister().clear();
        std::filesystem::remove(std::filesystem::path(PersonsRegisterPath()));
    }
    void TearDown() override
    {
        ThePersonsRegister().clear();
        std::filesystem::remove(std::filesystem::path(PersonsRegisterPath()));
        uisample::SampleTest::TearDown();
    }
};

TEST_F(ProjectWizardWindow, PagesStoreTheHeaderAndANewPerson)
{
    doc.SetModifiedFlag(false);
    auto* wizard = new ProjectWizard(nullptr, &doc);
    ASSERT_NE(wizard->Page(kPageProject), nullptr);
    std::string failure;
    ModalSteps steps({
        [&](wxDialog*) {
            CGridWnd& form = wizard->Page(kPageProject)->Form()->Form();
            form.SetValue(L"codicePrj", L"P-41");
            form.SetValue(L"descrizionePrj", L"Flue of block A");
            wizard->Page(kPageProject)->Form()->Sync();
        },
        [&](wxDialog*) {
            TakeShot(wizard, "wizard-project");
            PressButton(wizard, wxID_FORWARD);
        },
        // The customer's button: the person dialog for a new person.
        [&](wxDialog*) { wizard->CallAfter([&] { wizard->Page(kPagePersons)->EditPerson(PersonRoles()[2]); }); },
        [&](wxDialog* d) {
            auto* person = dynamic_cast<PersonDialog*>(d);
            if (!person) {
                failure = "no person dialog";
                return;
            }
            if (person->FindWindow(wxID_DELETE)->IsShown())
                failure = "a new person has no delete button";
            CGridWnd& form = person->Form()->Form();
            form.SetValue(L"ragsocAnag", L"Studio Verdi");
            form.SetValue(L"telAnag", L"+39 02 123");
            person->Form()->Sync();
            TakeShot(person, "wizard-person");
        },
        [&](wxDialog* d) { PressButton(d, wxID_OK); },
        [&](wxDialog*) {
            TakeShot(wizard, "wizard-persons");
            PressButton(wizard, wxID_FORWARD);
        },
        [&](wxDialog*) {
            CGridWnd& form = wizard->Page(kPageBuilding)->Form()->Form();
            form.SetValue(L"nomeEdificio", L"Block A");
            form.SetValue(L"indEdificio", L"Via Roma 1");
            wizard->Page(kPageBuilding)->Form()->Sync();
            TakeShot(wizard, "wizard-building");
        },
        [&](wxDialog*) { PressButton(wizard, wxID_FORWARD); }, // Finish
    });
    const bool finished = wizard->Run();
    wizard->Destroy();
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(steps.done(), 8u);
    EXPECT_TRUE(finished);

    // The header.
    EXPECT_EQ(doc.info.code, L"P-41");
    EXPECT_EQ(doc.info.description, L"Flue of block A");
    EXPECT_EQ(doc.info.cliente.ragioneSociale, L"Studio Verdi");
    EXPECT_EQ(doc.info.cliente.contact.phone, L"+39 02 123");
    EXPECT_EQ(doc.info.cliente.type, 3);
    EXPECT_EQ(doc.info.edificio.description, L"Block A");
    EXPECT_EQ(doc.info.edificio.place.address, L"Via Roma 1");
    EXPECT_TRUE(doc.IsModified());

    // The register file holds the new person.
    PersonsRegister stored;
    ASSERT_TRUE(LoadPersonsRegisterFile(stored, PersonsRegisterPath()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].ragioneSociale, L"Studio Verdi");
    EXPECT_EQ(stored[0].contact.phone, L"+39 02 123");
}

} // namespace
