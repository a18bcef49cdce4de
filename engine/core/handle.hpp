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
    std::size_t operator()(const engine::ObjectHandle& h) const noexcept {
        return (std::size_t(h.generation) << 32) ^ h.index;
    }
};
