#pragma once
// The four dialog templates, built in code as inactive children of the controller's object (so
// they survive scene loads with it) and listed in its baseDialogs by type. Each is a canvas over
// the whole screen, drawn over the game's own canvases: a dark backdrop that takes every touch
// and the back key, and a window with a title, a wrapped message and its buttons. All four share
// one animator: "Idle" (hidden), "Showing" (a quarter-second clip in), "Showed", "Hiding" (the
// quarter-second hiding clip) and "Hidden", with the triggers "show" and "hide".
//
// The texts a template starts with are the ones a control's ShowDialog(int) shows; the typed
// requests replace title and message. The captions follow the system language.

#include <memory>

#include "engine/overlay/animator.hpp"

namespace ui {

class DialogController;

inline constexpr int kDialogSortOrder = 100;  // over the game's canvases, under the ads'

// The states every template plays, and its hiding clip.
std::shared_ptr<const engine::AnimatorController> dialogStates();
std::shared_ptr<const engine::AnimationClip> dialogHidingClip();

void buildDialogTemplates(DialogController& controller);

}  // namespace ui
