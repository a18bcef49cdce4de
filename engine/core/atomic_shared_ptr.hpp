#pragma once
// An atomic shared pointer: std::atomic<std::shared_ptr<T>> where the standard library has it.
// The browser build's libc++ does not; there the same operations go through the atomic
// shared_ptr functions every library has had since C++11 (a lock per pointer in a shared pool),
// which are just as atomic, only not lock-free.

#include <atomic>
#include <memory>
#include <version>

namespace engine {

#if defined(__cpp_lib_atomic_shared_ptr)

template <typename T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;

#else

template <typename T>
class AtomicSharedPtr {
  public:
    AtomicSharedPtr(std::shared_ptr<T> value) : value_(std::move(value)) {}
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> load() const { return std::atomic_load(&value_); }
    void store(std::shared_ptr<T> desired) { std::atomic_store(&value_, std::move(desired)); }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&value_, &expected, std::move(desired));
    }

  private:
    std::shared_ptr<T> value_;
};

#endif

}  // namespace engine
