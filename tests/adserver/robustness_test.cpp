// Bad requests get an error answer, never a crash, and leave the server serving.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

// Adds a liveness check to the shared fixture. Tests that send bad input end with expectServing(),
// so a server that answered the bad request and then died still fails the test.
class RobustnessTest : public AdServerTest {
  protected:
    // The ASSERT guards the dereference below it when no answer came. In a helper it returns only
    // from the helper, so the calling test runs on with the failure recorded.
    void expectServing() {
        auto res = get("/get_app_cliente?id=1&version=1&user=admin");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
};

// One row of the table below: the path and query to send, the HTTP status expected, and the text
// expected in the "error" member of the JSON body.
struct BadQuery {
    const char* query;
    int status;
    const char* error;
};

TEST_F(RobustnessTest, BadOrMissingQueryValuesAreAnsweredWithErrors) {
    startServer();
    // One value of 300 characters, tried further down in one parameter after another. Each time
    // the server is expected to answer 400.
    const std::string longValue(300, 'v');
    // A 400 stands for a missing or unreadable value, a 404 for a readable id that names no app.
    // So -1 gets 404, because it is a whole number, while 2147483648 gets 400, being one more than
    // a signed 32-bit integer holds. "%20" is an encoded space, so "1%20" checks that trailing
    // characters are refused instead of ignored.
    const std::vector<BadQuery> cases = {
        {"/get_app_cliente", 400, "bad_request"},
        {"/get_app_cliente?version=1&user=admin", 400, "bad_request"},
        {"/get_app_cliente?id=1&user=admin", 400, "bad_request"},
        {"/get_app_cliente?id=&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=abc&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=1.5&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=+1&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=1%20&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=2147483648&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=99999999999999999999&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=-1&version=1", 404, "unknown_app"},
        {"/get_app_cliente?id=1%20OR%201=1&version=1", 400, "bad_request"},
        {"/get_app_cliente?id=1=1&version=1", 400, "bad_request"},
        {"/get_campanas_cliente", 400, "bad_request"},
        {"/get_campanas_cliente?idioma=es&plataforma=Android&id=1&version=1", 400, "bad_request"},
        {"/get_campanas_cliente?pais=ES&plataforma=Android&id=1&version=1", 400, "bad_request"},
        {"/get_campanas_cliente?pais=ES&idioma=es&id=1&version=1", 400, "bad_request"},
        {"/get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&version=1", 400,
         "bad_request"},
        {"/get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&id=1", 400, "bad_request"},
        {"/get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&id=x&version=1", 400,
         "bad_request"},
        {"/get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&id=77&version=1", 404,
         "unknown_app"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // getJson() has already checked the status and the content type, so only the shape and the
        // contents of the body are left to check here.
        ordered_json body = getJson(c.query, c.status);
        // The configuration's errors come wrapped like the configuration.
        const bool wrapped = std::string_view(c.query).starts_with("/get_app_cliente");
        if (wrapped) {
            ASSERT_TRUE(body.is_array() && body.size() == 1u) << body.dump();
            // The JSON type's assignment takes its argument by value, so the element is copied out
            // before the array that holds it is replaced.
            body = body[0];
        }
        // The "" default makes a missing "error" member fail the comparison, with the body
        // printed, instead of throwing.
        EXPECT_EQ(body.value("error", ""), c.error) << body.dump();
        EXPECT_FALSE(body.value("message", "").empty());
    }

    // One parameter at a time carries the long value. The inner loop fills in the others, so for
    // "pais" the query is id=1&pais=vvv...&version=x&idioma=x&plataforma=x. Each parameter that
    // the cases above show to be required is therefore present, and the 400 cannot come from a
    // missing one. "categorias[]" is not in the inner list, so all four others are added to it.
    for (std::string key : {"version", "pais", "idioma", "plataforma", "categorias[]"}) {
        std::string query = "id=1&" + key + "=" + longValue;
        for (std::string other : {"version", "pais", "idioma", "plataforma"}) {
            if (other != key) query += "&" + other + "=x";
        }
        ordered_json body = getJson("/get_campanas_cliente?" + query, 400);
        EXPECT_EQ(body.value("error", ""), "bad_request") << key;
    }
    expectServing();
}

TEST_F(RobustnessTest, ValuesThatLookLikeSqlAreOnlyCompared) {
    startServer();
    // Decoded, pais reads ES' OR '1'='1, which would make a condition true for each row if it were
    // pasted into the SQL text. An empty array with status 200 shows that the values were compared
    // as plain text and matched nothing.
    ordered_json list = getJson(
        "/get_campanas_cliente?pais=ES'%20OR%20'1'='1&idioma=es'--&categorias[]=x')%20OR%201=1--&"
        "plataforma=Android'%20OR%201=1--&id=1&version=1");
    EXPECT_EQ(list, ordered_json::array());
    expectServing();
}

TEST_F(RobustnessTest, MalformedRequestsAreRefusedAndTheServerGoesOn) {
    startServer();
    // The binary entry is built with an explicit length of 11 because its bytes include zeros: a
    // string made from the bare literal would end at the first one, after four bytes. The last
    // entry announces a body of 100000000 bytes and sends none of it, so a server that waited for
    // the body would have nothing to go on with.
    const std::vector<std::string> requests = {
        "GARBAGE\r\n\r\n",
        "GET\r\n\r\n",
        "GET /get_app_cliente?id=1&version=1 HTTP/9.9\r\n\r\n",
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + std::string(64, '\0'),
        "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(9000, 'h') + ": y\r\n\r\n",
        "GET /get_app_cliente?id=%zz&version=%ff%fe HTTP/1.1\r\nHost: x\r\nConnection: "
        "close\r\n\r\n",
        "GET /get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&id=1&version=1 HTTP/1.1\r\n"
        "Host: evil.example.org/\"><script>\r\nConnection: close\r\n\r\n",
        "POST /get_app_cliente HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: "
        "close\r\n\r\nhello",
        "POST /publi/eventos HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n",
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.substr(0, 60));
        // An empty string means that the server hung up without a word or that nothing arrived
        // within rawRequest()'s two seconds. Both are accepted here, which is why expectServing()
        // has to follow the loop.
        const std::string response = rawRequest(server->port(), request);
        // Either refused with a status or hung up on; never a 200 for these, never a crash.
        if (!response.empty()) {
            EXPECT_EQ(response.rfind("HTTP/1.1 ", 0), 0u) << response.substr(0, 200);
        }
        // The Host header of one request carries this name along with markup. Finding it in an
        // answer would mean that the server copies a client's header into what it sends.
        EXPECT_EQ(response.find("evil.example.org"), std::string::npos) << response;
    }
    expectServing();
}

// What a response's head says, for the checks below.
struct Head {
    int status = 0;
    std::string text;
    // Matches a whole header line, case included, because the line breaks on both sides are part
    // of the search. "Allow: GET, HEAD" is therefore not found in "Allow: GET, HEAD, POST".
    bool has(const std::string& header) const {
        return text.find("\r\n" + header + "\r\n") != std::string::npos;
    }
    // Looks for the name alone, whatever the value. The leading line break keeps "Content-Type"
    // from matching inside "X-Content-Type".
    bool hasName(const std::string& name) const {
        return text.find("\r\n" + name + ": ") != std::string::npos;
    }
};

Head headOf(const std::string& response) {
    Head head;
    // The + 2 keeps the line break that ends the last header, which has() needs to match that
    // line. With no blank line in the response, npos + 2 wraps round to 1, so at most one
    // character is kept and no header is found.
    head.text = response.substr(0, response.find("\r\n\r\n") + 2);
    // "HTTP/1.1 " is nine characters long, so atoi starts at the status and stops at the space
    // after it: "HTTP/1.1 405 Method" gives 405. Any other beginning leaves status at 0, which
    // equals none of the expected values.
    if (response.rfind("HTTP/1.1 ", 0) == 0) head.status = std::atoi(response.c_str() + 9);
    return head;
}

TEST_F(RobustnessTest, OtherMethodsAreNotAllowedWhateverTheirPathOrBody) {
    startServer();
    // Known and made-up methods are mixed with existing paths, paths that are no file, "*" and a
    // CONNECT target, since the refusal must depend on the method alone.
    const std::vector<std::string> requests = {
        "POST /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nx=1",
        "POST /publi/eventos?evento=click&id_campanya=crest-torre-bloques&id_recurso=r HTTP/1.1\r\n"
        "Host: x\r\n\r\n",
        "PUT /admob_gdpr.html HTTP/1.1\r\nHost: x\r\n\r\n",
        "PATCH /get_app_cliente HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}",
        "DELETE /admob_gdpr.html HTTP/1.1\r\nHost: x\r\n\r\n",
        "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n",
        "TRACE / HTTP/1.1\r\nHost: x\r\n\r\n",
        "CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\n",
        "PROPFIND / HTTP/1.1\r\nHost: x\r\n\r\n",
        "BREW /pot HTTP/1.0\r\n\r\n",
    };
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, request.find('\r')));
        const Head head = headOf(rawRequest(server->port(), request));
        // headOf() reads a status only after "HTTP/1.1 ", so the HTTP/1.0 request in the list must
        // also be answered with an HTTP/1.1 status line.
        EXPECT_EQ(head.status, 405) << head.text;
        EXPECT_TRUE(head.has("Allow: GET, HEAD")) << head.text;
    }
    // The click sent with POST was not counted.
    EXPECT_NE(server->report().find("  0       0\n", server->report().rfind("\ntotal ")),
              std::string::npos)
        << server->report();

    // A body is never read: what it holds is not taken for the next request.
    const std::string smuggled = "GET /get_app_cliente?id=1&version=1 HTTP/1.1\r\nHost: x\r\n\r\n";
    // The body is itself a complete GET request, and Content-Length matches its size exactly. If
    // those bytes were taken for a second request on the same connection, its 200 would follow the
    // 405.
    const std::string both =
        rawRequest(server->port(), "POST /admob_gdpr.html HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                       std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
    EXPECT_EQ(headOf(both).status, 405) << both;
    EXPECT_EQ(both.find("HTTP/1.1 200"), std::string::npos) << both;
    expectServing();
}

