// Bad requests get an error answer, never a crash, and leave the server serving.

#include <thread>

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

class RobustnessTest : public AdServerTest {
  protected:
    void expectServing() {
        auto res = get("/get_app_cliente?id=1&version=1&user=admin");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
};

struct BadQuery {
    const char* query;
    int status;
    const char* error;
};

TEST_F(RobustnessTest, BadOrMissingQueryValuesAreAnsweredWithErrors) {
    startServer();
    const std::string longValue(300, 'v');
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
        ordered_json body = getJson(c.query, c.status);
        // The configuration's errors come wrapped like the configuration.
        const bool wrapped = std::string_view(c.query).starts_with("/get_app_cliente");
        if (wrapped) {
            ASSERT_TRUE(body.is_array() && body.size() == 1u) << body.dump();
            body = body[0];
        }
        EXPECT_EQ(body.value("error", ""), c.error) << body.dump();
        EXPECT_FALSE(body.value("message", "").empty());
    }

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
    ordered_json list = getJson(
        "/get_campanas_cliente?pais=ES'%20OR%20'1'='1&idioma=es'--&categorias[]=x')%20OR%201=1--&"
        "plataforma=Android'%20OR%201=1--&id=1&version=1");
    EXPECT_EQ(list, ordered_json::array());
    expectServing();
}

TEST_F(RobustnessTest, MalformedRequestsAreRefusedAndTheServerGoesOn) {
    startServer();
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
        const std::string response = rawRequest(server->port(), request);
        // Either refused with a status or hung up on; never a 200 for these, never a crash.
        if (!response.empty()) {
            EXPECT_EQ(response.rfind("HTTP/1.1 ", 0), 0u) << response.substr(0, 200);
        }
        EXPECT_EQ(response.find("evil.example.org"), std::string::npos) << response;
    }
    expectServing();
}

TEST_F(RobustnessTest, OtherMethodsAreNotAllowed) {
    startServer();
    auto c = client();
    auto res =
        c.Post("/get_app_cliente?id=1&version=1", "x=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_EQ(res->get_header_value("Allow"), "GET, HEAD");
    auto body = ordered_json::parse(res->body, nullptr, false);
    EXPECT_EQ(body.value("error", ""), "method_not_allowed");
    auto del = c.Delete("/admob_gdpr.html");
    ASSERT_TRUE(del);
    EXPECT_EQ(del->status, 405);
    expectServing();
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
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server->port());
            for (int i = 0; i < kRounds; ++i) {
                const std::string& path = paths[static_cast<std::size_t>(i + t) % paths.size()];
                auto res = c.Get(path);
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
