// The quote dialog on the flue sample under a virtual display: groups and totals, a quantity edit,
// the cascade discounts, an item added through the catalogue filter, the sheets and the RTF
// offer. Files are opened through a recording hook, never with a program.

#include "gui/ui/UiSampleSupport.h"

#include "gui/GuiTestSupport.h"
#include "SheetReader.h"
#include "reports/RtfTestSupport.h"
#include "ui/filter/CatalogFilterDialog.h"
#include "ui/quote/QuoteDialog.h"
#include "ui/quote/model/ShellOpen.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "core/UiServices.h"

#include <algorithm>
#include <fmt/xchar.h>
#include <functional>

using namespace guitest;
using namespace quoteui;

namespace
{

// Runs steps one timer tick apart on the modal dialog that opens next (the modal loop keeps
// running, and painting, between the steps).
class ModalDriver : public wxTimer
{
  public:
    using Step = std::function<void(wxDialog*)>;
    explicit ModalDriver(std::vector<Step> steps) : m_steps(std::move(steps)) { Start(150); }
    void Notify() override
    {
        wxDialog* modal = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                modal = d;
        if (!modal || m_next >= m_steps.size())
            return;
        m_steps[m_next++](modal);
        if (m_next >= m_steps.size())
            Stop();
    }
    bool done() const { return m_next >= m_steps.size(); }

  private:
    guitest::ModalAnswerScope m_answering;
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

class QuoteDialogWindow : public uisample::SampleTest
{
  protected:
    void SetUp() override
    {
        uisample::SampleTest::SetUp();
        if (HasFatalFailure())
            return;
        SetShellOpenHook([this](const ShellOpenRequest& r) {
            opened.push_back(r);
            return true;
        });
        dialog = new QuoteDialog(nullptr, *sub);
        dialog->Open();
        ASSERT_TRUE(ShowAtOrigin(dialog));
    }
    void TearDown() override
    {
        if (dialog)
            CloseWindow(dialog);
        SetShellOpenHook(nullptr);
        uisample::SampleTest::TearDown();
    }

    wxPoint cellPoint(int gridRow, int col)
    {
        wxGrid* grid = dialog->Grid();
        const wxRect r = grid->CellToRect(gridRow - 1, col);
        const wxPoint at = grid->CalcScrolledPosition(r.GetPosition());
        return wxPoint(at.x + r.width / 2, at.y + r.height / 2);
    }
    void click(int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    }
    void typeInto(wxTextCtrl* field, const char* text)
    {
        ClickAt(field, wxPoint(10, field->GetSize().y / 2));
        field->SetFocus();
        Pump([&] { return wxWindow::FindFocus() == field; });
        field->SelectAll();
        Type(text);
    }
    // Edits a grid cell as a user does: click, F2, type, Enter.
    void editCell(int gridRow, int col, const char* text)
    {
        wxGrid* grid = dialog->Grid();
        ClickAt(grid->GetGridWindow(), cellPoint(gridRow, col));
        ASSERT_TRUE(Pump([&] { return grid->GetGridCursorRow() == gridRow - 1 && grid->GetGridCursorCol() == col; }));
        grid->GetGridWindow()->SetFocus();
        Pump([&] { return wxWindow::FindFocus() == grid->GetGridWindow() || wxWindow::FindFocus() == grid; });
        Key(WXK_F2);
        if (!Pump([&] { return grid->IsCellEditControlEnabled(); }, 1000)) {
            ClickAt(grid->GetGridWindow(), cellPoint(gridRow, col));
            Key(WXK_F2);
        }
        ASSERT_TRUE(Pump([&] { return grid->IsCellEditControlEnabled(); }))
            << "focus " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetClassInfo()->GetClassName() : L"none")
            << " readonly " << grid->IsReadOnly(gridRow - 1, col) << " cursor " << grid->GetGridCursorRow() << ","
            << grid->GetGridCursorCol();
        Key('A', wxMOD_CONTROL);
        Type(text);
        Key(WXK_RETURN);
        ASSERT_TRUE(Pump([&] { return !grid->IsCellEditControlEnabled(); }));
        PumpFor(100);
    }
    int firstItemRow(int group) { return dialog->Model().GroupGridRow(group) + 1; }

