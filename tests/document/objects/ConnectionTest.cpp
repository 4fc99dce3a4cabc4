// Connection points and joints: compatibility, connecting, moving and the "joint" elements.

#include "document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace doctest;

struct CompatCase {
    const char* name;
    const wchar_t* tipologyA;
    const wchar_t* diameterA;
    const wchar_t* sexA;
    const wchar_t* tipologyB;
    const wchar_t* diameterB;
    const wchar_t* sexB;
    bool compatible;
};

class CompatibilityTest : public testing::TestWithParam<CompatCase>
{
};

TEST_P(CompatibilityTest, FollowsTipologyDiameterAndSexRules)
{
    const CompatCase& c = GetParam();
    Connection a = point(Matrice(), c.sexA, c.tipologyA, c.diameterA);
    Connection b = point(Matrice(), c.sexB, c.tipologyB, c.diameterB);
    EXPECT_EQ(Connection::IsCompatible(&a, &b), c.compatible);
}

const CompatCase kCompatCases[] = {
    {"MaleToFemale", L"T1", L"80", L"M", L"T1", L"80", L"F", true},
    {"EmptyTipologyOnFirstSidePasses", L"", L"80", L"M", L"T1", L"80", L"F", true},
    {"EmptyTipologyOnSecondSideFails", L"T1", L"80", L"F", L"", L"80", L"M", false},
    {"DifferentTipology", L"T1", L"80", L"M", L"T2", L"80", L"F", false},
    {"DiameterTextsDiffer", L"T1", L"80", L"M", L"T1", L"80.0", L"F", false},
    {"TwoMales", L"T1", L"80", L"M", L"T1", L"80", L"M", false},
    {"TwoFemales", L"T1", L"80", L"F", L"T1", L"80", L"F", false},
    {"TwoCrossMales", L"T1", L"80", L"XM", L"T1", L"80", L"XM", true},
    {"TipologyIsCaseSensitive", L"T1", L"80", L"M", L"t1", L"80", L"F", false},
    {"AllEmptyPasses", L"", L"", L"", L"", L"", L"", true},
};

INSTANTIATE_TEST_SUITE_P(Rules, CompatibilityTest, testing::ValuesIn(kCompatCases),
                         [](const testing::TestParamInfo<CompatCase>& info) { return std::string(info.param.name); });

TEST(CompatibilityTest, NullPartnerIsNeverCompatible)
{
    Connection a = point(Matrice(), L"M");
    EXPECT_FALSE(Connection::IsCompatible(&a, nullptr));
}

TEST(ConnectionTest, CopyKeepsTheFrameButNotTheJoint)
{
    Connection a = point(Matrice::Translation(1, 2, 3), L"M", L"T1", L"80");
    Connection b = point(Matrice());
    b.CreateJoint(&a);
    a.stamp = 7;
    a.selected = true;
    a.flipped = 1;
    const Connection copy(a);
    EXPECT_TRUE(copy.local == a.local);
    EXPECT_EQ(copy.flipped, 1);
    EXPECT_EQ(copy.vars.names, a.vars.names);
    EXPECT_EQ(copy.joint, nullptr);
    EXPECT_EQ(copy.stamp, -1);
    EXPECT_FALSE(copy.selected);
    EXPECT_EQ(a.GetPartner(), &b);
}

TEST(ConnectionTest, MarkerIsAQuarterOfTheRadiusAndNeverTiny)
{
    Connection big = point(Matrice(), L"", L"", L"200");
    Connection small = point(Matrice(), L"", L"", L"30");
    Connection none = point(Matrice());
    EXPECT_NEAR(big.MarkerSize(), 0.025, 1e-15);
    EXPECT_NEAR(small.MarkerSize(), 0.01, 1e-15);
    EXPECT_NEAR(none.MarkerSize(), 0.01, 1e-15);
}

struct ConnectFixture : DocumentFixture {
    OwnedScene s;
    Object* first = nullptr;
    Object* second = nullptr;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        first = s.add();
        second = s.add();
        first->AddConnection(point(Matrice::Translation(0, 1, 0), L"XM"));
        second->AddConnection(point(Matrice::Translation(0, 2, 0), L"XM"));
        second->SetPosition(5, 0, 0);
    }
};

