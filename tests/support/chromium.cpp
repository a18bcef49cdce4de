/*
 * Builds the argument list for a headless browser and uses it to collect what a page logs.
 * pageConsole joins the quoted arguments of headlessChromium into one shell command, runs it to
 * its end and filters the captured text.
 */
#include "tests/support/chromium.hpp"

#include <unistd.h>

#include "tests/support/command.hpp"

namespace testing_support {

std::vector<std::string> headlessChromium(const std::filesystem::path& profile) {
    std::filesystem::create_directories(profile);
    std::vector<std::string> args = {"chromium",
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string()};
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    return args;
}

std::vector<std::string> pageConsole(const std::string& url, const std::filesystem::path& profile) {
    std::string command;
    for (const std::string& arg : headlessChromium(profile)) command += shellQuote(arg) + " ";
    // The redirections apply from left to right: standard error first goes where the output is
    // captured, then standard output, the dumped page, goes to /dev/null. The other way round both
    // would be lost.
    command += "--virtual-time-budget=4000 --enable-logging=stderr --v=0 --dump-dom " +
               shellQuote(url) + " 2>&1 >/dev/null";
    CommandResult r = runCommand(command);
    std::vector<std::string> console;
    // Each turn takes one line up to its newline; a last piece without a newline is not looked at.
    for (std::size_t at = 0, nl; (nl = r.output.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = r.output.substr(at, nl - at);
        if (line.find(":CONSOLE") != std::string::npos) console.push_back(line);
    }
    return console;
}

}  // namespace testing_support
