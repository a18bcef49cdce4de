/*
 * Forks a child that becomes Xvfb and waits on a pipe for the display number it picked. The
 * constructor does all of this inside the first get() and passes the result on through the process
 * environment, so get() has to come before SDL opens its video. When no display is found, problem_
 * holds the reason and available_ stays false. pid_ is above zero only while there is a child for
 * the destructor to stop and reap.
 */
#include "tests/desktop/screenshot/virtual_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace desktop_test {

VirtualDisplay& VirtualDisplay::get() {
    static VirtualDisplay display;
    return display;
}

VirtualDisplay::VirtualDisplay() {
    // Mesa's software renderer is what the pictures are checked against.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    int fds[2];
    if (pipe(fds) != 0) {
        problem_ = "no pipe";
        return;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test process, however that ends, and keeps quiet.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "2560x1600x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if execlp fails; _exit skips the exit handlers and buffered output the
        // child inherited from the test process.
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that exits early gives end of file
    // at once; left open, the loop below would sit out its 15 seconds.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        problem_ = "cannot fork";
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes the display number and a newline once it accepts clients.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, std::size_t(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // The child is already reaped, so the destructor must not signal this id, which the system
        // may hand to another process.
        pid_ = -1;
        const char* existing = std::getenv("DISPLAY");
        if (existing && *existing) {
            available_ = true;
            return;
        }
        problem_ = "no Xvfb and no DISPLAY";
        return;
    }
    number.erase(number.find('\n'));
    setenv("DISPLAY", (":" + number).c_str(), 1);
    available_ = true;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace desktop_test
