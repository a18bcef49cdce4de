#include "adserver/server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include "adserver/connection_threads.hpp"
#include "adserver/dashboard.hpp"
#include "adserver/database.hpp"
#include "adserver/event_driven_server.hpp"
#include "adserver/event_log.hpp"
#include "adserver/event_writer.hpp"
#include "adserver/public_url.hpp"
#include "adserver/routes.hpp"
#include "engine/core/log.hpp"
#include "engine/core/result.hpp"

namespace adserver {

namespace fs = std::filesystem;
using engine::Log;
using engine::Result;

namespace {

// What opens the server's database: the seed text, else the seed file's contents.
Database::OpenOptions databaseOptions(const Server::Options& o) {
    Database::OpenOptions db;
    db.path = o.dbPath;
    db.seedSql = o.seedText;
    db.seedName = "the seed text";
    if (db.seedSql.empty() && !o.seedPath.empty()) {
        db.seedName = o.seedPath;
        std::ifstream in(o.seedPath, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // Only a new database needs it; Database::open says so when it is missing.
        if (in) db.seedSql = std::move(ss).str();
    }
    return db;
}

// Opens the database, creating and seeding it on first use.
Result<std::unique_ptr<Database>> openDatabase(const Server::Options& o) {
    const Database::OpenOptions options = databaseOptions(o);
    auto opened = Database::open(options);
    if (opened.ok() && opened.value()->seeded()) {
        Log::info("adserver: created " + redactedAddress(o.dbPath) + " from " + options.seedName);
    }
    return opened;
}

// A folder of the options (the static pages, the web build) as a canonical path; empty when
// the options name none.
Result<fs::path> servedFolder(const std::string& folder, const char* what) {
    if (folder.empty()) return Result<fs::path>::success({});
    std::error_code ec;
    fs::path root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) {
        return Result<fs::path>::failure(std::string(what) + " " + folder + " is not a folder");
    }
    return Result<fs::path>::success(std::move(root));
}

// httplib listens with a queue of 5 connections waiting to be accepted: a burst of clients
// beyond that has its handshakes dropped and retried a second later. Listening again on the
// bound socket gives it a queue that holds such a burst.
template <class Http>
class WideBacklog : public Http {
  public:
    using Http::Http;
    bool widenBacklog(int backlog) { return ::listen(this->svr_sock_, backlog) == 0; }
};
constexpr int kListenBacklog = 4096;
// Requests one kept-alive connection may make before it is closed (httplib's default is 5).
constexpr std::size_t kRequestsPerConnection = 100000;

// A plain http server (event-driven: event_driven_server.hpp), or with a certificate and a key an
// https one that has loaded both (a thread for each open connection); and how to widen its
// listening queue once it is bound.
struct MadeServer {
    std::unique_ptr<httplib::Server> http;
    EventDrivenServer* eventDriven = nullptr;  // the plain server, when it is one
    std::function<bool(int)> widenBacklog;
};

Result<MadeServer> httpServer(const Server::Options& o) {
    using Made = Result<MadeServer>;
    if (o.certFile.empty() != o.keyFile.empty()) {
        return Made::failure("https needs both a certificate and a key file");
    }
    if (o.certFile.empty()) {
        auto plain = std::make_unique<EventDrivenServer>();
        EventDrivenServer* raw = plain.get();
        return Made::success(
            {std::move(plain), raw, [raw](int backlog) { return raw->widenBacklog(backlog); }});
    }
    auto https =
        std::make_unique<WideBacklog<httplib::SSLServer>>(o.certFile.c_str(), o.keyFile.c_str());
    if (!https->is_valid()) {
        return Made::failure("cannot load certificate " + o.certFile + " with key " + o.keyFile);
    }
    auto* raw = https.get();
    return Made::success(
        {std::move(https), nullptr, [raw](int backlog) { return raw->widenBacklog(backlog); }});
}

// Threads, timeouts and the request size limit, the same for every connection.
void configureConnections(MadeServer& made, const Server::Options& o) {
    httplib::Server& http = *made.http;
    const std::size_t threads = o.threads > 0 ? std::size_t(o.threads) : 1;
    const std::size_t most = o.maxConnections > 0 ? std::size_t(o.maxConnections) : threads;
    if (EventDrivenServer* ed = made.eventDriven) {
        http.new_task_queue = [ed, threads, most] { return ed->makeThreads(threads, most); };
    } else {
        http.new_task_queue = [threads, most] { return new ConnectionThreads(threads, most); };
    }
    http.set_keep_alive_timeout(o.keepAliveSeconds > 0 ? o.keepAliveSeconds : 0);
    http.set_keep_alive_max_count(kRequestsPerConnection);
    // An answer's head and body go out without waiting for the client's acknowledgement.
    http.set_tcp_nodelay(true);
    http.set_read_timeout(2, 0);
    http.set_write_timeout(5, 0);
    http.set_payload_max_length(64 * 1024);
}

// The base of page addresses: the public base address, checked, or where we listen when that
// can be handed to clients.
Result<std::string> pageBaseFor(const Server::Options& o) {
    if (!o.publicUrl.empty()) {
        if (auto refusal = publicUrlRefusal(o.publicUrl))
            return Result<std::string>::failure("public address " + o.publicUrl +
                                                " refused: " + *refusal);
        return Result<std::string>::success(publicBase(o.publicUrl));
    }
    if (isWildcardHost(o.host)) {
        return Result<std::string>::failure(
            "host " + (o.host.empty() ? std::string("\"\"") : o.host) +
            " listens on every address: a public address (--public-url) must say which one "
            "clients use");
    }
    return Result<std::string>::success("");
}

// Binds the listening socket: the port asked for, or any free one for port 0.
Result<int> bindPort(httplib::Server& http, const Server::Options& o) {
    int port = -1;
    if (o.port == 0) {
        port = http.bind_to_any_port(o.host);
    } else if (http.bind_to_port(o.host, o.port)) {
        port = o.port;
    }
    if (port <= 0) {
        return Result<int>::failure("cannot listen on " + o.host + ":" + std::to_string(o.port));
    }
    return Result<int>::success(port);
}

}  // namespace

struct Server::Impl {
    Options options;
    // Declared in the order they are built, so that they are also destroyed in reverse.
    std::unique_ptr<Database> db;
    // PostgreSQL: the event writer's own connection, so writing a batch never waits for a read.
    std::unique_ptr<Database> writerDb;
    std::unique_ptr<EventWriter> events;
    std::unique_ptr<Dashboard> dashboard;
    std::unique_ptr<httplib::Server> http;
    EventDrivenServer* eventDriven = nullptr;  // http, when it is the plain server
    std::unique_ptr<Routes> routes;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int boundPort = 0;
    std::string pageBase;  // the checked public base address; empty: our origin

