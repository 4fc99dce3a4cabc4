// The persons register: file round trip, what loading skips, and the register operations.

#include "document/project/Persons.h"
#include "core/LanguageText.h"
#include "core/Strings.h"
#include "core/Xml.h"
#include "document/project/DocumentFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

PersonData person(int type, const std::wstring& name)
{
    PersonData p;
    p.type = type;
    p.ragioneSociale = name;
    p.reference = L"ref of " + name;
    p.residence.town = L"Town";
    p.contact.mail = name + L"@example.org";
    return p;
}

const char kRegisterWithSurprises[] =
    "<?xml version=\"1.0\"?>\n"
    "<anagrafica>\n"
    "  <!-- a note a user put here -->\n"
    "  <people>\n"
    "    <person type=\"1\" ragioneSociale=\"Alpha\"/>\n"
    "    <!-- comment between persons -->\n"
    "    <person type=\"0\" ragioneSociale=\"TypeZero\"/>\n"
    "    <person type=\"2\"/>\n"
    "    <unknown/>\n"
    "    <person type=\"2\" ragioneSociale=\"Beta\"><residence town=\"Borgo\"/></person>\n"
    "  </people>\n"
    "  <other/>\n"
    "  <people><person type=\"1\" ragioneSociale=\"Gamma\"/></people>\n"
    "</anagrafica>\n";

} // namespace

TEST(PersonsTest, RegisterSurvivesSaveAndLoadInTheUsersFolder)
{
    testsupport::TempAppFolder folder;
    const testsupport::EnvironmentValue config("XDG_CONFIG_HOME", (folder.path() / "home/.config").string());
    PersonsRegister reg{person(1, L"Alpha & Co"), person(2, L"Beta"), person(1, L"Gamma <srl>")};
    ASSERT_TRUE(SavePersonsRegister(reg));
    EXPECT_EQ(PersonsRegisterPath(), (folder.path() / "home/.config/tovra/Anagrafica.xml").wstring());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "home/.config/tovra/Anagrafica.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Data")) << "nothing in the program folder";
    PersonsRegister back;
    ASSERT_TRUE(LoadPersonsRegister(back));
    EXPECT_EQ(back, reg);
}

// A user without a register of his own starts from the one an earlier version kept in the program
// folder; once he has his own, that one is read.
TEST(PersonsTest, EarlierRegisterOfTheProgramFolderIsTakenOver)
{
    testsupport::TempAppFolder folder;
    const testsupport::EnvironmentValue config("XDG_CONFIG_HOME", (folder.path() / "home/.config").string());
    std::filesystem::create_directories(folder.path() / "Data");
    ASSERT_TRUE(SavePersonsRegisterFile({person(1, L"Earlier")}, folder.folder() + L"Data/Anagrafica.xml"));
    PersonsRegister reg;
    ASSERT_TRUE(LoadPersonsRegister(reg));
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].ragioneSociale, L"Earlier");
    reg.push_back(person(2, L"Mine"));
    ASSERT_TRUE(SavePersonsRegister(reg));
    PersonsRegister back;
    ASSERT_TRUE(LoadPersonsRegister(back));
    EXPECT_EQ(back, reg);
    PersonsRegister earlier;
    ASSERT_TRUE(LoadPersonsRegisterFile(earlier, folder.folder() + L"Data/Anagrafica.xml"));
    EXPECT_EQ(earlier.size(), 1u) << "the program folder's file is left as it was";
}

TEST(PersonsTest, CommentsAndUnknownElementsDoNotDropLaterPersons)
{
    testsupport::TempAppFolder folder;
    const auto path = folder.write("Data/Anagrafica.xml", kRegisterWithSurprises);
    PersonsRegister reg;
    ASSERT_TRUE(LoadPersonsRegisterFile(reg, path.wstring()));
    ASSERT_EQ(reg.size(), 3u);
    EXPECT_EQ(reg[0].ragioneSociale, L"Alpha");
    EXPECT_EQ(reg[1].ragioneSociale, L"Beta");
    EXPECT_EQ(reg[1].residence.town, L"Borgo");
    EXPECT_EQ(reg[2].ragioneSociale, L"Gamma");
}

