// Placed catalogue items: which catalogue queries a project may run, how a candidate is chosen,
// the display name and the "solarobject" element.

#include "document/ProjectTestSupport.h"

#include "document/model/Model.h"
#include "document/model/ModelLoader.h"
#include "document/objects/Object.h"

namespace
{

using namespace projtest;

struct QueryCase {
    const char* name;
    const wchar_t* query;
    bool accepted;
};

// The cases run with a filled catalogue behind them because the verdict isn't purely textual:
// "SELECT objid FROM nowhere" is well formed and still refused, as no such table exists.
class QueryCheckTest : public SmallCatalogueTest, public ::testing::WithParamInterface<QueryCase>
{
};

TEST_P(QueryCheckTest, OnlyOneReadOnlySelectIsAccepted)
{
    std::wstring why;
    EXPECT_EQ(IsSingleReadOnlySelect(GetParam().query, &why), GetParam().accepted) << WideToUtf8(why);
    // The reason and the verdict must agree: a refusal always explains itself, and an accepted
    // query leaves the text empty. A new ground for refusal that forgets to fill the text fails
    // here even though the verdict is right.
    EXPECT_EQ(why.empty(), GetParam().accepted);
    // Whatever was asked, the catalogue still answers.
    EXPECT_TRUE(TheCommonDb().TableExists(L"objects"));
}

// The refused cases differ in what they try to catch. Two statements are refused even when both
// only read (SecondSelect), while a lone final semicolon or a comment after it doesn't count as a
// second statement. SELECTED begins with the keyword's letters without being it, so a bare prefix
// comparison would not be enough.
const QueryCase kQueries[] = {
    {"PlainSelect", L"SELECT objid FROM objects WHERE varname='NAME'", true},
    {"LowerCaseWithFinalSemicolon", L"  select objid from objects ;  ", true},
    {"IntersectOfSelects", L"SELECT objid FROM objects INTERSECT SELECT objid FROM objects", true},
    {"TrailingComment", L"SELECT objid FROM objects; -- note", true},
    {"DropTableAfterSelect", L"SELECT objid FROM objects; DROP TABLE objects", false},
    {"SecondSelect", L"SELECT objid FROM objects; SELECT 1", false},
    {"Delete", L"DELETE FROM objects", false},
    {"Update", L"UPDATE objects SET varvalue='x'", false},
    {"Pragma", L"PRAGMA writable_schema=1", false},
    {"Attach", L"ATTACH DATABASE 'other.db' AS other", false},
    {"SelectedWordOnly", L"SELECTED", false},
    {"Empty", L"", false},
    {"UnknownTable", L"SELECT objid FROM nowhere", false},
};

INSTANTIATE_TEST_SUITE_P(Queries, QueryCheckTest, ::testing::ValuesIn(kQueries),
                         [](const auto& info) { return std::string(info.param.name); });

// The item added first gives the objects table rows to lose, so a count other than 0 afterwards
// shows that the DELETE behind the harmless SELECT never ran. The load errors must quote the
// refused text, which lets the user find the item that carries it.
TEST_F(SmallCatalogueTest, HostileQueryOfAnItemChangesNothing)
{
    AddFlueItem(L"Boiler", L"PYRX_BOILER", L"(F)");
    FinishCatalogue();
    SolarDoc sub(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    EXPECT_EQ(sub.AddSolarObject(L"SELECT objid FROM objects; DELETE FROM objects", L""), nullptr);
    DbResult count;
    ASSERT_TRUE(count.QueryText(L"SELECT count(*) FROM objects"));
    EXPECT_NE(count.GetValue(0), L"0");
    EXPECT_NE(LoadErrorText().find(L"DELETE FROM objects"), std::wstring::npos);
}

// Three items share one group, so a query by group returns all of them as candidates. The last two
// also share the name "Second", which makes a choice by name ambiguous on purpose; only their ids
// tell them apart.
class CandidateTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        first = AddFlueItem(L"First", L"PYRX_BOILER", L"(F)");
        second = AddFlueItem(L"Second", L"PYRX_BOILER", L"(F)");
        twin = AddFlueItem(L"Second", L"PYRX_BOILER", L"(F)");
        FinishCatalogue();
    }
    int first = 0, second = 0, twin = 0;
    // As a member, the document is constructed together with the fixture, before SetUp has added
    // any item. The tests therefore also rely on the catalogue being queried when an item is
    // added, not when the document is made.
    SolarDoc sub{nullptr, L"pyr-x", L"3d", L"Home", L"G"};
};

