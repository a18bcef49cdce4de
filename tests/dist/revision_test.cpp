// The revision --version names: the tree's own git checkout's, or "unknown" (a tarball, or a
// tarball unpacked inside some other checkout, which is not the tree's revision).

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/dist/installed_tree.hpp"
#include "tests/support/command.hpp"
#include "tests/support/temp_folder.hpp"

namespace dist_test {
namespace {

using testing_support::shellQuote;

// The definition must come before -P for the script to see it. Since run() merges both streams,
// the revision has to be the first thing the script prints on either.
std::string revisionOf(const std::filesystem::path& tree) {
    const Ran found = run("cmake -DMAZE_REVISION_OF=" + shellQuote(tree.string()) + " -P " +
                          shellQuote(std::string(MAZE_SOURCE_DIR) + "/cmake/git_revision.cmake"));
    EXPECT_EQ(found.exitCode, 0) << found.output;
    return found.firstLine();
}

TEST(Revision, IsTheTreesOwnCheckoutsOrUnknown) {
    if (!have("git")) GTEST_SKIP() << "git is not installed";
    testing_support::TempFolder folder;
    const std::filesystem::path plain = folder.path() / "plain";
    const std::filesystem::path checkout = folder.path() / "checkout";
    // This folder has no .git of its own, but git run in it would walk up and find the checkout's.
    const std::filesystem::path inside = checkout / "unpacked";
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(inside);
    // The identity is passed on the command line so that the commit works where git has none
    // configured.
    const std::string git = "git -C " + shellQuote(checkout.string()) +
                            " -c user.name=test -c user.email=test@example.org ";
    // HEAD names no revision until there is a commit; an empty one is enough.
    ASSERT_EQ(run(git + "init -q && " + git + "commit -q --allow-empty -m first").exitCode, 0);
    const std::string head = run(git + "rev-parse --short=12 HEAD").firstLine();
    // A git error message would also land in head, so its form is checked before it serves as the
    // expected value.
    ASSERT_TRUE(std::regex_match(head, std::regex("[0-9a-f]{12}"))) << head;

    EXPECT_EQ(revisionOf(plain), "unknown");
    EXPECT_EQ(revisionOf(inside), "unknown");
    EXPECT_EQ(revisionOf(checkout), head);
}

}  // namespace
}  // namespace dist_test
