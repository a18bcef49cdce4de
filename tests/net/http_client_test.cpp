// The HTTP client against real servers on 127.0.0.1: what is delivered, when and on which thread,
// what is refused, and what happens when the client goes away mid-request.

#include "engine/net/http_client.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <thread>

#include "test_certificate.hpp"
#include "tests/support/local_server.hpp"
#include "tests/support/temp_folder.hpp"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing_support::closedPort;
using testing_support::Gate;
using testing_support::LocalRequest;
using testing_support::LocalResponse;
using testing_support::LocalServer;

// Both timeouts are shorter than the 10 seconds MainLoop::runUntil allows, so a stuck request
// reports its own failure before the loop gives up.
HttpRequest requestFor(const std::string& url) {
    HttpRequest request;
    request.url = url;
    request.connectTimeout = 2s;
    request.totalTimeout = 5s;
    return request;
}

// calls is a counter rather than a flag, so that a completion delivered twice is noticed.
struct Outcome {
    int calls = 0;
    std::thread::id thread;
    HttpResponse response;
};

// The main-thread side: a queue, a client posting to it, and a loop that runs the queue the way
// the frame loop does until the awaited completions arrived.
class MainLoop {
  public:
    // Declared before the client, so it is destroyed after it and the client always has a queue to
    // post to.
    MainThreadQueue queue;
    // Optional, so a test can end the client early and go on using the queue.
    std::optional<HttpClient> client{std::in_place, queue};

    // The completion holds its own reference to the outcome. It can therefore run, or be dropped,
    // after the caller has let go of the returned pointer.
    std::shared_ptr<Outcome> start(HttpRequest request) {
        auto outcome = std::make_shared<Outcome>();
        client->get(std::move(request), [outcome](HttpResponse response) {
            ++outcome->calls;
            outcome->thread = std::this_thread::get_id();
            outcome->response = std::move(response);
        });
        return outcome;
    }

    // Completions run on the calling thread, inside runPending. done is tested before the queue
    // runs, so whatever is posted after it turns true stays queued.
    template <typename Done>
    bool runUntil(Done done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            queue.runPending();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Runs the queue once more after the first completion, so a second one already posted would
    // raise the count. If nothing arrives in time, the failure is recorded and the default
    // response is returned.
    HttpResponse fetch(HttpRequest request) {
        auto outcome = start(std::move(request));
        EXPECT_TRUE(runUntil([&] { return outcome->calls > 0; })) << "no completion";
        queue.runPending();
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->thread, std::this_thread::get_id());
        return outcome->response;
    }
};

class HttpClientTest : public testing::Test {
  protected:
    HttpClientTest() {
        server.get("/hello", [](const LocalRequest&, LocalResponse& res) {
            res.setContent("hello from the server", "text/plain");
        });
        server.get("/status/(\\d+)", [](const LocalRequest& req, LocalResponse& res) {
            res.status = std::stoi(req.matches[1]);
            res.setContent("body of " + req.matches[1], "text/plain");
        });
        // Points at a route that works, so a client that followed the redirect would come back
        // with 200 and a second request on the server.
        server.get("/moved", [this](const LocalRequest&, LocalResponse& res) {
            res.redirect(server.url("/hello"));
        });
        // Holds the response until the gate opens, which keeps a request in flight for as long as
        // a test needs.
        server.get("/hold", [this](const LocalRequest&, LocalResponse& res) {
            gate.wait();
            res.setContent("held", "text/plain");
        });
        server.get("/echo", [](const LocalRequest& req, LocalResponse& res) {
            res.close = true;
            res.setContent(req.param("n"), "text/plain");
        });
        // The two body routes differ in what the client knows beforehand. This one announces its
        // length; the chunked one below does not, so there the limit can be noticed only while the
        // data arrives.
        server.get("/sized/(\\d+)", [](const LocalRequest& req, LocalResponse& res) {
            res.setContent(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
        });
        server.get("/chunked/(\\d+)", [](const LocalRequest& req, LocalResponse& res) {
            res.chunked = true;
            res.setContent(std::string(std::stoul(req.matches[1]), 'y'), "text/plain");
        });
        server.start();
    }
    // Runs before any member is destroyed, and so releases handlers still waiting in /hold before
    // the server goes down.
    ~HttpClientTest() override { gate.open(); }

    // Declared before the server, whose handlers wait on it, so it is destroyed after the server.
    Gate gate;
    LocalServer server;  // outlives the client, so no handler is cut off mid-response
    MainLoop loop;
};

TEST_F(HttpClientTest, DeliversStatusAndBodyOnTheMainThreadWhenTheQueueRuns) {
    auto outcome = loop.start(requestFor(server.url("/hello")));
    EXPECT_EQ(outcome->calls, 0) << "never called inside get()";
    // The completion waits in the queue until the main thread runs it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits without running the queue. The response has arrived by then, yet calls must still be
    // 0, which shows that the worker posts the completion instead of calling it.
    while (loop.queue.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_FALSE(loop.queue.empty());
    EXPECT_EQ(outcome->calls, 0);
    // The return value is the number of tasks run, so 1 also rules out a duplicate.
    EXPECT_EQ(loop.queue.runPending(), 1u);

    ASSERT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
    EXPECT_TRUE(outcome->response.ok()) << outcome->response.error;
    EXPECT_EQ(outcome->response.status, 200);
    EXPECT_EQ(outcome->response.body, "hello from the server");
    EXPECT_EQ(outcome->response.error, "");
}

// ok() says that a response arrived, not that its status is a good one; failure is kept for
// requests that got no usable response. A 204 carries no body in HTTP, so the text set by the
// route is not expected there.
TEST_F(HttpClientTest, ErrorStatusesAreResponsesWithTheirBody) {
    for (int status : {404, 500, 503, 204}) {
        HttpResponse response =
            loop.fetch(requestFor(server.url("/status/" + std::to_string(status))));
        EXPECT_TRUE(response.ok()) << status << ": " << response.error;
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, status == 204 ? "" : "body of " + std::to_string(status));
    }
}

TEST_F(HttpClientTest, RedirectsAreDeliveredNotFollowed) {
    HttpResponse response = loop.fetch(requestFor(server.url("/moved")));
    EXPECT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 302);
    // Following the redirect would have made this 2, since its target is on the same server.
    EXPECT_EQ(server.requestCount(), 1);
}

