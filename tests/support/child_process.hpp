#pragma once
// A program of ours running in the background for a test, as a user or an operator starts it:
// one of its output streams read line by line, stopped with a signal, and killed (SIGKILL) when
// the test is done with it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
  public:
    // Which stream the test reads. Reading standard output sends the program's standard error
    // (its log) to /dev/null, so a busy server does not bury the test's own output; reading
    // standard error leaves standard output to the test's.
    enum class Reads { StandardOutput, StandardError };

    // `argv[0]` is the program's path.
    ChildProcess(std::vector<std::string> argv, Reads reads);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line (without its end), or what came of it before the stream ended or `seconds`
    // passed.
    std::string nextLine(double seconds);
    // Reads lines until one holds `fragment` (true), or the stream ends or `seconds` pass.
    bool waitForLine(const std::string& fragment, double seconds = 60);
    // Every whole line read so far.
    const std::string& log() const { return log_; }

    // Sends the signal, then the exit code of a normal exit within `seconds`, else -1 (the
    // program is killed at the end, if it still runs).
    int stopWith(int signal, double seconds = 10);
    // Ends it at once, as a crash or a kill -9 would.
    void kill();

  private:
    pid_t pid_ = -1;
    int stream_ = -1;
    std::string log_;
};

}  // namespace testing_support
