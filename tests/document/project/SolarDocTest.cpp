// Sub-projects: construction defaults, the view commands forwarded to the design view, adding
// placed items, and the "project" element (ids, panel flags, sub-projects without items).

#include "document/ProjectTestSupport.h"

#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "document/project/DocumentFiles.h"
#include "platform/SystemInfo.h"

namespace
{

using namespace projtest;

class SolarDocTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        boiler = AddFlueItem(L"Boiler A", L"PYRX_BOILER", L"(F)");
        AddFlueItem(L"Boiler B", L"PYRX_BOILER", L"(F)");
        pipe = AddFlueItem(L"Pipe", L"PYRX_CONN_PIPE", L"(M,F)");
        AddFlueItem(L"Chimney", L"PYRX_CHIMNEY", L"(M,F,M)");
        AddFlueItem(L"Bracket", L"ACCESSORY", L"(F)", L"ACCESSORY");
        FinishCatalogue();
    }
    int boiler = 0;
    int pipe = 0;
};

TEST_F(SolarDocTest, NewSubProjectHasTheDefaultVariablesAndPanelFlags)
{
    SolarDoc solar(nullptr, L"solar", L"3d", L"Home", L"Group");
    EXPECT_EQ(solar.projectVars.ToText(), L"statoACS 0\nstatoPSC 0\nstatoRIS 0\nmetodoCa 3\ncorrelaHd 1\nsistemaCa 1\n"
                                          L"templateOrigin 1\n");
    EXPECT_EQ(solar.panelFlags, (std::vector<bool>{true, true, false, false, true, true, true}));
    EXPECT_EQ(solar.hasInfoProjectForm, 0);

    WriteFile(app.path() / "Data/Gui/pyr-x_infoProject.xml", "<grid/>");
    SolarDoc flue(nullptr, L"pyr-x", L"3d", L"Home", L"Group");
    EXPECT_EQ(flue.hasInfoProjectForm, 1);
    EXPECT_FALSE(flue.panelFlags[1]);
}

struct KindCase {
    const char* name;
    const wchar_t* view;
    const wchar_t* subName;
    int is2d;
    int isWide3d;
};

class SubProjectKindTest : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(SubProjectKindTest, ViewKindAndNameDecideThePanel)
{
    StateGuard guard;
    SolarDoc sub(nullptr, L"pyr-x", GetParam().view, GetParam().subName, L"G");
    EXPECT_EQ(sub.is2d, GetParam().is2d);
    EXPECT_EQ(sub.isWide3d, GetParam().isWide3d);
}

const KindCase kKinds[] = {
    {"UpperCase2D", L"2D", L"Home", 1, 0},
    {"Plain3d", L"3d", L"Home", 0, 0},
    {"UpperCase3DElementsSheet", L"3D", L"#1523", 0, 1},
    {"TwoDElementsSheet", L"2d", L"#1523", 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SubProjectKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SolarDocTest, ModesThatNeedStateZeroWaitWhileADimensionIsPlaced)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    RecordingView view;
    sub.glView = &view;
    sub.ZoomMode();
    EXPECT_EQ(sub.GetMode(), 6);
    sub.AddDimensionMode();
    EXPECT_EQ(sub.state, 3);
    EXPECT_EQ(sub.GetMode(), 15);
    sub.ZoomMode();
    sub.OrbitMode();
    EXPECT_EQ(sub.GetMode(), 15);
    sub.SelectElementsMode();
    EXPECT_EQ(sub.GetMode(), 2);
    sub.AddDimensionMode();
    EXPECT_EQ(sub.state, 3);
    EXPECT_EQ(sub.GetMode(), 15);
    sub.state = 7;
    sub.AddDimensionMode();
    EXPECT_EQ(sub.state, 7);
}

