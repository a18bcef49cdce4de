#pragma once
// One client connection of the transport (http_server.hpp), plain or TLS, from its first byte to
// its close, on the one I/O thread that accepted it. It reads a request's head into its buffer
// through Beast's parser, checks the head and asks the route how much body it takes, reads that
// much, hands the request over and writes the answer it gets back; then the next request, from
// what is already buffered (pipelining) or from the socket.
//
// Time limits are deadlines the loop's sweeper enforces (IoLoop): no timer is armed per read. A
// connection whose deadline passed is closed, whatever it was waiting for.

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "adserver/http/http_server.hpp"

namespace adserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using Tcp = asio::ip::tcp;
using IoClock = std::chrono::steady_clock;

// What every connection of one server shares.
struct ServerShared {
    explicit ServerShared(HttpSettings s) : settings(std::move(s)) {}
    const HttpSettings settings;
    HttpHandler* handler = nullptr;         // set before any connection is served
    std::atomic<std::size_t> open{0};       // counted against the cap
    std::atomic<std::size_t> lingering{0};  // refused at the cap, being closed gently
    std::atomic<bool> stopping{false};
    std::unique_ptr<asio::ssl::context> tls;
    std::string defaultHeaders;   // "Name: value\r\n" each
    std::string keepAliveHeader;  // "Keep-Alive: timeout=N\r\n"
    std::string busyAnswer;       // the whole 503 written past the cap
};

// What the loop's sweeper and stop() see of a connection.
class ConnectionBase {
  public:
    virtual ~ConnectionBase() = default;
    // Its deadline passed: close it.
    virtual void expire() = 0;
    // The server stops: close it now if it waits for a request, else after its answer.
    virtual void stopServing() = 0;

    IoClock::time_point deadline = IoClock::time_point::max();
    std::list<ConnectionBase*>::iterator place;
};

// One I/O thread: its event loop, its listening socket, its connections.
struct IoLoop {
    // Declared before the context, so the handlers the context still holds when it goes (and
    // the connections they keep) are destroyed while the list exists.
    std::list<ConnectionBase*> connections;
    asio::io_context context{1};
    std::optional<Tcp::acceptor> acceptor;
    asio::steady_timer sweeper{context};
    asio::steady_timer acceptRetry{context};
    std::thread thread;
};

inline Tcp::socket& socketOf(Tcp::socket& s) {
    return s;
}
inline Tcp::socket& socketOf(asio::ssl::stream<Tcp::socket>& s) {
    return s.next_layer();
}

// The head of an answer: status line, the route's headers, the server's default headers the
// route did not set, the length and the connection's fate.
std::string answerHead(const ServerShared& shared, const Response& res, std::size_t length,
                       bool close, bool http10KeepAlive);

// Why a head the parser refused is refused, as a status: an overlong head is 414 while its
// request line has not even ended, else 431; anything else 400.
int unreadableHeadStatus(const bhttp::error& why, bool requestLineRead);

// Checks on a parsed head that Beast leaves to us; a refusal's status and reason, or 0.
struct HeadCheck {
    int status = 0;
    std::string reason;
};
HeadCheck checkHead(const bhttp::request_parser<bhttp::string_body>& parser,
                    const HttpSettings& settings);