    QuoteDialog* dialog = nullptr;
    std::vector<ShellOpenRequest> opened;
};

TEST_F(QuoteDialogWindow, GroupsQuantityEditAndCascadeDiscounts)
{
    // The sample has no quote: opening generated it from the design.
    ASSERT_FALSE(sub->quoteRows.empty());
    QuoteModel& model = dialog->Model();
    ASSERT_FALSE(model.Groups().empty());
    EXPECT_TRUE(dialog->Grid()->IsRowShown(0));
    EXPECT_FALSE(dialog->Grid()->IsRowShown(1)) << "groups start closed";
    TakeShot(dialog, "quote-closed-groups");

    // A click on the group's button opens it.
    ClickAt(dialog->Grid()->GetGridWindow(), cellPoint(1, kColDesc));
    ASSERT_TRUE(Pump([&] { return dialog->Grid()->IsRowShown(1); }));
    EXPECT_TRUE(model.Groups()[0].open);

    // Quantity 3 of the first row: its amount is 3 x its price.
    const int r = firstItemRow(0);
    Vars* row = model.FindRowVars(r);
    ASSERT_NE(row, nullptr);
    const float price = row->GetFloat(L"PRICE", 0.0f);
    editCell(r, kColQty, "3");
    row = model.FindRowVars(r);
    EXPECT_EQ(row->GetFloat(L"QTY", 0.0f), 3.0f);
    EXPECT_EQ(row->Get(L"TPRICE", L""), fmt::format(L"{:.2f}", 3.0 * price));
    EXPECT_EQ(dialog->Grid()->GetCellValue(r - 1, kColListAmount), wxString(fmt::format(L"{:.2f}", 3.0 * price)));
    EXPECT_TRUE(doc.IsModified());

    // A quantity that is not a number is refused: the row keeps 3.
    editCell(r, kColQty, "abc");
    EXPECT_EQ(model.FindRowVars(r)->GetFloat(L"QTY", 0.0f), 3.0f);

    // The quote cut down to that one row, opened for modification and priced 1000.
    std::vector<int> others;
    for (int g = 1; g <= model.GridRowCount(); ++g)
        if (g != r)
            others.push_back(g);
    dialog->SelectGridRows(others);
    click(ID_QUOTE_DELETE);
    ASSERT_TRUE(Pump([&] { return sub->quoteRows.size() == 1; }));
    ASSERT_TRUE(Pump([&] { return model.GridRowCount() == 2; }));
    ClickAt(dialog->Grid()->GetGridWindow(), cellPoint(1, kColDesc)); // open the one group
    ASSERT_TRUE(Pump([&] { return dialog->Grid()->IsRowShown(1); }));
    dialog->SelectGridRows({2});
    click(ID_QUOTE_MODIFY);
    ASSERT_TRUE(Pump([&] { return sub->quoteRows[0].Get(L"MODIFY_ROW", L"") == L"MODIFY"; }));
    editCell(2, kColQty, "1");
    editCell(2, kColPrice, "1000");
    EXPECT_EQ(sub->quoteRows[0].Get(L"TPRICE_VAR", L""), L"1000.00");
    click(ID_QUOTE_REBUILD);

    // 1000 less 10 %, 10 % and 10 %: 900, 810, 729.
    for (int i = 0; i < 3; ++i)
        typeInto(dialog->DiscountField(i), "10");
    ASSERT_TRUE(Pump([&] { return dialog->TotalField()->GetValue() == "729.00"; })) << dialog->TotalField()->GetValue();
    EXPECT_EQ(sub->projectVars.Get(L"TOTAL", L""), L"729.00");
    EXPECT_EQ(sub->projectVars.Get(L"TP_LIST", L""), L"1000.00");
    TakeShot(dialog, "quote-discounts-729");

    // In English a comma decimal is refused and shown, naming the field: the stored discount stays
    // 10.0 (not the 10 typed on the way to "10,5").
    typeInto(dialog->DiscountField(2), "10,5");
    ASSERT_TRUE(Pump([&] { return dialog->LastTotals().refused[2]; }));
    EXPECT_EQ(sub->projectVars.Get(L"DISC3", L""), L"10.0");
    EXPECT_EQ(dialog->TotalField()->GetValue(), "729.00");
    ASSERT_TRUE(Pump([&] { return dialog->RefusalText()->IsShownOnScreen(); }));
    EXPECT_EQ(dialog->RefusalText()->GetLabelText(),
              L"Discount 3 %: \u00ab10,5\u00bb is not a number, which is written as 12.5; the quote keeps 10.0 %.");
}

TEST_F(QuoteDialogWindow, ItemAddedThroughTheFilterJoinsItsGroup)
{
    QuoteModel& model = dialog->Model();
    const size_t before = sub->quoteRows.size();
    int boilerGroup = -1;
    for (size_t g = 0; g < model.Groups().size(); ++g)
        if (model.Groups()[g].name == L"01 Generatori")
            boilerGroup = static_cast<int>(g);
    ASSERT_GE(boilerGroup, 0) << "the flue sample's quote has a boiler group";

    bool listed = false;
    ModalDriver driver({
        [&](wxDialog* d) {
            auto* filter = dynamic_cast<filterui::CatalogFilterDialog*>(d);
            ASSERT_NE(filter, nullptr);
            filter->SetFilterText(0, L"AUREA35B");
            filter->RunFilter();
        },
        [&](wxDialog* d) {
            auto* filter = static_cast<filterui::CatalogFilterDialog*>(d);
            listed = filter->Model().results.size() == 1;
            filter->SetChecked(0, true);
            TakeShot(filter, "filter-one-item");
        },
        [&](wxDialog* d) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d->FindWindow(wxID_OK));
            d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
        },
    });
    click(ID_QUOTE_CATALOGUE);
    ASSERT_TRUE(Pump([&] { return driver.done() && sub->quoteRows.size() == before + 1; }, 8000));
    EXPECT_TRUE(listed);

    // The new manual row stands at the end of the boiler group, and the group's rows are shown.
    int found = -1;
    for (int r = 1; r <= model.GridRowCount(); ++r)
        if (Vars* row = model.FindRowVars(r); row && row->Get(L"CODE", L"") == L"FN-AUREA35B")
            found = r;
    ASSERT_GT(found, 0);
    Vars* added = model.FindRowVars(found);
    EXPECT_EQ(added->Get(L"ORIGIN_PREV", L""), L"MANUAL");
    EXPECT_EQ(added->Get(L"QTY", L""), L"1");
    EXPECT_EQ(added->Get(L"LEVEL1", L""), L"01 Generatori");
    const int groupRow = model.GroupGridRow(boilerGroup);
    EXPECT_GT(found, groupRow);
    for (int r = groupRow + 1; r < found; ++r)
        EXPECT_EQ(model.FindRowVars(r)->Get(L"LEVEL1", L""), L"01 Generatori");
    EXPECT_EQ(model.Rows()[static_cast<size_t>(found - 1)].headerColour, kColourManual);
    TakeShot(dialog, "quote-after-filter");
}

