/*
 * Tests how LoadConfig fills the process-wide ConfigVars() from the defaults file and then the
 * user's file, and how SaveConfig writes the set back to the user's file alone. The fixture points
 * both places into a temporary folder. Since the set outlives a load, tests that play a second
 * program start empty it with RemoveAll before calling LoadConfig again. The table tests further
 * down put single values into a set and check the readers for integers, vectors and colours,
 * including what these store back. The last test reads the defaults file of the source tree
 * itself.
 */
#include "core/Settings.h"
#include "core/Globals.h"
#include "core/ListText.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "TestSupport.h"
#include "core/Xml.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

namespace
{

using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

// Pairs the parallel lists of names and values in their stored order, so a comparison also checks
// the order, the case of the names and that there are no further entries.
Entries entriesOf(const Vars& vars)
{
    Entries entries;
    for (size_t i = 0; i < vars.names.size(); ++i)
        entries.emplace_back(vars.names[i], vars.values[i]);
    return entries;
}

// The children go in as they are: a test that wants markup characters in a value must escape them
// itself.
std::string configFile(const std::string& children, const std::string& root = "config")
{
    return "<?xml version=\"1.0\"?>\n<" + root + ">" + children + "</" + root + ">\n";
}

// A temporary program folder, the user's configuration folder below it and an empty ConfigVars for
// each test.
struct SettingsFixture : testing::Test {
    testsupport::TempAppFolder app;
    // Declared after app because its initial value needs app's path; members are built in the
    // order of their declaration.
    testsupport::EnvironmentValue configHome{"XDG_CONFIG_HOME", (app.path() / "home/.config").string()};
    HeadlessUi ui;

    void SetUp() override
    {
        SetUi(&ui);
        ConfigVars().RemoveAll();
        // Some tests load broken XML on purpose; without this, libxml2 would print its parse
        // errors among the test output.
        xmlSetGenericErrorFunc(nullptr, &SettingsFixture::quiet);
        // The settings start as at a first start, whatever a test before this one in the process
        // left: loaded from a folder with no settings file (an unreadable user file an earlier
        // test met is not this test's to move aside).
        LoadConfig();
        ConfigVars().RemoveAll();
    }
    void TearDown() override
    {
        // A null handler brings back libxml2's own error output for the tests that follow.
        xmlSetGenericErrorFunc(nullptr, nullptr);
        ConfigVars().RemoveAll();
        // The ui member goes away with the fixture, so the global pointer to it must not stay.
        SetUi(nullptr);
    }
    static void quiet(void*, const char*, ...) {}

