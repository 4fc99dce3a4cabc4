#include "platform/Platform.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
fs::path tempDir(const char* name)
{
    fs::path dir = fs::temp_directory_path() / (std::string("tovra_platform_") + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}
}  // namespace

TEST(RunProcess, RunsWithArgumentVectorInWorkingFolder)
{
    fs::path dir = tempDir("run");
    // The argument holds shell characters: they must reach the program unchanged, not a shell.
    auto r = platform::RunProcess("sh", {"sh", "-c", "printf '%s' \"$0\" > out.txt", "a;b $(x) 'c'"}, dir.string(), 5000);
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream in(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "a;b $(x) 'c'");
    fs::remove_all(dir);
}

TEST(RunProcess, ReportsExitStatusAndMissingProgram)
{
    auto failing = platform::RunProcess("sh", {"sh", "-c", "exit 4"}, "", 5000);
    EXPECT_TRUE(failing.started);
    EXPECT_EQ(failing.exitCode, 4);

    auto missing = platform::RunProcess("no-such-program-tovra", {"no-such-program-tovra"}, "", 5000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.finished);
}

TEST(RunProcess, ProgramPastTheLimitIsEnded)
{
    const uint32_t start = platform::TickCount();
    auto r = platform::RunProcess("sleep", {"sleep", "10"}, "", 300);
    const uint32_t elapsed = platform::TickCount() - start;
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.finished);
    EXPECT_LT(elapsed, 5000u);
}

TEST(File, SecondWriterIsRefusedAndFirstContentKept)
{
    fs::path dir = tempDir("lock");
    const std::string path = (dir / "held.txt").string();
    platform::File first;
    ASSERT_TRUE(first.OpenWriteExclusive(path));
    ASSERT_TRUE(first.Write("keep", 4));

    platform::File second;
    EXPECT_FALSE(second.OpenWriteExclusive(path));

    platform::File reader;
    ASSERT_TRUE(reader.OpenRead(path));
    char buf[8] = {};
    EXPECT_EQ(reader.Read(buf, sizeof(buf)), 4);
    EXPECT_EQ(std::string(buf, 4), "keep");

    first.Close();
    EXPECT_TRUE(second.OpenWriteExclusive(path));
    EXPECT_EQ(second.Size(), 0);  // a new writer empties the file
    fs::remove_all(dir);
}

TEST(File, FoldersAreNotOpenedForReading)
{
    fs::path dir = tempDir("folder");
    platform::File f;
    EXPECT_FALSE(f.OpenRead(dir.string()));
    auto info = platform::Stat(dir.string());
    EXPECT_TRUE(info.exists);
    EXPECT_TRUE(info.isDirectory);
    fs::remove_all(dir);
}

TEST(Stat, LastWriteTimeIsWindowsFileTime)
{
    fs::path dir = tempDir("stat");
    std::ofstream(dir / "f.txt") << "x";
    auto info = platform::Stat((dir / "f.txt").string());
    ASSERT_TRUE(info.exists);
    // 2020-01-01 in 100-ns units since 1601 is 132223104000000000.
    EXPECT_GT(info.lastWriteTime, 132223104000000000ULL);
    EXPECT_EQ(info.size, 1u);
    fs::remove_all(dir);
}

TEST(InstanceLock, HeldUntilReleased)
{
    fs::path dir = tempDir("instance");
    const std::string path = (dir / "tovra.lock").string();
    ASSERT_TRUE(platform::AcquireInstanceLock(path));
    // Another process cannot take it while this one holds it.
    auto other = platform::RunProcess("flock", {"flock", "-n", path, "true"}, "", 5000);
    if (other.started) {
        EXPECT_NE(other.exitCode, 0);
    }
    platform::ReleaseInstanceLock();
    auto after = platform::RunProcess("flock", {"flock", "-n", path, "true"}, "", 5000);
    if (after.started) {
        EXPECT_EQ(after.exitCode, 0);
    }
    fs::remove_all(dir);
}

struct FaultCase {
    const char* name;
    int signo;
    int siCode;
    uint32_t code;
};

class FaultCodes : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultCodes, MapSignalToExceptionCode)
{
    EXPECT_EQ(platform::FaultCodeFromSignal(GetParam().signo, GetParam().siCode), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultCodes,
                         ::testing::Values(FaultCase{"Segv", SIGSEGV, SEGV_MAPERR, 0xC0000005u},
                                           FaultCase{"IntDiv", SIGFPE, FPE_INTDIV, 0xC0000094u},
                                           FaultCase{"FltDiv", SIGFPE, FPE_FLTDIV, 0xC000008Eu},
                                           FaultCase{"FltInvalid", SIGFPE, FPE_FLTINV, 0xC0000090u},
                                           FaultCase{"BusAlign", SIGBUS, BUS_ADRALN, 0x80000002u},
                                           FaultCase{"Ill", SIGILL, ILL_ILLOPC, 0xC000001Du},
                                           FaultCase{"Other", SIGUSR1, 0, 0u}),
                         [](const auto& info) { return std::string(info.param.name); });
