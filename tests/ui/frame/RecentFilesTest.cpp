// The documents opened or saved last, and the folder the open and save dialogs start in.

#include "TestSupport.h"
#include "core/Strings.h"
#include "ui/frame/model/RecentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using Files = std::vector<std::wstring>;

TEST(RecentFiles, MostRecentFirstWithoutRepeatsAndAtMostFour)
{
    RecentFiles recent;
    for (const wchar_t* path : {L"/p/a.tovra", L"/p/b.tovra", L"/p/c.tovra", L"/p/d.tovra"})
        recent.Add(path);
    EXPECT_EQ(recent.Files(), (Files{L"/p/d.tovra", L"/p/c.tovra", L"/p/b.tovra", L"/p/a.tovra"}));
    recent.Add(L"/p/b.tovra"); // opened again: first, not twice
    EXPECT_EQ(recent.Files(), (Files{L"/p/b.tovra", L"/p/d.tovra", L"/p/c.tovra", L"/p/a.tovra"}));
    recent.Add(L"/q/e.tovra"); // the oldest drops out
    EXPECT_EQ(recent.Files(), (Files{L"/q/e.tovra", L"/p/b.tovra", L"/p/d.tovra", L"/p/c.tovra"}));
    recent.Add(L"relative.tovra");
    recent.Add(L"");
    EXPECT_EQ(recent.Files().front(), L"/q/e.tovra") << "only full paths are kept";

    // Read back from a profile someone edited: repeats, relative paths and the surplus go.
    recent.Assign({L"/a.tovra", L"x.tovra", L"/a.tovra", L"/b.tovra", L"/c.tovra", L"/d.tovra", L"/e.tovra"});
    EXPECT_EQ(recent.Files(), (Files{L"/a.tovra", L"/b.tovra", L"/c.tovra", L"/d.tovra"}));
}

// The dialogs start in the folder of the newest document whose folder is still there; the first
// time, or when none is, in the documents folder.
TEST(RecentFiles, DialogsStartInTheLastFolderElseTheDocumentsFolder)
{
    testsupport::TempAppFolder root;
    const std::string base = root.path().string();
    fs::create_directories(root.path() / "jobs/2026");
    fs::create_directories(root.path() / "Documenti");
    RecentFiles recent;
    EXPECT_EQ(WideToUtf8(DialogStartFolder(recent, Utf8ToWide(base + "/Documenti"))), base + "/Documenti/");

    recent.Add(Utf8ToWide(base + "/jobs/2026/Plant.tovra"));
    EXPECT_EQ(WideToUtf8(DialogStartFolder(recent, Utf8ToWide(base + "/Documenti/"))), base + "/jobs/2026/");
    // A document whose file is gone still names a folder to start in.
    recent.Add(Utf8ToWide(base + "/jobs/Removed.tovra"));
    EXPECT_EQ(WideToUtf8(DialogStartFolder(recent, Utf8ToWide(base + "/Documenti/"))), base + "/jobs/");
    // A folder that is gone is passed over.
    recent.Add(Utf8ToWide(base + "/gone/Old.tovra"));
    EXPECT_EQ(WideToUtf8(DialogStartFolder(recent, Utf8ToWide(base + "/Documenti/"))), base + "/jobs/");
}

// Save As proposes the document's own file: its folder and its name, even when the dialogs start
// elsewhere; a document never saved (or whose folder is gone) is proposed under its title where
// the dialogs start.
TEST(RecentFiles, SaveAsProposesTheDocumentsOwnFileElseItsTitleWhereTheDialogsStart)
{
    testsupport::TempAppFolder root;
    const std::string base = root.path().string();
    fs::create_directories(root.path() / "jobs/2026");
    fs::create_directories(root.path() / "Documenti");
    RecentFiles recent;
    recent.Add(Utf8ToWide(base + "/Documenti/Other.tovra")); // the dialogs start in Documenti
    const std::wstring documents = Utf8ToWide(base + "/Documenti");
    struct Case {
        const char* what;
        std::string filePath;
        std::string folder, name;
    };
    const Case cases[] = {
        {"opened from a file", base + "/jobs/2026/CaminoFerri.tovra", base + "/jobs/2026/", "CaminoFerri.tovra"},
        {"never saved", "", base + "/Documenti/", "Impianto fumario - Casa Ferri"},
        {"its folder gone", base + "/gone/CaminoFerri.tovra", base + "/Documenti/", "Impianto fumario - Casa Ferri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SaveAsProposal p =
            ProposeSaveAs(Utf8ToWide(c.filePath), L"Impianto fumario - Casa Ferri", recent, documents);
        EXPECT_EQ(WideToUtf8(p.folder), c.folder);
        EXPECT_EQ(WideToUtf8(p.name), c.name);
    }
}