// The name narrows the choice but not the list: all three ids stay in candidates, in the order
// they were added, so the user can still switch to another. Of the two items called "Second", the
// later one (twin) is taken.
TEST_F(CandidateTest, NamedCandidateIsTheLastWithThatName)
{
    SolarObject* item = sub.AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"Second");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->candidates, (std::vector<int>{first, second, twin}));
    EXPECT_EQ(item->object->vars.GetText(L"ID"), std::to_wstring(twin));
    EXPECT_EQ(item->name_select, L"Second");
}

TEST_F(CandidateTest, WithoutANameTheFirstCandidateIsUsed)
{
    SolarObject* item = sub.AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->object->vars.GetText(L"ID"), std::to_wstring(first));
}

TEST_F(CandidateTest, OnlyTheNamedCandidateIsTriedAndAMissingModelIsDrawnAsItsBox)
{
    // The named candidate's model cannot be loaded: the other candidates are not tried instead, and
    // the item is placed all the same, drawn as the box of its sizes (0.42 x 0.72 x 0.35 m).
    TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,'SOLAR_M3D','Maker\\missing.dae')",
                            {std::to_wstring(twin)});
    // The first element spells out std::pair, which fixes the type of the list; the plain braces
    // after it are then converted to that same type.
    for (auto [name, value] : {std::pair{L"WIDTH", L"0.42"}, {L"HEIGHT", L"0.72"}, {L"DEPTH", L"0.35"}})
        TheCommonDb().ExecBound(L"INSERT INTO objects VALUES (NULL,?,?,?)", {std::to_wstring(twin), name, value});
    // A static can be used inside the lambda without being captured. It outlives the test, so it
    // is emptied before use; otherwise a repeated run in the same process would still hold the
    // earlier file names.
    static std::vector<std::wstring> asked;
    asked.clear();
    sub.services.modelLoader = [](const std::wstring& file, const Vec3&) -> Model* {
        asked.push_back(file);
        return nullptr;
    };
    // Taken before the item is added, so the later comparison shows whether the failed load left
    // an entry behind.
    const size_t cached = ModelCache().size();
    SolarObject* item = sub.AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"Second");
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"Maker\\missing.dae"}));
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(sub.items.size(), 1u);
    ASSERT_EQ(sub.scene.objects.size(), 1u);
    EXPECT_EQ(item->object->vars.GetText(L"ID"), std::to_wstring(twin));
    // The user is told which model is missing; the log has one line about the stand-in.
    EXPECT_NE(LoadErrorText().find(L"No model: Maker\\missing.dae"), std::wstring::npos) << WideToUtf8(LoadErrorText());
    const std::string log = testsupport::TempAppFolder::read(app.path() / "test.log");
    size_t lines = 0;
    // Counts occurrences by searching again from one character past each hit. Exactly one is
    // expected: none would hide the replacement from whoever reads the log, and more would mean it
    // was reported repeatedly.
    for (size_t at = log.find("drawn as its bounding box"); at != std::string::npos;
         at = log.find("drawn as its bounding box", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;

    const Model* box = item->object->model;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ModelCache().size(), cached) << "the missing file is not cached as loaded";
    // The box carries the cache key of the file it replaces, although the cache itself has gained
    // no entry.
    EXPECT_EQ(box->path, ModelCacheKey(L"Maker\\missing.dae"));
    // Two indices per edge, 12 x 2 = 24. With no triangle indices, nodes or hull, the box is a
    // wire frame only.
    EXPECT_EQ(box->lineIndices.size(), 24u); // twelve edges
    EXPECT_TRUE(box->vertexIndices.empty());
    EXPECT_TRUE(box->nodes.empty());
    EXPECT_EQ(box->hullShape, nullptr);
    // The box is centred on the item's origin in x and z and stands on it in y: 0.42 / 2 = 0.21
    // and 0.35 / 2 = 0.175 to either side, and 0 to 0.72 upwards.
    EXPECT_NEAR(box->bboxMin.x, -0.21, 1e-12);
    EXPECT_NEAR(box->bboxMax.x, 0.21, 1e-12);
    EXPECT_NEAR(box->bboxMin.y, 0.0, 1e-12);
    EXPECT_NEAR(box->bboxMax.y, 0.72, 1e-12);
    EXPECT_NEAR(box->bboxMin.z, -0.175, 1e-12);
    EXPECT_NEAR(box->bboxMax.z, 0.175, 1e-12);
    // Its connection point is there, at the item's origin (no model node gives it a frame).
    ASSERT_EQ(item->object->connections.size(), 1u);
    // The sizes were only read: nothing was added to the item's variables.
    EXPECT_FALSE(item->object->vars.Contains(L"DIAM_EXT"));
    EXPECT_FALSE(item->object->vars.Contains(L"ALTEZZA_BASE"));
}

