/*
 * Runs queued tasks on a set of threads that grows with demand and shrinks after quiet spells.
 * enqueue() adds a task and perhaps a thread; each thread loops in work() until it has been idle
 * too long or shutdown begins. The queue, the thread list, the idle count and the flags are all
 * guarded by one mutex, which is released while a task runs. A finished thread cannot join itself,
 * so it marks itself ended and a later call joins it.
 */
#include "adserver/connection_threads.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/log.hpp"

namespace adserver {

ConnectionThreads::ConnectionThreads(std::size_t keptThreads, std::size_t maxThreads,
                                     std::chrono::milliseconds idleLinger)
    : keptThreads_(std::max<std::size_t>(keptThreads, 1)),
      maxThreads_(std::max(maxThreads, keptThreads_)),
      idleLinger_(idleLinger) {}

ConnectionThreads::~ConnectionThreads() {
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    joinEnded();
    tasks_.push_back(std::move(task));
    // Each idle thread takes one waiting task; a task no idle thread is left for gets a thread
    // of its own.
    if (tasks_.size() > idle_ && threads_.size() < maxThreads_) {
        // The thread keeps a reference to its own list entry. That holds because std::list never
        // moves its elements, neither when others are added or erased nor when shutdown() splices
        // them.
        Thread& thread = threads_.emplace_back();
        thread.thread = std::thread([this, &thread] { work(thread); });
    }
    wake_.notify_one();
}

void ConnectionThreads::work(Thread& self) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!tasks_.empty()) {
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            try {
                task();
            } catch (const std::exception& e) {
                engine::Log::error(std::string("adserver: a connection ended on ") + e.what());
            } catch (...) {
                engine::Log::error("adserver: a connection ended on an exception");
            }
            lock.lock();
            continue;
        }
        if (shuttingDown_) break;
        ++idle_;
        const bool woken =
            wake_.wait_for(lock, idleLinger_, [&] { return !tasks_.empty() || shuttingDown_; });
        --idle_;
        const std::size_t running = std::size_t(std::count_if(
            threads_.begin(), threads_.end(), [](const Thread& t) { return !t.ended; }));
        // Counted under the mutex, so threads timing out together cannot all leave: with 5 running
        // and 4 kept, the first ends and the next counts 4 and stays.
        if (!woken && running > keptThreads_) break;
    }
    // Joined by the next enqueue, or by shutdown.
    self.ended = true;
}

void ConnectionThreads::joinEnded() {
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        // It only has to return: it holds nothing of ours any more, the mutex included.
        it->thread.join();
        it = threads_.erase(it);
    }
}

void ConnectionThreads::shutdown() {
    std::list<Thread> all;
    {
        std::lock_guard lock(mutex_);
        shuttingDown_ = true;
        // Taken out of the shared list so that the joins happen without the mutex, which the
        // threads need in order to empty the queue and finish.
        all.splice(all.end(), threads_);
    }
    wake_.notify_all();
    for (Thread& thread : all) thread.thread.join();
}

std::size_t ConnectionThreads::threadCount() {
    std::lock_guard lock(mutex_);
    joinEnded();
    return threads_.size();
}

}  // namespace adserver
