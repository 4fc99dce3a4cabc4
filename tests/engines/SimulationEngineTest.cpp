// The simulation engine: the model's formulas are evaluated in order over the solver's time grid
// and written back as results; a model that cannot be evaluated gets only its reason.

#include "TestSupport.h"

#include "SimModel.h"
#include "common/ExchangeFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace simulation_engine_test {

// Named here: another test of this program brings names of the same spelling into reach.
using toveng::kRunOk;
using toveng::kRunModelFailed;
using toveng::kRunFileFailed;

using namespace toveng;

namespace
{

TEST(SimTimeGridTest, RunsFromStartToStopInSteps)
{
    EXPECT_EQ((TimeGrid{0, 20, 10}.Times()), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ((TimeGrid{0, 25, 10}.Times()), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ((TimeGrid{5, 5, 10}.Times()), (std::vector<double>{5}));
    EXPECT_EQ((TimeGrid{0, 0.3, 0.1}.Times()).size(), 4u);
}

// Constant k = 2, sub-system 5 with parameter T = k*t + 1 and output T, post-evaluation
// Q = T_5 * 10 over 0, 10, 20 s: T_5 = 1, 21, 41 and Q = 10, 210, 410.
Model sampleModel()
{
    Model m;
    m.grid = {0, 20, 10};
    m.formulas = {{"k", "2", "constant", {}}, {"T_5", "k*t+1", "parameter", {}}, {"Q", "T_5*10", "post-evaluation", {}}};
    m.postEvals = {"Q"};
    m.itemOutputs = {{"T_5", "T_5"}};
    return m;
}

TEST(SimEvaluateTest, FormulasFollowTheirOrderOverTheGrid)
{
    std::vector<std::vector<double>> series;
    std::string error;
    ASSERT_TRUE(Evaluate(sampleModel(), {0, 10, 20}, series, error)) << error;
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0], (std::vector<double>{10, 210, 410}));
    EXPECT_EQ(series[1], (std::vector<double>{1, 21, 41}));
}

struct BadModel {
    const char* name;
    int formula;
    const char* field; // "name" or "expr"
    const char* value;
    const char* message;
};

class SimEvaluateErrors : public ::testing::TestWithParam<BadModel>
{
};

TEST_P(SimEvaluateErrors, FailWithTheFormulaNamed)
{
    const BadModel& b = GetParam();
    Model m = sampleModel();
    if (std::string(b.field) == "name")
        m.formulas[b.formula].name = b.value;
    else
        m.formulas[b.formula].expr = b.value;
    std::vector<std::vector<double>> series;
    std::string error;
    EXPECT_FALSE(Evaluate(m, {0, 10, 20}, series, error));
    EXPECT_NE(error.find(b.message), std::string::npos) << error;
}

const BadModel kBadModels[] = {
    {"InvalidName", 0, "name", "k.x", "\"k.x\" is not a valid name"},
    {"LaterConstantUsedEarlier", 0, "expr", "Q+1", "constant k"},
    {"SyntaxError", 2, "expr", "T_5*", "post-evaluation Q"},
    {"DivisionByZero", 2, "expr", "1/(t-10)", "not a finite number at time 10"},
    {"EmptyExpression", 1, "expr", "", "has no expression"},
    {"OutputWithoutParameter", 1, "name", "U_5", "T_5"},
};
INSTANTIATE_TEST_SUITE_P(Engine, SimEvaluateErrors, ::testing::ValuesIn(kBadModels),
                         [](const auto& info) { return std::string(info.param.name); });

const char kModelFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document Version="1.00" Type="Tovra-Sim">
  <Header/>
  <Name>ExportPrj_Sim-0</Name>
  <Domains/>
  <Simulations>("Impianto")</Simulations>
  <SystemVariables/>
  <Solver>
    <Type><Name>Solver</Name><Value>Euler</Value><Type>String</Type></Type>
    <Parameter><Name>StartTime</Name><Value>0</Value><Type>Value</Type><Info.ita>s</Info.ita></Parameter>
    <Parameter><Name>StopTime</Name><Value>20</Value><Type>Value</Type><Info.ita>s</Info.ita></Parameter>
    <Parameter><Name>Step</Name><Value>10</Value><Type>Value</Type><Info.ita>s</Info.ita></Parameter>
  </Solver>
  <SubSystems>
    <SubSystem>
      <Id>5</Id><Type>Pipe</Type><RelativePath/>
      <Parameters>
        <Parameter><Name>T</Name><Expr>k*t+1</Expr><Unit>nd</Unit><Type>Value</Type></Parameter>
      </Parameters>
      <LocalNodes>()</LocalNodes><GlobalNodes>()</GlobalNodes>
      <PostEvals>("T")</PostEvals>
    </SubSystem>
  </SubSystems>
  <Constants>
    <Constant><Name>k</Name><Expr>2</Expr><Type>Value</Type><Global>1</Global></Constant>
  </Constants>
  <PostEvals>
    <PostEval><Name>Q</Name><Expr>T_5*10</Expr><Type>Value</Type><Probe/></PostEval>
  </PostEvals>
</Document>
)";

