// The library as the program uses it: libDravix.so linked by import, its exports called in the
// program's order on export files.

#include "solver/api/Dravix.h"

#include "core/Strings.h"
#include "core/Vars.h"
#include "core/Xml.h"
#include "solver/SolverTestSupport.h"
#include "solver/api/ApiTestSupport.h"

#include <dlfcn.h>

namespace
{

using Drvx_AP::CDravix_AP;
using solvertest::CountLinesStartingWith;
using solvertest::HasLine;

class DravixApi : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A full path as prefix: the log cannot be made in the program folder under that name,
        // so it is made at the bare name, inside this test's folder.
        m_prefix = m_folder.folder() + L"Run1";
        ASSERT_EQ(CDravix_AP::InitSolver(m_prefix), 1);
    }
    std::filesystem::path logPath() const { return m_folder.path() / "Run1_Export_Dravix_100.txt"; }
    std::vector<std::string> log() const { return solvertest::ReadLines(logPath()); }

    int setXmlTree(const std::string& fixture) { return solvertest::SetXmlTreeOfFixture(fixture); }

    solvertest::TempFolder m_folder;
    std::wstring m_prefix;
};

TEST_F(DravixApi, InitSolverCreatesAnEmptyLogAndEmptiesAnOldOne)
{
    ASSERT_TRUE(std::filesystem::exists(logPath()));
    EXPECT_EQ(solvertest::ReadBytes(logPath()), "");
    ASSERT_EQ(setXmlTree("one_floor_boiler_pipe_chimney_terminal.xml"), 1);
    EXPECT_FALSE(log().empty());
    ASSERT_EQ(CDravix_AP::InitSolver(m_prefix), 1);
    EXPECT_EQ(solvertest::ReadBytes(logPath()), "");
}

TEST_F(DravixApi, OneFloorCaseInCallingOrder)
{
    EXPECT_EQ(setXmlTree("one_floor_boiler_pipe_chimney_terminal.xml"), 1);
    EXPECT_EQ(CDravix_AP::SetSolutore(), 1);
    Vars results;
    Drvx_AP::VarsMap objectResults;
    Vars fuel, output;
    // The fuel of this export carries no species data, so the input allocation refuses it; the
    // calculation then refuses to run on the half-filled records, and the wizard calls refuse a
    // fuel set without a formula. Each answers 0 with its reason in the log and leaves the
    // caller's containers alone.
    EXPECT_EQ(CDravix_AP::AllocSolver(L"SI"), 0);
    EXPECT_EQ(CDravix_AP::ExecuteSolver(&results, &objectResults), 0);
    EXPECT_EQ(CDravix_AP::CalcolaPortataTemperatura(92.0f, 24.0f, 2.0f, 9.0f, &fuel, &output), 0);
    EXPECT_EQ(CDravix_AP::CalcolaCO2(0.05f, &fuel, &output), 0);
    EXPECT_TRUE(results.IsEmpty());
    EXPECT_TRUE(objectResults.IsEmpty());
    EXPECT_TRUE(output.IsEmpty());

    const auto lines = log();
    for (const char* line : {
             "START - SetXmlTree ...",
             "START - LoadXmlTree ...",
             "\tSetXmlTree   : Load successful ---------------------------",
             "\tcountPrjVars : 1",
             "\tcountObjs    : 7",
             "\tcountJoints  : 3",
             "FINISH - SetXmlTree ...",
             "START - SetSolutore ...",
             "\tlistBoiler : 1",
             "\tlistCdf    : 1",
             "\tlistCamino : 1",
             "\tlistTerm   : 1",
             "\tCamino index/ID : 0/12, ",
             "\tBoiler N.piano-0 index/ID : 0/10, ",
             "\tCdFumo N.piano-0 index/ID : 0/11, ",
             "FINISH - SetSolutore ...",
             "START - AllocSolver ...",
             "\tERROR (AllocSolver) : pVarsComb ParseVector<CO2_PROPRIETA> return error",
             "\tERROR  (AllocSolver) : GetCxHy return error",
             "\tERROR  (ExecuteSolver) : AllocSolver non eseguito con successo sul progetto caricato",
         })
        EXPECT_TRUE(HasLine(lines, line)) << line;
    EXPECT_EQ(CountLinesStartingWith(lines, "\tERROR (SetSolutore)"), 0);
    EXPECT_EQ(CountLinesStartingWith(lines, "\tWARNING (SetSolutore)"), 0);
}

