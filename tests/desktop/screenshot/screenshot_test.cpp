// The renderer and the window under Xvfb, on scenes built here with known positions.

#include <SDL.h>
#include <unistd.h>

#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/store/resource_store.hpp"
#include "engine/store/settings_store.hpp"
#include "tests/desktop/screenshot/screenshot_fixture.hpp"
#include "tests/desktop/screenshot/test_scene.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/mazegen/maze_generator.hpp"

namespace desktop_test {
namespace {

TEST_F(Screenshot, TheCameraShowsTheBallAndTheGoalUnderTheOverlay) {
    open(TestScene::build);
    gl::Bitmap shot = frames(5);
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);

    Rgb ball = colorAt(shot, TestScene::project(TestScene::kBall));
    EXPECT_GT(ball.r, 0.45f);
    EXPECT_GT(ball.r, 2 * ball.g);
    EXPECT_GT(ball.r, 2 * ball.b);
    Rgb star = colorAt(shot, TestScene::project(TestScene::kStar));
    EXPECT_GT(star.r, 0.8f);  // bright: it glows
    EXPECT_GT(star.g, 0.7f);
    EXPECT_LT(star.b, star.g * 0.75f);
    Rgb floor = colorAt(shot, TestScene::project({-3, 0, 8}));
    EXPECT_GT(floor.g, floor.r);
    EXPECT_GT(floor.g, floor.b);
    Rgb wall =
        colorAt(shot, TestScene::project(TestScene::kWallCenter + engine::Vec3{0, 0, -0.25f}));
    EXPECT_GT(wall.r, wall.g);
    EXPECT_GT(wall.g, wall.b);
    // The wall is nearer than where its foot meets the floor behind it would be: a box, not a
    // decal. Its top face is lit brighter than its front.
    Rgb top = colorAt(shot, TestScene::project(TestScene::kWallCenter + engine::Vec3{0, 0.75f, 0}));
    EXPECT_GT(top.r + top.g + top.b, wall.r + wall.g + wall.b);