TEST_F(SolarDocTest, CameraPresetsAndViewCommandsReachTheView)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    RecordingView view;
    sub.glView = &view;
    sub.CameraPreset0();
    sub.CameraPreset2();
    sub.CameraPreset5();
    sub.TrimetricView();
    sub.ZoomIn();
    sub.ZoomOut();
    sub.PreviousView();
    sub.Print();
    EXPECT_EQ(view.calls, (std::vector<std::wstring>{L"preset 0 0 180", L"preset 2 0 -90", L"preset 5 -90 0",
                                                     L"standard 6", L"zoom in", L"zoom out", L"prev", L"print"}));
    EXPECT_EQ(view.zoomAll, 4);
}

TEST_F(SolarDocTest, CollisionSettingOffClearsFlagsAndShowAllUnhides)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    RecordingView view;
    sub.glView = &view;
    SolarObject* a = sub.AddSolarObject(QueryByName(L"Boiler A"), L"");
    ASSERT_NE(a, nullptr);
    a->object->collided = true;
    a->object->hidden = true;
    ConfigVars().Set(L"bShowCollisions", L"0");
    sub.ApplyCollisionSetting();
    EXPECT_FALSE(a->object->collided);
    EXPECT_EQ(view.refreshes, 1);
    sub.ShowAllObjects();
    EXPECT_FALSE(a->object->hidden);
    EXPECT_EQ(view.refreshes, 1);
}

TEST_F(SolarDocTest, ViewCommandsWithoutAViewDoNothing)
{
    SolarDoc sub(nullptr, L"pyr-x", L"2d", L"Home", L"G");
    sub.CameraPreset1();
    sub.ZoomExtents();
    sub.Print();
    sub.ToggleMaximizedViewport();
    EXPECT_EQ(sub.GetMode(), 0);
}

TEST_F(SolarDocTest, SelectingTheFirstSelectedConnectionAgainChangesNothing)
{
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    SolarObject* item = sub.AddSolarObject(QueryByName(L"Pipe"), L"");
    ASSERT_NE(item, nullptr);
    Connection* c = &item->object->connections[1];
    sub.SelectConnection(c);
    const int stamp = sub.selectionStamp;
    sub.SelectConnection(c);
    EXPECT_EQ(sub.selectionStamp, stamp);
    EXPECT_TRUE(c->selected);
    sub.SelectConnection(&item->object->connections[0]);
    EXPECT_FALSE(c->selected);
    EXPECT_EQ(sub.selectionStamp, stamp + 1);
}

