// The persons register window under a virtual display: a new person, its type moving it between
// folders, looking at persons changing nothing, and deleting the selected one of two namesakes.

#include "gui/ui/UiSampleSupport.h"
#include "ProgramContext.h"

#include "document/project/Persons.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/GuiTestSupport.h"
#include "ui/registers/PersonsRegisterDialog.h"

#include <wx/treectrl.h>

using namespace guitest;
using namespace registersui;

namespace
{

class PersonsRegisterWindow : public uisample::SampleTest
{
  protected:
    void SetUp() override
    {
        uisample::SampleTest::SetUp();
        ThePersonsRegister().clear();
    }
    void TearDown() override
    {
        ThePersonsRegister().clear();
        uisample::SampleTest::TearDown();
    }
    static PersonData Person(const std::wstring& name, int type, const std::wstring& phone)
    {
        PersonData p;
        p.type = type;
        p.ragioneSociale = name;
        p.contact.phone = phone;
        return p;
    }
    // The folder text of the tree item of register person index.
    static wxString FolderOf(wxTreeCtrl* tree, int index)
    {
        wxTreeItemIdValue c1;
        for (wxTreeItemId f = tree->GetFirstChild(tree->GetRootItem(), c1); f.IsOk();
             f = tree->GetNextChild(tree->GetRootItem(), c1)) {
            wxTreeItemIdValue c2;
            for (wxTreeItemId p = tree->GetFirstChild(f, c2); p.IsOk(); p = tree->GetNextChild(f, c2))
                if (tree->GetItemText(p) == wxString(ThePersonsRegister()[static_cast<size_t>(index)].ragioneSociale))
                    return tree->GetItemText(f);
        }
        return wxString();
    }
};

TEST_F(PersonsRegisterWindow, NewPersonTypeViewAndDelete)
{
    PersonsRegister& reg = ThePersonsRegister();
    reg = {Person(L"Twin", 2, L"111"), Person(L"Twin", 2, L"222"), Person(L"Other", 3, L"333")};
    const PersonsRegister before = reg;
    auto* dialog = new PersonsRegisterDialog(nullptr, testsupport::ProgramContext());
    ASSERT_TRUE(ShowAtOrigin(dialog));

    // Looking at persons changes none of them.
    for (int i : {0, 2, 1})
        ASSERT_TRUE(dialog->SelectPerson(i));
    PumpFor(100);
    EXPECT_EQ(reg, before);
    TakeShot(dialog, "persons-register");

    // Deleting the second namesake removes that one.
    ASSERT_TRUE(dialog->SelectPerson(1));
    dialog->DeleteSelected();
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(reg[0].contact.phone, L"111");
    EXPECT_EQ(reg[1].ragioneSociale, L"Other");

    // A new person is a designer; choosing the customer type moves it to that folder.
    dialog->NewPerson();
    ASSERT_EQ(reg.size(), 3u);
    EXPECT_EQ(dialog->Current(), 2);
    CGridWnd& form = dialog->Form()->Form();
    form.SetValue(L"ragsocAnag", L"Nuova Srl");
    dialog->OnGridEvent(form, 1, form.FindCell(L"ragsocAnag"));
    EXPECT_EQ(reg[2].ragioneSociale, L"Nuova Srl");
    EXPECT_EQ(FolderOf(dialog->Tree(), 2), GetLanguageString(891));
    form.SetValue(L"typeAnag", GetLanguageString(893));
    dialog->OnGridEvent(form, 1, form.FindCell(L"typeAnag"));
    EXPECT_EQ(reg[2].type, 3);
    EXPECT_EQ(FolderOf(dialog->Tree(), 2), GetLanguageString(893));
    CloseWindow(dialog);
}

} // namespace
