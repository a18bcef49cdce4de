#pragma once
// Debian's Chromium, headless, for tests of our web pages: the command line every test starts it
// with, and a page loaded until its network is quiet with what it wrote to its console.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// The command line, ending with the browser's flags: a profile of its own in `profile` (a new,
// empty folder), nothing fetched in the background (updates, sync, QUIC probes) that could write
// to the console or slow a page, and its sandbox off only under root, where it lacks the user
// namespaces it needs.
std::vector<std::string> headlessChromium(const std::filesystem::path& profile);

// Loads `url` until its network has been quiet for a moment (its scripts run, its events are
// sent), in a new browser with its profile in `profile`; the lines the page wrote to its console.
std::vector<std::string> pageConsole(const std::string& url, const std::filesystem::path& profile);

}  // namespace testing_support