struct NodeCountCase {
    const char* name;
    int nodes;   // nodes of the item's model; the item has two connection points
    bool placed; // whether the design keeps the item
};

class ModelNodeCountTest : public SmallCatalogueTest, public ::testing::WithParamInterface<NodeCountCase>
{
  protected:
    // Holds the model for the loader lambda, which captures nothing and so can only reach static
    // storage. The test sets it just before adding the item and clears it right after, because it
    // points to a local variable.
    static Model*& shared()
    {
        static Model* model = nullptr;
        return model;
    }
};

TEST_P(ModelNodeCountTest, TooFewNodesRefuseTheItemAndExtraNodesAreUnused)
{
    AddItem({{L"NAME", L"Module"},
             {L"GROUP", L"PYRX_CHIMNEY"},
             {L"OBJ_TYPE", L"STANDARD"},
             {L"SOLAR_M3D", L"Maker/module.dae"},
             {L"SOLAR_CONNECTIONS_DIAMETER", L"(80,80)"},
             {L"SOLAR_CONNECTIONS_SEX", L"(M,F)"},
             {L"SOLAR_CONNECTIONS_TYPE", L"(FUMI,FUMI)"}});
    FinishCatalogue();
    // Declared before the document so that it is destroyed after it: the placed object keeps a
    // plain pointer to this model.
    Model model;
    // Node i stands i metres up.
    for (int i = 0; i < GetParam().nodes; ++i) {
        Matrice frame;
        frame.m[3][1] = i;
        model.AddNode(frame);
    }
    shared() = &model;
    SolarDoc doc(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    doc.services.modelLoader = [](const std::wstring&, const Vec3&) -> Model* { return shared(); };
    SolarObject* item = doc.AddSolarObject(QueryByName(L"Module"), L"");
    shared() = nullptr;
    // Two connection points need two nodes. With one node the item is refused as a whole, and the
    // scene must not keep a half-made object.
    ASSERT_EQ(item != nullptr, GetParam().placed);
    if (!item) {
        EXPECT_TRUE(doc.scene.objects.empty());
        return;
    }
    EXPECT_EQ(item->object->model, &model);
    ASSERT_EQ(item->object->connections.size(), 2u);
    // Point i takes the frame of node i, so the heights are 0 and 1. In the ExtraNode case the
    // third node, at 2 m, belongs to no point.
    EXPECT_EQ(item->object->connections[0].local.m[3][1], 0.0);
    EXPECT_EQ(item->object->connections[1].local.m[3][1], 1.0);
}

const NodeCountCase kNodeCounts[] = {
    {"FewerNodes", 1, false},
    {"OneNodePerPoint", 2, true},
    {"ExtraNode", 3, true},
};

INSTANTIATE_TEST_SUITE_P(Nodes, ModelNodeCountTest, ::testing::ValuesIn(kNodeCounts),
                         [](const auto& info) { return std::string(info.param.name); });

struct BoxCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> sizes;
    Vec3 expected; // width, height, depth in metres
};