TEST_F(ConnectFixture, ConnectMovesTheFirstObjectOntoTheSecondPoint)
{
    Connection* a = &first->connections[0];
    Connection* b = &second->connections[0];
    Connection::Connect(a, b);
    ASSERT_NE(a->joint, nullptr);
    EXPECT_EQ(a->joint, b->joint);
    EXPECT_EQ(a->joint->first, a);
    EXPECT_EQ(a->joint->second, b);
    EXPECT_EQ(a->GetPartner(), b);
    ExpectVecNear(FramePosition(a->world), Vec3(5, 2, 0), 1e-12);
    // The flipped local frame (turned about X by 180 degrees) puts the object's origin at y = 3.
    ExpectVecNear(FramePosition(first->world), Vec3(5, 3, 0), 1e-6);
    ExpectVecNear(FramePosition(second->world), Vec3(5, 0, 0), 1e-12);
}

TEST_F(ConnectFixture, CrossSexPointsTurnOnceOnly)
{
    Connection* a = &first->connections[0];
    Connection* b = &second->connections[0];
    const Matrice before = a->local;
    Connection::Connect(a, b);
    EXPECT_EQ(a->flipped, 1);
    Matrice once = before;
    once.RotateX(180);
    ExpectMatNear(a->local, once, 1e-12);
    Connection::Connect(a, nullptr);
    Connection::Connect(a, b);
    ExpectMatNear(a->local, once, 1e-12);
}

TEST_F(ConnectFixture, ReconnectingTheSamePartnerChangesNothing)
{
    Connection* a = &first->connections[0];
    Connection* b = &second->connections[0];
    Connection::Connect(a, b);
    Joint* joint = a->joint;
    const int version = s.scene.version;
    const int serial = joint->serial;
    Connection::Connect(a, b);
    EXPECT_EQ(a->joint, joint);
    EXPECT_EQ(a->joint->serial, serial);
    EXPECT_EQ(s.scene.version, version);
}

TEST_F(ConnectFixture, ConnectToNullOnlyDisconnects)
{
    Connection* a = &first->connections[0];
    Connection* b = &second->connections[0];
    Connection::Connect(a, b);
    const Matrice where = first->world;
    const int version = s.scene.version;
    Connection::Connect(a, nullptr);
    EXPECT_EQ(a->joint, nullptr);
    EXPECT_EQ(b->joint, nullptr);
    EXPECT_EQ(s.scene.version, version);
    ExpectMatNear(first->world, where, 0);
}

TEST_F(ConnectFixture, EachJointTakesTheNextSerial)
{
    const int before = JointCounter();
    Connection::Connect(&first->connections[0], &second->connections[0]);
    EXPECT_EQ(first->connections[0].joint->serial, before + 1);
}

TEST_F(ConnectFixture, MoveShiftsTheTwoSideMatricesInOppositeY)
{
    Connection* a = &first->connections[0];
    Connection* b = &second->connections[0];
    Connection::Connect(a, b);
    Connection::Move(a, 0, 1, 0);
    ExpectVecNear(FramePosition(a->GetJointMatrix()), Vec3(0, -1, 0), 1e-12);
    ExpectVecNear(FramePosition(b->GetJointMatrix()), Vec3(0, 1, 0), 1e-12);
}

