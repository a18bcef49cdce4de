// A server's base address is checked once, when it is read, and every address of its requests is
// built from it: one '/' between the base and the path whatever either holds, the base's own
// path kept, and nothing that could turn an appended path into part of a query or a fragment.

#include "engine/net/server_endpoint.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ServerEndpoint, BuildsEveryAddressOnTheBase) {
    struct Case {
        const char* base;
        const char* path;
        const char* address;
        const char* origin;
    };
    const Case cases[] = {
        {"https://ads.example.org", "get?id=1", "https://ads.example.org/get?id=1",
         "https://ads.example.org"},
        {"https://ads.example.org/", "/get?id=1", "https://ads.example.org/get?id=1",
         "https://ads.example.org"},
        {"https://ads.example.org:8443/api//", "//page.html",
         "https://ads.example.org:8443/api/page.html", "https://ads.example.org:8443"},
        {"http://127.0.0.1:8080/api", "", "http://127.0.0.1:8080/api/", "http://127.0.0.1:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Result<ServerEndpoint> endpoint = ServerEndpoint::parse(c.base);
        ASSERT_TRUE(endpoint.ok()) << endpoint.error();
        EXPECT_EQ(endpoint.value().base(), c.base);
        EXPECT_EQ(endpoint.value().at(c.path), c.address);
        EXPECT_EQ(endpoint.value().origin(), c.origin);
    }
}

TEST(ServerEndpoint, RefusesWhatItsRequestsCouldNotFollow) {
    struct Case {
        const char* base;
        const char* why;
    };
    const Case cases[] = {
        {"https://ads.example.org/?key=1", "holds no query or fragment"},
        {"https://ads.example.org/api?", "holds no query or fragment"},
        {"https://ads.example.org/#top", "holds no query or fragment"},
        {"http://ads.example.org", "plain http to ads.example.org is not allowed"},
        {"ftp://127.0.0.1/", "scheme \"ftp\" is not allowed"},
        {"", "malformed address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        Result<ServerEndpoint> endpoint = ServerEndpoint::parse(c.base);
        ASSERT_FALSE(endpoint.ok());
        EXPECT_NE(endpoint.error().find(c.why), std::string::npos) << endpoint.error();
    }
}

TEST(ServerEndpoint, ItsRequestsTrustItsCertificates) {
    HttpRequest request =
        ServerEndpoint::parse("https://ads.example.org/", "ca.pem").value().request("get?id=1");
    EXPECT_EQ(request.url, "https://ads.example.org/get?id=1");
    EXPECT_EQ(request.caFile, "ca.pem");
    EXPECT_FALSE(ServerEndpoint::parse("https://ads.example.org").value().request("x").caFile);
}

}  // namespace
}  // namespace engine
