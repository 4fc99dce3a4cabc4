// A designer opens a flue project whose chimney height was saved as "3,5" (edited by hand, or
// written by another tool: files write numbers with a point) and calculates it from the project
// panel, on the program as it ships, with input events only. The chimney's page does not show
// 3.00 m, the leading 3 of the text: its height cell shows "3,5" as the file holds it, light red,
// and Next does not leave the page, its box naming the page, the row and the text. The designer
// types "3,5" as Italian writes it: the page shows 3.50 m, is left, and the chimney holds 3.5 m,
// which the calculation takes.

#include "calcui/results/ResultsDialog.h"
#include "calcui/wizard/WizardDialog.h"
#include "calcui/wizard/model/WizardModel.h"
#include "core/Strings.h"
#include "document/objects/SolarObject.h"
#include "document/project/SolarDoc.h"
#include "document/project/TovraDoc.h"
#include "gridforms/wx/GridFormWindow.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/MainFrame.h"

#include <fstream>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace stored_comma_scenario
{

using namespace guitest;
namespace fs = std::filesystem;

class StoredCommaDay : public ShippedProgram
{
};

TEST_F(StoredCommaDay, AHeightSavedWithADecimalCommaIsShownAsItStandsUntilTyped)
{
    // The flue sample's chimney (3 m), in its item's data and its catalogue copy alike, saved as
    // "3,5" in a copy of the sample.
    std::string text = ReadFileText(Project("FlueSystemFull.tovra"));
    for (int k = 0; k < 2; ++k) {
        const size_t at = text.find("<ALTEZZA>3</ALTEZZA>");
        ASSERT_NE(at, std::string::npos) << "the sample's chimney is no longer 3 m high";
        text.replace(at, 20, "<ALTEZZA>3,5</ALTEZZA>");
    }
    std::ofstream(Project("FlueSystemComma.tovra"), std::ios::binary) << text;

    TovraDoc* doc = OpenFromStartDialog("FlueSystemComma.tovra");
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->subProjects.empty());
    SolarDoc& sub = *doc->subProjects.front();
    SolarObject* chimney = ItemOfGroup(sub, L"PYRX_CHIMNEY");
    ASSERT_NE(chimney, nullptr);
    const int chimneyId = chimney->id;
    Step("the edited sample open");

    std::wstring shownAsHeld, shownAfterRefusal, shownTyped, heldWhileRefused;
    wxColour colourAsHeld, colourTyped;
    bool pageKept = false;
    std::string refusal;
    CalculateFromPanel(
        Frame(), "Calcolo",
        [&](WizardDialog& dialog) {
            bool seen = false;
            NextToFinish(dialog, [&](WizardDialog& shown) {
                if (seen || !shown.CurrentPage() || shown.CurrentPage()->Kind() != L"ChimneyTerm")
                    return true;
                seen = true;
                GridFormWindow* form = shown.CurrentGrid();
                const wxGridCellCoords at = FormCell(form, L"ALTEZZA");
                if (at.GetRow() < 0) {
                    ADD_FAILURE() << "the chimney's page has no height";
                    return false;
                }
                PumpFor(200);
                shownAsHeld = ShownInCell(form, L"ALTEZZA");
                colourAsHeld = form->GetCellBackgroundColour(at.GetRow(), at.GetCol());
                Step("the chimney's page with the height as the file holds it");

                // Next: the page stays, its box naming the page, the row and the text.
                const int page = shown.CurrentIndex();
                const SeenDialog box = WhenMessageBoxShows(wxString::FromUTF8("riga «Altezza»"), wxID_OK,
                                                           [](const wxRect&) { Step("Next refused"); });
                if (!Click(shown.NextButton()) || !Pump([&] { return box->ended; }, 10000)) {
                    ADD_FAILURE() << "Next left the page without a word";
                    return false;
                }
                refusal = box->message.utf8_string();
                pageKept = shown.CurrentIndex() == page;
                heldWhileRefused = chimney->varsDbObj.GetText(L"ALTEZZA");
                shownAfterRefusal = ShownInCell(form, L"ALTEZZA");
                // Without a window manager the closed box leaves the main window above the wizard;
                // a window manager keeps the modal wizard on top: raised as it would be.
                shown.Raise();
                PumpFor(200);
                Step("the page kept");

                // The height typed key by key as Italian writes it.
                if (!ClickGridCell(form, at.GetRow(), at.GetCol()) || !RetypeCurrentCell(form, "3,5"))
                    return false;
                Pump([&] { return ShownInCell(form, L"ALTEZZA") == L"3.50 m"; }, 3000);
                PumpFor(200);
                shownTyped = ShownInCell(form, L"ALTEZZA");
                colourTyped = form->GetCellBackgroundColour(at.GetRow(), at.GetCol());
                Step("3,5 typed");
                return true;
            });
            EXPECT_TRUE(seen) << "no page of the chimney";
        },
        [&](results::ResultsDialog& dialog) {
            // The calculation took the height typed.
            ASSERT_FALSE(sub.resultMaps.empty());
            const Vars* calculated = sub.resultMaps[0].Find(chimneyId);
            ASSERT_NE(calculated, nullptr);
            EXPECT_EQ(Vars(*calculated).GetText(L"ALTEZZA"), L"3.5");
            Click(dialog.OkButton());
        });

    EXPECT_EQ(shownAsHeld, L"3,5");
    EXPECT_EQ(colourAsHeld, wxColour(255, 127, 127)) << colourAsHeld.GetAsString().utf8_string();
    EXPECT_TRUE(pageKept) << "Next left the page";
    EXPECT_NE(refusal.find("Pagina «Camino : "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("riga «Altezza»: il valore salvato «3,5» non è un numero (i numeri si salvano con "
                           "il punto per i decimali): scrivete il valore."),
              std::string::npos)
        << refusal;
    EXPECT_EQ(heldWhileRefused, L"3,5") << "the refused page changed the chimney";
    EXPECT_EQ(shownAfterRefusal, L"3,5");
    EXPECT_EQ(shownTyped, L"3.50 m");
    EXPECT_NE(colourTyped, wxColour(255, 127, 127));
    EXPECT_EQ(chimney->varsDbObj.GetText(L"ALTEZZA"), L"3.5");
    Step("the chimney 3.5 m high");
}

} // namespace stored_comma_scenario
