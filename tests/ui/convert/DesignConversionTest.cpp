// The conversion between the 2-D drawing and the 3-D design: ids, joints with their matrices and
// hung accessories survive the round trip, dimension lines are left out, a failed element keeps
// the old design, the first sub-project is never removed, and the catalogue table comes back.

#include "ProgramContext.h"
#include "document/ProjectTestSupport.h"

#include "document/objects/Connection.h"
#include "document/objects/Object.h"
#include "ui/convert/model/DesignConversion.h"

#include <map>
#include <tuple>

namespace
{
using namespace projtest;

// A joint described by the ids and point numbers of its two sides and its two matrices.
struct JointInfo {
    int id1, n1, id2, n2;
    Matrice m1, m2;
};

std::vector<JointInfo> Joints(const SolarDoc& sub)
{
    std::vector<JointInfo> out;
    for (SolarObject* item : sub.items)
        for (Connection& c : item->object->connections)
            if (c.joint && c.joint->second == &c && c.joint->first && c.joint->first->owner)
                out.push_back({c.joint->first->owner->placedItemId, c.joint->first->id, item->id, c.id,
                               c.joint->matrix1, c.joint->matrix2});
    return out;
}

void ExpectSameJoints(const std::vector<JointInfo>& got, const std::vector<JointInfo>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (const JointInfo& w : want) {
        bool found = false;
        for (const JointInfo& g : got)
            if (std::tie(g.id1, g.n1, g.id2, g.n2) == std::tie(w.id1, w.n1, w.id2, w.n2)) {
                found = true;
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k) {
                        EXPECT_DOUBLE_EQ(g.m1.m[r][k], w.m1.m[r][k]);
                        EXPECT_DOUBLE_EQ(g.m2.m[r][k], w.m2.m[r][k]);
                    }
            }
        EXPECT_TRUE(found) << "joint " << w.id1 << "." << w.n1 << " - " << w.id2 << "." << w.n2;
    }
}

std::vector<int> Ids(const SolarDoc& sub)
{
    std::vector<int> ids;
    for (SolarObject* item : sub.items)
        ids.push_back(item->id);
    return ids;
}

class DesignConversionTest : public SmallCatalogueTest
{
  protected:
    void SetUp() override
    {
        SmallCatalogueTest::SetUp();
        AddFlueItem(L"Pipe", L"PYRX_CONN_PIPE", L"(M,F)");
        AddFlueItem(L"Bracket", L"ACCESSORY", L"(F)", L"ACCESSORY");
        AddItem({{L"NAME", L"Dimension"},
                 {L"GROUP", L"QUOTE"},
                 {L"SOLAR_TYPE", L"QUOTE"},
                 {L"OBJ_TYPE", L"QUOTE"},
                 {L"SOLAR_CONNECTIONS_DIAMETER", L"(0,0)"},
                 {L"SOLAR_CONNECTIONS_SEX", L"(XM,XM)"},
                 {L"SOLAR_CONNECTIONS_TYPE", L"(Q,Q)"}});
        FinishCatalogue();
        for (const char* kind : {"2d", "3d"})
            WriteFile(app.path() / "Data/SubPrjModels/pyr-x" / (std::string(kind) + ".tovra"),
                      std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document version=\"1.10\" "
                                  "id=\"00000001-00000002-00000003-00000004\"><projects><project id=\"9\" "
                                  "type=\"pyr-x\" view=\"") +
                          kind + "\" subprjname=\"" + (kind[0] == '2' ? "#1524" : "#1523") +
                          "\" subprjparentname=\"G\"/></projects></document>\n");
        ASSERT_TRUE(doc.CreateSubProject(1, L"pyr-x", L"3d", L"Home", L"G"));
        ASSERT_TRUE(doc.CreateSubProject(2, L"pyr-x", L"2d", L"#1524", L"G"));
        drawing = doc.currentSubDoc;
        ASSERT_EQ(drawing->subName, L"#1524");
    }

    // Three pipes joined in a chain (the middle one turned), a bracket on the middle pipe and a
    // dimension line.
    void BuildChain(SolarDoc& sub)
    {
        SolarObject* a = sub.AddSolarObject(QueryByName(L"Pipe"), L"");
        SolarObject* b = sub.AddSolarObject(QueryByName(L"Pipe"), L"");
        SolarObject* c = sub.AddSolarObject(QueryByName(L"Pipe"), L"");
        ASSERT_TRUE(a && b && c);
        Connection::Connect(&b->object->connections[0], &a->object->connections[1]);
        b->object->connections[0].joint->matrix2.m[3][1] = 0.25; // a joint with its own offset
        Connection::Connect(&c->object->connections[0], &b->object->connections[1]);
        SolarObject* bracket = sub.AddSolarObject(QueryByName(L"Bracket"), L"");
        ASSERT_TRUE(bracket);
        Connection* onBracket = bracket->object->AddAccessoryConnection(0);
        Connection* onPipe = b->object->AddAccessoryConnection(0);
        Connection::Connect(onBracket, onPipe);
        ASSERT_NE(sub.AddSolarObject(QueryByName(L"Dimension"), L""), nullptr);
        sub.UpdateScene();
    }

    TovraDoc doc;
    SolarDoc* drawing = nullptr;
};

