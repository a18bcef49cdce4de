// The dialog manager: the stacking policies, the back key, the destroy rule, the rewarded-ad
// offer and the failures, on the four templates as the game builds them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/mediation/publi_controller.hpp"
#include "engine/input/input.hpp"
#include "engine/overlay/widgets.hpp"
#include "platform/headless/script.hpp"
#include "rewards/controlador_incentivado.hpp"
#include "rewards/rewarded_ads_answer.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/ui/ui_fixture.hpp"
#include "ui/dialog_controller.hpp"
#include "ui/dialog_templates.hpp"
#include "ui/incen_dialog.hpp"
#include "ui/ok_dialog.hpp"
#include "ui/yes_no_dialog.hpp"

namespace ui_test {
namespace {

using testing_support::LogCapture;
using ui::Dialog;
using ui::DialogShow;
using ui::DialogType;

// The last-close test finds a hiding clip over between frames 14 and 16, so one clip out and one
// in take about 30 of these 40 frames.
constexpr int kSettleFrames = 40;  // a quarter-second clip out, one in, and a little more

// A world with the ad controller, the readiness tracker and the dialog controller with its
// templates, plus a record of the controller's opened and closed events. Tests make a new one for
// each case, so counts start from zero.
class Dialogs {
  public:
    explicit Dialogs(const std::string& locale = "en_US") : run(locale) {
        engine::World& w = run.world();
        w.beginBatch();
        w.createObject("PubliController")->addComponent<ads::PubliController>();
        tracker =
            w.createObject("ControladorIncentivado")->addComponent<ui::ControladorIncentivado>();
        controller = w.createObject("DialogController")->addComponent<ui::DialogController>();
        // Connects the offer to the ad layer; the test of the kit alone empties this again before
        // it shows a dialog.
        controller->rewardedAds = ui::rewardedAdsAnswer();
        ui::buildDialogTemplates(*controller);
        w.endBatch();
        run.frames(1);
        // Both listeners capture `this`, so a Dialogs object must stay where it was built: no copy
        // and no move.
        controller->onDialogsOpened.subscribe([this] { events.push_back("opened"); });
        controller->onDialogsClosed.subscribe([this] { events.push_back("closed"); });
    }

    // Held by reference: a closed dialog reads as none once it has gone.
    engine::Ref<Dialog> show(DialogType type, DialogShow option, bool withHidingClip = true) {
        // GetDialog gives a new copy of the template, so taking away its hiding clip changes this
        // one dialog. Without that clip a close takes effect at once instead of after the
        // animation.
        Dialog* d = controller->GetDialog(type);
        if (!withHidingClip) d->hidingAnimation = nullptr;
        controller->ShowDialog(d, option);
        return d;
    }
    void settle() { run.frames(kSettleFrames); }
    // The press is handled in the frame that follows, so its effect can be checked on return,
    // while hiding clips are still playing.
    void back() {
        run.rt().input().pressBack();
        run.frames(1);
    }
    // False when the click does not go through, as with the offer's disabled yes.
    bool click(const char* name) { return headless::clickNamed(run.rt(), name); }
    int count(const char* event) const {
        return int(std::count(events.begin(), events.end(), event));
    }
    // Every dialog made from a template that is still there (shown, hidden or closing).
    std::size_t liveDialogs() {
        // The templates are dialogs too, but they have a parent while the shown copies have none,
        // so the parent test leaves them out. Copies already marked destroyed are not counted
        // either.
        std::size_t n = 0;
        for (Dialog* d : run.world().findComponents<Dialog>(true))
            if (d->gameObject().parent() == nullptr && !d->gameObject().destroyed()) ++n;
        return n;
    }
    // The reference is tested first, because a dialog that has gone reads as none and must not be
    // dereferenced.
    bool visible(const engine::Ref<Dialog>& d) {
        return d && !d->gameObject().destroyed() && d->gameObject().activeInHierarchy();
    }
    // The type as a number, such as "0" for YesNo and "2" for Ok, so that a case's outcome can
    // also say "none".
    std::string currentType() {
        Dialog* d = controller->current.get();
        return d ? std::to_string(int(d->dialogType)) : "none";
    }

