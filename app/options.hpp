#pragma once
// The command line of maze3d.

#include <optional>
#include <string>

#include "platform/sdk/sdk_settings.hpp"

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;
    std::string assetsDir;
    int level = 0;       // start "Game" at this level (0: start at the main menu)
    long frames = -1;    // run this many frames, then exit normally (-1: no limit)
    std::string locale;  // ll_CC; empty: from the environment
    std::string script;  // file of timed input steps (headless)
    int autoplayFrom = 0, autoplayTo = 0;  // levels to play with the autopilot (0: none)
    std::string screenshot;                // desktop: write the window here after `frames` frames
    std::string adServer = "embedded";
    std::string adCaFile;  // PEM certificates to trust for the ad server (default: the system's)
    bool fullscreen = false;
    bool help = false;     // --help: print the options and exit
    bool version = false;  // --version: print the version and exit
    sdk::SdkSettings sdk;  // the simulated ad SDKs: --sdk-fill, --sdk-latency
    double analyticsCover =
        0;  // > 0: the analytics SDK's screen covers the game this long at start

    bool autoplay() const { return autoplayFrom > 0; }
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;
};

ParsedOptions parseOptions(int argc, const char* const* argv);
// The options, as --help prints them.
std::string usage();

}  // namespace app
