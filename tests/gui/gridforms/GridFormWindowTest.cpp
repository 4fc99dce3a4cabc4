// The grid form window under a virtual display: typing into a unit cell, picking choices,
// clicking cell controls, validation colours, tips, a broken file's message, and the picture
// button. Screenshots are kept when TOVRA_KEEP_SHOTS names a folder.

// First: it brings muParser's headers, which must come before wx's (wx defines _UNICODE, which
// would turn muParser's strings wide).
#include "gridforms/FormTestSupport.h"

#include "gridforms/wx/GridFormWindow.h"
#include "gridforms/wx/MultiLineTip.h"
#include "gridforms/wx/PictureButton.h"
#include "gridforms/wx/WxUiServices.h"
#include "gui/GuiDriver.h"
#include "gui/GuiTestSupport.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

using namespace formtest;
using namespace guitest;

namespace
{

std::wstring sample(const char* name)
{
    return Utf8ToWide(std::string(TOVRA_SOURCE_DIR "/Data/Gui/") + name);
}

// A frame at (0,0) holding one grid form that fills it.
class FormWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetUi(&m_ui);
        frame = new wxFrame(nullptr, wxID_ANY, "Grid form", wxPoint(0, 0), wxSize(640, 560));
        grid = new GridFormWindow(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
        ASSERT_TRUE(ShowAtOrigin(frame));
        grid->Form().owner = &owner;
    }
    void TearDown() override
    {
        CloseWindow(frame);
        SetUi(nullptr);
    }
    // Gives the grid the keyboard focus (there is no window manager to do it).
    bool focusGrid()
    {
        grid->SetFocus();
        return Pump([&] {
            const wxWindow* f = wxWindow::FindFocus();
            return f == grid || f == grid->GetGridWindow();
        });
    }
    // The centre of a cell, or a point at dx, dy from its top-left, in the grid window's client
    // coordinates.
    wxPoint cellPoint(int row, int col, int dx = -1, int dy = -1)
    {
        const wxRect r = grid->CellToRect(row, col);
        const wxPoint at = grid->CalcScrolledPosition(r.GetPosition());
        return wxPoint(at.x + (dx < 0 ? r.width / 2 : dx), at.y + (dy < 0 ? r.height / 2 : dy));
    }
    // The sample form loaded and drawn, with no event of the loading left.
    void loadSample()
    {
        ASSERT_TRUE(grid->LoadXml(sample("SampleForm.xml")));
        PumpFor(100);
        owner.events.clear();
    }
    const GridCell& cell(const wchar_t* id) { return *grid->Form().FindCell(id); }
    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const auto& e : owner.events)
            out.push_back(e.code);
        return out;
    }

    FormFolder folder;
    WxUiServices m_ui;
    wxFrame* frame = nullptr;
    GridFormWindow* grid = nullptr;
    RecordingOwner owner;
};

TEST_F(FormWindow, TypingIntoAUnitCellStoresTheInternalValue)
{
    ASSERT_NO_FATAL_FAILURE(loadSample());
    const GridCell& power = cell(L"POWER");
    wxWindow* cells = grid->GetGridWindow();
    ClickAt(cells, cellPoint(power.top, power.left));
    ASSERT_TRUE(Pump([&] { return grid->GetGridCursorRow() == power.top && grid->GetGridCursorCol() == power.left; }));
    ASSERT_TRUE(focusGrid());
    ASSERT_TRUE(RetypeCurrentCell(grid, "2500 W")); // F2 opens the cell's drop-down editor with its text
    ASSERT_TRUE(Pump([&] { return !owner.events.empty() && owner.events.back().code == 1; }));

    // Typed in W: stored in W (internal), the text kept as typed, the list in every unit.
    EXPECT_FLOAT_EQ(power.definition->value, 2500.0f);
    EXPECT_EQ(grid->GetCellValue(power.top, power.left), "2500 W");
    EXPECT_EQ(grid->Form().Table().Style(power.top, power.left).choiceList.value_or(L""), L"2.5 kW\n2500 W");
    // Events: the text changed while typing (2) and one end of the edit (1), in that order.
    const std::vector<int> seen = codes();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), 1);
    EXPECT_EQ(owner.events.back().id, L"POWER");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end() - 1, [](int c) { return c == 2; }));
    TakeShot(frame, "gridform-unit-cell");
}