TEST(SimModelFileTest, ResultsAreWrittenIntoTheModelFile)
{
    testsupport::TempAppFolder folder;
    const std::string path = folder.write("ExportPrj_Sim-0.xml", kModelFile).string();
    std::string message;
    ASSERT_EQ(RunModelFile(path, message), kRunOk) << message;
    engines::ExchangeFile file;
    ASSERT_TRUE(file.Load(path, message));
    std::map<std::string, std::string> solutions;
    for (const std::unique_ptr<engines::Node>& r : engines::FindChild(file.Root(), "PostEvals")->children)
        if (r->IsElement())
            solutions[engines::ChildText(r.get(), "Name")] = engines::ChildText(r.get(), "Solution");
    EXPECT_EQ(solutions["Q"], "(10,210,410)");
    EXPECT_EQ(solutions["Time"], "(0,10,20)");
    EXPECT_EQ(solutions["T_5"], "(1,21,41)");
    const engines::Node* info = engines::FindChild(file.Root(), "Info");
    EXPECT_EQ(engines::ChildText(info, "Status"), "1");
    EXPECT_EQ(engines::ChildText(info, "Points"), "3");
}

// A room cooling towards the outdoor air: T = TE + (T0 - TE) exp(-UA t / C), with the sub-system's
// own parameters used by their plain names. At t = C/UA = 3600 s: 5 + 15 / e = 10.5181916 C.
TEST(SimModelFileTest, ParametersSeeTheirSubSystemsEarlierParameters)
{
    testsupport::TempAppFolder folder;
    std::string text = kModelFile;
    text.replace(text.find("<Value>20</Value>"), 17, "<Value>3600</Value>");
    text.replace(text.find("<Value>10</Value>"), 17, "<Value>3600</Value>");
    const std::string params =
        "<Parameter><Name>T</Name><Expr>k*t+1</Expr><Unit>nd</Unit><Type>Value</Type></Parameter>";
    text.replace(text.find(params), params.size(),
                 "<Parameter><Name>UA</Name><Expr>40</Expr></Parameter>"
                 "<Parameter><Name>C</Name><Expr>UA*3600</Expr></Parameter>"
                 "<Parameter><Name>T</Name><Expr>5+(20-5)*exp(-UA*t/C)</Expr></Parameter>");
    const std::string path = folder.write("m.xml", text).string();
    std::string message;
    ASSERT_EQ(RunModelFile(path, message), kRunOk) << message;
    engines::ExchangeFile file;
    ASSERT_TRUE(file.Load(path, message));
    std::string t5;
    for (const std::unique_ptr<engines::Node>& r : engines::FindChild(file.Root(), "PostEvals")->children)
        if (r->IsElement() && engines::ChildText(r.get(), "Name") == "T_5")
            t5 = engines::ChildText(r.get(), "Solution");
    EXPECT_EQ(t5, "(20,10.5181916)");
}

TEST(SimModelFileTest, AFailingModelGetsOnlyItsReason)
{
    testsupport::TempAppFolder folder;
    std::string text = kModelFile;
    text.replace(text.find("T_5*10"), 6, "T_6*10");
    const std::string path = folder.write("ExportPrj_Sim-0.xml", text).string();
    std::string message;
    EXPECT_EQ(RunModelFile(path, message), kRunModelFailed);
    engines::ExchangeFile file;
    ASSERT_TRUE(file.Load(path, message));
    for (const std::unique_ptr<engines::Node>& r : engines::FindChild(file.Root(), "PostEvals")->children)
        EXPECT_EQ(engines::FindChild(r.get(), "Solution"), nullptr);
    const engines::Node* info = engines::FindChild(file.Root(), "Info");
    EXPECT_EQ(engines::ChildText(info, "Status"), "0");
    EXPECT_NE(engines::ChildText(info, "Message").find("T_6"), std::string::npos);
}

TEST(SimModelFileTest, AGridTooLargeIsRefused)
{
    testsupport::TempAppFolder folder;
    std::string text = kModelFile;
    text.replace(text.find("<Value>10</Value>"), 17, "<Value>0.0001</Value>");
    const std::string path = folder.write("m.xml", text).string();
    std::string message;
    EXPECT_EQ(RunModelFile(path, message), kRunModelFailed);
    EXPECT_NE(message.find("time grid"), std::string::npos) << message;
}

} // namespace

}  // namespace simulation_engine_test
