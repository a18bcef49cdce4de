#pragma once
// Marks a "more apps" button: while it exists its object is in the class-wide list, and
// activarBotones() switches every listed button on. Nothing calls activarBotones, so the buttons
// keep the state their scene gives them.

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ads {

class MoreAppsIOSController : public engine::Component {
  public:
    static std::vector<engine::ObjectRef> listaBotonesMoreapps;

    void start() override;
    void onDestroy() override;
    static void activarBotones();
};

}  // namespace ads
