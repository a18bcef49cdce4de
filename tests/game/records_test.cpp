// The level's clock, its best times and the best run played back.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "ads/house/in_nuestra_controller.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/player_preferences.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_times.hpp"
#include "game/maze/autopilot.hpp"
#include "game/maze/level_records.hpp"
#include "game/maze/player_interaction.hpp"
#include "game/maze/replay.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using game::PlayerInteraction;
using game::Replay;
using testing_support::GameHarness;
using testing_support::LogCapture;

// The tests use this path both to plant preferences and to read what the game wrote; the replays
// folder lies beside the file.
std::filesystem::path preferencesOf(GameHarness& h) {
    return h.rt().options().dataDir / "config" / "preferences.txt";
}

// Reads in binary so that line ends arrive unchanged. A file that cannot be opened gives an empty
// string.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An output stream does not create folders, hence the first call. The stream is a temporary, so
// the text is written out and the file closed before the function returns.
void writeAll(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Looked up on each call, because loading a scene replaces the component; null when the scene has
// none.
PlayerInteraction* player(GameHarness& h) {
    return h.world().findComponent<PlayerInteraction>();
}

// A missing object gives "(none)", so a comparison fails with readable text instead of following a
// null pointer.
std::string text(GameHarness& h, const char* name) {
    engine::GameObject* o = h.find(name);
    return o ? o->getComponent<engine::Text>()->text : "(none)";
}

// Plays the level on show with the autopilot until the ball is in the goal; the player then.
PlayerInteraction* playToGoal(GameHarness& h) {
    // Set inside the waiting condition, which holds once both the player and its maze exist; the
    // autopilot plans on that maze.
    PlayerInteraction* p = nullptr;
    EXPECT_TRUE(h.stepUntil([&] { return (p = player(h)) && p->laberinto(); }, 10));
    game::Autopilot pilot;
    if (!p || !pilot.plan(*p)) return nullptr;
    // Steering happens inside the condition, so the push is renewed each time the goal is checked.
    // The limit of 60 * 120 frames is two minutes of play; past it the result is null.
    bool reached = h.stepUntil(
        [&] {
            pilot.steer(*p);
            return p->reachedGoal();
        },
        60 * 120);
    EXPECT_TRUE(reached);
    return reached ? p : nullptr;
}

TEST(LevelRecords, TheClockCountsGameTimeToTheGoalAndStandsStillUnderAnAd) {
    GameHarness h;
    h.bootLevel(1);
    // Sixty frames make one second, hence the 1000 ms expected below, with some margin for the
    // start of the level.
    h.step(60);
    PlayerInteraction* p = player(h);
    ASSERT_NE(p, nullptr);
    const int ms = p->clockMs();
    EXPECT_NEAR(ms, 1000, 40);
    EXPECT_EQ(text(h, "txtTiempo"), game::formatLevelTime(ms));

    // A full-screen house page over the level: the ball rolls on, the clock waits.
    ads::InNuestraController::esta->mostrarURL("http://127.0.0.1:9/nothing.html");
    // Taken while the page is up, to tell the two counters apart: 30 frames must add 30 to the
    // steps and nothing to the clock.
    const int steps = p->stepsPlayed();
    h.step(30);
    EXPECT_EQ(p->clockMs(), ms);
    EXPECT_EQ(p->stepsPlayed(), steps + 30);
    ads::InNuestraController::esta->clickCerrarInter();
    h.step(30);
    // The clock goes on from where it stood: the 30 frames since closing add 500 ms, and the time
    // under the page is not made up.
    EXPECT_NEAR(p->clockMs(), ms + 500, 20);
}

TEST(LevelRecords, AWinShowsItsTimeKeepsTheBestAndTheMenuShowsIt) {
    // The two flags differ for a first win: it is a record and is stored, but with no earlier time
    // to beat the card does not announce one. 99000 ms is slow enough for the autopilot to beat,
    // and 500 ms is out of its reach.
    struct Case {
        const char* stored;  // the preferences before the win
        bool record, newRecordShown;
    } cases[] = {
        {nullptr, true, false},                                                    // a first win
        {"maze3d-preferences 1\nsound on\nmusic on\nbest 1 99000\n", true, true},  // beaten
        {"maze3d-preferences 1\nsound on\nmusic on\nbest 1 500\n", false, false},  // not beaten
    };
    for (const Case& c : cases) {
        GameHarness h;
        if (c.stored) {
            writeAll(preferencesOf(h), c.stored);
            h.relaunch();  // a game started on those preferences
        }
        h.bootLevel(1);
        PlayerInteraction* p = playToGoal(h);
        ASSERT_NE(p, nullptr);
        // Read at the goal, about a second before the win counts. The card must show this same
        // time, so the clock has to stand still from here on.
        const int run = p->clockMs();
        ASSERT_TRUE(h.stepUntil([&] { return p->nivelganado; }, 120));
        EXPECT_EQ(p->outcome().record, c.record);
        const int best = c.record ? run : 500;
        EXPECT_EQ(text(h, "txtTiempoGanado"), "Time " + game::formatLevelTime(run));
        EXPECT_EQ(text(h, "txtMejor"), "Best " + game::formatLevelTime(best));
        EXPECT_TRUE(p->winCard->activeSelf());
        EXPECT_EQ(p->winCardRecord->gameObject().activeSelf(), c.newRecordShown);
        // The line end is part of the search; without it "best 1 500" would also match a time of
        // 5000.
        EXPECT_NE(readAll(preferencesOf(h)).find("best 1 " + std::to_string(best) + "\n"),
                  std::string::npos);
        // The game's own settings keep their keys: no time among them.
        h.rt().settings().flush();
        EXPECT_EQ(readAll(h.rt().settings().file()).find("best"), std::string::npos);

        h.rt().loadScene(game::scenes::Levels);
        h.step(3);
        engine::GameObject* button = h.find("level1");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->findChild("Best")->getComponent<engine::Text>()->text,
                  game::formatLevelTime(best));
        // A run is kept only with the record it set.
        EXPECT_EQ(button->findChild("VerMejor")->activeSelf(), c.record);
        // Level 2 has not been won, so its button must show no time.
        EXPECT_TRUE(
            h.find("level2")->findChild("Best")->getComponent<engine::Text>()->text.empty());
    }
}