// A user selects the cell and types: the first key opens the editor and is the text's first
// character (it was dropped, so "2500 W" came out as "500 W"), the cell's old text replaced.
TEST_F(FormWindow, TypingStraightIntoASelectedCellKeepsTheFirstKey)
{
    ASSERT_NO_FATAL_FAILURE(loadSample());
    const GridCell& power = cell(L"POWER");
    ClickAt(grid->GetGridWindow(), cellPoint(power.top, power.left));
    ASSERT_TRUE(Pump([&] { return grid->GetGridCursorRow() == power.top && grid->GetGridCursorCol() == power.left; }));
    ASSERT_TRUE(focusGrid());
    for (const char* typed : {"2500 W", "7 kW"}) {
        Type(typed); // no F2: the first key opens the drop-down editor
        Key(WXK_RETURN);
        ASSERT_TRUE(Pump([&] { return !grid->IsCellEditControlEnabled(); }));
        PumpFor(50);
        EXPECT_EQ(grid->GetCellValue(power.top, power.left).utf8_string(), typed);
        ClickAt(grid->GetGridWindow(), cellPoint(power.top, power.left)); // Return moved the cursor down
        ASSERT_TRUE(Pump([&] { return grid->GetGridCursorRow() == power.top; }));
        ASSERT_TRUE(focusGrid());
    }
    EXPECT_FLOAT_EQ(power.definition->value, 7000.0f); // 7 kW stored in W
}

TEST_F(FormWindow, PickingChoicesAndClickingCellControls)
{
    ASSERT_NO_FATAL_FAILURE(loadSample());
    wxWindow* cells = grid->GetGridWindow();

    // A radio cell: the third line (Roof) of a 66-pixel-high cell.
    const GridCell& place = cell(L"PLACE");
    ClickAt(cells, cellPoint(place.top, place.left, 30, 55));
    EXPECT_EQ(grid->Form().GetValue(L"PLACE"), L"Roof");
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back().code, 2);
    EXPECT_EQ(owner.events.back().id, L"PLACE");

    // A check box toggles.
    const GridCell& condensing = cell(L"CONDENSING");
    ClickAt(cells, cellPoint(condensing.top, condensing.left));
    EXPECT_EQ(grid->Form().GetValue(L"CONDENSING"), L"1");
    grid->Form().EvalParserCells();
    EXPECT_EQ(grid->Form().GetValue(L"EFFICIENCY"), L"0.98");

    // A button cell sends event 2 with itself and stores nothing.
    owner.events.clear();
    const GridCell& check = cell(L"CHECK");
    ClickAt(cells, cellPoint(check.top, check.left));
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].code, 2);
    EXPECT_EQ(owner.events[0].id, L"CHECK");

    // A combo box: choose Oil from its list.
    owner.events.clear();
    const GridCell& fuel = cell(L"FUEL");
    ClickAt(cells, cellPoint(fuel.top, fuel.left));
    ASSERT_TRUE(focusGrid());
    ASSERT_TRUE(RetypeCurrentCell(grid, "Oil"));
    ASSERT_TRUE(Pump([&] { return grid->Form().GetValue(L"FUEL") == L"Oil"; }));
    ASSERT_FALSE(owner.events.empty());
    EXPECT_EQ(owner.events.back().id, L"FUEL");
    TakeShot(frame, "gridform-controls");
}