// Without a response there is no status, so the field stays 0; callers have to look at failure
// first.
TEST_F(HttpClientTest, ConnectionRefusedIsAConnectFailure) {
    HttpResponse response =
        loop.fetch(requestFor("http://127.0.0.1:" + std::to_string(closedPort()) + "/"));
    EXPECT_EQ(response.failure, HttpFailure::Connect);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.body, "");
    EXPECT_NE(response.error.find("connection failed"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, ASilentServerTimesOut) {
    HttpRequest request = requestFor(server.url("/hold"));
    // The server accepts the connection and then stays silent, so the connect timeout of 2 seconds
    // does not apply and the total one has to end the request. The handler goes on waiting until
    // the fixture opens the gate.
    request.totalTimeout = 300ms;
    HttpResponse response = loop.fetch(request);
    EXPECT_EQ(response.failure, HttpFailure::Timeout);
    EXPECT_EQ(response.body, "");
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;
}

// The limit is inclusive: 65536 bytes pass at a limit of 65536 and 65537 do not. Zero is a real
// limit, not a sign for unlimited: it accepts an empty body and refuses a single byte. Sized and
// chunked bodies must agree on this.
TEST_F(HttpClientTest, BodiesLargerThanTheLimitAreRefused) {
    struct Case {
        std::string path;  // sized: announces its length; chunked: does not
        std::size_t limit;
        bool accepted;
    };
    const Case cases[] = {
        {"/sized/65536", 16384, false}, {"/chunked/65536", 16384, false},
        {"/sized/65536", 65536, true},  {"/chunked/65536", 65536, true},
        {"/sized/65537", 65536, false}, {"/chunked/65537", 65536, false},
        {"/sized/1", 0, false},         {"/sized/0", 0, true},
    };
    for (const Case& c : cases) {
        HttpRequest request = requestFor(server.url(c.path));
        request.maxBodyBytes = c.limit;
        HttpResponse response = loop.fetch(request);
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        if (c.accepted) {
            EXPECT_TRUE(response.ok()) << response.error;
            // The expected size is the number after the last slash: "/sized/65536" gives 65536.
            EXPECT_EQ(response.body.size(), std::stoul(c.path.substr(c.path.rfind('/') + 1)));
        } else {
            EXPECT_EQ(response.failure, HttpFailure::BodyTooLarge) << response.error;
            // What was received before the limit was hit is not handed over, so a caller cannot
            // take a cut-off body for a whole one.
            EXPECT_EQ(response.body, "");
            EXPECT_NE(response.error.find("larger than " + std::to_string(c.limit) + " bytes"),
                      std::string::npos)
                << response.error;
        }
    }
}

TEST_F(HttpClientTest, RefusedAddressesCompleteWithoutARequest) {
    const std::string refused[] = {
        "http://example.com/",
        "HTTP://EXAMPLE.COM/",
        "http://192.0.2.1/",
        "http://10.0.0.1:8080/x",
        "http://127.0.0.1.example.com/",
        "http://localhost.example.com/",
        "http://foo.localhost/",
        "http://127.0.0.1@example.com/",
        "http://[::2]/",
        "http://[::ffff:10.0.0.1]/",
        "ftp://127.0.0.1/",
        "file:///etc/passwd",
        "gopher://127.0.0.1/",
        "127.0.0.1/no-scheme",
        "",
        "https://",
        "https://exa mple.com/",
    };
    for (const std::string& url : refused) {
        auto outcome = loop.start(requestFor(url));
        // Posted before get() returned: nothing was handed to the worker.
        EXPECT_FALSE(loop.queue.empty()) << url;
        loop.queue.runPending();
        ASSERT_EQ(outcome->calls, 1) << url;
        EXPECT_EQ(outcome->response.failure, HttpFailure::Refused) << url;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(outcome->response.error.rfind("refused: ", 0), 0u) << outcome->response.error;
    }
    auto outcome = loop.start(requestFor("http://example.com/"));
    loop.queue.runPending();
    EXPECT_NE(outcome->response.error.find("plain http to example.com is not allowed"),
              std::string::npos)
        << outcome->response.error;
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, NonPositiveTimeoutsAreRefused) {
    // The first pair names its type, and the element type of the list is deduced from it for the
    // others. Either timeout is enough for a refusal: zero to connect, zero in total, or a
    // negative one.
    for (auto [connect, total] : {std::pair{0ms, 1000ms}, {1000ms, 0ms}, {-5ms, 1000ms}}) {
        HttpRequest request = requestFor(server.url("/hello"));
        request.connectTimeout = connect;
        request.totalTimeout = total;
        HttpResponse response = loop.fetch(request);
        EXPECT_EQ(response.failure, HttpFailure::Refused) << response.error;
    }
    // The address itself is fine, so a count of zero shows that the refusal came before any
    // traffic.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(HttpClientTest, LoopbackSpellingsAreFetchedAndBypassProxies) {
    // A proxy from the environment would see loopback traffic in plain text; it is never used.
    // This one does not even listen, so using it would fail the request.
    const std::string deadProxy = "http://127.0.0.1:" + std::to_string(closedPort());
    // These change the environment of the whole test process, so they must be unset again below.
    // The checks in between use EXPECT, which goes on after a failure, so the cleanup is still
    // reached.
    setenv("http_proxy", deadProxy.c_str(), 1);
    setenv("ALL_PROXY", deadProxy.c_str(), 1);
    const std::string port = std::to_string(server.port());
    for (const char* host : {"127.0.0.1", "localhost", "LocalHost", "127.1"}) {
        HttpResponse response =
            loop.fetch(requestFor(std::string("http://") + host + ":" + port + "/hello"));
        EXPECT_TRUE(response.ok()) << host << ": " << response.error;
        EXPECT_EQ(response.body, "hello from the server") << host;
    }
    unsetenv("http_proxy");
    unsetenv("ALL_PROXY");
}

// Each request carries its own number and the server echoes it, so a response delivered to the
// wrong completion would show up as a wrong body.
TEST_F(HttpClientTest, ConcurrentRequestsCompleteOnceEach) {
    constexpr int kRequests = 6;
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < kRequests; ++i) {
        outcomes.push_back(loop.start(requestFor(server.url("/echo?n=" + std::to_string(i)))));
    }
    ASSERT_TRUE(loop.runUntil([&] {
        for (auto& o : outcomes) {
            if (o->calls == 0) return false;
        }
        return true;
    }));
    // The wait ends once every outcome has at least one call. Running the queue again gives
    // duplicates a chance to appear before the counts are compared with 1.
    loop.queue.runPending();
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(outcomes[i]->calls, 1);
        EXPECT_EQ(outcomes[i]->response.body, std::to_string(i)) << outcomes[i]->response.error;
    }
}

