/*
 * Checks how a level menu page takes loose buttons into its slots, scales them and spreads them
 * out, and in what order the child listing helper returns objects. The fixture builds a page by
 * hand on a headless runtime, with no scene loaded. A test adds buttons, lets a few frames pass
 * until they are scaled, and only then asks for the paddings, because these are worked out from
 * the scaled size.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/layout.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/levelmenu/helper.hpp"
#include "game/levelmenu/page.hpp"
#include "platform/headless/headless_platform.hpp"
#include "tests/support/log_capture.hpp"

namespace {

namespace ov = engine::overlay;

// A 400 x 600 page of three 400 x 180 rows of three 100 x 100 slots.
class PageTest : public ::testing::Test {
  protected:
    // Log capture starts before anything is built, as the padding test reads the page's log lines.
    // Slots are listed row by row, so the slot in row r and column c is items[r * 3 + c], and
    // filling in order completes the top row first.
    PageTest() : rt(platform.services(), {}) {
        testing_support::LogCapture::start();
        auto& w = rt.world();
        engine::GameObject* canvas = ov::canvas(w, {.name = "canvas"});
        pageObject = ov::rect({.parent = canvas,
                               .name = "page",
                               .place = {.center = {200, 300}, .size = {400, 600}}});
        pageObject->addComponent<engine::VerticalLayout>()->spacing = 10;
        page = pageObject->addComponent<game::Page>();
        for (int r = 0; r < 3; ++r) {
            engine::GameObject* row =
                ov::rect({.parent = pageObject, .name = "row", .place = {.size = {400, 180}}});
            row->addComponent<engine::HorizontalLayout>()->spacing = 10;
            page->panels.push_back(row);
            for (int c = 0; c < 3; ++c)
                page->items.push_back(
                    ov::rect({.parent = row, .name = "slot", .place = {.size = {100, 100}}}));
        }
    }
    game::BotonNivel* button(float size) {
        // Loose, as a level button is before a page takes it.
        engine::GameObject* o = rt.world().createObject("button");
        o->addComponent<engine::OverlayRect>()->size = {size, size};
        return o->addComponent<game::BotonNivel>();
    }
    // Rounds to whole frames: 0.05 s becomes 3 frames and 0.1 s becomes 6.
    void seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i) rt.frame(1.0 / 60);
    }
    // Declared before the runtime, which is built on its services: members are destroyed in
    // reverse order, so the platform outlives the runtime.
    headless::HeadlessPlatform platform;
    engine::Runtime rt;
    engine::GameObject* pageObject;
    game::Page* page;
};

TEST_F(PageTest, ButtonsFillTheFirstEmptySlotAndAreFittedToIt) {
    game::BotonNivel* small = button(50);
    game::BotonNivel* large = button(200);
    page->AddItemToPanel(small, {3, 4});
    // The slot taken by the first button is skipped, so this one lands in items[1].
    page->AddItemToPanel(large, {0, 0});
    EXPECT_EQ(small->gameObject().parent(), page->items[0].get());
    EXPECT_EQ(small->gameObject().localPosition(), (engine::Vec3{3, 4, 0}));
    EXPECT_EQ(large->gameObject().parent(), page->items[1].get());
    EXPECT_EQ(page->levelButtons[1].get(), large);
    seconds(0.05);
    // A 50 button in a 100 slot could grow by 2, and 90 % of that is 1.8. The 200 button needs 100
    // / 200 = 0.5 and gets no such margin.
    EXPECT_FLOAT_EQ(small->gameObject().localScale().x, 1.8f);  // enlarged to 90 % of the fit
    EXPECT_FLOAT_EQ(large->gameObject().localScale().x, 0.5f);  // shrunk to fit exactly
}

TEST_F(PageTest, AFullPageTakesNoMoreButtons) {
    // Three rows of three slots make nine, so the tenth button has nowhere to go and must stay
    // without a parent.
    for (int k = 0; k < 9; ++k) page->AddItemToPanel(button(50), {0, 0});
    game::BotonNivel* extra = button(50);
    page->AddItemToPanel(extra, {0, 0});
    EXPECT_EQ(extra->gameObject().parent(), nullptr);
}

TEST_F(PageTest, PaddingsSpreadThreeButtonsEvenlyBothWays) {
    page->AddItemToPanel(button(50), {0, 0});
    seconds(0.05);  // scaled to 1.8: 90 x 90
    // Has to follow the scaling: with the raw width of 50 the same sum would give (400 - 180) / 5
    // = 44 instead of 20.
    page->RecalculatePaddings();
    seconds(0.1);
    auto* row = page->panels[0]->getComponent<engine::HorizontalLayout>();
    EXPECT_EQ(row->paddingLeft, 20);  // (400 - (90 + 10) * 3) / 5
    EXPECT_EQ(row->paddingRight, 20);
    // The last row holds no button, yet it gets the same padding, which keeps the columns aligned.
    EXPECT_EQ(page->panels[2]->getComponent<engine::HorizontalLayout>()->paddingLeft, 20);
    auto* column = pageObject->getComponent<engine::VerticalLayout>();
    EXPECT_EQ(column->paddingTop, 60);  // (600 - (90 + 10) * 3) / 5
    EXPECT_EQ(column->paddingBottom, 60);
    // Both figures come to 300: three buttons take (90 + 10) * 3, and the page height of 600
    // leaves as much again.
    EXPECT_TRUE(testing_support::LogCapture::contains("spaceItems 300"));
    EXPECT_TRUE(testing_support::LogCapture::contains("deltaSpace 300"));
}

TEST(HelperListing, IsDepthFirstPreOrderWithoutTheParent) {
    headless::HeadlessPlatform platform;
    engine::Runtime rt(platform.services(), {});
    auto& w = rt.world();
    engine::GameObject* root = w.createObject("root");
    engine::GameObject* a = w.createObject("a", root);
    engine::GameObject* a1 = w.createObject("a1", a);
    engine::GameObject* b = w.createObject("b", root);
    // a1 comes before b because the children of a are listed before its next sibling.
    EXPECT_EQ(game::Helper::GetAllChilds(*root), (std::vector<engine::GameObject*>{a, a1, b}));
    EXPECT_TRUE(game::Helper::GetAllChilds(*a1).empty());
}

}  // namespace
