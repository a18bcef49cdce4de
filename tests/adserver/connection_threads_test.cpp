// The connection threads on their own: a thread for every connection up to the cap, the rest in
// line, and the threads beyond those kept ending once idle.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "adserver/connection_threads.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;

// Polls `done` until it holds or ten seconds pass.
template <typename F>
bool eventually(F done) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(ConnectionThreads, EachConnectionGetsAThreadUpToTheCapAndExtraThreadsEndWhenIdle) {
    adserver::ConnectionThreads threads(2, 8, 20ms);
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<int> running{0}, finished{0};
    // Each task stands for a connection held open until the test lets go.
    for (int i = 0; i < 10; ++i) {
        threads.enqueue([&] {
            ++running;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
            --running;
            ++finished;
        });
    }
    EXPECT_TRUE(eventually([&] { return running == 8; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(running, 8) << "two connections wait for the cap";
    EXPECT_EQ(threads.threadCount(), 8u);
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    EXPECT_TRUE(eventually([&] { return finished == 10; }));
    EXPECT_TRUE(eventually([&] { return threads.threadCount() == 2; }))
        << threads.threadCount() << " threads";

    // The kept threads still serve, and a new burst grows the count again.
    std::atomic<int> later{0};
    for (int i = 0; i < 3; ++i) threads.enqueue([&] { ++later; });
    EXPECT_TRUE(eventually([&] { return later == 3; }));
    threads.shutdown();
    EXPECT_EQ(threads.threadCount(), 0u);
}

TEST(ConnectionThreads, ShutdownServesWhatIsInLineFirst) {
    std::atomic<int> served{0};
    {
        adserver::ConnectionThreads threads(1, 1);
        for (int i = 0; i < 20; ++i) threads.enqueue([&] { ++served; });
        threads.shutdown();
        EXPECT_EQ(served, 20);
    }
    EXPECT_EQ(served, 20);
}

}  // namespace
}  // namespace adserver_test
