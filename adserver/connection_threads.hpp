#pragma once
// The threads that serve the server's connections. httplib hands each accepted connection to one
// task that holds a thread for as long as the connection stays open, idle or not: with a fixed
// pool of four, fifty clients that open a connection and send nothing kept every other request
// waiting for ten seconds. Here a connection never waits for a thread while fewer than
// `maxThreads` connections are open: a task finds an idle thread or starts a new one. Threads
// beyond `keptThreads` end after they have had nothing to do for `idleLinger`; the ones kept
// wait for the next connection.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace adserver {

class ConnectionThreads : public httplib::TaskQueue {
  public:
    ConnectionThreads(std::size_t keptThreads, std::size_t maxThreads,
                      std::chrono::milliseconds idleLinger = std::chrono::seconds(10));
    ~ConnectionThreads() override;

    // A connection to serve; it waits in line only while maxThreads connections are served.
    void enqueue(std::function<void()> task) override;
    // Serves what is in line, then ends and joins every thread.
    void shutdown() override;

    // Threads running now, serving or idle.
    std::size_t threadCount();

  private:
    struct Thread {
        std::thread thread;
        bool ended = false;
    };
    void work(Thread& self);
    void joinEnded();  // with mutex_ held

    const std::size_t keptThreads_;
    const std::size_t maxThreads_;
    const std::chrono::milliseconds idleLinger_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::list<Thread> threads_;
    std::size_t idle_ = 0;
    bool shuttingDown_ = false;
};

}  // namespace adserver
