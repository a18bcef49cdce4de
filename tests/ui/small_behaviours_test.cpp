// The UI kit's small pieces: toasts and delayed tasks against game time, the text helpers, the
// green bar and the localised picture.

#include <gtest/gtest.h>

#include "engine/overlay/widgets.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/c_extension.hpp"
#include "ui/cambiar_color_barra.hpp"
#include "ui/localizar_imagen.hpp"
#include "ui/timer.hpp"
#include "ui/toast_message.hpp"

namespace ui_test {
namespace {

namespace ov = engine::overlay;

class ToastTest : public ::testing::Test {
  protected:
    ToastTest() {
        engine::GameObject* o = ov::text({.parent = run.canvas(), .name = "Toast"});
        text = o->getComponent<engine::Text>();
        text->setEnabled(false);
        text->color = {1, 0, 0, 1};  // a toast is white whatever the text was
        toast = o->addComponent<ui::toastMessage>();
        toast->txt = text;
        run.frames(1);  // toasts start inside a frame, which has its game time
    }
    // Frames until the text is hidden again, at most `limit`.
    int framesShown(int limit = 1000) {
        int n = 0;
        while (text->enabled() && n < limit) {
            run.frames(1);
            ++n;
        }
        return n;
    }
    UiRun run;
    engine::Text* text = nullptr;
    ui::toastMessage* toast = nullptr;
};

TEST_F(ToastTest, FadesInStaysAndFadesOutThenHidesOpaqueWhite) {
    toast->showToast("Hola");
    EXPECT_EQ(text->text, "Hola");
    EXPECT_TRUE(text->enabled());
    // The fade's first frame already shows one frame's progress.
    EXPECT_NEAR(text->color.a, (1.0f / 60) / 0.5f, 1e-4);
    EXPECT_EQ(text->color.r, 1);
    EXPECT_EQ(text->color.g, 1);
    run.frames(29);  // half a second in: fully in
    EXPECT_FLOAT_EQ(text->color.a, 1);
    run.frames(123);  // the stay is over: fading out
    EXPECT_LT(text->color.a, 1);
    // 0.5 + 2 + 0.5 seconds, and the frame in which the last phase sees its time is up (sums of
    // frame times may take one frame more to reach a phase's length).
    EXPECT_NEAR(29 + 123 + framesShown(), 181, 1);
    EXPECT_EQ(text->color, (engine::Color{1, 1, 1, 1}));
}

TEST_F(ToastTest, AStayOfZeroGoesStraightFromTheFadeInToTheFadeOut) {
    toast->showToast("Ya", 0);
    EXPECT_NEAR(framesShown(), 61, 1);
}

TEST_F(ToastTest, ATimeScaleOfZeroHoldsToastsAndDelayedTasksUntilItIsBackAtOne) {
    int ran = 0;
    ui::Timer::Schedule(toast, 1, [&] { ++ran; });
    toast->showToast("Pausa");
    run.frames(20);
    const float alpha = text->color.a;
    run.rt().time().timeScale = 0;
    run.seconds(10);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(text->enabled());
    EXPECT_FLOAT_EQ(text->color.a, alpha);
    run.rt().time().timeScale = 1;
    run.seconds(1);
    EXPECT_EQ(ran, 1);
    EXPECT_LT(framesShown(), 3 * 60);
    EXPECT_FALSE(text->enabled());
}

TEST(Timer, ADelayOfZeroRunsOnALaterFrameAndAnInactiveOwnerDropsTheTask) {
    UiRun run;
    engine::GameObject* owner = ov::rect({.parent = run.canvas(), .name = "Owner"});
    auto* component = owner->addComponent<engine::Image>();
    int ran = 0;
    ui::Timer::Schedule(component, 0, [&] { ++ran; });
    EXPECT_EQ(ran, 0);  // never during the call
    EXPECT_EQ(ui::Timer::behaviour.get(), component);
    run.frames(1);
    EXPECT_EQ(ran, 1);

    ui::Timer::Schedule(component, 0.5f, [&] { ++ran; });
    run.frames(10);
    owner->setActive(false);  // the wait goes with the object's routines
    owner->setActive(true);
    run.seconds(1);
    EXPECT_EQ(ran, 1);

    owner->setActive(false);
    ui::Timer::Schedule(component, 0, [&] { ++ran; });
    run.frames(2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(testing_support::LogCapture::contains("is inactive and runs no routines"));
}

TEST(CExtension, SetTimeTextGivesThePrefixThenMinutesAndSecondsWithHoursDropped) {
    UiRun run;
    auto* text = ov::text({.parent = run.canvas(), .name = "Time"})->getComponent<engine::Text>();
    struct Case {
        int seconds;
        const char* shown;
    };
    for (Case c : {Case{0, "T 00:00"}, Case{5, "T 00:05"}, Case{59, "T 00:59"}, Case{60, "T 01:00"},
                   Case{75, "T 01:15"}, Case{300, "T 05:00"}, Case{3599, "T 59:59"},
                   Case{3600, "T 00:00"}, Case{3725, "T 02:05"}, Case{-75, "T -01:-15"}}) {
        ui::CExtension::SetTimeText(text, "T ", c.seconds);
        EXPECT_EQ(text->text, c.shown) << c.seconds;
    }
}

TEST(CExtension, SetTextFillsATextAndLeavesAnObjectWithoutOneAlone) {
    UiRun run;
    engine::GameObject* labelled = ov::text({.parent = run.canvas(), .name = "A", .text = "a"});
    engine::GameObject* bare = ov::image({.parent = run.canvas(), .name = "B"});
    ui::CExtension::SetText(labelled, "nuevo");
    ui::CExtension::SetText(bare, "nuevo");
    EXPECT_EQ(labelled->getComponent<engine::Text>()->text, "nuevo");
    EXPECT_EQ(bare->getComponents<engine::Text>().size(), 0u);
    EXPECT_EQ(testing_support::LogCapture::entries().size(), 0u);
    ui::CExtension::SetText(static_cast<engine::GameObject*>(nullptr), "x");
    EXPECT_TRUE(testing_support::LogCapture::contains("CExtension.SetText: no object"));
}

TEST(SmallBehaviours, TheBarTurnsGreenAndThePictureFollowsTheSystemLanguage) {
    for (const char* locale : {"es_ES", "es_MX", "ca_ES", "eu_ES", "pt_BR", "en_US", "de"}) {
        UiRun run(locale);
        engine::GameObject* bar = ov::image({.parent = run.canvas(), .name = "Bar"});
        bar->addComponent<ui::cambiarColorBarra>();
        engine::GameObject* badge = ov::image({.parent = run.canvas(), .name = "Badge"});
        auto* localised = badge->addComponent<ui::LocalizarImagen>();
        localised->imIng = "badge_new";
        localised->imEsp = "badge_nuevo";
        run.frames(1);
        EXPECT_EQ(bar->getComponent<engine::Image>()->color, ui::cambiarColorBarra::kGreen);
        const bool spanish = std::string(locale).rfind("es", 0) == 0;
        EXPECT_EQ(badge->getComponent<engine::Image>()->picture,
                  spanish ? "badge_nuevo" : "badge_new")
            << locale;
    }
}

}  // namespace
}  // namespace ui_test
