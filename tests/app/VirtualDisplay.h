#pragma once
// A virtual display of a test's own, for the tests that start the window program as a process: an
// X server (Xvfb) on the first free display number, which the server says itself; ended with the
// object. name() is empty when no server could be started.

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{

class VirtualDisplay
{
  public:
    VirtualDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_server = ::fork();
        if (m_server == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (m_server > 0) {
            ::kill(m_server, SIGTERM);
            ::waitpid(m_server, nullptr, 0);
        }
    }
    const std::string& name() const { return m_name; }

  private:
    pid_t m_server = -1;
    std::string m_name;
};

} // namespace testsupport