TEST_F(SolarDocTest, AddingAnItemMarksTheDocumentAndAFailedItemAddsNothing)
{
    TovraDoc doc;
    ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
    SolarDoc* sub = doc.currentSubDoc;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(sub->AddSolarObject(QueryByName(L"Missing"), L""), nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(sub->items.empty());
    EXPECT_TRUE(sub->scene.objects.empty());

    SolarObject* a = sub->AddSolarObject(QueryByName(L"Boiler A"), L"");
    SolarObject* b = sub->AddSolarObject(QueryByName(L"Pipe"), L"");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(b->id, 2);
    EXPECT_EQ(b->object->placedItemId, 2);
    ASSERT_EQ(b->object->connections.size(), 2u);
    EXPECT_EQ(b->object->connections[0].vars.GetText(L"sex"), L"M");
    EXPECT_EQ(b->object->connections[1].id, 2);
}

// --- the project element ------------------------------------------------------------------------

std::string projectsFile(const std::string& projects)
{
    return "<?xml version=\"1.0\"?>\n<document version=\"1.10\" id=\"00000001-00000002-00000003-00000004\">"
           "<projects>" +
           projects + "</projects></document>\n";
}

// A project saved with the results of its calculation applied opens with its results and its quote
// available, whichever module calculated it; a quote of its own enables the quote; a project never
// calculated offers neither.
TEST_F(SolarDocTest, VariablesAndQuoteRowsEnablePanelButtons)
{
    const auto path = app.path() / "flags.tovra";
    WriteFile(path, projectsFile("<project id=\"1\" type=\"pyr-x\"><vars><VER_GLOBALE>SI</VER_GLOBALE></vars></project>"
                                 "<project id=\"2\" type=\"pyr-x\"><projectOffer><entry><CODE>A</CODE></entry>"
                                 "</projectOffer></project>"
                                 "<project id=\"3\" type=\"solar\"><vars><FPrimRinnacsY>0.6</FPrimRinnacsY></vars></project>"
                                 "<project id=\"4\" type=\"veltar\"><vars><RISC_PressPs>76.9</RISC_PressPs></vars></project>"
                                 "<project id=\"5\" type=\"equation\"><vars><EnRichTotAA>8178</EnRichTotAA></vars></project>"
                                 "<project id=\"6\" type=\"solar\"><vars><TOWN>Aosta</TOWN></vars></project>"));
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.wstring())) << WideToUtf8(doc.lastError);
    ASSERT_EQ(doc.subProjects.size(), 6u);
    for (size_t k : {size_t(0), size_t(2), size_t(3), size_t(4)}) {
        EXPECT_TRUE(doc.subProjects[k]->panelFlags[1]) << k;
        EXPECT_TRUE(doc.subProjects[k]->panelFlags[2]) << k;
        EXPECT_TRUE(doc.subProjects[k]->panelFlags[3]) << k;
    }
    EXPECT_FALSE(doc.subProjects[1]->panelFlags[2]);
    EXPECT_TRUE(doc.subProjects[1]->panelFlags[3]);
    EXPECT_FALSE(doc.subProjects[5]->panelFlags[2]);
    EXPECT_FALSE(doc.subProjects[5]->panelFlags[3]);
    ASSERT_EQ(doc.subProjects[1]->quoteRows.size(), 1u);
    EXPECT_EQ(doc.subProjects[1]->quoteRows[0].Get(L"CODE", L""), L"A");
}

TEST_F(SolarDocTest, SubProjectWithoutItemsIsSavedAndLoadedWithItsVariablesAndQuoteRows)
{
    TovraDoc doc;
    ASSERT_TRUE(doc.CreateSubProject(7, L"solar", L"3d", L"Empty", L"G"));
    doc.currentSubDoc->projectVars.Set(L"TOWN", L"Aosta");
    Vars row;
    row.Set(L"CODE", L"X-1");
    row.Set(L"QTY", L"2");
    doc.currentSubDoc->quoteRows.Add(row);
    ASSERT_TRUE(doc.CreateSubProject(9, L"pyr-x", L"3d", L"Home", L"G"));
    ASSERT_NE(doc.currentSubDoc->AddSolarObject(QueryByName(L"Boiler B"), L""), nullptr);
    ASSERT_TRUE(doc.CreateSubProject(11, L"pyr-x", L"2d", L"Third", L"G"));

    const std::wstring path = app.folder() + L"empty.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    TovraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
    ASSERT_EQ(back.subProjects.size(), 3u);
    EXPECT_EQ(back.subProjects[0]->subName, L"Empty");
    EXPECT_EQ(back.subProjects[0]->projectVars.Get(L"TOWN", L""), L"Aosta");
    ASSERT_EQ(back.subProjects[0]->quoteRows.size(), 1u);
    EXPECT_EQ(back.subProjects[0]->quoteRows[0].Get(L"QTY", L""), L"2");
    // The element's id is its position, not the sub-project's own id.
    EXPECT_EQ(back.subProjects[0]->subDocId, 1);
    EXPECT_EQ(back.subProjects[2]->subDocId, 3);
    EXPECT_EQ(back.subProjects[2]->viewKind, L"2d");
    ASSERT_EQ(back.subProjects[1]->items.size(), 1u);
    EXPECT_EQ(back.subProjects[1]->items[0]->name_select, L"");
    EXPECT_EQ(back.subProjects[1]->items[0]->object->vars.GetText(L"NAME"), L"Boiler B");
}

