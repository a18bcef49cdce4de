/*
 * Runs HTTP GET requests on one background thread and hands each result to a MainThreadQueue. A
 * request is checked on the calling thread, wrapped in a heap-allocated transfer and put on a
 * mutex-guarded list. The worker thread takes the list over, drives the transfers together through
 * one libcurl multi handle and turns each finished one into a response or a labelled failure. The
 * mutex, the stop flag and a count of outstanding requests tie together submitting, waiting for
 * idle and shutting down. libcurl's global setup has to come before the worker is built, and the
 * thread has to be joined before the handles it used are released.
 */
#include "engine/net/http_client.hpp"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/url_policy.hpp"

namespace engine {
namespace {

// A failed setup is only logged. The lambda still returns normally, so call_once counts it as done
// and later calls do not try again.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            Log::error("HttpClient: curl_global_init failed");
        }
    });
}

void post(MainThreadQueue& queue, HttpClient::Completion done, HttpResponse response) {
    // Without mutable the captured response would be const, and the move into done would silently
    // become a copy of the body.
    queue.post([done = std::move(done), response = std::move(response)]() mutable {
        done(std::move(response));
    });
}

// Status stays 0 when no HTTP answer was received, as for a refused request.
HttpResponse failed(HttpFailure failure, std::string error, int status = 0) {
    HttpResponse response;
    response.status = status;
    response.failure = failure;
    response.error = std::move(error);
    return response;
}

}  // namespace

// One request on its way. Named outside the file's private namespace because the worker's
// members hold it.
struct HttpTransfer {
    HttpRequest request;
    HttpClient::Completion done;
    CheckedUrl target;
    CURL* easy = nullptr;
    std::string body;
    // Set by receiveBody, because libcurl reports an aborted write callback only as a general
    // write error.
    bool bodyTooLarge = false;
    // libcurl keeps the address of this buffer, and of the transfer itself as callback data, so a
    // transfer must not move in memory while its handle lives. That is why transfers are passed
    // around as unique_ptr.
    char errorText[CURL_ERROR_SIZE] = {};

    // The handle must already be out of the multi handle here; collectFinished and ~Worker remove
    // it first.
    ~HttpTransfer() {
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<HttpTransfer*>(user);
    const std::size_t bytes = size * count;
    // Accepted chunks never take the body past the limit, so this subtraction cannot go below
    // zero, while adding the sizes could overflow. With a limit of 10 and 8 bytes held, a chunk of
    // 3 is more than the 2 left: nothing is appended and the transfer aborts. With a limit of 0
    // the first non-empty chunk is refused.
    if (bytes > transfer->request.maxBodyBytes - transfer->body.size()) {
        transfer->bodyTooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Sets every option of one transfer; false when libcurl refused one (reported as Other).
bool configure(HttpTransfer& t) {
    CURL* e = t.easy;
    const bool tls = t.target.scheme == "https";
    bool ok = true;
    // One refusal makes the result false for good; the remaining options are still set.
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(e, CURLOPT_URL, t.target.url.c_str()));
    set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, tls ? "https" : "http"));
    set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
    set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText));
    set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &receiveBody));
    set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
    set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(t.request.connectTimeout.count())));
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t.request.totalTimeout.count())));
    // Refuses early when the server announces the length; receiveBody catches the rest. 0 would
    // mean "no limit" to libcurl, so an empty limit relies on receiveBody alone.
    if (t.request.maxBodyBytes > 0) {
        set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(t.request.maxBodyBytes)));
    }
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    if (t.request.caFile) set(curl_easy_setopt(e, CURLOPT_CAINFO, t.request.caFile->c_str()));
    // Loopback traffic never goes through a proxy from the environment: it would leave the
    // machine in plain text.
    if (!tls) set(curl_easy_setopt(e, CURLOPT_PROXY, ""));
    return ok;
}

HttpFailure classify(CURLcode code, bool bodyTooLarge) {
    // Comes before the code, since the abort from receiveBody would otherwise fall through to
    // Other.
    if (bodyTooLarge) return HttpFailure::BodyTooLarge;
    switch (code) {
        case CURLE_FILESIZE_EXCEEDED:
            return HttpFailure::BodyTooLarge;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return HttpFailure::Connect;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
            return HttpFailure::Tls;
        default:
            return HttpFailure::Other;
    }
}

const char* failureLabel(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::Connect:
            return "connection failed";
        case HttpFailure::Timeout:
            return "timed out";
        case HttpFailure::Tls:
            return "TLS failure";
        case HttpFailure::BodyTooLarge:
            return "body too large";
        default:
            return "transfer failed";
    }
}

// Reads the status from the easy handle and moves the body out, so it works once per transfer and
// only while the handle is alive. An HTTP error such as 404 is an ordinary response here; a
// failure keeps the status, if one arrived, but not the partial body.
HttpResponse responseOf(HttpTransfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK && !t.bodyTooLarge) {
        HttpResponse response;
        response.status = static_cast<int>(status);
        response.body = std::move(t.body);
        return response;
    }
    const HttpFailure failure = classify(code, t.bodyTooLarge);
    std::string error = failureLabel(failure);
    error += ": ";
    if (failure == HttpFailure::BodyTooLarge) {
        error += "response body is larger than " + std::to_string(t.request.maxBodyBytes) +
                 " bytes; transfer aborted";
    } else {
        // Prefers libcurl's detailed message for this transfer and falls back to the general text
        // for the code.
        error += t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    }
    return failed(failure, std::move(error), static_cast<int>(status));
}

}  // namespace

