#pragma once
// Gives the image on its own object a fixed green when it starts (the coin bar of the main menu).

#include "engine/core/component.hpp"
#include "engine/render/render.hpp"

namespace ui {

class cambiarColorBarra : public engine::Component {
  public:
    static constexpr engine::Color kGreen{0.616f, 0.902f, 0.165f, 1};

    void start() override;
};

}  // namespace ui