TEST_F(DravixApi, TwoFloorsAreOrderedByTheGraph)
{
    EXPECT_EQ(setXmlTree("two_floors_shaft_on_floor_two.xml"), 1);
    EXPECT_EQ(CDravix_AP::SetSolutore(), 1);
    const auto lines = log();
    for (const char* line : {
             "\tcountObjs    : 11",
             "\tcountJoints  : 6",
             "\tlistCavCamino : 1",
             "\tCamino index/ID : 0/40, 1/50, ",
             "\tCavedio piano/ID : 1/70",
             "\tBoiler N.piano-0 index/ID : 0/20, ",
             "\tBoiler N.piano-1 index/ID : 0/30, ",
             "\tCdFumo N.piano-0 index/ID : 0/21, ",
             "\tCdFumo N.piano-1 index/ID : 0/31, ",
         })
        EXPECT_TRUE(HasLine(lines, line)) << line;
}

TEST_F(DravixApi, EachCaseForgetsThePreviousProject)
{
    EXPECT_EQ(setXmlTree("two_floors_shaft_on_floor_two.xml"), 1);
    EXPECT_EQ(CDravix_AP::SetSolutore(), 1);
    EXPECT_EQ(setXmlTree("one_floor_boiler_pipe_chimney_terminal.xml"), 1);
    EXPECT_EQ(CDravix_AP::SetSolutore(), 1);
    const auto lines = log();
    EXPECT_EQ(CountLinesStartingWith(lines, "\tlistBoiler : 2"), 1);
    EXPECT_EQ(CountLinesStartingWith(lines, "\tlistBoiler : 1"), 1);
    EXPECT_EQ(CountLinesStartingWith(lines, "\tCamino index/ID : 0/12, "), 1);
}

TEST_F(DravixApi, BrokenTreesAnswerZeroWithAReason)
{
    EXPECT_EQ(setXmlTree("broken_root_name_case.xml"), 0);
    // The following calls of the failed case still answer, with their own reasons.
    EXPECT_EQ(CDravix_AP::SetSolutore(), 0);
    EXPECT_EQ(CDravix_AP::AllocSolver(L"SI"), 0);

    EXPECT_EQ(CDravix_AP::SetXmlTree(nullptr), 0);
    XmlTree empty;
    EXPECT_EQ(CDravix_AP::SetXmlTree(&empty), 0);

    // A file that is no XML leaves the tree empty.
    const auto bad = m_folder.write("bad.xml", "<Export_Dravix_100><project>");
    XmlTree unparsed;
    EXPECT_FALSE(unparsed.Load(Utf8ToWide(bad.string())));
    EXPECT_EQ(CDravix_AP::SetXmlTree(&unparsed), 0);
    unparsed.Free();

    // Objects and joints that are broken one by one: the export loads, the layout is refused.
    EXPECT_EQ(setXmlTree("broken_objects_and_joints.xml"), 1);
    EXPECT_EQ(CDravix_AP::SetSolutore(), 0);

    const auto lines = log();
    EXPECT_EQ(CountLinesStartingWith(lines, "\tERROR (SetXmlTree) : rootName != Export_Dravix_100"), 3);
    EXPECT_EQ(CountLinesStartingWith(lines, "ERROR (SetXmlTree) : pXmlTree NULL"), 1);
    EXPECT_EQ(CountLinesStartingWith(lines, "\tERROR (SetSolutore) : Oggetti non sufficienti"), 2);
    EXPECT_TRUE(HasLine(lines, "\tcountJoints  : 1"));
}

TEST(DravixLibrary, ExportsOnlyItsInterfaceClass)
{
    void* handle = dlopen(DRAVIX_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << dlerror();
    // Drvx_AP::CDravix_AP::SetSolutore() and InitSolver(const std::wstring&).
    EXPECT_NE(dlsym(handle, "_ZN7Drvx_AP10CDravix_AP11SetSolutoreEv"), nullptr);
    EXPECT_NE(
        dlsym(handle, "_ZN7Drvx_AP10CDravix_AP10InitSolverERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE"),
        nullptr);
    // The library's own functions and its copy of the core code stay inside.
    EXPECT_EQ(dlsym(handle, "_ZN6dravix15SetSolutoreImplEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN6dravix7LogLineEPKwz"), nullptr);
    EXPECT_EQ(dlsym(handle, "_Z11FormatTextVPKwP13__va_list_tag"), nullptr);
    dlclose(handle);
}

} // namespace
