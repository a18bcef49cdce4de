#pragma once
// The notice that the store link has been copied: a line of text on the settings panel, which
// the share control shows (its text switched on and its animator's "Click" set) and which fades
// in, stays a moment and fades out; at the end of its clip it ends itself with Stop. A second
// share while it shows plays it again from its start.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/overlay/animator.hpp"

namespace game {

class Localized;

class LinkCopied : public engine::Component {
  public:
    engine::Ref<engine::Animator> animLink;  // the notice's animator
    engine::ObjectRef linkCopiado;           // the notice, with its text component

    // "Click" off, and the notice's text switched off.
    void Stop();
    // Switches the text on, sets "Click", and calls Stop once the clip has played.
    void show();

    // How long the notice shows.
    static constexpr float kSeconds = 1.6f;

  private:
    engine::Routine stopAtTheEnd();
};

// The notice, hidden, on `parent` at `center`.
LinkCopied* buildLinkNotice(engine::GameObject* parent, engine::Vec2 center,
                            const Localized& localized);

}  // namespace game
