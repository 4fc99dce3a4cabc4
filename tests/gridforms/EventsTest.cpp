// The events a form sends its owner, and the values kept beside what the grid shows.

#include "FormTestSupport.h"

// The file's own names, apart from the other tests compiled with it in one unit.
namespace events_test {

using namespace formtest;

namespace
{

const char* kForm = "<rows/><columns/><cells>"
                    "<cell id=\"A\" row=\"1\" col=\"1\" text=\"a0\"/>"
                    "<cell id=\"B\" row=\"2\" col=\"1\"/>"
                    "<cell id=\"BTN\" row=\"3\" col=\"1\" type=\"button\" choices=\"Go\"/>"
                    "<cell id=\"UNIT\" row=\"4\" col=\"1\" type=\"combobox\" choices=\"x\\ny\"/>"
                    "<cell id=\"CHOICES_UNIT\" row=\"4\" col=\"2\"/>"
                    "<cell id=\"SPAN\" row=\"5,6\" col=\"1,2\"/>"
                    "</cells>";

class Events : public FormTest
{
  protected:
    void SetUp() override
    {
        grid.owner = &owner;
        ASSERT_TRUE(load(Definition(6, 3, kForm)));
        owner.events.clear();
    }
};

TEST_F(Events, LoadingSendsEventOneForEveryCellWithAnInitialValue)
{
    CGridWnd other;
    RecordingOwner watcher;
    other.owner = &watcher;
    ASSERT_TRUE(other.LoadXml(folder.write("f2.xml", Definition(6, 3, kForm))));
    std::vector<std::wstring> ids;
    for (const auto& e : watcher.events)
        if (e.code == 1)
            ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"A", L"UNIT"}));
}

TEST_F(Events, SettingTheStoredTextAgainSendsNothing)
{
    grid.SetValue(L"A", L"a0");
    EXPECT_TRUE(owner.events.empty());
    grid.SetValue(L"A", L"a1");
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].code, 1);
    EXPECT_EQ(owner.events[0].value, L"a1");
    grid.SetValue(L"A", L""); // an empty text cannot empty a cell through SetValue
    EXPECT_EQ(grid.FindCell(L"A")->value, L"a1");
}

TEST_F(Events, QuietFillKeepsTheOwnerOut)
{
    {
        QuietFill quiet(grid);
        grid.SetValue(L"A", L"filled");
    }
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(grid.FindCell(L"A")->value, L"filled");
    grid.SetValue(L"A", L"typed");
    EXPECT_EQ(owner.events.size(), 1u);
}

TEST_F(Events, EditingSendsTwoWhileTypingAndOneWhenTheEndChangesTheValue)
{
    // Typed text is stored as it is typed (event 2 each time); the end of the edit then finds the
    // value stored already and sends nothing more.
    grid.OnGridEditStarted(2, 1);
    grid.OnGridTextModified(2, 1, L"4");
    grid.OnGridTextModified(2, 1, L"42");
    grid.OnGridEditEnded(2, 1, L"42");
    ASSERT_EQ(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[0].code, 2);
    EXPECT_EQ(owner.events[0].value, L"4");
    EXPECT_EQ(owner.events[1].code, 2);
    EXPECT_EQ(grid.GetValue(L"B"), L"42");
    EXPECT_EQ(grid.editRow, 0);
    // An edit that ends with another text than the one stored sends event 1.
    grid.OnGridEditStarted(2, 1);
    grid.OnGridEditEnded(2, 1, L"43");
    ASSERT_EQ(owner.events.size(), 3u);
    EXPECT_EQ(owner.events[2].code, 1);
    EXPECT_EQ(owner.events[2].id, L"B");
    EXPECT_EQ(owner.events[2].value, L"43");
}

TEST_F(Events, EndingAnEditOfAButtonSendsNoEventOne)
{
    grid.OnGridEditStarted(3, 1);
    grid.OnGridEditEnded(3, 1, L"Go");
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(Events, ButtonClickSendsEventTwoWithTheCell)
{
    grid.OnGridButtonClicked(3, 1, L"Go");
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].code, 2);
    EXPECT_EQ(owner.events[0].id, L"BTN");
}

TEST_F(Events, RightClickAndDoubleClickOnNoCellSendATemporaryCell)
{
    grid.OnGridRightClick(2, 3);
    grid.OnGridLeftDoubleClick(5, 2); // inside SPAN
    ASSERT_EQ(owner.events.size(), 2u);
    EXPECT_EQ(owner.events[0].code, 4);
    EXPECT_EQ(owner.events[0].id, L"");
    EXPECT_EQ(owner.events[0].value, L"");
    EXPECT_EQ(owner.events[0].top, 2);
    EXPECT_EQ(owner.events[0].left, 3);
    EXPECT_EQ(owner.events[1].code, 5);
    EXPECT_EQ(owner.events[1].id, L"SPAN");
}

TEST_F(Events, RowHeaderSelectionSpansTheSelectedRows)
{
    const std::vector<int> rows{3, 5};
    grid.OnGridSelectionChanged(&rows, nullptr);
    const std::vector<int> none;
    grid.OnGridSelectionChanged(nullptr, &none);
    grid.OnGridSelectionChanged(nullptr, nullptr);
    ASSERT_EQ(owner.events.size(), 3u);
    EXPECT_EQ(owner.events[0].code, 3);
    EXPECT_EQ(owner.events[0].top, 3);
    EXPECT_EQ(owner.events[0].bottom, 5);
    EXPECT_EQ(owner.events[0].left, 0);
    EXPECT_EQ(owner.events[0].right, 0);
    EXPECT_EQ(owner.events[1].left, 3); // no column selected: colCount .. -1
    EXPECT_EQ(owner.events[1].right, -1);
    EXPECT_EQ(owner.events[2].top, -1); // null cell
}

