// A user starts the window program while their first one still runs (in another process): the
// second start says so in a window of its own, and ends when the user has read it, without a main
// window; the first one is left as it was. The lock that tells is the user's own: a file in the
// user's runtime folder.

#include "core/Globals.h"
#include "gui/scenarios/ShippedProgram.h"
#include "platform/Platform.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/statbmp.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace guitest;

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
    const SeenDialog refusal =
        WhenMessageBoxShows("An instance is already running !", wxID_OK, [&icon](const wxRect&) {
            Step("the second start refused");
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* box = dynamic_cast<wxDialog*>(top); box && box->IsModal())
                    icon = icon || FindFirst<wxStaticBitmap>(box) != nullptr;
        });
    EXPECT_EQ(StartRefused(), 1);
    EXPECT_TRUE(refusal->shown);
    EXPECT_EQ(refusal->title, "ERROR");
    EXPECT_EQ(refusal->message, "An instance is already running !");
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
