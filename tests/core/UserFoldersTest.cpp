// The user's folders by the XDG base directory rules: configuration, state and cache, and the
// documents folder the open and save dialogs start in the first time.

#include "TestSupport.h"
#include "core/Strings.h"
#include "core/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::EnvironmentValue;
using testsupport::TempAppFolder;

namespace
{

struct BaseCase {
    const char* name;
    const char* variable;                // XDG_CONFIG_HOME, XDG_STATE_HOME or XDG_CACHE_HOME
    std::optional<std::string> value;    // its value ("@" stands for the test's folder)
    std::string expected;                // the folder, "@" for the test's folder, HOME is "@/home"
};

class UserBaseFolder : public ::testing::TestWithParam<BaseCase>
{
};

std::wstring folderOf(const char* variable)
{
    const std::string v = variable;
    if (v == "XDG_CONFIG_HOME")
        return UserConfigFolder();
    if (v == "XDG_STATE_HOME")
        return UserStateFolder();
    return UserCacheFolder();
}

std::string expand(const std::string& text, const fs::path& root)
{
    std::string out = text;
    if (const size_t at = out.find('@'); at != std::string::npos)
        out.replace(at, 1, root.string());
    return out;
}

} // namespace

TEST_P(UserBaseFolder, FollowsTheBaseDirectoryRules)
{
    const BaseCase& c = GetParam();
    TempAppFolder root;
    const EnvironmentValue home("HOME", (root.path() / "home").string());
    const EnvironmentValue variable(c.variable, c.value ? std::optional<std::string>(expand(*c.value, root.path()))
                                                        : std::nullopt);
    EXPECT_EQ(WideToUtf8(folderOf(c.variable)), expand(c.expected, root.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UserBaseFolder,
    ::testing::Values(
        BaseCase{"ConfigHomeSet", "XDG_CONFIG_HOME", "@/cfg", "@/cfg/tovra/"},
        BaseCase{"ConfigHomeWithTrailingSlash", "XDG_CONFIG_HOME", "@/cfg//", "@/cfg/tovra/"},
        BaseCase{"ConfigHomeUnset", "XDG_CONFIG_HOME", std::nullopt, "@/home/.config/tovra/"},
        // The rules ignore a relative or empty value.
        BaseCase{"ConfigHomeRelative", "XDG_CONFIG_HOME", "cfg", "@/home/.config/tovra/"},
        BaseCase{"ConfigHomeEmpty", "XDG_CONFIG_HOME", "", "@/home/.config/tovra/"},
        BaseCase{"StateHomeSet", "XDG_STATE_HOME", "@/st", "@/st/tovra/"},
        BaseCase{"StateHomeUnset", "XDG_STATE_HOME", std::nullopt, "@/home/.local/state/tovra/"},
        BaseCase{"CacheHomeSet", "XDG_CACHE_HOME", "@/ca", "@/ca/tovra/"},
        BaseCase{"CacheHomeUnset", "XDG_CACHE_HOME", std::nullopt, "@/home/.cache/tovra/"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UserDirsCase {
    const char* name;
    std::string text; // the user-dirs.dirs file
    std::string expected;
};

class DocumentsDirLine : public ::testing::TestWithParam<UserDirsCase>
{
};

TEST_P(DocumentsDirLine, IsReadAsTheDesktopWritesIt)
{
    EXPECT_EQ(DocumentsDirFromUserDirs(GetParam().text, "/home/anna"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DocumentsDirLine,
    ::testing::Values(
        UserDirsCase{"UnderHome", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n",
                     "/home/anna/Documenti"},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/srv/docs/anna\"\n", "/srv/docs/anna"},
        UserDirsCase{"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/anna/"},
        UserDirsCase{"CommentedOut", "#XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
        UserDirsCase{"OtherFoldersOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        // Neither absolute nor under $HOME: not a path the rules allow.
        UserDirsCase{"RelativeIsRefused", "XDG_DOCUMENTS_DIR=\"Docs\"\n", ""},
        UserDirsCase{"HomePrefixOfAnotherWord", "XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n", ""},
        UserDirsCase{"LastLineWins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", "/home/anna/B"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialogs' first folder: the documents folder the desktop set when it exists, else home.
TEST(UserDocumentsFolder, IsTheDesktopsDocumentsFolderWhenItExistsElseHome)
{
    TempAppFolder root;
    const fs::path home = root.path() / "home";
    fs::create_directories(home / ".config");
    const EnvironmentValue homeValue("HOME", home.string());
    const EnvironmentValue config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(WideToUtf8(UserDocumentsFolder()), home.string() + "/") << "no user-dirs.dirs";

    root.write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
    EXPECT_EQ(WideToUtf8(UserDocumentsFolder()), home.string() + "/") << "named but not there";
    fs::create_directories(home / "Documenti");
    EXPECT_EQ(WideToUtf8(UserDocumentsFolder()), (home / "Documenti").string() + "/");

    // The file is read from the configuration home the user set.
    const EnvironmentValue moved("XDG_CONFIG_HOME", (root.path() / "cfg").string());
    EXPECT_EQ(WideToUtf8(UserDocumentsFolder()), home.string() + "/");
    root.write("cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
    EXPECT_EQ(WideToUtf8(UserDocumentsFolder()), (home / "Documenti").string() + "/");
}

// The configuration folder is made with every folder on its way, readable by the user alone; a
// file in the way is said with its path.
TEST(MakeUserFolder, MakesTheWholePathPrivateAndNamesWhatIsInTheWay)
{
    TempAppFolder root;
    const fs::path folder = root.path() / "home/.config/tovra";
    std::wstring why;
    ASSERT_TRUE(MakeUserFolder(Utf8ToWide(folder.string()) + L"/", &why)) << WideToUtf8(why);
    struct stat st {
    };
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((root.path() / "home/.config").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeUserFolder(Utf8ToWide(folder.string()) + L"/", &why)) << "there already";

    root.write("home/.local", "a file where a folder should be");
    EXPECT_FALSE(MakeUserFolder(Utf8ToWide((root.path() / "home/.local/state/tovra").string()) + L"/", &why));
    EXPECT_NE(WideToUtf8(why).find((root.path() / "home/.local").string()), std::string::npos) << WideToUtf8(why);
    EXPECT_FALSE(MakeUserFolder(L"", &why));
    EXPECT_NE(why.find(L"HOME"), std::wstring::npos);
}
