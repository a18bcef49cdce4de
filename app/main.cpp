// maze3d: the game. A desktop window for people, or --headless on a fixed 60 fps clock for tests,
// scripted replays and the autopilot. This binary plays headless; a window is maze3d-window's
// (app/window_binary.hpp), so a headless start loads no graphics or audio library.

#include "app/game_run.hpp"
#include "app/window_binary.hpp"
#include "engine/core/log.hpp"

int main(int argc, char** argv) {
    engine::Log::toStandardError();
    app::CommandLine line = app::readCommandLine(argc, argv);
    if (!line.options) return line.exitCode;
    if (app::wantsWindow(*line.options)) app::startWindowBinary(argv);
    return app::runGame(*line.options, argv[0], nullptr);
}
