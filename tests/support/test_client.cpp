#include "tests/support/test_client.hpp"

#include <strings.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using Tcp = asio::ip::tcp;

std::string TestAnswer::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && ::strncasecmp(n.c_str(), name.c_str(), n.size()) == 0)
            return v;
    return "";
}

bool TestAnswer::hasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (n.size() == name.size() && ::strncasecmp(n.c_str(), name.c_str(), n.size()) == 0)
            return true;
    return false;
}

struct TestClient::Impl {
    std::string host;
    int port = 0;
    bool tls = false;
    std::string caFile;
    bool keepAlive = false;
    std::chrono::milliseconds connectLimit{2000};
    std::chrono::milliseconds answerLimit{5000};
    asio::io_context io;
    std::unique_ptr<asio::ssl::context> tlsContext;
    std::unique_ptr<beast::tcp_stream> plain;
    std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure;
    beast::flat_buffer buffer;

    beast::tcp_stream& lowest() { return secure ? beast::get_lowest_layer(*secure) : *plain; }
    bool connected() { return (plain || secure) && lowest().socket().is_open(); }

    void drop() {
        plain.reset();
        secure.reset();
        buffer.clear();
    }

    // Runs the operation started on `io` until it completes; false on its failure.
    bool finish(boost::system::error_code& ec) {
        io.restart();
        io.run();
        return !ec;
    }

    std::string connect() {
        drop();
        boost::system::error_code ec;
        Tcp::resolver resolver(io);
        auto found = resolver.resolve(host, std::to_string(port), ec);
        if (ec) return "cannot resolve " + host + ": " + ec.message();
        if (tls) {
            if (!tlsContext) {
                tlsContext = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
                if (!caFile.empty()) {
                    tlsContext->load_verify_file(caFile, ec);
                    if (ec) return "cannot read " + caFile + ": " + ec.message();
                }
                tlsContext->set_verify_mode(asio::ssl::verify_peer);
            }
            secure = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(io, *tlsContext);
            SSL_set_tlsext_host_name(secure->native_handle(), host.c_str());
            secure->set_verify_callback(asio::ssl::host_name_verification(host));
        } else {
            plain = std::make_unique<beast::tcp_stream>(io);
        }
        lowest().expires_after(connectLimit);
        lowest().async_connect(found,
                               [&](boost::system::error_code e, const Tcp::endpoint&) { ec = e; });
        if (!finish(ec)) return drop(), "cannot connect: " + ec.message();
        if (secure) {
            lowest().expires_after(answerLimit);
            secure->async_handshake(asio::ssl::stream_base::client,
                                    [&](boost::system::error_code e) { ec = e; });
            if (!finish(ec)) return drop(), "TLS handshake failed: " + ec.message();
        }
        return "";
    }

    TestResult send(bhttp::request<bhttp::string_body> req) {
        const bool reused = connected();
        if (!reused) {
            if (std::string why = connect(); !why.empty()) return TestResult(why);
        }
        if (req.find(bhttp::field::host) == req.end())
            req.set(bhttp::field::host, host + ":" + std::to_string(port));
        req.keep_alive(keepAlive);
        req.prepare_payload();
        boost::system::error_code ec;
        bhttp::response_parser<bhttp::string_body> parser;
        parser.body_limit(64u << 20);
        // The answer to HEAD has a length and no body.
        parser.skip(req.method() == bhttp::verb::head);
        lowest().expires_after(answerLimit);
        auto written = [&](boost::system::error_code e, std::size_t) {
            if (e) {
                ec = e;
                return;
            }
            auto read = [&](boost::system::error_code e2, std::size_t) { ec = e2; };
            if (secure)
                bhttp::async_read(*secure, buffer, parser, read);
            else
                bhttp::async_read(*plain, buffer, parser, read);
        };
        if (secure)
            bhttp::async_write(*secure, req, written);
        else
            bhttp::async_write(*plain, req, written);
        if (!finish(ec)) {
            drop();
            return TestResult("no answer: " + ec.message());
        }
        const auto& res = parser.get();
        TestAnswer answer;
        answer.status = int(res.result_int());
        for (const auto& f : res)
            answer.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        answer.body = res.body();
        if (!keepAlive || !res.keep_alive()) drop();
        return TestResult(std::move(answer));
    }
};

TestClient::TestClient(std::string host, int port) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->port = port;
}

TestClient::TestClient(const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    std::string_view rest = baseUrl;
    if (rest.starts_with("https://")) {
        impl_->tls = true;
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    }
    rest = rest.substr(0, rest.find('/'));
    const auto colon = rest.rfind(':');
    impl_->host = std::string(rest.substr(0, colon));
    if (impl_->host.size() > 1 && impl_->host.front() == '[')
        impl_->host = impl_->host.substr(1, impl_->host.size() - 2);
    impl_->port = colon == std::string_view::npos ? (impl_->tls ? 443 : 80)
                                                  : std::stoi(std::string(rest.substr(colon + 1)));
}

TestClient::~TestClient() = default;
TestClient::TestClient(TestClient&&) noexcept = default;
TestClient& TestClient::operator=(TestClient&&) noexcept = default;

void TestClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds answer) {
    impl_->connectLimit = connect;
    impl_->answerLimit = answer;
}

void TestClient::setKeepAlive(bool keep) {
    impl_->keepAlive = keep;
}

void TestClient::trustCertificates(const std::string& caFile) {
    impl_->tls = true;
    impl_->caFile = caFile;
    impl_->tlsContext.reset();
}

TestResult TestClient::get(const std::string& target, const TestHeaders& headers) {
    bhttp::request<bhttp::string_body> req{bhttp::verb::get, target, 11};
    for (const auto& [n, v] : headers) req.set(n, v);
    return impl_->send(std::move(req));
}

TestResult TestClient::head(const std::string& target, const TestHeaders& headers) {
    bhttp::request<bhttp::string_body> req{bhttp::verb::head, target, 11};
    for (const auto& [n, v] : headers) req.set(n, v);
    return impl_->send(std::move(req));
}

TestResult TestClient::post(const std::string& target, const std::string& body,
                            const std::string& contentType, const TestHeaders& headers) {
    bhttp::request<bhttp::string_body> req{bhttp::verb::post, target, 11};
    req.set(bhttp::field::content_type, contentType);
    for (const auto& [n, v] : headers) req.set(n, v);
    req.body() = body;
    return impl_->send(std::move(req));
}

}  // namespace testing_support
