// The element "object" in both directions: plain objects, pipes and dimension lines, and the
// load errors of malformed elements.

#include "document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{

using namespace doctest;

struct XmlFixture : DocumentFixture {
    OwnedScene s;
    XmlTree tree;
    XmlNode* item = nullptr;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        item = tree.New("solarobject");
    }
    void TearDown() override
    {
        tree.FreeBuilt();
        DocumentFixture::TearDown();
    }
    XmlNode* objectElement() { return XmlNode::FindChild(item, L"object"); }
    void removeChild(const wchar_t* name)
    {
        xmlNode* child = XmlNode::Raw(XmlNode::FindChild(objectElement(), name));
        ASSERT_NE(child, nullptr);
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    Flessibile* pipe(const std::vector<Vec3>& points)
    {
        Vars v = itemVars(L"FLEXIBLE", L"hose");
        v.Set(L"EXT_DIAMETER", L"0.1");
        auto* p = static_cast<Flessibile*>(s.scene.AddObject(v));
        s.owned.emplace_back(p);
        p->AddConnection(point(Matrice()));
        p->AddConnection(point(Matrice()));
        p->points = points;
        if (!points.empty())
            p->Reshape(-1);
        return p;
    }
};

Matrice awkwardPose()
{
    Matrice m = Matrice::RotationAxis(37.5, 0.6, 0, 0.8);
    m = ThenM(m, Matrice::Translation(0.1, 1.0 / 3.0, 2.5));
    return m;
}

TEST_F(XmlFixture, PlainObjectKeepsItsPoseAndFlags)
{
    Object* o = s.add(L"BOILER", L"boiler");
    o->AddConnection(point(Matrice::Translation(0, 1, 0), L"F", L"T1", L"80"));
    o->world = awkwardPose();
    o->hidden = true;
    o->defined = true;
    o->SaveXml(item);
    ASSERT_NE(objectElement(), nullptr);
    EXPECT_EQ(XmlNode::GetChildText(XmlNode::FindChild(objectElement(), L"vars"), L"OBJ_TYPE"), L"BOILER");
    XmlNode* connection = XmlNode::FindChild(XmlNode::FindChild(objectElement(), L"connections"), L"connection");
    EXPECT_EQ(XmlNode::GetAttribute(connection, "id"), L"1");
    EXPECT_EQ(XmlNode::GetChildText(connection, L"position"), L"0 1 0");

    Object* back = s.add(L"BOILER", L"boiler");
    back->AddConnection(point(Matrice::Translation(0, 1, 0)));
    ASSERT_TRUE(back->LoadXml(item));
    ExpectMatNear(back->world, o->world, 1e-14);
    ExpectMatNear(back->inverseWorld, o->world.InverseRigid(), 1e-14);
    EXPECT_TRUE(back->hidden);
    EXPECT_TRUE(back->defined);
    EXPECT_FLOAT_EQ(back->elongation, 1.0f);
}

TEST_F(XmlFixture, WithoutMatrixThePoseComesFromPositionAndOrientation)
{
    Object* o = s.add();
    o->world = awkwardPose();
    o->SaveXml(item);
    removeChild(L"matrix");
    Object* back = s.add();
    ASSERT_TRUE(back->LoadXml(item));
    ExpectMatNear(back->world, o->world, 1e-9);
}

// A file written before a child of the placement was kept stays readable: a child that is not
// there keeps what the object has (its flags), and gives no stretch, no height of its own, the
// origin and no rotation. (A child that is there and empty is refused: see the bad files of
// TovraDocTest.)
TEST_F(XmlFixture, AnOlderFileWithoutItsPlacementChildrenKeepsWhatTheObjectHas)
{
    Object* o = s.add();
    o->world = awkwardPose();
    o->SaveXml(item);
    for (const wchar_t* child : {L"elongation", L"height", L"hidden", L"defined", L"position", L"orientation"})
        removeChild(child);
    Object* back = s.add();
    back->hidden = true;
    back->defined = true;
    ASSERT_TRUE(back->LoadXml(item));
    EXPECT_TRUE(back->hidden);
    EXPECT_TRUE(back->defined);
    EXPECT_FLOAT_EQ(back->elongation, 1.0f);
    EXPECT_FLOAT_EQ(back->height, 0.0f);
    ExpectMatNear(back->world, o->world, 1e-14);
    // Without the matrix too: at the origin, turned by nothing.
    removeChild(L"matrix");
    Object* bare = s.add();
    bare->world = awkwardPose();
    ASSERT_TRUE(bare->LoadXml(item));
    ExpectMatNear(bare->world, Matrice(), 0.0);
}

