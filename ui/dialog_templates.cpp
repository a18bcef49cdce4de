/*
 * Builds the four dialog templates in code and hands them to the controller, which copies one for
 * each request. Each starts as a frame: an inactive canvas with animator, back key target,
 * backdrop and window. Then it gets its dialog component with title and message, and last its
 * buttons, each marked with a role. The templates share one state machine, whose clips find the
 * objects they move by the names "Backdrop" and "Window", so those names must agree with the
 * frame.
 */
#include "ui/dialog_templates.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/builder.hpp"
#include "engine/overlay/canvas_scaler.hpp"
#include "engine/runtime/runtime.hpp"
#include "ui/dialog_controller.hpp"
#include "ui/incen_dialog.hpp"
#include "ui/ok_dialog.hpp"
#include "ui/palette.hpp"
#include "ui/yes_no_dialog.hpp"
#include "ui/yes_no_shop_dialog.hpp"

namespace ui {

namespace ov = engine::overlay;
using engine::AnimationClip;
using engine::Color;

namespace {

// Also the delay between Dialog::Close and the destruction of the dialog, which waits for the
// length of the hiding clip.
constexpr float kClipSeconds = 0.25f;
constexpr float kRestScale = 0.85f;  // the window grows from here as it comes in

// A clip of no length with a single key per track, which holds a resting state still. The backdrop
// gets no scale track, so it covers the whole screen at every moment.
std::shared_ptr<const AnimationClip> dialogPose(const char* name, float alpha, float scale) {
    return std::make_shared<AnimationClip>(
        AnimationClip{.name = name,
                      .length = 0,
                      .tracks = {engine::alphaTrack("Backdrop", {{0, alpha}}),
                                 engine::alphaTrack("Window", {{0, alpha}}),
                                 engine::scaleTrack("Window", {{0, scale}})}});
}

// Coming in, alpha goes from 0 to 1 and the window's scale from 0.85 to 1; going out, both run
// backwards. The end values equal those of the neighbouring poses, so nothing jumps when the state
// changes.
std::shared_ptr<const AnimationClip> dialogMove(const char* name, bool in) {
    const float a0 = in ? 0 : 1, a1 = in ? 1 : 0;
    const float s0 = in ? kRestScale : 1, s1 = in ? 1 : kRestScale;
    return std::make_shared<AnimationClip>(AnimationClip{
        .name = name,
        .length = kClipSeconds,
        .tracks = {engine::alphaTrack("Backdrop", {{0, a0}, {kClipSeconds, a1}}),
                   engine::alphaTrack("Window", {{0, a0}, {kClipSeconds, a1}}),
                   engine::scaleTrack("Window", {{0, s0}, {kClipSeconds, s1}},
                                      in ? engine::Ease::EaseOutExpo : engine::Ease::Linear)}});
}

// The texts of one template, by language.
struct Words {
    // Any language but Spanish gets the second text.
    bool spanish;
    std::string operator()(const char* es, const char* other) const { return spanish ? es : other; }
};

// The message area is computed from this too, so a taller button takes its space from the message.
constexpr float kButtonHeight = 72;

// What every template has: an inactive canvas under the controller with the shared animator, a
// backdrop and a window, tall enough for its rows of buttons at the bottom.
struct Frame {
    engine::GameObject* root;
    engine::GameObject* window;
    // Positions count from the window's centre with y growing downwards. At height 440, rowY(0) is
    // 220 - 56 = 164 and rowY(1) is 74; the step of 90 leaves 18 between buttons 72 high.
    float height;
    int rows;
    // The centre of button row `i`, counted up from the bottom one.
    float rowY(int i) const { return height / 2 - 56 - float(i) * 90; }
};

Frame dialogFrame(DialogController& controller, const char* name, int rows) {
    // The taller window is meant for two rows. A third would have its centre at -16 and leave the
    // message only 68 of height.
    const float height = rows == 1 ? 360 : 440;
    engine::World& w = controller.runtime().world();
    engine::GameObject* root = w.createObject(name, &controller.gameObject());
    root->setActive(false);  // a template is never shown itself
    root->addComponent<engine::Canvas>()->sortOrder = kDialogSortOrder;
    root->addComponent<engine::OverlayRect>()->size = engine::CanvasScaler::kReferenceResolution;
    root->addComponent<engine::CanvasScaler>();
    // Dialog::awake looks for this on the dialog's own object and gives it the action that closes
    // the dialogs.
    root->addComponent<engine::BackKeyTarget>();
    // The template's `anim` is left unset; Dialog::awake picks up this animator from the same
    // object.
    root->addComponent<engine::Animator>()->controller = dialogStates();
    // Stretched over the canvas and blocking touches, so that what lies under an open dialog
    // cannot be pressed.
    ov::image({.parent = root,
               .name = "Backdrop",
               .place = {.stretch = {1, 1}},
               .color = palette::kBackdrop,
               .blocksTouches = true});
    engine::GameObject* window = ov::image({.parent = root,
                                            .name = "Window",
                                            .place = {.size = {460, height}},
                                            .color = palette::kPanel,
                                            .blocksTouches = true});
    return {root, window, height, rows};
}

// `y` is the centre of the text, not its top. The width of 410 leaves 25 on either side of the
// window's 460.
engine::GameObject* dialogText(Frame& f, const char* name, float y, float height,
                               const std::string& text, float fontSize, Color color) {
    return ov::text({.parent = f.window,
                     .name = name,
                     .place = {.center = {0, y}, .size = {410, height}},
                     .text = text,
                     .fontSize = fontSize,
                     .color = color});
}

engine::GameObject* dialogButton(Frame& f, const char* name, DialogButtonRole role,
                                 engine::Vec2 center, float width, Color color,
                                 const std::string& caption) {
    engine::GameObject* b = ov::button({.parent = f.window,
                                        .name = name,
                                        .place = {.center = center, .size = {width, kButtonHeight}},
                                        .color = color,
                                        .text = caption,
                                        .fontSize = 30});
    // Without this marker Dialog::awake passes the button over, and a click would not reach the
    // dialog.
    b->addComponent<DialogButton>()->role = role;
    return b;
}

// Title and message, filled in by the controller.
template <typename T>
T* dialogWithTexts(Frame& f, const std::string& title, const std::string& message) {
    // The dialog goes on the root because GetDialog looks for it on the root of the copy.
    auto* d = f.root->addComponent<T>();
    // The same clip as in the state "Hiding", so the wait before destruction matches what is seen.
    d->hidingAnimation = dialogHidingClip();
    d->title = dialogText(f, "Title", -f.height / 2 + 50, 60, title, 38, palette::kTitle);
    // The message fills what lies between the title and the buttons, centred there.
    const float top = -f.height / 2 + 88;
    const float bottom = f.rowY(f.rows - 1) - kButtonHeight / 2 - 12;
    // At height 360 with one row, top is -180 + 88 = -92 and bottom is 124 - 36 - 12 = 76, so the
    // message is 168 high and centred at -8. The title ends at -100, just above it.
    d->message =
        dialogText(f, "Message", (top + bottom) / 2, bottom - top, message, 26, {1, 1, 1, 1});
    return d;
}

}  // namespace

std::shared_ptr<const AnimationClip> dialogHidingClip() {
    // Made on the first call and shared from then on by the state machine and every template; it
    // is const, so sharing it does no harm.
    static const std::shared_ptr<const AnimationClip> clip = dialogMove("hide", false);
    return clip;
}

std::shared_ptr<const engine::AnimatorController> dialogStates() {
    // The path is Idle, Showing, Showed, Hiding, Hidden. The trigger "hide" is answered in
    // "Showed" alone, which is why Dialog::Close jumps there first if the dialog is still coming
    // in. "Hidden" leads nowhere, as the dialog is destroyed at that point. Dialog tests for
    // "Idle" and "Showed" by name, so a renamed state must be changed there too.
    static const std::shared_ptr<const engine::AnimatorController> states =
        std::make_shared<engine::AnimatorController>(engine::AnimatorController{
            .states = {{.name = "Idle",
                        .clip = dialogPose("idle", 0, kRestScale),
                        .transitions = {{.to = "Showing", .trigger = "show"}}},
                       {.name = "Showing",
                        .clip = dialogMove("show", true),
                        .transitions = {{.to = "Showed", .atEnd = true}}},
                       {.name = "Showed",
                        .clip = dialogPose("showed", 1, 1),
                        .transitions = {{.to = "Hiding", .trigger = "hide"}}},
                       {.name = "Hiding",
                        .clip = dialogHidingClip(),
                        .transitions = {{.to = "Hidden", .atEnd = true}}},
                       {.name = "Hidden", .clip = dialogPose("hidden", 0, kRestScale)}}});
    return states;
}

void buildDialogTemplates(DialogController& controller) {
    // The language is read once, here; templates already built keep their words if the locale
    // changes later.
    const Words words{engine::systemLanguage(controller.runtime().device().locale()) ==
                      engine::SystemLanguage::Spanish};
    Frame yesNo = dialogFrame(controller, "YesNoDialog", 1);
    auto* yn = dialogWithTexts<YesNoDialog>(yesNo, words("¿Seguro?", "Are you sure?"), "");
    // What is stored is the caption object inside the button, since the controller writes to the
    // text component of the object it is given. At -108 and 108 with a width of 196, the two
    // buttons leave a gap of 20 and span 412 together.
    yn->yestext = dialogButton(yesNo, "btnYes", DialogButtonRole::Yes, {-108, yesNo.rowY(0)}, 196,
                               palette::kYes, words("Sí", "Yes"))
                      ->findChild("Text");
    yn->notext = dialogButton(yesNo, "btnNo", DialogButtonRole::No, {108, yesNo.rowY(0)}, 196,
                              palette::kMuted, words("No", "No"))
                     ->findChild("Text");

    Frame shop = dialogFrame(controller, "YesNoShopDialog", 2);
    // These words are seen when the dialog is opened by type alone, as ShowDialog fills in
    // nothing; ShowYesNoShopDialog replaces them.
    auto* ys = dialogWithTexts<YesNoShopDialog>(
        shop, words("Monedas", "Coins"),
        words("Gana una moneda con cada vídeo que veas hasta el final.",
              "Earn a coin with every video you watch to the end."));
    ys->yestext = dialogButton(shop, "btnYes", DialogButtonRole::Yes, {-108, shop.rowY(1)}, 196,
                               palette::kYes, words("Ver vídeo", "Watch"))
                      ->findChild("Text");
    ys->notext = dialogButton(shop, "btnNo", DialogButtonRole::No, {108, shop.rowY(1)}, 196,
                              palette::kMuted, words("Cerrar", "Close"))
                     ->findChild("Text");
    // This game's shop is the free-coin offer.
    dialogButton(shop, "btnShop", DialogButtonRole::Third, {0, shop.rowY(0)}, 412,
                 palette::kSecondary, words("Moneda gratis", "Free coin"));

    Frame ok = dialogFrame(controller, "OkDialog", 1);
    // The returned dialog is not kept, so the list at the end fetches it from the root again.
    dialogWithTexts<OkDialog>(ok, "Laberinto 3D",
                              words("Versión 1. Lleva la bola hasta la estrella inclinando el "
                                    "teléfono o con el joystick.",
                                    "Version 1. Roll the ball to the star by tilting the phone "
                                    "or with the joystick."));
    dialogButton(ok, "btnOk", DialogButtonRole::Ok, {0, ok.rowY(0)}, 220, palette::kYes, "OK");

    Frame incen = dialogFrame(controller, "IncenDialog", 2);
    auto* offer =
        dialogWithTexts<IncenDialog>(incen, words("Moneda gratis", "Free coin"),
                                     words("Mira un vídeo hasta el final y gana una moneda.",
                                           "Watch a video to the end and earn a coin."));
    engine::GameObject* yes =
        dialogButton(incen, "btnYes", DialogButtonRole::Yes, {-108, incen.rowY(1)}, 196,
                     palette::kYes, words("SI", "YES"));
    engine::GameObject* no = dialogButton(incen, "btnNo", DialogButtonRole::No,
                                          {108, incen.rowY(1)}, 196, palette::kMuted, "NO");
    engine::GameObject* later =
        dialogButton(incen, "btnLater", DialogButtonRole::Third, {0, incen.rowY(0)}, 412,
                     palette::kSecondary, words("LUEGO", "LATER"));
    // These are references to components, not objects. CloneMap resolves such a reference to the
    // component of the same type and position on the matching object of a copy.
    offer->buttonYes = yes->getComponent<engine::Button>();
    offer->buttonNo = no->getComponent<engine::Button>();
    offer->buttonLater = later->getComponent<engine::Button>();
    // The result of findChild is used unchecked, so each of these buttons must have a child named
    // "Text".
    offer->textYes = yes->findChild("Text")->getComponent<engine::Text>();
    offer->textNo = no->findChild("Text")->getComponent<engine::Text>();
    offer->textLater = later->findChild("Text")->getComponent<engine::Text>();

    // GetDialog uses the type number as index, so the order must follow DialogType. With two
    // entries swapped, typedDialog would find the wrong class, log an error and show nothing.
    controller.baseDialogs = {yn, ys, ok.root->getComponent<OkDialog>(), offer};
}

}  // namespace ui