// Every answer says what it is, and forbids a browser to guess otherwise.
TEST_F(RobustnessTest, EveryAnswerNamesItsContentTypeAndForbidsSniffing) {
    startServer();
    // Ends in "id_campanya=" so that the cases can append a known or an unknown campaign.
    const std::string ev = "GET /publi/eventos?evento=impresion&id_recurso=r&id_campanya=";
    // Each request is a request line without its final line break, because the loop adds the
    // remaining headers and the blank line. That lets the Range case slip in a header of its own;
    // bytes=0-9 asks for the first ten bytes, hence 206 instead of 200.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {"GET /get_app_cliente?id=1&version=1 HTTP/1.1", 200},
        {"GET /get_app_cliente HTTP/1.1", 400},
        {"GET /get_app_cliente?id=77&version=1 HTTP/1.1", 404},
        {"GET /get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&id=1&version=1 HTTP/1.1",
         200},
        {ev + "crest-torre-bloques HTTP/1.1", 200},
        {ev + "made-up HTTP/1.1", 404},
        {"GET /publi/htmls/defaultInterAndroid.html HTTP/1.1", 200},
        {"HEAD /admob_gdpr.html HTTP/1.1", 200},
        {"GET /admob_gdpr.html HTTP/1.1\r\nRange: bytes=0-9", 206},
        {"GET /nope.html HTTP/1.1", 404},
        {"GET /../etc/passwd HTTP/1.1", 404},
        {"DELETE /admob_gdpr.html HTTP/1.1", 405},
        {"PROPFIND / HTTP/1.1", 405},
        {"GET /get_app_cliente?id=1&version=1 HTTP/9.9", 400},
        {"GET /" + std::string(10000, 'a') + " HTTP/1.1", 414},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 80));
        // "Connection: close" lets rawRequest() finish when the server hangs up. This matters for
        // HEAD, whose answer may give a Content-Length with no body behind it: counting bytes
        // alone would wait until the deadline.
        const Head head = headOf(
            rawRequest(server->port(), c.request + "\r\nHost: x\r\nConnection: close\r\n\r\n"));
        EXPECT_EQ(head.status, c.status) << head.text;
        EXPECT_TRUE(head.has("X-Content-Type-Options: nosniff")) << head.text;
        EXPECT_TRUE(head.hasName("Content-Type")) << head.text;
    }
}

