/*
 * Builds the pages of level buttons and moves between them. On start the template page is cloned
 * once per further page and filled with buttons, then the strip slides to the page of the player's
 * progress. Arrows and releases change the page number and call slideTo, which shuts canmove until
 * its tween reports back through dotclicked; drags and arrows are ignored meanwhile. A drag shifts
 * the pages inside the strip, not the strip itself, and sets isMoving, which blocks level clicks
 * until the frame of the release ends. A chosen level reaches the game scene through the clevel
 * setting.
 */
#include "game/levelmenu/level_menu.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/input/device.hpp"
#include "engine/overlay/canvas_scaler.hpp"
#include "engine/overlay/rect.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/tween/tween.hpp"
#include "game/flow/stored_settings.hpp"

namespace game {

using engine::GameObject;

namespace {

// The level button holds other texts too (best time, replay control), so this relies on the
// number's label being the first one the search meets.
engine::Text* numberLabel(GameObject& button) {
    return button.getComponentInChildren<engine::Text>();
}

}  // namespace

void LevelMenu::start() {
    // Must come first: it corrects perpage, which is a divisor below, sets pages, and creates the
    // page copies that groups then collects.
    initView();
    mainContainer = runtime().world().find("mainContainer");
    GameObject* strip = engine::require(mainContainer.get(), "mainContainer");
    groups.clear();
    for (std::size_t k = 0; k < strip->childCount(); ++k) groups.push_back(strip->child(k));
    int passed = runtime().settings().getInt(keys::LevelPassed, 0);
    // With every level won the page after the last would be asked for: open the last one.
    initPageLevel(std::clamp(passed / perpage, 0, pages));
    // A window of another size makes the pages wider or narrower: they are laid out anew, the
    // current page on show.
    if (auto* scaler = gameObject().getComponent<engine::CanvasScaler>()) {
        engine::Ref<LevelMenu> self = this;
        scaler->subscribeResized([self] {
            if (self) self->layoutPages();
        });
    }
}

float LevelMenu::pageWidth() const {
    GameObject* background = engine::require(gameObject().findChild("Background"), "Background");
    return engine::require(background->getComponent<engine::OverlayRect>(), "Background rectangle")
        ->width();
}

// Places page k at W * k and the strip at -W * page: with W 540 and page 2 the strip stands at
// -1080. The pages are placed before any slide is restarted, because slideTo reads its target from
// them.
void LevelMenu::layoutPages() {
    GameObject* strip = mainContainer.get();
    if (!strip) return;
    const float W = pageWidth();
    for (std::size_t k = 0; k < gContainer.size(); ++k) {
        GameObject* container = gContainer[k].get();
        if (!container) continue;
        container->setLocalPosition({W * float(k), 0, 0});
        if (auto* r = container->getComponent<engine::OverlayRect>()) r->size.x = W;
    }
    engine::Vec3 at = strip->localPosition();
    strip->setLocalPosition({-W * float(page), at.y, at.z});
    // A slide on its way to where the page was goes to where it is now.
    if (runtime().tweens().running(*strip)) slideTo(page);
}

void LevelMenu::initView() {
    auto& rt = runtime();
    auto& world = rt.world();
    // perpage divides here and in start, so zero must not get past this point.
    if (perpage < 1) {
        engine::Log::error("LevelMenu: perpage must be at least 1; using 1");
        perpage = 1;
    }
    const float W = pageWidth();

    GameObject* tmpl = engine::require(levelButton.get(), "levelButton");
    GameObject* first = engine::require(tmpl->parent(), "the first page container");
    GameObject* strip = engine::require(first->parent(), "the page strip");

    // Index of the last page, not the number of pages: 105 levels at 15 a page give 119 / 15 - 1 =
    // 6, for seven pages. The division rounds up, so a partly filled last page counts.
    pages = (TOTALLEVELS + perpage - 1) / perpage - 1;
    gContainer = {first};
    if (auto* r = first->getComponent<engine::OverlayRect>()) r->size.x = W;  // a page is W wide
    tmpl->setLocalScale({1, 1, 1});
    // Runs for k = 1 to 6 with the default sizes. The copies are made before any level button is
    // added, so they do not carry the first page's levels with them.
    for (int k = 1; k * perpage < TOTALLEVELS; ++k) {
        GameObject* copy = world.clone(*first, strip);
        copy->setLocalPosition({W * float(k), 0, 0});
        gContainer.push_back(copy);
    }

    const int passed = rt.settings().getInt(keys::LevelPassed, 0);
    for (int i = 0; i < TOTALLEVELS; ++i) {
        GameObject* button = world.clone(*tmpl, nullptr);
        button->setPosition({0, 0, 0});
        button->setRotation({});
        // i counts from 0: i = 14 (level 15) goes to page 0 and i = 15 (level 16) opens page 1.
        button->setParent(gContainer[std::size_t(i / perpage)].get(), true);
        button->setActive(true);
        button->setLocalScale({1, 1, 1});
        // With 3 levels won, i = 0 to 3 pass, so levels 1 to 4 are open. Only these get a "levelN"
        // name, a click action and a number; LevelTimes finds its buttons by that name. The first
        // level is open whatever the stored value.
        if (i == 0 || i <= passed) {
            button->setName("level" + std::to_string(i + 1));
            if (auto* b = button->getComponent<engine::Button>()) {
                engine::ObjectRef self = button;
                engine::Ref<LevelMenu> menu = this;
                b->addClickAction([menu, self] {
                    if (menu && self) menu->clickLevel(self.get());
                });
            }
            if (GameObject* lock = button->findChild("lock"))
                if (auto* img = lock->getComponent<engine::Image>()) img->setEnabled(false);
            if (auto* label = numberLabel(*button)) label->text = std::to_string(i + 1);
        }
    }
}

void LevelMenu::initPageLevel(int auxPage) {
    page = auxPage;
    slideTo(page);
}

// The target is the page's present position negated, which also absorbs a drag. If a drag moved
// the pages by -200, page 1 stands at 340 instead of 540; the strip goes to -340 and the page
// still lands at 0.
void LevelMenu::slideTo(int p) {
    canmove = false;
    GameObject* strip = mainContainer.get();
    if (p < 0 || p >= int(gContainer.size()) || !strip || !gContainer[std::size_t(p)]) return;
    engine::Ref<LevelMenu> self = this;
    engine::MoveTo request;
    request.x = -gContainer[std::size_t(p)]->localPosition().x;
    request.isLocal = true;
    request.time = 0.3f;
    request.easeType = engine::Ease::EaseOutExpo;
    // Keeps the slide independent of the game's time scale; canmove comes back only when the slide
    // completes.
    request.ignoreTimeScale = true;
    request.onComplete = "dotclicked";
    request.onCompleteAction = [self] {
        if (self) self->dotclicked();
    };
    runtime().tweens().moveTo(*strip, std::move(request));
}

void LevelMenu::GoRight() {
    if (!canmove || page >= pages) return;
    ++page;
    slideTo(page);
}

void LevelMenu::GoLeft() {
    if (!canmove || page <= 0) return;
    --page;
    slideTo(page);
}

void LevelMenu::returnPage() {
    slideTo(page);
}

void LevelMenu::dotclicked() {
    canmove = true;
}

void LevelMenu::move(float dis) {
    if (!canmove) return;
    GameObject* strip = engine::require(mainContainer.get(), "mainContainer");
    // Moves each page and leaves the strip where it is, so the next slideTo has to make up for the
    // shift.
    for (std::size_t k = 0; k < strip->childCount(); ++k)
        if (GameObject* c = strip->child(k)) c->translate({dis, 0, 0});
    isMoving = true;
}

// On the last page there is nowhere to go, but the drag has shifted the pages, so the current page
// is slid back into place.
void LevelMenu::goForward() {
    if (page >= 0 && page < pages)
        GoRight();
    else
        returnPage();
}

void LevelMenu::goBack() {
    if (page >= 1 && page <= pages)
        GoLeft();
    else
        returnPage();
}

// Settles a released drag. The size of force only picks the thresholds; the direction comes from
// where the page stands. On a screen 1080 wide, a force under 1 goes forward below 270 and back
// above 1080, and otherwise returns. A stronger one splits at 540.
void LevelMenu::swipePage(float force) {
    GameObject* current =
        page >= 0 && page < int(groups.size()) ? groups[std::size_t(page)].get() : nullptr;
    const float X = engine::require(current, "the current page container")->position().x;
    const int screenWidth = runtime().device().screenWidth();
    if (std::abs(force) < 1) {
        if (X < float(screenWidth / 4))
            goForward();
        else if (X > float(screenWidth))
            goBack();
        else
            returnPage();
    } else {
        if (X < float(screenWidth / 2))
            goForward();
        else if (X > float(screenWidth / 2))
            goBack();
        else
            returnPage();
    }
    // A clear still pending from an earlier release is dropped, so one routine at a time resets
    // isMoving.
    stopRoutine("swiped");
    startRoutine(swiped(), "swiped");
}

engine::Routine LevelMenu::swiped() {
    // Waiting for the end of the frame keeps isMoving set while the click of the same release is
    // delivered, so clickLevel ignores it.
    co_await engine::endOfFrame();
    isMoving = false;
}

// Reads the level back from the label that initView wrote, so "7" stores 7; changing the label's
// format would change the level loaded. The choice is flushed before the scene changes.
void LevelMenu::clickLevel(GameObject* button) {
    if (isMoving || !button) return;
    auto& rt = runtime();
    int number = 0;
    if (auto* label = numberLabel(*button)) {
        const std::string& t = label->text;
        std::from_chars(t.data(), t.data() + t.size(), number);
    }
    rt.settings().setInt(keys::clevel, number);
    rt.settings().flush();
    rt.loadScene(scenes::Game);
}

void LevelMenu::continueLevel() {
    auto& rt = runtime();
    int passed = rt.settings().getInt(keys::LevelPassed, 0);
    // With nothing won yet the smallest of the two is 0, a level that does not exist: start at
    // the first level instead.
    rt.settings().setInt(keys::clevel, std::max(1, std::min(passed, TOTALLEVELS)));
    rt.loadScene(scenes::Game);
}

void LevelMenu::loadGameScene() {
    runtime().loadScene(scenes::Game);
}
void LevelMenu::loadMainScene() {
    runtime().loadScene(scenes::Splash);
}
void LevelMenu::backToSplash() {
    runtime().loadScene(scenes::Splash);
}
void LevelMenu::debugtext(const std::string&) {}

}  // namespace game
