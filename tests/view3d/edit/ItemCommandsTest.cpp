// The context menu of the design view: which entries are greyed for which item, the length
// prompt, pipe points added and removed, paste and the data export.

#include "view3d/edit/model/DesignInteraction.h"
#include "view3d/edit/model/ItemCommands.h"
#include "view3d/edit/EditTestSupport.h"
#include "ItalianTyping.h"

#include <clocale>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace
{
using namespace edittest;
using namespace item_cmd;

class ItemCommandsTest : public EditCatalogueTest
{
  protected:
    void SetUp() override
    {
        EditCatalogueTest::SetUp();
        sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    }
    SolarObject* item(const std::wstring& name, const wchar_t* hmin, const wchar_t* hmax)
    {
        SolarObject* r = add(*sub, name);
        if (r && r->object) {
            r->object->vars.Set(L"H_MIN", hmin);
            r->object->vars.Set(L"H_MAX", hmax);
        }
        return r;
    }
    std::unique_ptr<SolarDoc> sub;
};

struct GreyCase {
    const char* name;
    const wchar_t* item;
    const wchar_t* hmin;
    const wchar_t* hmax;
    std::set<int> greyed; // with no copy source: paste is always greyed
};

class GreyingTest : public ItemCommandsTest, public ::testing::WithParamInterface<GreyCase>
{
};

TEST_P(GreyingTest, GreyedEntriesFollowTypeAndRange)
{
    SolarObject* r = item(GetParam().item, GetParam().hmin, GetParam().hmax);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DisabledCommands(r, nullptr), GetParam().greyed);
}

const GreyCase kGrey[] = {
    {"StandardWithRange", L"Pipe", L"0.5", L"1", {AddPoints, RemovePoints, Paste}},
    {"StandardFixedLength", L"Pipe", L"1", L"1", {AddPoints, RemovePoints, Longest, Shortest, SetLength, Paste}},
    {"FlexibleWithRange", L"Hose", L"1", L"2", {Paste}},
    {"AccessoryFixedKeepsHeight", L"Bracket", L"0", L"0", {AddPoints, RemovePoints, Turn180, Longest, Shortest, Paste}},
};
INSTANTIATE_TEST_SUITE_P(Items, GreyingTest, ::testing::ValuesIn(kGrey),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemCommandsTest, PasteOnlyFromAnotherItemOfTheSameQuery)
{
    SolarObject* a = item(L"Pipe", L"0.5", L"1");
    SolarObject* b = item(L"Pipe", L"0.5", L"1");
    SolarObject* boiler = item(L"Boiler", L"0.5", L"1");
    ASSERT_TRUE(a && b && boiler);
    EXPECT_TRUE(DisabledCommands(a, a).count(Paste));
    EXPECT_TRUE(DisabledCommands(boiler, a).count(Paste));
    EXPECT_FALSE(DisabledCommands(b, a).count(Paste));

    a->varsDbObj.Set(L"COLOUR", L"red");
    EXPECT_FALSE(PasteValues(boiler, a));
    ASSERT_TRUE(PasteValues(b, a));
    EXPECT_EQ(b->varsDbObj.Get(L"COLOUR", L""), L"red");
    EXPECT_EQ(b->varsDbObj.Get(L"objectID", L""), std::to_wstring(b->id));
    EXPECT_TRUE(b->object->defined);
}

TEST_F(ItemCommandsTest, PopupFollowsSelectionKindAndPlacementState)
{
    SolarObject* a = item(L"Pipe", L"1", L"2");
    EXPECT_EQ(ContextMenuPopup(*sub), -1);
    sub->SelectConnection(&a->object->connections[0]);
    EXPECT_EQ(ContextMenuPopup(*sub), 2);
    SolarDoc::SelectObject(sub.get(), a);
    EXPECT_EQ(ContextMenuPopup(*sub), 0);
    sub->is2d = 1;
    EXPECT_EQ(ContextMenuPopup(*sub), 3);
    sub->state = 2;
    EXPECT_EQ(ContextMenuPopup(*sub), -1);
}

