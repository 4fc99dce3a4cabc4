/*
 * Checks how files are found, read, written and copied, how names are taken apart or built from a
 * project path, and how the external hull program is run. Most tests create a temporary program
 * folder, put files in it and compare what the functions return with the bytes on disk. Lookup
 * accepts backslashes and another letter case, and reading prefers the program folder to the
 * current one. Some tests change settings shared by the whole process, namely the program folder,
 * the hull program and the simulated write failure, so their order of steps matters.
 */
#include "core/FilePaths.h"
#include "core/FileUtils.h"
#include "core/Globals.h"
#include "core/HullProgram.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/Platform.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using testsupport::TempAppFolder;
namespace fs = std::filesystem;

using testsupport::CurrentFolder;

TEST(FileLookup, CurrentFolderForExistsProgramFolderForReading)
{
    TempAppFolder app;
    TempAppFolder cwd;  // a second folder used as the current folder
    // Two temporary folders exist at this point, so the program folder is set by hand to the one
    // meant to win.
    AppFolder() = app.folder();
    app.write("data.txt", "program folder");
    cwd.write("data.txt", "current folder");
    CurrentFolder here(cwd.path());

    uint64_t time = 0;
    EXPECT_TRUE(FileExists(L"data.txt", &time));
    EXPECT_GT(time, 0u);
    std::string bytes;
    // Both folders hold a data.txt, so the content tells which one was read.
    ASSERT_TRUE(ReadFileToStringA(bytes, L"data.txt"));
    EXPECT_EQ(bytes, "program folder");

    // A file only in the current folder is still found when the program folder has none.
    cwd.write("only-here.txt", "cwd");
    ASSERT_TRUE(ReadFileToStringA(bytes, L"only-here.txt"));
    EXPECT_EQ(bytes, "cwd");
}

TEST(FileLookup, FoldersAndMissingFilesDoNotExist)
{
    TempAppFolder app;
    fs::create_directories(app.path() / "Sub");
    // FileExists is true for files only, while PathExists accepts a folder as well.
    EXPECT_FALSE(FileExists(L"Sub"));
    EXPECT_TRUE(PathExists(app.folder() + L"Sub"));
    EXPECT_FALSE(FileExists(L"nothing.txt"));
    EXPECT_FALSE(PathExists(L"nothing.txt"));
}

TEST(FileLookup, BackslashesAndLetterCaseAreTolerated)
{
    TempAppFolder app;
    app.write("Data/DbFluid/fluids.xml", "x");
    std::string bytes;
    EXPECT_TRUE(ReadFileToStringA(bytes, L"data\\dbfluid\\Fluids.XML"));
    EXPECT_TRUE(FileExists(L"DATA\\DbFluid\\fluids.xml"));
    // The file does not exist yet, so only its folders take the letter case found on disk, and the
    // new name stays as asked. A file saved under another case of the folder name thus lands in
    // the existing folder.
    EXPECT_EQ(ResolvePath(app.folder() + L"data\\DBFLUID\\new.xml"), (app.path() / "Data/DbFluid/new.xml").string());
}

// A path resolves to the file as written where it exists, else with the letter case of what the
// folders hold, component by component; what is found nowhere stays as written.
struct ResolvedPath {
    const char* name;
    const wchar_t* asked; // below the program folder
    const char* resolved; // below the program folder
};

class FileLookupResolve : public ::testing::TestWithParam<ResolvedPath>
{
};

TEST_P(FileLookupResolve, TakesTheLetterCaseTheFoldersHold)
{
    TempAppFolder app;
    app.write("Data/DbFluid/fluids.xml", "x");
    app.write("Data/Other/readme.TXT", "y");
    EXPECT_EQ(ResolvePath(app.folder() + GetParam().asked), (app.path() / GetParam().resolved).string());
}

