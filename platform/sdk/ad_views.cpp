/*
 * Mirrors the AdScreen in overlay objects by polling it from update() instead of being told of
 * changes. attach() builds one canvas with a banner layer and a full-screen layer; update() then
 * compares the ids on screen with those last drawn and rebuilds only the layer whose ids differ.
 * Closing runs the other way: the close button and the back key call AdScreen::close(), and the
 * view itself comes down when update() next sees a different ad on top.
 */
#include "platform/sdk/ad_views.hpp"

#include <cmath>

#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/canvas_scaler.hpp"
#include "engine/runtime/runtime.hpp"

namespace sdk {
namespace ov = engine::overlay;

namespace {

constexpr int kSortOrder = 1000;  // over every canvas of the game
const engine::Color kBannerColor{0.98f, 0.98f, 0.96f, 1};
const engine::Color kInk{0.12f, 0.13f, 0.16f, 1};
const engine::Color kBackdrop{0.08f, 0.09f, 0.12f, 0.97f};
const engine::Color kCard{0.96f, 0.96f, 0.94f, 1};
const engine::Color kAccent{0.16f, 0.47f, 0.86f, 1};
const engine::Color kMuted{0.45f, 0.47f, 0.52f, 1};

// A network without a spelling here is shown by the string it came with.
std::string networkName(const std::string& network) {
    return network == "admob" ? "AdMob" : network == "unity" ? "Unity Ads" : network;
}

}  // namespace

// The component is added before its pointers are set, and update() uses screen_ and clock_
// unchecked, so attach() has to finish before the first update() runs.
AdViews* AdViews::attach(engine::Runtime& rt, AdScreen& screen, SdkClock& clock) {
    engine::World& w = rt.world();
    engine::GameObject* canvas =
        ov::canvas(w, {.name = "SdkAdViews", .sortOrder = kSortOrder, .fitScreen = true});
    w.setSurviveSceneLoads(canvas);
    auto* views = canvas->addComponent<AdViews>();
    views->screen_ = &screen;
    views->clock_ = &clock;
    views->canvas_ = canvas;
    views->bannerLayer_ =
        ov::rect({.parent = canvas, .name = "BannerLayer", .place = {.stretch = {1, 1}}});
    views->fullScreenLayer_ =
        ov::rect({.parent = canvas, .name = "FullScreenLayer", .place = {.stretch = {1, 1}}});
    return views;
}

void AdViews::update() {
    // The counter is read before the banners and the top ad. If an SDK thread changes the screen
    // between these reads, the counter is then ahead of screenChanges_ and the next update() looks
    // again; read last, it could mark a change as seen that was never drawn.
    const std::uint64_t changes = screen_->changes();
    // A playing video moves its countdown without moving the counter, so the screen is still read
    // while one is shown.
    if (changes == screenChanges_ && !videoShown_) return;
    screenChanges_ = changes;
    std::string ids;
    // The comma keeps different lists apart: ids 1 and 12 give "1,12,", while 11 and 2 give
    // "11,2,".
    for (const AdScreen::Banner& b : screen_->banners()) ids += std::to_string(b.id) + ",";
    if (ids != bannerIds_) {
        bannerIds_ = ids;
        rebuildBanners();
    }
    std::optional<AdScreen::FullScreen> top = screen_->top(clock_->now());
    // AdScreen numbers its ads from 1, so 0 is free to mean that none is up.
    int id = top ? top->id : 0;
    if (id != fullScreenId_) {
        fullScreenId_ = id;
        // The rebuilt countdown label starts empty; with -1 here, a first count of 5 differs from
        // the one remembered and is written in this same pass.
        secondsShown_ = -1;
        rebuildFullScreen(top);
    }
    videoShown_ = top && top->videoSeconds > 0;
    if (videoShown_) {
        // Rounded up, so 4.2 seconds left reads as 5, and 0 is reached only when nothing is left
        // to play. The label is rewritten only when this whole number changes.
        int left = int(std::ceil(top->secondsLeft));
        if (left != secondsShown_) {
            secondsShown_ = left;
            if (auto* t = countdown_ ? countdown_->getComponent<engine::Text>() : nullptr)
                t->text = left > 0 ? "Reward in " + std::to_string(left) + " s"
                                   : "Reward earned: close the ad";
        }
    }
}

// All banners hang from one group object, so the old set goes by destroying that group and a new
// one is built from the current list.
void AdViews::rebuildBanners() {
    engine::World& w = runtime().world();
    if (engine::GameObject* old = banners_.get()) w.destroy(old);
    engine::GameObject* canvas = canvas_.get();
    engine::GameObject* layer = bannerLayer_.get();
    if (!canvas || !layer) return;
    engine::GameObject* group =
        ov::rect({.parent = layer, .name = "Banners", .place = {.stretch = {1, 1}}});
    banners_ = group;
    int stacked = 0;
    for (const AdScreen::Banner& b : screen_->banners()) {
        // y grows downwards from the bottom edge: the first banner, 50 high, is centred at -25 and
        // just touches the edge, and a second at -75 sits directly on top of it.
        engine::GameObject* banner =
            ov::image({.parent = group,
                       .name = "Banner_" + b.network,
                       .place = {.anchor = ov::kBottom,
                                 .center = {0, -25 - 50.0f * float(stacked++)},
                                 .size = {320, 50}},
                       .color = kBannerColor});
        ov::text({.parent = banner,
                  .name = "Label",
                  .place = {.size = {310, 44}},
                  .text = "Test Ad · " + networkName(b.network),
                  .fontSize = 20,
                  .color = kInk});
    }
    if (auto* scaler = canvas->getComponent<engine::CanvasScaler>()) scaler->fit();
}

// With no ad this only takes the old view down. Both refs are cleared first, so update() cannot
// write a countdown into a label that belonged to the previous ad.
void AdViews::rebuildFullScreen(const std::optional<AdScreen::FullScreen>& ad) {
    engine::World& w = runtime().world();
    if (engine::GameObject* old = fullScreen_.get()) w.destroy(old);
    fullScreen_ = {};
    countdown_ = {};
    engine::GameObject* canvas = canvas_.get();
    engine::GameObject* layer = fullScreenLayer_.get();
    if (!ad || !canvas || !layer) return;
    AdScreen* screen = screen_;
    SdkClock* clock = clock_;
    const int id = ad->id;
    // The closure carries the ad's id, so a press handled after another ad has come on top cannot
    // close that one by mistake. It copies the two pointers instead of holding this component.
    auto close = [screen, clock, id] { screen->close(clock->now(), id); };

    engine::GameObject* backdrop = ov::image({.parent = layer,
                                              .name = "FullScreenAd",
                                              .place = {.stretch = {1, 1}},
                                              .color = kBackdrop,
                                              .blocksTouches = true});
    backdrop->addComponent<engine::BackKeyTarget>()->action = close;
    fullScreen_ = backdrop;
    engine::GameObject* card = ov::image(
        {.parent = backdrop, .name = "Card", .place = {.size = {460, 620}}, .color = kCard});
    ov::text({.parent = card,
              .name = "Title",
              .place = {.center = {0, -200}, .size = {420, 80}},
              .text = "Test Ad",
              .fontSize = 56,
              .color = kInk});
    ov::text({.parent = card,
              .name = "Network",
              .place = {.center = {0, -130}, .size = {420, 50}},
              .text = networkName(ad->network) +
                      (ad->kind == "rewarded" ? " rewarded video" : " interstitial"),
              .fontSize = 28,
              .color = kMuted});
    engine::GameObject* creative = ov::image({.parent = card,
                                              .name = "Creative",
                                              .place = {.center = {0, 40}, .size = {380, 220}},
                                              .color = kAccent});
    ov::text({.parent = creative,
              .name = "Label",
              .place = {.size = {360, 60}},
              .text = "Nice job! This is a test ad.",
              .fontSize = 26,
              .color = {1, 1, 1, 1}});
    // Only an ad with a video gets this label; for others countdown_ stays empty, which update()
    // checks for.
    if (ad->videoSeconds > 0)
        countdown_ = ov::text({.parent = card,
                               .name = "Countdown",
                               .place = {.center = {0, 220}, .size = {420, 50}},
                               .text = "",
                               .fontSize = 28,
                               .color = kInk});
    ov::button({.parent = backdrop,
                .name = "btnCloseAd",
                .place = {.anchor = ov::kTopRight, .center = {-50, 50}, .size = {72, 72}},
                .color = {1, 1, 1, 0.92f},
                .text = "X",
                .fontSize = 36,
                .textColor = kInk,
                .onClick = close});
    if (auto* scaler = canvas->getComponent<engine::CanvasScaler>()) scaler->fit();
}

}  // namespace sdk