TEST_F(XmlFixture, ElongationZeroReadsAsOneAndTwoStretchesTheEnds)
{
    Object* o = s.add();
    o->SaveXml(item);
    XmlNode::SetChildText(objectElement(), L"elongation", L"0");
    Object* back = s.add();
    back->AddConnection(point(Matrice()));
    back->AddConnection(point(Matrice::Translation(0, 1.5, 0)));
    ASSERT_TRUE(back->LoadXml(item));
    EXPECT_FLOAT_EQ(back->elongation, 1.0f);
    XmlNode::SetChildText(objectElement(), L"elongation", L"2");
    ASSERT_TRUE(back->LoadXml(item));
    EXPECT_FLOAT_EQ(back->elongation, 2.0f);
    EXPECT_NEAR(back->connections[1].local.m[3][1], 3.0, 1e-12);
}

TEST_F(XmlFixture, PipePointsSurviveASaveAndLoadBitForBit)
{
    Flessibile* p = pipe({Vec3(0.1, 0.2, 0.3), Vec3(0.1, 1.0 / 3.0, 0.3), Vec3(std::sqrt(2.0), 2.0 / 7.0, 1e-9),
                          Vec3(2.123456789012345, 3.3, 0.7)});
    p->SaveXml(item);
    const std::wstring text = XmlNode::GetChildText(objectElement(), L"points");
    EXPECT_NE(text.find(L"; "), std::wstring::npos);
    Flessibile* back = pipe({});
    ASSERT_TRUE(back->LoadXml(item));
    ASSERT_EQ(back->points.size(), p->points.size());
    for (size_t i = 0; i < p->points.size(); ++i)
        EXPECT_EQ(back->points[i], p->points[i]) << "point " << i;
    ExpectMatNear(back->world, p->world, 1e-14);
    EXPECT_EQ(back->centreline.size(), p->centreline.size());
    ExpectVecNear(FramePosition(back->connections[1].world), FramePosition(p->connections[1].world), 1e-12);
}

TEST_F(XmlFixture, DimensionLineSurvivesASaveAndLoad)
{
    auto* q = static_cast<Quota*>(s.scene.AddObject(itemVars(L"QUOTE", L"dimension")));
    s.owned.emplace_back(q);
    q->AddConnection(point(Matrice()));
    q->AddConnection(point(Matrice()));
    q->viewport.view = Matrice::RotationX(90);
    q->viewport.viewInverse = q->viewport.view.InverseRigid();
    q->connections[1].world = Matrice::Translation(1.0 / 3.0, 2.0 / 7.0, 0.1);
    ConfigVars().Set(L"snapQuotaRaggio", L"100");
    q->SnapPoint(0.2f, 5, 0.3f);
    q->SaveXml(item);
    EXPECT_EQ(XmlNode::GetChildText(objectElement(), L"iz"), L"1");

    auto* back = static_cast<Quota*>(s.scene.AddObject(itemVars(L"QUOTE", L"dimension")));
    s.owned.emplace_back(back);
    back->AddConnection(point(Matrice()));
    back->AddConnection(point(Matrice()));
    ASSERT_TRUE(back->LoadXml(item));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back->points[i], q->points[i]) << "point " << i;
    EXPECT_EQ(back->ix, q->ix);
    EXPECT_EQ(back->iy, q->iy);
    ExpectMatNear(back->viewport.viewInverse, q->viewport.viewInverse, 1e-14);
    ExpectMatNear(back->viewport.view, q->viewport.view, 1e-12);
    ExpectMatNear(back->connections[1].local, q->connections[1].local, 1e-14);
    EXPECT_EQ(back->LabelText(), q->LabelText());
}

TEST_F(XmlFixture, MoreConnectionElementsThanPointsIsALoadError)
{
    const std::filesystem::path file =
        std::filesystem::path(TOVRA_FIXTURES_DIR) / "document" / "pipe-more-connections-than-points.xml";
    std::ifstream in(file);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string xml = bytes.str();
    XmlTree loaded;
    ASSERT_TRUE(loaded.Parse(xml.data(), static_cast<int>(xml.size())));
    Flessibile* p = pipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    const Matrice before = p->connections[1].local;
    EXPECT_FALSE(p->LoadXml(loaded.root));
    EXPECT_TRUE(p->connections[1].local == before);
    EXPECT_EQ(p->connections.size(), 2u);
    loaded.Free();
}

struct BadObjectCase {
    const char* name;
    const wchar_t* type;
    const char* xml;
};

class BadObjectTest : public XmlFixture, public testing::WithParamInterface<BadObjectCase>
{
};

TEST_P(BadObjectTest, RefusesTheElement)
{
    const std::string xml = std::string("<solarobject>") + GetParam().xml + "</solarobject>";
    XmlTree loaded;
    ASSERT_TRUE(loaded.Parse(xml.data(), static_cast<int>(xml.size())));
    Object* o = s.scene.AddObject(itemVars(GetParam().type));
    s.owned.emplace_back(o);
    o->AddConnection(point(Matrice()));
    o->AddConnection(point(Matrice()));
    EXPECT_FALSE(o->LoadXml(loaded.root));
    loaded.Free();
}

