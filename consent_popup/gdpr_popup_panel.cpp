/*
 * Builds the consent screen as one tree of overlay objects and hands back the InGDPRPopup
 * component on its root. The popup learns its parts through the references filled in here: texts,
 * link container and the two answer buttons. It finds the panel itself by position, as the root's
 * first child, and a link entry by its index in the container. Nothing here reads settings,
 * country or language, so the panel comes out closed, with unlinked entries, for
 * InGDPRPopup::inicializarPopup to complete.
 */
#include "consent_popup/gdpr_popup_panel.hpp"

#include <string>

#include "consent_popup/in_gdpr_popup.hpp"
#include "engine/core/game_object.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/layout.hpp"
#include "engine/overlay/widgets.hpp"
#include "ui/palette.hpp"

namespace privacy {

namespace ov = engine::overlay;
using engine::Color;

namespace {

const Color kBackdrop{0, 0, 0, 0.7f};
const Color kLinkButton{0.1f, 0.14f, 0.26f, 1};
const Color kLinkText{0.55f, 0.75f, 1, 1};

// The window keeps clear of the banner's strip at the bottom of the screen.
constexpr engine::Vec2 kWindowCenter{0, -30};
// Positions inside the window are measured from its centre with y growing downwards, so its
// content has -410 to 410 to fit in.
constexpr engine::Vec2 kWindowSize{500, 820};
// At 440 wide an entry leaves 30 free on each side of the 500 wide window.
constexpr engine::Vec2 kLinkSize{440, 46};
constexpr float kLinkSpacing = 8;

constexpr const char* kDesignedText =
    "We take your right to privacy seriously and want you to know how we use your data. You can "
    "change your choice at any time from the settings menu.\n"
    "We collect data to make the app better to use. The data we share with others (the ad "
    "networks and the advertisers) is used to make sure that what you see is good and relevant "
    "to you. Below you can see how our partners use your information.";
constexpr const char* kDesignedQuestion = "Keep seeing ads that are relevant to you?";

}  // namespace

// `linkEntries` has to cover the adapters of the run: addPolicyLinks pairs adapter i with entry i
// and stops at the first adapter that has no entry. Spare entries do no harm, since they stay
// inactive.
InGDPRPopup* buildGDPRPopup(engine::World& world, std::size_t linkEntries) {
    engine::GameObject* root = ov::canvas(
        world, {.name = "InGDPRPopup", .sortOrder = kConsentSortOrder, .fitScreen = true});
    auto* popup = root->addComponent<InGDPRPopup>();

    // The panel has to remain the root's first child, because the popup opens and closes whatever
    // child(0) is.
    engine::GameObject* panel = ov::image({.parent = root,
                                           .name = "PanelGDPR",
                                           .place = {.stretch = {1, 1}},
                                           .color = kBackdrop,
                                           .blocksTouches = true});
    panel->addComponent<engine::BackKeyTarget>();  // taken, and nothing done: answer to close
    engine::GameObject* window = ov::image({.parent = panel,
                                            .name = "Window",
                                            .place = {.center = kWindowCenter, .size = kWindowSize},
                                            .color = ui::palette::kPanel,
                                            .blocksTouches = true});
    // From the top of the window down: text, links, question, the two answers.
    popup->texto_general = ov::text({.parent = window,
                                     .name = "TextoGeneral",
                                     .place = {.center = {0, -215}, .size = {456, 360}},
                                     .text = kDesignedText,
                                     .fontSize = 20});
    // A paragraph reads best from a straight left edge.
    popup->texto_general->getComponent<engine::Text>()->align = engine::TextAlign::Left;

    // One gap fewer than entries: 3 entries take 3 * 46 + 2 * 8 = 154, which centred on y 70 spans
    // -7 to 147, between the text's end at -35 and the question's start at 170. The test for zero
    // matters because `linkEntries` is unsigned, and 0 - 1 would wrap to a huge number.
    const float linksHeight = float(linkEntries) * kLinkSize.y +
                              float(linkEntries > 0 ? linkEntries - 1 : 0) * kLinkSpacing;
    engine::GameObject* links =
        ov::rect({.parent = window,
                  .name = "ContenedorLinks",
                  .place = {.center = {0, 70}, .size = {kLinkSize.x, linksHeight}}});
    links->addComponent<engine::VerticalLayout>()->spacing = kLinkSpacing;
    // The entries get a size but no centre, as the container's VerticalLayout stacks them. They
    // have no click action yet either: addPolicyLinks adds it together with the adapter's name
    // when it activates the entry.
    for (std::size_t i = 0; i < linkEntries; ++i)
        ov::button({.parent = links,
                    .name = "Link" + std::to_string(i),
                    .place = {.size = kLinkSize},
                    .color = kLinkButton,
                    .text = "Ads Policy",
                    .fontSize = 22,
                    .textColor = kLinkText})
            ->setActive(false);
    popup->contenedorLinks = links;

    popup->pregunta = ov::text({.parent = window,
                                .name = "Pregunta",
                                .place = {.center = {0, 205}, .size = {456, 70}},
                                .text = kDesignedQuestion,
                                .fontSize = 26,
                                .color = ui::palette::kTitle});
    // The two answers are 204 wide and centred 112 to either side, so they cover -214 to -10 and
    // 10 to 214 with a gap of 20 between them. Their actions hold the plain `popup` pointer, which
    // belongs to the root these buttons sit under.
    popup->aceptar = ov::button({.parent = window,
                                 .name = "btnAceptar",
                                 .place = {.center = {-112, 320}, .size = {204, 72}},
                                 .color = ui::palette::kYes,
                                 .text = "Accept",
                                 .fontSize = 30,
                                 .onClick = [popup] { popup->clickAceptar(); }});
    popup->rechazar = ov::button({.parent = window,
                                  .name = "btnRechazar",
                                  .place = {.center = {112, 320}, .size = {204, 72}},
                                  .color = ui::palette::kMuted,
                                  .text = "Reject",
                                  .fontSize = 30,
                                  .onClick = [popup] { popup->clickRechazar(); }});
    // Only the panel is switched off. The root that carries the popup component is left as it is,
    // so the popup can be reached while nothing shows.
    panel->setActive(false);
    return popup;
}

}  // namespace privacy
