#pragma once
// Running a shell command line and collecting what it writes to standard output.

#include <string>

namespace testing_support {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
};
CommandResult runCommand(const std::string& commandLine);
// `text` as one word of a shell command line.
std::string shellQuote(const std::string& text);

}  // namespace testing_support
