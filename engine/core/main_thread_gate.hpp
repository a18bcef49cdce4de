#pragma once
// The way in to the main thread for callbacks that come from other threads (an SDK's) and must
// stop once their receiver is gone. The receiver opens a gate on its runtime's queue, hands copies
// of it to the callbacks, and closes it when it goes: a post after that is dropped, and close()
// waits for a post in progress, so once it returns nothing more reaches the queue on the
// receiver's behalf, whatever the other threads still do.
//
//   gate_ = engine::MainThreadGate::open(runtime().mainQueue());
//   sdk.onLoaded([gate = gate_, self = engine::Ref(this)] {
//       gate->post([self] { if (auto* me = self.get()) me->loaded(); });
//   });
//   ...
//   void onDestroy() override { gate_->close(); }

#include <memory>
#include <mutex>

#include "engine/core/main_thread_queue.hpp"

namespace engine {

class MainThreadGate {
  public:
    static std::shared_ptr<MainThreadGate> open(MainThreadQueue& queue) {
        return std::shared_ptr<MainThreadGate>(new MainThreadGate(queue));
    }

    // Any thread: queues `task` for the main thread unless the gate is closed.
    void post(MainThreadQueue::Task task);
    // Main thread: no post reaches the queue after this returns.
    void close();
    bool isOpen() const;

  private:
    explicit MainThreadGate(MainThreadQueue& queue) : queue_(&queue) {}
    mutable std::mutex mutex_;
    MainThreadQueue* queue_;  // none once closed
};

}  // namespace engine