// The Delete key deletes the selected item as the menu's Delete does, only while nothing else is
// going on: not while a placement is chosen (state 2), an item is dragged in (1) or a dimension
// line placed (3), nor without a selected item; no other key deletes.
TEST_F(ItemCommandsTest, TheDeleteKeyDeletesTheSelectedItemOnlyWhileTheViewIsIdle)
{
    SolarObject* a = item(L"Pipe", L"1", L"2");
    ASSERT_TRUE(a);
    EXPECT_EQ(KeyItemCommand(*sub, edit_key::Delete), 0) << "nothing selected";
    sub->SelectConnection(&a->object->connections[0]);
    EXPECT_EQ(KeyItemCommand(*sub, edit_key::Delete), 0) << "a connection point is no item";
    SolarDoc::SelectObject(sub.get(), a);
    EXPECT_EQ(KeyItemCommand(*sub, edit_key::Delete), Delete);
    for (int key : {edit_key::Escape, edit_key::Left, int('D'), 0})
        EXPECT_EQ(KeyItemCommand(*sub, key), 0) << key;
    for (int busy : {1, 2, 3}) {
        sub->state = busy;
        EXPECT_EQ(KeyItemCommand(*sub, edit_key::Delete), 0) << "state " << busy;
    }
}

TEST_F(ItemCommandsTest, TypedLengthWithinTheRangeSetsTheElongation)
{
    SolarObject* r = item(L"Pipe", L"1", L"2");
    ASSERT_TRUE(r);
    LanguageStrings()[577] = L"From %d to %d";
    LengthPrompt prompt;
    ASSERT_TRUE(MakeLengthPrompt(r, prompt));
    EXPECT_EQ(prompt.label, L"From 1000 to 2000");
    EXPECT_EQ(prompt.initial, L"1000");

    EXPECT_EQ(ApplyLength(*sub, r, L"1500"), LengthResult::Applied);
    EXPECT_FLOAT_EQ(r->object->elongation, 1.5f);
    EXPECT_EQ(ApplyLength(*sub, r, L"2500"), LengthResult::OutOfRange);
    EXPECT_FLOAT_EQ(r->object->elongation, 1.5f);
    EXPECT_EQ(ApplyLength(*sub, r, L"2000"), LengthResult::Applied); // the limit itself
    EXPECT_FLOAT_EQ(r->object->elongation, 2.0f);
    // A language table without separators writes no decimal comma.
    EXPECT_EQ(ApplyLength(*sub, r, L"1,5"), LengthResult::NotANumber);
    EXPECT_EQ(ApplyLength(*sub, r, L"abc"), LengthResult::NotANumber);
    EXPECT_FLOAT_EQ(r->object->elongation, 2.0f);
}

// The length typed in the program's language into the prompt of a pipe from 1000 to 2000 mm: by
// hand "1.850,50" mm is 1.8505 times the shortest 1 m, "12,5" mm is read and lies outside the
// range; what is no number is refused with the prompt's field named, the pipe as it was.
TEST_F(ItemCommandsTest, TypedLengthIsReadAsWrittenOrRefused)
{
    typingtest::ItalianTyping italian;
    SolarObject* r = item(L"Pipe", L"1", L"2");
    ASSERT_TRUE(r);
    struct Case {
        const wchar_t* typed;
        LengthResult result;
        float elongation; // afterwards, from 1.2
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {L"12,5", LengthResult::OutOfRange, 1.2f, L""},
        {L"1.850,50", LengthResult::Applied, 1.8505f, L""},
        {L"1850,5", LengthResult::Applied, 1.8505f, L""},
        {L"0x3", LengthResult::NotANumber, 1.2f, L"Lunghezza [mm]: «0x3» non è un numero, che si scrive come 12,5"},
        {L"", LengthResult::NotANumber, 1.2f, L"Lunghezza [mm]: «» non è un numero, che si scrive come 12,5"},
        {L" ", LengthResult::NotANumber, 1.2f, L"Lunghezza [mm]: «» non è un numero, che si scrive come 12,5"},
        {L"1e308", LengthResult::NotANumber, 1.2f, L"Lunghezza [mm]: «1e308» non è un numero, che si scrive come 12,5"},
    };
    for (const Case& c : cases) {
        r->object->SetElongation(1.2f);
        std::wstring refusal = L"?";
        EXPECT_EQ(ApplyLength(*sub, r, c.typed, &refusal), c.result) << WideToUtf8(c.typed);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_FLOAT_EQ(r->object->elongation, c.elongation) << WideToUtf8(c.typed);
    }
}

