// The maze3d binary in a window on the virtual display: ended by a signal as a desktop session or
// a terminal ends it, it leaves at once, normally, with what it had not saved yet on disk; and
// the autopilot plays in it with the ads on, closing what covers the game itself; its window's
// class is the one its desktop entry names.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/settings_store.hpp"
#include "tests/desktop/screenshot/virtual_display.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {
namespace {

// maze3d in a window, its log read line by line.
testing_support::ChildProcess runningGame(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(MAZE_BIN_DIR) + "/maze3d");
    return testing_support::ChildProcess(std::move(args),
                                         testing_support::ChildProcess::Reads::StandardError);
}

TEST(WindowSignals, SigintAndSigtermEndTheWindowSavingTheSettings) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    for (int signal : {SIGINT, SIGTERM}) {
        testing_support::TempFolder data;
        // --level stores the level to play without flushing it: only a clean end saves it.
        testing_support::ChildProcess game =
            runningGame({"--level", "7", "--ad-server", "off", "--data-dir", data.path().string(),
                         "--assets-dir", MAZE_SOURCE_ASSETS});
        ASSERT_TRUE(game.waitForLine("Cargando nivel 7")) << game.log();
        EXPECT_EQ(game.stopWith(signal), 0) << strsignal(signal);
        game.waitForLine("stopped by a signal");
        EXPECT_NE(game.log().find("stopped by a signal"), std::string::npos) << game.log();
        EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("clevel"), 7)
            << strsignal(signal);
    }
}

// The networks of the SDKs have nothing, so the level menu gets a house interstitial in a web
// page; the autopilot taps its close button, as it taps the SDKs' when they show one.
TEST(WindowAutoplay, WinsItsLevelsWithTheAdsOnClosingWhatCoversTheGame) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    testing_support::TempFolder data;
    testing_support::ChildProcess game(
        {std::string(MAZE_BIN_DIR) + "/maze3d", "--autoplay", "1-3", "--sdk-fill",
         "admob=0,unity=0", "--data-dir", data.path().string(), "--assets-dir", MAZE_SOURCE_ASSETS},
        testing_support::ChildProcess::Reads::StandardOutput);
    EXPECT_TRUE(game.waitForLine("won 3 of 3 levels", 240)) << game.log();
    EXPECT_EQ(game.stopWith(SIGTERM), 0);
    EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("LevelPassed"), 3);
}

// The classes of every window on the display (WM_CLASS's class part).
std::vector<std::string> windowClasses() {
    std::vector<std::string> classes;
    ::Display* x = XOpenDisplay(nullptr);
    if (!x) return classes;
    std::vector<::Window> todo{DefaultRootWindow(x)};
    while (!todo.empty()) {
        ::Window w = todo.back();
        todo.pop_back();
        XClassHint hint{};
        if (XGetClassHint(x, w, &hint)) {
            if (hint.res_class) classes.emplace_back(hint.res_class);
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(x, w, &root, &parent, &children, &count) && children) {
            todo.insert(todo.end(), children, children + count);
            XFree(children);
        }
    }
    XCloseDisplay(x);
    return classes;
}

// A dock joins the running window to its desktop entry by the window's class: the entry's
// StartupWMClass, not the name of the binary that opened the window.
TEST(WindowClass, IsTheDesktopEntrysStartupWMClass) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    std::ifstream entry(std::string(MAZE_SOURCE_ASSETS) + "/desktop/maze3d.desktop");
    std::string line, wmClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(line.find('=') + 1);
    ASSERT_FALSE(wmClass.empty());
    testing_support::TempFolder data;
    testing_support::ChildProcess game =
        runningGame({"--level", "1", "--ad-server", "off", "--data-dir", data.path().string(),
                     "--assets-dir", MAZE_SOURCE_ASSETS});
    ASSERT_TRUE(game.waitForLine("Cargando nivel 1")) << game.log();
    const std::vector<std::string> classes = windowClasses();
    EXPECT_NE(std::find(classes.begin(), classes.end(), wmClass), classes.end())
        << "no window of class " << wmClass;
    EXPECT_EQ(std::find(classes.begin(), classes.end(), "maze3d-window"), classes.end());
    EXPECT_EQ(game.stopWith(SIGTERM), 0);
}

}  // namespace
}  // namespace desktop_test