    // Whether start() serves https: a certificate is given (it refuses one without a key).
    bool tls() const { return !options.certFile.empty(); }
    SiteAddress address() const {
        SiteAddress site{tls() ? "https" : "http", options.host, boundPort, pageBase};
        if (site.pageBase.empty()) site.pageBase = site.origin();
        return site;
    }

    StartResult start() {
        auto base = pageBaseFor(options);
        if (!base.ok()) return fail(base.error());
        pageBase = std::move(base.value());

        auto opened = openDatabase(options);
        if (!opened.ok()) return fail(opened.error());
        db = std::move(opened.value());

        if (auto opened = writerDatabase(); !opened.ok()) return fail(opened.error());
        events = std::make_unique<EventWriter>(writerDb ? *writerDb : *db);

        auto settings = dashboardSettings();
        if (!settings.ok()) return fail(settings.error());
        dashboard = std::make_unique<Dashboard>(*db, std::move(settings.value()));

        auto staticRoot = servedFolder(options.staticDir, "static folder");
        if (!staticRoot.ok()) return fail(staticRoot.error());
        auto webRoot = servedFolder(options.webDir, "web build folder");
        if (!webRoot.ok()) return fail(webRoot.error());

        auto server = httpServer(options);
        if (!server.ok()) return fail(server.error());
        configureConnections(server.value(), options);
        http = std::move(server.value().http);
        eventDriven = server.value().eventDriven;

        auto port = bindPort(*http, options);
        if (!port.ok()) return fail(port.error());
        boundPort = port.value();
        if (!server.value().widenBacklog(kListenBacklog))
            return fail("cannot listen on port " + std::to_string(boundPort));

        CacheSettings cache;
        cache.ttl = std::chrono::milliseconds(std::max(options.cacheMilliseconds, 0));
        routes = std::make_unique<Routes>(*db, *events, *dashboard, std::move(staticRoot.value()),
                                          std::move(webRoot.value()), address(), cache);
        if (eventDriven) {
            routes->install(*http, EventDrivenServer::answered);
            if (!eventDriven->startWatching()) return fail("cannot watch idle connections");
        } else {
            routes->install(*http);
        }
        return listen();
    }