TEST_F(QuoteDialogWindow, ReplacementTakesThePlaceOfTheSelectedRows)
{
    QuoteModel& model = dialog->Model();
    // Open every group and pick the first item rows of the first two groups.
    for (size_t g = 0; g < model.Groups().size(); ++g)
        model.ToggleGroup(static_cast<int>(g));
    dialog->FillGrid(true);
    ASSERT_GE(model.Groups().size(), 2u);
    const int first = model.GroupGridRow(0) + 1;
    const int second = model.GroupGridRow(1) + 1;
    const std::wstring firstCode = model.FindRowVars(first)->Get(L"CODE", L"");
    const std::wstring secondCode = model.FindRowVars(second)->Get(L"CODE", L"");
    const size_t before = sub->quoteRows.size();
    dialog->SelectGridRows({first, second});

    ModalDriver driver({
        [&](wxDialog* d) {
            auto* filter = static_cast<filterui::CatalogFilterDialog*>(d);
            filter->SetFilterText(0, L"FN-AUREA24BGPL");
            filter->RunFilter();
        },
        [&](wxDialog* d) { static_cast<filterui::CatalogFilterDialog*>(d)->SetChecked(0, true); },
        [&](wxDialog* d) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d->FindWindow(wxID_OK));
            d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
        },
    });
    click(ID_QUOTE_REPLACE);
    ASSERT_TRUE(Pump([&] { return driver.done() && sub->quoteRows.size() == before - 1; }, 8000));
    std::vector<std::wstring> codes;
    for (Vars& row : sub->quoteRows) {
        codes.push_back(row.Get(L"CODE", L""));
        EXPECT_FALSE(row.Contains(L"_REPLACE_"));
    }
    EXPECT_EQ(std::count(codes.begin(), codes.end(), firstCode), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), secondCode), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), L"FN-AUREA24BGPL"), 1);
}

