#include "app/options.hpp"

#include <charconv>
#include <string_view>

#include "game/maze/player_interaction.hpp"

namespace app {
namespace {

constexpr int kLastLevel = game::PlayerInteraction::kLastLevel;

template <typename T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* usage() {
    return "usage: maze3d [options]\n"
           "  --headless             run without a window on a fixed 60 fps clock\n"
           "  --data-dir DIR         where progress and settings are kept\n"
           "  --assets-dir DIR       where the game's data is (default: found beside the binary)\n"
           "  --level N              start the level N (1..105) instead of the main menu\n"
           "  --frames N             run N frames, then exit normally\n"
           "  --locale ll_CC         the device locale (default: LC_ALL, LC_MESSAGES, LANG)\n"
           "  --script FILE          play the timed input steps of FILE (headless)\n"
           "  --autoplay A-B         win levels A to B (1..105) with the autopilot, in the window\n"
           "                         (or headless with --headless or without a display)\n"
           "  --screenshot FILE      with --frames N: save the window's frame N as PNG and exit\n"
           "  --ad-server embedded|off|URL   where ads are configured (default embedded)\n"
           "  --ad-ca-file FILE      certificates to trust for the ad server (PEM)\n"
           "  --fullscreen           start in full screen (F11 toggles)\n"
           "  --sdk-fill NET=RATE[,NET=RATE]   how often the simulated admob and unity SDKs fill\n"
           "                         a request, 0 to 1 (default 1)\n"
           "  --sdk-latency SECONDS  how long a simulated SDK takes to load (default 0.5)\n"
           "  --analytics-cover SECONDS   the analytics SDK's screen covers the game at start\n";
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    Options o;
    auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--data-dir" || arg == "--assets-dir" || arg == "--locale" ||
                   arg == "--script" || arg == "--screenshot" || arg == "--ad-server" ||
                   arg == "--ad-ca-file") {
            if (!value(v) || v.empty()) return fail(std::string(arg) + " needs a value");
            std::string& slot = arg == "--data-dir"     ? o.dataDir
                                : arg == "--assets-dir" ? o.assetsDir
                                : arg == "--locale"     ? o.locale
                                : arg == "--script"     ? o.script
                                : arg == "--screenshot" ? o.screenshot
                                : arg == "--ad-server"  ? o.adServer
                                                        : o.adCaFile;
            slot = std::string(v);
        } else if (arg == "--level") {
            if (!value(v) || !parseNumber(v, o.level) || o.level < 1 || o.level > kLastLevel)
                return fail("--level needs a level number from 1 to " + std::to_string(kLastLevel));
        } else if (arg == "--frames") {
            if (!value(v) || !parseNumber(v, o.frames) || o.frames < 0)
                return fail("--frames needs a count of frames");
        } else if (arg == "--autoplay") {
            if (!value(v)) return fail("--autoplay needs a range A-B");
            auto dash = v.find('-');
            std::string_view a = v.substr(0, dash);
            std::string_view b = dash == std::string_view::npos ? a : v.substr(dash + 1);
            if (!parseNumber(a, o.autoplayFrom) || !parseNumber(b, o.autoplayTo) ||
                o.autoplayFrom < 1 || o.autoplayTo < o.autoplayFrom || o.autoplayTo > kLastLevel)
                return fail("--autoplay needs a range A-B of levels with 1 <= A <= B <= " +
                            std::to_string(kLastLevel));
        } else if (arg == "--sdk-fill") {
            if (!value(v)) return fail("--sdk-fill needs NET=RATE[,NET=RATE]");
            engine::Result<bool> parsed = sdk::parseFill(v, o.sdk);
            if (!parsed.ok()) return fail("--sdk-fill: " + parsed.error());
        } else if (arg == "--sdk-latency" || arg == "--analytics-cover") {
            double seconds = -1;
            if (!value(v) || !parseNumber(v, seconds) || !(seconds >= 0) || seconds > 3600)
                return fail(std::string(arg) + " needs a number of seconds from 0 to 3600");
            (arg == "--sdk-latency" ? o.sdk.latencySeconds : o.analyticsCover) = seconds;
        } else {
            return fail("unknown option " + std::string(arg));
        }
    }
    // Options that only make sense together, or never do.
    if (!o.screenshot.empty()) {
        if (o.headless || o.autoplay() || !o.script.empty())
            return fail(
                "--screenshot takes the window's picture; it cannot go with --headless, "
                "--autoplay or --script");
        if (o.frames < 1) return fail("--screenshot needs --frames N, the frame to take");
    }
    return {o, {}};
}

}  // namespace app
