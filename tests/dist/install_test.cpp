// `cmake --install` into a scratch prefix: the programs run from there, and the files a desktop
// and a system read pass their own validators.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "tests/dist/installed_tree.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace dist_test {
namespace {

using testing_support::shellQuote;

class Install : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempFolder;
        prefix_ = madeForTheRun("install");
        if (!prefix_.empty()) return;
        prefix_ = folder_->path() / "prefix";
        const Ran installed = run("cmake --install " + shellQuote(MAZE_BUILD_DIR) + " --prefix " +
                                  shellQuote(prefix_.string()) + " >/dev/null");
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::filesystem::path prefix() { return prefix_; }
    static std::filesystem::path scratch() { return folder_->path(); }
    static InstalledTree tree() { return {prefix()}; }

  private:
    static testing_support::TempFolder* folder_;
    static std::filesystem::path prefix_;
};
testing_support::TempFolder* Install::folder_ = nullptr;
std::filesystem::path Install::prefix_;

TEST_F(Install, TheInstalledProgramsRun) {
    expectProgramsRun(tree(), "the installed tree");
    // An installed tree may be moved: the programs find their files from their own folder.
    const std::filesystem::path moved = scratch() / "moved";
    const Ran copied =
        run("cp -a " + shellQuote(prefix().string()) + " " + shellQuote(moved.string()));
    ASSERT_EQ(copied.exitCode, 0) << copied.output;
    expectProgramsRun({moved}, "the moved tree");
}

// Each file as the tool that reads it on a desktop or a system checks it.
TEST_F(Install, TheDesktopAndSystemFilesPassTheirValidators) {
    const std::filesystem::path share = tree().share();
    struct Case {
        const char* tool;
        std::string arguments;
    } cases[] = {
        {"desktop-file-validate", shellQuote((share / "applications/maze3d.desktop").string())},
        {"appstreamcli",
         "validate --no-net " +
             shellQuote((share / "metainfo/org.crestpicks.laberinto3d.metainfo.xml").string())},
        // Its ExecStart= names the installed program, which must be there and executable.
        {"systemd-analyze", "verify --man=no " + shellQuote(tree().unit().string())},
    };
    for (const Case& c : cases)
        if (!have(c.tool))
            GTEST_SKIP() << c.tool << " is not installed (scripts/setup.sh installs it)";
    for (const Case& c : cases) {
        const Ran checked = run(std::string(c.tool) + " " + c.arguments);
        EXPECT_EQ(checked.exitCode, 0) << c.tool << "\n" << checked.output;
    }
}

// The width and height of a PNG file, from its header.
std::array<std::uint32_t, 2> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto word = [&](int at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | header[at + 3];
    };
    return {word(16), word(20)};
}

// Every size of the icon theme holds an icon of that size, under the desktop entry's Icon name.
TEST_F(Install, EveryIconIsTheSizeOfItsFolder) {
    const std::filesystem::path hicolor = tree().share() / "icons/hicolor";
    for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path icon = hicolor / folder / "apps/maze3d.png";
        ASSERT_TRUE(std::filesystem::is_regular_file(icon)) << icon;
        EXPECT_EQ(pngSize(icon), (std::array<std::uint32_t, 2>{size, size})) << icon;
    }
}

}  // namespace
}  // namespace dist_test
