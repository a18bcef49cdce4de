// A kept best run as the game reads it from the player's folder: whatever the file holds, reading
// never crashes; a run it takes has as many pushes as it says, every push a number, and writes
// back a text that reads as the same run.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/maze/replay.hpp"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string why;
    std::optional<game::Replay> run = game::Replay::parse(input, why);
    if (!run) {
        check(!why.empty());
        return 0;
    }
    check(!run->pushes.empty() && run->pushes.size() <= game::Replay::kMaxSteps);
    for (const engine::Vec2& p : run->pushes) check(std::isfinite(p.x) && std::isfinite(p.y));
    std::string again;
    std::optional<game::Replay> back = game::Replay::parse(run->serialize(), again);
    check(back && *back == *run);
    return 0;
}
