// A headless run of maze3d maps no graphics, windowing or web view library: those belong to
// maze3d-window, which maze3d starts only when a window is wanted. Without ads it maps no HTTP,
// TLS or database library either: libcurl and the embedded ad server are loaded when first
// used. The test reads the running game's own memory map in the middle of a level.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.hpp"

extern char** environ;

namespace game_test {
namespace {

// The file names of the libraries a window needs and a headless run must not load.
bool windowLibrary(const std::string& name) {
    for (const char* prefix : {"libSDL2", "libGL", "libEGL", "libOpenGL", "libgbm", "libgallium"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name.find("_dri.so") != std::string::npos;
}

// The web view's: loaded with the first page, by either binary.
bool webViewLibrary(const std::string& name) {
    for (const char* prefix : {"libgtk", "libgdk", "libwebkit", "libjavascriptcore"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name == "maze3d-webviews.so";
}

// What only requests and the embedded ad server use.
bool networkLibrary(const std::string& name) {
    for (const char* prefix : {"libcurl", "libcpp-httplib", "libssl", "libsqlite3", "libnghttp2"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name == "maze3d-adserver.so";
}

// A binary of the game running a level headless, until it is stopped.
class HeadlessGame {
  public:
    HeadlessGame(const std::string& binary, const std::filesystem::path& data) {
        std::vector<std::string> args = {binary,         "--headless",
                                         "--level",      "7",
                                         "--ad-server",  "off",
                                         "--data-dir",   data.string(),
                                         "--assets-dir", MAZE_SOURCE_ASSETS};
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
    ~HeadlessGame() {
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
            if (line.find(fragment) != std::string::npos) return true;
            line.clear();
        }
        return false;
    }

    // The file names of every library in the process's memory map.
    std::set<std::string> mappedLibraries() const {
        std::set<std::string> names;
        std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
        std::string line;
        while (std::getline(maps, line)) {
            std::size_t slash = line.rfind('/');
            if (slash == std::string::npos || line.find(".so", slash) == std::string::npos)
                continue;
            names.insert(line.substr(slash + 1));
        }
        return names;
    }

    // SIGTERM, then the exit code of a normal exit within ten seconds (else -1).
    int stop() {
        ::kill(pid_, SIGTERM);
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

  private:
    pid_t pid_ = -1;
    int err_ = -1;
};

// maze3d playing a level headless maps none of the window's libraries, and without ads none of
// the network's; maze3d-window, which links the window's, shows that the check sees them when
// they are there. Neither maps the web view's libraries while no page is shown.
TEST(HeadlessLibraries, AHeadlessRunMapsNoWindowLibrary) {
    struct Case {
        const char* binary;
        bool windowLibraries;
    } cases[] = {{"maze3d", false}, {"maze3d-window", true}};
    for (const Case& c : cases) {
        std::string binary = std::string(MAZE_BIN_DIR) + "/" + c.binary;
        if (!std::filesystem::exists(binary)) {
            EXPECT_TRUE(c.windowLibraries) << binary << " was not built";
            continue;  // a build without the desktop backend has no window binary
        }
        testing_support::TempFolder data;
        HeadlessGame game(binary, data.path());
        ASSERT_TRUE(game.waitForLine("Cargando nivel 7")) << c.binary;
        std::set<std::string> libraries = game.mappedLibraries();
        EXPECT_FALSE(libraries.empty()) << c.binary;
        std::string window, webView, network;
        for (const std::string& name : libraries) {
            if (windowLibrary(name)) window += " " + name;
            if (webViewLibrary(name)) webView += " " + name;
            if (networkLibrary(name)) network += " " + name;
        }
        EXPECT_EQ(!window.empty(), c.windowLibraries) << c.binary << " maps:" << window;
        EXPECT_EQ(webView, "") << c.binary << " maps with no page shown:" << webView;
        EXPECT_EQ(network, "") << c.binary << " maps without ads:" << network;
        EXPECT_EQ(game.stop(), 0) << c.binary;
    }
}

}  // namespace
}  // namespace game_test