class MissingModelBoxTest : public SmallCatalogueTest, public ::testing::WithParamInterface<BoxCase>
{
};

// The loader fails for every file, so the model seen here can only be the replacement box. Its
// extents are compared with the expected sizes, and its position is checked too: base at y = 0 and
// equal halves to either side in x.
TEST_P(MissingModelBoxTest, BoxComesFromTheItemsSizes)
{
    std::vector<std::pair<std::wstring, std::wstring>> vars = {{L"NAME", L"Piece"},
                                                               {L"GROUP", L"PYRX_CHIMNEY"},
                                                               {L"OBJ_TYPE", L"STANDARD"},
                                                               {L"SOLAR_M3D", L"Maker/none.dae"}};
    vars.insert(vars.end(), GetParam().sizes.begin(), GetParam().sizes.end());
    AddItem(vars);
    FinishCatalogue();
    SolarDoc doc(nullptr, L"pyr-x", L"3d", L"Home", L"G");
    doc.services.modelLoader = [](const std::wstring&, const Vec3&) -> Model* { return nullptr; };
    SolarObject* item = doc.AddSolarObject(QueryByName(L"Piece"), L"");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->object->model, nullptr);
    const Model& box = *item->object->model;
    EXPECT_NEAR(box.bboxMax.x - box.bboxMin.x, GetParam().expected.x, 1e-12);
    EXPECT_NEAR(box.bboxMax.y - box.bboxMin.y, GetParam().expected.y, 1e-12);
    EXPECT_NEAR(box.bboxMax.z - box.bboxMin.z, GetParam().expected.z, 1e-12);
    EXPECT_NEAR(box.bboxMin.y, 0.0, 1e-12);
    EXPECT_NEAR(box.bboxMin.x + box.bboxMax.x, 0.0, 1e-12);
}

// Width and depth fall back to a diameter, the outer one before the inner: DuctByOuterDiameter
// gives 0.13 and not 0.1. Each size that is missing or unusable is replaced by 0.5, so a box never
// has a zero or negative side.
const BoxCase kBoxes[] = {
    {"Appliance", {{L"WIDTH", L"0.45"}, {L"HEIGHT", L"0.75"}, {L"DEPTH", L"0.4"}}, Vec3(0.45, 0.75, 0.4)},
    // A duct piece: its outer diameter across both ways, its length up.
    {"DuctByOuterDiameter", {{L"DIAM_EXT", L"0.13"}, {L"DIAM_INT", L"0.1"}, {L"H_MIN", L"1"}}, Vec3(0.13, 1, 0.13)},
    // A chimney module stands its floor high (ALTEZZA), not its shortest cut (H_MIN).
    {"ModuleByInnerDiameter", {{L"DIAM_INT", L"0.2"}, {L"H_MIN", L"1"}, {L"ALTEZZA", L"3"}}, Vec3(0.2, 3, 0.2)},
    {"Base", {{L"DIAM_INT", L"0.08"}, {L"ALTEZZA_BASE", L"0.5"}}, Vec3(0.08, 0.5, 0.08)},
    // No sizes, or sizes that are no positive numbers: the default half-metre box.
    {"NoSizes", {}, Vec3(0.5, 0.5, 0.5)},
    {"ZeroAndTextSizes", {{L"WIDTH", L"0"}, {L"HEIGHT", L"abc"}, {L"DEPTH", L"-1"}}, Vec3(0.5, 0.5, 0.5)},
};

INSTANTIATE_TEST_SUITE_P(Sizes, MissingModelBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CandidateTest, UnattendedRunKeepsAnItemWhoseModelCannotBeLoaded)
{
    // The models are loaded in unattended runs too (for their drawings); one that fails leaves the
    // item without model rather than dropping it from the calculation.
    static int calls = 0;
    calls = 0;
    sub.services.modelLoader = [](const std::wstring&, const Vec3&) -> Model* {
        ++calls;
        return nullptr;
    };
    // The flag is global, so it is on only around the call and off again before the first ASSERT,
    // which could leave the test early and pass the unattended mode on to later tests.
    BatchMode = true;
    SolarObject* item = sub.AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"");
    BatchMode = false;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(calls, 1);
    // Unlike an attended run, no replacement box is made and no load error is collected; the
    // loader is still asked once.
    EXPECT_EQ(item->object->model, nullptr);
    EXPECT_TRUE(LoadErrorText().empty());
}

