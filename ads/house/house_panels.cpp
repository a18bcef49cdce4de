// The house-ad adapter's object: a canvas over the game's screens, with the panels that frame
// full-screen pages (their close buttons on a strip above the page) and the rewarded countdown.
// Positions and sizes are set from the screen height by ajustarBotonCerrar.

#include "ads/house/in_nuestra_controller.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"

namespace ads {
namespace ov = engine::overlay;

namespace {
const engine::Color kStrip{0.07f, 0.08f, 0.12f, 1};
const engine::Color kNone{0, 0, 0, 0};
const engine::Color kBadge{0.07f, 0.08f, 0.12f, 0.92f};
}  // namespace

InNuestraController* addHouseAdapter(engine::World& world) {
    engine::GameObject* root = ov::canvas(
        world, {.name = "InNuestraController", .sortOrder = engine::kWebViewCanvasOrder});
    auto* adapter = root->addComponent<InNuestraController>();
    // While a full-screen page is up, nothing under it takes a touch or the back key; the back
    // key closes what may be closed.
    auto backKey = [adapter] {
        adapter->clickCerrarInter();
        adapter->clickCerrarIncentivado();
    };

    engine::GameObject* inter = ov::image(
        {.parent = root, .name = "PanelInterstitial", .color = kNone, .blocksTouches = true});
    inter->addComponent<engine::BackKeyTarget>()->action = backKey;
    ov::image({.parent = inter, .name = "ContenedorPagina", .color = kStrip});
    ov::button({.parent = inter,
                .name = "BotonCerrarInter",
                .color = {1, 1, 1, 1},
                .picture = "close",
                .onClick = [adapter] { adapter->clickCerrarInter(); }});
    inter->setActive(false);

    ov::rect({.parent = root, .name = "PanelBanner"})->setActive(false);

    engine::GameObject* rewarded = ov::image(
        {.parent = root, .name = "PanelIncentivado", .color = kNone, .blocksTouches = true});
    rewarded->addComponent<engine::BackKeyTarget>()->action = backKey;
    ov::image({.parent = rewarded, .name = "Franja", .color = kStrip});
    engine::GameObject* close =
        ov::button({.parent = rewarded,
                    .name = "BotonCerrarIncentivado",
                    .color = {1, 1, 1, 1},
                    .picture = "close",
                    .onClick = [adapter] { adapter->clickCerrarIncentivado(); }});
    ov::rect({.parent = close, .name = "Marco"});
    // The countdown covers the button while the page is locked.
    engine::GameObject* countdown =
        ov::image({.parent = close, .name = "Contador", .color = kBadge});
    ov::text({.parent = countdown, .name = "Texto", .text = "", .color = {1, 1, 1, 1}});
    rewarded->setActive(false);
    return adapter;
}

}  // namespace ads