// A level won by the autopilot, then its best run watched from the level menu: the run is the
// same, step for step, to the goal in the same step as the win.
TEST(LevelRecords, TheBestRunPlaysBackToTheGoalInTheStepItWasWon) {
    for (int level : {1, 35, 105}) {
        GameHarness h;
        h.bootLevel(level);
        PlayerInteraction* p = playToGoal(h);
        ASSERT_NE(p, nullptr) << level;
        // Copied now, because the scene is about to be replaced and the player with it. The
        // position is also taken before the win sequence goes on.
        const Replay recorded = p->run();
        const engine::Vec3 end = p->gameObject().position();
        // The record is made when the win counts, not at the goal; leaving for the menu earlier
        // would leave no run to watch.
        ASSERT_TRUE(h.stepUntil([&] { return p->nivelganado; }, 120));
        ASSERT_TRUE(p->outcome().record);

        h.rt().loadScene(game::scenes::Levels);
        h.step(3);
        auto* times = h.world().findComponent<game::LevelTimes>();
        ASSERT_NE(times, nullptr);
        times->watchBestRun(level);
        h.step(2);
        PlayerInteraction* again = player(h);
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->replaying()) << level;
        ASSERT_TRUE(h.stepUntil([&] { return again->reachedGoal(); }, 60 * 120)) << level;
        // A run holds one push per step, so an equal count means that the goal was reached in the
        // very step where the recording ended.
        EXPECT_EQ(again->stepsPlayed(), int(recorded.pushes.size())) << level;
        // Runs and positions are compared exactly, with no margin: the same pushes must lead to
        // the same movement, and a small drift could miss the goal in a long maze.
        EXPECT_EQ(again->run(), recorded) << level;
        EXPECT_EQ(again->gameObject().position(), end) << level;
        EXPECT_EQ(again->clockMs(), recorded.timeMs) << level;
        // A run watched goes back to the menu and is no new record.
        EXPECT_TRUE(h.stepUntilScene(game::scenes::Levels, 60 * 10)) << level;
        EXPECT_EQ(h.setting(game::keys::clevel), level) << "watching stores no level";
    }
}

