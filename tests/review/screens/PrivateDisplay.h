#pragma once

// A display of the test's own. Tests that show windows run beside each other, and on a shared
// display each one that activates a window takes the keyboard from the others: a test that
// types would lose keys. Started before the application object, from the test's initMain().
// Header-only, POSIX.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::test {

class PrivateDisplay {
public:
    // Starts Xvfb on a free display and points DISPLAY at it, once per process; without Xvfb
    // the display that is there stays.
    static void start() { static PrivateDisplay display; }

    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

private:
    PrivateDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const pid_t test = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            // The server goes with the test, however the test ends, and holds none of its
            // output: a server left behind on the test's pipes keeps the test runner waiting.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != test)
                ::_exit(0);
            const int quiet = ::open("/dev/null", O_RDWR);
            if (quiet >= 0) {
                ::dup2(quiet, STDIN_FILENO);
                ::dup2(quiet, STDOUT_FILENO);
                ::dup2(quiet, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            // Xvfb writes the number of the display it took to the descriptor.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                     "-nolisten", "tcp", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) {
            std::fprintf(stderr, "no display of its own (Xvfb did not start); using DISPLAY\n");
            stop();
            return;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~PrivateDisplay() { stop(); }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    pid_t m_pid = -1;
};

} // namespace tarnwick::test