TEST_F(FormWindow, HeaderClicksSelectRowsAndRightClicksReachTheOwner)
{
    ASSERT_NO_FATAL_FAILURE(loadSample());
    wxWindow* cells = grid->GetGridWindow();
    ClickAt(cells, cellPoint(3, 0)); // the row-header column of row 3
    ASSERT_TRUE(Pump([&] { return !owner.events.empty(); }));
    EXPECT_EQ(owner.events.back().code, 3);
    EXPECT_EQ(owner.events.back().top, 3);
    EXPECT_EQ(owner.events.back().bottom, 3);
    EXPECT_EQ(owner.events.back().left, 0);
    owner.events.clear();
    wxUIActionSimulator sim;
    MoveTo(cells, cellPoint(6, 3)); // no named cell there
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(Pump([&] { return !owner.events.empty(); }));
    EXPECT_EQ(owner.events.back().code, 4);
    EXPECT_EQ(owner.events.back().id, L"");
    EXPECT_EQ(owner.events.back().top, 6);
    EXPECT_EQ(owner.events.back().left, 3);
}

TEST_F(FormWindow, ValidationColoursTheCellsAndTipsExplain)
{
    ASSERT_TRUE(grid->LoadXml(sample("SampleForm.xml")));
    grid->Form().SetFloat(L"POWER", 120000.0f); // 120 kW: above 100 kW
    grid->Form().SetFloat(L"LENGTH", 1.0f);
    Vars out;
    EXPECT_EQ(grid->Form().SetVars(&out), -1); // NAME is required and empty
    PumpFor(150);
    wxWindow* cells = grid->GetGridWindow();
    const GridCell& power = cell(L"POWER");
    const GridCell& name = cell(L"NAME");
    // Near the right edge of each cell, away from its text: the error colour (255,127,127).
    const wxRect pr = grid->CellToRect(power.top, power.left);
    EXPECT_EQ(PixelAt(cells, cellPoint(power.top, power.left, pr.width - 6, pr.height / 2)), wxColour(255, 127, 127));
    const wxRect nr = grid->CellToRect(name.top, name.left);
    EXPECT_EQ(PixelAt(cells, cellPoint(name.top, name.left, nr.width - 6, nr.height / 2)), wxColour(255, 127, 127));
    // A valid cell keeps white.
    const GridCell& length = cell(L"LENGTH");
    const wxRect lr = grid->CellToRect(length.top, length.left);
    EXPECT_EQ(PixelAt(cells, cellPoint(length.top, length.left, lr.width - 6, lr.height / 2)), *wxWHITE);

    // Resting the mouse on the power cell shows its tip under the pointer: the limits.
    auto tipShown = [&](const std::wstring& text) {
        return Pump([&] {
            return grid->CurrentTip() && grid->CurrentTip()->Text() == text && grid->CurrentTip()->IsShownOnScreen();
        });
    };
    const wxPoint powerPoint = cellPoint(power.top, power.left);
    MoveTo(cells, powerPoint);
    ASSERT_TRUE(tipShown(L"Allowed from 5.000 kW to 100.0 kW"));
    EXPECT_EQ(grid->CurrentTip()->TipRect().y, cells->ClientToScreen(powerPoint).y + 18);
    MoveTo(cells, cellPoint(name.top, name.left));
    ASSERT_TRUE(tipShown(L"A value is needed"));

    // Once valid, the name cell's own tip comes back: two lines, twice as high as one.
    grid->Form().SetValue(L"NAME", L"Boiler 24");
    grid->Form().SetFloat(L"POWER", 24000.0f);
    EXPECT_EQ(grid->Form().SetVars(&out), 1);
    MoveTo(cells, cellPoint(power.top, power.left));
    MoveTo(cells, cellPoint(name.top, name.left, 20, 5));
    ASSERT_TRUE(tipShown(L"Name of the appliance\nas the reports show it"));
    EXPECT_EQ(grid->CurrentTip()->TipRect().height, 2 * grid->CurrentTip()->LineHeight());

    grid->Form().SetFloat(L"POWER", 120000.0f);
    grid->Form().SetVars(&out);
    MoveTo(cells, powerPoint);
    ASSERT_TRUE(tipShown(L"Allowed from 5.000 kW to 100.0 kW"));
    PumpFor(100);
    EXPECT_EQ(PixelAt(cells, cellPoint(name.top, name.left, nr.width - 6, nr.height / 2)), *wxWHITE); // valid again
    TakeShot(frame, "gridform-validation");
}

