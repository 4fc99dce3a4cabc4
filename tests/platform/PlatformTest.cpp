#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// A caller that asks for the child's standard error gets what it said, and only that; a file left
// from an earlier run is replaced, not appended to.
TEST(RunProcess, StandardErrorGoesToTheFileAskedFor)
{
    fs::path dir = tempDir("stderr");
    const fs::path err = dir / "said.err";
    {
        std::ofstream old(err);
        old << "an earlier run's words that must go\n";
    }
    auto r = platform::RunProcess("sh", {"sh", "-c", "echo out; echo 'no BUILDING block' >&2; exit 4"}, dir.string(), 5000,
                                  err.string());
    EXPECT_EQ(r.exitCode, 4);
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "no BUILDING block\n");
    fs::remove_all(dir);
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

// Programs started without waiting are awaited together and each reaped with its own ending: the
// one that ends first is found first, a running one is not reaped, one ended at its limit counts
// as timed out, and a program that does not exist gives RunProcess's answer.
TEST(StartProcess, SeveralAreAwaitedTogetherEachWithItsOwnEnding)
{
    platform::StartedProcess quick = platform::StartProcess("sh", {"sh", "-c", "exit 5"}, "");
    platform::StartedProcess slow = platform::StartProcess("sleep", {"sleep", "30"}, "");
    platform::StartedProcess missing = platform::StartProcess("no-such-program-tovra", {"no-such-program-tovra"}, "");
    ASSERT_GE(quick.pid, 0);
    ASSERT_GE(slow.pid, 0);

    platform::ProcessResult result;
    const uint32_t start = platform::TickCount();
    while (!platform::ReapProcess(quick, result) && platform::TickCount() - start < 10000)
        platform::WaitForProcesses({&quick, &slow}, 10000);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 5);
    EXPECT_EQ(quick.pid, -1);

    EXPECT_FALSE(platform::ReapProcess(slow, result));
    platform::WaitForProcesses({&slow}, 50); // returns at the limit while the program runs on
    EXPECT_FALSE(platform::ReapProcess(slow, result));
    platform::EndProcess(slow, result);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);

    while (!platform::ReapProcess(missing, result))
        platform::WaitForProcesses({&missing}, 1000);
    const platform::ProcessResult alone = platform::RunProcess("no-such-program-tovra", {"no-such-program-tovra"}, "", 5000);
    EXPECT_EQ(result.started, alone.started);
    EXPECT_EQ(result.finished, alone.finished);
    EXPECT_EQ(result.exitCode, alone.exitCode);
    EXPECT_EQ(result.error, alone.error);
}