TEST_F(DesignConversionTest, RoundTripKeepsIdsJointsAndAccessoriesAndDropsDimensionLines)
{
    BuildChain(*drawing);
    const std::vector<JointInfo> joints = Joints(*drawing);
    ASSERT_EQ(joints.size(), 2u);
    const std::vector<int> ids = Ids(*drawing);
    ASSERT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    TheCommonDb().currentTable = L"objects";

    std::vector<SolarDoc*> removedTabs;
    ConversionWindows windows;
    windows.tabIndexOf = [this](SolarDoc* s) {
        for (size_t i = 0; i < doc.subProjects.size(); ++i)
            if (doc.subProjects[i].get() == s)
                return static_cast<int>(i);
        return -1;
    };
    windows.removeTab = [&removedTabs](SolarDoc* s) { removedTabs.push_back(s); };

    ASSERT_EQ(ConvertDesign(doc, windows, testsupport::ProgramContext()), ConversionResult::Converted);
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(removedTabs, (std::vector<SolarDoc*>{drawing}));
    SolarDoc* design = doc.currentSubDoc;
    ASSERT_NE(design, nullptr);
    EXPECT_EQ(design->subName, L"#1523");
    EXPECT_EQ(design->viewKind, L"3d");
    EXPECT_EQ(Ids(*design), (std::vector<int>{1, 2, 3, 4})); // the dimension line (5) is not copied
    ExpectSameJoints(Joints(*design), joints);
    // The bracket hangs on the middle pipe again.
    Object* pipe2 = SolarDoc::FindObjectById(design, 2)->object;
    Object* bracket = SolarDoc::FindObjectById(design, 4)->object;
    ASSERT_EQ(pipe2->accessoryGroups[0].size(), 1u);
    ASSERT_EQ(bracket->accessoryGroups[0].size(), 1u);
    EXPECT_EQ(pipe2->accessoryGroups[0][0]->GetPartner(), bracket->accessoryGroups[0][0]);

    removedTabs.clear();
    ASSERT_EQ(ConvertDesign(doc, windows, testsupport::ProgramContext()), ConversionResult::Converted);
    SolarDoc* back = doc.currentSubDoc;
    EXPECT_EQ(back->subName, L"#1524");
    EXPECT_EQ(Ids(*back), (std::vector<int>{1, 2, 3, 4}));
    ExpectSameJoints(Joints(*back), joints);
    EXPECT_EQ(removedTabs, (std::vector<SolarDoc*>{design}));
}

TEST_F(DesignConversionTest, ElementThatCannotBeMadeKeepsTheOldDesign)
{
    BuildChain(*drawing);
    drawing->items[1]->query = QueryByName(L"No such pipe");
    TheCommonDb().currentTable = L"objects";
    std::vector<SolarDoc*> activated;
    ConversionWindows windows;
    windows.activateTab = [&activated](SolarDoc* s) { activated.push_back(s); };
    EXPECT_EQ(ConvertDesign(doc, windows, testsupport::ProgramContext()), ConversionResult::Failed);
    ASSERT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(doc.subProjects[1].get(), drawing);
    EXPECT_EQ(doc.currentSubDoc, drawing);
    EXPECT_EQ(activated, (std::vector<SolarDoc*>{drawing}));
    EXPECT_EQ(Joints(*drawing).size(), 2u);
    EXPECT_EQ(TheCommonDb().currentTable, L"objects");
}

TEST_F(DesignConversionTest, FirstSubProjectOrFirstTabIsNeverRemoved)
{
    doc.currentSubDoc = doc.subProjects[0].get();
    doc.currentSubDoc->subName = L"#1524"; // the drawing is the first sub-project
    EXPECT_EQ(ConvertDesign(doc, {}, testsupport::ProgramContext()), ConversionResult::Converted);
    EXPECT_EQ(doc.subProjects.size(), 3u);

    doc.currentSubDoc = drawing;
    ConversionWindows firstTab;
    firstTab.tabIndexOf = [](SolarDoc*) { return 0; };
    EXPECT_EQ(ConvertDesign(doc, firstTab, testsupport::ProgramContext()), ConversionResult::Converted);
    EXPECT_EQ(doc.subProjects.size(), 4u);
}

TEST_F(DesignConversionTest, MissingModelOrOrdinarySubProjectChangesNothing)
{
    BuildChain(*drawing);
    std::filesystem::remove(app.path() / "Data/SubPrjModels/pyr-x/3d.tovra");
    EXPECT_EQ(ConvertDesign(doc, {}, testsupport::ProgramContext()), ConversionResult::NothingDone);
    EXPECT_EQ(doc.subProjects.size(), 2u);
    EXPECT_EQ(doc.currentSubDoc, drawing);
    doc.currentSubDoc = doc.subProjects[0].get();
    EXPECT_EQ(ConvertDesign(doc, {}, testsupport::ProgramContext()), ConversionResult::NothingDone);
    EXPECT_EQ(doc.subProjects.size(), 2u);
    doc.currentSubDoc = nullptr;
    EXPECT_EQ(ConvertDesign(doc, {}, testsupport::ProgramContext()), ConversionResult::NothingDone);
}

} // namespace