TEST_F(FormWindow, BrokenDefinitionIsToldInAMessageBox)
{
    const std::wstring path = folder.write("broken.xml", Definition(3, 2,
                                                                    "<rows/><columns/><cells>"
                                                                    "<cell id=\"A\" row=\"1\" col=\"1\"/>"
                                                                    "<cell id=\"B\" row=\"7\" col=\"1\"/>"
                                                                    "</cells>"));
    bool loaded = true;
    wxTEST_DIALOG(loaded = grid->LoadXml(path), wxExpectModal<wxMessageDialog>(wxID_OK).Describe("the cell-2 error"));
    EXPECT_FALSE(loaded);
    EXPECT_NE(grid->Form().FindCell(L"A"), nullptr); // what was read is shown
    EXPECT_NE(folder.log().find("cell 2 is wrong"), std::string::npos);
}

// --- the picture button --------------------------------------------------------------------

class PictureButtonWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Picture button", wxPoint(0, 0), wxSize(240, 160));
        // A panel holds the button (a frame's only child would be stretched over it).
        panel = new wxPanel(frame, wxID_ANY);
        panel->SetBackgroundColour(wxColour(0, 90, 160));
        button = new PictureButton(panel, 1001, wxPoint(40, 40), wxSize(64, 60));
        wxBitmap normal(wxString(TOVRA_SOURCE_DIR "/Data/Gui/Buttons/Open1.png"), wxBITMAP_TYPE_PNG);
        wxBitmap hover(wxString(TOVRA_SOURCE_DIR "/Data/Gui/Buttons/Open0.png"), wxBITMAP_TYPE_PNG);
        ASSERT_EQ(button->SetImages(hover, normal, *wxWHITE), 0);
        button->SetBorder(false);
        button->SetSeeThrough(true);
        panel->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks; }, 1001);
        ASSERT_TRUE(ShowAtOrigin(frame));
    }
    void TearDown() override { CloseWindow(frame); }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    PictureButton* button = nullptr;
    int clicks = 0;
};

TEST_F(PictureButtonWindow, HoverSwitchesPicturesAndClicksReachTheParent)
{
    // The picture is 48 x 44 in a 64 x 60 button: its top-left at (8, 8); the folder's fill at
    // picture (20, 25) is button (28, 33); the picture's corner (2, 2) is transparent.
    MoveTo(frame, wxPoint(5, 5));
    PumpFor(100);
    EXPECT_FALSE(button->Model().mouseOver);
    EXPECT_EQ(PixelAt(button, wxPoint(28, 33)), wxColour(200, 170, 110)); // picture 1
    EXPECT_EQ(PixelAt(button, wxPoint(10, 10)), wxColour(0, 90, 160));    // the frame shows through
    TakeShot(frame, "picturebutton-normal");

    MoveTo(button, wxPoint(32, 30));
    ASSERT_TRUE(Pump([&] { return button->Model().mouseOver; }));
    PumpFor(100);
    EXPECT_EQ(PixelAt(button, wxPoint(28, 33)), wxColour(255, 190, 40)); // picture 0
    EXPECT_EQ(PixelAt(button, wxPoint(10, 10)), wxColour(0, 90, 160));   // magenta is transparent
    TakeShot(frame, "picturebutton-hover");

    ClickAt(button, wxPoint(32, 30));
    ASSERT_TRUE(Pump([&] { return clicks == 1; }));
    DoubleClickAt(button, wxPoint(32, 30));
    EXPECT_TRUE(Pump([&] { return clicks == 3; })); // a double click is two clicks

    MoveTo(frame, wxPoint(5, 5));
    ASSERT_TRUE(Pump([&] { return !button->Model().mouseOver; }));
    PumpFor(100);
    EXPECT_EQ(PixelAt(button, wxPoint(28, 33)), wxColour(200, 170, 110));
}

} // namespace