// A started program that nobody reaps is ended and reaped when its handle goes: no child is left.
TEST(StartProcess, AHandleLetGoEndsItsProgram)
{
    int pid = -1;
    {
        platform::StartedProcess p = platform::StartProcess("sleep", {"sleep", "30"}, "");
        ASSERT_GE(p.pid, 0);
        pid = p.pid;
        platform::StartedProcess moved = std::move(p);
        EXPECT_EQ(p.pid, -1);
        EXPECT_EQ(moved.pid, pid);
    }
    // Reaped already: the process id is no child of this process any more.
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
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

// What MakeFolder says for each kind of name, and whether IsFolderNotLink takes it for a real folder.
struct MakeFolderRow {
    const char* name;
    const char* path;  // relative to the test folder, which holds a folder "old", a file "file"
                       // and a link "link" to "old"
    platform::FolderMade made;
    bool realFolderAfter;
};

const MakeFolderRow kMakeFolderRows[] = {
    {"NewFolderIsMade", "new", platform::FolderMade::Made, true},
    {"ExistingFolderIsAlreadyThere", "old", platform::FolderMade::AlreadyThere, true},
    {"FileIsAlreadyThereButNoFolder", "file", platform::FolderMade::AlreadyThere, false},
    {"LinkToAFolderIsAlreadyThereButNoRealFolder", "link", platform::FolderMade::AlreadyThere, false},
    {"FolderInAMissingParentFails", "missing/new", platform::FolderMade::Failed, false},
};

class MakeFolderCase : public testing::TestWithParam<MakeFolderRow> {};

TEST_P(MakeFolderCase, SaysWhatHappened)
{
    const MakeFolderRow& row = GetParam();
    const fs::path dir = tempDir("mkdir");
    fs::create_directory(dir / "old");
    std::ofstream(dir / "file") << "x";
    fs::create_directory_symlink(dir / "old", dir / "link");
    std::string reason;
    EXPECT_EQ(platform::MakeFolder((dir / row.path).string(), 0755, &reason), row.made);
    EXPECT_EQ(reason.empty(), row.made != platform::FolderMade::Failed) << reason;
    EXPECT_EQ(platform::IsFolderNotLink((dir / row.path).string()), row.realFolderAfter);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Folders, MakeFolderCase, testing::ValuesIn(kMakeFolderRows),
                         [](const testing::TestParamInfo<MakeFolderRow>& info) { return std::string(info.param.name); });

TEST(Access, FolderRightsAreJudgedWithoutMakingAnything)
{
    const fs::path dir = tempDir("access");
    std::ofstream(dir / "file") << "x";
    std::string reason;
    EXPECT_TRUE(platform::MayWriteInFolder(dir.string(), &reason));
    EXPECT_TRUE(platform::MayRead((dir / "file").string(), &reason));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing was made";
    EXPECT_FALSE(platform::MayWriteInFolder((dir / "none").string(), &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    reason.clear();
    EXPECT_FALSE(platform::MayRead((dir / "none").string(), &reason));
    EXPECT_EQ(reason, std::strerror(ENOENT));
    if (::geteuid() != 0) {  // the superuser may write anywhere
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(platform::MayWriteInFolder(dir.string()));
        fs::permissions(dir, fs::perms::owner_all);
    }
    fs::remove_all(dir);
}

TEST(UniqueNames, EachCallMakesANewEmptyEntryWithTheGivenEnds)
{
    const fs::path dir = tempDir("unique");
    const std::string start = (dir / "run-").string();
    const std::string a = platform::MakeUniqueFile(start, ".txt");
    const std::string b = platform::MakeUniqueFile(start, ".txt");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::string& made : {a, b}) {
        EXPECT_EQ(made.size(), start.size() + 6 + 4) << made;
        EXPECT_EQ(made.rfind(start, 0), 0u) << made;
        EXPECT_EQ(made.substr(made.size() - 4), ".txt");
        EXPECT_TRUE(fs::is_regular_file(made));
        EXPECT_EQ(fs::file_size(made), 0u);
    }
    const std::string folder = platform::MakeUniqueFolder(start);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.size(), start.size() + 6);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(platform::MakeUniqueFile((dir / "missing" / "run-").string(), ".txt"), "");
    EXPECT_EQ(platform::MakeUniqueFolder((dir / "missing" / "run-").string()), "");
    fs::remove_all(dir);
}

TEST(OpenFile, IsAtItsPathUntilRemovedOrReplacedAndEmptiesInPlace)
{
    const fs::path dir = tempDir("openfile");
    const std::string path = (dir / "out.txt").string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("twelve bytes", file);
    std::fflush(file);
    EXPECT_TRUE(platform::OpenFileIsAt(file, path));
    EXPECT_FALSE(platform::OpenFileIsAt(file, (dir / "other.txt").string()));
    EXPECT_TRUE(platform::EmptyOpenFile(file));
    EXPECT_EQ(fs::file_size(path), 0u);
    std::ofstream(dir / "new.txt") << "new";
    fs::rename(dir / "new.txt", path);
    EXPECT_FALSE(platform::OpenFileIsAt(file, path));
    std::fclose(file);
    EXPECT_FALSE(platform::EmptyOpenFile(nullptr));
    EXPECT_FALSE(platform::OpenFileIsAt(nullptr, path));
    fs::remove_all(dir);
}

TEST(SystemInfo, ProcessIdAndAccountHomeAreTheSystemsOwn)
{
    EXPECT_EQ(platform::ProcessId(), static_cast<long>(::getpid()));
    const std::string home = platform::AccountHomeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/') << home;
}

TEST(Memory, PagesAndHeapBoundsAreThoseOfThisProcess)
{
    const size_t page = platform::PageSize();
    EXPECT_GE(page, 4096u);
    EXPECT_EQ(page & (page - 1), 0u) << "a page is a power of two";
    const uintptr_t start = platform::HeapStart();
    const uintptr_t end = platform::HeapEnd();
    ASSERT_NE(end, static_cast<uintptr_t>(-1));
    ASSERT_NE(start, 0u);
    EXPECT_LE(start, end);
    // Growing the break by a page moves the end by that page.
    const bool grown = ::sbrk(static_cast<intptr_t>(page)) != reinterpret_cast<void*>(-1);
    const uintptr_t grownEnd = platform::HeapEnd();
    if (grown)
        ::sbrk(-static_cast<intptr_t>(page));
    ASSERT_TRUE(grown);
    EXPECT_EQ(grownEnd, end + page);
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

// ---- files written as a whole ------------------------------------------------------------------

namespace
{

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every entry of the folder but the named file: what a write left behind.
std::vector<std::string> othersIn(const fs::path& dir, const std::string& keep)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != keep)
            out.push_back(e.path().filename().string());
    return out;
}

// The files whose names end with the text cannot be written while the object lives.
struct FailingWrites {
    explicit FailingWrites(const std::string& suffix) { platform::FailWritesOfFilesEndingWith(suffix); }
    ~FailingWrites() { platform::FailWritesOfFilesEndingWith(""); }
};

} // namespace