TEST_F(ItemCommandsTest, DecimalPointIsReadWhateverTheLocale)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "it_IT.UTF-8", "C"})
        if (std::setlocale(LC_ALL, name))
            break;
    double mm = 0;
    EXPECT_TRUE(ParseMillimetres(L" 1250.5 ", mm));
    EXPECT_DOUBLE_EQ(mm, 1250.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(ItemCommandsTest, AddingPointsSplitsEverySegmentAndRemovingUndoesIt)
{
    SolarObject* hose = item(L"Hose", L"1", L"2");
    auto* pipe = dynamic_cast<Flessibile*>(hose->object);
    ASSERT_NE(pipe, nullptr);
    const std::vector<Vec3> four = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 2, 0), Vec3(2, 2, 0)};
    pipe->points = four;
    pipe->PointsChanged(-1);
    const std::vector<Vec3> before = pipe->points; // the pipe's own frame
    ASSERT_TRUE(AddPipePoints(*sub, *pipe));
    ASSERT_EQ(pipe->points.size(), 7u);
    for (int i = 0; i < 3; ++i) {
        const Vec3 mid = (before[i] + before[i + 1]) * 0.5;
        EXPECT_NEAR(Length(pipe->points[2 * i + 1] - mid), 0, 1e-9) << "midpoint " << i;
    }
    ASSERT_TRUE(RemovePipePoints(*sub, *pipe));
    ASSERT_EQ(pipe->points.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Length(pipe->points[i] - before[i]), 0, 1e-9) << "point " << i;
}

TEST_F(ItemCommandsTest, RemovingPointsKeepsTheEndPointAndLeavesShortPipesAlone)
{
    SolarObject* hose = item(L"Hose", L"1", L"2");
    auto* pipe = dynamic_cast<Flessibile*>(hose->object);
    ASSERT_NE(pipe, nullptr);
    pipe->points = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0), Vec3(0, 3, 0), Vec3(0, 4, 0)};
    pipe->PointsChanged(-1);
    EXPECT_FALSE(RemovePipePoints(*sub, *pipe));
    EXPECT_EQ(pipe->points.size(), 5u);
    // Six points: 0, 2, 4 and the end (5) stay; the spread rule would have dropped the end.
    pipe->points = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0), Vec3(0, 3, 0), Vec3(0, 4, 0), Vec3(0, 5, 0)};
    pipe->PointsChanged(-1);
    const Vec3 end = pipe->points.back();
    ASSERT_TRUE(RemovePipePoints(*sub, *pipe));
    ASSERT_EQ(pipe->points.size(), 4u);
    EXPECT_NEAR(Length(pipe->points.back() - end), 0, 1e-9);
}

TEST_F(ItemCommandsTest, DataExportGoesBesideTheProject)
{
    SolarObject* r = item(L"Pipe", L"1", L"2");
    const std::wstring folder = app.folder() + L"Projects/";
    std::filesystem::create_directories(folder);
    std::wstring path;
    ASSERT_TRUE(ExportItemData(r, folder, &path));
    EXPECT_EQ(path, folder + L"ExportProp.txt");
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("Esportazione dati Oggetto\nid_obj : " + std::to_string(r->id) + "\n", 0), 0u);
    EXPECT_NE(text.find("    NAME : Pipe\n"), std::string::npos);
    EXPECT_NE(text.find("m_elongation : 1.000000\n"), std::string::npos);
    EXPECT_FALSE(ExportItemData(nullptr, folder));
}

TEST_F(ItemCommandsTest, DeletingTheJointOfAConnectionFreesBothPoints)
{
    SolarObject* a = item(L"Pipe", L"1", L"2");
    SolarObject* b = item(L"Boiler", L"1", L"2");
    Connection::Connect(&a->object->connections[0], &b->object->connections[0]);
    ASSERT_NE(a->object->connections[0].joint, nullptr);
    EXPECT_TRUE(DeleteConnectionJoint(*sub, &b->object->connections[0]));
    EXPECT_EQ(a->object->connections[0].joint, nullptr);
    EXPECT_EQ(b->object->connections[0].joint, nullptr);
    EXPECT_FALSE(DeleteConnectionJoint(*sub, &b->object->connections[0]));
}

} // namespace