// An id outside the candidate list (9999) is refused. An id from the list is accepted and reloads
// the catalogue variables, so NAME changes from "First" to "Second".
TEST_F(CandidateTest, SwitchingCandidateLoadsItsVariables)
{
    SolarObject* item = sub.AddSolarObject(QueryByGroup(L"PYRX_BOILER"), L"");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->SetCandidate(9999));
    EXPECT_TRUE(item->SetCandidate(second));
    EXPECT_EQ(item->varsDbObj.GetText(L"NAME"), L"Second");
}

struct DisplayNameCase {
    const char* name;
    const wchar_t* queryName;
    const wchar_t* expected;
};

class DisplayNameTest : public ::testing::TestWithParam<DisplayNameCase>
{
};

// A QUERY_NAME of two characters counts as no name, and the query text is shown instead; three
// characters are enough to be used.
TEST_P(DisplayNameTest, QueryNameOfThreeCharactersOrMoreWins)
{
    SolarObject item;
    item.query = L"SELECT 1";
    if (GetParam().queryName)
        item.varsDbObj.Set(L"QUERY_NAME", GetParam().queryName);
    EXPECT_EQ(item.GetDisplayName(), GetParam().expected);
    // Holds in the Missing case as well, where the test never set the variable: asking for the
    // display name adds the entry. Reading the sizes of a missing model, by contrast, must add
    // nothing.
    EXPECT_TRUE(item.varsDbObj.Contains(L"QUERY_NAME"));
}

const DisplayNameCase kDisplayNames[] = {
    {"TwoCharacters", L"AB", L"SELECT 1"},
    {"ThreeCharacters", L"ABC", L"ABC"},
    {"Missing", nullptr, L"SELECT 1"},
};

INSTANTIATE_TEST_SUITE_P(Names, DisplayNameTest, ::testing::ValuesIn(kDisplayNames),
                         [](const auto& info) { return std::string(info.param.name); });

// Case values are laid over a copy of the item's variables at saving. H exists, so it keeps its
// place and turns from 1 to 9; D has no case value and stays 0.08; CALC_T is new and goes to the
// end. The item itself must still read H 1 afterwards, or one case's results would leak into the
// next save.
TEST(SolarObjectXmlTest, VarsDbObjIsWrittenOnlyWhenPresentAndCarriesCaseValuesOverACopy)
{
    StateGuard guard;
    XmlTree tree;
    XmlNode* root = tree.New("solarobjects");
    SolarObject empty;
    empty.id = 3;
    ASSERT_TRUE(empty.SaveXml(nullptr, root));
    XmlNode* written = XmlNode::FindChild(root, L"solarobject");
    EXPECT_EQ(XmlNode::GetAttribute(written, "id"), L"3");
    EXPECT_EQ(XmlNode::FindChild(written, L"varsDbObj"), nullptr);

    SolarObject item;
    item.id = 4;
    item.varsDbObj.Set(L"H", L"1");
    item.varsDbObj.Set(L"D", L"0.08");
    Vars caseVars;
    caseVars.Set(L"H", L"9");
    caseVars.Set(L"CALC_T", L"400");
    ASSERT_TRUE(item.SaveXml(&caseVars, root));
    Vars back;
    // Both items were saved under the same root, so the second element is the sibling that follows
    // the first.
    back.ReadXml(XmlNode::FindChild(XmlNode::Next(written), L"varsDbObj"));
    EXPECT_EQ(back.ToText(), L"H 9\nD 0.08\nCALC_T 400\n");
    EXPECT_EQ(item.varsDbObj.ToText(), L"H 1\nD 0.08\n");
    tree.FreeBuilt();
}

} // namespace
