#include "core/Xml.h"
#include "solver/ExportBuilder.h"
#include "solver/LogCapture.h"
#include "solver/api/Dravix.h"
#include "solver/api/ExportReader.h"
#include "solver/api/LibraryFiles.h"
#include "solver/api/LibraryLog.h"
#include "solver/physics/CalcState.h"
#include "solver/physics/Messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>
#include <map>

namespace
{

using namespace dravix;

TEST(LibraryLog, MadeInTheProgramFolderAndEmptiedOnReopen)
{
    solvertest::TempFolder folder;
    ASSERT_TRUE(OpenLibraryLog(folder.folder(), L"Run1"));
    const auto path = folder.path() / "Run1_Export_Dravix_100.txt";
    EXPECT_EQ(LibraryLogPath(), path.wstring());
    LogLine(L"\tWARNING {} n\u00B0{}", L"x", 3);
    LogText(L"two\nlines");
    EXPECT_EQ(solvertest::ReadBytes(path), "\tWARNING x n\xB0"
                                           "3\r\ntwo\r\nlines\r\n");
    ASSERT_TRUE(OpenLibraryLog(folder.folder(), L"Run1"));
    EXPECT_EQ(solvertest::ReadBytes(path), "");
    CloseLibraryLog();
}

// During an exported call the lines are gathered and written when the call ends; an error line is
// written at once with the lines before it, so a call that never ends still leaves its error.
TEST(LibraryLog, LinesOfACallReachTheFileAtItsEndAndAnErrorAtOnce)
{
    solvertest::LogCapture log;
    {
        LogCallScope call;
        LogText(L"START");
        {
            LogCallScope inner; // a call made by a call: its end writes nothing yet
            LogText(L"\tINFO one");
        }
        EXPECT_EQ(solvertest::ReadBytes(log.file()), "");
        LogLine(L"\tERROR  ({}) : no", L"Call");
        EXPECT_EQ(solvertest::ReadBytes(log.file()), "START\r\n\tINFO one\r\n\tERROR  (Call) : no\r\n");
        LogText(L"FINISH");
        EXPECT_EQ(log.lines().size(), 3u);
    }
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"START", "\tINFO one", "\tERROR  (Call) : no", "FINISH"}));
}

TEST(LibraryFiles, HostFolderIsTheRunningProgramsFolder)
{
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(HostFolder(), program.parent_path().wstring() + L"/");
}

TEST(LibraryLog, InitSolverOpensTheLogInTheProgramFolder)
{
    solvertest::TempFolder folder;
    const std::wstring saved = HostFolder();
    HostFolder() = folder.folder();
    EXPECT_EQ(Drvx_AP::CDravix_AP::InitSolver(L"Run1"), 1);
    HostFolder() = saved;
    EXPECT_EQ(PathPrefix(), L"Run1");
    EXPECT_EQ(LibraryLogPath(), (folder.path() / "Run1_Export_Dravix_100.txt").wstring());
    // The tables are built and InitSolver itself writes no line.
    EXPECT_EQ(State().messageTable[52].code, L"CE036");
    EXPECT_EQ(solvertest::ReadBytes(folder.path() / "Run1_Export_Dravix_100.txt"), "");
    CloseLibraryLog();
}

TEST(LibraryLog, WithoutAnyLogTheCallsStillWork)
{
    EXPECT_FALSE(OpenLibraryLog(L"/nonexistent-dravix-folder/", L"/nonexistent-dravix-folder/Run1"));
    EXPECT_FALSE(IsLibraryLogOpen());
    LogLine(L"nothing happens");
    const std::string xml = solvertest::SystemXml({});
    XmlTree tree;
    ASSERT_TRUE(tree.Parse(xml.data(), static_cast<int>(xml.size())));
    EXPECT_EQ(SetXmlTreeImpl(&tree), 1);
    tree.Free();
}

struct CaseCapacity {
    const char* name;
    int method;
    int generators;
    int cases;
    int fits;
};

class CaseCapacities : public ::testing::TestWithParam<CaseCapacity>
{
};

TEST_P(CaseCapacities, CountAndCheck)
{
    solvertest::LogCapture log;
    EXPECT_EQ(CaseCount(GetParam().method, GetParam().generators), GetParam().cases);
    EXPECT_EQ(CheckCaseCapacity(GetParam().method, GetParam().generators, L"AllocSolver"), GetParam().fits);
    EXPECT_EQ(solvertest::CountLinesStartingWith(log.lines(), "\tERROR (AllocSolver) : Casi di carico"),
              GetParam().fits ? 0 : 1);
}

