/*
 * Turns each get, head or post into one blocking libcurl transfer and returns the answer or curl's
 * error text. The constructors fix a base URL and the setters store limits, keep-alive and the CA
 * file; send() reads them at the next request. During the transfer curl calls onHeader and onBody,
 * which fill one TestAnswer local to send(). A client's requests share one easy handle, so they
 * must not overlap.
 */
#include "tests/support/test_client.hpp"

#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>

namespace testing_support {

namespace {

// The sizes are compared first, so "Content" does not match "Content-Type".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// One answer's head lines as curl hands them over; a new status line (after a 100 Continue)
// starts the head again.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* out) {
    auto& answer = *static_cast<TestAnswer*>(out);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.rfind("HTTP/", 0) == 0) {
        answer.headers.clear();
        const auto space = line.find(' ');
        // In "HTTP/1.1 200 OK" the first space is at index 8, so atoi reads 200 from index 9; a
        // status line without a space gives 0.
        answer.status = space == std::string::npos ? 0 : std::atoi(line.c_str() + space + 1);
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "Host"
        // and "a:80". The blank line that ends the head has no colon and adds nothing.
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        answer.headers.emplace_back(line.substr(0, colon), std::move(value));
    }
    // curl takes a different count as a failed write and aborts the transfer.
    return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<TestAnswer*>(out)->body.append(data, size * count);
    return size * count;
}

}  // namespace

std::string TestAnswer::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return v;
    return "";
}

// Tells a header with an empty value from an absent one; header() returns "" for both.
bool TestAnswer::hasHeader(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (sameName(n, name)) return true;
    return false;
}

struct TestClient::Impl {
    std::string base;  // "http://host:port"
    std::string caFile;
    bool keepAlive = false;
    std::chrono::milliseconds connectLimit{2000};
    std::chrono::milliseconds answerLimit{5000};
    // One handle for the client's life: it keeps its connection between requests.
    CURL* curl = (initialised(), curl_easy_init());

    // libcurl's own set-up, once for the process before any handle.
    static bool initialised() {
        static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return done;
    }

    ~Impl() { curl_easy_cleanup(curl); }

    TestResult send(const char* method, const std::string& target, const TestHeaders& headers,
                    const std::string* body) {
        if (!curl) return TestResult(std::string("no curl handle"));
        // Drops the last request's options but keeps the handle's open connections, so every
        // option is set anew below.
        curl_easy_reset(curl);
        const std::string url = base + target;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectLimit.count()));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(answerLimit.count()));
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, keepAlive ? 0L : 1L);
        if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_slist* list = nullptr;
        for (const auto& [name, value] : headers)
            list = curl_slist_append(list, (name + ": " + value).c_str());
        if (!keepAlive) list = curl_slist_append(list, "Connection: close");
        list = curl_slist_append(list, "Expect:");  // no 100-continue round trip
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        // `method` is compared with HEAD alone: after the reset curl sends GET, and setting
        // POSTFIELDS makes the request a POST.
        if (std::string_view(method) == "HEAD") {
            curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        } else if (body) {
            // curl keeps this pointer without copying the bytes, so the body must outlive
            // curl_easy_perform; the explicit size lets it contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body->size()));
        }
        TestAnswer answer;
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        const CURLcode done = curl_easy_perform(curl);
        // curl reads the list during the transfer, so it is freed here and not earlier, ahead of
        // both returns.
        curl_slist_free_all(list);
        // An HTTP error such as 404 is still CURLE_OK and comes back as an answer.
        if (done != CURLE_OK) return TestResult(std::string(curl_easy_strerror(done)));
        return TestResult(std::move(answer));
    }
};

TestClient::TestClient(std::string host, int port) : impl_(std::make_unique<Impl>()) {
    // A colon marks an IPv6 host, which a URL needs in brackets: "::1" becomes "[::1]".
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    impl_->base = "http://" + host + ":" + std::to_string(port);
}

TestClient::TestClient(const std::string& baseUrl) : impl_(std::make_unique<Impl>()) {
    impl_->base = baseUrl.substr(0, baseUrl.find('/', baseUrl.find("://") + 3));
}

// Defaulted here, where Impl is complete, because unique_ptr must see the whole type to delete it.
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
    if (impl_->base.rfind("http://", 0) == 0) impl_->base.replace(0, 7, "https://");
    impl_->caFile = caFile;
}

TestResult TestClient::get(const std::string& target, const TestHeaders& headers) {
    return impl_->send("GET", target, headers, nullptr);
}

TestResult TestClient::head(const std::string& target, const TestHeaders& headers) {
    return impl_->send("HEAD", target, headers, nullptr);
}

TestResult TestClient::post(const std::string& target, const std::string& body,
                            const std::string& contentType, const TestHeaders& headers) {
    TestHeaders all = headers;
    all.emplace_back("Content-Type", contentType);
    return impl_->send("POST", target, all, &body);
}

}  // namespace testing_support