TEST_F(SolarDocTest, ItemWhoseQueryFindsNothingIsSkippedAndReportedOnce)
{
    const auto path = app.path() / "gone.tovra";
    auto item = [](int id, const std::string& name) {
        return "<solarobject id=\"" + std::to_string(id) +
               "\"><query>SELECT objid FROM objects WHERE varname='NAME' AND varvalue='" + name +
               "'</query><name_select/><object><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></object></solarobject>";
    };
    WriteFile(path, projectsFile("<project id=\"1\" type=\"pyr-x\"><solarobjects>" + item(1, "Gone") + item(2, "Pipe") +
                                 "</solarobjects></project>"));
    TovraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.wstring()));
    ASSERT_EQ(doc.subProjects[0]->items.size(), 1u);
    EXPECT_EQ(doc.subProjects[0]->items[0]->id, 2);
    ASSERT_EQ(state.ui.messages.size(), 1u);
    EXPECT_NE(state.ui.messages[0].text.find(L"No catalogue item: SELECT objid FROM objects WHERE varname='NAME' AND "
                                             L"varvalue='Gone'"),
              std::wstring::npos);
}

// The memory a project's reading takes is watched item by item, also far into a large design:
// past its first thousand items the looks at the heap come less often (each takes longer as the
// heap grows), yet a bound crossed there still stops the reading, naming the item it stopped at.
// Each item carries a note of 4,000 letters (16 KB as a wide text), one item a line.
TEST_F(SolarDocTest, TheMemoryBoundHoldsFarIntoALargeDesign)
{
    constexpr int kItems = 3000;
    const auto path = app.path() / "large.tovra";
    std::string items;
    for (int id = 1; id <= kItems; ++id)
        items += "\n<solarobject id=\"" + std::to_string(id) +
                 "\"><query>SELECT objid FROM objects WHERE varname='NAME' AND varvalue='Bracket'</query>"
                 "<name_select/><varsDbObj><NOTE>" + std::string(4000, 'n') +
                 "</NOTE></varsDbObj><object><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></object></solarobject>";
    // The file's first line holds the document's opening; item k stands on line k + 1.
    WriteFile(path, projectsFile("<project id=\"1\" type=\"pyr-x\"><solarobjects>" + items +
                                 "\n</solarobjects></project>"));
    // What the whole design takes once read.
    uint64_t whole = 0;
    {
        const uint64_t before = platform::HeapBytesInUse();
        TovraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.wstring()));
        ASSERT_EQ(doc.subProjects.size(), 1u);
        ASSERT_EQ(doc.subProjects[0]->items.size(), static_cast<size_t>(kItems));
        whole = platform::HeapBytesInUse() - before;
    }
    ASSERT_GT(whole, static_cast<uint64_t>(kItems) * 16000) << "the notes are not kept";
    // A bound of half that is crossed well past the first thousand items and before the last (the
    // reading frees the file's tree as it goes, so the crossing comes later than half-way).
    ProjectLoadMemoryLimit() = whole / 2;
    state.ui.messages.clear();
    bool opened = true;
    {
        TovraDoc doc;
        opened = doc.OnOpenDocument(path.wstring()) && !doc.subProjects.empty() &&
                 doc.subProjects[0]->items.size() == static_cast<size_t>(kItems);
    }
    ProjectLoadMemoryLimit() = kProjectLoadMemoryByteLimit;
    EXPECT_FALSE(opened);
    std::wstring said;
    for (const auto& m : state.ui.messages)
        said += m.text + L"\n";
    const size_t at = said.find(L"placed item at line ");
    ASSERT_NE(at, std::wstring::npos) << WideToUtf8(said);
    EXPECT_NE(said.find(L"of memory a project may take"), std::wstring::npos) << WideToUtf8(said);
    const int item = std::stoi(said.substr(at + 20)) - 1;
    EXPECT_GT(item, 1024) << WideToUtf8(said);
    EXPECT_LT(item, kItems) << WideToUtf8(said);
}

