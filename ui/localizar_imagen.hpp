#pragma once
// Shows the Spanish or the English picture on the image of its own object, by the device's
// system language, when it starts: Spanish for Spanish, English for every other language.

#include <string>

#include "engine/core/component.hpp"

namespace ui {

class LocalizarImagen : public engine::Component {
  public:
    std::string imIng;  // the picture for every language but Spanish
    std::string imEsp;  // the picture for Spanish

    void start() override;
};

}  // namespace ui
