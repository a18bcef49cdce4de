/*
 * Declares the command line once and uses that declaration both to parse arguments and to print
 * the help. declare ties each option to a field of an Options object, so parsing writes straight
 * into it; a check answers an empty string to accept a value or the error text to refuse it.
 * parseOptions then turns the parser's outcome into options or an error and applies the rules that
 * involve several options at once.
 */
#include "app/options.hpp"

#include <charconv>
#include <string_view>

#include "engine/core/command_line.hpp"
#include "game/maze/player_interaction.hpp"

namespace app {
namespace {

constexpr int kLastLevel = game::PlayerInteraction::kLastLevel;

// True only when the whole text is a number that fits T: "12" passes, while "", " 12", "+12" and
// "12x" fail. After "12x" `out` already holds 12, so callers must not use it when the answer is
// false.
template <typename T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The options of maze3d; each keeps what it takes in `o`.
void declare(engine::CommandLine& line, Options& o) {
    // The checks below run during parse, after this function has returned. They therefore copy the
    // local strings and refer only to `o`, which the caller must keep alive as long as the line.
    const std::string levels = std::to_string(kLastLevel);
    line.flag("--headless", o.headless, "run without a window on a fixed 60 fps clock");
    line.text("--data-dir", "DIR", "where progress and settings are kept",
              "--data-dir needs a value", o.dataDir);
    line.text("--assets-dir", "DIR", "where the game's data is (default: found beside the binary)",
              "--assets-dir needs a value", o.assetsDir);
    const std::string levelError = "--level needs a level number from 1 to " + levels;
    line.option("--level", "N", "start the level N (1.." + levels + ") instead of the main menu",
                levelError, [&o, levelError](const std::string& v) {
                    // An out-of-range number is already in `o` when it is refused; parseOptions
                    // then hands out no options at all, so it goes no further.
                    return parseNumber(v, o.level) && o.level >= 1 && o.level <= kLastLevel
                               ? std::string()
                               : levelError;
                });
    line.option("--frames", "N", "run N frames, then exit normally",
                "--frames needs a count of frames", [&o](const std::string& v) {
                    // -1 parses but is refused: running without a limit is had only by leaving the
                    // option out.
                    return parseNumber(v, o.frames) && o.frames >= 0
                               ? std::string()
                               : "--frames needs a count of frames";
                });
    line.text("--locale", "ll_CC", "the device locale (default: LC_ALL, LC_MESSAGES, LANG)",
              "--locale needs a value", o.locale);
    line.text("--script", "FILE", "play the timed input steps of FILE (headless)",
              "--script needs a value", o.script);
    line.option(
        "--autoplay", "A-B",
        "win levels A to B (1.." + levels +
            ") with the autopilot, in the window (or headless with --headless or "
            "without a display)",
        "--autoplay needs a range A-B", [&o, levels](const std::string& text) {
            const std::string_view v = text;
            // Splits at the first dash: "2-5" gives 2 and 5, and a lone "4" serves as both ends,
            // so one level is played. "-3" and "3-" leave one side empty, which parseNumber
            // refuses, and "5-2" fails the order test. A start of at least 1 is also what makes
            // Options::autoplay() true.
            const auto dash = v.find('-');
            const std::string_view a = v.substr(0, dash);
            const std::string_view b = dash == std::string_view::npos ? a : v.substr(dash + 1);
            if (parseNumber(a, o.autoplayFrom) && parseNumber(b, o.autoplayTo) &&
                o.autoplayFrom >= 1 && o.autoplayTo >= o.autoplayFrom && o.autoplayTo <= kLastLevel)
                return std::string();
            return "--autoplay needs a range A-B of levels with 1 <= A <= B <= " + levels;
        });
    line.text("--screenshot", "FILE", "with --frames N: save the window's frame N as PNG and exit",
              "--screenshot needs a value", o.screenshot);
    line.text("--ad-server", "embedded|off|URL", "where ads are configured (default embedded)",
              "--ad-server needs a value", o.adServer);
    line.text("--ad-ca-file", "FILE", "certificates to trust for the ad server (PEM)",
              "--ad-ca-file needs a value", o.adCaFile);
    line.flag("--fullscreen", o.fullscreen, "start in full screen (F11 toggles)");
    line.option("--sdk-fill", "NET=RATE[,NET=RATE]",
                "how often the simulated admob and unity SDKs fill a request, 0 to 1 (default 1)",
                "--sdk-fill needs NET=RATE[,NET=RATE]", [&o](const std::string& v) {
                    engine::Result<bool> parsed = sdk::parseFill(v, o.sdk);
                    return parsed.ok() ? std::string() : "--sdk-fill: " + parsed.error();
                });
    // Builds the check for an option in seconds; the name goes into its error text.
    auto seconds = [](const std::string& name, double& out) {
        const std::string error = name + " needs a number of seconds from 0 to 3600";
        return [&out, error](const std::string& v) {
            double value = -1;
            // Written as !(value >= 0) because from_chars also reads "nan", for which value < 0
            // would be false; "inf" fails the upper limit. The field is set only after the test,
            // so a refused value leaves its default alone.
            if (!parseNumber(std::string_view(v), value) || !(value >= 0) || value > 3600)
                return error;
            out = value;
            return std::string();
        };
    };
    line.option("--sdk-latency", "SECONDS", "how long a simulated SDK takes to load (default 0.5)",
                "--sdk-latency needs a number of seconds from 0 to 3600",
                seconds("--sdk-latency", o.sdk.latencySeconds));
    line.option("--analytics-cover", "SECONDS",
                "the analytics SDK's screen covers the game at start",
                "--analytics-cover needs a number of seconds from 0 to 3600",
                seconds("--analytics-cover", o.analyticsCover));
}

}  // namespace

// Nothing is parsed here, so the options are tied to an object that is thrown away.
std::string usage() {
    Options ignored;
    engine::CommandLine line("maze3d", "maze3d: the 3D maze game");
    declare(line, ignored);
    return line.help();
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    Options o;
    auto fail = [](std::string why) { return ParsedOptions{std::nullopt, std::move(why)}; };
    engine::CommandLine line("maze3d", "maze3d: the 3D maze game");
    declare(line, o);
    const engine::CommandLine::Parsed parsed = line.parse(argc, argv);
    // Help and version return before the combination rules below, so they are answered even beside
    // options that do not go together.
    switch (parsed.outcome) {
        case engine::CommandLine::Outcome::Refused:
            return fail(parsed.error);
        case engine::CommandLine::Outcome::Help:
            o.help = true;
            return {o, {}};
        case engine::CommandLine::Outcome::Version:
            o.version = true;
            return {o, {}};
        case engine::CommandLine::Outcome::Run:
            break;
    }
    // Options that only make sense together, or never do.
    if (!o.screenshot.empty()) {
        if (o.headless || o.autoplay() || !o.script.empty())
            return fail(
                "--screenshot takes the window's picture; it cannot go with --headless, "
                "--autoplay or --script");
        // Refuses the default of -1 as well as an explicit 0, which --frames alone accepts.
        if (o.frames < 1) return fail("--screenshot needs --frames N, the frame to take");
    }
    return {o, {}};
}

}  // namespace app
