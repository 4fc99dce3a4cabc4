// The calculation wizard on a copy of the flue sample under a virtual display: its pages walked
// with Next and Back, an invalid value refused with its message and nothing stored, the flue-gas
// figures computed by the calculation library once a fuel is chosen, and Finish leading to the
// results of a calculated case. Screenshots are kept when TOVRA_KEEP_SHOTS names a folder.

#include "gui/calcui/FlueSampleWizard.h"
#include "gui/calcui/WizardCaptions.h"

#include "gui/GuiDriver.h"
#include "LanguageTexts.h"

#include "document/objects/Object.h"
#include "gridforms/wx/GridFormWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <filesystem>

using namespace guitest;
using namespace projtest;

namespace
{

// The flue sample's wizard; Finish's results window is noted instead of opened.
class WizardWindow : public calcuitest::FlueSampleWizard
{
  protected:
    void InstallHooks() override
    {
        OpenResultsHook() = [this](SolarDoc& s, int mode) {
            opened.push_back(&s);
            openedMode = mode;
        };
    }
    void ClearHooks() override { OpenResultsHook() = nullptr; }

    std::wstring kind() { return dialog->CurrentPage() ? dialog->CurrentPage()->Kind() : std::wstring(); }
    // Clicks a wizard button as a person would and waits until the page changed (or not).
    void click(wxButton* button)
    {
        ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
        PumpFor(150);
    }
    bool goTo(const std::wstring& wanted)
    {
        for (int i = 0; i < 10 && kind() != wanted; ++i) {
            const int before = dialog->CurrentIndex();
            click(dialog->NextButton());
            if (dialog->CurrentIndex() == before) {
                for (const auto& m : messages())
                    ADD_FAILURE() << "message: " << WideToUtf8(m);
                if (dialog->CurrentPage())
                    ADD_FAILURE() << "status: " << WideToUtf8(dialog->CurrentPage()->status);
                return false;
            }
        }
        return kind() == wanted;
    }
    // Types text into a named cell of the current page's grid and ends the edit.
    void typeInto(const wchar_t* id, const char* text)
    {
        GridFormWindow* grid = dialog->CurrentGrid();
        const GridCell* cell = grid->Form().FindCell(id);
        ASSERT_NE(cell, nullptr);
        const wxRect r = grid->CellToRect(cell->top, cell->left);
        const wxPoint at = grid->CalcScrolledPosition(r.GetPosition());
        ClickAt(grid->GetGridWindow(), wxPoint(at.x + r.width / 2, at.y + r.height / 2));
        ASSERT_TRUE(
            Pump([&] { return grid->GetGridCursorRow() == cell->top && grid->GetGridCursorCol() == cell->left; }));
        grid->SetFocus();
        Pump([&] { return wxWindow::FindFocus() == grid || wxWindow::FindFocus() == grid->GetGridWindow(); });
        ASSERT_TRUE(RetypeCurrentCell(grid, text));
        PumpFor(100);
    }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> out;
        for (const auto& m : state.ui.messages)
            out.push_back(m.text);
        return out;
    }
    SolarObject* itemOfGroup(const wchar_t* group)
    {
        for (SolarObject* item : sub->items)
            if (item->object && item->object->vars.Get(L"GROUP", L"") == group)
                return item;
        return nullptr;
    }

    std::vector<SolarDoc*> opened;
    int openedMode = -1;
};

TEST_F(WizardWindow, NextAndBackWalkTheFlueSamplesPagesInWizardOrder)
{
    // Building, fuel, boiler, flue pipe, base, chimney, terminal: the flue order of the groups.
    const std::vector<std::wstring> expected = {L"Pyrx_Building", L"Fuel",        L"Boiler",  L"ConnPipe",
                                                L"Base",          L"ChimneyTerm", L"Terminal"};
    ASSERT_EQ(sheet->pages.size(), expected.size());
    EXPECT_EQ(kind(), expected[0]);
    EXPECT_FALSE(dialog->BackButton()->IsEnabled());
    TakeShot(dialog, "wizard_building");
    // On every page the captions of the first column are read whole.
    calcuitest::ExpectCaptionsFit(dialog);
    for (size_t i = 1; i < expected.size(); ++i) {
        click(dialog->NextButton());
        ASSERT_EQ(kind(), expected[i]) << i;
        EXPECT_TRUE(dialog->BackButton()->IsEnabled());
        calcuitest::ExpectCaptionsFit(dialog);
    }
    // The last page offers Finish instead of Next.
    EXPECT_TRUE(dialog->FinishButton()->IsShown());
    EXPECT_FALSE(dialog->NextButton()->IsShown());
    TakeShot(dialog, "wizard_terminal");
    click(dialog->BackButton());
    click(dialog->BackButton());
    EXPECT_EQ(kind(), L"Base");
    EXPECT_TRUE(dialog->NextButton()->IsShown());
    EXPECT_TRUE(messages().empty()) << WideToUtf8(messages().front());
    EXPECT_EQ(endCode, 0);
    // Context help: there is no diagram to show, and the page says so in the program's language.
    const testsupport::ShippedLanguageTexts texts;
    dialog->NextButton()->SetFocus();
    Key(WXK_F1);
    ASSERT_TRUE(Pump([&] { return !messages().empty(); }));
    EXPECT_EQ(messages().back(), L"Schema non trovato.");
}

