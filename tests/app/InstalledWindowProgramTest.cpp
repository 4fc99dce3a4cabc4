// The window program of a read-only installation, started by a user who is not the one who
// installed it and whose home folder is empty, as the desktop's menu entry starts it
// ("Tovra3D --open <project>"): it opens the project, ends when its window is closed without a box
// of any kind, keeps its settings and window layout in the user's ~/.config/tovra, and the next
// start comes back with that layout. The program runs on a virtual display of the test's own; the
// test talks to its windows as a window manager would (it asks the main window to close the way a
// title bar's close button does, and moves it as a user drags it).

#ifdef TOVRA3D_WINDOWS_EXE

#include "TestSupport.h"
#include "app/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The file's own names, apart from the other tests compiled with it in one unit.
namespace installed_window_program_test {

namespace fs = std::filesystem;
using testsupport::TempAppFolder;

namespace
{

bool waitFor(const std::function<bool()>& condition, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

struct TopWindow {
    Window id = 0;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

// The display as a window manager sees it: the named, mapped top-level windows, and the requests a
// window manager makes of them.
class DisplayWatch
{
  public:
    explicit DisplayWatch(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {}
    ~DisplayWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    std::vector<TopWindow> windows() const
    {
        std::vector<TopWindow> out;
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            return out;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                continue;
            char* name = nullptr;
            if (!XFetchName(m_display, children[i], &name) || !name)
                continue;
            out.push_back({children[i], name, a.x, a.y, a.width, a.height});
            XFree(name);
        }
        if (children)
            XFree(children);
        return out;
    }
    void askToClose(Window window) const
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &e);
        XFlush(m_display);
    }
    // What a window manager does when the user takes a maximised window back to a size of its
    // own: it clears the window's state (the program maximises its first window; without a
    // window manager the toolkit then holds it maximised until told otherwise).
    void unmaximize(Window window) const
    {
        const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
        XChangeProperty(m_display, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        XFlush(m_display);
    }
    void moveResize(Window window, int x, int y, int width, int height) const
    {
        XMoveResizeWindow(m_display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(m_display);
    }
    // A picture of a part of the screen, kept when TOVRA_KEEP_SHOTS names a folder.
    void keepShot(const TopWindow& w, const std::string& name) const
    {
        const char* folder = std::getenv("TOVRA_KEEP_SHOTS");
        if (!folder || !*folder || w.width <= 0 || w.height <= 0)
            return;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), w.x, w.y, static_cast<unsigned>(w.width),
                                  static_cast<unsigned>(w.height), AllPlanes, ZPixmap);
        if (!image)
            return;
        const fs::path dir = fs::path(folder) / "InstalledWindowProgram";
        fs::create_directories(dir);
        FILE* out = std::fopen((dir / (name + ".png")).c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (out && png && info && !setjmp(png_jmpbuf(png))) {
            png_init_io(png, out);
            png_set_IHDR(png, info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            std::vector<png_byte> row(static_cast<size_t>(w.width) * 3);
            for (int j = 0; j < w.height; ++j) {
                for (int i = 0; i < w.width; ++i) {
                    const unsigned long p = XGetPixel(image, i, j);
                    row[i * 3] = static_cast<png_byte>((p >> 16) & 0xFF);
                    row[i * 3 + 1] = static_cast<png_byte>((p >> 8) & 0xFF);
                    row[i * 3 + 2] = static_cast<png_byte>(p & 0xFF);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
        }
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
        if (out)
            std::fclose(out);
        XDestroyImage(image);
    }

  private:
    Display* m_display;
};

class InstalledWindowProgram : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || !fs::exists("/usr/bin/setpriv"))
                GTEST_SKIP() << "the tests run as root without a user \"nobody\" and setpriv to run the program as";
            asUser = "/usr/bin/setpriv --reuid=" + std::to_string(nobody->pw_uid) + " --regid=" +
                     std::to_string(nobody->pw_gid) + " --clear-groups ";
            owner = std::to_string(nobody->pw_uid) + ":" + std::to_string(nobody->pw_gid);
        }
        if (display.name().empty())
            GTEST_SKIP() << "no virtual display (Xvfb, Debian package xvfb) to start the windows on";
        ::chmod(root.path().c_str(), 0755);
        prefix = root.path() / "opt";
        home = root.path() / "home";
        work = root.path() / "work";
        ASSERT_EQ(testsupport::RunShell(testsupport::ShellQuoted(TOVRA_CMAKE_COMMAND) + " --install " +
                                        testsupport::ShellQuoted(TOVRA_BINARY_DIR) + " --prefix " +
                                        testsupport::ShellQuoted(prefix.string()) + " > " +
                                        testsupport::ShellQuoted((root.path() / "install.txt").string()) + " 2>&1"),
                  0)
            << TempAppFolder::read(root.path() / "install.txt");
        ASSERT_EQ(testsupport::RunShell("chmod -R a-w " + testsupport::ShellQuoted(prefix.string())), 0);
        fs::create_directories(home);
        fs::create_directories(work);
        fs::copy_file(fs::path(TOVRA_SOURCE_DIR) / "Projects/FlueSystemFull.tovra", work / "FlueSystemFull.tovra");
        if (!owner.empty()) {
            ASSERT_EQ(testsupport::RunShell("chown -R " + owner + " " + testsupport::ShellQuoted(home.string()) + " " +
                                            testsupport::ShellQuoted(work.string())),
                      0);
        }
    }
    void TearDown() override
    {
        if (program > 0) {
            ::kill(-program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        if (fs::exists(prefix))
            testsupport::RunShell("chmod -R u+w " + testsupport::ShellQuoted(prefix.string()));
    }

    // Starts the installed program as the menu entry does (its link in bin/, "--open" and the
    // project, from the project's folder), as the user, with only the usual environment.
    void start()
    {
        const std::string command =
            "cd " + testsupport::ShellQuoted(work.string()) +
            " && exec env -i PATH=/usr/bin:/bin HOME=" + testsupport::ShellQuoted(home.string()) +
            " DISPLAY=" + display.name() + " NO_AT_BRIDGE=1 " + asUser +
            testsupport::ShellQuoted((prefix / "bin/Tovra3D").string()) + " --open FlueSystemFull.tovra >> " +
            testsupport::ShellQuoted((root.path() / "out.txt").string()) + " 2>&1";
        program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // The program's exit status once it ended within ms; -1 when it is still running.
    int waitForEnd(int ms)
    {
        int status = 0;
        if (!waitFor([&] { return ::waitpid(program, &status, WNOHANG) == program; }, ms))
            return -1;
        program = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    testsupport::VirtualDisplay display;
    TempAppFolder root;
    fs::path prefix, home, work;
    std::string asUser, owner;
    pid_t program = 0;
};

} // namespace

TEST_F(InstalledWindowProgram, StartsTwiceAsAnotherUserKeepingItsLayoutAndNeverShowingABox)
{
    DisplayWatch screen(display.name());
    ASSERT_TRUE(screen.ok()) << "the virtual display " << display.name() << " cannot be opened";
    const int x = 40, y = 30, width = 1000, height = 640;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(start());
        // The main window (its caption starts with TOVRA), with the project open and drawn.
        TopWindow frame;
        ASSERT_TRUE(waitFor(
            [&] {
                for (const TopWindow& w : screen.windows())
                    if (w.name.rfind("TOVRA", 0) == 0)
                        frame = w;
                return frame.id != 0;
            },
            90000))
            << "the main window did not show:\n" << TempAppFolder::read(root.path() / "out.txt");
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::vector<std::string> names;
        for (const TopWindow& w : screen.windows())
            names.push_back(w.name);
        EXPECT_EQ(names.size(), 1u) << "a window besides the main window (a box?): " << ::testing::PrintToString(names);
        for (const TopWindow& w : screen.windows())
            if (w.id == frame.id)
                frame = w;
        if (run == 1) {
            // Put elsewhere, as a user drags and sizes it: the next start comes back there.
            screen.unmaximize(frame.id);
            // The toolkit puts back the size it had before it maximised, when it gets to it: the
            // user's size goes after that, again until it stays (a slow machine answers late).
            int held = 0; // checks in a row that found the window where it was put
            const auto placed = [&] {
                bool there = false;
                for (const TopWindow& w : screen.windows())
                    if (w.id == frame.id)
                        there = w.x == x && w.y == y && w.width == width && w.height == height;
                held = there ? held + 1 : 0;
                if (!there)
                    screen.moveResize(frame.id, x, y, width, height);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                return held >= 3;
            };
            EXPECT_TRUE(waitFor(placed, 30000)) << "the main window does not keep the size it was given";
        } else {
            EXPECT_EQ(frame.x, x);
            EXPECT_EQ(frame.y, y);
            EXPECT_EQ(frame.width, width) << TempAppFolder::read(home / ".config/tovra/profile.ini");
            EXPECT_EQ(frame.height, height);
        }
        for (const TopWindow& w : screen.windows())
            screen.keepShot(w, "start-" + std::to_string(run) + "-" + std::to_string(w.id));
        screen.askToClose(frame.id);
        const int status = waitForEnd(30000);
        if (status < 0) {
            for (const TopWindow& w : screen.windows())
                screen.keepShot(w, "still-open-after-close-" + std::to_string(run));
            ADD_FAILURE() << "the program did not end after its window was closed (a box waiting?)";
        }
        EXPECT_EQ(status, 0) << TempAppFolder::read(root.path() / "out.txt");
        // Kept for the user, and only there; the toolkit said nothing about a configuration file.
        EXPECT_TRUE(fs::exists(home / ".config/tovra/config.xml"));
        EXPECT_TRUE(fs::exists(home / ".config/tovra/profile.ini"));
        EXPECT_NE(TempAppFolder::read(home / ".config/tovra/profile.ini").find("FlueSystemFull.tovra"), std::string::npos)
            << "the project opened is the first of the recent files";
        EXPECT_EQ(TempAppFolder::read(root.path() / "out.txt").find("configuration file"), std::string::npos)
            << TempAppFolder::read(root.path() / "out.txt");
    }
    // The installation is as it was installed; the user's home holds his settings and state only.
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        const std::string path = e.path().lexically_relative(home).string();
        EXPECT_TRUE(path.rfind(".config", 0) == 0 || path.rfind(".local", 0) == 0 || path.rfind(".cache", 0) == 0)
            << path;
    }
}

}  // namespace installed_window_program_test

#endif
