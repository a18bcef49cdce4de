/*
 * Runs a command line through the shell, gathering its standard output until the stream ends and
 * then its exit code, and quotes text for use in such a line.
 */
#include "tests/support/command.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace testing_support {

CommandResult runCommand(const std::string& commandLine) {
    CommandResult result;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        result.output.append(buf.data(), n);
    int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string shellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and opens them again: it's becomes
            // 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace testing_support