// Points are added to objects already joined (each AddConnection past the room held moves the
// points): every joint still links the two points where they now are, with its serial, sides and
// the point's own state.
TEST_F(ConnectFixture, PointsAddedAfterJoiningKeepTheJoints)
{
    Connection::Connect(&first->connections[0], &second->connections[0]);
    ASSERT_NE(first->connections[0].joint, nullptr);
    first->connections[0].selected = true;
    // A second joint inside first itself, to the point added next.
    first->AddConnection(point(Matrice::Translation(0, 3, 0), L""));
    Connection::Connect(&first->connections[1], &first->connections[0]);
    for (int i = 0; i < 6; ++i) {
        first->AddConnection(point(Matrice::Translation(0, 4.0 + i, 0), L""));
        second->AddConnection(point(Matrice::Translation(0, 4.0 + i, 0), L""));
    }
    ASSERT_EQ(first->connections.size(), 8u);
    Connection& a = first->connections[0];
    Connection& b = second->connections[0];
    // Connecting first[1] onto first[0] took first[0]'s earlier joint away.
    EXPECT_EQ(b.joint, nullptr);
    ASSERT_NE(a.joint, nullptr);
    EXPECT_EQ(a.joint->first, &first->connections[1]);
    EXPECT_EQ(a.joint->second, &a);
    EXPECT_EQ(first->connections[1].joint, a.joint);
    EXPECT_EQ(a.GetPartner(), &first->connections[1]);
    EXPECT_TRUE(a.selected);

    // A joint across two objects survives both objects' points moving.
    Connection::Connect(&second->connections[3], &first->connections[5]);
    Joint* across = second->connections[3].joint;
    ASSERT_NE(across, nullptr);
    const int acrossSerial = across->serial;
    across->matrix1 = Matrice::Translation(0, 0, 7);
    for (int i = 0; i < 8; ++i) {
        first->AddConnection(point(Matrice(), L""));
        second->AddConnection(point(Matrice(), L""));
    }
    EXPECT_EQ(first->connections.size(), static_cast<size_t>(kMaxConnections));
    EXPECT_FALSE(first->AddConnection(point(Matrice(), L""))); // the limit holds
    Connection& c = second->connections[3];
    Connection& d = first->connections[5];
    ASSERT_NE(c.joint, nullptr);
    EXPECT_EQ(c.joint, d.joint);
    EXPECT_EQ(c.joint->serial, acrossSerial);
    EXPECT_EQ(c.joint->first, &c);
    EXPECT_EQ(c.joint->second, &d);
    ExpectVecNear(FramePosition(c.joint->matrix1), Vec3(0, 0, 7), 0);
    EXPECT_EQ(c.GetPartner(), &d);
    EXPECT_EQ(d.GetPartner(), &c);
    EXPECT_EQ(first->connections[1].GetPartner(), &first->connections[0]);
    EXPECT_EQ(d.owner, first);
    EXPECT_EQ(d.id, 6);
    ASSERT_EQ(second->connections.size(), 15u);
    EXPECT_EQ(second->connections[14].id, 15);
    // Deleting the objects afterwards clears each side once (no stale partner left).
    s.scene.RemoveObject(first, false);
    s.owned[0].reset();
    EXPECT_EQ(second->connections[3].joint, nullptr);
}

TEST_F(ConnectFixture, DeletingAnObjectClearsItsPartnersJoint)
{
    Connection* b = &second->connections[0];
    Connection::Connect(&first->connections[0], b);
    s.scene.RemoveObject(first, false);
    s.owned[0].reset();
    EXPECT_EQ(b->joint, nullptr);
}

// Two objects with one joint between catalogue points, saved as the sub-project does it.
struct JointXmlFixture : DocumentFixture {
    OwnedScene s;
    Object* pipeEnd = nullptr;
    Object* boiler = nullptr;
    XmlTree tree;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        boiler = s.add(L"", L"boiler");
        pipeEnd = s.add(L"", L"elbow");
        boiler->AddConnection(point(Matrice::Translation(0, 1, 0), L"F"));
        boiler->AddConnection(point(Matrice::Translation(0, -1, 0), L"M"));
        pipeEnd->AddConnection(point(Matrice(), L"M"));
        pipeEnd->AddConnection(point(Matrice::Translation(1, 0, 0), L"F"));
        Connection::Connect(&pipeEnd->connections[0], &boiler->connections[0]);
        Joint* j = pipeEnd->connections[0].joint;
        j->matrix1 = Matrice::RotationY(1.0 / 3.0);
        j->matrix2 = Matrice::Translation(0.1, 0.2, 0.3);
        tree.New("project");
    }
    void TearDown() override
    {
        tree.FreeBuilt();
        DocumentFixture::TearDown();
    }
    XmlNode* saveJoints()
    {
        XmlNode* joints = XmlNode::AddChildUtf8(tree.root, "joints", nullptr);
        for (Object* o : s.scene.objects)
            o->SaveJoints(joints);
        ClearWrittenMarks(s.scene.objects);
        return joints;
    }
};