template <class Stream>
class Connection final : public ConnectionBase,
                         public std::enable_shared_from_this<Connection<Stream>> {
  public:
    template <class... StreamArgs>
    Connection(ServerShared& shared, IoLoop& loop, bool counted, StreamArgs&&... args)
        : shared_(shared),
          loop_(loop),
          counted_(counted),
          stream_(std::forward<StreamArgs>(args)...) {
        place = loop_.connections.insert(loop_.connections.end(), this);
        boost::system::error_code ec;
        const auto peer = socketOf(stream_).remote_endpoint(ec);
        if (!ec) remoteAddress_ = peer.address().to_string();
    }
    ~Connection() override {
        loop_.connections.erase(place);
        if (counted_)
            --shared_.open;
        else
            --shared_.lingering;
    }

    // A new connection: the TLS handshake when there is one, then its first request, all within
    // the head deadline.
    void start() {
        deadline = IoClock::now() + shared_.settings.headDeadline;
        if constexpr (std::is_same_v<Stream, Tcp::socket>) {
            readRequest();
        } else {
            state_ = State::Handshake;
            stream_.async_handshake(
                asio::ssl::stream_base::server,
                [self = this->shared_from_this()](boost::system::error_code ec) {
                    if (self->state_ == State::Closed) return;
                    if (ec) return self->close();
                    self->readRequest();
                });
        }
    }

    // A connection past the cap: the busy answer, then a gentle close.
    void startRefused() {
        state_ = State::Writing;
        deadline = IoClock::now() + shared_.settings.ioDeadline;
        asio::async_write(
            stream_, asio::buffer(shared_.busyAnswer),
            [self = this->shared_from_this()](boost::system::error_code ec, std::size_t) {
                if (self->state_ == State::Closed) return;
                if (ec) return self->close();
                self->linger();
            });
    }

    void expire() override { close(); }

    void stopServing() override {
        switch (state_) {
            case State::Handshake:
            case State::Waiting:
            case State::Head:
            case State::Lingering:
                close();
                break;
            default:
                break;  // the answer closes it (stopping is set)
        }
    }

  private:
    enum class State { Handshake, Waiting, Head, Body, Handling, Writing, Lingering, Closed };
    static constexpr std::size_t kReadSize = 4096;
    // What a gentle close reads and drops of what the client still sends, at most.
    static constexpr std::size_t kLingerBytes = 1 << 20;
    static constexpr std::chrono::milliseconds kLingerTime{2000};
    // A safety net for a handler that never answers.
    static constexpr std::chrono::seconds kHandlingLimit{120};

    asio::io_context& context() { return loop_.context; }

    // The next request: from what is buffered, else once the client sends (within the
    // keep-alive time; the first request's time runs from the connection's start).
    void readRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(shared_.settings.headerLimit));
        // Lengths are checked against the route's limit once the head is read.
        parser_->body_limit(boost::none);
        request_ = Request{};
        request_.remoteAddress = remoteAddress_;
        if (buffer_.size() > 0) {
            state_ = State::Head;
            if (!first_) deadline = IoClock::now() + shared_.settings.headDeadline;
            return parseHead();
        }
        if (shared_.stopping) return close();
        if (first_) {
            state_ = State::Head;
        } else {
            state_ = State::Waiting;
            deadline = IoClock::now() + shared_.settings.keepAlive;
            // An idle connection keeps no buffer.
            if (buffer_.capacity() > kReadSize) buffer_.shrink_to_fit();
        }
        readMore();
    }

    void readMore() {
        stream_.async_read_some(
            buffer_.prepare(kReadSize),
            [self = this->shared_from_this()](boost::system::error_code ec, std::size_t n) {
                self->onRead(ec, n);
            });
    }

    void onRead(boost::system::error_code ec, std::size_t n) {
        if (state_ == State::Closed) return;
        if (ec) return close();
        buffer_.commit(n);
        switch (state_) {
            case State::Waiting:
                state_ = State::Head;
                deadline = IoClock::now() + shared_.settings.headDeadline;
                return parseHead();
            case State::Head:
                return parseHead();
            case State::Body:
                return parseBody();
            case State::Lingering:
                lingered_ += buffer_.size();
                buffer_.consume(buffer_.size());
                if (lingered_ > kLingerBytes) return close();
                return readMore();
            default:
                return close();
        }
    }

    void parseHead() {
        beast::error_code ec;
        const std::size_t used = parser_->put(buffer_.data(), ec);
        buffer_.consume(used);
        if (ec == bhttp::error::need_more) return readMore();
        if (ec) {
            // The parser takes the request line (and each whole header) as it comes.
            const bool lineRead = !parser_->get().target().empty();
            const int status =
                unreadableHeadStatus(static_cast<bhttp::error>(ec.value()), lineRead);
            return refuse(status, status == 400 ? "the request was not understood"
                                                : "the request's head is too long");
        }
        onHead();
    }

    void onHead() {
        const auto& head = parser_->get();
        request_.method = std::string(head.method_string());
        request_.target = std::string(head.target());
        request_.path = decodedPath(
            std::string_view(request_.target)
                .substr(0, std::min(request_.target.find('?'), request_.target.size())));
        request_.version = int(head.version());
        for (const auto& field : head)
            request_.headers.emplace_back(std::string(field.name_string()),
                                          std::string(field.value()));
        keepAlive_ = head.keep_alive();
        if (HeadCheck check = checkHead(*parser_, shared_.settings); check.status != 0)
            return refuse(check.status, check.reason);

        const auto length = parser_->content_length();
        const bool hasBody = parser_->chunked() || (length && *length > 0);
        Intake intake = shared_.handler->intake(request_);
        if (intake.refusal) {
            // Its body is never read: nothing of it may be taken for the next request.
            if (hasBody) intake.refusal->close = true;
            return answer(std::move(*intake.refusal));
        }
        if (intake.bodyLimit == 0) {
            if (!hasBody) return dispatch();
            if (request_.method == "GET" || request_.method == "HEAD")
                return refuse(400, "a GET or HEAD request carries no body");
            return refuse(413, "this address takes no body");
        }
        hold_ = std::move(intake.hold);
        if (!parser_->chunked() && !length) return refuse(411, "a body needs its length");
        if (length && *length > intake.bodyLimit)
            return refuse(413, "the body is longer than this address takes");
        parser_->body_limit(intake.bodyLimit);
        state_ = State::Body;
        deadline = IoClock::now() + shared_.settings.ioDeadline;
        if (beast::iequals(head[bhttp::field::expect], "100-continue") && buffer_.size() == 0) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            return asio::async_write(
                stream_, asio::buffer(kContinue),
                [self = this->shared_from_this()](boost::system::error_code ec, std::size_t) {
                    if (self->state_ == State::Closed) return;
                    if (ec) return self->close();
                    self->parseBody();
                });
        }
        parseBody();
    }

    void parseBody() {
        for (;;) {
            if (parser_->is_done()) {
                request_.body = std::move(parser_->get().body());
                return dispatch();
            }
            if (buffer_.size() == 0) return readMore();
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == bhttp::error::need_more) return readMore();
            if (ec == bhttp::error::body_limit)
                return refuse(413, "the body is longer than this address takes");
            if (ec) return refuse(400, "the request's body was not understood");
        }
    }

    // Hands the request to the route; its answer comes back to this connection's loop.
    void dispatch() {
        state_ = State::Handling;
        deadline = IoClock::now() + kHandlingLimit;
        parser_.reset();
        shared_.handler->handle(request_, replyFor());
    }

    // The reply a route calls once. Dropped unanswered, it still lets go of the connection on
    // the connection's own thread.
    Reply replyFor() {
        struct Handoff {
            std::shared_ptr<Connection> connection;
            ~Handoff() {
                if (!connection) return;
                asio::io_context& io = connection->context();
                asio::post(io, [c = std::move(connection)] {});
            }
        };
        auto handoff = std::make_shared<Handoff>(Handoff{this->shared_from_this()});
        return [handoff](Response res) {
            std::shared_ptr<Connection> c = std::move(handoff->connection);
            if (!c) return;
            asio::io_context& io = c->context();
            asio::dispatch(io, [c = std::move(c), res = std::move(res)]() mutable {
                c->answer(std::move(res));
            });
        };
    }

    void refuse(int status, std::string_view reason) {
        Response res = shared_.handler->refusal(status, reason);
        res.close = true;
        answer(std::move(res));
    }

    void answer(Response res) {
        if (state_ == State::Closed) return;
        closeAfter_ = res.close || !keepAlive_ || shared_.stopping;
        status_ = res.status;
        const bool noBody = res.status == 204 || res.status == 304 || res.status < 200;
        const bool headOnly = noBody || request_.method == "HEAD";
        head_ = answerHead(shared_, res, noBody ? std::size_t(-1) : res.body.size(), closeAfter_,
                           keepAlive_ && request_.version == 10);
        body_ = headOnly ? std::string() : std::move(res.body);
        state_ = State::Writing;
        deadline = IoClock::now() + shared_.settings.ioDeadline;
        const std::array<asio::const_buffer, 2> buffers{asio::buffer(head_), asio::buffer(body_)};
        asio::async_write(stream_, buffers,
                          [self = this->shared_from_this()](boost::system::error_code ec,
                                                            std::size_t) { self->onWritten(ec); });
    }

    void onWritten(boost::system::error_code ec) {
        if (state_ == State::Closed) return;
        shared_.handler->answered(request_, status_);
        // What the route counted of its body is freed with it.
        std::string().swap(request_.body);
        hold_.reset();
        head_.clear();
        body_.clear();
        if (ec) return close();
        if (closeAfter_) return linger();
        first_ = false;
        readRequest();
    }

    // Closes gently: no more to send, and what the client still sends is read and dropped for a
    // moment, so the answer is not lost to a reset while its request's body is still arriving.
    void linger() {
        if constexpr (!std::is_same_v<Stream, Tcp::socket>) {
            return close();
        } else {
            boost::system::error_code ignored;
            stream_.shutdown(Tcp::socket::shutdown_send, ignored);
            state_ = State::Lingering;
            deadline = IoClock::now() + kLingerTime;
            buffer_.consume(buffer_.size());
            readMore();
        }
    }

    // The client learns at once (a FIN, even were the descriptor held elsewhere), and what it
    // sends afterwards is refused.
    void close() {
        if (state_ == State::Closed) return;
        state_ = State::Closed;
        boost::system::error_code ignored;
        socketOf(stream_).shutdown(Tcp::socket::shutdown_both, ignored);
        socketOf(stream_).close(ignored);
    }

    ServerShared& shared_;
    IoLoop& loop_;
    const bool counted_;
    Stream stream_;
    std::string remoteAddress_;
    State state_ = State::Head;
    bool first_ = true;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    int status_ = 0;
    std::size_t lingered_ = 0;
    beast::flat_buffer buffer_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    std::shared_ptr<const void> hold_;  // the route's count of a body it takes (Intake::hold)
    Request request_;
    std::string head_;
    std::string body_;
};

}  // namespace adserver
