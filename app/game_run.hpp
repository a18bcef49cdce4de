#pragma once
// What both of the game's binaries do with their command line: maze3d (headless, and the
// launcher of the window) and maze3d-window (the same game with the desktop backend linked in).
//
//   int main(int argc, char** argv) {
//       app::CommandLine line = app::readCommandLine(argc, argv);
//       if (!line.options) return line.exitCode;
//       return app::runGame(*line.options, argv[0], windowOrNull);
//   }
//
// A run that wants a window gets one from `window` when the binary has one to give; without a
// window (none linked in, no display, no GL) the autopilot plays a few levels in the terminal.

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.hpp"

#include "platform/sdk/simulated_analytics.hpp"

namespace ads {
class AdServerConnection;
}
namespace engine {
class Runtime;
}

namespace app {

// The command line read, or the exit code to leave with at once: 0 after --help, 2 after a
// mistake (said on standard error with the usage).
struct CommandLine {
    std::optional<Options> options;
    int exitCode = 0;
};
CommandLine readCommandLine(int argc, const char* const* argv);

// A run with neither --headless nor --script shows the game in a window (the autopilot too).
bool wantsWindow(const Options& o);

// What a window run gets to start from.
struct RunContext {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::string locale;
    const ads::AdServerConnection& adServer;
    // Set by SIGINT and SIGTERM: the run ends as closing the window ends it.
    const volatile std::sig_atomic_t* stopRequested;
};

// Plays the run in a window and answers its exit code, or nothing when no window could be
// opened (the headless fallback plays then).
using WindowRun = std::optional<int> (*)(const Options&, const RunContext&);

// Starts the run in the first scene; with a level asked for, goes from there straight to it.
void boot(engine::Runtime& rt, const Options& o, const ads::AdServerConnection& adServer);
// The analytics SDK's own settings: where activations go and what app they are for.
sdk::AnalyticsConfig analyticsConfig(const ads::AdServerConnection& adServer);

// The whole run: the folders, the signals, the ad server, then the window or headless play.
int runGame(const Options& o, const char* argv0, WindowRun window);

}  // namespace app