TEST_F(Events, EditEndedElsewhereGoesToTheCornerCellOnlyWithCornerLookup)
{
    grid.OnGridEditEnded(5, 1, L"t1"); // no start announced
    ASSERT_EQ(owner.events.size(), 1u);
    EXPECT_EQ(owner.events[0].id, L""); // temporary
    grid.cornerLookup = 1;
    grid.OnGridEditEnded(5, 1, L"t2"); // SPAN's corner
    grid.OnGridEditEnded(6, 2, L"t3"); // inside SPAN, not its corner
    ASSERT_EQ(owner.events.size(), 3u);
    EXPECT_EQ(owner.events[1].id, L"SPAN");
    EXPECT_EQ(owner.events[1].value, L"t2");
    EXPECT_EQ(owner.events[2].id, L"");
}

TEST_F(Events, ChoicesCellGivesTheLinkedCellItsList)
{
    grid.SetValue(L"CHOICES_UNIT", L"(a,b,a)");
    EXPECT_EQ(grid.Table().Style(4, 1).choiceList.value_or(L"?"), L"a\nb\n");
    EXPECT_EQ(grid.FindCell(L"UNIT")->value, L"x"); // keeps its value, listed or not
}

TEST_F(Events, ExternalTextAndValueMapFollowTheStoredValue)
{
    std::wstring external;
    std::map<std::wstring, std::wstring> mirror;
    grid.FindCell(L"B")->external = &external;
    grid.valueMap = &mirror;
    grid.SetValue(L"B", L"7");
    EXPECT_EQ(external, L"7");
    EXPECT_EQ(mirror[L"B"], L"7");
}

TEST_F(Events, ReadingACellInsideItsOwnEventDoesNotLoop)
{
    // The owner changes the grid's text and reads the cell again while it is told of a change;
    // each read would store and notify again without end.
    int calls = 0;
    owner.onEvent = [&](CGridWnd& g, int code, GridCell* cell) {
        if (code != 1 || ++calls > 50)
            return;
        g.Table().SetText(cell->top, cell->left, cell->value + L"x");
        g.GetValue(cell->attributes.texts[GA_ID]);
    };
    grid.Table().SetText(2, 1, L"typed");
    EXPECT_EQ(grid.GetValue(L"B"), L"typed");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(grid.FindCell(L"B")->value, L"typed");
}

TEST_F(Events, AddCellNamesAPositionOnce)
{
    EXPECT_TRUE(grid.AddCell(2, 3, L"NEW", L"editbox"));
    EXPECT_TRUE(grid.AddCell(2, 3, L"NEW2", L"editbox"));
    EXPECT_TRUE(grid.AddCell(6, 2, L"INSIDE", L"editbox")); // inside SPAN but not its corner
    EXPECT_NE(grid.FindCell(L"NEW"), nullptr);
    EXPECT_EQ(grid.FindCell(L"NEW2"), nullptr);
    EXPECT_NE(grid.FindCell(L"INSIDE"), nullptr);
    grid.SetCellValue(2, 3, L"v");
    EXPECT_EQ(grid.GetValue(L"NEW"), L"v");
}

TEST_F(Events, SelectChoiceByIndex)
{
    grid.SelectChoice(L"UNIT", 1, L"x\ny\n");
    EXPECT_EQ(grid.FindCell(L"UNIT")->value, L"y");
    grid.SelectChoice(L"UNIT", 2, L"x\ny\n"); // one past the end: the empty text
    EXPECT_EQ(grid.FindCell(L"UNIT")->value, L"");
    grid.SelectChoice(L"UNIT", 5, L"p\nq\n"); // beyond: only the list
    EXPECT_EQ(grid.FindCell(L"UNIT")->value, L"");
    EXPECT_EQ(grid.Table().Style(4, 1).choiceList.value_or(L"?"), L"p\nq\n");
}

struct DateCase {
    const char* name;
    const wchar_t* text;
    const wchar_t* expected;
};
class DateValue : public FormTest, public ::testing::WithParamInterface<DateCase>
{
};
TEST_P(DateValue, CalendarCellGivesIsoDate)
{
    ASSERT_TRUE(load(Definition(1, 1,
                                "<rows/><columns/><cells><cell id=\"D\" row=\"1\" col=\"1\" type=\"calendar\"/>"
                                "</cells>")));
    grid.SetValue(L"D", GetParam().text);
    EXPECT_EQ(grid.GetDateValue(L"D"), GetParam().expected);
}
const DateCase kDates[] = {
    {"Iso", L"2024-03-07", L"2024-03-07"},
    {"DayFirst", L"7/3/2024", L"2024-03-07"},
    {"WithTime", L"2024-03-07 10:30", L"2024-03-07"},
    {"LeapDay", L"2024-02-29", L"2024-02-29"},
    {"NoLeapDay", L"2023-02-29", L"-001--1--1"},
    {"NotADate", L"soon", L"-001--1--1"},
};
INSTANTIATE_TEST_SUITE_P(Rows, DateValue, ::testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatDate, PadsAndShowsInvalidParts)
{
    EXPECT_EQ(FormatDate(2024, 3, 7), L"2024-03-07");
    EXPECT_EQ(FormatDate(-1, -1, -1), L"-001--1--1");
}

} // namespace

}  // namespace events_test
