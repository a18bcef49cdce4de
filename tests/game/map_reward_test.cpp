// The map of a level, earned with a rewarded ad: the button asks, the reward opens the map for a
// countdown of 05:00 to 00:00 with its sound, the button closes it at once, and the map camera
// shows the whole maze.

#include <gtest/gtest.h>

#include <cmath>

#include "ads/mediation/publi_controller.hpp"
#include "engine/audio/audio.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/maze/player_interaction.hpp"
#include "tests/support/harness.hpp"

namespace {

using ads::PubliController;
using testing_support::GameHarness;
using testing_support::HarnessOptions;

class MapReward : public ::testing::Test {
  protected:
    void start(int level = 1, HarnessOptions options = {}) {
        h = std::make_unique<GameHarness>(options);
        h->bootLevel(level);
        h->step();
        player = h->world().findComponent<game::PlayerInteraction>();
        ASSERT_NE(player, nullptr);
        h->mixer().setClipLength("countdown", 30);  // longer than the map: its stop is ours
    }
    void reward(const char* network = "Admob") {
        PubliController::publiController->RecompensaIncentivado(network);
    }
    // What the player sees of the map: the countdown's text, "" while it is hidden.
    std::string countdown() {
        engine::Text* t = player->textoTiempo.get();
        return t && t->gameObject().activeInHierarchy() ? t->text : "";
    }
    bool mapOn() {
        return player->mapaMostrado && player->cameraMapa->enabled() &&
               !player->cameraNormal->enabled();
    }
    bool mapOff() {
        return !player->mapaMostrado && !player->cameraMapa->enabled() &&
               player->cameraNormal->enabled();
    }
    bool sounding() { return player->cuentaAtras->isPlaying(); }