// The buttons that cannot act look disabled and do nothing, the others look enabled: on a quote
// without rows (the design quoted nothing) only a new item from the catalogue and regenerating
// can act; once the user adds an item every command on rows and every output can, and when the
// user deletes it again they cannot.
class QuoteButtons : public uisample::SampleTest
{
  protected:
    void SetUp() override
    {
        uisample::SampleTest::SetUp();
        if (HasFatalFailure())
            return;
        SetShellOpenHook([this](const ShellOpenRequest& r) {
            opened.push_back(r);
            return true;
        });
        sub->quoteRows.clear();
        QuoteDialogHooks hooks;
        hooks.generate = [](SolarDoc&, bool& completed) {
            completed = true;
            return true;
        };
        dialog = new QuoteDialog(nullptr, *sub, std::move(hooks));
        dialog->Open();
        ASSERT_TRUE(ShowAtOrigin(dialog));
    }
    void TearDown() override
    {
        if (dialog)
            CloseWindow(dialog);
        SetShellOpenHook(nullptr);
        uisample::SampleTest::TearDown();
    }
    // The commands that can act on the quote (the others cannot), each as its button shows it.
    void expectActing(bool rows, const char* when)
    {
        struct Command {
            int id;
            const char* name;
            bool needsRows;
        };
        const Command commands[] = {
            {ID_QUOTE_DELETE, "delete rows", true},  {ID_QUOTE_SPECIAL, "special piece", true},
            {ID_QUOTE_MODIFY, "modify row", true},   {ID_QUOTE_REPLACE, "replace", true},
            {ID_QUOTE_NOTE, "notes", true},          {ID_QUOTE_REBUILD, "refresh", true},
            {ID_QUOTE_OFFER, "offer", true},         {ID_QUOTE_OFFER_SX, "offer, left layout", true},
            {ID_QUOTE_HTML, "spreadsheet", true},    {ID_QUOTE_CATALOGUE, "new item", false},
            {ID_QUOTE_REGENERATE, "regenerate", false}, {ID_QUOTE_CLOSE, "OK", false},
        };
        for (const Command& c : commands) {
            auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(c.id));
            ASSERT_NE(button, nullptr) << c.name;
            EXPECT_EQ(button->IsEnabled(), rows || !c.needsRows) << c.name << " " << when;
            EXPECT_TRUE(button->IsShown()) << c.name;
            // Wholly inside the window, its label not cut by its neighbours.
            const wxRect at = button->GetRect();
            EXPECT_GE(at.x, 0) << c.name;
            EXPECT_LE(at.GetRight(), dialog->GetClientSize().x) << c.name;
            EXPECT_GE(at.width, button->GetBestSize().x) << c.name << ": its label is cut";
        }
    }
    void clickButton(int id)
    {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        ClickAt(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
        PumpFor(300);
    }

    QuoteDialog* dialog = nullptr;
    std::vector<ShellOpenRequest> opened;
};

