#pragma once
// A component that meets a missing object it needs throws MissingReference; the engine catches it
// at the callback boundary, logs it as an error and aborts only that callback.

#include <stdexcept>
#include <string>

namespace engine {

class MissingReference : public std::runtime_error {
  public:
    explicit MissingReference(const std::string& what)
        : std::runtime_error("missing reference: " + what) {}
};

// Returns `p` when it is set; otherwise throws MissingReference naming `what`.
template <typename T>
T* require(T* p, const char* what) {
    if (!p) throw MissingReference(what);
    return p;
}

}  // namespace engine
