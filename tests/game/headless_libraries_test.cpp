// A headless run of maze3d maps no graphics, windowing or web view library: those belong to
// maze3d-window, which maze3d starts only when a window is wanted. Without ads it maps no HTTP,
// TLS or database library either: libcurl and the embedded ad server are loaded when first
// used. The test reads the running game's own memory map in the middle of a level.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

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
    HeadlessGame(const std::string& binary, const std::filesystem::path& data)
        : process_({binary, "--headless", "--level", "7", "--ad-server", "off", "--data-dir",
                    data.string(), "--assets-dir", MAZE_SOURCE_ASSETS},
                   testing_support::ChildProcess::Reads::StandardError) {}

    bool waitForLine(const std::string& fragment) { return process_.waitForLine(fragment); }

    // The file names of every library in the process's memory map.
    std::set<std::string> mappedLibraries() const {
        std::set<std::string> names;
        std::ifstream maps("/proc/" + std::to_string(process_.pid()) + "/maps");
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
    int stop() { return process_.stopWith(SIGTERM); }

  private:
    testing_support::ChildProcess process_;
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
