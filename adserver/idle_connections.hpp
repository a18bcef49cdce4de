#pragma once
// Kept-alive connections that wait for their next request hold no thread: they are set aside here,
// watched by one epoll thread, and handed back to a serving thread when the client sends again.
// So a thousand clients that keep a connection open and idle cost a thousand descriptors and a
// little memory, and every other client is served as if they were not there. A connection idle
// for longer than the keep-alive time is closed, as is every idle one when serving stops.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "adserver/connection_stream.hpp"

namespace adserver {

class IdleConnections {
  public:
    // `resume` gets each connection whose client has sent something (or hung up); it runs on the
    // epoll thread and should only hand the connection to a serving thread.
    using Resume = std::function<void(std::shared_ptr<Connection>)>;

    IdleConnections(std::chrono::milliseconds keepAlive, Resume resume);
    ~IdleConnections();  // stop()
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

    // Whether the epoll descriptor and thread exist (false only when the system refused them).
    bool ready() const { return epoll_ >= 0; }

    // Sets the connection aside until its client sends again. After stop(), closes it instead.
    void park(std::shared_ptr<Connection> connection);

    // Closes every idle connection, resumes none from now on, and ends the thread.
    void stop();

    std::size_t idleCount();

  private:
    void run();
    std::shared_ptr<Connection> takeLocked(Connection* c);  // with mutex_ held
    void closeExpiredLocked(std::chrono::steady_clock::time_point now);

    const std::chrono::milliseconds keepAlive_;
    const Resume resume_;
    int epoll_ = -1;
    int wakeFd_ = -1;  // an eventfd that ends epoll_wait when stopping
    std::mutex mutex_;
    // Oldest first: every connection gets the same keep-alive time, so this is deadline order.
    std::list<std::shared_ptr<Connection>> idle_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace adserver