TEST_F(WizardWindow, AnInvalidEfficiencyIsRefusedWithItsMessageAndNothingIsStored)
{
    ASSERT_TRUE(goTo(L"Boiler"));
    SolarObject* boiler = itemOfGroup(L"PYRX_BOILER");
    ASSERT_NE(boiler, nullptr);
    const Vars before(boiler->varsDbObj);
    typeInto(L"REND_MAX", "150");
    TakeShot(dialog, "wizard_boiler_invalid");
    state.ui.messages.clear();
    click(dialog->NextButton());
    // Refused: the page stays, the message says the data is invalid and names the row of the
    // value as the page shows it (the efficiencies' row, text 25162), the item keeps its values.
    EXPECT_EQ(kind(), L"Boiler");
    ASSERT_EQ(messages().size(), 1u);
    const std::wstring shown = messages()[0];
    EXPECT_EQ(shown.rfind(GetLanguageString(1242) + L"\n", 0), 0u) << WideToUtf8(shown);
    EXPECT_NE(shown.find(L"«" + Trim(GetLanguageString(25162)) + L"»: "), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_EQ(boiler->varsDbObj.ToText(), Vars(before).ToText());
    TakeShot(dialog, "wizard_boiler_refused");
    // A valid value goes through and is stored as a fraction.
    typeInto(L"REND_MAX", "96");
    click(dialog->NextButton());
    EXPECT_EQ(kind(), L"ConnPipe");
    EXPECT_NEAR(boiler->varsDbObj.GetFloat(L"REND_MAX", 0), 0.96f, 1e-5f);
}

// Methane (CH4) at 96 % efficiency, 24 kW useful power, 0.4 % losses and 9 % dry CO2, by hand:
// fuel flow = 24 kW / 0.96 / 50 MJ/kg = 5.0e-4 kg/s; stoichiometric dry CO2 = 1 / (1 + 2 x 3.76)
// = 11.74 %, excess air 11.74 / 9 = 1.304; stoichiometric air 2 x 32 / 16 / 0.232 = 17.24 kg/kg,
// so flue gas = 5.0e-4 x (1 + 1.304 x 17.24) = 0.0117 kg/s.
TEST_F(WizardWindow, TheFlueGasFiguresAppearOnceAFuelIsChosen)
{
    ASSERT_TRUE(goTo(L"Fuel"));
    // The designer chooses the fuel on its page.
    GridFormWindow* fuelGrid = dialog->CurrentGrid();
    fuelGrid->Form().SetValue(L"NAME", L"Metano");
    click(dialog->NextButton());
    ASSERT_EQ(kind(), L"Boiler");
    GridFormWindow* grid = dialog->CurrentGrid();
    grid->Form().SetValue(L"PORT_FUMI_MAX", L"0.001");
    typeInto(L"REND_MAX", "96");
    TakeShot(dialog, "wizard_boiler_fluegas");
    WizardPage* page = dialog->CurrentPage();
    EXPECT_NEAR(page->GetCellFloat(L"POT_FOCO_MAX"), 24000.0f / 0.96f, 1.0f);
    EXPECT_NEAR(page->GetCellFloat(L"PORT_FUMI_MAX"), 0.0117f, 0.0117f * 0.04f);
    EXPECT_GT(page->GetCellFloat(L"TEMP_FUMI_MAX"), 300.0f);
    // The volume flow follows from the mass flow at the flue-gas density of the same temperature.
    EXPECT_GT(page->GetCellFloat(L"PORT_FUMI_VOL_MAX"), 0.0f);
    EXPECT_TRUE(page->status.empty()) << WideToUtf8(page->status);
}

TEST_F(WizardWindow, FinishCalculatesTheSubProjectAndOpensItsResults)
{
    ASSERT_TRUE(goTo(L"Terminal"));
    click(dialog->FinishButton());
    ASSERT_TRUE(Pump([&] { return endCode != 0; }));
    EXPECT_EQ(endCode, kWizardFinish);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], sub);
    EXPECT_EQ(openedMode, kModePlain);
    // A calculated case: the driver left the case's results in the sub-project.
    ASSERT_EQ(sub->resultMaps.size(), 1u);
    Vars project(*sub->resultMaps[0].Find(0));
    EXPECT_TRUE(sheet->calculated) << WideToUtf8(project.Get(L"CALC_DRIVER_ERROR", L""));
    // ... with the verdicts of the run and one result entry per placed item.
    EXPECT_NE(project.Get(L"STATOGEN_C1_V1", L""), L"");
    for (SolarObject* item : sub->items)
        EXPECT_NE(sub->resultMaps[0].Find(item->id), nullptr) << item->id;
}

// The wizard of one placed item opens on its page and offers Finish only; it runs no calculation.
TEST_F(WizardWindow, TheWizardOfOneItemOpensOnItsPageWithFinishOnly)
{
    CloseWindow(dialog);
    dialog = nullptr;
    SolarObject* boiler = itemOfGroup(L"PYRX_BOILER");
    ASSERT_NE(boiler, nullptr);
    sheet = std::make_unique<WizardSheet>(kModePlain, sub, boiler, nullptr, L"", L"");
    dialog = new WizardDialog(nullptr, "Wizard CALCOLO", *sheet);
    dialog->onEnd = [this](int code) { endCode = code; };
    ASSERT_TRUE(ShowAtOrigin(dialog));
    ASSERT_TRUE(dialog->StartPages());
    PumpFor(100);
    EXPECT_EQ(kind(), L"Boiler");
    EXPECT_TRUE(dialog->FinishButton()->IsShown());
    EXPECT_FALSE(dialog->BackButton()->IsEnabled());
    EXPECT_FALSE(dialog->NextButton()->IsEnabled());
    TakeShot(dialog, "wizard_single_item");
    const std::vector<bool> flags = sub->panelFlags;
    click(dialog->FinishButton());
    ASSERT_TRUE(Pump([&] { return endCode != 0; }));
    EXPECT_EQ(endCode, kWizardFinish);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(sub->resultMaps.empty());
    EXPECT_EQ(sub->panelFlags, flags);
    EXPECT_TRUE(boiler->object->defined);
}

} // namespace