    // Before the run: the dialogs torn down with it still raise their events.
    std::vector<std::string> events;
    UiRun run;
    ui::ControladorIncentivado* tracker = nullptr;
    ui::DialogController* controller = nullptr;
};

// What a case leaves once everything has settled.
struct Outcome {
    // `opened` also counts a dialog shown again when the one above it goes; `closed` counts the
    // times the stack became empty, not the dialogs closed.
    int opened, closed;
    std::size_t stack;
    std::string current;  // the current dialog's type number, or "none"
    std::size_t live;
};

// One row of the policy table: `play` runs first, then the test settles and compares what is left
// with `outcome`.
struct PolicyCase {
    const char* name;
    std::function<void(Dialogs&)> play;  // drives the dialogs and checks what it must on the way
    Outcome outcome;
};

TEST(DialogPolicies, EachPolicyOpensClosesStacksAndShowsAgainAsItMust) {
    const PolicyCase cases[] = {
        {"DONT_SHOW_IF_OTHERS_SHOWING with a dialog current drops the new copy",
         [](Dialogs& d) {
             engine::Ref<Dialog> ok =
                 d.show(DialogType::Ok, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
             // This call names no policy and acts as DONT_SHOW_IF_OTHERS_SHOWING: the YesNo copy
             // raises no event and does not stay alive, which leaves one opened, one on the stack
             // and one live.
             d.controller->ShowDialog(int(DialogType::YesNo));
             EXPECT_EQ(d.controller->current.get(), ok.get());
         },
         {1, 0, 1, "2", 1}},
        {"STACK twice, then each close shows the one beneath again",
         [](Dialogs& d) {
             // Five opened events: three shows, then b and a once more as the dialog above each
             // goes. Only the last close empties the stack, hence one closed.
             engine::Ref<Dialog> a = d.show(DialogType::Ok, DialogShow::STACK);
             engine::Ref<Dialog> b = d.show(DialogType::YesNo, DialogShow::STACK);
             engine::Ref<Dialog> c = d.show(DialogType::YesNoShop, DialogShow::STACK);
             d.settle();
             EXPECT_FALSE(d.visible(a));
             EXPECT_FALSE(d.visible(b));
             // The hidden dialogs stay on the stack, which is how each close finds the one to show
             // next.
             EXPECT_EQ(d.controller->dialogs.size(), 3u);
             d.controller->CloseCurrentDialog();
             d.settle();
             EXPECT_FALSE(d.visible(c));
             EXPECT_EQ(d.controller->current.get(), b.get());
             EXPECT_TRUE(b->IsShowed());  // animated in again from "Idle"
             EXPECT_TRUE(b->IsShowing());
             d.controller->CloseCurrentDialog();
             d.settle();
             EXPECT_EQ(d.controller->current.get(), a.get());
             EXPECT_EQ(d.count("closed"), 0);
             d.controller->CloseCurrentDialog();
             d.settle();
             EXPECT_FALSE(d.controller->IsDialogShowing());
         },
         {5, 1, 0, "none", 0}},
        {"OVER_CURRENT keeps both visible, and the back key closes both",
         [](Dialogs& d) {
             // Two shows and one back press give three opened events and one closed: the extra
             // opened is raised during the closing, though no third dialog was made.
             engine::Ref<Dialog> a =
                 d.show(DialogType::Ok, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
             engine::Ref<Dialog> b = d.show(DialogType::YesNo, DialogShow::OVER_CURRENT);
             d.settle();
             EXPECT_TRUE(d.visible(a));
             EXPECT_TRUE(d.visible(b));
             d.back();
             // Both stop counting as showing within the frame of the key press. The references can
             // still be followed here because the hiding clips have yet to finish.
             EXPECT_FALSE(a->IsShowing());
             EXPECT_FALSE(b->IsShowing());
             d.settle();
         },
         {3, 1, 0, "none", 0}},
        {"REPLACE_CURRENT of a lone dialog without a hiding clip closes it at once",
         [](Dialogs& d) {
             // Without a hiding clip the replacement can finish this close inside its own call,
             // with no settling in between.
             engine::Ref<Dialog> a = d.show(DialogType::Ok, DialogShow::STACK, false);
             d.settle();
             engine::Ref<Dialog> b = d.show(DialogType::YesNo, DialogShow::REPLACE_CURRENT);
             // Destroyed in the frame of its close; the stack was empty for a moment.
             EXPECT_TRUE(a->gameObject().destroyed());
             // The order matters: a's close empties the stack and raises closed before b is pushed
             // and raises the second opened.
             EXPECT_EQ(d.events, (std::vector<std::string>{"opened", "closed", "opened"}));
             EXPECT_EQ(d.controller->current.get(), b.get());
         },
         {2, 1, 1, "0", 1}},
        {"REPLACE_CURRENT over a stacked dialog shows that one again under the new one",
         [](Dialogs& d) {
             // Four opened events: a, the shop dialog, a again when the shop dialog closes at
             // once, then c. The stack never empties, so there is no closed, and a and c remain.
             engine::Ref<Dialog> a = d.show(DialogType::Ok, DialogShow::STACK);
             d.show(DialogType::YesNoShop, DialogShow::STACK, false);
             d.settle();
             engine::Ref<Dialog> c = d.show(DialogType::YesNo, DialogShow::REPLACE_CURRENT);
             d.settle();
             EXPECT_TRUE(d.visible(a));
             EXPECT_TRUE(a->IsShowing());
             EXPECT_EQ(d.controller->current.get(), c.get());
         },
         {4, 0, 2, "0", 2}},
        {"REPLACE_CURRENT with an animated close cuts the stack when the old one goes",
         [](Dialogs& d) {
             // Here the replaced dialog has its clip, so it stays on the stack below b until the
             // clip ends. It is not shown again, which gives two opened; closed comes once, after
             // b goes.
             engine::Ref<Dialog> a = d.show(DialogType::Ok, DialogShow::STACK);
             d.settle();
             engine::Ref<Dialog> b = d.show(DialogType::YesNo, DialogShow::REPLACE_CURRENT);
             EXPECT_EQ(d.controller->current.get(), b.get());
             // Both are on the stack while a animates out; after settling only b is left.
             EXPECT_EQ(d.controller->dialogs.size(), 2u);
             EXPECT_TRUE(d.visible(a));  // still playing its hiding clip
             d.settle();
             EXPECT_EQ(d.controller->dialogs.size(), 1u);
             d.controller->CloseCurrentDialog();
             d.settle();
         },
         {2, 1, 0, "none", 0}},
        {"CloseDialog of another type leaves the current dialog alone",
         [](Dialogs& d) {
             // CloseDialog acts by type: with no Ok dialog current it changes nothing, so YesNo
             // stays showing with one opened and no closed.
             engine::Ref<Dialog> yesNo = d.show(DialogType::YesNo, DialogShow::STACK);
             d.settle();
             d.controller->CloseDialog(DialogType::Ok);
             d.settle();
             EXPECT_TRUE(yesNo->IsShowing());
             EXPECT_TRUE(d.controller->IsDialogShowing(DialogType::YesNo));
             EXPECT_FALSE(d.controller->IsDialogShowing(DialogType::Ok));
         },
         {1, 0, 1, "0", 1}},
        {"the rewarded offer with nothing loaded: a dead half-transparent yes, the others close",
         [](Dialogs& d) {
             d.controller->ShowDialog(int(DialogType::Incen));
             d.run.frames(1);
             auto* offer = dynamic_cast<ui::IncenDialog*>(d.controller->current.get());
             // A failed ASSERT in this lambda leaves the lambda alone; the outcome checks after it
             // still run.
             ASSERT_NE(offer, nullptr);
             EXPECT_FALSE(offer->buttonYes->enabled());
             EXPECT_EQ(offer->buttonYes->gameObject().getComponent<engine::Image>()->color,
                       ui::IncenDialog::kDisabledYes);
             // The disabled button takes no click, so the offer is still showing afterwards.
             EXPECT_FALSE(d.click("btnYes"));
             EXPECT_TRUE(offer->IsShowing());
             // A rewarded ad that loads now does not bring the button back.
             ads::PubliController::publiController->IncentivadoCargado("Admob");
             d.run.frames(1);
             EXPECT_FALSE(offer->buttonYes->enabled());
             // No and later each close an offer, so the two offers give two opened and two closed
             // events.
             EXPECT_TRUE(d.click("btnNo"));
             d.settle();
             d.controller->ShowDialog(int(DialogType::Incen));
             d.settle();
             EXPECT_TRUE(d.controller->current->gameObject()
                             .findChild("Window/btnYes")
                             ->getComponent<engine::Button>()
                             ->enabled());  // one had loaded by this one's start
             EXPECT_TRUE(d.click("btnLater"));
             d.settle();
             // Yes was never clicked successfully, so no rewarded ad may have been asked for.
             EXPECT_FALSE(LogCapture::contains("aaa: Cargando Incentivado"));
         },
         {2, 2, 0, "none", 0}},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so no dialog, event or loaded ad carries over from the row
        // before.
        Dialogs d;
        c.play(d);
        // Lets hiding clips still running at the end of `play` finish, since a closing dialog
        // would otherwise count as live and perhaps as stacked.
        d.settle();
        EXPECT_EQ(d.count("opened"), c.outcome.opened);
        EXPECT_EQ(d.count("closed"), c.outcome.closed);
        EXPECT_EQ(d.controller->dialogs.size(), c.outcome.stack);
        EXPECT_EQ(d.currentType(), c.outcome.current);
        EXPECT_EQ(d.liveDialogs(), c.outcome.live);
    }
}

// Pins down when the state changes: a closing dialog still counts as showing until its clip ends,
// and by the time the closed event is raised the answer is already false.
TEST(DialogPolicies, IsDialogShowingTurnsFalseAsSoonAsTheLastCloseHasRun) {
    Dialogs d;
    engine::Ref<Dialog> ok = d.show(DialogType::Ok, DialogShow::STACK);
    d.settle();
    // This check runs inside the event, so the stack must be emptied before listeners are called;
    // code that opens a new dialog from here can rely on it.
    d.controller->onDialogsClosed.subscribe([&] { EXPECT_FALSE(d.controller->IsDialogShowing()); });
    d.controller->CloseCurrentDialog();
    EXPECT_TRUE(d.controller->IsDialogShowing());  // still playing its hiding clip
    // 14 frames are just short of the clip's end and two more are past it, so a clip of another
    // length or a late removal fails here.
    d.run.frames(14);
    EXPECT_TRUE(d.controller->IsDialogShowing());
    d.run.frames(2);
    EXPECT_FALSE(d.controller->IsDialogShowing());
    EXPECT_EQ(d.count("closed"), 1);
    EXPECT_FALSE(ok);  // gone
}

TEST(DialogRequests, TypedRequestsFillTheirTextsAndCallTheirListenerBeforeClosing) {
    Dialogs d;
    std::vector<std::string> calls;
    d.controller->ShowYesNoShopDialog(
        "Tienda", "¿Comprar?", "Comprar", "Salir", [&] { calls.push_back("yes"); },
        [&] { calls.push_back("no"); },
        [&] {
            // Recorded from inside the click, where the dialog must still be showing: the listener
            // runs first and the close follows.
            calls.push_back("shop");
            EXPECT_TRUE(d.controller->IsDialogShowing());  // before its close
        },
        DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
    // A plain pointer, good until the dialog is destroyed; `text` follows it too, so both are used
    // only before the click on btnShop.
    Dialog* shop = d.controller->current.get();
    ASSERT_NE(shop, nullptr);
    auto text = [&](const char* path) {
        return shop->gameObject().findChild(path)->getComponent<engine::Text>()->text;
    };
    EXPECT_EQ(text("Window/Title"), "Tienda");
    EXPECT_EQ(text("Window/Message"), "¿Comprar?");
    EXPECT_EQ(text("Window/btnYes/Text"), "Comprar");
    EXPECT_EQ(text("Window/btnNo/Text"), "Salir");
    d.settle();
    EXPECT_TRUE(d.click("btnShop"));
    d.settle();
    // One entry means that the yes and no listeners were not called by the shop button or by the
    // close.
    EXPECT_EQ(calls, std::vector<std::string>{"shop"});
    EXPECT_FALSE(d.controller->IsDialogShowing());

    // The copy's texts are its own: the template keeps its words.
    d.controller->ShowOkDialog("Link Copied", "Link copied to clipboard.", nullptr,
                               DialogShow::REPLACE_CURRENT);
    // Nothing was showing, so REPLACE_CURRENT had nothing to close and simply made the new dialog
    // current.
    Dialog* ok = d.controller->current.get();
    EXPECT_EQ(ok->gameObject().findChild("Window/Message")->getComponent<engine::Text>()->text,
              "Link copied to clipboard.");
    // Index 2 is the Ok template. rfind with position 0 returns 0 just when the text begins with
    // "Version 1.", so the words set on the copy did not reach the template.
    EXPECT_EQ(d.controller->baseDialogs[2]
                  ->gameObject()
                  .findChild("Window/Message")
                  ->getComponent<engine::Text>()
                  ->text.rfind("Version 1.", 0),
              0u);
    d.settle();
    EXPECT_TRUE(d.click("btnOk"));
    d.settle();
    EXPECT_FALSE(d.controller->IsDialogShowing());
}

TEST(DialogRequests, AMissingTemplateOrOneOfAnotherKindShowsNothingAndSaysSo) {
    Dialogs d;
    // There are four templates, types 0 to 3, so 7 has none.
    d.controller->ShowDialog(7);
    EXPECT_TRUE(LogCapture::contains("DialogController: no dialog template for type 7"));
    // The type number now finds a template, but of the wrong class, so the typed request must
    // refuse it instead of filling in its texts.
    d.controller->baseDialogs[0] = d.controller->baseDialogs[2];  // an OK template as YesNo
    d.controller->ShowYesNoDialog("a", "b", nullptr, nullptr, DialogShow::STACK);
    EXPECT_TRUE(LogCapture::contains("ShowYesNoDialog: the template of type 0 is a dialog"));
    d.run.frames(1);
    EXPECT_FALSE(d.controller->IsDialogShowing());
    // A refused request must leave no copy behind in the world, and no opened event either.
    EXPECT_EQ(d.liveDialogs(), 0u);
    EXPECT_TRUE(d.events.empty());
}

TEST(DialogLifecycle, DialogsTornDownWithTheirSceneLeaveAnEmptyStackAndOneController) {
    Dialogs d;
    d.show(DialogType::Ok, DialogShow::STACK);
    d.show(DialogType::YesNo, DialogShow::STACK);
    d.settle();
    // Both dialogs go with the scene, the hidden one as well as the current one, without a close
    // being asked for. The stack must not keep references to them, and closed is raised once for
    // the pair.
    d.run.world().clearScene();  // a scene change: the controller and its templates stay
    EXPECT_TRUE(d.controller->dialogs.empty());
    EXPECT_FALSE(d.controller->IsDialogShowing());
    EXPECT_EQ(d.count("closed"), 1);
    EXPECT_EQ(d.controller->baseDialogs.size(), 4u);
    // Checks that the template itself is still alive, which the size of the list alone would not
    // show.
    EXPECT_TRUE(d.controller->baseDialogs[3]);

    // A second controller in a later scene goes; the first one stays the instance.
    auto* second =
        d.run.world().createObject("DialogController")->addComponent<ui::DialogController>();
    d.run.frames(1);
    // The newcomer is removed within a frame, and the lookup by name finds the first controller's
    // object again.
    EXPECT_EQ(ui::DialogController::instance, d.controller);
    EXPECT_EQ(d.run.world().find("DialogController"), &d.controller->gameObject());
    (void)second;
}

TEST(DialogLifecycle, TheOfferSpeaksTheSystemLanguage) {
    for (const char* locale : {"es_ES", "ca_ES", "pt_PT"}) {
        Dialogs d(locale);
        // Set directly and before the offer is made, because the offer reads the count when it
        // starts; with 0 its yes would be disabled.
        d.tracker->incentivados_cargados = 1;
        d.controller->ShowDialog(int(DialogType::Incen));
        d.run.frames(1);
        auto* offer = dynamic_cast<ui::IncenDialog*>(d.controller->current.get());
        ASSERT_NE(offer, nullptr);
        // Of these three only es_ES gets Spanish words; Catalan and Portuguese fall back to
        // English. "NO" is the same in both, so it needs no choice.
        const bool spanish = std::string(locale) == "es_ES";
        EXPECT_EQ(offer->textYes->text, spanish ? "SI" : "YES") << locale;
        EXPECT_EQ(offer->textNo->text, "NO") << locale;
        EXPECT_EQ(offer->textLater->text, spanish ? "LUEGO" : "LATER") << locale;
        EXPECT_TRUE(offer->buttonYes->enabled());
        d.settle();
        EXPECT_TRUE(d.click("btnYes"));
        // An enabled yes asks for the ad and closes the offer as well.
        EXPECT_TRUE(LogCapture::contains("aaa: Cargando Incentivado 0"));
        d.settle();
        EXPECT_FALSE(d.controller->IsDialogShowing());
    }
}

// The kit alone, its offer unanswered by the ad layer: it counts none loaded, however many the
// readiness count holds, and its yes finds no controller to ask.
TEST(DialogLifecycle, TheOfferWithoutTheAdLayerCountsNoneLoaded) {
    Dialogs d;
    // Emptied before the offer is shown. The tracker still holds 1, so a disabled yes proves that
    // the offer asks through this answer and not the tracker directly.
    d.controller->rewardedAds = {};
    d.tracker->incentivados_cargados = 1;
    d.controller->ShowDialog(int(DialogType::Incen));
    d.run.frames(1);
    auto* offer = dynamic_cast<ui::IncenDialog*>(d.controller->current.get());
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->buttonYes->enabled());
    EXPECT_TRUE(LogCapture::contains("IncenDialog: no rewarded-ad tracker"));
    // Called directly, since a click would not get through the disabled button. It logs that there
    // is no controller, asks for no ad, and the offer still closes.
    offer->OnYesClick();
    EXPECT_TRUE(LogCapture::contains("PubliController: there is no live mediation controller"));
    EXPECT_FALSE(LogCapture::contains("aaa: Cargando Incentivado"));
    d.settle();
    EXPECT_FALSE(d.controller->IsDialogShowing());
}

}  // namespace
}  // namespace ui_test