TEST_F(JointXmlFixture, OneJointIsWrittenFromBothSides)
{
    XmlNode* joints = saveJoints();
    ASSERT_EQ(XmlNode::ChildCount(joints), 2);
    XmlNode* fromBoiler = XmlNode::FirstChild(joints);
    XmlNode* fromElbow = XmlNode::Next(fromBoiler);
    EXPECT_EQ(XmlNode::GetAttribute(fromBoiler, "object1"), L"1,1");
    EXPECT_EQ(XmlNode::GetAttribute(fromBoiler, "object2"), L"2,1");
    EXPECT_EQ(XmlNode::GetAttribute(fromElbow, "object1"), L"2,1");
    EXPECT_EQ(XmlNode::GetAttribute(fromElbow, "object2"), L"1,1");
    // Both copies carry the joint's own matrices, whichever side writes.
    EXPECT_EQ(XmlNode::GetChildText(fromBoiler, L"matrix2"), XmlNode::GetChildText(fromElbow, L"matrix2"));
    EXPECT_EQ(boiler->connections[0].writtenMark, 0);
}

TEST_F(JointXmlFixture, ReadingBothCopiesLeavesOneJointWithItsMatrices)
{
    const Joint saved = *pipeEnd->connections[0].joint;
    XmlNode* joints = saveJoints();
    Connection::Connect(&pipeEnd->connections[0], nullptr);
    ASSERT_TRUE(ReadJointsXml(joints, [this](int id) { return s.find(id); }));
    Connection* a = &pipeEnd->connections[0];
    Connection* b = &boiler->connections[0];
    ASSERT_NE(a->joint, nullptr);
    EXPECT_EQ(a->GetPartner(), b);
    EXPECT_EQ(boiler->connections[1].joint, nullptr);
    EXPECT_EQ(pipeEnd->connections[1].joint, nullptr);
    // The second copy (written from the elbow) replaced the first: object1 is the elbow's point.
    EXPECT_EQ(a->joint->first, a);
    // Matrices are stored with fifteen significant digits.
    ExpectMatNear(a->joint->matrix1, saved.matrix1, 1e-14);
    ExpectMatNear(a->joint->matrix2, saved.matrix2, 1e-14);
}

// A file laid out by hand or by another tool: blanks, line breaks and comments between the joints
// are no joints and no fault.
TEST_F(DocumentFixture, JointsAndAccessoriesReadPastBlanksAndComments)
{
    OwnedScene s;
    Object* a = s.add();
    Object* b = s.add();
    a->AddConnection(point(Matrice()));
    b->AddConnection(point(Matrice()));
    for (const char* body : {"\n  \n", "\n  <!-- the boiler's outlet -->\n  <joint object1=\"1,1\" object2=\"2,1\"/>\n"}) {
        const std::string xml = std::string("<joints>") + body + "</joints>";
        XmlTree tree;
        ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
        EXPECT_TRUE(ReadJointsXml(tree.root, [&s](int id) { return s.find(id); })) << body;
        tree.Free();
    }
    const std::string blank = "<accessories>\n  <!-- none yet -->\n</accessories>";
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(blank.data(), static_cast<int>(blank.size())));
    EXPECT_TRUE(ReadAccessoriesXml(tree.root, [&s](int id) { return s.find(id); }));
    tree.Free();
    EXPECT_EQ(a->connections[0].GetPartner(), &b->connections[0]);
}

struct BadJointCase {
    const char* name;
    const char* xml;
};

class BadJointTest : public DocumentFixture, public testing::WithParamInterface<BadJointCase>
{
};

