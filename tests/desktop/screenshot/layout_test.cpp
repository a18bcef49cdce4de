// The game's screens fit every window: at each size, from a small phone to a landscape desktop,
// every control lies inside the window, no two controls overlap, and on the scenes that carry a
// banner the bottom 7 % of the window stays free. The window changes size in the middle of each
// scene, as a player resizing it would, so each screen is laid out anew where it stands.

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/overlay/joystick.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/store/settings_store.hpp"
#include "game/flow/banner_area.hpp"
#include "game/flow/splash_controller.hpp"
#include "game/flow/stored_settings.hpp"
#include "game/levelmenu/level_menu.hpp"
#include "tests/desktop/screenshot/game_screens_fixture.hpp"

namespace desktop_test {
namespace {

struct Control {
    std::string name;
    engine::Vec2 min, max;  // window pixels
    bool onPageStrip;       // a level button: on show only on its own page
};

// What a player can touch or read on its own: buttons, joysticks, and texts that are not a
// button's label. A control's children are part of it.
void collectControls(const engine::GameObject& o, bool onStrip, std::vector<Control>& out) {
    if (!o.activeSelf()) return;
    onStrip = onStrip || o.name() == "mainContainer";
    auto* rect = o.getComponent<engine::OverlayRect>();
    auto* button = o.getComponent<engine::Button>();
    auto* joystick = o.getComponent<engine::Joystick>();
    auto* text = o.getComponent<engine::Text>();
    bool control = (button && button->enabled()) || (joystick && joystick->enabled()) ||
                   (text && text->enabled() && !text->text.empty());
    if (rect && control) {
        engine::Vec2 c = rect->screenCenter(), s = rect->screenSize();
        if (s.x > 0 && s.y > 0) {
            out.push_back({o.name(),
                           {c.x - s.x / 2, c.y - s.y / 2},
                           {c.x + s.x / 2, c.y + s.y / 2},
                           onStrip});
            return;
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (const engine::GameObject* c = o.child(i)) collectControls(*c, onStrip, out);
}

class Layout : public GameScreens {
  protected:
    // Resizes the window where the scene stands and checks what is on show under `root`, then
    // whatever else the screen must show.
    using Check = std::function<void(const gl::Bitmap&, const std::string& where)>;
    void checkEverySize(const char* screen, const char* root, bool banner, Check more = {}) {
        for (const WindowSize& size : kWindowSizes) {
            SDL_SetWindowSize(platform_->window(), size.width, size.height);
            gl::Bitmap shot = frames(2, std::string(screen) + "_" + sizeName(size));
            checkControls(screen, root, banner, size);
            if (more) more(shot, std::string(screen) + " at " + sizeName(size));
        }
    }

    void checkControls(const char* screen, const char* root, bool banner, WindowSize size) {
        const std::string where = std::string(screen) + " at " + sizeName(size);
        ASSERT_EQ(platform_->device().screenWidth(), size.width) << where;
        engine::GameObject* top = rt_->world().find(root);
        ASSERT_NE(top, nullptr) << where;
        std::vector<Control> controls;
        collectControls(*top, false, controls);
        ASSERT_GE(controls.size(), 2u) << where;

        const float W = float(size.width), H = float(size.height);
        const float bottom = banner ? H * (1 - game::kBannerShare) : H;
        auto inside = [&](const Control& c) {
            return c.min.x >= -0.5f && c.min.y >= -0.5f && c.max.x <= W + 0.5f &&
                   c.max.y <= bottom + 0.5f;
        };
        auto outside = [&](const Control& c) {
            return c.max.x <= 0.5f || c.min.x >= W - 0.5f || c.max.y <= 0.5f || c.min.y >= H - 0.5f;
        };
        std::vector<const Control*> shown;
        for (const Control& c : controls) {
            // A level button on another page is off the window, never cut by its edge.
            if (c.onPageStrip && outside(c)) continue;
            EXPECT_TRUE(inside(c)) << where << ": " << c.name << " spans (" << c.min.x << ", "
                                   << c.min.y << ") to (" << c.max.x << ", " << c.max.y << ")";
            shown.push_back(&c);
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Control& a = *shown[i];
                const Control& b = *shown[j];
                float dx = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
                float dy = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
                EXPECT_FALSE(dx > 0.5f && dy > 0.5f)
                    << where << ": " << a.name << " overlaps " << b.name;
            }
        shownCount_ = shown.size();
    }

    std::size_t shownCount_ = 0;
};

TEST_F(Layout, TheMainMenuFitsEveryWindow) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    frames(2);
    checkEverySize(
        "splash", "CanvasSplash", true, [&](const gl::Bitmap& shot, const std::string& at) {
            // The "new" sticker is whole on the window and leaves the free coin's label alone: it
            // hangs below the label's line.
            engine::OverlayRect& badge = rect("badgeNew");
            engine::OverlayRect& button = rect("btnFreeCoin");
            const float top = badge.screenCenter().y - badge.screenSize().y / 2;
            EXPECT_GE(top, 0) << at;
            EXPECT_LE(badge.screenCenter().x + badge.screenSize().x / 2, float(shot.width)) << at;
            const float label = 22 * button.screenSize().y / 64;  // the label's font, on screen
            EXPECT_GE(top, button.screenCenter().y + label / 2) << at;
        });
}

TEST_F(Layout, TheSettingsPanelFitsEveryWindow) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    frames(2);
    rt_->world().findComponent<game::splashController>()->OpenCloseSettingsPanel();
    engine::GameObject* play = rt_->world().find("btnPlay");
    checkEverySize("settings", "panelSettings", true, [&](const gl::Bitmap& shot, auto& where) {
        // The panel is opaque: the orange play button under it does not show through.
        Rgb under = colorAt(shot, play->getComponent<engine::OverlayRect>()->screenCenter());
        EXPECT_LT(under.r, 0.2f) << where;
        EXPECT_LT(under.g, 0.2f) << where;
    });
}

TEST_F(Layout, TheLevelMenuFitsEveryWindowOnEveryPage) {
    rt_->settings().setInt(game::keys::LevelPassed, 104);  // every page open, the last on show
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->loadScene(game::scenes::Levels);
    ASSERT_TRUE(reach(game::scenes::Levels));
    frames(30);  // the opening slide
    checkEverySize("levels_last_page", "CanvasNiveles", true);
    EXPECT_EQ(shownCount_, 15u + 5u);  // the last page's buttons, the title and four buttons
    // Back to the first page through its arrow, in the window size it was left in.
    auto* menu = rt_->world().findComponent<game::LevelMenu>();
    for (int i = 0; i < 6; ++i) {
        menu->GoLeft();
        frames(30);
    }
    EXPECT_EQ(menu->page, 0);
    checkEverySize("levels_first_page", "CanvasNiveles", true);
    EXPECT_EQ(shownCount_, 15u + 5u);
}

TEST_F(Layout, ALevelFitsEveryWindowWhileItIsPlayed) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    rt_->settings().setInt(game::keys::clevel, 2);
    rt_->loadScene(game::scenes::Game);
    ASSERT_TRUE(reach(game::scenes::Game));
    frames(60);
    checkEverySize("level", "CanvasGame", false);
}

// The consent popup over the main menu, in Spanish (its longest texts): every text, link and
// answer inside the window and clear of the banner's strip, none over another.
TEST_F(Layout, TheConsentPopupFitsEveryWindow) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    frames(2);
    privacy::InGDPRPopup::inicializarPopup();  // no ad server here: prepared as the registry would
    privacy::InGDPRPopup::esta->mostrarPopupGDPR();
    checkEverySize("consent", "PanelGDPR", true);
    EXPECT_EQ(shownCount_, 7u);  // the text, three links, the question and the two answers
}

}  // namespace
}  // namespace desktop_test

