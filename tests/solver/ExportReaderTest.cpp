#include "solver/api/ExportReader.h"

#include "core/Strings.h"
#include "core/Xml.h"
#include "solver/ExportBuilder.h"
#include "solver/LogCapture.h"
#include "solver/api/RunState.h"
#include "solver/api/VarsAccess.h"

namespace
{

using namespace dravix;
using solvertest::ExportJoint;
using solvertest::ExportObject;
using solvertest::ExportXml;
using solvertest::HasLine;

// A parsed export for one test, freed at its end.
struct ParsedTree {
    explicit ParsedTree(const std::string& text)
    {
        EXPECT_TRUE(tree.Parse(text.data(), static_cast<int>(text.size())));
    }
    ~ParsedTree() { tree.Free(); }
    XmlTree tree;
};

class ExportReading : public ::testing::Test
{
  protected:
    int load(const std::string& text)
    {
        ParsedTree parsed(text);
        return SetXmlTreeImpl(&parsed.tree);
    }
    std::vector<std::string> lines() const { return m_log.lines(); }
    solvertest::LogCapture m_log;
};

TEST_F(ExportReading, RootNameIsComparedWithCase)
{
    EXPECT_EQ(load("<export_dravix_100><project/></export_dravix_100>"), 0);
    const auto l = lines();
    EXPECT_TRUE(HasLine(l, "\tERROR (SetXmlTree) : rootName != Export_Dravix_100"));
    EXPECT_TRUE(HasLine(l, "ERROR (SetXmlTree) : LoadXmlTree Failure"));
}

TEST_F(ExportReading, ProjectMustBeTheFirstElement)
{
    EXPECT_EQ(load("<Export_Dravix_100><other/><project/></Export_Dravix_100>"), 0);
    EXPECT_TRUE(HasLine(lines(), "\tERROR (SetXmlTree) : prjNode"));
    EXPECT_EQ(load("<Export_Dravix_100/>"), 0);
}

TEST_F(ExportReading, NullTreeIsRefused)
{
    EXPECT_EQ(SetXmlTreeImpl(nullptr), 0);
    EXPECT_TRUE(HasLine(lines(), "ERROR (SetXmlTree) : pXmlTree NULL"));
}

TEST_F(ExportReading, LastVarsElementBecomesKeyZero)
{
    ASSERT_EQ(load("<Export_Dravix_100><project><solarobjects/><vars><A>1</A><B>2</B></vars>"
                   "<vars><A>3</A></vars></project></Export_Dravix_100>"),
              1);
    const Vars* project = ObjectVars(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->names, std::vector<std::wstring>{L"A"});
    EXPECT_EQ(project->values, std::vector<std::wstring>{L"3"});
    EXPECT_TRUE(HasLine(lines(), "\tcountPrjVars : 2"));
}

TEST_F(ExportReading, DesignVariablesGetThePrefixAndOverwrite)
{
    ASSERT_EQ(load("<Export_Dravix_100><project><solarobjects><solarobject id=\"12\"><varsDbObj>"
                   "<DIAM_INT>0.1</DIAM_INT></varsDbObj><object><vars><GROUP>PYRX_CHIMNEY</GROUP></vars>"
                   "</object></solarobject></solarobjects></project></Export_Dravix_100>"),
              1);
    Vars* object = ObjectVars(12);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->names, (std::vector<std::wstring>{L"DIAM_INT", L"0_GROUP"}));
    EXPECT_EQ(vars::Peek(*object, L"0_GROUP"), L"PYRX_CHIMNEY");
    EXPECT_EQ(ObjectIds(), std::vector<int>{12});
}

struct JointCase {
    const char* name;
    std::string object1, object2;
    int stored;          // joints kept
    const char* logLine; // expected line, or null
};

class JointReading : public ExportReading, public ::testing::WithParamInterface<JointCase>
{
};

TEST_P(JointReading, KeepsOnlyFemaleToMale)
{
    const std::vector<ExportObject> objects = {
        {12, "PYRX_CHIMNEY", "", "(M,F)", ""},
        {15, "PYRX_CHIMNEY", "", "(M)", ""},
        {20, "PYRX_CONN_PIPE", "", "(M,F)", ""},
    };
    ASSERT_EQ(load(ExportXml(objects, {{GetParam().object1, GetParam().object2}})), 1);
    EXPECT_EQ(static_cast<int>(Joints().size()), GetParam().stored);
    if (GetParam().logLine) {
        EXPECT_TRUE(HasLine(lines(), GetParam().logLine)) << testing::PrintToString(lines());
    }
}

