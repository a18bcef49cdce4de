// Which addresses the HTTP client accepts, and how query values are encoded.

#include <gtest/gtest.h>

#include "engine/net/url_encode.hpp"
#include "engine/net/url_policy.hpp"

namespace engine {
namespace {

// The escapes are upper-case hex, and a space becomes %20, never "+", so a literal plus has to be
// escaped too: "a+b" gives "a%2Bb".
TEST(UrlEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        std::string in, out;
    };
    // Non-ASCII text is encoded per byte, not per character: the two characters in c3 bc e2 82 ac
    // give five escapes. The case with a zero byte passes its length, 3, because a plain literal
    // would stop at that byte and test an empty string.
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},
        {"&=?#/%:@[]!$'()*,;", "%26%3D%3F%23%2F%25%3A%40%5B%5D%21%24%27%28%29%2A%2C%3B"},
        {"\xc3\xbc\xe2\x82\xac", "%C3%BC%E2%82%AC"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"1.3", "1.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(urlEncode(c.in), c.out) << c.in;
}

// The host is judged as text, without a name lookup. All of 127.x.x.x counts, an IPv6 address
// needs its brackets, and an IPv4-mapped one is judged by the IPv4 address inside it. Names must
// equal "localhost" apart from case, so a longer name that merely starts or ends with it fails.
TEST(UrlPolicy, LoopbackHosts) {
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},
        {"LOCALHOST", true},
        {"127.0.0.1", true},
        {"127.255.255.254", true},
        {"[::1]", true},
        {"[0:0:0:0:0:0:0:1]", true},
        {"[::ffff:127.0.0.1]", true},
        {"[::ffff:10.0.0.1]", false},
        {"[::2]", false},
        {"::1", false},
        {"128.0.0.1", false},
        {"126.255.255.255", false},
        {"10.0.0.1", false},
        {"0.0.0.0", false},
        {"127.0.0.1.nip.io", false},
        {"localhost.", false},
        {"a.localhost", false},
        {"localhost.com", false},
        {"[fe80::1%25lo]", false},
        {"", false},
        {"127.0.0.256", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isLoopbackHost(c.host), c.loopback) << c.host;
}

// Plain http passes for loopback hosts only, so each http row shows which host was extracted.
// Short, decimal and hex forms are normalised first: 2130706433 is 127 * 16777216 + 1, hence
// 127.0.0.1. The case of a name is kept.
TEST(UrlPolicy, ChecksTheHostTheParserSees) {
    struct Case {
        const char* url;
        bool accepted;
        const char* host;  // as normalised, when accepted
    };
    const Case cases[] = {
        {"https://ads.example.com/get_app_cliente?id=3&version=1&user=admin", true,
         "ads.example.com"},
        {"HTTPS://Ads.Example.COM/", true, "Ads.Example.COM"},
        {"http://127.0.0.1:8080/x", true, "127.0.0.1"},
        {"http://127.1/", true, "127.0.0.1"},
        {"http://2130706433/", true, "127.0.0.1"},
        {"http://0x7f.1/", true, "127.0.0.1"},
        {"http://[::1]:9/", true, "[::1]"},
        {"http://localhost/", true, "localhost"},
        {"http://user:pw@127.0.0.1/", true, "127.0.0.1"},
        {"http://127.0.0.1@example.com/", false, ""},
        {"http://example.com#@127.0.0.1/", false, ""},
        // libcurl reads what stands before "@" as user info and connects to 127.0.0.1, so that is
        // the host checked (a browser would read example.com).
        {"http://example.com\\@127.0.0.1/", true, "127.0.0.1"},
        {"http://example.com/", false, ""},
        {"ws://127.0.0.1/", false, ""},
        {"//127.0.0.1/", false, ""},
    };
    for (const Case& c : cases) {
        Result<CheckedUrl> check = checkUrl(c.url);
        EXPECT_EQ(check.ok(), c.accepted) << c.url << ": " << check.error();
        // A refused address has no value to read, so the empty host in those rows is never
        // compared.
        if (c.accepted) {
            EXPECT_EQ(check.value().host, c.host) << c.url;
        }
    }
}

}  // namespace
}  // namespace engine