const CaseCapacity kCaseCapacities[] = {
    {"FourCasesForEN13384_1", kMethodEN13384_1, 200, 4, 1},
    {"EN13384_2TwoFloorsOfThree", kMethodEN13384_2, 6, 14, 1},
    {"EN13384_2TwentyGeneratorsFillTheTable", kMethodEN13384_2, 20, 42, 1},
    {"EN13384_2TwentyOneGeneratorsRefused", kMethodEN13384_2, 21, 44, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaseCapacities, ::testing::ValuesIn(kCaseCapacities),
                         [](const auto& info) { return std::string(info.param.name); });

// Every language id the results carry as a verification title or description has its Italian and
// English wording in the texts shipped for the language table.
// The state is built without zeroing its memory first: every member must set itself. Built over
// memory that holds anything, its records and numbers are still all zero.
TEST(CalcStateBuild, EveryMemberIsZeroOverDirtyMemory)
{
    alignas(CalcState) static unsigned char memory[sizeof(CalcState)];
    std::memset(memory, 0xA5, sizeof memory);
    CalcState* state = new (memory) CalcState;
    const auto allZero = [](const auto& member) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&member);
        return std::all_of(bytes, bytes + sizeof member, [](unsigned char b) { return b == 0; });
    };
    EXPECT_TRUE(allZero(state->CondottoFumi));
    EXPECT_TRUE(allZero(state->CondottoFumiSec));
    EXPECT_TRUE(allZero(state->CondottoAria));
    EXPECT_TRUE(allZero(state->CanaleFumo));
    EXPECT_TRUE(allZero(state->CanaleAria));
    EXPECT_TRUE(allZero(state->CollettoreFumo));
    EXPECT_TRUE(allZero(state->CollettoreAria));
    EXPECT_TRUE(allZero(state->ventilation));
    EXPECT_TRUE(allZero(state->velocityLimits));
    EXPECT_TRUE(allZero(state->floorWork));
    EXPECT_TRUE(allZero(state->generatorWork));
    EXPECT_TRUE(allZero(state->generatorNumbers));
    EXPECT_TRUE(allZero(state->runSettings));
    EXPECT_TRUE(allZero(state->caseCounts));
    EXPECT_TRUE(allZero(state->generatorCount));
    EXPECT_TRUE(allZero(state->outsideAir));
    EXPECT_TRUE(allZero(state->units));
    EXPECT_TRUE(allZero(state->report));
    EXPECT_TRUE(allZero(state->blocksTouched));
    EXPECT_EQ(state->method, 0);
    EXPECT_EQ(state->floorCount, 0);
    EXPECT_EQ(state->S_E, 0.0f);
    EXPECT_EQ(state->R_L, 0.0f);
    EXPECT_EQ(state->caseTouched.end, 0u);
    const GeneratorRecord& generator = state->generators[kMaxFloors][kMaxGenerators];
    EXPECT_EQ(generator.category, 0);
    EXPECT_EQ(generator.flueGasFractions[kSpeciesN2][kLevelMax], 0.0f);
    EXPECT_EQ(generator.excessAir[kLevelMax], 0.0f);
    EXPECT_TRUE(generator.name.empty());
    EXPECT_EQ(state->fuel.lowerHeatingValue, 0.0f);
    EXPECT_EQ(state->species[kSpeciesN2].sets[2].a[3], 0.0f);
    EXPECT_FALSE(state->otherLoadTemperature[kMaxFloors][kMaxGenerators].present);
    EXPECT_EQ(state->otherLoadTemperature[kMaxFloors][kMaxGenerators].record.value, 0.0f);
    EXPECT_EQ(state->quantities[kQuantityRows - 1].upper, 0.0f);
    EXPECT_EQ(state->verificationTexts.decimals[VERPRCDF][kMethodCodes - 1], 0);
    EXPECT_EQ(state->messageTable.size(), static_cast<size_t>(kMessageRows));
    EXPECT_EQ(std::as_const(*state).LoadState(kMethodCodes - 1, kMaxCases - 1, kMaxFloors, kMaxGenerators), 0);
    state->~CalcState();
}

int& fillsMade()
{
    static int fills = 0;
    return fills;
}

// The library's state is built where it is first used, and then filled as InitSolver asked: a
// program that starts the library and never calculates never builds it, and one that does finds
// the tables filled. A fill asked once the state is built is made at once. Looked at in a new
// process, whose state nothing has built yet.
TEST(CalcStateBuild, BuiltOnFirstUseAndFilledThen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FillStateWhenBuilt([](CalcState& state) {
                ++fillsMade();
                state.floorCount = 7;
            });
            const bool waited = fillsMade() == 0;
            CalcState& state = State();
            const bool filledOnce = fillsMade() == 1 && state.floorCount == 7 && &State() == &state && fillsMade() == 1;
            FillStateWhenBuilt([](CalcState& state) {
                ++fillsMade();
                state.floorCount = 9;
            });
            const bool filledAtOnce = fillsMade() == 2 && state.floorCount == 9;
            std::fprintf(stderr, "fills %d, waited %d, once %d, at once %d\n", fillsMade(), waited, filledOnce,
                         filledAtOnce);
            std::_Exit(waited && filledOnce && filledAtOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "fills");
}

TEST(VerificationTexts, EveryIdHasItsWording)
{
    std::ifstream in(std::string(TOVRA_SOURCE_DIR) + "/solver/LanguageTexts.tsv");
    ASSERT_TRUE(in);
    std::map<std::string, std::pair<std::string, std::string>> texts;
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "id\tita\teng");
    while (std::getline(in, line)) {
        const size_t a = line.find('\t');
        const size_t b = line.find('\t', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        texts[line.substr(0, a)] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
    }
    auto state = std::make_unique<CalcState>();
    for (int mode : {0, 1}) {
        state->pressureMode = mode;
        SetVerificationTexts(*state);
        for (int v = 0; v < kVerificationCount; ++v)
            for (int m = 0; m < kMethodCodes; ++m)
                for (const std::wstring& id :
                     {state->verificationTexts.title[v][m], state->verificationTexts.description[v][m]}) {
                    if (id.empty())
                        continue;
                    ASSERT_EQ(id[0], L'#');
                    const std::string key(id.begin() + 1, id.end());
                    ASSERT_EQ(texts.count(key), 1u) << key;
                    EXPECT_FALSE(texts[key].first.empty()) << key;
                    EXPECT_FALSE(texts[key].second.empty()) << key;
                }
    }
}

} // namespace