// A scratch file's bytes are read back wherever they lie: still gathered in memory, written into
// the file, or across the two. Nothing of it is left in its folder, and a folder that does not
// exist takes none.
TEST(ScratchFile, ReadsBackEveryRangeWhereverItsBytesLie)
{
    const fs::path dir = tempDir("scratch");
    const auto folderEmpty = [&dir] { return fs::directory_iterator(dir) == fs::directory_iterator(); };
    platform::ScratchFile missing;
    EXPECT_FALSE(missing.Open((dir / "no-such-folder").string()));
    uint64_t at = 0;
    EXPECT_FALSE(missing.Append("x", 1, at));

    platform::ScratchFile file;
    ASSERT_TRUE(file.Open(dir.string()));
    std::string all; // every byte appended, in order
    // Small parts that stay gathered, one that makes the gathering go to the file, one larger than
    // a gathering (a quarter of a megabyte), and a small one gathered after it.
    const size_t sizes[] = {100, 5000, 200000, 100000, 300000, 10};
    std::vector<std::pair<uint64_t, size_t>> parts;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        std::string part(sizes[i], '\0');
        for (size_t k = 0; k < part.size(); ++k)
            part[k] = static_cast<char>('a' + (i * 7 + k) % 26);
        ASSERT_TRUE(file.Append(part.data(), part.size(), at)) << i;
        EXPECT_EQ(at, all.size()) << i;
        parts.emplace_back(at, part.size());
        all += part;
        if (i == 1) {
            // Nothing has reached the file yet: read from memory.
            std::string back(all.size(), '\0');
            ASSERT_TRUE(file.ReadAt(back.data(), back.size(), 0));
            EXPECT_EQ(back, all);
        }
    }
    struct Range {
        uint64_t at;
        size_t count;
    };
    std::vector<Range> ranges;
    for (const auto& [from, count] : parts)
        ranges.push_back({from, count});
    // Across the parts written out and the last one, still gathered; the whole; none at the end.
    ranges.push_back({parts[5].first - 50, 55});
    ranges.push_back({0, all.size()});
    ranges.push_back({all.size(), 0});
    for (const Range& r : ranges) {
        std::string back(r.count, '\0');
        ASSERT_TRUE(file.ReadAt(back.data(), r.count, r.at)) << r.at << " " << r.count;
        EXPECT_EQ(back, all.substr(static_cast<size_t>(r.at), r.count)) << r.at << " " << r.count;
    }
    char beyond[2];
    EXPECT_FALSE(file.ReadAt(beyond, 2, all.size() - 1));
    EXPECT_TRUE(folderEmpty());
    file.Close();
    EXPECT_TRUE(folderEmpty());
    fs::remove_all(dir);
}

TEST(ReplacingFile, ReplacesTheOldFileOnlyOnCommitAndKeepsItsPermissions)
{
    const fs::path dir = tempDir("replace");
    const fs::path target = dir / "p.tovra";
    std::ofstream(target) << "old content";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    platform::ReplacingFile file;
    ASSERT_TRUE(file.Open(target.string())) << file.Error();
    ASSERT_TRUE(file.Write("new", 3));
    // Until the commit the old file is whole and the new bytes are elsewhere.
    EXPECT_EQ(readAll(target), "old content");
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(othersIn(dir, "p.tovra").empty());

    // A scratch file is replaced the same way, only without the syncs.
    platform::ReplacingFile scratch;
    scratch.SetDurable(false);
    ASSERT_TRUE(scratch.Open(target.string())) << scratch.Error();
    ASSERT_TRUE(scratch.Write("newer", 5));
    EXPECT_EQ(readAll(target), "new");
    ASSERT_TRUE(scratch.Commit()) << scratch.Error();
    EXPECT_EQ(readAll(target), "newer");
    EXPECT_TRUE(othersIn(dir, "p.tovra").empty());
    fs::remove_all(dir);
}