TEST_F(QuoteButtons, ThoseThatCannotActLookDisabledAndDoNothing)
{
    ASSERT_TRUE(sub->quoteRows.empty());
    expectActing(false, "on an empty quote");
    TakeShot(dialog, "quote-empty");
    // Clicked all the same: nothing is written, no message asks anything.
    const std::filesystem::path folder = uisample::SampleFolder::Get().path();
    for (int id : {ID_QUOTE_OFFER, ID_QUOTE_HTML, ID_QUOTE_DELETE})
        clickButton(id);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "FlueSystemFull_OfferDX.rtf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "FlueSystemFull_Offer.xlsx"));

    // A boiler from the catalogue: the quote has a row to act on and to write.
    ModalDriver driver({
        [&](wxDialog* d) {
            auto* filter = dynamic_cast<filterui::CatalogFilterDialog*>(d);
            ASSERT_NE(filter, nullptr);
            filter->SetFilterText(0, L"AUREA35B");
            filter->RunFilter();
        },
        [&](wxDialog* d) { static_cast<filterui::CatalogFilterDialog*>(d)->SetChecked(0, true); },
        [&](wxDialog* d) {
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(d->FindWindow(wxID_OK));
            d->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
        },
    });
    clickButton(ID_QUOTE_CATALOGUE);
    ASSERT_TRUE(Pump([&] { return driver.done() && sub->quoteRows.size() == 1; }, 8000));
    PumpFor(200);
    expectActing(true, "with one row");
    TakeShot(dialog, "quote-one-row");
    clickButton(ID_QUOTE_HTML);
    ASSERT_TRUE(Pump([&] { return opened.size() == 1; }));
    EXPECT_TRUE(std::filesystem::exists(folder / "FlueSystemFull_Offer.xlsx"));

    // The row deleted: the quote is empty again.
    const wxRect group = dialog->Grid()->CellToRect(0, kColDesc); // the group's button opens it
    ClickAt(dialog->Grid()->GetGridWindow(), wxPoint(group.x + group.width / 2, group.y + group.height / 2));
    ASSERT_TRUE(Pump([&] { return dialog->Grid()->IsRowShown(1); }));
    dialog->SelectGridRows({2});
    clickButton(ID_QUOTE_DELETE);
    ASSERT_TRUE(Pump([&] { return sub->quoteRows.empty(); }));
    expectActing(false, "once the row is deleted");
    std::filesystem::remove(folder / "FlueSystemFull_Offer.xlsx");
}

// The two sheets and the offer are written beside the project, named after it, and the dialog
// says where the last one went.
TEST_F(QuoteDialogWindow, SheetsAndOfferAreWrittenBesideTheProject)
{
    QuoteModel& model = dialog->Model();
    const std::filesystem::path folder = uisample::SampleFolder::Get().path();
    click(ID_QUOTE_HTML);
    ASSERT_TRUE(Pump([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0].path, Utf8ToWide((folder / "FlueSystemFull_Offer.xlsx").string()));
    const testsupport::Sheet whole = testsupport::ReadSheet((folder / "FlueSystemFull_Offer.xlsx").string());
    ASSERT_TRUE(whole.ok) << whole.error;
    // The heads in row 3, then one row per group and one per quote row; each row's amount a number.
    const int last = 3 + static_cast<int>(model.Groups().size() + sub->quoteRows.size());
    for (int r = 4; r <= last; ++r) {
        const testsupport::SheetCell* amount = whole.at("I" + std::to_string(r));
        ASSERT_NE(amount, nullptr) << r;
        EXPECT_TRUE(amount->number) << r;
    }
    EXPECT_EQ(whole.at("A" + std::to_string(last + 1)), nullptr);
    EXPECT_EQ(dialog->LastOutput(), opened[0].path);
    EXPECT_NE(dialog->OutputText()->GetLabel().Find(wxString(opened[0].path)), wxNOT_FOUND);

    click(ID_QUOTE_HTML_GROUPS);
    ASSERT_TRUE(Pump([&] { return opened.size() == 2; }));
    const testsupport::Sheet groups = testsupport::ReadSheet((folder / "FlueSystemFull_Offer_groups.xlsx").string());
    ASSERT_TRUE(groups.ok) << groups.error;
    const int lastGroup = 3 + static_cast<int>(model.Groups().size());
    EXPECT_NE(groups.at("A" + std::to_string(lastGroup)), nullptr);
    EXPECT_EQ(groups.at("A" + std::to_string(lastGroup + 1)), nullptr);

    click(ID_QUOTE_OFFER);
    ASSERT_TRUE(Pump([&] { return opened.size() == 3; }, 8000));
    EXPECT_EQ(opened[2].path, Utf8ToWide((folder / "FlueSystemFull_OfferDX.rtf").string()));
    EXPECT_FALSE(opened[2].shown);
    const rtftest::RtfDocument offer =
        rtftest::ParseRtf(testsupport::TempAppFolder::read(folder / "FlueSystemFull_OfferDX.rtf"));
    EXPECT_TRUE(offer.ok) << offer.error;
    EXPECT_EQ(offer.text.find("%$"), std::string::npos);
    EXPECT_EQ(dialog->LastOutput(), opened[2].path);
    // The print rows hold one row per group.
    EXPECT_EQ(sub->quoteRows2.size(), model.Groups().size());
    TakeShot(dialog, "quote-outputs");
}

} // namespace

