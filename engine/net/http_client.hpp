#pragma once
// HTTP GET on libcurl, run on a worker thread the client owns. Setting up TLS (loading the CA
// store alone blocks for ~50 ms per new connection) never happens on the caller's thread.
//
// The completion of a request is posted to the MainThreadQueue handed to the client, so it runs
// on the main thread when the frame loop runs the queue, never inside get(). Refused requests
// complete the same way, without anything being sent.
//
// Rules every request follows:
// - https verifies the peer's certificate and host name, against the system store or
//   HttpRequest::caFile; plain http goes only to loopback hosts (url_policy.hpp), and never
//   through a proxy; no other scheme is spoken.
// - Redirects are not followed: a 3xx arrives as a response with its status and body, so a
//   request never ends up at a host or scheme the rules above did not check.
// - Connect and total timeouts always apply; a body beyond maxBodyBytes ends the transfer.
// - No headers or body of the program's own are added.
//
// Shutdown: the destructor stops the worker and joins it. Transfers still running are aborted
// and their completions are dropped: destroyed on the destroying thread, never called. A
// completion already posted to the queue stays there and runs when the queue is next run, so the
// queue must outlive the client, and a completion must not assume the client still exists.
// After the destructor returns nothing more is posted.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/main_thread_queue.hpp"
#include "engine/net/http_request.hpp"

namespace engine {

class HttpClient {
  public:
    using Completion = std::function<void(HttpResponse)>;

    explicit HttpClient(MainThreadQueue& queue);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. `done` is called exactly once on the main thread, unless the client is
    // destroyed before the request completes. Safe to call from any thread.
    void get(HttpRequest request, Completion done);
    // Waits until every request started so far has completed (its completion is queued, not yet
    // run), or `limit` has passed; true when it has. Headless runs use it to keep the time a
    // request spends on the wire out of game time.
    bool waitUntilIdle(std::chrono::milliseconds limit);

  private:
    class Worker;
    // The worker (and libcurl with it) starts with the first request.
    Worker& worker();

    MainThreadQueue& queue_;
    std::mutex starting_;
    std::unique_ptr<Worker> worker_;  // guarded by starting_ until set
};

}  // namespace engine
