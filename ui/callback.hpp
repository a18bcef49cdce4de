#pragma once
// A multicast callback: handlers called in the order they subscribed, each by the id subscribing
// gave it. A raise calls the list as it stood when the raise began, so a handler may subscribe or
// unsubscribe anything. Subscriptions belong to their object: a copy of a callback (a dialog made
// from a template) starts with none.

#include <functional>
#include <utility>
#include <vector>

namespace ui {

template <typename... Args>
class Callback {
  public:
    using Handler = std::function<void(Args...)>;

    Callback() = default;
    Callback(const Callback&) {}
    Callback& operator=(const Callback&) { return *this; }

    int subscribe(Handler handler) {
        handlers_.emplace_back(next_, std::move(handler));
        return next_++;
    }
    void unsubscribe(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    bool hasSubscribers() const { return !handlers_.empty(); }

    void raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& [id, handler] : snapshot)
            if (handler) handler(args...);
    }

  private:
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

}  // namespace ui
