// The form browser and the materials dialog under a virtual display.

#include "gui/ui/UiSampleSupport.h"

#include "catalogue/Material.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/GuiTestSupport.h"
#include "ui/registers/ConfigDialogs.h"

#include <wx/treectrl.h>

using namespace guitest;
using namespace registersui;

namespace
{

using ConfigDialogsWindow = uisample::SampleTest;

TEST_F(ConfigDialogsWindow, FormBrowserShowsTheChosenForm)
{
    const std::vector<std::wstring> files = ListFormFiles(AppFolder());
    ASSERT_GE(files.size(), 3u);
    auto* dialog = new FormBrowserDialog(nullptr, AppFolder());
    ASSERT_TRUE(ShowAtOrigin(dialog));
    EXPECT_EQ(dialog->Tree()->GetChildrenCount(dialog->Tree()->GetRootItem(), false), files.size());
    EXPECT_EQ(dialog->ShownFile(), files.back());
    EXPECT_EQ(dialog->Loads(), 1);

    // The file already shown is not loaded again; another one is.
    dialog->ShowFile(files.back());
    EXPECT_EQ(dialog->Loads(), 1);
    const std::wstring person = L"Data/Gui/PersonDlg.xml";
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = dialog->Tree()->GetFirstChild(dialog->Tree()->GetRootItem(), cookie); item.IsOk();
         item = dialog->Tree()->GetNextChild(dialog->Tree()->GetRootItem(), cookie))
        if (dialog->Tree()->GetItemText(item) == wxString(person))
            dialog->Tree()->SelectItem(item);
    ASSERT_TRUE(Pump([&] { return dialog->ShownFile() == person; }));
    EXPECT_EQ(dialog->Loads(), 2);
    EXPECT_NE(dialog->ShownForm()->Form().FindCell(L"ragsocAnag"), nullptr);
    PumpFor(100);
    TakeShot(dialog, "form-browser");
    CloseWindow(dialog);
}

TEST_F(ConfigDialogsWindow, MaterialsAreShownByTypeAndDeletedOnlyOnRequest)
{
    Material nullName{0, L"NULL", 2};
    Material steel{0, L"Steel", 1};
    MaterialList() = {&nullName, &steel};
    auto* dialog = new MaterialsDialog(nullptr);
    ASSERT_TRUE(ShowAtOrigin(dialog));
    // A material named NULL is looked at like any other.
    ASSERT_TRUE(dialog->SelectMaterial(&nullName));
    ASSERT_TRUE(Pump([&] { return dialog->Editor().Current() == &nullName; }));
    ASSERT_TRUE(dialog->SelectMaterial(&steel));
    ASSERT_TRUE(Pump([&] { return dialog->Editor().Current() == &steel; }));
    EXPECT_EQ(MaterialList().size(), 2u);
    PumpFor(100);
    TakeShot(dialog, "materials");
    dialog->DeleteSelected();
    EXPECT_EQ(MaterialList(), (std::vector<Material*>{&nullName}));
    EXPECT_EQ(dialog->Editor().Current(), nullptr);
    CloseWindow(dialog);
    MaterialList().clear();
}

} // namespace