TEST(PersonsTest, WrongRootOrBrokenFileLeavesRegisterUnchanged)
{
    testsupport::TempAppFolder folder;
    PersonsRegister reg{person(1, L"Kept")};
    const auto wrongRoot = folder.write("wrong.xml", "<people><person type=\"1\" ragioneSociale=\"X\"/></people>");
    EXPECT_FALSE(LoadPersonsRegisterFile(reg, wrongRoot.wstring()));
    const auto truncated = folder.write("truncated.xml", "<anagrafica><people><person type=\"1\" ragioneSo");
    EXPECT_FALSE(LoadPersonsRegisterFile(reg, truncated.wstring()));
    EXPECT_FALSE(LoadPersonsRegisterFile(reg, folder.folder() + L"missing.xml"));
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].ragioneSociale, L"Kept");
}

TEST(PersonsTest, FailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    testsupport::TempAppFolder folder;
    const testsupport::EnvironmentValue config("XDG_CONFIG_HOME", (folder.path() / "home/.config").string());
    PersonsRegister reg{person(1, L"First")};
    ASSERT_TRUE(SavePersonsRegister(reg));
    const std::filesystem::path file = PersonsRegisterPath();
    const std::string before = folder.read(file);
    ASSERT_FALSE(before.empty());

    XmlTree nothing; // no document: the dump fails before the file is touched
    EXPECT_FALSE(SaveXmlReplacing(nothing, PersonsRegisterPath()));
    EXPECT_EQ(folder.read(file), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(PersonsTest, RegisterOperations)
{
    PersonsRegister& reg = ThePersonsRegister();
    const PersonsRegister saved = reg;
    reg = {person(1, L"A"), person(2, L"B"), person(1, L"C")};

    std::wstring names;
    GetPersonNames(reg, names, 1);
    EXPECT_EQ(names, L" \nA\nC\n");
    GetPersonNames(reg, names, 7);
    EXPECT_EQ(names, L" \n");

    PersonData out;
    out.reference = L"untouched";
    out.type = 9;
    FindPerson(L"nobody", out);
    EXPECT_EQ(out.ragioneSociale, L"nobody");
    EXPECT_EQ(out.reference, L"untouched");
    EXPECT_EQ(out.type, 9);
    FindPerson(L"B", out);
    EXPECT_EQ(out, reg[1]);

    RemovePerson(person(0, L"B"));
    ASSERT_EQ(reg.size(), 2u);
    EXPECT_EQ(FindPersonByName(reg, L"B"), nullptr);

    PersonData* added = AddEmptyPerson(reg);
    EXPECT_EQ(added->type, 1);
    EXPECT_TRUE(added->ragioneSociale.empty());

    PersonData p = person(3, L"D");
    p.Clear();
    EXPECT_EQ(p.type, 1);
    EXPECT_TRUE(p.ragioneSociale.empty());
    EXPECT_TRUE(p.contact.mail.empty());
    EXPECT_EQ(p.residence.town, L"Town");
    reg = saved;
}

namespace
{

// Three persons, one firm's name with an "&" not written "&amp;": the file is no XML any more.
const char kDamagedRegister[] =
    "<?xml version=\"1.0\"?>\n"
    "<anagrafica>\n"
    "  <people>\n"
    "    <person type=\"1\" ragioneSociale=\"Studio Rossi\"/>\n"
    "    <person type=\"2\" ragioneSociale=\"Bianchi & Figli srl\"/>\n"
    "    <person type=\"3\" ragioneSociale=\"Verdi Impianti\"/>\n"
    "  </people>\n"
    "</anagrafica>\n";

class DamagedRegister : public ::testing::Test
{
  protected:
    DamagedRegister() : config("XDG_CONFIG_HOME", (folder.path() / "home/.config").string())
    {
        file = folder.write("home/.config/tovra/Anagrafica.xml", kDamagedRegister);
        // The cause in the program's language: the workbook's English row.
        LanguageStrings().assign(31400, std::wstring());
        LanguageStrings()[31302] = L"not well-formed XML at line %s";
    }
    ~DamagedRegister() override
    {
        // The register that could not be read stays the process's problem (its saves keep the
        // file aside) until a load reads again: a load of a user without a register leaves the
        // tests after this one none.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        PersonsRegister none;
        LoadPersonsRegister(none);
        LanguageStrings() = m_texts;
    }
    std::vector<std::string> keptFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
            if (e.path().filename() != "Anagrafica.xml")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::vector<std::wstring> m_texts = LanguageStrings();
    testsupport::TempAppFolder folder;
    testsupport::EnvironmentValue config;
    std::filesystem::path file;
};

} // namespace

// The load says which file and where it breaks; the exit of a session that added nothing writes
// nothing: the three persons stay in the file for its owner to mend it.
TEST_F(DamagedRegister, IsNamedWithItsFaultAndLeftAsItIsWhenNothingChanged)
{
    PersonsRegister reg;
    EXPECT_FALSE(LoadPersonsRegister(reg));
    EXPECT_TRUE(reg.empty());
    const PersonsRegisterProblem* problem = PersonsRegisterLoadProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->path, file.wstring());
    EXPECT_EQ(problem->cause, L"not well-formed XML at line 5");
    EXPECT_EQ(problem->keptAs, file.wstring() + L".broken");

    EXPECT_TRUE(SavePersonsRegister(reg));
    EXPECT_EQ(folder.read(file), kDamagedRegister);
    EXPECT_TRUE(keptFiles().empty());
}

// A person added in that session is saved, and the unreadable file is kept beside it under a name
// no earlier kept file has.
TEST_F(DamagedRegister, IsKeptAsideWhenAChangedRegisterIsSaved)
{
    folder.write("home/.config/tovra/Anagrafica.xml.broken", "an earlier kept file");
    PersonsRegister reg;
    EXPECT_FALSE(LoadPersonsRegister(reg));
    ASSERT_NE(PersonsRegisterLoadProblem(), nullptr);
    EXPECT_EQ(PersonsRegisterLoadProblem()->keptAs, file.wstring() + L".broken-2");
    reg.push_back(person(1, L"Nuovo Cliente"));

    ASSERT_TRUE(SavePersonsRegister(reg));
    EXPECT_EQ(keptFiles(), (std::vector<std::string>{"Anagrafica.xml.broken", "Anagrafica.xml.broken-2"}));
    EXPECT_EQ(folder.read(file.string() + ".broken-2"), kDamagedRegister);
    EXPECT_EQ(folder.read(file.string() + ".broken"), "an earlier kept file");
    PersonsRegister back;
    ASSERT_TRUE(LoadPersonsRegister(back));
    EXPECT_EQ(back, reg);
    EXPECT_EQ(PersonsRegisterLoadProblem(), nullptr);
}

// A register that reads has no problem, and neither has a user without one.
TEST_F(DamagedRegister, AReadableOrMissingRegisterHasNoProblem)
{
    std::filesystem::remove(file);
    PersonsRegister reg;
    EXPECT_TRUE(LoadPersonsRegister(reg));
    EXPECT_EQ(PersonsRegisterLoadProblem(), nullptr);
    ASSERT_TRUE(SavePersonsRegister({person(1, L"A")}));
    EXPECT_TRUE(LoadPersonsRegister(reg));
    EXPECT_EQ(PersonsRegisterLoadProblem(), nullptr);
    EXPECT_EQ(reg.size(), 1u);
}
