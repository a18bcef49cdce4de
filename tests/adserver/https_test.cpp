// https with a certificate made for the test: clients that trust it get answers, clients that
// do not are refused by their own verification.

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

// Each test gets its own certificate and key in the temp folder and an https server already
// running with them. A skip or a failed assertion in SetUp keeps the test body from running, so
// the tests can rely on the server and both files.
class HttpsTest : public AdServerTest {
  protected:
    void SetUp() override {
        if (!haveTool("openssl")) GTEST_SKIP() << "openssl is not installed";
        cert = temp.path() / "cert.pem";
        key = temp.path() / "key.pem";
        // The subjectAltName is needed because clients connect by address, and an IP is matched
        // against IP entries there. -nodes leaves the key without a passphrase, so nothing
        // prompts, and 2>&1 brings openssl's messages into the failure text below.
        const std::string cmd =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            shellQuote(key.string()) + " -out " + shellQuote(cert.string()) + " 2>&1";
        auto made = runCommand(cmd);
        ASSERT_EQ(made.exitCode, 0) << made.output;

        adserver::Server::Options options;
        options.seedText = committedSeed();
        options.staticDir = (assetsFolder() / "static").string();
        options.certFile = cert.string();
        options.keyFile = key.string();
        startServer(std::move(options));
    }

    fs::path cert;
    fs::path key;
};

TEST_F(HttpsTest, AClientTrustingTheCertificateGetsTheSameAnswers) {
    const std::string base = server->baseUrl();
    ASSERT_EQ(base, "https://127.0.0.1:" + std::to_string(server->port()));

    TestClient c("127.0.0.1", server->port());
    // The certificate is self-signed, so it serves as its own CA and is all the client needs to
    // verify the server.
    c.trustCertificates(cert.string());
    auto config = c.get("/get_app_cliente?id=1&version=1&user=admin");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->status, 200);
    EXPECT_EQ(config->body.front(), '[');

    // Page addresses in the campaign document are https addresses on this server.
    auto campaigns = c.get(
        "/get_campanas_cliente?pais=ES&idioma=es&categorias[]=puzzle&plataforma=Android&"
        "user=admin&id=1&version=1");
    ASSERT_TRUE(campaigns);
    auto list = nlohmann::json::parse(campaigns->body);
    ASSERT_FALSE(list.empty());
    const std::string url = list[0]["recursos"][0]["url"];
    // rfind from position 0 can match only at the very start, so this is a prefix check.
    EXPECT_EQ(url.rfind(base + "/publi/", 0), 0u) << url;

    auto page = c.get("/publi/htmls/defaultIncentivadoAndroid.html?enviar_eventos=true");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(HttpsTest, AClientThatDoesNotTrustItIsRefused) {
    TestClient c("127.0.0.1", server->port());
    c.trustCertificates((assetsFolder() / "seed.sql").string());  // no certificate in it
    auto res = c.get("/get_app_cliente?id=1&version=1&user=admin");
    // A false result means no HTTP answer at all, unlike an error status, which would still be a
    // result.
    EXPECT_FALSE(res);
    // Plain http to the https port gets no configuration either.
    TestClient plain("127.0.0.1", server->port());
    plain.setTimeouts(std::chrono::seconds(2), std::chrono::seconds(2));
    auto p = plain.get("/get_app_cliente?id=1&version=1&user=admin");
    // Either no answer or an error status will do; testing p first keeps a missing answer from
    // being dereferenced.
    EXPECT_TRUE(!p || p->status != 200);
}

TEST_F(HttpsTest, CurlReachesItWithTheCertificateAsItsCa) {
    if (!haveTool("curl")) GTEST_SKIP() << "curl is not installed";
    const std::string url = server->baseUrl() + "/get_app_cliente?id=1&version=1&user=admin";
    // With --fail curl also exits non-zero on an HTTP error status, so exit code 0 covers both the
    // verification and the answer.
    auto trusted = runCommand("curl -sS --fail --max-time 5 --cacert " + shellQuote(cert.string()) +
                              " " + shellQuote(url));
    EXPECT_EQ(trusted.exitCode, 0);
    EXPECT_EQ(trusted.output.rfind("[{\"id\":1,", 0), 0u) << trusted.output;
    // No --fail here: an HTTP error status alone would still exit 0, so a non-zero code means the
    // transfer itself failed.
    auto untrusted = runCommand("curl -sS --max-time 5 " + shellQuote(url) + " 2>/dev/null");
    EXPECT_NE(untrusted.exitCode, 0);
}

}  // namespace
}  // namespace adserver_test
