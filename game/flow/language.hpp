#pragma once
// Texts choose between Spanish and everything else by the device's system language. A scene
// builder makes one for its device and writes each text in both:
//
//   const Localized localized(rt.device());
//   ov::text({..., .text = localized("Jugar", "Play")});

#include <string>

#include "engine/input/device.hpp"
#include "engine/input/locale.hpp"

namespace game {

class Localized {
  public:
    explicit Localized(const engine::Device& device)
        : spanish_(engine::systemLanguage(device.locale()) == engine::SystemLanguage::Spanish) {}

    bool spanish() const { return spanish_; }
    std::string operator()(const char* spanish, const char* other) const {
        return spanish_ ? spanish : other;
    }

  private:
    bool spanish_;
};

}  // namespace game