// The search goes down one component at a time and stops at the first one it cannot enter: below
// Data/Missing, or below a file used as a folder, the rest stays as asked. Repeated slashes shrink
// to one, but a slash at the end is kept.
const ResolvedPath kResolved[] = {
    {"FileAsWritten", L"Data/DbFluid/fluids.xml", "Data/DbFluid/fluids.xml"},
    {"NewFileInAFolderAsWritten", L"Data/DbFluid/new.xml", "Data/DbFluid/new.xml"},
    {"FileInAnotherCase", L"Data/DbFluid/FLUIDS.xml", "Data/DbFluid/fluids.xml"},
    {"FileAndFolderInAnotherCase", L"data/other/README.txt", "Data/Other/readme.TXT"},
    {"NewFileInAFolderInAnotherCase", L"DATA/dbfluid/new.xml", "Data/DbFluid/new.xml"},
    {"NothingBelowAMissingFolder", L"Data/Missing/Fluids.XML", "Data/Missing/Fluids.XML"},
    {"BackslashesAsSlashes", L"data\\DbFluid\\Fluids.xml", "Data/DbFluid/fluids.xml"},
    {"AFileIsNoFolder", L"Data/DbFluid/fluids.xml/x", "Data/DbFluid/fluids.xml/x"},
    {"DoubledSlashes", L"Data//DbFluid/FLUIDS.xml", "Data/DbFluid/fluids.xml"},
    {"NewFileAfterDoubledSlashes", L"Data//DbFluid/new.xml", "Data/DbFluid/new.xml"},
    {"AFileWithATrailingSlash", L"Data/DbFluid/FLUIDS.xml/", "Data/DbFluid/fluids.xml/"},
};

INSTANTIATE_TEST_SUITE_P(Paths, FileLookupResolve, ::testing::ValuesIn(kResolved),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileRead, EmptyAndMissingFilesFail)
{
    TempAppFolder app;
    app.write("empty.txt", "");
    // The bytes set beforehand show that a failed read empties the buffer. An empty file counts as
    // a failure just like a missing one.
    std::vector<unsigned char> bytes{1, 2};
    EXPECT_FALSE(ReadFileBytes(bytes, L"empty.txt"));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileBytes(bytes, L"missing.txt"));
    std::wstring text;
    EXPECT_FALSE(ReadTextFile(L"missing.txt", text));
}

TEST(FileRead, TextIsUtf8AndKeepsTheByteOrderMark)
{
    TempAppFolder app;
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the letters of caff would become part of \xbf.
    app.write("t.txt", "\xef\xbb\xbf" "caff\xc3\xa8");
    std::wstring text;
    ASSERT_TRUE(ReadTextFile(L"t.txt", text));
    // The byte order mark arrives as the first character of the text, so code that parses the text
    // has to expect it.
    EXPECT_EQ(text, L"\ufeffcaff\u00e8");
}

TEST(FileWrite, RelativeGoesToProgramFolderAbsoluteAsGiven)
{
    TempAppFolder app;
    TempAppFolder other;
    AppFolder() = app.folder();
    ASSERT_TRUE(WriteStringToFile(L"out.txt", "abc"));
    EXPECT_EQ(TempAppFolder::read(app.path() / "out.txt"), "abc");

    const std::wstring absolute = other.folder() + L"abs.txt";
    ASSERT_TRUE(WriteStringToFile(absolute, "long"));
    // The second text is shorter on purpose: writing over the old content without cutting it off
    // would leave song.
    ASSERT_TRUE(WriteStringToFile(absolute, "s"));  // created anew: old content gone
    EXPECT_EQ(TempAppFolder::read(other.path() / "abs.txt"), "s");

    // Missing folders are not created, so the write fails.
    EXPECT_FALSE(WriteStringToFile(L"no/such/folder/x.txt", "x"));
}

