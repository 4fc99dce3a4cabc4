// A user starts the window program while their first one still runs (in another process): the
// second start says so in a window of its own, in the program's language, and ends when the user
// has read it, without a main window; the first one is left as it was. The lock that tells is the
// user's own: a file in the user's runtime folder. A second start with documents (the file
// manager's "open with" on a project) hands them to the running program, which opens them; only
// when that cannot be done does the second start say so.

#include "core/Globals.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"
#include "TestSupport.h"
#include "document/project/TovraDoc.h"
#include "ui/frame/Dialogs.h"
#include "ui/frame/MainFrame.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/statbmp.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace guitest;
namespace fs = std::filesystem;

namespace
{

// The first window program of the user, as far as the second start can see it: a process that
// holds the lock of the program folder until it is ended.
class FirstWindowProgram
{
  public:
    explicit FirstWindowProgram(const std::string& lock)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls between the fork and the end: the test process has threads.
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char answer = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        char answer = 'n';
        (void)!::read(ready[0], &answer, 1);
        m_holds = answer == 'y';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~FirstWindowProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool holdsTheLock() const { return m_holds; }

  private:
    pid_t m_pid = -1;
    bool m_holds = false;
};

} // namespace

TEST_F(ShippedProgram, ASecondStartOfTheSameUserSaysSoInAWindowAndEnds)
{
    const std::string lock = InstanceLockPath(Folder().wstring() + L"/");
    ASSERT_FALSE(lock.empty()) << "no runtime folder of the user";
    const FirstWindowProgram first(lock);
    ASSERT_TRUE(first.holdsTheLock());

    bool icon = false;
    // As Data/config.xml ships it, the program speaks Italian.
    const SeenDialog refusal =
        WhenMessageBoxShows("Tovra 3D è già aperto per questo utente", wxID_OK, [&icon](const wxRect&) {
            Step("the second start refused");
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* box = dynamic_cast<wxDialog*>(top); box && box->IsModal())
                    icon = icon || FindFirst<wxStaticBitmap>(box) != nullptr;
        });
    EXPECT_EQ(StartRefused(), 1);
    EXPECT_TRUE(refusal->shown);
    EXPECT_EQ(refusal->title, "Errore");
    EXPECT_EQ(refusal->message.utf8_string(), "Tovra 3D è già aperto per questo utente: si continua nella sua finestra.");
    // No window of the program is there to stand on: the box stands in the middle of the screen,
    // where the user looks, with its exclamation icon.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect& box = refusal->onScreen;
    EXPECT_NEAR(box.x + box.width / 2, screen.x + screen.width / 2, screen.width / 20) << "the box stands at " << box.x;
    EXPECT_NEAR(box.y + box.height / 2, screen.y + screen.height / 2, screen.height / 20) << "the box stands at " << box.y;
    EXPECT_TRUE(icon) << "the box shows no icon";
    // The first program's lock file is still there: the refused start removed nothing of it.
    EXPECT_TRUE(std::filesystem::exists(lock));
}

// The first program holds the lock but takes no documents (an earlier version, or one whose
// channel could not be made): the second start with a project says, in the program's language,
// that the project could not be handed over and how to open it.
TEST_F(ShippedProgram, ASecondStartWithAProjectThatCannotBeHandedOverSaysHowToOpenIt)
{
    const std::string lock = InstanceLockPath(Folder().wstring() + L"/");
    ASSERT_FALSE(lock.empty()) << "no runtime folder of the user";
    const FirstWindowProgram first(lock);
    ASSERT_TRUE(first.holdsTheLock());
    const SeenDialog refusal = WhenMessageBoxShows("non ha potuto ricevere i progetti da aprire", wxID_OK,
                                                   [](const wxRect&) { Step("the project could not be handed over"); });
    EXPECT_EQ(StartRefused({L"--open", Project("FlueSystemFull.tovra").wstring()}), 1);
    EXPECT_TRUE(refusal->shown);
    EXPECT_EQ(refusal->title, "Errore");
    EXPECT_EQ(refusal->message.Find("/"), wxNOT_FOUND) << "a path in the box: " << refusal->message;
}

// The program runs; the user opens a project from the file manager, which starts the program again
// with the project: the second start hands it to the running program and ends without a word, and
// the project opens in the running program's window.
TEST_F(ShippedProgram, ASecondStartWithAProjectHandsItToTheRunningProgram)
{
    WhenDialogShows<WelcomeDialog>([](WelcomeDialog& dialog) { Click(FindById(&dialog, wxID_OK)); });
    StartProgram();
    MainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Documents().Documents().empty());
    Step("the program runs without a document");

    // The second start, as the desktop's entry starts it ("Tovra3D --open %F"), without a display
    // of its own to show anything on.
    testsupport::CopyProgram(TOVRA3D_WINDOWS_EXE, Folder());
    const std::string program = (Folder() / fs::path(TOVRA3D_WINDOWS_EXE).filename()).string();
    const std::string errors = (Folder() / "second-start.txt").string();
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' --open '" +
                            Project("FlueSystemFull.tovra").string() + "' > /dev/null 2> '" + errors + "'";
    int status = -1;
    std::thread second([&] { status = std::system(cmd.c_str()); });
    ASSERT_TRUE(Pump([&] { return frame->Documents().Documents().size() == 1; }, 20000))
        << "the project did not open in the running program";
    second.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::TempAppFolder::read(errors);
    EXPECT_EQ(testsupport::TempAppFolder::read(errors), "");
    EXPECT_EQ(frame->Documents().Documents().front()->filePath, Project("FlueSystemFull.tovra").wstring());
    PumpFor(500);
    Step("the project handed over, open");
}
