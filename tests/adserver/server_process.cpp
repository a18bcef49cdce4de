#include "server_process.hpp"

#include <cstdlib>

namespace adserver_test {

std::string adserverBinary() {
    return std::string(MAZE_BIN_DIR) + "/maze-adserver";
}

// Its log lines are not the test's: a thousand requests would bury the test's own output.
ServerProcess::ServerProcess(const std::vector<std::string>& args)
    : process_(args, testing_support::ChildProcess::Reads::StandardOutput) {}

ServerProcess::~ServerProcess() = default;

std::string ServerProcess::firstLine(int seconds) {
    return process_.nextLine(seconds);
}

int ServerProcess::listeningPort(int seconds) {
    const std::string line = firstLine(seconds);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on http", 0) != 0 || colon == std::string::npos) return 0;
    return std::atoi(line.c_str() + colon + 1);
}

int ServerProcess::stopWith(int signal) {
    return process_.stopWith(signal, 120);
}

void ServerProcess::kill() {
    process_.kill();
}

}  // namespace adserver_test
