/*
 * Keeps each waiting connection both in a list and in an epoll set, changing the two together
 * under one mutex. The epoll thread closes what has expired, waits for events, then passes the
 * woken connections to the resume callback. While it runs, it alone takes out watched connections,
 * so the raw pointers epoll reports stay valid; stop() empties the list only after joining it.
 */
#include "adserver/idle_connections.hpp"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace adserver {

IdleConnections::IdleConnections(std::chrono::milliseconds keepAlive, Resume resume)
    : keepAlive_(keepAlive), resume_(std::move(resume)) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_ < 0 || wakeFd_ < 0) {
        if (epoll_ >= 0) ::close(epoll_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        // With both reset, ready() is false, park() keeps nothing and the destructor does not
        // close them a second time.
        epoll_ = wakeFd_ = -1;
        return;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    // Null marks the wake descriptor; a parked connection's event carries its address.
    wake.data.ptr = nullptr;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &wake);
    thread_ = std::thread([this] { run(); });
}

IdleConnections::~IdleConnections() {
    stop();
    if (epoll_ >= 0) ::close(epoll_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void IdleConnections::park(std::shared_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (stopping_ || epoll_ < 0) return;  // dropping the last reference closes it
    Connection* c = connection.get();
    c->idleUntil = std::chrono::steady_clock::now() + keepAlive_;
    // Listed before it is watched, since taking it out on an event needs idlePlace.
    idle_.push_back(std::move(connection));
    c->idlePlace = std::prev(idle_.end());
    epoll_event e{};
    // One report, for the first thing the client sends or its hanging up.
    e.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    e.data.ptr = c;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &e) != 0) idle_.erase(c->idlePlace);
}

// The returned reference keeps the connection alive until its descriptor has left the epoll set; a
// caller that ignores the result drops that reference.
std::shared_ptr<Connection> IdleConnections::takeLocked(Connection* c) {
    std::shared_ptr<Connection> taken = std::move(*c->idlePlace);
    idle_.erase(c->idlePlace);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
    return taken;
}

void IdleConnections::closeExpiredLocked(std::chrono::steady_clock::time_point now) {
    while (!idle_.empty() && idle_.front()->idleUntil <= now) takeLocked(idle_.front().get());
}

void IdleConnections::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }
    // Joined with the mutex free, because run() must lock it to see stopping_.
    if (thread_.joinable()) thread_.join();
    // Declared outside the locked block, so these references are dropped after the mutex is
    // released.
    std::list<std::shared_ptr<Connection>> closing;
    {
        std::lock_guard lock(mutex_);
        while (!idle_.empty()) closing.push_back(takeLocked(idle_.front().get()));
    }
}

std::size_t IdleConnections::idleCount() {
    std::lock_guard lock(mutex_);
    return idle_.size();
}

void IdleConnections::run() {
    std::array<epoll_event, 256> events{};
    for (;;) {
        int wait = 1000;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            closeExpiredLocked(std::chrono::steady_clock::now());
            if (!idle_.empty()) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    idle_.front()->idleUntil - std::chrono::steady_clock::now());
                // The cast cuts fractions, so 1 is added: with 250.7 ms left it waits 251 ms
                // instead of waking just before the deadline.
                wait = int(std::clamp<std::int64_t>(left.count() + 1, 1, 1000));
            }
        }
        const int n = ::epoll_wait(epoll_, events.data(), int(events.size()), wait);
        if (n < 0 && errno != EINTR) return;
        std::vector<std::shared_ptr<Connection>> woken;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            for (int i = 0; i < n; ++i) {
                auto* c = static_cast<Connection*>(events[std::size_t(i)].data.ptr);
                if (c) woken.push_back(takeLocked(c));
            }
        }
        // Called without the mutex, so the callback may itself call park().
        for (auto& c : woken) resume_(std::move(c));
    }
}

}  // namespace adserver
