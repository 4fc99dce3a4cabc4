// The unit dialogs on the shipped catalogue under a virtual display: the unit tree, and offering a
// unit for a quantity of a system and moving it, read back from the catalogue.

#include "gui/ui/UiSampleSupport.h"

#include "catalogue/Units.h"
#include "gui/GuiTestSupport.h"
#include "ui/units/UnitDialogs.h"

#include <wx/listbox.h>
#include <wx/treectrl.h>

using namespace guitest;
using namespace unitsui;

namespace
{

class UnitDialogsWindow : public uisample::SampleTest
{
  protected:
    void SetUp() override
    {
        uisample::SampleTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(InitUnits());
        ASSERT_FALSE(UnitSystemList().empty());
    }
    void TearDown() override
    {
        UnitSystemList().clear();
        UnitList().clear();
        uisample::SampleTest::TearDown();
    }
    static std::vector<std::wstring> Items(wxListBox* list)
    {
        std::vector<std::wstring> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetString(i).ToStdWstring());
        return out;
    }
    static std::vector<std::wstring> StoredLength(const std::wstring& system)
    {
        InitUnits();
        for (const auto& s : UnitSystemList())
            if (s->name == system) {
                std::vector<std::wstring> out;
                for (const Unit* u : s->units[0])
                    out.push_back(u->name);
                return out;
            }
        return {};
    }
    void clickButton(wxWindow* dialog, int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr);
        ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    }
    void clickListItem(wxListBox* list, int index)
    {
        // Rows of the list are about as high as the font; click inside the wanted one.
        const int rowHeight = list->GetCharHeight() + 8;
        ClickAt(list, wxPoint(20, index * rowHeight + rowHeight / 2 + 2));
    }
};

TEST_F(UnitDialogsWindow, UnitManagerListsEveryUnitAndTheQuantities)
{
    auto* dialog = new UnitManagerDialog(nullptr);
    ASSERT_TRUE(ShowAtOrigin(dialog));
    wxTreeCtrl* tree = dialog->Tree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId unitsRoot = tree->GetFirstChild(tree->GetRootItem(), cookie);
    const wxTreeItemId quantitiesRoot = tree->GetNextChild(tree->GetRootItem(), cookie);
    EXPECT_EQ(tree->GetChildrenCount(unitsRoot, false), UnitList().size());
    EXPECT_EQ(tree->GetChildrenCount(quantitiesRoot, false), static_cast<size_t>(kQuantityCount));
    EXPECT_EQ(tree->GetItemText(unitsRoot), "Units of measure");
    tree->Expand(unitsRoot);
    PumpFor(100);
    TakeShot(dialog, "units-manager");
    CloseWindow(dialog);
}

TEST_F(UnitDialogsWindow, OfferingAndMovingAUnitIsStored)
{
    // Read before the dialog holds the loaded systems (a reload replaces them).
    // The shipped "Tecnico" system offers mm, cm and m for lengths: km is available.
    const std::wstring system = L"Tecnico";
    const std::vector<std::wstring> before = StoredLength(system);
    // The catalogue is built once for the test program: the system's lengths are stored back as
    // they were when the test leaves, so that the test, run again, finds them as shipped.
    struct StoredBack {
        std::wstring system;
        std::vector<std::wstring> lengths;
        ~StoredBack()
        {
            InitUnits();
            for (const auto& s : UnitSystemList())
                if (s->name == system) {
                    s->units[0].clear();
                    for (const std::wstring& name : lengths)
                        if (const Unit* unit = FindUnit(name))
                            s->units[0].push_back(unit);
                    EXPECT_TRUE(s->Save()) << "the lengths of the system could not be stored back";
                }
        }
    } storedBack{system, before};
    auto* dialog = new UnitSystemConfigDialog(nullptr);
    ASSERT_TRUE(ShowAtOrigin(dialog));
    ASSERT_TRUE(dialog->SelectInTree(system, 0));
    ASSERT_TRUE(Pump([&] { return dialog->OfferedList()->GetCount() == before.size(); }));
    EXPECT_EQ(Items(dialog->OfferedList()), before);
    ASSERT_EQ(before, (std::vector<std::wstring>{L"mm", L"cm", L"m"}));
    ASSERT_GT(dialog->AvailableList()->GetCount(), 0u);
    const std::wstring added = dialog->AvailableList()->GetString(0).ToStdWstring();
    EXPECT_EQ(added, L"km");

    // Offer the first available unit: it leaves the available list and ends the offered one.
    clickListItem(dialog->AvailableList(), 0);
    ASSERT_TRUE(Pump([&] { return dialog->AvailableList()->GetSelection() == 0; }));
    clickButton(dialog, ID_UNITS_ADD);
    ASSERT_TRUE(Pump([&] { return dialog->OfferedList()->GetCount() == before.size() + 1; }));
    std::vector<std::wstring> expected = before;
    expected.push_back(added);
    EXPECT_EQ(Items(dialog->OfferedList()), expected);
    EXPECT_EQ(dialog->AvailableList()->FindString(wxString(added)), wxNOT_FOUND);

    // Move it one up: it stays selected at its new place.
    clickListItem(dialog->OfferedList(), static_cast<int>(before.size()));
    ASSERT_TRUE(Pump([&] { return dialog->OfferedList()->GetSelection() == static_cast<int>(before.size()); }));
    clickButton(dialog, ID_UNITS_UP);
    ASSERT_TRUE(Pump([&] { return dialog->OfferedList()->GetSelection() == static_cast<int>(before.size()) - 1; }));
    std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);
    EXPECT_EQ(Items(dialog->OfferedList()), expected);
    TakeShot(dialog, "units-system-config");
    CloseWindow(dialog);

    // Stored at once.
    EXPECT_EQ(StoredLength(system), expected);
}

} // namespace