const BadObjectCase kBadObjects[] = {
    {"NoObjectElement", L"BOILER", "<thing/>"},
    {"DimensionLineWithFivePoints", L"QUOTE",
     "<object><points>0 0 0; 1 0 0; 2 0 0; 3 0 0; 4 0 0; </points><connections/></object>"},
    {"PipeWithoutConnections", L"FLEXIBLE", "<object><points>0 0 0; 0 1 0; 0 2 0; </points></object>"},
    {"PipePointsWithoutClosingParenthesis", L"FLEXIBLE",
     "<object><points>(0 0 0; 0 1 0; 0 2 0</points><connections/></object>"},
};

INSTANTIATE_TEST_SUITE_P(Elements, BadObjectTest, testing::ValuesIn(kBadObjects),
                         [](const testing::TestParamInfo<BadObjectCase>& info) {
                             return std::string(info.param.name);
                         });

// A pipe's points as a file holds them: each point three numbers read whole, with '.' before the
// decimals, as the placement's numbers are; the forms the program writes and older files hold
// (parentheses, an empty point between two ';', a ';' after the last point) stay readable. What
// is no point is refused naming the point and quoting it as it stands: "1,5" was read as 1, a
// missing number as 0 and a word after the third number was dropped. (A pipe keeps its points from
// its first one, along its first leg: the lists read start at the origin and go along y.)
struct PointListCase {
    const char* name;
    const wchar_t* text;
    std::vector<Vec3> read; // the points read, when the list is read
    const char* refusal;    // else: what the refusal says (its beginning)
};

class PipePointList : public XmlFixture, public testing::WithParamInterface<PointListCase>
{
};

TEST_P(PipePointList, IsReadWholeOrRefusedNamingThePoint)
{
    const PointListCase& c = GetParam();
    Flessibile* p = pipe({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 2, 0)});
    p->SaveXml(item);
    XmlNode::SetChildText(objectElement(), L"points", c.text);
    Flessibile* back = pipe({});
    if (c.refusal) {
        try {
            back->LoadXml(item);
            ADD_FAILURE() << "read, where the refusal says " << c.refusal;
        } catch (const PlacementNumberError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
        }
        return;
    }
    ASSERT_TRUE(back->LoadXml(item));
    EXPECT_EQ(back->points, c.read);
}

const PointListCase kPointLists[] = {
    {"AsTheProgramWritesThem", L"0 0 0; 0 0.25 0; -0.8195 1.78 0; ", {{0, 0, 0}, {0, 0.25, 0}, {-0.8195, 1.78, 0}},
     nullptr},
    {"InParenthesesWithAnEmptyPoint", L"(0 0 0;;0 2 0;)", {{0, 0, 0}, {0, 2, 0}}, nullptr},
    {"SignsExponentsAndLineEnds", L" -0 +0 0.0 ;\n0 5E-1 -0\t;\r\n0 +1.25e1 0", {{0, 0, 0}, {0, 0.5, 0}, {0, 12.5, 0}},
     nullptr},
    {"DecimalComma", L"0 0 0; 1,5 0 0; 0 2 0", {},
     "its control point 2 \"1,5 0 0\" holds \"1,5\", which is not a number: a number is written with '.' for "
     "its decimals"},
    {"TwoNumbers", L"0 0 0; 0 1; 0 2 0", {}, "its control point 2 \"0 1\" holds 2 numbers, where 3 are required"},
    {"FourNumbers", L"0 0 0 1; 0 1 0", {}, "its control point 1 \"0 0 0 1\" holds 4 numbers, where 3 are required"},
    {"WordAfterTheNumbers", L"0 0 0; 0 1 0 m; 0 2 0", {},
     "its control point 2 \"0 1 0 m\" holds \"m\", which is not a number"},
    {"Hexadecimal", L"0 0 0; 0 0x1 0", {}, "its control point 2 \"0 0x1 0\" holds \"0x1\", which is not a number"},
    {"NotANumber", L"0 0 0; 0 1 nan", {},
     "its control point 2 \"0 1 nan\" holds \"nan\", which is not a number (the calculation cannot use it)"},
    {"BeyondSinglePrecision", L"0 0 0; 0 1e39 0", {},
     "its control point 2 \"0 1e39 0\" holds \"1e39\", which is larger than 3.4e38"},
    {"AWord", L"abc", {}, "its control point 1 \"abc\" holds \"abc\", which is not a number"},
};

INSTANTIATE_TEST_SUITE_P(Lists, PipePointList, testing::ValuesIn(kPointLists),
                         [](const testing::TestParamInfo<PointListCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
