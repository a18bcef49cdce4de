#pragma once
// Handles name objects without owning them. A handle carries a slot index and the slot's
// generation, so a handle to a destroyed object can be told from a live one even after its slot
// has been reused.

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectHandle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;

    bool isNone() const { return index == UINT32_MAX; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectHandle> {
    // Both halves in 64 bits, then hashed to the size_t of the build (32 bits in wasm, where
    // shifting a size_t by 32 is undefined).
    std::size_t operator()(const engine::ObjectHandle& h) const noexcept {
        return std::hash<std::uint64_t>{}(std::uint64_t(h.generation) << 32 | h.index);
    }
};