const JointCase kJoints[] = {
    {"FemaleToMaleKept", "12,2", "15,1", 1, "\tcountJoints  : 1"},
    {"MaleToFemaleDroppedWithAWarning", "15,1", "12,2", 0,
     "\tWARNING (SetXmlTree) : Load Joint, joint 15,1 (M) - 12,2 (F) not oriented F-M: not used"},
    {"NodeBeyondTheSexList", "20,2", "12,3", 0,
     "\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-F not found n\xB0node:3"},
    {"FirstNodeBeyondItsList", "15,2", "12,1", 0,
     "\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-P not found n\xB0node:2"},
    {"NegativeNodeRefused", "12,-1", "15,1", 0, "\tERROR (SetXmlTree) : Load Joint, objectX node < 1 (12,-1 / 15,1)"},
    {"ZeroNodeIsAValueError", "12,0", "15,1", 0, "\tERROR (SetXmlTree) : Load Joint, objectX value error"},
    {"MissingCommaIsASyntaxError", "12", "15,1", 0, "\tERROR (SetXmlTree) : Load Joint, objectX syntax error"},
    {"EmptyReference", "", "15,1", 0, "\tERROR (SetXmlTree) : Load Joint, objectX empty"},
    {"UnknownObject", "99,1", "15,1", 0, "\tERROR (SetXmlTree) : Load Joint, objectID not found solarObjs list"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JointReading, ::testing::ValuesIn(kJoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportReading, JointWeightsAndOrientation)
{
    const std::vector<ExportObject> objects = {
        {12, "PYRX_CHIMNEY", "", "(M,F)", ""},
        {15, "PYRX_CHIMNEY", "", "(M,F)", ""},
        {20, "PYRX_CONN_PIPE", "", "(M,F)", ""},
    };
    ASSERT_EQ(load(ExportXml(objects, {{"12,2", "15,1"}, {"20,2", "12,1"}})), 1);
    ASSERT_EQ(Joints().size(), 2u);
    const typeJoint& chimneys = Joints()[0];
    EXPECT_EQ(chimneys.object1, 12);
    EXPECT_EQ(chimneys.object2, 15);
    EXPECT_EQ(chimneys.vertex1, 0);
    EXPECT_EQ(chimneys.vertex2, 1);
    EXPECT_EQ(chimneys.weight, 100);
    EXPECT_EQ(Joints()[1].weight, 1);
    EXPECT_EQ(GraphDistance(15, 20), 101);
    EXPECT_EQ(GraphDistance(20, 15), -1);
}

TEST_F(ExportReading, BrokenObjectsAndJointsCostOnlyThemselves)
{
    XmlTree tree;
    ASSERT_TRUE(tree.Load(Utf8ToWide(solvertest::FixturePath("broken_objects_and_joints.xml"))));
    EXPECT_EQ(SetXmlTreeImpl(&tree), 1);
    tree.Free();
    const auto l = lines();
    for (const char* line : {
             "\tERROR (SetXmlTree) : Load Ojb, ID not found",
             "\tERROR (SetXmlTree) : Load Ojb Vars, <varsDbObj> not found",
             "\tWARNING (SetXmlTree) : Load Ojb Vars, <object> not found",
             "\tWARNING (SetXmlTree) : Load Ojb Vars, <vars> not found",
             "\tERROR (SetXmlTree) : Load Joint, object1 not found",
             "\tERROR (SetXmlTree) : Load Joint, object2 not found",
             "\tERROR (SetXmlTree) : Load Joint, objectX empty",
             "\tERROR (SetXmlTree) : Load Joint, objectX syntax error",
             "\tERROR (SetXmlTree) : Load Joint, objectX value error",
             "\tERROR (SetXmlTree) : Load Joint, objectX node < 1 (1,-1 / 2,1)",
             "\tERROR (SetXmlTree) : Load Joint, objectID not found solarObjs list",
             "\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-F not found",
             "\tERROR (SetXmlTree) : Load Joint, CONNECTIONS_SEX-F not found n\xB0node:3",
             "\tWARNING (SetXmlTree) : Load Joint, joint 2,1 (M) - 1,1 (F) not oriented F-M: not used",
             "\tcountPrjVars : 0",
             "\tcountObjs    : 6",
             "\tcountJoints  : 1",
         })
        EXPECT_TRUE(HasLine(l, line)) << line;
    EXPECT_EQ(ObjectIds(), (std::vector<int>{7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(vars::Peek(*ObjectVars(7), L"A"), L"7");
}

TEST_F(ExportReading, EachLoadForgetsThePreviousProject)
{
    ASSERT_EQ(load(ExportXml({{1, "A", "", "(F)", ""}, {2, "B", "", "(M)", ""}}, {{"1,1", "2,1"}})), 1);
    EXPECT_EQ(GraphDistance(2, 1), 1);
    ASSERT_EQ(load(ExportXml({{3, "C", "", "", ""}}, {})), 1);
    EXPECT_EQ(ObjectIds(), std::vector<int>{3});
    EXPECT_EQ(ObjectVars(1), nullptr);
    EXPECT_TRUE(Joints().empty());
    EXPECT_EQ(GraphDistance(2, 1), -1);
    // A failed load leaves nothing of the previous project either.
    EXPECT_EQ(load("<wrong/>"), 0);
    EXPECT_EQ(ObjectVars(3), nullptr);
}

} // namespace