    Rgb button = colorAt(shot, plus(TestScene::kButtonCenter, {-120, 0}));
    EXPECT_NEAR(button.r, TestScene::kButtonColor.r, 0.03f);
    EXPECT_NEAR(button.g, TestScene::kButtonColor.g, 0.03f);
    EXPECT_NEAR(button.b, TestScene::kButtonColor.b, 0.03f);
    EXPECT_GT(inkIn(shot, TestScene::kButtonCenter, TestScene::kButtonSize).count, 300);
    EXPECT_GT(inkIn(shot, TestScene::kTitleCenter, TestScene::kTitleSize).count, 2000);
}

TEST_F(Screenshot, SpanishLettersHaveTheirMarks) {
    namespace ov = engine::overlay;
    open([](engine::Runtime& rt) {
        engine::GameObject* c = ov::canvas(rt.world(), {.name = "Canvas"});
        struct Letter {
            const char* name;
            engine::Vec2 center, size;
            const char* text;
            float fontSize;
        } letters[] = {
            {"Plain", {135, 480}, {250, 400}, "n", 220},
            {"Tilde", {405, 480}, {250, 400}, "ñ", 220},
            {"Open", {135, 800}, {250, 300}, "?", 160},
            {"Opening", {405, 800}, {250, 300}, "¿", 160},
        };
        for (const Letter& l : letters)
            ov::text({.parent = c,
                      .name = l.name,
                      .place = {.center = l.center, .size = l.size},
                      .text = l.text,
                      .fontSize = l.fontSize});
    });
    gl::Bitmap shot = frames(2);
    Ink n = inkIn(shot, {135, 480}, {250, 400});
    Ink tilde = inkIn(shot, {405, 480}, {250, 400});
    ASSERT_GT(n.count, 1000);
    EXPECT_GT(tilde.count, n.count * 1.08);
    EXPECT_LT(tilde.top, n.top - 20);  // the tilde sits above the letter
    // An inverted question mark is the same glyph turned: its dot at the top, not the bottom.
    Ink q = inkIn(shot, {135, 800}, {250, 300});
    Ink inverted = inkIn(shot, {405, 800}, {250, 300});
    ASSERT_GT(q.count, 500);
    EXPECT_NE(q.top, inverted.top);
}

TEST_F(Screenshot, AMissingPictureIsLoggedOnceAndDrawnAsAPlaceholder) {
    namespace ov = engine::overlay;
    open([](engine::Runtime& rt) {
        engine::GameObject* c = ov::canvas(rt.world(), {.name = "Canvas"});
        ov::image({.parent = c,
                   .name = "Gone",
                   .place = {.center = {270, 480}, .size = {256, 256}},
                   .picture = "no_such_picture"});
    });
    gl::Bitmap shot = frames(4);
    EXPECT_EQ(testing_support::LogCapture::count("no_such_picture"), 1u);
    Rgb inside = colorAt(shot, {270 - 64, 480 - 64});
    Rgb outside = colorAt(shot, {20, 20});
    EXPECT_GT(inside.r, 0.7f);  // the light checker, not the empty backdrop
    EXPECT_LT(outside.r, 0.2f);
}

// A canvas that fits the screen is laid out anew in the frame the window changes size, in the
// middle of its scene: a control anchored to a corner stays in that corner at the new scale, is
// drawn there and is clicked there; a canvas in plain pixels stays where it was.
TEST_F(Screenshot, TheOverlayIsLaidOutAnewWhenTheWindowChangesSize) {
    namespace ov = engine::overlay;
    int clicks = 0;
    open([&clicks](engine::Runtime& rt) {
        TestScene::build(rt);  // its canvas is in plain pixels
        engine::GameObject* c = ov::canvas(rt.world(), {.name = "Fitted", .fitScreen = true});
        ov::button({.parent = c,
                    .name = "Corner",
                    .place = {.anchor = ov::kBottomRight, .center = {-80, -60}, .size = {120, 80}},
                    .color = {0.1f, 0.8f, 0.3f, 1},
                    .onClick = [&clicks] { ++clicks; }});
    });
    frames(2);
    struct Case {
        int width, height;
        float scale;
    } cases[] = {{1080, 960, 1}, {270, 480, 0.5f}, {960, 540, 0.5625f}, {540, 960, 1}};
    for (const Case& c : cases) {
        SDL_SetWindowSize(platform_->window(), c.width, c.height);
        gl::Bitmap shot = frames(1, std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_EQ(shot.width, c.width);
        EXPECT_EQ(platform_->device().screenWidth(), c.width);
        engine::Vec2 corner{c.width - 80 * c.scale, c.height - 60 * c.scale};
        auto* rect = rt_->world().find("Corner")->getComponent<engine::OverlayRect>();
        EXPECT_NEAR(rect->screenCenter().x, corner.x, 0.5f) << c.width;
        EXPECT_NEAR(rect->screenCenter().y, corner.y, 0.5f) << c.width;
        EXPECT_NEAR(rect->screenSize().x, 120 * c.scale, 0.5f) << c.width;
        Rgb green = colorAt(shot, plus(corner, {-40 * c.scale, 0}));
        EXPECT_GT(green.g, 0.7f) << c.width;
        EXPECT_LT(green.r, 0.2f) << c.width;

        int before = clicks;
        SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, corner);
        SDL_PushEvent(&down);
        frames(1);
        SDL_Event up = mouseEvent(SDL_MOUSEBUTTONUP, corner);
        SDL_PushEvent(&up);
        frames(1);
        EXPECT_EQ(clicks, before + 1) << c.width;
    }
    // The canvas in pixels kept its place: its button is where it was built.
    auto* play = rt_->world().find("Play")->getComponent<engine::OverlayRect>();
    EXPECT_EQ(play->screenCenter(), TestScene::kButtonCenter);
}

SDL_Event keyEvent(Uint32 type, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event appEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

TEST_F(Screenshot, WindowInputReachesTheGame) {
    int clicks = 0;
    open([&clicks](engine::Runtime& rt) {
        TestScene::build(rt);
        rt.world().find("Play")->getComponent<engine::Button>()->addClickAction([&] { ++clicks; });
    });
    frames(1);
    // A click on the button.
    SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, TestScene::kButtonCenter);
    SDL_PushEvent(&down);
    frames(1);
    gl::Bitmap pressed = frames(1, "pressed");
    SDL_Event up = mouseEvent(SDL_MOUSEBUTTONUP, TestScene::kButtonCenter);
    SDL_PushEvent(&up);
    gl::Bitmap released = frames(1, "released");
    EXPECT_EQ(clicks, 1);
    // Held, the button looked darker and sat lower.
    Rgb p = colorAt(pressed, plus(TestScene::kButtonCenter, {-120, 0}));
    Rgb r = colorAt(released, plus(TestScene::kButtonCenter, {-120, 0}));
    EXPECT_LT(p.r + p.g + p.b, r.r + r.g + r.b - 0.2f);

    // An arrow key tilts the board over a quarter of a second, and lets go the same way.
    SDL_Event right = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    SDL_PushEvent(&right);
    frames(1);
    float early = rt_->input().acceleration().x;
    frames(16);
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.2f);
    EXPECT_NEAR(rt_->input().acceleration().x, desktop::TiltSensor::kMaxTilt, 1e-3);
    SDL_Event release = keyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT);
    SDL_PushEvent(&release);
    frames(20);
    EXPECT_NEAR(rt_->input().acceleration().x, 0, 1e-3);

    // Escape and Backspace are the back key.
    for (SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE}) {
        SDL_Event back = keyEvent(SDL_KEYDOWN, key);
        SDL_PushEvent(&back);
        frames(1);
        EXPECT_TRUE(rt_->input().backKeyDown()) << SDL_GetScancodeName(key);
        SDL_Event lift = keyEvent(SDL_KEYUP, key);
        SDL_PushEvent(&lift);
        frames(1);
        EXPECT_FALSE(rt_->input().backKeyDown());
    }
}

