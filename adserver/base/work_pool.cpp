/*
 * Runs queued tasks and delayed callbacks on a single Asio thread pool. Stopping joins the pool,
 * so it blocks until queued tasks and pending timers have finished, and destruction does the same.
 */
#include "adserver/base/work_pool.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

namespace adserver {

struct WorkPool::Impl {
    explicit Impl(std::size_t threads) : pool(threads > 0 ? threads : 1) {}
    boost::asio::thread_pool pool;
};

WorkPool::WorkPool(std::size_t threads) : impl_(std::make_unique<Impl>(threads)) {}

WorkPool::~WorkPool() {
    stop();
}

void WorkPool::post(std::function<void()> task) {
    boost::asio::post(impl_->pool, std::move(task));
}

void WorkPool::after(std::chrono::milliseconds delay, std::function<void()> task) {
    auto timer = std::make_shared<boost::asio::steady_timer>(impl_->pool, delay);
    // The handler owns the timer too, because destroying a timer cancels its wait.
    timer->async_wait([timer, task = std::move(task)](boost::system::error_code) { task(); });
}

void WorkPool::stop() {
    impl_->pool.join();
}

}  // namespace adserver