// Records where the last copy of a completion was destroyed.
struct DestructionProbe {
    std::thread::id* destroyedOn;
    // Runs on whichever thread drops the last reference, which is what the test wants to know.
    ~DestructionProbe() { *destroyedOn = std::this_thread::get_id(); }
};

TEST_F(HttpClientTest, DestroyingTheClientDropsUnfinishedRequests) {
    std::thread::id destroyedOn;
    int called = 0;
    std::weak_ptr<DestructionProbe> watch;
    {
        // The temporary passed to make_shared is destroyed here and already writes this thread's
        // id. The shared object writes again when it dies, so destroyedOn means something only
        // once watch has expired.
        auto probe = std::make_shared<DestructionProbe>(DestructionProbe{&destroyedOn});
        watch = probe;
        // The completion holds the probe by value and get() receives copies of it. When this block
        // ends, the test's own references are gone and the probe lives on only through the client;
        // the weak pointer does not keep it alive.
        auto completion = [probe, &called](HttpResponse) { ++called; };
        // Three held by the server, three more that may not have started at all.
        for (int i = 0; i < 3; ++i) loop.client->get(requestFor(server.url("/hold")), completion);
        // Waits until three handlers are blocked at the gate, so these requests are certainly in
        // flight when the client is destroyed.
        ASSERT_TRUE(gate.waitForArrivals(3));
        for (int i = 0; i < 3; ++i) loop.client->get(requestFor(server.url("/hold")), completion);
    }
    loop.client.reset();  // must neither hang nor wait for the server

    EXPECT_TRUE(watch.expired()) << "every completion was destroyed with the client";
    // Pending completions must be destroyed on the thread that destroys the client, since they may
    // hold main-thread objects.
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
    // Nothing may be left in the queue for later: dropped requests are not reported as failures,
    // they just do not complete.
    EXPECT_EQ(loop.queue.runPending(), 0u);
    EXPECT_EQ(called, 0);
}

