// maze-gen: writes the level templates laberinto1.txt .. laberinto105.txt.
//
//   maze-gen --out assets/resources/Prefabs/Niveles [--level N]
//   maze-gen --stats [--level N]      print each level's size, boxes and path, write nothing
//
// Every written level is planned for the ball first; a level the ball could not finish is an
// error, not a file.

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game/maze/level_plan.hpp"
#include "tools/mazegen/maze_generator.hpp"

namespace {

// Returns the exit code as well, so main can print the help and leave in one statement.
int usage() {
    std::fprintf(stderr,
                 "usage: maze-gen --out DIR [--level N]\n"
                 "       maze-gen --stats [--level N]\n"
                 "Writes laberinto<N>.txt for every level 1..%d (or only level N) into DIR.\n",
                 mazegen::kLevelCount);
    return 2;
}

// Walks the whole tree, so the count takes in the floor, the goal's trigger and the four outer
// walls as well as the inner runs: a maze with 10 inner runs gives 16.
std::size_t countBoxes(const engine::TemplateNode& n) {
    std::size_t count = n.box ? 1 : 0;
    for (const auto& c : n.children) count += countBoxes(c);
    return count;
}

}  // namespace

// Parses the options, then takes each level through layout, template, plan and file in turn. The
// first failure ends the run with 1, leaving the levels already written in place; a bad command
// line gives 2.
int main(int argc, char** argv) {
    std::string out;
    int only = 0;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // An option given last, with no value after it, fails this test and ends in usage().
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--level" && i + 1 < argc) {
            std::string_view v = argv[++i];
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), only);
            // Parsing must use up the whole value: "12x" yields 12 but stops at the x, so it is
            // refused. Refusing 0 also keeps it free to mean "all levels" below.
            if (ec != std::errc() || p != v.data() + v.size() || only < 1 ||
                only > mazegen::kLevelCount) {
                std::fprintf(stderr, "maze-gen: --level wants 1..%d, not '%s'\n",
                             mazegen::kLevelCount, argv[i]);
                return 2;
            }
        } else if (arg == "--stats") {
            stats = true;
        } else {
            return usage();
        }
    }
    // Either option is enough; with both, each level is printed and also written.
    if (out.empty() && !stats) return usage();
    if (!out.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(out, ec);
        if (ec) {
            std::fprintf(stderr, "maze-gen: cannot create %s: %s\n", out.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    double total = 0;
    // Without --level this spans 1..105; --level 7 gives 7..7, a single pass.
    int first = only ? only : 1, last = only ? only : mazegen::kLevelCount;
    for (int level = first; level <= last; ++level) {
        mazegen::MazeLayout layout = mazegen::generateLayout(level);
        engine::TemplateNode root = mazegen::buildTemplate(layout, level);
        // Planned on the same tree that is written below, so the check holds for the file's
        // content.
        auto plan = game::planLevel(root);
        if (!plan.ok()) {
            std::fprintf(stderr, "maze-gen: level %d cannot be finished: %s\n", level,
                         plan.error().c_str());
            return 1;
        }
        total += plan.value().path.length;
        if (stats) {
            std::printf(
                "level %3d  %2dx%-2d  attempt %2d  boxes %3zu  goal %3d cells  path %6.1f m"
                "  (%zu waypoints)\n",
                level, layout.width, layout.height, layout.attempt, countBoxes(root),
                layout.goalDistance, plan.value().path.length, plan.value().path.waypoints.size());
        }
        if (!out.empty()) {
            std::string text = mazegen::levelText(layout, root, level);
            std::filesystem::path file = std::filesystem::path(out) / mazegen::levelFileName(level);
            // The temporary file sits beside its target, so the rename stays within one folder and
            // an existing level is replaced only once the new text has been written out.
            std::filesystem::path temp = file;
            temp += ".tmp";
            {
                // Binary mode keeps line ends the same on every platform. The enclosing braces
                // matter: they flush and close the stream before the rename.
                std::ofstream f(temp, std::ios::binary | std::ios::trunc);
                f.write(text.data(), static_cast<std::streamsize>(text.size()));
                if (!f.good()) {
                    std::fprintf(stderr, "maze-gen: cannot write %s\n", temp.c_str());
                    return 1;
                }
            }
            std::error_code ec;
            std::filesystem::rename(temp, file, ec);
            if (ec) {
                std::fprintf(stderr, "maze-gen: cannot write %s: %s\n", file.c_str(),
                             ec.message().c_str());
                return 1;
            }
        }
    }
    std::printf("maze-gen: %d level(s), path total %.1f m\n", last - first + 1, total);
    return 0;
}