namespace {

// A loopback connection that sends nothing, as a slow or hostile client keeps one.
int idleConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The descriptor passes to the caller, who must close it; on failure it is closed here. A
    // successful connect means only that the kernel completed the connection, which can happen
    // before the server accepts it.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Whether the server has closed its end.
bool closedByPeer(int fd) {
    // A timeout of 0 makes poll report the present state without waiting. POLLRDHUP has to be
    // asked for, while POLLHUP and POLLERR are reported unasked. Readable data counts as closing
    // too, because no request was sent that the server could be answering.
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLIN));
}

}  // namespace

// Clients that open connections and say nothing hold only threads of their own: a normal request
// is answered while every one of them is still open (the server keeps an idle connection for
// 30 s here, so an answer that had to wait for them would come far too late for the client).
TEST_F(RobustnessTest, IdleConnectionsKeepNoOtherClientWaiting) {
    adserver::Server::Options options;
    // This overload of startServer() sets only the host and the port, so the seed must be given
    // here. The database path and the static folder keep the defaults of Options.
    options.seedText = committedSeed();
    options.keepAliveSeconds = 30;
    startServer(std::move(options));
    constexpr int kIdle = 200;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = idleConnection(server->port());
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    TestClient c("127.0.0.1", server->port());
    c.setTimeouts(std::chrono::seconds(5), std::chrono::seconds(5));
    for (int round = 0; round < 3; ++round) {
        auto res = c.get("/get_app_cliente?id=1&version=1&user=admin");
        ASSERT_TRUE(res) << "no answer within 5 s, round " << round;
        EXPECT_EQ(res->status, 200);
    }
    // Counted after the answers and before the test closes anything itself. If the server had
    // dropped three of the 200 connections to make room, open would be 197 and the test would fail
    // even though each round was answered.
    int open = 0;
    for (int fd : idle) open += closedByPeer(fd) ? 0 : 1;
    EXPECT_EQ(open, kIdle) << "the answer came only after idle connections were dropped";
    for (int fd : idle) ::close(fd);
}

