#pragma once
// The maze-adserver command running in the background, as an operator starts it: its first line
// of standard output read, and stopped with a signal (SIGTERM to stop, SIGKILL to die).

#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

namespace adserver_test {

// The built command.
std::string adserverBinary();

class ServerProcess {
  public:
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();  // SIGKILL, if still running
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first line of standard output, waiting up to `seconds`.
    std::string firstLine(int seconds = 5);
    // The port of a first line "listening on http://HOST:PORT"; 0 if it said otherwise.
    int listeningPort(int seconds = 10);

    // Sends the signal and waits: the exit status, or -1 when it did not exit normally.
    int stopWith(int signal);
    // Ends it at once, as a crash or a kill -9 would.
    void kill();

  private:
    testing_support::ChildProcess process_;
};

}  // namespace adserver_test