class HttpClient::Worker {
  public:
    explicit Worker(MainThreadQueue& queue) : queue_(queue), multi_(curl_multi_init()) {
        if (!multi_) {
            Log::error("HttpClient: curl_multi_init failed; every request will fail");
            return;
        }
        // Started in the constructor body, not the initialiser list: thread_ is declared before
        // the mutex and lists that run() uses, so they would not exist yet.
        thread_ = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Cuts short a poll that could otherwise sleep for up to a second before stopping_ is
        // seen.
        if (multi_) curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        // The worker has left; what it did not finish is dropped here, on the destroying thread.
        for (auto& t : active_) curl_multi_remove_handle(multi_, t->easy);
        // Destroys the easy handles after their removal from the multi handle and before that
        // handle is cleaned up, the order libcurl asks for.
        active_.clear();
        dropped_.clear();
        incoming_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    MainThreadQueue& queue() { return queue_; }

    void submit(std::unique_ptr<HttpTransfer> transfer) {
        if (!multi_) {
            post(queue_, std::move(transfer->done),
                 failed(HttpFailure::Other, "transfer failed: HTTP client could not start"));
            return;
        }
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
            // Counted under the same lock as the push, so the worker cannot deliver the transfer,
            // and lower the count, before it was raised.
            ++outstanding_;
        }
        curl_multi_wakeup(multi_);
    }

    bool waitUntilIdle(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, limit, [this] { return outstanding_ == 0; });
    }

  private:
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<HttpTransfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Takes the whole list and releases the lock before start(), which may call
                // deliver(); that locks the same mutex, which is not recursive.
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) start(std::move(t));
            int running = 0;
            curl_multi_perform(multi_, &running);
            collectFinished();
            // Wakes on socket activity, on libcurl's own timers, on submit() and on shutdown.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    // A transfer that cannot be set up is delivered as a failure straight away and never enters
    // active_.
    void start(std::unique_ptr<HttpTransfer> t) {
        t->easy = curl_easy_init();
        if (!t->easy || !configure(*t) || curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
            deliver(std::move(t),
                    failed(HttpFailure::Other, "transfer failed: could not set up libcurl"));
            return;
        }
        active_.push_back(std::move(t));
    }

    void collectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            // Handle and result are copied out first because removing the handle below invalidates
            // the message.
            const CURLcode code = message->data.result;
            for (auto it = active_.begin(); it != active_.end(); ++it) {
                if ((*it)->easy != easy) continue;
                std::unique_ptr<HttpTransfer> t = std::move(*it);
                active_.erase(it);
                curl_multi_remove_handle(multi_, easy);
                HttpResponse response = responseOf(*t, code);
                deliver(std::move(t), std::move(response));
                break;
            }
        }
    }

    // Posts under the lock, so a completion is either posted before the destructor takes the
    // lock or dropped with the rest: nothing is posted once shutdown has begun.
    void deliver(std::unique_ptr<HttpTransfer> t, HttpResponse response) {
        std::lock_guard lock(mutex_);
        --outstanding_;
        // Notifying before the post is harmless: a waiter needs mutex_ to return, and it is held
        // until the completion is queued.
        idle_.notify_all();
        if (stopping_) {
            dropped_.push_back(std::move(t));  // its completion dies with the client
            return;
        }
        post(queue_, std::move(t->done), std::move(response));
    }

    MainThreadQueue& queue_;
    // Null when libcurl could not start; then there is no thread, and submit() answers each
    // request itself.
    CURLM* multi_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable idle_;
    bool stopping_ = false;                                // guarded by mutex_
    std::vector<std::unique_ptr<HttpTransfer>> incoming_;  // guarded by mutex_
    std::size_t outstanding_ = 0;  // submitted, completion not posted yet; guarded by mutex_

    // Worker thread only, until it is joined.
    std::vector<std::unique_ptr<HttpTransfer>> active_;
    // Holds transfers that finished during shutdown, so that their completions are destroyed by
    // the destroying thread and not by the worker.
    std::vector<std::unique_ptr<HttpTransfer>> dropped_;
};

HttpClient::HttpClient(MainThreadQueue& queue) : queue_(queue) {}

// Defined here because destroying worker_ needs the complete Worker type.
HttpClient::~HttpClient() = default;

// The lock lets simultaneous first requests share one worker. The reference stays valid after
// unlocking, as worker_ is not replaced once set.
HttpClient::Worker& HttpClient::worker() {
    std::lock_guard lock(starting_);
    if (!worker_) {
        initialiseCurlOnce();
        worker_ = std::make_unique<Worker>(queue_);
    }
    return *worker_;
}

bool HttpClient::waitUntilIdle(std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(starting_);
        if (!worker_) return true;  // nothing was ever asked
    }
    // Waits without holding starting_, so other threads can still call get() meanwhile.
    return worker_->waitUntilIdle(limit);
}

void HttpClient::get(HttpRequest request, Completion done) {
    auto transfer = std::make_unique<HttpTransfer>();
    Result<CheckedUrl> target = checkUrl(request.url);
    std::string refusal = target.error();
    // libcurl takes 0 as its default connect timeout and as no total limit at all, so neither may
    // reach it.
    if (target.ok() && (request.connectTimeout.count() <= 0 || request.totalTimeout.count() <= 0))
        refusal = "connect and total timeouts must be positive";
    // Refusing before worker() is called means a refused request does not start the thread.
    if (!refusal.empty()) {
        // Completes like any other request: later, on the main thread.
        post(queue_, std::move(done), failed(HttpFailure::Refused, "refused: " + refusal));
        return;
    }
    // configure() gives libcurl the URL that came out of the check, not the text in the request.
    transfer->target = std::move(target.value());
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    worker().submit(std::move(transfer));
}

}  // namespace engine
