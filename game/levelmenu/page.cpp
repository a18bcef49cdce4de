/*
 * Fills a page's slots with level buttons and fits buttons and gaps to the real sizes on screen.
 * Placing is immediate, while scaling and padding run as routines after a short wait and read the
 * rectangles only then. The paddings are worked out from the first button's scaled size, so
 * levelButtons[0] must be filled and scaled before they are computed. The scale waits 0.01 s and
 * the paddings 0.05 s, which gives that order when both are started together.
 */
#include "game/levelmenu/page.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/overlay/layout.hpp"
#include "engine/overlay/rect.hpp"
#include "game/levelmenu/helper.hpp"

namespace game {
namespace {

engine::OverlayRect* rectOf(engine::GameObject* o) {
    return o ? o->getComponent<engine::OverlayRect>() : nullptr;
}

// Writes the shortest decimal that reads back as the same float, so 1.5 is logged as 1.5 and not
// 1.500000.
std::string number(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

void Page::AddItemToPanel(BotonNivel* level, engine::Vec2 newPos) {
    if (!level) return;
    for (std::size_t k = 0; k < items.size(); ++k) {
        engine::GameObject* slot = items[k].get();
        // A slot counts as taken as soon as it has a child; null slots are passed over. When no
        // slot is free the loop ends and the button stays where it was.
        if (!slot || !Helper::GetAllChilds(*slot).empty()) continue;
        // The item list can be longer than the nine-entry button array, so this check keeps the
        // write below in range.
        if (k >= levelButtons.size()) {
            engine::Log::error("Page: a page holds nine buttons; slot " + std::to_string(k) +
                               " is not used");
            return;
        }
        level->gameObject().setParent(slot, true);
        level->gameObject().setLocalPosition({newPos.x, newPos.y, 0});
        levelButtons[k] = level;
        startRoutine(CalculateScale(level, 0.01f), "CalculateScale");
        return;
    }
}

// Holds the button through a Ref because it may be gone when the wait ends; a zero-sized button
// stops here, before the divisions.
engine::Routine Page::CalculateScale(engine::Ref<BotonNivel> level, float delay) {
    co_await engine::waitSeconds(delay);
    engine::OverlayRect* slot = rectOf(items.empty() ? nullptr : items[0].get());
    engine::OverlayRect* button = level ? rectOf(&level->gameObject()) : nullptr;
    if (!slot || !button || button->height() == 0 || button->width() == 0) co_return;
    float f = std::min(slot->height() / button->height(), slot->width() / button->width());
    // The smaller ratio keeps the whole button inside the slot, and an enlarged one gives up a
    // tenth as margin: a 100 x 100 button in a 150 x 160 slot has f = 1.5 and gets 1.35. At f =
    // 0.8 it gets exactly 0.8.
    float s = f > 1 ? 0.9f * f : f;
    level->gameObject().setLocalScale({s, s, s});
}

void Page::RecalculatePaddings() {
    startRoutine(RecalculatePaddingsHorizontal(0.05f), "RecalculatePaddingsHorizontal");
    startRoutine(RecalculatePaddingsVertical(0.05f), "RecalculatePaddingsVertical");
}

engine::Routine Page::RecalculatePaddingsHorizontal(float delay) {
    co_await engine::waitSeconds(delay);
    engine::GameObject* first = levelButtons[0] ? &levelButtons[0]->gameObject() : nullptr;
    engine::GameObject* row = panels.empty() ? nullptr : panels[0].get();
    auto* layout = row ? row->getComponent<engine::HorizontalLayout>() : nullptr;
    engine::OverlayRect* buttonRect = rectOf(first);
    engine::OverlayRect* rowRect = rectOf(row);
    engine::require(buttonRect && layout && rowRect ? first : nullptr, "the first button and row");
    float bw = buttonRect->width(), sx = first->localScale().x, sp = layout->spacing;
    // With a row 600 wide, a button of 200 at scale 0.8 and spacing 10, three buttons take 510 and
    // the padding is 90 / 5 = 18.
    float pad = (rowRect->width() - (bw * sx + sp) * 3) / 5;
    for (auto& panel : panels) {
        auto* l = panel ? panel->getComponent<engine::HorizontalLayout>() : nullptr;
        if (!l) continue;
        l->paddingLeft = l->paddingRight = std::floor(pad);
        l->markForRebuild();
    }
}

engine::Routine Page::RecalculatePaddingsVertical(float delay) {
    co_await engine::waitSeconds(delay);
    engine::GameObject* first = levelButtons[0] ? &levelButtons[0]->gameObject() : nullptr;
    auto* layout = gameObject().getComponent<engine::VerticalLayout>();
    engine::OverlayRect* buttonRect = rectOf(first);
    engine::OverlayRect* pageRect = rectOf(&gameObject());
    engine::require(buttonRect && layout && pageRect ? first : nullptr,
                    "the first button and page");
    // The x scale serves for the height too, since CalculateScale sets the same factor on each
    // axis.
    float scaledHeight = buttonRect->height() * first->localScale().x;
    float spaceItems = (scaledHeight + layout->spacing) * 3;
    float pad = (pageRect->height() - spaceItems) / 5;
    engine::Log::info(number(scaledHeight));
    engine::Log::info("spaceItems " + number(spaceItems));
    engine::Log::info("deltaSpace " + number(pageRect->height() - spaceItems));
    layout->paddingTop = layout->paddingBottom = std::floor(pad);
    layout->markForRebuild();
}

}  // namespace game
