#pragma once
// Texts choose between Spanish and everything else by the device's system language.

#include <string>

#include "engine/core/runtime.hpp"
#include "engine/input/device.hpp"

namespace game {

inline bool systemLanguageIsSpanish() {
    return engine::Runtime::current().device().systemLanguage() == "Spanish";
}

inline std::string localized(const char* spanish, const char* other) {
    return systemLanguageIsSpanish() ? spanish : other;
}

}  // namespace game
