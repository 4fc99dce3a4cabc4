// A user's persons register (Anagrafica.xml in the user's configuration folder) holds three persons,
// one firm's name with an "&" not written "&amp;": the file is no XML any more. The program says so
// at its start, in its language, naming the file and where it breaks; the user adds a person in
// the register window and quits. The damaged file is kept beside the new register with its three
// persons, never written over (before, it was reported on standard error only and rewritten empty
// at the exit). A user who adds nothing finds the file as it was.

#include "core/LanguageText.h"
#include "core/UserFolders.h"
#include "core/texts/NotWellFormedXML.h"
#include "core/texts/PersonsRegisterCannotBe.h"
#include "core/texts/WhenRegisterIsChanged.h"
#include "document/project/Persons.h"
#include "gui/scenarios/ScenarioSteps.h"
#include "gui/scenarios/ShippedProgram.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/model/CommandRecords.h"
#include "ui/registers/PersonsRegisterDialog.h"

#include <wx/button.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

const char kDamagedRegister[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<anagrafica>\n"
                                "  <people>\n"
                                "    <person type=\"1\" ragioneSociale=\"Studio Tecnico Rossi\"/>\n"
                                "    <person type=\"2\" ragioneSociale=\"Bianchi & Figli srl\"/>\n"
                                "    <person type=\"3\" ragioneSociale=\"Verdi Impianti\"/>\n"
                                "  </people>\n"
                                "</anagrafica>\n";

} // namespace

class DamagedRegister : public ShippedProgram
{
  protected:
    void SetUp() override
    {
        ShippedProgram::SetUp();
        m_register = fs::path(UserConfigFolder()) / "Anagrafica.xml";
        fs::create_directories(m_register.parent_path());
        for (const fs::path& old : {m_register, fs::path(m_register.string() + ".broken")})
            fs::remove(old);
        std::ofstream(m_register, std::ios::binary) << kDamagedRegister;
    }
    // The program's exit (ExitInstance) runs in the fixture's TearDown: what it left is looked at
    // after it.
    void TearDown() override
    {
        ShippedProgram::TearDown();
        if (m_check)
            m_check();
        std::error_code ec;
        fs::remove(m_register, ec);
        fs::remove(m_register.string() + ".broken", ec);
    }

    // The start: the message about the register (checked), then the start dialog closed.
    SeenDialog StartSeeingTheMessage()
    {
        const SeenDialog said = WhenMessageBoxShows(wxString(m_register.wstring()), wxID_OK,
                                                    [](const wxRect&) { Step("the start says the register is damaged"); });
        WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
        StartProgram();
        return said;
    }

    static std::string read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path m_register;
    std::function<void()> m_check;
};

TEST_F(DamagedRegister, IsNamedAtTheStartAndKeptAsideWhenAPersonIsAdded)
{
    const SeenDialog said = StartSeeingTheMessage();
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(said->shown) << "the start said nothing about the damaged register";
    // In the program's language: the file, where it breaks (libxml2's line of the "&"), and the
    // name it will be kept under.
    const std::wstring cannotRead = FormatLanguageString(txt::PersonsRegisterCannotBe, {m_register.wstring(), L"@"});
    EXPECT_TRUE(said->message.StartsWith(cannotRead.substr(0, cannotRead.find(L"@")))) << said->message;
    EXPECT_NE(said->message.find(FormatLanguageString(txt::NotWellFormedXML, {L"5"})), wxString::npos)
        << said->message;
    EXPECT_NE(said->message.find(FormatLanguageString(txt::WhenRegisterIsChanged, {m_register.wstring() + L".broken"})),
              wxString::npos)
        << said->message;

    // The register window: a new person, named, kept with OK.
    const SeenDialog window = WhenDialogShows<registersui::PersonsRegisterDialog>([](registersui::PersonsRegisterDialog& d) {
        Step("the persons register, empty");
        ASSERT_TRUE(Click(FindById(&d, 1077)));
        ASSERT_TRUE(Pump([&] { return d.Current() >= 0; }, 3000));
        ASSERT_TRUE(TypeInFormCell(d.Form(), L"ragsocAnag", "Nuovo Cliente srl"));
        PumpFor(200);
        Step("a new person");
        Click(FindById(&d, wxID_OK));
    });
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::PersonsDialog)));
    ASSERT_TRUE(Pump([&] { return window->ended; }, 10000));
    ASSERT_EQ(ThePersonsRegister().size(), 1u);

    // Quit: File > Exit.
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::AppExit)));
    Pump([&] { return Frame() == nullptr; }, 5000);
    m_check = [this] {
        // The damaged file, byte for byte, beside the register the exit wrote.
        EXPECT_EQ(read(m_register.string() + ".broken"), kDamagedRegister);
        PersonsRegister saved;
        ASSERT_TRUE(LoadPersonsRegisterFile(saved, m_register.wstring()));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].ragioneSociale, L"Nuovo Cliente srl");
    };
}

TEST_F(DamagedRegister, IsLeftAsItIsWhenNothingIsAdded)
{
    const SeenDialog said = StartSeeingTheMessage();
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(said->shown) << "the start said nothing about the damaged register";
    ASSERT_TRUE(PickMenuCommand(Frame(), MainFrame::WxId(cmd::AppExit)));
    Pump([&] { return Frame() == nullptr; }, 5000);
    m_check = [this] {
        EXPECT_EQ(read(m_register), kDamagedRegister);
        EXPECT_FALSE(fs::exists(m_register.string() + ".broken"));
    };
}