// The counterpart of the test above: once a completion is in the queue it no longer depends on the
// client. The posted task must hold the response and the callback itself, as the client is gone by
// the time it runs.
TEST_F(HttpClientTest, CompletionsAlreadyPostedSurviveTheClient) {
    auto outcome = loop.start(requestFor(server.url("/hello")));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (loop.queue.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    loop.client.reset();
    EXPECT_EQ(loop.queue.runPending(), 1u);
    ASSERT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->response.body, "hello from the server");
}

class HttpsTest : public testing::Test {
  protected:
    // Declared before the certificate, which is given its path on construction and so needs the
    // folder to exist first.
    testing_support::TempFolder folder;
    TestCertificate certificate{"IP:127.0.0.1,DNS:localhost", folder.path()};
};

TEST_F(HttpsTest, VerifiesTheServerCertificate) {
    // This one has the same names as the server's certificate but is a different one, so trusting
    // it tests the chain alone. The next has names that do not match, so trusting it tests the
    // host name alone.
    TestCertificate stranger{"IP:127.0.0.1,DNS:localhost", folder.path()};
    TestCertificate otherName{"DNS:elsewhere.example", folder.path()};
    LocalServer server(certificate.certificate(), certificate.key());
    server.get("/hello", [](const LocalRequest&, LocalResponse& res) {
        res.setContent("over TLS", "text/plain");
    });
    LocalServer misnamed(otherName.certificate(), otherName.key());
    misnamed.get("/hello", [](const LocalRequest&, LocalResponse& res) {
        res.setContent("wrong name", "text/plain");
    });
    server.start();
    misnamed.start();
    // Declared after both servers, so the client goes away before them.
    MainLoop loop;

    // Both spellings are listed in the certificate, one as an IP entry and one as a DNS entry. The
    // certificate's own file serves as the CA file, which is enough for it to verify.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        HttpRequest trusted = requestFor(server.url("/hello", host));
        trusted.caFile = certificate.pemFile().string();
        HttpResponse response = loop.fetch(trusted);
        EXPECT_TRUE(response.ok()) << host << ": " << response.error;
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, "over TLS");
    }

    struct Refusal {
        const char* why;
        std::string url;
        std::optional<std::string> caFile;
        HttpFailure failure;
    };
    // A missing CA file counts as a TLS failure and does not fall back to the system store. The
    // last case passes the address rule, being loopback, but the port expects a TLS handshake and
    // gives no usable HTTP answer, so it ends as Other.
    const Refusal refusals[] = {
        {"system store does not know it", server.url("/hello"), std::nullopt, HttpFailure::Tls},
        {"trusting another certificate", server.url("/hello"), stranger.pemFile().string(),
         HttpFailure::Tls},
        {"certificate names another host", misnamed.url("/hello"), otherName.pemFile().string(),
         HttpFailure::Tls},
        {"CA file missing", server.url("/hello"), (folder.path() / "absent.pem").string(),
         HttpFailure::Tls},
        {"plain http to the TLS port", "http://127.0.0.1:" + std::to_string(server.port()) + "/",
         std::nullopt, HttpFailure::Other},
    };
    for (const Refusal& r : refusals) {
        HttpRequest request = requestFor(r.url);
        request.caFile = r.caFile;
        HttpResponse response = loop.fetch(request);
        EXPECT_EQ(response.failure, r.failure) << r.why << ": " << response.error;
        EXPECT_EQ(response.body, "") << r.why;
    }
    // The name check fails during the handshake, before the request is sent, so the misnamed
    // server must not have seen one.
    EXPECT_EQ(misnamed.requestCount(), 0);
}

}  // namespace
}  // namespace engine