struct WriteFault {
    const char* name;
    bool failCreate; // the file cannot be created (a read-only folder)
    bool discard;    // the writer gives up without committing
    bool scratch = false; // a scratch file (replaced without syncs)
};

class ReplacingFileFault : public ::testing::TestWithParam<WriteFault>
{
};

// A full disk, a folder that takes no file, a writer that stops: the old file stays byte for byte,
// no temporary file is left, and the error names the file.
TEST_P(ReplacingFileFault, LeavesTheOldFileWhole)
{
    const WriteFault& f = GetParam();
    const fs::path dir = tempDir("fault");
    const fs::path target = dir / "Plant.tovra";
    std::ofstream(target) << "<document version=\"1.10\"/>";
    {
        platform::ReplacingFile file;
        file.SetDurable(!f.scratch);
        if (f.failCreate) {
            FailingWrites failing("Plant.tovra");
            EXPECT_FALSE(file.Open(target.string()));
        } else if (f.discard) {
            ASSERT_TRUE(file.Open(target.string()));
            ASSERT_TRUE(file.Write("<docu", 5));
            file.Discard();
        } else {
            ASSERT_TRUE(file.Open(target.string()));
            FailingWrites failing("Plant.tovra");
            EXPECT_FALSE(file.Write("<document version=\"2\"/>", 24));
            EXPECT_FALSE(file.Commit());
        }
        if (!f.discard) {
            EXPECT_NE(file.Error().find(target.string()), std::string::npos) << file.Error();
        }
    }
    EXPECT_EQ(readAll(target), "<document version=\"1.10\"/>");
    EXPECT_TRUE(othersIn(dir, "Plant.tovra").empty());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, ReplacingFileFault,
                         ::testing::Values(WriteFault{"DiskFullWhileWriting", false, false},
                                           WriteFault{"FolderTakesNoFile", true, false},
                                           WriteFault{"WriterGivesUp", false, true},
                                           WriteFault{"DiskFullWhileWritingAScratchFile", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files replaced behind the caller: three durable files a.json, b.tovra, c.tovra committed in
// that order (each had old content), a scratch file committed between them, then Finish. A file
// that cannot be synced stops the replacements there: it and the later ones keep their old content.
struct BehindCase {
    const char* name;
    const char* failingSync; // the file whose sync fails ("" for none)
    int replaced;            // how many of a, b, c have their new content after Finish
};

class CommitsBehindCase : public ::testing::TestWithParam<BehindCase>
{
};

std::string& failingSyncName()
{
    static std::string name;
    return name;
}

bool failSyncOf(const std::string& path, platform::WriteStep step)
{
    const std::string& name = failingSyncName();
    return step == platform::WriteStep::Sync && !name.empty() && path.size() >= name.size() &&
           path.compare(path.size() - name.size(), name.size(), name) == 0;
}

TEST_P(CommitsBehindCase, ReplacesInOrderAndStopsAtTheFirstFailure)
{
    const BehindCase& c = GetParam();
    const fs::path dir = tempDir("behind");
    const std::vector<std::string> names{"a.json", "b.tovra", "c.tovra"};
    for (const std::string& name : names)
        std::ofstream(dir / name) << "old " << name;
    std::ofstream(dir / "scratch.xml") << "old scratch";
    failingSyncName() = c.failingSync;
    platform::SetWriteFaultHook(&failSyncOf);
    bool finished = false;
    std::string failedTarget, error;
    {
        platform::CommitsBehind behind;
        for (size_t i = 0; i < names.size(); ++i) {
            platform::ReplacingFile file;
            ASSERT_TRUE(file.Open((dir / names[i]).string())) << file.Error();
            ASSERT_TRUE(file.Write("new", 3));
            EXPECT_TRUE(file.Commit()) << "a handed-over file is not refused at once";
            if (i == 0) {
                // A scratch file is not synced: it is replaced at once, not behind.
                platform::ReplacingFile scratch;
                scratch.SetDurable(false);
                ASSERT_TRUE(scratch.Open((dir / "scratch.xml").string())) << scratch.Error();
                ASSERT_TRUE(scratch.Write("new scratch", 11));
                ASSERT_TRUE(scratch.Commit()) << scratch.Error();
                EXPECT_EQ(readAll(dir / "scratch.xml"), "new scratch");
            }
        }
        finished = behind.Finish(failedTarget, error);
    }
    platform::SetWriteFaultHook(nullptr);
    failingSyncName().clear();

    EXPECT_EQ(finished, c.replaced == 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(dir / names[static_cast<size_t>(i)]), i < c.replaced ? "new" : "old " + names[static_cast<size_t>(i)])
            << names[static_cast<size_t>(i)];
    if (c.replaced < 3) {
        const std::string failing = (dir / c.failingSync).string();
        EXPECT_EQ(failedTarget, failing);
        EXPECT_EQ(error, "cannot write " + failing + ": " + std::strerror(EIO));
    } else {
        EXPECT_TRUE(failedTarget.empty());
        EXPECT_TRUE(error.empty());
    }
    // No temporary file is left behind, replaced or not.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.json", "b.tovra", "c.tovra", "scratch.xml"}));

    // After Finish a commit replaces its target at once again.
    platform::ReplacingFile after;
    ASSERT_TRUE(after.Open((dir / "c.tovra").string())) << after.Error();
    ASSERT_TRUE(after.Write("after", 5));
    ASSERT_TRUE(after.Commit()) << after.Error();
    EXPECT_EQ(readAll(dir / "c.tovra"), "after");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Files, CommitsBehindCase,
                         ::testing::Values(BehindCase{"AllSynced", "", 3}, BehindCase{"FirstCannotBeSynced", "a.json", 0},
                                           BehindCase{"SecondCannotBeSynced", "b.tovra", 1},
                                           BehindCase{"LastCannotBeSynced", "c.tovra", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without CommitsBehind a durable file that cannot be synced is refused by Commit itself.
TEST(ReplacingFile, AFileThatCannotBeSyncedKeepsTheOldOne)
{
    const fs::path dir = tempDir("nosync");
    std::ofstream(dir / "p.tovra") << "old";
    failingSyncName() = "p.tovra";
    platform::SetWriteFaultHook(&failSyncOf);
    platform::ReplacingFile file;
    ASSERT_TRUE(file.Open((dir / "p.tovra").string())) << file.Error();
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_FALSE(file.Commit());
    platform::SetWriteFaultHook(nullptr);
    failingSyncName().clear();
    EXPECT_EQ(file.Error(), "cannot write " + (dir / "p.tovra").string() + ": " + std::strerror(EIO));
    EXPECT_EQ(readAll(dir / "p.tovra"), "old");
    EXPECT_TRUE(othersIn(dir, "p.tovra").empty());
    fs::remove_all(dir);
}

TEST(ReplacingFile, RefusesAFolderAndAFileHeldByAnotherWriter)
{
    const fs::path dir = tempDir("held");
    fs::create_directories(dir / "x.tovra");
    platform::ReplacingFile file;
    EXPECT_FALSE(file.Open((dir / "x.tovra").string()));
    EXPECT_NE(file.Error().find("folder"), std::string::npos) << file.Error();

    platform::File holder;
    ASSERT_TRUE(holder.OpenWriteExclusive((dir / "held.txt").string()));
    ASSERT_TRUE(holder.Write("kept", 4));
    EXPECT_FALSE(file.Open((dir / "held.txt").string()));
    holder.Close();
    EXPECT_EQ(readAll(dir / "held.txt"), "kept");
    fs::remove_all(dir);
}

// What is not a plain file is never swapped for one: a pipe (or a device) is refused, and a link
// stays a link, the file it points to getting the new content.
TEST(ReplacingFile, KeepsPipesAndLinksWhatTheyAre)
{
    const fs::path dir = tempDir("special");
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    platform::ReplacingFile file;
    EXPECT_FALSE(file.Open(pipe.string()));
    EXPECT_TRUE(fs::is_fifo(pipe));

    std::ofstream(dir / "real.tovra") << "old";
    fs::create_symlink("real.tovra", dir / "link.tovra");
    ASSERT_TRUE(file.Open((dir / "link.tovra").string())) << file.Error();
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_TRUE(fs::is_symlink(dir / "link.tovra"));
    EXPECT_EQ(readAll(dir / "real.tovra"), "new");
    fs::remove_all(dir);
}

// A file built whole beside its final name (a catalogue) takes the old one's place only once it is
// on the disk; when it cannot be synced, the old file stays and the new one is left for the caller.
TEST(DurableRename, ReplacesOnlyWhatReachedTheDisk)
{
    const fs::path dir = tempDir("durable");
    const fs::path target = dir / "CommonDb.db";
    const fs::path built = dir / "CommonDb.db.partial";
    std::ofstream(target) << "old catalogue";
    std::ofstream(built) << "new catalogue";
    std::string error;
    {
        FailingWrites failing("CommonDb.db");
        EXPECT_FALSE(platform::DurableRename(built.string(), target.string(), error));
    }
    EXPECT_NE(error.find(built.string()), std::string::npos) << error;
    EXPECT_EQ(readAll(target), "old catalogue");
    EXPECT_EQ(readAll(built), "new catalogue");
    ASSERT_TRUE(platform::DurableRename(built.string(), target.string(), error)) << error;
    EXPECT_EQ(readAll(target), "new catalogue");
    EXPECT_FALSE(fs::exists(built));
    EXPECT_FALSE(platform::DurableRename(built.string(), target.string(), error)); // nothing to put in place
    EXPECT_EQ(readAll(target), "new catalogue");
    fs::remove_all(dir);
}

namespace
{

// A socket in a folder of the test's own, which only the test's user may enter.
struct ChannelFolder {
    ChannelFolder()
    {
        path = std::filesystem::temp_directory_path() / ("tovra-channel-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    ~ChannelFolder()
    {
        platform::StopInstanceListener();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string socket() const { return (path / "Tovra3D-test.sock").string(); }
    std::filesystem::path path;
};

} // namespace

// A second start hands its documents to the program listening; the program takes absolute paths
// only, from its own user, and answers; without a program, or when it does not take them, the
// second start learns so.
TEST(InstanceChannel, DocumentsReachTheRunningProgramAndNothingElseDoes)
{
    ChannelFolder folder;
    std::vector<std::string> received;
    bool take = true;
    std::string why;
    ASSERT_TRUE(platform::StartInstanceListener(
        folder.socket(),
        [&](const std::vector<std::string>& files) {
            received = files;
            return take;
        },
        &why))
        << why;
    EXPECT_TRUE(platform::SendFilesToInstance(folder.socket(), {"/home/anna/Plant.tovra", "/home/anna/a b.tovra"},
                                              5000, &why))
        << why;
    EXPECT_EQ(received, (std::vector<std::string>{"/home/anna/Plant.tovra", "/home/anna/a b.tovra"}));

    // A relative path is nothing the program could open: nothing of the message is taken.
    received.clear();
    EXPECT_FALSE(platform::SendFilesToInstance(folder.socket(), {"/home/anna/Plant.tovra", "Plant.tovra"}, 2000));
    EXPECT_TRUE(received.empty());
    // More than a message may hold is not sent.
    EXPECT_FALSE(platform::SendFilesToInstance(folder.socket(), {"/" + std::string(platform::kInstanceMessageBytes, 'x')},
                                               2000, &why));
    // A program that does not take them says so.
    take = false;
    EXPECT_FALSE(platform::SendFilesToInstance(folder.socket(), {"/home/anna/Plant.tovra"}, 2000));

    // Once it stops listening, the socket is gone and a second start learns that nobody listens.
    platform::StopInstanceListener();
    EXPECT_FALSE(std::filesystem::exists(folder.socket()));
    EXPECT_FALSE(platform::SendFilesToInstance(folder.socket(), {"/home/anna/Plant.tovra"}, 2000, &why));
    EXPECT_NE(why.find("no window program of this user listens"), std::string::npos) << why;
}

// A program that ended without removing its socket (killed) left it: the next one replaces it.
TEST(InstanceChannel, ASocketLeftByAnEndedProgramIsReplaced)
{
    ChannelFolder folder;
    std::ofstream(folder.socket()) << "left";
    int calls = 0;
    ASSERT_TRUE(platform::StartInstanceListener(folder.socket(), [&](const std::vector<std::string>&) {
        ++calls;
        return true;
    }));
    EXPECT_TRUE(platform::SendFilesToInstance(folder.socket(), {"/p.tovra"}, 5000));
    EXPECT_EQ(calls, 1);
}