namespace desktop_test {
namespace {

SDL_Event keyDown(SDL_Scancode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    e.key.state = SDL_PRESSED;
    return e;
}

// F11 on a display without a window manager (the virtual display has none): the game lays out
// for the size the window really has, so every control stays on show, and a second F11 too.
TEST_F(Layout, F11KeepsEveryControlOnShowWithoutAWindowManager) {
    ASSERT_TRUE(reach(game::scenes::Splash));
    frames(200);  // past the first visit's lock
    for (int press = 1; press <= 2; ++press) {
        SDL_Event f11 = keyDown(SDL_SCANCODE_F11);
        SDL_PushEvent(&f11);
        gl::Bitmap shot = frames(10, "f11_" + std::to_string(press));
        const WindowSize real{shot.width, shot.height};
        EXPECT_EQ(platform_->device().screenWidth(), real.width) << press;
        EXPECT_EQ(platform_->device().screenHeight(), real.height) << press;
        checkControls("main menu after F11", "CanvasSplash", true, real);
        // The play button is drawn where it is laid out.
        Rgb play = colorAt(shot, rect("btnPlay").screenCenter());
        EXPECT_GT(play.r, 0.8f) << press;
        // The window stayed as it was, and a line says why.
        EXPECT_EQ(real.width, 540) << press;
        EXPECT_TRUE(testing_support::LogCapture::contains("full screen cannot be had")) << press;
        testing_support::LogCapture::clear();
    }
}

}  // namespace
}  // namespace desktop_test
