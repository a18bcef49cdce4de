// The consent popup in the window, over the main menu: its dark backdrop, its window with the
// wrapped explanatory text, the three policy links, the question and the two answers, each in
// its own place, in Spanish and in English.

#include <SDL.h>

#include "ads/mediation/publi_controller.hpp"
#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/overlay/widgets.hpp"
#include "game/flow/scenes.hpp"
#include "game/flow/stored_settings.hpp"
#include "tests/desktop/screenshot/screenshot_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace desktop_test {
namespace {

// Pixels of the policy links' light blue in a rectangle.
int lightBlueIn(const gl::Bitmap& image, engine::Vec2 center, engine::Vec2 size) {
    return pixelsIn(image, center, size, [](const std::uint8_t* px) {
        return px[2] > 200 && px[1] > 140 && px[0] < 180;
    });
}

class ConsentPopupInTheWindow : public Screenshot {
  protected:
    // The game on a device of `locale`, up to the main menu.
    void boot(const char* locale) {
        desktop::DesktopOptions o = options();
        o.locale = locale;
        start(o, data_.path());
        ASSERT_TRUE(rt_);
        game::registerScenes(*rt_);
        rt_->loadSceneNow(game::scenes::First);
        for (int i = 0; i < 600 && rt_->activeScene() != game::scenes::Splash; ++i) frames(1);
        ASSERT_EQ(rt_->activeScene(), game::scenes::Splash);
    }
    void checkPopup(const char* language);
    engine::OverlayRect& rectOf(const char* path) {
        engine::GameObject* o = popup().gameObject().findChild(path);
        EXPECT_NE(o, nullptr) << path;
        static engine::OverlayRect none;
        auto* r = o ? o->getComponent<engine::OverlayRect>() : nullptr;
        return r ? *r : none;
    }
    privacy::InGDPRPopup& popup() { return *privacy::InGDPRPopup::esta; }

    testing_support::TempFolder data_;
};

// Everything of the popup in its place, then a tap on reject in the window.
void ConsentPopupInTheWindow::checkPopup(const char* language) {
    gl::Bitmap menu = frames(10);
    engine::GameObject* title = rt_->world().find("Title");
    ASSERT_NE(title, nullptr);
    const engine::Vec2 titleAt = title->getComponent<engine::OverlayRect>()->screenCenter();

    // This run has no ad server, so the registry is never built: the popup is prepared as the
    // registry would, and opened as the main menu's ad settings do.
    ASSERT_NE(privacy::InGDPRPopup::esta, nullptr);
    privacy::InGDPRPopup::inicializarPopup();
    popup().mostrarPopupGDPR();
    gl::Bitmap shot = frames(5, language);

    // The menu shows darkened through the backdrop; the window is opaque navy.
    EXPECT_LT(brightness(colorAt(shot, titleAt)), brightness(colorAt(menu, titleAt)) * 0.5f);
    engine::OverlayRect& window = rectOf("PanelGDPR/Window");
    Rgb navy = colorAt(shot, plus(window.screenCenter(), {-window.screenSize().x / 2 + 6, 0}));
    EXPECT_LT(brightness(navy), 0.15f);
    EXPECT_GT(navy.b, navy.r);
    // The window stays clear of the banner's strip at the bottom.
    EXPECT_LT(window.screenCenter().y + window.screenSize().y / 2, 960 * 0.93f);

    // The explanatory text is wrapped on many lines inside its box, and nothing spills out of
    // it onto the links under it.
    engine::OverlayRect& text = rectOf("PanelGDPR/Window/TextoGeneral");
    EXPECT_GE(inkLines(shot, text.screenCenter(), text.screenSize()), 9);
    engine::OverlayRect& links = rectOf("PanelGDPR/Window/ContenedorLinks");
    const float gapTop = text.screenCenter().y + text.screenSize().y / 2;
    const float gapBottom = links.screenCenter().y - links.screenSize().y / 2;
    ASSERT_GT(gapBottom, gapTop);
    EXPECT_EQ(inkIn(shot, {text.screenCenter().x, (gapTop + gapBottom) / 2},
                    {text.screenSize().x, gapBottom - gapTop})
                  .count,
              0);
    // Each of the three links shows its label in light blue.
    for (const char* link :
         {"PanelGDPR/Window/ContenedorLinks/Link0", "PanelGDPR/Window/ContenedorLinks/Link1",
          "PanelGDPR/Window/ContenedorLinks/Link2"}) {
        engine::OverlayRect& r = rectOf(link);
        EXPECT_GT(lightBlueIn(shot, r.screenCenter(), r.screenSize()), 150) << link;
    }
    // The question in yellow; accept green and reject grey, their captions in ink.
    engine::OverlayRect& question = rectOf("PanelGDPR/Window/Pregunta");
    int yellow = 0;
    for (int y = int(question.screenCenter().y - question.screenSize().y / 2);
         y < int(question.screenCenter().y + question.screenSize().y / 2); ++y)
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* px = shot.at(x, y);
            yellow += px[0] > 200 && px[1] > 160 && px[2] < 140;
        }
    EXPECT_GT(yellow, 200);
    engine::OverlayRect& accept = rectOf("PanelGDPR/Window/btnAceptar");
    engine::OverlayRect& reject = rectOf("PanelGDPR/Window/btnRechazar");
    Rgb green = colorAt(shot, plus(accept.screenCenter(), {-accept.screenSize().x / 2 + 8, 0}));
    EXPECT_GT(green.g, green.r * 1.5f);
    Rgb grey = colorAt(shot, plus(reject.screenCenter(), {-reject.screenSize().x / 2 + 8, 0}));
    EXPECT_NEAR(grey.r, 0.36f, 0.06f);
    EXPECT_NEAR(grey.b, 0.52f, 0.06f);
    EXPECT_GT(inkIn(shot, accept.screenCenter(), accept.screenSize()).count, 100);
    EXPECT_GT(inkIn(shot, reject.screenCenter(), reject.screenSize()).count, 100);

    // A tap on reject in the window answers and closes it.
    SDL_Event down = mouseEvent(SDL_MOUSEBUTTONDOWN, reject.screenCenter());
    SDL_Event up = mouseEvent(SDL_MOUSEBUTTONUP, reject.screenCenter());
    SDL_PushEvent(&down);
    frames(2);
    SDL_PushEvent(&up);
    frames(2);
    EXPECT_EQ(rt_->settings().getInt(game::keys::GDPR_Aceptado, 0), 2);
    EXPECT_FALSE(popup().gameObject().child(0)->activeSelf());
}

TEST_F(ConsentPopupInTheWindow, ShowsItsSpanishTextsOverADarkenedMenu) {
    boot("es_ES");
    checkPopup("es");
}

TEST_F(ConsentPopupInTheWindow, ShowsItsEnglishTextsOverADarkenedMenu) {
    boot("en_GB");
    checkPopup("en");
}

}  // namespace
}  // namespace desktop_test
