// The Debian packages, made by cpack from the build as it stands: what they hold, what they
// depend on, what lintian finds, and the programs run from a root they are unpacked in.

#include <gtest/gtest.h>

#include "tests/dist/installed_tree.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace dist_test {
namespace {

using testing_support::shellQuote;

class Packages : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempFolder;
        packages_ = madeForTheRun("packages");
        if (!packages_.empty()) return;
        packages_ = folder_->path() / "packages";
        const Ran made =
            run("cpack --config " + shellQuote(std::string(MAZE_BUILD_DIR) + "/CPackConfig.cmake") +
                " -B " + shellQuote(packages_.string()));
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static std::string package(const std::string& name) {
        for (const auto& entry : std::filesystem::directory_iterator(packages_))
            if (entry.path().filename().string().rfind(name + "_", 0) == 0 &&
                entry.path().extension() == ".deb")
                return entry.path().string();
        return {};
    }
    static std::filesystem::path scratch() { return folder_->path(); }

  private:
    static testing_support::TempFolder* folder_;
    static std::filesystem::path packages_;
};
testing_support::TempFolder* Packages::folder_ = nullptr;
std::filesystem::path Packages::packages_;

// Each package lists what it should hold and depends on what its programs open.
TEST_F(Packages, HoldTheirFilesAndNameTheirDependencies) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> depends;
    } cases[] = {
        {"maze3d",
         {"./usr/games/maze3d", "./usr/games/maze3d-window", "./usr/lib/maze3d/maze3d-adserver.so",
          "./usr/share/maze3d/assets/resources/", "./usr/share/applications/maze3d.desktop",
          "./usr/share/man/man6/maze3d.6.gz", "./usr/share/doc/maze3d/copyright"},
         // libcurl is opened by name; the others are read from the programs' links.
         {"libcurl4", "libgl1", "libsdl2-2.0-0", "libwebkit2gtk-4.1-0", "libbullet3.24"}},
        {"maze-adserver",
         {"./usr/bin/maze-adserver", "./usr/lib/systemd/system/maze-adserver.service",
          "./usr/share/maze-adserver/seed.sql", "./usr/share/man/man8/maze-adserver.8.gz",
          "./usr/share/doc/maze-adserver/copyright"},
         {"libsqlite3-0", "libpq5", "libssl3"}},
    };
    for (const Case& c : cases) {
        const std::string deb = package(c.name);
        ASSERT_FALSE(deb.empty()) << "no package " << c.name;
        const Ran listed = run("dpkg-deb --contents " + shellQuote(deb));
        ASSERT_EQ(listed.exitCode, 0) << listed.output;
        for (const std::string& file : c.files)
            EXPECT_NE(listed.output.find(" " + file + (file.back() == '/' ? "" : "\n")),
                      std::string::npos)
                << c.name << " lacks " << file;
        const Ran depends = run("dpkg-deb --field " + shellQuote(deb) + " Depends");
        for (const std::string& d : c.depends)
            EXPECT_NE((", " + depends.output).find(", " + d), std::string::npos)
                << c.name << " does not depend on " << d << ": " << depends.output;
    }
    // A server needs no window.
    const Ran server = run("dpkg-deb --field " + shellQuote(package("maze-adserver")) + " Depends");
    EXPECT_EQ(server.output.find("sdl"), std::string::npos) << server.output;
    EXPECT_EQ(server.output.find("webkit"), std::string::npos) << server.output;
}

// Unpacked into a root of their own, the packages' programs run from there.
TEST_F(Packages, RunFromTheRootTheyAreUnpackedIn) {
    const std::filesystem::path root = scratch() / "root";
    for (const char* name : {"maze3d", "maze-adserver"}) {
        const Ran unpacked = run("dpkg-deb --extract " + shellQuote(package(name)) + " " +
                                 shellQuote(root.string()));
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    }
    expectProgramsRun({root / "usr"}, "the unpacked packages");
}

// lintian finds nothing of severity error (the README lists what it does find).
TEST_F(Packages, LintianFindsNoErrors) {
    if (!have("lintian")) GTEST_SKIP() << "lintian is not installed (scripts/setup.sh installs it)";
    const Ran found = run("lintian " + shellQuote(package("maze3d")) + " " +
                          shellQuote(package("maze-adserver")));
    EXPECT_EQ(found.output.find("\nE: "), std::string::npos) << found.output;
    EXPECT_NE(found.output.rfind("E: ", 0), 0u) << found.output;
}

}  // namespace
}  // namespace dist_test