TEST_P(BadJointTest, StopsWithAFormatError)
{
    OwnedScene s;
    Object* a = s.add();
    Object* b = s.add();
    a->AddConnection(point(Matrice()));
    b->AddConnection(point(Matrice()));
    const std::string xml = std::string("<joints>") + GetParam().xml + "</joints>";
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    EXPECT_FALSE(ReadJointsXml(tree.root, [&s](int id) { return s.find(id); }));
    EXPECT_EQ(a->connections[0].joint, nullptr);
    tree.Free();
}

const BadJointCase kBadJoints[] = {
    {"WrongElementName", "<link object1=\"1,1\" object2=\"2,1\"/>"},
    {"MissingPointNumber", "<joint object1=\"1\" object2=\"2,1\"/>"},
    {"UnknownItem", "<joint object1=\"7,1\" object2=\"2,1\"/>"},
    {"PointNumberZero", "<joint object1=\"1,0\" object2=\"2,1\"/>"},
    {"PointNumberPastTheEnd", "<joint object1=\"1,1\" object2=\"2,2\"/>"},
};

INSTANTIATE_TEST_SUITE_P(Files, BadJointTest, testing::ValuesIn(kBadJoints),
                         [](const testing::TestParamInfo<BadJointCase>& info) { return std::string(info.param.name); });

TEST_F(DocumentFixture, DeletingAnObjectDeletesItsAccessoryPartners)
{
    OwnedScene s;
    Object* wall = s.add(L"", L"wall");
    Object* clamp = s.add(L"ACCESSORY", L"clamp");
    wall->AddConnection(point(Matrice()));
    clamp->AddConnection(point(Matrice()));
    wall->AddAccessoryConnection(0)->CreateJoint(clamp->AddAccessoryConnection(0));
    ASSERT_EQ(clamp->accessoryGroups[0].size(), 1u);
    s.scene.RemoveObject(wall, false);
    s.owned[0].reset();
    EXPECT_TRUE(clamp->accessoryGroups[0].empty());
}

TEST_F(DocumentFixture, AccessoryJointIsWrittenOnceAndReadBack)
{
    OwnedScene s;
    Object* wall = s.add(L"", L"wall");
    Object* clamp = s.add(L"ACCESSORY", L"clamp");
    wall->AddConnection(point(Matrice::Translation(0, 1, 0)));
    clamp->AddConnection(point(Matrice()));
    Connection* m = wall->AddAccessoryConnection(0);
    Connection* n = clamp->AddAccessoryConnection(0);
    Joint* j = n->CreateJoint(m);
    j->matrix2 = Matrice::Translation(0, 0.25, 0);

    XmlTree tree;
    tree.New("project");
    XmlNode* accessories = XmlNode::AddChildUtf8(tree.root, "accessories", nullptr);
    for (Object* o : s.scene.objects)
        o->SaveAccessoryJoints(accessories);
    ClearWrittenMarks(s.scene.objects);
    ASSERT_EQ(XmlNode::ChildCount(accessories), 1);
    EXPECT_EQ(XmlNode::GetAttribute(XmlNode::FirstChild(accessories), "object1"), L"1,1");

    // A fresh pair of objects reads the element back.
    OwnedScene t;
    Object* wall2 = t.add(L"", L"wall");
    Object* clamp2 = t.add(L"ACCESSORY", L"clamp");
    wall2->AddConnection(point(Matrice::Translation(0, 1, 0)));
    clamp2->AddConnection(point(Matrice()));
    ASSERT_TRUE(ReadAccessoriesXml(accessories, [&t](int id) { return t.find(id); }));
    ASSERT_EQ(wall2->accessoryGroups[0].size(), 1u);
    ASSERT_EQ(clamp2->accessoryGroups[0].size(), 1u);
    Connection* m2 = wall2->accessoryGroups[0][0];
    ASSERT_NE(m2->joint, nullptr);
    EXPECT_EQ(m2->joint->first, m2);
    EXPECT_EQ(m2->GetPartner(), clamp2->accessoryGroups[0][0]);
    EXPECT_EQ(m2->joint->matrix2, j->matrix2);
    tree.FreeBuilt();
}

} // namespace
