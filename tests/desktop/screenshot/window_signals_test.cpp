// The maze3d binary in a window on the virtual display, ended by a signal as a desktop session
// or a terminal ends it: it leaves at once, normally, with what it had not saved yet on disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/settings_store.hpp"
#include "tests/desktop/screenshot/virtual_display.hpp"
#include "tests/support/temp_folder.hpp"

extern char** environ;

namespace desktop_test {
namespace {

// maze3d running in the background, its standard error readable line by line.
class RunningGame {
  public:
    explicit RunningGame(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(MAZE_BIN_DIR) + "/maze3d");
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = fds[0];
    }
    ~RunningGame() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) ::close(err_);
    }

    // Reads standard error until a line holds `fragment` (true) or it ends (false).
    bool waitForLine(const std::string& fragment) {
        std::string line;
        char c = 0;
        while (::read(err_, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            log_ += line + "\n";
            if (line.find(fragment) != std::string::npos) return true;
            line.clear();
        }
        return false;
    }
    // Sends the signal; the exit code of a normal exit within ten seconds, else -1.
    int stopWith(int signal) {
        ::kill(pid_, signal);
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    const std::string& log() const { return log_; }

  private:
    pid_t pid_ = -1;
    int err_ = -1;
    std::string log_;
};

TEST(WindowSignals, SigintAndSigtermEndTheWindowSavingTheSettings) {
    VirtualDisplay& display = VirtualDisplay::get();
    if (!display.available()) GTEST_SKIP() << "no display: " << display.problem();
    for (int signal : {SIGINT, SIGTERM}) {
        testing_support::TempFolder data;
        // --level stores the level to play without flushing it: only a clean end saves it.
        RunningGame game({"--level", "7", "--ad-server", "off", "--data-dir", data.path().string(),
                          "--assets-dir", MAZE_SOURCE_ASSETS});
        ASSERT_TRUE(game.waitForLine("Cargando nivel 7")) << game.log();
        EXPECT_EQ(game.stopWith(signal), 0) << strsignal(signal);
        game.waitForLine("stopped by a signal");
        EXPECT_NE(game.log().find("stopped by a signal"), std::string::npos) << game.log();
        EXPECT_EQ(engine::SettingsStore(data.path() / "settings.txt").getInt("clevel"), 7)
            << strsignal(signal);
    }
}

}  // namespace
}  // namespace desktop_test