namespace
{
using namespace edittest;

TEST_F(ItemCommandsTest, DeletingADimensionLineKeepsTheMeasuredItemsAndDropsItsCopies)
{
    SolarObject* a = item(L"Pipe", L"1", L"2");
    SolarObject* b = item(L"Pipe", L"1", L"2");
    SolarObject* q = add(*sub, L"Dimension");
    ASSERT_TRUE(a && b && q);
    // Hung as the placement list hangs it: a copy on each side, the line's own copy on a.
    Connection* onA = a->object->AddAccessoryConnection(0);
    Connection* own = q->object->AddAccessoryConnection(0);
    Connection::Connect(own, onA);
    Connection* onB = b->object->AddAccessoryConnection(1);
    Connection::Connect(&q->object->connections[1], onB);
    ASSERT_TRUE(DeleteItem(*sub, q, true));
    ASSERT_EQ(sub->items.size(), 2u);
    EXPECT_NE(SolarDoc::FindObjectById(sub.get(), a->id), nullptr);
    EXPECT_TRUE(a->object->accessoryGroups[0].empty());
    EXPECT_TRUE(b->object->accessoryGroups[1].empty());
}
} // namespace

namespace
{
using namespace edittest;
using namespace item_cmd;

// The toolkit refuses menu item ids above 0x7FFF; the menu's command ids all lie above it.
TEST(ItemMenuIds, EveryCommandOfEveryMenuHasItsOwnWindowIdInTheToolkitsRange)
{
    std::set<int> windowIds;
    for (int popup : {0, 2, 3})
        for (const MenuEntry& e : ContextMenuEntries(popup)) {
            if (e.id <= 0)
                continue;
            EXPECT_GT(e.id, 0x7FFF) << "the menu's own id " << e.id;
            const int w = ItemMenuWindowId(e.id);
            EXPECT_GT(w, 0) << e.id;
            EXPECT_LE(w, 0x7FFF) << e.id;
            EXPECT_EQ(ItemMenuCommand(w), e.id);
            windowIds.insert(w);
        }
    // 16 distinct commands over the three menus (popup 3 repeats commands of popup 0).
    EXPECT_EQ(windowIds.size(), 16u);
    EXPECT_EQ(ItemMenuWindowId(12345), 0);
    EXPECT_EQ(ItemMenuCommand(kFirstItemMenuWindowId - 1), 0);
    EXPECT_EQ(ItemMenuCommand(kFirstItemMenuWindowId + 16), 0);
}

// Each popup's entries as the menu resource lists them: command id and text id in order, a
// separator as (0, 0), the turn sub-menu opened by (-1, its caption's text) and closed by (-2, 0).
struct MenuCase {
    const char* name;
    int popup;
    std::vector<std::pair<int, int>> entries;
};

class ItemMenuTest : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(ItemMenuTest, ListsTheResourcesEntriesInOrder)
{
    std::vector<std::pair<int, int>> entries;
    for (const MenuEntry& e : ContextMenuEntries(GetParam().popup))
        entries.emplace_back(e.id, e.textId);
    EXPECT_EQ(entries, GetParam().entries);
}

const MenuCase kMenus[] = {
    {"ThreeDimensionalItem", 0, {{-1, 1640},    {32843, 1641}, {32842, 1642}, {32911, 1643}, {-2, 0},
                                 {32989, 1644}, {33040, 79},   {33065, 878},  {33066, 879},  {0, 0},
                                 {33041, 1645}, {32841, 1646}, {32847, 1647}, {0, 0},        {32991, 1648},
                                 {32992, 1649}, {0, 0},        {32962, 1651}, {32845, 1652}, {32838, 1653}}},
    {"TwoDimensionalItemTurnsByHalfOnlyAndHasNoPipePoints",
     3,
     {{32842, 1642},
      {32989, 1644},
      {33040, 79},
      {33065, 878},
      {33066, 879},
      {0, 0},
      {33041, 1645},
      {32841, 1646},
      {32847, 1647},
      {0, 0},
      {32962, 1651},
      {32845, 1652},
      {32838, 1653}}},
    {"Connection", 2, {{33016, 1656}}},
    {"DimensionLineMenuIsNotOpenedHere", 1, {}},
    {"NoMenu", -1, {}},
};
INSTANTIATE_TEST_SUITE_P(Popups, ItemMenuTest, ::testing::ValuesIn(kMenus),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the title updates the document asks of its window.
class TitleWindows : public DocumentWindows
{
  public:
    int titles = 0;
    bool PlaceSubProject(SolarDoc&, int, int) override { return true; }
    void ActivateAfterRead(bool) override {}
    void UpdateTitle(const std::wstring&) override { ++titles; }
    bool AskSavePath(std::wstring&) override { return false; }
    void ShowStartPage() override {}
};

class DesignChangeTest : public EditCatalogueTest
{
  public:
    void SetUp() override
    {
        EditCatalogueTest::SetUp();
        doc.windows = &windows;
        ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
        sub = doc.subProjects.front().get();
        pipe = add(*sub, L"Pipe");
        boiler = add(*sub, L"Boiler");
        hose = add(*sub, L"Hose");
        ASSERT_TRUE(pipe && boiler && hose);
        pipe->object->vars.Set(L"H_MIN", L"1");
        pipe->object->vars.Set(L"H_MAX", L"2");
        Connection::Connect(&pipe->object->connections[0], &boiler->object->connections[0]);
        auto* p = dynamic_cast<Flessibile*>(hose->object);
        p->points = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0), Vec3(0, 3, 0)};
        p->PointsChanged(-1);
        doc.SetModifiedFlag(false);
        windows.titles = 0;
    }
    void TearDown() override { doc.windows = nullptr; }
    SolarObject* addItem(const std::wstring& name) { return add(*sub, name); }
    TitleWindows windows;
    TovraDoc doc;
    SolarDoc* sub = nullptr;
    SolarObject *pipe = nullptr, *boiler = nullptr, *hose = nullptr;
};