namespace
{

// An out-of-date quote asks whether to regenerate; No keeps the rows (and the user's changes)
// and the filling clears the flag.
using QuoteOpening = uisample::SampleTest;

TEST_F(QuoteOpening, OutOfDateQuoteAnsweredNoKeepsTheRows)
{
    Vars row;
    row.Set(L"CODE", L"KEEP");
    row.Set(L"LEVEL1", L"01 Generatori");
    row.Set(L"QTY", L"2");
    row.Set(L"PRICE", L"10");
    sub->quoteRows.Add(row);
    HeadlessUi ui;
    ui.yesNoAnswer = IDNO;
    SetUi(&ui);
    sub->quoteOutdated = 1;
    auto* dialog = new QuoteDialog(nullptr, *sub);
    dialog->Open();
    SetUi(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, GetLanguageString(1297));
    ASSERT_EQ(sub->quoteRows.size(), 1u);
    EXPECT_EQ(sub->quoteRows[0].Get(L"CODE", L""), L"KEEP");
    EXPECT_EQ(sub->quoteOutdated, 0);
    EXPECT_EQ(dialog->Model().GridRowCount(), 2);
    dialog->Destroy();
}

// Cancel on the same question: the window is not shown (opening says so), the quote stays out of
// date for the next time, its rows as they were.
TEST_F(QuoteOpening, OutOfDateQuoteCancelledShowsNothingAndStaysOutOfDate)
{
    Vars row;
    row.Set(L"CODE", L"KEEP");
    row.Set(L"LEVEL1", L"01 Generatori");
    row.Set(L"QTY", L"2");
    row.Set(L"PRICE", L"10");
    sub->quoteRows.Add(row);
    HeadlessUi ui;
    ui.yesNoAnswer = IDCANCEL;
    SetUi(&ui);
    sub->quoteOutdated = 1;
    bool generated = false;
    QuoteDialogHooks hooks;
    hooks.generate = [&generated](SolarDoc&, bool& completed) {
        generated = completed = true;
        return true;
    };
    auto* dialog = new QuoteDialog(nullptr, *sub, std::move(hooks));
    EXPECT_FALSE(dialog->Open());
    SetUi(nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(generated);
    EXPECT_EQ(sub->quoteOutdated, 1);
    ASSERT_EQ(sub->quoteRows.size(), 1u);
    EXPECT_EQ(sub->quoteRows[0].Get(L"QTY", L""), L"2");
    EXPECT_EQ(dialog->Model().GridRowCount(), 0) << "the grid was filled";
    dialog->Destroy();
}

} // namespace
