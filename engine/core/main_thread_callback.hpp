#pragma once
// A callback for another thread (an SDK's) that calls an operation of a component on the main
// thread, through a gate the component opened (engine/core/main_thread_gate.hpp): dropped once
// the gate is closed or the component's object is gone, so an SDK that calls back late never
// reaches a freed object.
//
//   sdkAd->setEvents({.loaded = engine::mainThreadCallback(gate_, this, &Adapter::loaded)});

#include <memory>
#include <tuple>
#include <type_traits>

#include "engine/core/main_thread_gate.hpp"
#include "engine/core/ref.hpp"

namespace engine {

template <typename T, typename... Args>
auto mainThreadCallback(const std::shared_ptr<MainThreadGate>& gate, T* receiver,
                        void (T::*method)(Args...)) {
    return [gate, self = Ref<T>(receiver), method](Args... args) {
        gate->post([self, method, values = std::tuple<std::decay_t<Args>...>(args...)] {
            T* target = self.get();
            if (!target) return;
            std::apply([&](const auto&... a) { (target->*method)(a...); }, values);
        });
    };
}

}  // namespace engine