struct ChangeCase {
    const char* name;
    std::function<bool(DesignChangeTest&)> act; // true when the command did something
    // Whether it changes what is calculated and quoted (an item hidden is only seen otherwise).
    bool changesTheDesign = true;
};

class DesignChangeCommandTest : public DesignChangeTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(DesignChangeCommandTest, MarksTheDocumentAndItsTitleOnce)
{
    ASSERT_TRUE(GetParam().act(*this));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(windows.titles, 1) << "the tab shows the change";
}

const ChangeCase kChanges[] = {
    {"Turn90", [](DesignChangeTest& t) { return TurnItem(*t.sub, t.pipe, 90); }},
    {"Delete", [](DesignChangeTest& t) { return DeleteItem(*t.sub, t.boiler, false); }},
    {"SetLength", [](DesignChangeTest& t) { return ApplyLength(*t.sub, t.pipe, L"1500") == LengthResult::Applied; }},
    {"Longest", [](DesignChangeTest& t) { return SetLongest(*t.sub, t.pipe); }},
    {"Shortest", [](DesignChangeTest& t) { return SetShortest(*t.sub, t.pipe); }},
    {"AddPipePoints",
     [](DesignChangeTest& t) { return AddPipePoints(*t.sub, *dynamic_cast<Flessibile*>(t.hose->object)); }},
    {"Hide", [](DesignChangeTest& t) { return ::ToggleHidden(*t.sub, t.pipe); }, false},
    // The view's move mode: the pipe picked and dragged 30 pixels (0.3 m of the fake front view).
    {"MoveByDrag",
     [](DesignChangeTest& t) {
         FakePicker picker;
         FakeCamera camera;
         DesignInteraction view(*t.sub, picker, camera);
         view.mouseMode = 12;
         picker.object = t.pipe;
         const double before = FramePosition(t.pipe->object->world).x;
         PointerState p = At(100, 100);
         p.leftDown[0] = p.leftDown[1] = 100;
         view.OnMouseEvent(edit_event::LeftDown, p);
         p.point[0] = 130;
         p.leftHeld = true;
         view.OnMouseEvent(edit_event::Move, p);
         return std::fabs(FramePosition(t.pipe->object->world).x - before - 0.3) < 1e-6;
     }},
    {"DeleteJoint", [](DesignChangeTest& t) { return DeleteConnectionJoint(*t.sub, &t.pipe->object->connections[0]); }},
    {"Paste",
     [](DesignChangeTest& t) {
         SolarObject* other = t.addItem(L"Pipe");
         t.doc.SetModifiedFlag(false);
         t.windows.titles = 0;
         return PasteValues(other, t.pipe);
     }},
    // A dimension line measures the design; deleting one takes nothing from what is calculated.
    {"DeleteDimensionLine",
     [](DesignChangeTest& t) {
         SolarObject* line = t.addItem(L"Dimension");
         t.doc.SetModifiedFlag(false);
         t.windows.titles = 0;
         return line && DeleteItem(*t.sub, line, false);
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Commands, DesignChangeCommandTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A calculated and quoted design changed by a command: its results are no longer the design's (the
// project panel's results step waits for the next calculation, the results themselves stay in
// memory), its quote is asked about before it is shown and the flue design made for the quote is
// made again. A command that changes only what is seen leaves all of them current.
TEST_P(DesignChangeCommandTest, AfterACalculationAndAQuoteLeavesThemOutOfDateIfItChangesTheDesign)
{
    CaseMap results;
    results.Set(0, Vars());
    sub->resultMaps.push_back(results);
    sub->panelFlags[2] = sub->panelFlags[3] = true;
    Vars row;
    row.Set(L"CODE", L"FN-AUREA24B");
    sub->quoteRows.Add(row);
    ASSERT_TRUE(GetParam().act(*this));
    const bool changed = GetParam().changesTheDesign;
    EXPECT_EQ(sub->resultsOutdated, changed ? 1 : 0);
    EXPECT_EQ(sub->panelFlags[2], !changed) << "the results step";
    EXPECT_EQ(sub->quoteOutdated, changed ? 1 : 0);
    EXPECT_EQ(sub->drawingOutdated, changed ? 1 : 0);
    EXPECT_TRUE(sub->panelFlags[3]) << "the quote step stays: the quote is asked about, not hidden";
    EXPECT_EQ(sub->resultMaps.size(), 1u) << "the results were dropped";
    EXPECT_EQ(sub->quoteRows.size(), 1u) << "the quote was dropped";
}

TEST_F(DesignChangeTest, WithoutResultsADesignChangeLeavesNoResultsOutOfDate)
{
    ASSERT_TRUE(TurnItem(*sub, pipe, 90));
    EXPECT_EQ(sub->resultsOutdated, 0);
    EXPECT_FALSE(sub->panelFlags[2]);
}

// What only looks at the design or chooses in it changes nothing calculated: a click that selects
// the pipe, the selection cleared, a zoom of the view.
TEST_F(DesignChangeTest, SelectingAndZoomingLeaveResultsAndQuoteCurrent)
{
    CaseMap results;
    results.Set(0, Vars());
    sub->resultMaps.push_back(results);
    sub->panelFlags[2] = sub->panelFlags[3] = true;
    sub->quoteRows.Add(Vars());
    FakePicker picker;
    FakeCamera camera;
    DesignInteraction view(*sub, picker, camera);
    view.mouseMode = 1;
    picker.object = pipe;
    PointerState p = At(100, 100);
    p.leftDown[0] = p.leftDown[1] = 100;
    view.OnMouseEvent(edit_event::LeftDown, p);
    view.OnMouseEvent(edit_event::LeftUp, p);
    ASSERT_FALSE(sub->selectedItems.empty()) << "the click selected nothing";
    sub->ClearSelection();
    view.OnMouseEvent(edit_event::WheelForward, p);
    ASSERT_FALSE(camera.zooms.empty()) << "the wheel did not zoom";
    EXPECT_EQ(sub->resultsOutdated, 0);
    EXPECT_TRUE(sub->panelFlags[2]);
    EXPECT_EQ(sub->quoteOutdated, 0);
    EXPECT_EQ(sub->drawingOutdated, 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DesignChangeTest, RefusedCommandsLeaveTheDocumentUnmodified)
{
    EXPECT_EQ(ApplyLength(*sub, pipe, L"2500"), LengthResult::OutOfRange);
    EXPECT_EQ(ApplyLength(*sub, pipe, L"abc"), LengthResult::NotANumber);
    EXPECT_FALSE(DeleteConnectionJoint(*sub, &hose->object->connections[0])); // no joint
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(windows.titles, 0);
}

TEST_F(DesignChangeTest, SavingClearsTheMarkAndTheTitleFollows)
{
    ASSERT_TRUE(TurnItem(*sub, pipe, 180));
    ASSERT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    EXPECT_EQ(windows.titles, 2);
    doc.SetModifiedFlag(false); // no change: no title
    EXPECT_EQ(windows.titles, 2);
}
} // namespace