// A copy made from a file already open for reading holds the file's bytes, whatever its size:
// empty, within one piece, and past the first piece of a megabyte.
TEST(FileWrite, CopyFromAnOpenFileHoldsItsBytes)
{
    TempAppFolder app;
    // The last size is 1048576 + 3 + 3 bytes. The word end lies beyond the first piece, so a copy
    // that lost or repeated the second piece would differ.
    const std::string sizes[] = {std::string(), std::string("abc"), std::string((1u << 20) + 3, 'x') + "end"};
    for (const std::string& bytes : sizes) {
        // The trace shows the size, as the content itself may be a megabyte long.
        SCOPED_TRACE(bytes.size());
        app.write("source.bin", bytes);
        platform::File source;
        ASSERT_TRUE(OpenFileForRead(app.folder() + L"source.bin", source));
        std::wstring error;
        ASSERT_TRUE(CopyFileBytes(source, app.folder() + L"source.bin", app.folder() + L"copy.bin", &error,
                                  WriteDurability::Scratch))
            << WideToUtf8(error);
        EXPECT_EQ(TempAppFolder::read(app.path() / "copy.bin"), bytes);
    }
}

TEST(FileWrite, FileHeldByAnotherWriterIsRefused)
{
    TempAppFolder app;
    platform::File holder;
    // The holder keeps the file open until the test ends, so the write below meets a file in use
    // and must leave its content alone.
    ASSERT_TRUE(holder.OpenWriteExclusive((app.path() / "held.txt").string()));
    ASSERT_TRUE(holder.Write("kept", 4));
    EXPECT_FALSE(WriteStringToFile(app.folder() + L"held.txt", "x"));
    EXPECT_EQ(TempAppFolder::read(app.path() / "held.txt"), "kept");
}

struct NameCase {
    const char* name;
    const wchar_t* path;
    const wchar_t* base;
    const wchar_t* ext;
};