TEST_F(SolarDocTest, DestroyingASubProjectReleasesObjectsAndJoints)
{
    auto sub = std::make_unique<SolarDoc>(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    SolarObject* a = sub->AddSolarObject(QueryByName(L"Boiler A"), L"");
    SolarObject* b = sub->AddSolarObject(QueryByName(L"Pipe"), L"");
    ASSERT_TRUE(a && b);
    Connection::Connect(&b->object->connections[0], &a->object->connections[0]);
    EXPECT_NE(a->object->connections[0].GetPartner(), nullptr);
    // The objects go with the sub-project; the joint between them must not be touched once freed.
    sub.reset();
    EXPECT_EQ(sub, nullptr);
}

TEST_F(SolarDocTest, JointsAndAccessoriesSurviveSaveAndReload)
{
    TovraDoc doc;
    ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
    SolarDoc* sub = doc.currentSubDoc;
    SolarObject* boilerItem = sub->AddSolarObject(QueryByName(L"Boiler A"), L"");
    SolarObject* pipeItem = sub->AddSolarObject(QueryByName(L"Pipe"), L"");
    SolarObject* chimney = sub->AddSolarObject(QueryByName(L"Chimney"), L"");
    SolarObject* bracket = sub->AddSolarObject(QueryByName(L"Bracket"), L"");
    ASSERT_TRUE(boilerItem && pipeItem && chimney && bracket);
    chimney->object->SetPosition(0, 0, 2);
    Connection::Connect(&pipeItem->object->connections[0], &boilerItem->object->connections[0]);
    Connection::Connect(&chimney->object->connections[2], &pipeItem->object->connections[1]);
    Connection* host = chimney->object->AddAccessoryConnection(1);
    Connection* own = bracket->object->AddAccessoryConnection(0);
    ASSERT_TRUE(host && own);
    own->CreateJoint(host);

    const std::wstring path = app.folder() + L"joints.tovra";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    TovraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path)) << WideToUtf8(back.lastError);
    SolarDoc* read = back.subProjects[0].get();
    ASSERT_EQ(read->items.size(), 4u);
    auto partner = [](SolarObject* item, int point) {
        Connection* p = item->object->connections[point].GetPartner();
        return p ? std::make_pair(p->owner->placedItemId, p->id) : std::make_pair(0, 0);
    };
    EXPECT_EQ(partner(read->items[0], 0), std::make_pair(2, 1));
    EXPECT_EQ(partner(read->items[1], 1), std::make_pair(3, 3));
    EXPECT_EQ(partner(read->items[2], 0), std::make_pair(0, 0));
    ASSERT_EQ(read->items[2]->object->accessoryGroups[1].size(), 1u);
    Connection* accessoryEnd = read->items[2]->object->accessoryGroups[1][0]->GetPartner();
    ASSERT_NE(accessoryEnd, nullptr);
    EXPECT_EQ(accessoryEnd->owner, read->items[3]->object);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(read->items[2]->object->world.m[r][c], chimney->object->world.m[r][c], 1e-9);
}

TEST_F(SolarDocTest, BatchReaderPutsTheSolarAndEquationProjectsOfAFileIntoOneSubProject)
{
    const auto path = app.path() / "batch.tovra";
    WriteFile(path, projectsFile("<project id=\"1\" type=\"pyr-x\"><vars><A>flue</A></vars></project>"
                                 "<project id=\"2\" type=\"solar\"><vars><A>solar</A><B>1</B></vars></project>"
                                 "<project id=\"3\" type=\"equation\"><vars><A>equation</A></vars></project>"));
    SolarDoc sub(nullptr, L"sim", L"3d", L"Home", L"G");
    ASSERT_TRUE(SolarDoc::LoadDocumentFile(&sub, path.wstring()));
    EXPECT_EQ(sub.typeKey, L"equation");
    EXPECT_EQ(sub.projectVars.Get(L"A", L""), L"equation");
    EXPECT_EQ(sub.projectVars.Get(L"B", L""), L"1");

    WriteFile(path, projectsFile("<project type=\"solar\"/>"));
    EXPECT_FALSE(SolarDoc::LoadDocumentFile(&sub, path.wstring()));
}

} // namespace
