#include "adserver/event_driven_server.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "adserver/connection_threads.hpp"

namespace adserver {
namespace {

using std::chrono::milliseconds;

// How long a thread waits for a connection's next request before setting it aside: a round trip
// on a busy client's kept-alive connection is well under this.
constexpr milliseconds kLinger{2};

// Set by answered() for the request being served on this thread.
thread_local bool tCloseAfterAnswer = false;

milliseconds timeLimit(time_t sec, time_t usec) {
    return milliseconds(sec * 1000 + usec / 1000);
}

}  // namespace

EventDrivenServer::EventDrivenServer() = default;

EventDrivenServer::~EventDrivenServer() {
    stopWatching();
}

httplib::TaskQueue* EventDrivenServer::makeThreads(std::size_t keptThreads,
                                                   std::size_t maxThreads) {
    auto* threads = new ConnectionThreads(keptThreads, maxThreads);
    threads_ = threads;
    return threads;
}

bool EventDrivenServer::startWatching() {
    stopping_ = false;
    idle_ = std::make_unique<IdleConnections>(
        std::chrono::seconds(keep_alive_timeout_sec_),
        [this](std::shared_ptr<Connection> c) { resume(std::move(c)); });
    return idle_->ready();
}

void EventDrivenServer::stopWatching() {
    stopping_ = true;
    if (idle_) idle_->stop();
}

bool EventDrivenServer::widenBacklog(int backlog) {
    return ::listen(svr_sock_, backlog) == 0;
}

void EventDrivenServer::answered(const httplib::Request& req, const httplib::Response& res) {
    // A request line httplib could not read leaves the connection at an unknown place in the
    // client's bytes.
    tCloseAfterAnswer = res.get_header_value("Connection") == "close" || req.method.empty();
}

std::size_t EventDrivenServer::idleCount() const {
    return idle_ ? idle_->idleCount() : 0;
}

bool EventDrivenServer::process_and_close_socket(socket_t sock) {
    // httplib writes an answer's head and its body apart: with Nagle's algorithm the body would
    // wait for the client's delayed acknowledgement of the head (40 ms on Linux).
    const int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    serve(std::make_shared<Connection>(sock));
    return true;
}

void EventDrivenServer::resume(std::shared_ptr<Connection> connection) {
    // On the epoll thread: only the hand-over. threads_ lives until httplib's accept loop ends,
    // which is after stopWatching() has ended this thread.
    if (stopping_ || !threads_) return;
    threads_->enqueue([this, connection]() mutable { serve(std::move(connection)); });
}

void EventDrivenServer::serve(std::shared_ptr<Connection> c) {
    const milliseconds readLimit = timeLimit(read_timeout_sec_, read_timeout_usec_);
    const milliseconds writeLimit = timeLimit(write_timeout_sec_, write_timeout_usec_);
    for (;;) {
        // While stopping, a request that has arrived is still answered, as the last one.
        const bool waiting =
            c->hasBuffered() || readableWithin(c->fd, stopping_ ? milliseconds(0) : kLinger);
        if (!waiting) {
            if (!stopping_ && idle_) idle_->park(std::move(c));
            return;  // the last reference closes it
        }
        const bool last = c->answered + 1 >= keep_alive_max_count_ || stopping_;
        bool closed = false;
        tCloseAfterAnswer = false;
        ConnectionStream stream(*c, readLimit, writeLimit);
        const bool ok = process_request(stream, last, closed, nullptr);
        ++c->answered;
        if (!ok || closed || last || tCloseAfterAnswer) return;
    }
}

}  // namespace adserver