class FileNameParts : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameParts, BaseNameAndUpperExtension)
{
    // Both kinds of slash end a folder, and only the last dot of the file name counts: b.c.txt
    // gives b.c and TXT, while the dot in dir.v2 is ignored. Unlike std::filesystem, a name such
    // as .hull is all extension with an empty base name.
    EXPECT_EQ(GetFileBaseName(GetParam().path), GetParam().base);
    EXPECT_EQ(GetFileExtUpper(GetParam().path), GetParam().ext);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameParts,
    ::testing::Values(NameCase{"WindowsFolderAndTwoDots", L"C:\\a\\b.c.txt", L"b.c", L"TXT"},
                      NameCase{"SlashFolder", L"/tmp/x/Model.Dae", L"Model", L"DAE"},
                      NameCase{"BareWord", L"word", L"word", L""},
                      NameCase{"NoExtensionInFolderWithDot", L"dir.v2\\name", L"name", L""},
                      NameCase{"TrailingDot", L"name.", L"name", L""},
                      NameCase{"OnlyExtension", L".hull", L"", L"HULL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Qhull, WritesTheTriangulatedHullOfACube)
{
    TempAppFolder app;
    // The input starts with the dimension, 3, and the number of points, 9: the eight corners from
    // the loops and the inner point added after them.
    std::string in = "3 9\n";
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                in += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
    in += "0.5 0.5 0.5\n";  // an inner point is not on the hull
    app.write("qhull.in", in);
    ASSERT_TRUE(RunQhull(L"cube.hull", app.folder()));
    const std::string hull = TempAppFolder::read(app.path() / "cube.hull");
    ASSERT_FALSE(hull.empty());
    EXPECT_EQ(std::stoi(hull), 12);  // 6 faces, two triangles each
    // Points are numbered from 0 in input order, so the corners are 0 to 7 and the inner point is
    // 8; no triangle may refer to it.
    EXPECT_EQ(hull.find(" 8"), std::string::npos);
}

TEST(Qhull, SlowOrMissingProgramFailsAndIsLogged)
{
    TempAppFolder app;
    ASSERT_TRUE(OpenLogFileNamed(L"q.log"));
    // The program name is global and is put back below. The checks in between are EXPECT and not
    // ASSERT, so a failing one cannot leave the test before that happens.
    const std::string saved = QhullProgram();

    // A stand-in that outlives the limit: it is ended, and the call reports failure after ~3 s.
    app.write("slow.sh", "#!/bin/sh\nsleep 10\n");
    // Without the permission to execute, the script would fail to start and the time limit would
    // not be tested.
    fs::permissions(app.path() / "slow.sh", fs::perms::owner_all);
    QhullProgram() = (app.path() / "slow.sh").string();
    const uint32_t start = platform::TickCount();
    EXPECT_FALSE(RunQhull(L"x.hull", app.folder()));
    // The difference of unsigned ticks stays right even if the counter wraps round to 0 between
    // the two readings.
    const uint32_t elapsed = platform::TickCount() - start;
    // The lower bound leaves a little room under the limit of 3000 ms. The upper one is below the
    // 10 s that the script sleeps, so it shows that the call did not wait for the script to
    // finish.
    EXPECT_GE(elapsed, 2900u);
    EXPECT_LT(elapsed, 8000u);

    QhullProgram() = "no-such-hull-program";
    EXPECT_FALSE(RunQhull(L"x.hull", app.folder()));
    QhullProgram() = saved;

    const std::string log = TempAppFolder::read(PathToNative(GetLogFilePath()));
    EXPECT_NE(log.find("did not end within 3000 ms"), std::string::npos);
    EXPECT_NE(log.find("ERROR - ShellExecuteExWait : no-such-hull-program - x.hull"), std::string::npos);
}

struct OutputNameCase {
    const char* name;
    const wchar_t* project;
    const wchar_t* replacement;
    const wchar_t* expected;
};

class ProjectOutputNames : public ::testing::TestWithParam<OutputNameCase>
{
};

// Only the file's ".tovra" extension is replaced: folders named with ".tovra" stay as they are.
TEST_P(ProjectOutputNames, ReplaceOnlyTheExtension)
{
    const OutputNameCase& c = GetParam();
    EXPECT_EQ(ProjectOutputPath(c.project, c.replacement), c.expected);
}

// The extension counts only at the very end of the path: a.tovra.b.tovra loses its last part and
// becomes a.tovra.b.log. A path that ends otherwise, in notes or in a slash, gets the replacement
// added and keeps all it had.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProjectOutputNames,
    ::testing::Values(
        OutputNameCase{"Plain", L"/w/Plant.tovra", L"-CALC.json", L"/w/Plant-CALC.json"},
        OutputNameCase{"FolderNamedLikeAProject", L"/w/x.tovra/Plant.tovra", L"_1.tovra", L"/w/x.tovra/Plant_1.tovra"},
        OutputNameCase{"ExtensionInsideTheName", L"/w/a.tovra.b.tovra", L".log", L"/w/a.tovra.b.log"},
        OutputNameCase{"NoExtensionAppends", L"/w/x.tovra/notes", L"_Fumi.rtf", L"/w/x.tovra/notes_Fumi.rtf"},
        OutputNameCase{"FolderItselfAppends", L"/w/x.tovra/", L".log", L"/w/x.tovra/.log"}),
    [](const auto& info) { return std::string(info.param.name); });

// A write that fails halfway (a full disk) leaves the previous file as it was, reports the file by
// name and throws nothing.
TEST(FileWrite, FailedWriteKeepsThePreviousFile)
{
    TempAppFolder app;
    const std::wstring file = app.folder() + L"Plant-CALC.json";
    ASSERT_TRUE(WriteStringToFile(file, "[{\"case\":1}]"));
    // The failure is set only now, because the first write has to succeed and leave a file to be
    // kept.
    platform::FailWritesOfFilesEndingWith("-CALC.json");
    std::wstring error;
    // This starts as true so that an exception, which would skip the assignment, cannot pass for a
    // reported failure.
    bool written = true;
    // As an EXPECT it lets the test go on to the next line, which takes back the failure setting
    // for the tests that follow.
    EXPECT_NO_THROW(written = WriteStringToFile(file, std::string(4096, 'x'), &error));
    platform::FailWritesOfFilesEndingWith("");
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(file), std::wstring::npos) << WideToUtf8(error);
    EXPECT_EQ(TempAppFolder::read(app.path() / "Plant-CALC.json"), "[{\"case\":1}]");
    // Entries other than the file itself are counted, so a partly written temporary file left in
    // the folder would show up here.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(app.path()))
        entries += e.path().filename() == "Plant-CALC.json" ? 0 : 1;
    EXPECT_EQ(entries, 0u);
}