TEST_F(RobustnessTest, ConcurrentClientsAllGetTheirAnswers) {
    startServer();
    const std::vector<std::string> paths = {
        "/get_app_cliente?id=1&version=1&user=admin",
        "/get_campanas_cliente?pais=ES&idioma=es&categorias[]=puzzle&plataforma=Android&user=admin&"
        "id=1&version=1",
        "/publi/eventos?evento=impresion&id_campanya=crest-torre-bloques&id_recurso=tb-banner",
        "/publi/htmls/defaultInterAndroid.html", "/get_app_cliente?id=nope&version=1"};
    constexpr int kThreads = 6;
    constexpr int kRounds = 10;
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector never grows, so no lock is needed.
    // The elements are read after the threads have been joined.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs. The
        // other captures are references to objects that outlive the join below.
        threads.emplace_back([&, t] {
            TestClient c("127.0.0.1", server->port());
            for (int i = 0; i < kRounds; ++i) {
                // Adding t makes neighbouring threads start on different paths, so different
                // handlers run at once: thread 3 in round 4 takes 7 % 5 = 2, the event path. Ten
                // rounds over five paths bring each thread to each path twice.
                const std::string& path = paths[static_cast<std::size_t>(i + t) % paths.size()];
                auto res = c.get(path);
                const int wanted = path.find("nope") != std::string::npos ? 400 : 200;
                if (!res || res->status != wanted) ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << t;
    // Every event got stored: 6 threads x 10 rounds over 5 paths hit the event path 12 times.
    EXPECT_NE(server->report().find(" 12       0\n"), std::string::npos) << server->report();
}

}  // namespace
}  // namespace adserver_test