    Result<DashboardSettings> dashboardSettings() const {
        DashboardSettings s;
        auto zone = TimeZone::load(options.timeZone);
        if (!zone.ok()) return Result<DashboardSettings>::failure(zone.error());
        s.zone = std::move(zone.value());
        if (!options.adminPasswordHash.empty()) {
            auto password = AdminPassword::fromHash(options.adminPasswordHash);
            if (!password.ok()) return Result<DashboardSettings>::failure(password.error());
            s.password = std::move(password.value());
        }
        // Behind a proxy that speaks https to clients, the cookie must say so too.
        s.secureCookie = tls() || options.publicUrl.starts_with("https://");
        return Result<DashboardSettings>::success(std::move(s));
    }

    // SQLite serves everything through the one connection (a memory database exists only in
    // it); PostgreSQL gets a second one for the event writer.
    Result<bool> writerDatabase() {
        if (db->dialect() != Dialect::PostgreSQL) return Result<bool>::success(true);
        Database::OpenOptions second;
        second.path = options.dbPath;
        second.create = false;
        auto opened = Database::open(second);
        if (!opened.ok()) return Result<bool>::failure(opened.error());
        writerDb = std::move(opened.value());
        return Result<bool>::success(true);
    }

    StartResult listen() {
        listenEnded = false;
        thread = std::thread([this] {
            http->listen_after_bind();
            listenEnded = true;
        });
        // httplib's stop() only acts once the accept loop is running; wait for it so that a stop
        // right after start cannot be lost. The socket is already bound, so clients are not
        // refused meanwhile.
        while (!http->is_running() && !listenEnded) std::this_thread::yield();
        if (listenEnded) return fail("the accept loop ended at once");
        Log::info("adserver: listening on " + address().origin());
        return {boundPort, ""};
    }

    StartResult fail(std::string why) {
        Log::error("adserver: cannot start: " + why);
        shutDown();
        return {0, std::move(why)};
    }

    // Ends the accept loop if it runs and drops the server, its routes and the database.
    void shutDown() {
        // Idle connections are closed first; httplib's stop() then ends the accept loop and
        // waits for the requests being served.
        if (eventDriven) eventDriven->stopWatching();
        if (thread.joinable()) {
            http->stop();
            thread.join();
        }
        // Requests in flight have been answered; what they queued is written before the
        // connections close.
        if (events) events->stop();
        http.reset();
        eventDriven = nullptr;
        routes.reset();
        dashboard.reset();
        events.reset();
        writerDb.reset();
        db.reset();
        boundPort = 0;
    }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    stop();
}

Server::StartResult Server::start() {
    if (impl_->http) return {0, "already running on port " + std::to_string(impl_->boundPort)};
    // Every step returns its failure; what can still throw is the standard library (reading the
    // seed, allocating, starting the thread), and it must not reach the owner.
    try {
        return impl_->start();
    } catch (const std::exception& e) {
        return impl_->fail(e.what());
    }
}

void Server::stop() {
    if (!impl_->http) return;
    impl_->shutDown();
    Log::info("adserver: stopped");
}

bool Server::running() const {
    return impl_->http != nullptr && !impl_->listenEnded;
}

int Server::port() const {
    return impl_->boundPort;
}

std::string Server::baseUrl() const {
    if (!impl_->http) return "";
    return impl_->address().origin();
}

std::string Server::report() {
    if (!impl_->db) return "";
    auto guard = impl_->db->lock();
    auto zone = TimeZone::load(impl_->options.timeZone);
    auto table = adserver::report(*impl_->db, zone.ok() ? zone.value() : TimeZone());
    guard.unlock();
    if (!table.ok()) {
        Log::error("adserver: report failed: " + table.error());
        return "";
    }
    return std::move(table.value());
}

}  // namespace adserver
