#pragma once
// The plain http server: httplib's request handling, with connections that wait for their next
// request set aside (idle_connections.hpp) instead of holding a thread each. A thread serves a
// connection while it has requests, waits a moment for the next one (a client that sends request
// after request keeps its thread), then sets it aside; the connection comes back to a thread when
// its client sends again. So threads are needed only for requests being served, and any number
// of idle kept-alive connections delay no one.
//
// The limits are httplib's own, as set on the server: request line and header size, the read and
// write time limits of a request, the keep-alive time and the requests a connection may make.
// A connection is closed after an answer that says so ("Connection: close") or after a request
// httplib could not read.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

#include "adserver/connection_stream.hpp"
#include "adserver/idle_connections.hpp"

namespace adserver {

class ConnectionThreads;

class EventDrivenServer final : public httplib::Server {
  public:
    EventDrivenServer();
    ~EventDrivenServer() override;

    // The threads that serve requests; httplib owns them (new_task_queue) and keeps them until
    // its accept loop ends.
    httplib::TaskQueue* makeThreads(std::size_t keptThreads, std::size_t maxThreads);
    // Starts watching idle connections; call once the limits are set.
    bool startWatching();
    // Closes the idle connections and serves only what has arrived from now on; call before
    // httplib's stop(), which then waits for the requests being served.
    void stopWatching();

    // Gives the listening socket a queue that holds a burst of connecting clients.
    bool widenBacklog(int backlog);

    // Call from the server's logger, after each answer, on the thread that served it.
    static void answered(const httplib::Request& req, const httplib::Response& res);

    std::size_t idleCount() const;

  private:
    bool process_and_close_socket(socket_t sock) override;
    void serve(std::shared_ptr<Connection> connection);
    void resume(std::shared_ptr<Connection> connection);

    ConnectionThreads* threads_ = nullptr;
    std::unique_ptr<IdleConnections> idle_;
    std::atomic<bool> stopping_{false};
};

}  // namespace adserver