TEST(LevelRecords, AKeptRunThatDoesNotMatchItsLevelIsRefusedAndTheLevelIsPlayed) {
    struct Case {
        const char* what;
        // Turns the run just recorded into the text planted in its place, so that each case
        // departs from a valid file in one respect.
        std::function<std::string(const Replay&)> text;
        const char* logged;
    } cases[] = {
        {"another maze",
         [](const Replay& r) {
             Replay other = r;
             // Flipping one bit is enough: the maze value must match exactly, while the level
             // number and the pushes remain valid.
             other.maze ^= 1;
             return other.serialize();
         },
         "it was recorded on another maze"},
        {"another level's run",
         [](const Replay& r) {
             Replay other = r;
             other.level = 2;
             return other.serialize();
         },
         "it is a run of level 2"},
        {"a damaged file", [](const Replay& r) { return r.serialize().substr(0, 60); },
         "is not played"},
    };
    for (const Case& c : cases) {
        GameHarness h;
        h.bootLevel(1);
        PlayerInteraction* p = playToGoal(h);
        ASSERT_NE(p, nullptr);
        const Replay recorded = p->run();
        ASSERT_TRUE(h.stepUntil([&] { return p->nivelganado; }, 120));
        // One file per level, in a folder next to the preferences.
        const auto file = preferencesOf(h).parent_path() / "replays" / "level-1.txt";
        ASSERT_TRUE(std::filesystem::exists(file));
        // Done after the win has stored its own run, which would otherwise overwrite the planted
        // text, and before the menu is loaded.
        writeAll(file, c.text(recorded));

        LogCapture::start();
        h.rt().loadScene(game::scenes::Levels);
        h.step(3);
        h.world().findComponent<game::LevelTimes>()->watchBestRun(1);
        h.step(3);
        EXPECT_TRUE(LogCapture::contains(c.logged)) << c.what;
        ASSERT_NE(player(h), nullptr);
        // Refusing the run does not stop the level from opening: level 1 starts as an ordinary
        // game.
        EXPECT_FALSE(player(h)->replaying()) << c.what;
        EXPECT_EQ(player(h)->level, 1) << c.what;
    }
}

TEST(Replay, ATextThatIsNotAWholeRunIsRefused) {
    Replay r{.level = 3, .maze = 0xabcdef01, .timeMs = 50};
    // Two equal steps followed by two different ones, so the text has both a shared line and
    // single ones. The fractions and the negative value check that pushes come back exactly.
    r.pushes = {{0, 0}, {0, 0}, {37.5f, 0}, {-1.25f, 3}};
    const std::string good = r.serialize();
    std::string why;
    ASSERT_EQ(Replay::parse(good, why), r) << why;
    EXPECT_NE(good.find("\n2 00000000 00000000\n"), std::string::npos)
        << "equal steps share a line";

    // Changes the first match in the good text. The searched part has to be there, since replacing
    // at a position that was not found throws.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string cases[] = {
        "",
        replaced("maze3d-replay 1", "maze3d-replay 2"),
        replaced("steps 4", "steps 5"),  // fewer steps than it says
        replaced("steps 4", "steps 3"),  // more steps than it says
        replaced("level 3", "level x"),
        replaced("2 00000000", "0 00000000"),                    // an empty run
        replaced("2 00000000 00000000", "2 7fc00000 00000000"),  // not a number
        replaced("2 00000000 00000000", "2 00000000"),
    };
    for (const std::string& text : cases) {
        // Cleared before each parse, so that a reason left by the previous case cannot pass for
        // this one's.
        why.clear();
        EXPECT_FALSE(Replay::parse(text, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(PlayerPreferences, BestTimesAreReadLenientlyAndTwoGamesKeepTheBetterOne) {
    std::string skipped;
    auto v = game::PlayerPreferences::parse(
        "maze3d-preferences 1\nbest 4 1200\nbest 0 5\nbest 9 -1\nbest 7\nbest 8 12x\n", &skipped);
    EXPECT_EQ(v.bestMs, (std::map<int, int>{{4, 1200}}));
    EXPECT_NE(skipped.find("line 3"), std::string::npos) << skipped;
    EXPECT_NE(skipped.find("line 6"), std::string::npos) << skipped;

    testing_support::TempFolder folder;
    const auto file = folder.path() / "preferences.txt";
    // Both read the file before either writes, like two games open at once, so the second does not
    // know of the first one's 20000.
    game::PlayerPreferences one(file), other(file);
    EXPECT_TRUE(one.offerTime(5, 20000));
    EXPECT_FALSE(one.offerTime(5, 21000));
    EXPECT_TRUE(other.offerTime(5, 25000));  // its own best, but not the file's
    // Saving another level's time must not put the slower 25000 over the 20000 already in the
    // file.
    EXPECT_TRUE(other.offerTime(6, 9000));
    // A third reader sees the file alone: 20000 from one game and 9000 from the other.
    game::PlayerPreferences later(file);
    EXPECT_EQ(later.best(5), 20000);
    EXPECT_EQ(later.best(6), 9000);
}

}  // namespace
