// Exports that describe no buildable system: a broken joint graph, ducts without a size or with a
// negative one, a wall resistance below zero, species without their data. Each is refused by the
// call that first reads it, with an ERROR line naming the element, the field, the value and the
// accepted range; no result is written, and no check passes.

#include "solver/En13384_1TestRun.h"
#include "solver/api/RunState.h"
#include "solver/api/VarsAccess.h"
#include "solver/inputs/InputAllocation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace solvertest;

// The call that refuses the export.
enum class Refused { Layout, Allocation, InputCheck };

struct BadInputRow {
    const char* name;
    // Texts of the export replaced (first occurrence), in order; an empty replacement removes.
    std::vector<std::pair<std::string, std::string>> changes;
    Refused by;
    const char* error; // start of the ERROR line that names the fault
};

const std::string kChimney = "<DIAM_INT>0.13</DIAM_INT>";
const std::string kPipe = "<DIAM_INT>0.08</DIAM_INT>";

const BadInputRow kRows[] = {
    {"PipeNotJoinedToTheChimney",
     {{"<joint object1=\"1011,2\" object2=\"101,3\"/>", ""}},
     Refused::Layout,
     "\tERROR (SetSolutore) : generatore non collegato al camino ID 101: piano 0 posizione 0"},
    {"ChimneyWithoutInnerSize",
     {{kChimney, "<DIAM_INT>0</DIAM_INT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <DIAM_INT> = 0 m non valido (ammesso: maggiore "
     "di 0)"},
    {"ChimneyWithNegativeInnerSize",
     {{kChimney, "<DIAM_INT>-0.13</DIAM_INT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <DIAM_INT> = -0.13 m non valido"},
    {"ChimneyWithNegativeOuterSize",
     {{"<DIAM_EXT>0.18</DIAM_EXT>", "<DIAM_EXT>-0.18</DIAM_EXT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <DIAM_EXT> = -0.18 m non valido"},
    {"ChimneySizeNotANumber",
     {{kChimney, "<DIAM_INT>nan</DIAM_INT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <DIAM_INT> = 0 m non valido"},
    {"ChimneyWithoutLength",
     {{"<SVILUPPO>8</SVILUPPO>", "<SVILUPPO>0</SVILUPPO>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <SVILUPPO> = 0 m non valido (ammesso: maggiore "
     "di 0)"},
    {"NegativeWallResistance",
     {{"<RT>0.6</RT>", "<RT>-0.6</RT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Condotto fumi piano 1 generatore 0: <RT> = -0.6 m2K/W non valido (ammesso: 0 o "
     "maggiore)"},
    {"PipeWithNegativeSize",
     {{kPipe, "<DIAM_INT>-0.08</DIAM_INT>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Canale da fumo piano 1 generatore 1: <DIAM_INT> = -0.08 m non valido"},
    {"PipeWithNegativeLength",
     {{"<SVILUPPO>1.5</SVILUPPO>", "<SVILUPPO>-1.5</SVILUPPO>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : Canale da fumo piano 1 generatore 1: <SVILUPPO> = -1.5 m non valido (ammesso: 0 o "
     "maggiore)"},
    // An object without its data block is dropped by the reader: the system then lacks its pipe.
    {"PipeWithoutItsDataBlock",
     {{"<solarobject id=\"1011\">\n        <varsDbObj>", "<solarobject id=\"1011\">\n        <varsDbObjX>"},
      {"</varsDbObj>\n        <object><vars><GROUP>PYRX_CONN_PIPE</GROUP>",
       "</varsDbObjX>\n        <object><vars><GROUP>PYRX_CONN_PIPE</GROUP>"}},
     Refused::Layout,
     "\tERROR (SetSolutore) : Oggetti non sufficienti per poter procedere al calcolo"},
    {"SpeciesWithoutMolarMass",
     {{"<CO2_MASSA_MOL>44.0095</CO2_MASSA_MOL>", ""}},
     Refused::Allocation,
     "\tERROR (AllocSolver) : pVarsComb <CO2_MASSA_MOL> = 0 non valido (ammesso: maggiore di 0)"},
    // Code 9 names no property: the water vapour has no viscosity coefficients.
    {"SpeciesWithoutViscosity",
     {{"<H2O_PROPRIETA>(4,2,3)</H2O_PROPRIETA>", "<H2O_PROPRIETA>(4,2,9)</H2O_PROPRIETA>"}},
     Refused::InputCheck,
     "\tERROR  (ExecuteSolver) : specie H2O: mancano i coefficienti di viscosita' (<H2O_PROPRIETA>)"},
};

void PrintTo(const BadInputRow& row, std::ostream* os)
{
    *os << row.name;
}

bool holdsNonNumber(const std::wstring& value)
{
    for (const wchar_t* word : {L"nan", L"NaN", L"inf", L"INF"})
        if (value.find(word) != std::wstring::npos)
            return true;
    return false;
}

class BadInput : public ::testing::TestWithParam<BadInputRow>
{
};

TEST_P(BadInput, IsRefusedWithAnErrorAndNoResult)
{
    const BadInputRow& row = GetParam();
    std::string xml = ReadBytes(FixturePath("en13384_1/natural_draught_non_condensing.xml"));
    for (const auto& [from, to] : row.changes) {
        const size_t pos = xml.find(from);
        ASSERT_NE(pos, std::string::npos) << from;
        xml.replace(pos, from.size(), to);
    }
    SystemRunner runner;
    const SystemRun run = runner.RunText(xml);
    EXPECT_EQ(CountLinesStartingWith(run.log, row.error), 1) << row.error;
    EXPECT_EQ(run.answer, 0);
    switch (row.by) {
    case Refused::Layout:
        EXPECT_EQ(dravix::Layout().valid, 0);
        break;
    case Refused::Allocation:
        EXPECT_EQ(run.allocated, 0);
        break;
    case Refused::InputCheck:
        EXPECT_EQ(run.allocated, 1);
        EXPECT_EQ(CountLinesStartingWith(run.log, "\tERROR  (ExecuteSolver) : CheckInpEN13384_1* return error"), 1);
        break;
    }
    // Nothing is written as a verdict, and no number of the run is NaN or infinite.
    EXPECT_TRUE(run.results.IsEmpty());
    for (const std::string& line : run.log)
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    run.objects.ForEach([](int id, const Vars& v) {
        for (size_t i = 0; i < v.names.size(); ++i)
            if (v.names[i].rfind(L"CALC_", 0) == 0) {
                EXPECT_FALSE(holdsNonNumber(v.values[i])) << id << " " << WideToUtf8(v.names[i]);
            }
    });
}

INSTANTIATE_TEST_SUITE_P(Exports, BadInput, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<BadInputRow>& info) { return info.param.name; });

// A shaft wall without a size refuses the allocation, so the program's ExecuteSolver refuses to
// calculate the half-read records.
TEST(BadShaft, WallWithoutSizeRefusesTheAllocation)
{
    SystemRunner runner;
    ASSERT_EQ(LoadAndLayOut("alloc_en13384_1_one_boiler_natural_gas.xml"), 1);
    Vars& shaft = *dravix::ObjectVars(201);
    for (const auto& [name, value] : std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
             {L"N_WALL", L"2"},
             {L"1_SHAPE", L"Circolare"},
             {L"1_DIAMETER", L"0.26"},
             {L"1_WALL_TYPE", L"Gap d'aria"},
             {L"2_SHAPE", L"Rettangolare"},
             {L"2_SIDE_A", L"0.5"},
             {L"2_SIDE_B", L"-0.5"},
             {L"2_WALL_TYPE", L"Muratura"}})
        dravix::vars::Set(shaft, name, value);
    EXPECT_EQ(dravix::AllocSolverImpl(L"SI"), 0);
    const auto log = ReadLines(runner.folder().path() / "T_Export_Dravix_100.txt");
    EXPECT_EQ(CountLinesStartingWith(log, "\tERROR (AllocSolver) : pVarsCamino <2_SIDE_B> = -0.5 m non valido (ammesso: "
                                          "maggiore di 0)"),
              1);
}

} // namespace
