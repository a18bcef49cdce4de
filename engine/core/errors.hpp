#pragma once
// How the engine fails. Inside a function, a failure is logged and the function returns where it
// happens; exceptions only cross a component's boundary (a hook, a routine, a main-thread task),
// where the engine catches them, logs them and aborts only that callback. A component that meets
// a missing object it needs throws MissingReference for that purpose.

#include <exception>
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

// What a caught exception says, for the log line that reports it.
inline std::string describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace engine