    void writeDefaults(const std::string& children) const { app.write("Data/config.xml", configFile(children)); }
    // Relative to the temporary folder and below the XDG_CONFIG_HOME set above. It is fixed: a
    // test that changes the variable later still reaches the first user's file through it.
    static constexpr const char* kUserFile = "home/.config/tovra/config.xml";
    void writeUser(const std::string& children, const std::string& root = "config") const
    {
        app.write(kUserFile, configFile(children, root));
    }
    // The saved user file read back as a set.
    Vars savedUserFile() const
    {
        Vars vars;
        // An EXPECT, since ASSERT cannot be used in a function that returns a value; after a
        // failed read the test goes on with whatever vars holds.
        EXPECT_TRUE(Vars::ReadFile(Utf8ToWide((app.path() / kUserFile).string()), vars));
        return vars;
    }
};

TEST_F(SettingsFixture, UserFileOverridesDefaultsAndSaveListsEveryKey)
{
    writeDefaults("<language>ita</language><snapQuotaRaggio>200</snapQuotaRaggio>");
    writeUser("<snapQuotaRaggio>300</snapQuotaRaggio><extra>x</extra>");
    LoadConfig();
    // The user's 300 replaces the default 200 in the same entry, which is why the key still comes
    // first in the saved list below.
    EXPECT_EQ(ConfigVars().Get(L"snapQuotaRaggio", L"0"), L"300");
    EXPECT_EQ(ConfigVars().Get(L"language", L""), L"ita");
    // Asking for a missing key with a default also stores the default: readOnlyNow appears with 5
    // in the saved file below, though no file held it.
    EXPECT_EQ(ConfigVars().Get(L"readOnlyNow", L"5"), L"5");

    const std::string defaultsBefore = app.read(app.path() / "Data/config.xml");
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(app.read(app.path() / "Data/config.xml"), defaultsBefore) << "the defaults file is never written";
    // Every key but the program folder's language, which stays with the defaults file.
    EXPECT_EQ(entriesOf(savedUserFile()),
              (Entries{{L"snapQuotaRaggio", L"300"}, {L"extra", L"x"}, {L"readOnlyNow", L"5"}}));
    EXPECT_NE(app.read(app.path() / kUserFile).find("<config>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(app.path() / "Data/Custom")) << "nothing written into the program folder";
}

TEST_F(SettingsFixture, LanguageSetInTheDefaultsFileHoldsAfterTheFirstRun)
{
    // First run: Italian from the delivered defaults; the run saves the user's file.
    writeDefaults("<language>ita</language><gridSnap>0.5  m</gridSnap>");
    LoadConfig();
    // A choice of the user's own, different from the default, to show that only the language
    // follows the defaults file later on.
    ConfigVars().Set(L"gridSnap", L"1.0  m");
    ASSERT_TRUE(SaveConfig());
    // The user sets English where the user's guide says; the next run is in English and the user's own
    // choices stay.
    writeDefaults("<language>eng</language><gridSnap>0.5  m</gridSnap>");
    // Stands for the end of the first run: the next load must find everything in the files.
    ConfigVars().RemoveAll();
    LoadConfig();
    // Holds only because the first save left the language out: an "ita" in the user's file would
    // win over the "eng" of the defaults.
    EXPECT_EQ(ConfigVars().Get(L"language", L""), L"eng");
    EXPECT_EQ(ConfigVars().Get(L"gridSnap", L""), L"1.0  m");
    // A second save and load, to show that saving while the language is "eng" does not fix it in
    // the user's file or lose it.
    ASSERT_TRUE(SaveConfig());
    ConfigVars().RemoveAll();
    LoadConfig();
    EXPECT_EQ(ConfigVars().Get(L"language", L""), L"eng");

    // A language the user put into the user's file wins and is kept there.
    writeUser("<language>ita</language>");
    ConfigVars().RemoveAll();
    LoadConfig();
    EXPECT_EQ(ConfigVars().Get(L"language", L""), L"ita");
    ASSERT_TRUE(SaveConfig());
    // The defaults file says "eng" at this point, so "ita" can only have come from the user's
    // file, and saving must keep it.
    EXPECT_EQ(savedUserFile().GetText(L"language"), L"ita");
}

TEST_F(SettingsFixture, UserKeyInOtherCaseBecomesSecondEntry)
{
    writeDefaults("<language>ita</language>");
    writeUser("<Language>eng</Language>");
    LoadConfig();
    // Loading compares names with their case, so "Language" does not override "language" but is
    // added behind it.
    EXPECT_EQ(entriesOf(ConfigVars()), (Entries{{L"language", L"ita"}, {L"Language", L"eng"}}));
    // Get ignores case and takes the first match, here the entry from the defaults.
    EXPECT_EQ(ConfigVars().Get(L"LANGUAGE", L""), L"ita");
    ASSERT_TRUE(SaveConfig());
    // Both entries are saved here, unlike in the tests above, where the language came from the
    // defaults alone and was left out.
    EXPECT_EQ(savedUserFile().Count(), 2);
}

TEST_F(SettingsFixture, DuplicateKeyKeepsLastValueAndAnyRootIsAccepted)
{
    writeUser("<a>1</a><b>2</b><a>3</a>", "settings");
    LoadConfig();
    // The second "a" overwrites the value in the first one's place: 1 becomes 3 and "a" stays
    // before "b".
    EXPECT_EQ(entriesOf(ConfigVars()), (Entries{{L"a", L"3"}, {L"b", L"2"}}));
}

TEST_F(SettingsFixture, BrokenOrMissingFilesKeepWhatWasRead)
{
    // With neither file there, loading leaves the set empty.
    LoadConfig();
    EXPECT_TRUE(ConfigVars().IsEmpty());
    writeDefaults("<language>ita</language>");
    app.write(kUserFile, "<config><language>eng</config>");
    LoadConfig();
    // Nothing is taken from a file that does not parse, not even the "eng" that stands before the
    // wrong end tag.
    EXPECT_EQ(entriesOf(ConfigVars()), (Entries{{L"language", L"ita"}}));
}

TEST_F(SettingsFixture, EscapesNewlinesAndMarkupRoundTrip)
{
    // The file holds a backslash and the letter n here, not a line break; reading turns the two
    // into one.
    writeUser("<note>riga1\\nriga2</note><title>A &amp; B &lt;x&gt;</title>");
    LoadConfig();
    EXPECT_EQ(ConfigVars().GetText(L"note"), L"riga1\nriga2");
    EXPECT_EQ(ConfigVars().GetText(L"title"), L"A & B <x>");
    ASSERT_TRUE(SaveConfig());
    const std::string saved = app.read(app.path() / kUserFile);
    // Saving writes a real line break instead of the backslash form. The load below shows that
    // both forms read as the same text.
    EXPECT_NE(saved.find("<note>riga1\nriga2</note>"), std::string::npos) << saved;
    ConfigVars().RemoveAll();
    LoadConfig();
    EXPECT_EQ(ConfigVars().GetText(L"note"), L"riga1\nriga2");
    EXPECT_EQ(ConfigVars().GetText(L"title"), L"A & B <x>");
}

TEST_F(SettingsFixture, SaveFailsWhenUserFileCannotBeCreated)
{
    // A folder where the user file should be: the file cannot be created.
    std::filesystem::create_directories(app.path() / kUserFile);
    ConfigVars().Set(L"a", L"1");
    EXPECT_FALSE(SaveConfig());
}

// A user who has no settings of his own yet takes over those an earlier version kept in the
// program folder; they are saved to the user's folder, and the program folder is left as it was.
TEST_F(SettingsFixture, EarlierSettingsInTheProgramFolderAreTakenOverOnce)
{
    writeDefaults("<language>ita</language><gridSnap>0.5  m</gridSnap>");
    const auto earlier = app.write("Data/Custom/config.xml", configFile("<gridSnap>1.0  m</gridSnap><language>eng</language>"));
    const std::string earlierBytes = app.read(earlier);
    LoadConfig();
    EXPECT_EQ(ConfigVars().Get(L"gridSnap", L""), L"1.0  m");
    // The language in the earlier file counts as the user's choice and wins over the "ita" of the
    // defaults.
    EXPECT_EQ(ConfigVars().Get(L"language", L""), L"eng");
    // A third value, different from the default 0.5 and the earlier 1.0, so that the last load
    // shows which file it came from.
    ConfigVars().Set(L"gridSnap", L"0.25 m");
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(app.read(earlier), earlierBytes);
    EXPECT_EQ(savedUserFile().GetText(L"gridSnap"), L"0.25 m");
    EXPECT_EQ(savedUserFile().GetText(L"language"), L"eng") << "the language set there stays the user's";

    // From now on the user's file wins over the earlier one.
    ConfigVars().RemoveAll();
    LoadConfig();
    EXPECT_EQ(ConfigVars().Get(L"gridSnap", L""), L"0.25 m");
    EXPECT_TRUE(SettingsProblems().empty());
}

// Two users of one installation: each reads and writes his own file.
TEST_F(SettingsFixture, EachUserKeepsSettingsOfHisOwn)
{
    writeDefaults("<gridSnap>0.5  m</gridSnap>");
    LoadConfig();
    ConfigVars().Set(L"gridSnap", L"5.0  m");
    ASSERT_TRUE(SaveConfig());

    // From here on the configuration folder is the second user's, which has no settings file yet.
    testsupport::EnvironmentValue other("XDG_CONFIG_HOME", (app.path() / "other/.config").string());
    ConfigVars().RemoveAll();
    LoadConfig();
    // The delivered default, not the 5.0 the first user saved.
    EXPECT_EQ(ConfigVars().Get(L"gridSnap", L""), L"0.5  m");
    ConfigVars().Set(L"gridSnap", L"0.1  m");
    ASSERT_TRUE(SaveConfig());
    // Still reads the first user's file, whose path does not follow the variable; the second
    // user's save must have left it alone.
    EXPECT_EQ(savedUserFile().GetText(L"gridSnap"), L"5.0  m");
    Vars others;
    ASSERT_TRUE(Vars::ReadFile(Utf8ToWide((app.path() / "other/.config/tovra/config.xml").string()), others));
    EXPECT_EQ(others.GetText(L"gridSnap"), L"0.1  m");
}

struct UnreadableCase {
    const char* name;
    const char* file;      // which file is damaged: "user" or "defaults"
    std::string content;   // what it holds ("<folder>": a folder stands there)
    const char* cause;     // a part of the cause the problem names
};

class UnreadableSettings : public SettingsFixture, public testing::WithParamInterface<UnreadableCase>
{
};

// A settings file that is there but cannot be read is named with its cause, and the run goes on
// with what could be read: the defaults. The user's own file is never written over: saving moves
// it aside first.
TEST_P(UnreadableSettings, NamesTheFileAndGoesOnWithTheDefaults)
{
    const UnreadableCase& c = GetParam();
    const bool user = std::string(c.file) == "user";
    const std::string relative = user ? kUserFile : "Data/config.xml";
    // The file that is not damaged gets a gridSnap of its own, 1.0 in the user's or 0.5 in the
    // defaults, so that the value found later shows it was read.
    if (!user)
        writeUser("<gridSnap>1.0  m</gridSnap>");
    else
        writeDefaults("<gridSnap>0.5  m</gridSnap><language>ita</language>");
    if (c.content == "<folder>")
        std::filesystem::create_directories(app.path() / relative);
    else
        app.write(relative, c.content);
    LoadConfig();
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(SettingsProblems().size(), 1u);
    const SettingsProblem& problem = SettingsProblems().front();
    EXPECT_EQ(WideToUtf8(problem.path), (app.path() / relative).string());
    EXPECT_NE(WideToUtf8(problem.cause).find(c.cause), std::string::npos) << WideToUtf8(problem.cause);
    EXPECT_EQ(problem.userFile, user);
    const std::string said = WideToUtf8(DescribeSettingsProblem(problem));
    EXPECT_NE(said.find((app.path() / relative).string()), std::string::npos) << said;
    // What the other file holds is read all the same.
    EXPECT_EQ(ConfigVars().Get(L"gridSnap", L""), user ? L"0.5  m" : L"1.0  m");

    // The rest looks at the damaged file being moved aside on saving. That concerns the user's
    // file only, and a folder has no content to compare.
    if (!user || c.content == "<folder>")
        return;
    // Read before SaveConfig, which puts a new file at this path.
    const std::string damaged = app.read(app.path() / relative);
    // The name for the damaged file is known right after loading, before the save that moves it
    // there.
    EXPECT_EQ(WideToUtf8(problem.keptAs), (app.path() / relative).string() + ".broken");
    EXPECT_NE(said.find(".broken"), std::string::npos) << said;
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(app.read(app.path() / (relative + ".broken")), damaged);
    // The new user's file holds the value taken from the defaults, as every loaded key but the
    // language is saved.
    EXPECT_EQ(savedUserFile().GetText(L"gridSnap"), L"0.5  m");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableSettings,
    testing::Values(UnreadableCase{"BrokenUserFile", "user", "<config><gridSnap>2</config>", "line 1"},
                    UnreadableCase{"EmptyUserFile", "user", "", "empty"},
                    UnreadableCase{"FolderInPlaceOfTheUserFile", "user", "<folder>", "folder"},
                    UnreadableCase{"BrokenDefaultsFile", "defaults", "<config><language>ita</config>", "line 1"},
                    UnreadableCase{"TruncatedDefaultsFile", "defaults", "<config><language>", "XML"}),
    [](const auto& info) { return std::string(info.param.name); });

// A configuration folder that cannot be made is said with its path, and nothing is saved.
TEST_F(SettingsFixture, UnwritableConfigurationFolderIsSaid)
{
    // A plain file stands where XDG_CONFIG_HOME points, so no folder can be made below it.
    app.write("home/.config", "a file where the folder should be");
    const std::wstring why = UserSettingsFolderProblem();
    EXPECT_NE(WideToUtf8(why).find((app.path() / "home/.config").string()), std::string::npos) << WideToUtf8(why);
    ConfigVars().Set(L"a", L"1");
    EXPECT_FALSE(SaveConfig());
}

TEST_F(SettingsFixture, ReadFileFillsAnySet)
{
    Vars vars;
    // AppFolder() ends with its separator, so a file name is appended directly.
    EXPECT_FALSE(Vars::ReadFile(AppFolder() + L"missing.xml", vars));
    const auto path = app.write("dialog.xml", configFile("<w>10</w>", "dlg"));
    EXPECT_TRUE(Vars::ReadFile(path.wstring(), vars));
    EXPECT_EQ(entriesOf(vars), (Entries{{L"w", L"10"}}));
}

// One call of GetVarInt for the key "w": the entries set before it, and the exact entries expected
// after it.
struct IntCase {
    const char* name;
    Entries before;
    int defaultValue;
    int expected;
    Entries after;
};

class SettingsInt : public testing::TestWithParam<IntCase>
{
};

TEST_P(SettingsInt, LeadingIntegerAndStoredDefault)
{
    Vars vars;
    for (const auto& [n, v] : GetParam().before)
        vars.Set(n, v);
    // The default serves only a missing key and is then stored as text: -7 leaves the entry "-7".
    // A value that is there but holds no number gives 0, so "abc" with default 5 is 0, and its
    // text stays. The entry "W" is found for "w" because case is ignored.
    EXPECT_EQ(GetVarInt(vars, L"w", GetParam().defaultValue), GetParam().expected);
    EXPECT_EQ(entriesOf(vars), GetParam().after);
}

const std::vector<IntCase> kIntCases = {
    {"MissingKeyStoresDefault", {}, -7, -7, {{L"w", L"-7"}}},
    {"LeadingInteger", {{L"W", L"12px"}}, 0, 12, {{L"W", L"12px"}}},
    {"NoNumberIsZero", {{L"w", L"abc"}}, 5, 0, {{L"w", L"abc"}}},
    {"DecimalIsTruncated", {{L"w", L"3.9"}}, 5, 3, {{L"w", L"3.9"}}},
};

INSTANTIATE_TEST_SUITE_P(Values, SettingsInt, testing::ValuesIn(kIntCases),
                         [](const testing::TestParamInfo<IntCase>& info) { return info.param.name; });

// Each case runs through both readers. The expected values and the text stored afterwards are
// written for Vec4; the test derives those for Vec3.
struct VectorCase {
    const char* name;
    std::wstring stored; // "-" when the key is missing
    bool withDefault;
    bool store;
    Vec4 expected;
    std::wstring storedAfter;
};

class SettingsVector : public testing::TestWithParam<VectorCase>
{
};

TEST_P(SettingsVector, Vec3AndVec4Readers)
{
    const VectorCase& c = GetParam();
    for (int four = 0; four < 2; ++four) {
        // Both rounds use the same key, so what the first one stored must be gone before the
        // second.
        ConfigVars().RemoveAll();
        if (c.stored != L"-")
            ConfigVars().Set(L"v", c.stored);
        const Vec4 def4(0.25, 0.5, 0.1, 1);
        const Vec3 def3(0.25, 0.5, 0.1);
        if (four) {
            const Vec4 v = GetConfigVec4(L"v", c.withDefault ? &def4 : nullptr, c.store);
            EXPECT_EQ(v, c.expected);
        } else {
            const Vec3 v = GetConfigVec3(L"v", c.withDefault ? &def3 : nullptr, c.store);
            EXPECT_EQ(v, Vec3(c.expected.x, c.expected.y, c.expected.z));
        }
        // Only a stored default differs between the readers, as Vec3 writes three numbers. Text
        // that was there before stays the same for both, even with four numbers or a list in it.
        std::wstring expectedText = c.storedAfter;
        if (!four && expectedText == L"0.25 0.5 0.1 1")
            expectedText = L"0.25 0.5 0.1";
        // Exactly one entry is expected in every case: reading a missing key creates it, with
        // empty text if there is no default or it is not to be stored.
        EXPECT_EQ(entriesOf(ConfigVars()), (Entries{{L"v", expectedText}})) << (four ? "Vec4" : "Vec3");
    }
}

// Numbers missing from a text count as 0 and are not taken from the default: "1 2" gives 1, 2, 0,
// 0. An empty text, however, is treated like a missing key and gives the default.
const std::vector<VectorCase> kVectorCases = {
    {"TwoNumbersFillThirdWithZero", L"1 2", true, true, Vec4(1, 2, 0, 0), L"1 2"},
    {"NoNumbersGiveZeros", L"abc", true, true, Vec4(0, 0, 0, 0), L"abc"},
    {"FirstPointOfList", L"(1 2 3 4;5 6 7 8)", false, false, Vec4(1, 2, 3, 4), L"(1 2 3 4;5 6 7 8)"},
    {"MissingWithoutDefaultStoresEmpty", L"-", false, false, Vec4(0, 0, 0, 0), L""},
    {"MissingWithDefaultNotStored", L"-", true, false, Vec4(0.25, 0.5, 0.1, 1), L""},
    {"MissingWithDefaultStoredAsPercentG", L"-", true, true, Vec4(0.25, 0.5, 0.1, 1), L"0.25 0.5 0.1 1"},
    {"EmptyWithDefaultStored", L"", true, true, Vec4(0.25, 0.5, 0.1, 1), L"0.25 0.5 0.1 1"},
};

INSTANTIATE_TEST_SUITE_P(Values, SettingsVector, testing::ValuesIn(kVectorCases),
                         [](const testing::TestParamInfo<VectorCase>& info) { return info.param.name; });

// The packed value has red in the lowest byte, then green times 256 and blue times 65536.
struct ColourCase {
    const char* name;
    std::wstring stored;
    uint32_t packed;
};

class SettingsColour : public testing::TestWithParam<ColourCase>
{
};

TEST_P(SettingsColour, PackedRgb)
{
    // This class does not use the fixture that empties the set, so the test does it itself.
    ConfigVars().RemoveAll();
    ConfigVars().Set(L"c", GetParam().stored);
    EXPECT_EQ(GetConfigColor(L"c"), GetParam().packed);
}

const std::vector<ColourCase> kColourCases = {
    {"HalfGreenTruncates", L"1 0.5 0 1", 255u + 127u * 256u},
    {"BlueOnly", L"0 0 1", 255u * 65536u},
    {"AlphaIgnored", L"0 0 0 0.3", 0u},
    {"ComponentAboveOneIsClamped", L"1.2 0 0 1", 255u},
    {"NegativeComponentIsClamped", L"-0.1 1 0", 255u * 256u},
};

INSTANTIATE_TEST_SUITE_P(Values, SettingsColour, testing::ValuesIn(kColourCases),
                         [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST_F(SettingsFixture, ColourDefaultIsStoredAndPacked)
{
    const Vec4 grey(0.5, 0.5, 0.5, 1);
    // The default goes through the same packing, 127 for each component. The text stored for it
    // keeps all four numbers, though the fourth has no part in the colour.
    EXPECT_EQ(GetConfigColor(L"coloreSfondo", &grey, true), 127u + 127u * 256u + 127u * 65536u);
    EXPECT_EQ(ConfigVars().GetText(L"coloreSfondo"), L"0.5 0.5 0.5 1");
}

TEST(SettingsDefaultsFile, ShippedDefaultsHoldTheExpectedKeys)
{
    Vars vars;
    XmlTree tree;
    ASSERT_TRUE(tree.Load(Utf8ToWide(TOVRA_SOURCE_DIR "/Data/config.xml")));
    EXPECT_EQ(XmlNode::GetName(tree.root), L"config");
    vars.ReadXml(tree.root);
    // The checks below use vars alone, which was filled before the tree is freed.
    tree.Free();
    EXPECT_EQ(vars.GetText(L"language"), L"ita");
    // Only a positive number at the start is required here, so the distance itself may be changed
    // in the file without touching the test.
    EXPECT_GT(ReadLeadingDouble(vars.GetText(L"snapQuotaRaggio")), 0.0);
    EXPECT_EQ(vars.GetText(L"checkUpdate"), L"");
    EXPECT_EQ(vars.GetText(L"disableCheck2Instance"), L"");
    EXPECT_EQ(vars.GetText(L"colorLineStd"), L"0 0 0.8");
    EXPECT_EQ(vars.GetText(L"colorLineAcc"), L"0.5 1 1");
    EXPECT_EQ(vars.GetText(L"trimetricView"), L"27 45 0");
    EXPECT_EQ(vars.GetText(L"menuButtonWidth"), L"165");
    EXPECT_EQ(vars.GetText(L"menuButtonWidth2D"), L"300");
    for (const wchar_t* key : {L"coloreElementoSelezionato", L"coloreAccessorioSelezionato"}) {
        std::vector<Vec4> colours;
        EXPECT_TRUE(ParseVec4List(vars.GetText(key), colours));
        // An ASSERT, as colours[0] is read next. The text must hold a single point, with all four
        // numbers from 0 to 1.
        ASSERT_EQ(colours.size(), 1u) << key;
        for (double c : {colours[0].x, colours[0].y, colours[0].z, colours[0].w}) {
            EXPECT_GE(c, 0.0) << key;
            EXPECT_LE(c, 1.0) << key;
        }
    }
}

} // namespace
