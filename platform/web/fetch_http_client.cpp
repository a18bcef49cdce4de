// engine::HttpClient in a browser page, on the browser's fetch(): the browser does the
// transfer, TLS and its certificate checks included, and the page's one thread hears the answer
// between frames, so nothing here ever blocks. The address rules are the client's everywhere
// (browser_url_check.cpp); the browser adds its own (mixed content, CORS).
//
// Redirects are not followed (fetch's "manual" mode): a 3xx ends the request as a failure, for
// fetch() shows a page no redirect's status or body. Connect and total timeouts both come down
// to one deadline here, the total one: fetch() cannot tell the connect apart. A body larger than
// maxBodyBytes is refused without being handed on.

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/net/url_policy.hpp"

namespace engine {
namespace {

// Starts fetch() for request `id` of `client`; the answer comes back through mazeWebHttpDone.
// clang-format off
EM_JS(void, startFetch, (int client, int id, const char* url, double timeoutMs, double maxBytes), {
    var address = UTF8ToString(url);
    var controller = new AbortController();
    var timedOut = false;
    var timer = setTimeout(
        function() {
            timedOut = true;
            controller.abort();
        },
        timeoutMs);
    var done = function(status, failure, text, bytes) {
        clearTimeout(timer);
        var length = bytes ? bytes.length : 0;
        var data = length ? _malloc(length) : 0;
        if (length) HEAPU8.set(bytes, data);
        text = text || "";
        var size = lengthBytesUTF8(text) + 1;
        var message = _malloc(size);
        stringToUTF8(text, message, size);
        _mazeWebHttpDone(client, id, status, failure, data, length, message);
    };
    fetch(address, {credentials : "omit", redirect : "manual", signal : controller.signal})
        .then(function(answer) {
            if (answer.type === "opaqueredirect")
                return done(0, 6, "the server answered with a redirect, which is not followed");
            var declared = Number(answer.headers.get("content-length") || 0);
            if (declared > maxBytes) {
                controller.abort();
                return done(answer.status, 5, "the body is larger than " + maxBytes + " bytes");
            }
            return answer.arrayBuffer().then(function(buffer) {
                if (buffer.byteLength > maxBytes)
                    return done(answer.status, 5, "the body is larger than " + maxBytes + " bytes");
                done(answer.status, 0, "", new Uint8Array(buffer));
            });
        })
        .catch(function(error) {
            if (timedOut) return done(0, 4, "no answer within " + timeoutMs + " ms");
            done(0, 3, "the request failed: " + error);
        });
});
// clang-format on

// The failure codes the page's script sends.
HttpFailure failureFromCode(int code) {
    switch (code) {
        case 0:
            return HttpFailure::None;
        case 3:
            return HttpFailure::Connect;
        case 4:
            return HttpFailure::Timeout;
        case 5:
            return HttpFailure::BodyTooLarge;
        default:
            return HttpFailure::Other;
    }
}

// Where an answer goes: the client that sent the request, by its number.
class RequestBook {
  public:
    virtual void answer(int id, HttpResponse response) = 0;

  protected:
    ~RequestBook() = default;
};

std::map<int, RequestBook*>& requestBooks() {
    static std::map<int, RequestBook*> all;
    return all;
}

}  // namespace

// The requests of one client that have not been answered yet. A client that goes away leaves
// its answers unheard: they find no book under its number.
class HttpClient::Worker : public RequestBook {
  public:
    explicit Worker(MainThreadQueue& queue) : queue_(queue), number_(nextNumber_++) {
        requestBooks()[number_] = this;
    }
    ~Worker() { requestBooks().erase(number_); }

    void start(HttpRequest request, Completion done) {
        Result<CheckedUrl> target = checkUrl(request.url);
        if (!target.ok() || request.connectTimeout.count() <= 0 ||
            request.totalTimeout.count() <= 0) {
            HttpResponse refused;
            refused.failure = HttpFailure::Refused;
            refused.error = !target.ok() ? target.error() : "a request needs positive timeouts";
            queue_.post([done = std::move(done), refused]() mutable { done(std::move(refused)); });
            return;
        }
        int id = nextRequest_++;
        pending_[id] = std::move(done);
        startFetch(number_, id, target.value().url.c_str(), double(request.totalTimeout.count()),
                   double(request.maxBodyBytes));
    }

    bool idle() const { return pending_.empty(); }

    void answer(int id, HttpResponse response) override {
        auto request = pending_.find(id);
        if (request == pending_.end()) return;
        Completion done = std::move(request->second);
        pending_.erase(request);
        queue_.post([done = std::move(done), response = std::move(response)]() mutable {
            done(std::move(response));
        });
    }

  private:
    static inline int nextNumber_ = 1;

    MainThreadQueue& queue_;
    const int number_;
    int nextRequest_ = 1;
    std::map<int, Completion> pending_;
};

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue) {}

HttpClient::~HttpClient() = default;

HttpClient::Worker& HttpClient::worker() {
    std::lock_guard lock(starting_);
    if (!worker_) worker_ = std::make_unique<Worker>(queue_);
    return *worker_;
}

void HttpClient::get(HttpRequest request, Completion done) {
    worker().start(std::move(request), std::move(done));
}

// A page cannot wait: this only says whether every request has been answered (its completion
// queued), which is what a page's fixed-step clock asks before each frame.
bool HttpClient::waitUntilIdle(std::chrono::milliseconds) {
    return worker().idle();
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void mazeWebHttpDone(int client, int id, int status, int failure,
                                                     char* data, int length, char* error) {
    engine::HttpResponse response;
    response.status = status;
    response.failure = engine::failureFromCode(failure);
    if (response.failure == engine::HttpFailure::None)
        response.body.assign(data, std::size_t(length));
    else
        response.error = error;
    std::free(data);
    std::free(error);
    auto book = engine::requestBooks().find(client);
    if (book != engine::requestBooks().end()) book->second->answer(id, std::move(response));
}