// A window that is left may never come back (its app killed in the background, the session
// ended): what the game wrote is saved the moment it loses focus, is minimised or goes to the
// background.
TEST_F(Screenshot, LeavingTheWindowSavesTheSettings) {
    testing_support::TempFolder data;
    start(options(), data.path());
    rt_->registerScene("Scene", TestScene::build);
    rt_->loadSceneNow("Scene");
    frames(1);
    struct Case {
        const char* what;
        SDL_Event event;
    } cases[] = {
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
        {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED)},
        {"background", appEvent(SDL_APP_WILLENTERBACKGROUND)},
    };
    int value = 0;
    for (Case& c : cases) {
        rt_->settings().setInt("LevelPassed", ++value);
        SDL_PushEvent(&c.event);
        frames(1);
        EXPECT_FALSE(rt_->settings().dirty()) << c.what;
        EXPECT_EQ(engine::SettingsStore(rt_->settings().file()).getInt("LevelPassed"), value)
            << c.what;
    }
}

TEST_F(Screenshot, RunStopsAfterItsFramesAndWritesTheScreenshot) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("maze-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    desktop::DesktopOptions o = options();
    o.frames = 3;
    o.screenshot = dir / "frame.png";
    o.multisample = 4;  // what a player gets
    open(TestScene::build, o);
    EXPECT_EQ(platform_->run(*rt_), 0);
    EXPECT_EQ(rt_->time().frameCount, 3u);
    std::string error;
    auto png = gl::readBitmap(o.screenshot, error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->width, 540);
    EXPECT_EQ(png->height, 960);
    std::filesystem::remove_all(dir);
}

TEST_F(Screenshot, AScreenshotThatCannotBeWrittenFailsTheRun) {
    desktop::DesktopOptions o = options();
    o.frames = 1;
    o.screenshot = "/nonexistent-folder/frame.png";
    open(TestScene::build, o);
    EXPECT_EQ(platform_->run(*rt_), 1);
    EXPECT_EQ(testing_support::LogCapture::count("cannot write the screenshot"), 1u);
}

// The largest level as the game shows it: the generated maze, the ball at its spawn, a camera
// behind and above, and the level's overlay (title, back button, mode buttons, joystick).
void buildLevel105(engine::Runtime& rt) {
    namespace ov = engine::overlay;
    auto& w = rt.world();
    w.createObject("Light")->addComponent<engine::DirectionalLight>();
    engine::TemplateNode level = mazegen::buildLevelTemplate(105);
    engine::GameObject* maze = rt.resources().instantiate(w, level);
    engine::Vec3 spawn = maze->findChild("Spawn")->position();
    engine::GameObject* camera = w.createObject("Camera");
    camera->setPosition(spawn + engine::Vec3{3, 8.5f, -3});
    camera->setRotation(engine::Quat::fromEulerDegrees(52, 0, 0));
    camera->addComponent<engine::Camera>();
    engine::GameObject* ball = w.createObject("Ball");
    ball->setPosition(spawn);
    auto* look = ball->addComponent<engine::MeshRenderer>();
    look->shape = engine::MeshShape::Sphere;
    look->material = "ball";
    look->color = TestScene::kBallColor;

    const float W = 540, H = 960;
    engine::GameObject* canvas = ov::canvas(w, {.name = "Canvas"});
    ov::text({.parent = canvas,
              .name = "txtNivel",
              .place = {.center = {W / 2, 48}, .size = {W * 0.5f, 60}},
              .text = "Nivel 105",
              .fontSize = 36});
    ov::button({.parent = canvas,
                .name = "btnVolver",
                .place = {.center = {58, 48}, .size = {84, 72}},
                .color = {0.1f, 0.1f, 0.16f, 0.7f},
                .text = "<",
                .fontSize = 40});
    ov::button({.parent = canvas,
                .name = "btnJoystick",
                .place = {.center = {W - 162, 52}, .size = {84, 84}},
                .picture = "joystick_on"});
    ov::button({.parent = canvas,
                .name = "btnPhone",
                .place = {.center = {W - 62, 52}, .size = {84, 84}},
                .picture = "phone_off"});
    engine::GameObject* stick =
        ov::image({.parent = canvas,
                   .name = "Joystick",
                   .place = {.center = {W / 2, H - 190}, .size = {230, 230}},
                   .color = {1, 1, 1, 0.85f},
                   .picture = "joystick_base"});
    stick->addComponent<engine::Joystick>()->setDeflection({0.6f, 0.5f});
    ov::image({.parent = stick,
               .name = "Knob",
               .place = {.size = {100, 100}},
               .color = {1, 1, 1, 0.95f},
               .picture = "joystick_knob"});
}

TEST_F(Screenshot, Level105DrawsWithinTheBudget) {
    open(buildLevel105);
    frames(10);
    const gl::FrameStats& stats = platform_->lastFrameStats();
    RecordProperty("drawCalls", stats.drawCalls);
    RecordProperty("triangles", int(stats.triangles));
    EXPECT_LE(stats.drawCalls, 20);
    EXPECT_GT(stats.triangles, 1000u);
    // Baked once for the level, not every frame.
    EXPECT_EQ(stats.staticRebuilds, 1);
}

}  // namespace
}  // namespace desktop_test
