#pragma once
// A modal dialog: the base component of the four dialog templates. It animates itself in and
// out through its animator ("Idle" at rest, "Showed" fully shown; triggers "show" and "hide"),
// closes on the back key, and destroys its own object once its hiding clip has played.
//
// A dialog is a copy of its template (DialogController::GetDialog), a canvas of its own over the
// screen. Its buttons carry a DialogButton naming their role, and the dialog binds them to its
// handlers when it wakes, so a copy's buttons act on the copy.
//
// The back key: the topmost dialog takes it (nothing under a dialog sees it) and every active
// dialog closes, as if each had read the key itself; a dialog hidden by STACK is inactive and
// stays. Something drawn over the dialogs (a full-screen ad) takes the key first.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/animation_clip.hpp"
#include "engine/overlay/animator.hpp"
#include "ui/callback.hpp"
#include "ui/clone_map.hpp"
#include "ui/dialog_types.hpp"

namespace ui {

// Marks a template's button with what it does in its dialog.
class DialogButton : public engine::Cloneable<DialogButton> {
  public:
    DialogButtonRole role = DialogButtonRole::Ok;
};

class Dialog : public engine::Component {
  public:
    // The dialog's state machine; when none is set, the one on the dialog's own object.
    engine::Ref<engine::Animator> anim;
    // Its length is the time from the start of a close to the dialog's destruction.
    std::shared_ptr<const engine::AnimationClip> hidingAnimation;
    // Optional objects carrying a text, filled by the controller.
    engine::ObjectRef title, message, yestext, notext;
    Callback<Dialog*> onDialogOpened;
    Callback<Dialog*> onDialogClosed;
    Callback<> onDialogCompleteClosed;
    DialogType dialogType = DialogType::YesNo;  // set on the template, so every copy carries it
    engine::AnimatorStateInfo info;             // the state last asked for by IsIdle or IsShowed
    bool isShowing = false;

    void awake() override;
    void start() override;
    // Activates the dialog and animates it in from "Idle".
    virtual void Show();
    // Animates it out and destroys it once the hiding clip has played; nothing unless showing.
    virtual void Close();
    // Run once after the close has completed; unsubscribes itself.
    virtual void OnDialogCompleteClosed();

    // onDialogClosed, onDialogCompleteClosed, then the dialog's object goes.
    void DoClose();
    // Deactivated where it stands on the stack.
    void Hide();
    bool IsIdle();
    bool IsShowed();
    bool IsShowing() const { return isShowing; }

    void onDestroy() override;

    // Points the references a copy took from its template into the copy.
    virtual void remapReferences(const CloneMap& map);

  protected:
    Dialog() = default;
    Dialog(const Dialog&) = default;
    // A button of the given role was clicked.
    virtual void onButton(DialogButtonRole role) {}

  private:
    void closeEveryActiveDialog();
    int completeClosedSubscription_ = 0;
};

}  // namespace ui
