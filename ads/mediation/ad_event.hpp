#pragma once
// An ad event's subscriber list. A handler is a receiving object with one of its operations;
// two handlers are equal when both are the same. Subscribing appends, so handlers are called in
// subscription order and one subscribed twice is called twice; unsubscribing removes the most
// recently added equal handler, and one that is not there changes nothing.
//
// Subscribers may come and go from any thread, also while the event is being raised: the list is
// immutable once published and every change swaps in a new list with a compare-and-swap, retried
// until it lands, so nothing is locked. A raise calls the list as it stood when the raise began.
//
// A component that forgets to unsubscribe before its object goes stays in the list, but its
// handler (made with Handler::of) is skipped from then on rather than called on freed memory;
// such handlers check their object's liveness, so they are raised on the main thread only (the
// mediation controller raises every event there).
//
//   auto h = AdEvent<IncentivadoEventArgs>::Handler::of<&CoinsController::sumar>(this);
//   PubliController::publiController->DarRecompensaIncentivado.subscribe(h);

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/atomic_shared_ptr.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace ads {

class PubliController;

template <typename Args>
class AdEvent {
  public:
    using Call = std::function<void(PubliController* sender, const Args& args)>;

    struct Handler {
        const void* receiver = nullptr;
        // Names the operation: any address unique to it (Handler::of uses one per member).
        const void* operation = nullptr;
        Call call;

        bool sameAs(const Handler& o) const {
            return receiver == o.receiver && operation == o.operation;
        }

        // `Method` of `receiver`, a member taking (PubliController*, const Args&). A component
        // receiver must be on an object.
        template <auto Method, typename T>
        static Handler of(T* receiver) {
            if constexpr (std::is_base_of_v<engine::Component, T>) {
                return {
                    receiver, &Tag<Method>::id,
                    [alive = engine::Ref<T>(receiver)](PubliController* sender, const Args& args) {
                        if (T* r = alive.get()) (r->*Method)(sender, args);
                    }};
            } else {
                return {receiver, &Tag<Method>::id,
                        [receiver](PubliController* sender, const Args& args) {
                            (receiver->*Method)(sender, args);
                        }};
            }
        }

      private:
        template <auto Method>
        struct Tag {
            static constexpr char id = 0;
        };
    };
    using List = std::vector<Handler>;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    void subscribe(Handler handler) {
        update([&](const List& old) -> std::shared_ptr<const List> {
            auto next = std::make_shared<List>(old);
            next->push_back(handler);
            return next;
        });
    }

    void unsubscribe(const Handler& handler) {
        update([&](const List& old) -> std::shared_ptr<const List> {
            for (auto i = old.size(); i-- > 0;) {
                if (!old[i].sameAs(handler)) continue;
                auto next = std::make_shared<List>(old);
                next->erase(next->begin() + std::ptrdiff_t(i));
                return next;
            }
            return nullptr;  // not subscribed: nothing to change
        });
    }

    // The list as it stands now.
    std::shared_ptr<const List> handlers() const { return list_.load(); }

    // Calls every handler of the current list in order. A handler's exception ends the raise
    // and reaches the caller.
    void raise(PubliController* sender, const Args& args) const {
        std::shared_ptr<const List> snapshot = list_.load();
        for (const Handler& h : *snapshot)
            if (h.call) h.call(sender, args);
    }

  private:
    // `change` builds the next list from the current one, or returns none to leave it.
    template <typename Change>
    void update(Change change) {
        std::shared_ptr<const List> current = list_.load();
        for (;;) {
            std::shared_ptr<const List> next = change(*current);
            if (!next || list_.compare_exchange_weak(current, next)) return;
        }
    }

    engine::AtomicSharedPtr<const List> list_{std::make_shared<const List>()};
};

}  // namespace ads
