/*
 * Drives one dialog from waking to destruction. Waking binds its buttons and the back key to it,
 * Show and Close move its animator between states, and a close ends in DoClose, which tells the
 * subscribers and destroys the object. The flag isShowing gates the way out: Close does nothing
 * until Show has set it. Destruction raises onDialogClosed again, so a subscriber may hear of one
 * dialog twice.
 */
#include "ui/dialog.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/overlay/back_key.hpp"
#include "engine/overlay/widgets.hpp"
#include "engine/runtime/runtime.hpp"
#include "ui/dialog_controller.hpp"
#include "ui/timer.hpp"

namespace ui {

void Dialog::awake() {
    if (!anim) anim = gameObject().getComponent<engine::Animator>();
    // The copy's own buttons act on the copy.
    const engine::Ref<Dialog> self(this);
    for (engine::GameObject* o : gameObject().descendants()) {
        auto* marker = o->getComponent<DialogButton>();
        auto* button = o->getComponent<engine::Button>();
        if (!marker || !button) continue;
        const DialogButtonRole role = marker->role;
        // The reference reads as none once the dialog is destroyed, so a late click does nothing.
        button->addClickAction([self, role] {
            if (Dialog* d = self.get()) d->onButton(role);
        });
    }
    if (auto* back = gameObject().getComponent<engine::BackKeyTarget>())
        back->action = [self] {
            if (Dialog* d = self.get()) d->closeEveryActiveDialog();
        };
}

void Dialog::start() {
    completeClosedSubscription_ =
        onDialogCompleteClosed.subscribe([self = engine::Ref<Dialog>(this)] {
            if (Dialog* d = self.get()) d->OnDialogCompleteClosed();
        });
}

void Dialog::OnDialogCompleteClosed() {
    onDialogCompleteClosed.unsubscribe(completeClosedSubscription_);
    completeClosedSubscription_ = 0;
}

void Dialog::Show() {
    gameObject().setActive(true);
    if (!anim || !IsIdle()) return;
    isShowing = true;
    anim->setTrigger("show");
    // DialogController::ShowDialog makes the dialog current before calling Show, so this raise is
    // left to a dialog shown while the controller has none.
    DialogController* controller = DialogController::instance;
    if (!controller || !controller->current) onDialogOpened.raise(this);
}

void Dialog::Close() {
    if (!isShowing) return;
    if (!anim) {
        DoClose();
        return;
    }
    // The hiding clip starts from the fully shown pose.
    if (!IsShowed()) anim->play("Showed");
    // Cleared before the clip runs, so a second Close in that time returns at once and schedules
    // no second DoClose.
    isShowing = false;
    if (!hidingAnimation) {
        DoClose();
        return;
    }
    anim->setTrigger("hide");
    Timer::Schedule(this, hidingAnimation->length, [self = engine::Ref<Dialog>(this)] {
        if (Dialog* d = self.get()) d->DoClose();
    });
}

// Subscribers run before the destroy, while the dialog they are handed still exists.
void Dialog::DoClose() {
    onDialogClosed.raise(this);
    onDialogCompleteClosed.raise();
    runtime().world().destroy(&gameObject());
}

void Dialog::Hide() {
    gameObject().setActive(false);
    isShowing = false;
}

bool Dialog::IsIdle() {
    if (!anim) return false;
    info = anim->currentState();
    return info.isName("Idle");
}

bool Dialog::IsShowed() {
    if (!anim) return false;
    info = anim->currentState();
    return info.isName("Showed");
}

void Dialog::onDestroy() {
    // A dialog that goes (closed, replaced, or torn down with its scene) leaves the stack cut
    // down to its top entry.
    if (DialogController* controller = DialogController::instance) {
        auto& stack = controller->dialogs;
        const bool listed =
            std::any_of(stack.begin(), stack.end(),
                        [this](const engine::Ref<Dialog>& d) { return d.get() == this; });
        if (listed) {
            engine::Ref<Dialog> top = stack.back();
            stack.clear();
            stack.push_back(top);
        }
    }
    // After the cut above, a listed dialog that was current is popped by the controller as the
    // last entry: with A under B and B destroyed unclosed, A is not shown again.
    onDialogClosed.raise(this);
}

void Dialog::remapReferences(const CloneMap& map) {
    anim = map(anim);
    title = map(title);
    message = map(message);
    yestext = map(yestext);
    notext = map(notext);
}

void Dialog::closeEveryActiveDialog() {
    for (Dialog* d : runtime().world().findComponents<Dialog>())
        if (d->isActiveAndEnabled()) d->Close();
}

}  // namespace ui