    std::unique_ptr<GameHarness> h;
    game::PlayerInteraction* player = nullptr;
};

TEST_F(MapReward, TheRewardShowsTheMapFrom0500To0000WithItsSoundThenTheNormalCamera) {
    start();
    EXPECT_EQ(countdown(), "");
    ASSERT_TRUE(h->click("btnMapa"));
    EXPECT_TRUE(player->firstTime);
    EXPECT_TRUE(h->logged("aaa: Cargando Incentivado 0"));
    EXPECT_TRUE(mapOff());  // nothing opens before the reward
    EXPECT_TRUE(h->find("Toast")->getComponent<engine::Text>()->enabled());

    reward();
    EXPECT_TRUE(mapOn());
    EXPECT_TRUE(sounding());
    EXPECT_EQ(countdown(), "05:00");
    EXPECT_FALSE(player->firstTime);
    // Half-way through each second, the figure of that second.
    for (const char* shown : {"05:00", "04:00", "03:00", "02:00", "01:00", "00:00"}) {
        h->seconds(0.5);
        EXPECT_EQ(countdown(), shown);
        EXPECT_TRUE(mapOn()) << shown;
        h->seconds(0.5);
    }
    // Each second is waited from the frame the last one ended in: about six seconds in all.
    EXPECT_TRUE(h->stepUntil([&] { return mapOff(); }, 8));
    EXPECT_EQ(countdown(), "");
    EXPECT_FALSE(sounding());
    EXPECT_TRUE(mapOff());
    EXPECT_EQ(h->mixer().playCount("countdown"), 1u);
}

TEST_F(MapReward, TheButtonDuringTheCountdownClosesTheMapAtOnceAndForGood) {
    start();
    h->click("btnMapa");
    reward();
    h->seconds(2.2);
    ASSERT_EQ(countdown(), "03:00");
    ASSERT_TRUE(h->click("btnMapa"));
    EXPECT_TRUE(mapOff());
    EXPECT_EQ(countdown(), "");
    EXPECT_FALSE(sounding());
    EXPECT_FALSE(player->firstTime);  // closing asks for nothing
    h->seconds(6);
    EXPECT_TRUE(mapOff());
    EXPECT_EQ(countdown(), "");
}

TEST_F(MapReward, OnlyTheFirstRewardAfterAPressStartsACountdown) {
    start();
    // A reward nobody asked the map for (the coin's, for one) leaves the map alone.
    reward("Unity");
    h->seconds(1);
    EXPECT_TRUE(mapOff());
    EXPECT_EQ(countdown(), "");

    h->click("btnMapa");
    reward("Admob");
    h->seconds(2.5);
    reward("Nuestra");  // a second reward neither restarts nor stacks the countdown
    EXPECT_EQ(countdown(), "03:00");
    h->seconds(3.7);
    EXPECT_TRUE(mapOff());
    EXPECT_EQ(countdown(), "");
}

TEST_F(MapReward, ATimeScaleOfZeroHoldsTheCountdown) {
    start();
    h->click("btnMapa");
    reward();
    h->seconds(1.5);
    h->rt().time().timeScale = 0;
    h->seconds(10);
    EXPECT_EQ(countdown(), "04:00");
    EXPECT_TRUE(mapOn());
    h->rt().time().timeScale = 1;
    h->seconds(5);
    EXPECT_TRUE(mapOff());
}

TEST_F(MapReward, TheLevelHoldsOneRewardHandlerWhileEnabledAndNoneOnceItIsGone) {
    start();
    PubliController* live = PubliController::publiController;
    auto handlers = [&] { return live->DarRecompensaIncentivado.handlers()->size(); };
    const std::size_t withLevel = handlers();
    for (int i = 0; i < 3; ++i) {
        player->setEnabled(false);
        EXPECT_EQ(handlers(), withLevel - 1);
        player->setEnabled(true);
        EXPECT_EQ(handlers(), withLevel);
    }
    h->back();
    ASSERT_TRUE(h->stepUntilScene(game::scenes::Levels, 5));
    EXPECT_EQ(handlers(), withLevel - 1);
    reward();  // reaches no level
}

// Where a point of the world falls on the screen through a camera (-1..1 across and up), and
// whether it is in front of it.
struct OnScreen {
    float x, y;
    bool inFront;
};
OnScreen project(const engine::GameObject& cam, const engine::Camera& camera, engine::Vec3 p,
                 float aspect) {
    engine::Vec3 local = cam.rotation().inverse().rotate(p - cam.position());
    const float tanV = std::tan(camera.fieldOfView * 3.14159265f / 360);
    return {local.x / (local.z * tanV * aspect), local.y / (local.z * tanV), local.z > 0};
}

TEST_F(MapReward, TheMapCameraShowsTheWholeMazeAndFollowsTheBallWhereItCan) {
    struct Case {
        int level;
        int width, height;
    };
    for (Case c : {Case{1, 540, 960}, Case{50, 540, 960}, Case{105, 540, 960}, Case{105, 960, 540},
                   Case{105, 360, 640}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        start(c.level, {.screenWidth = c.width, .screenHeight = c.height});
        h->click("btnMapa");
        reward();
        engine::GameObject* ball = &player->gameObject();
        player->rb->setFreezePosition(true);  // the ball stays where the test puts it
        engine::GameObject* cam = &player->cameraMapa->gameObject();
        const float aspect = float(c.width) / float(c.height);
        // Wherever the ball is, every corner of the maze's walls is on the screen.
        engine::GameObject* maze = player->laberinto();
        ASSERT_NE(maze, nullptr);
        engine::GameObject* floor = maze->findChild("Floor");
        ASSERT_NE(floor, nullptr);
        const engine::Vec3 f = floor->position();
        const float half = floor->getComponent<engine::MeshRenderer>()->size.x / 2;
        for (engine::Vec3 at : {ball->position(), engine::Vec3{f.x, 0.5f, f.z},
                                engine::Vec3{f.x + half - 1, 0.5f, f.z - half + 1}}) {
            ball->setPosition(at);
            h->step(2);
            // Clear of the top bar with the countdown and of the joystick.
            const float top = 1 - 2 * player->mapTopCover + 1e-4f;
            const float bottom = -1 + 2 * player->mapBottomCover - 1e-4f;
            for (float sx : {-1.0f, 1.0f})
                for (float sz : {-1.0f, 1.0f}) {
                    OnScreen s = project(*cam, *player->cameraMapa.get(),
                                         {f.x + sx * half, 1.5f, f.z + sz * half}, aspect);
                    EXPECT_TRUE(s.inFront);
                    EXPECT_LE(std::abs(s.x), 1.0001f);
                    EXPECT_GE(s.y, bottom);
                    EXPECT_LE(s.y, top);
                }
            // The ball is always in view.
            OnScreen b = project(*cam, *player->cameraMapa.get(), ball->position(), aspect);
            EXPECT_LE(std::abs(b.x), 1.0f);
            EXPECT_LE(std::abs(b.y), 1.0f);
        }
        // Across one of the screen's sides the view has room to spare: there the camera stays
        // right above the ball as it moves.
        ball->setPosition({f.x, 0.5f, f.z});
        h->step(2);
        const engine::Vec3 before = cam->position();
        ball->setPosition({f.x + 0.5f, 0.5f, f.z + 0.5f});
        h->step(2);
        const engine::Vec3 after = cam->position();
        EXPECT_TRUE(std::abs(after.x - before.x - 0.5f) < 0.01f ||
                    std::abs(after.z - before.z - 0.5f) < 0.01f)
            << after.x - before.x << ", " << after.z - before.z;
    }
}

}  // namespace
