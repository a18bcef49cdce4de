/*
 * Starts a program with one output stream redirected into a pipe, which is then read a byte at a
 * time under a time limit. Whole lines collect in log_, and waiting for a line relies on that log
 * growing. A pid_ above zero means a child still to be reaped; reaping it resets pid_, so the
 * destructor can call kill() whatever happened before.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(std::vector<std::string> argv, Reads reads) {
    int fds[2];
    // A failed pipe leaves pid_ and stream_ at -1, so reads give an empty line and stopping gives
    // -1.
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], reads == Reads::StandardOutput ? 1 : 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (reads == Reads::StandardOutput)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // With this side's write end closed above, a read can report the end of the stream once the
    // program is gone.
    stream_ = fds[0];
}

ChildProcess::~ChildProcess() {
    kill();
    if (stream_ >= 0) ::close(stream_);
}

std::string ChildProcess::nextLine(double seconds) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (stream_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{stream_, POLLIN, 0};
        // Waits in 50 ms slices so the deadline is checked again even while the program is silent.
        if (::poll(&p, 1, 50) <= 0) continue;
        char c = 0;
        if (::read(stream_, &c, 1) <= 0) break;
        if (c == '\n') {
            // Even a blank line adds one character here, which lets waitForLine tell it from a
            // timeout.
            log_ += line + "\n";
            break;
        }
        line += c;
    }
    return line;
}

bool ChildProcess::waitForLine(const std::string& fragment, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const std::size_t logged = log_.size();
        const std::string line = nextLine(left);
        if (log_.size() == logged) return false;  // the stream ended, or time ran out, mid-line
        if (line.find(fragment) != std::string::npos) return true;
    }
}

int ChildProcess::stopWith(int signal, double seconds) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A reaped pid may be given to another process, so it is forgotten before kill() could
            // signal it.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

void ChildProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace testing_support
