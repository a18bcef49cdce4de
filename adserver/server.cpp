#include "adserver/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "adserver/base/work_pool.hpp"
#include "adserver/console/console.hpp"
#include "adserver/http/http_server.hpp"
#include "adserver/public_url.hpp"
#include "adserver/reports/dashboard.hpp"
#include "adserver/reports/report.hpp"
#include "adserver/routes.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "adserver/storage/event_writer.hpp"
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

// The open-file limit leaves room for this many descriptors besides the connections (the
// database, the static files, the listening sockets).
constexpr rlim_t kSpareDescriptors = 64;

// The connection cap, within what the open-file limit allows.
std::size_t connectionCap(const Server::Options& o) {
    std::size_t cap = o.maxConnections > 0 ? std::size_t(o.maxConnections) : 1;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < cap + kSpareDescriptors) {
        const std::size_t allowed =
            limit.rlim_cur > 2 * kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 64;
        Log::info("adserver: the open-file limit (" + std::to_string(limit.rlim_cur) + ") allows " +
                  std::to_string(allowed) + " connections, not " + std::to_string(cap));
        cap = allowed;
    }
    return cap;
}

// "scheme://host[:port]" of a base address (which may have a path).
std::string originOfBase(const std::string& base) {
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return base;
    return base.substr(0, base.find('/', scheme + 3));
}

// Threads for what waits on the database (reads go through one connection, under its lock), and
// how many password hashes run at once.
constexpr std::size_t kWorkThreads = 4;
// PostgreSQL connections writing events, each with its batch.
constexpr std::size_t kWriterConnections = 3;
constexpr std::size_t kHashThreads = 2;

}  // namespace

struct Server::Impl {
    Options options;
    // Declared in the order they are built, so that they are also destroyed in reverse.
    std::unique_ptr<Database> db;
    // PostgreSQL: the event writer's own connections, so writing a batch never waits for a read
    // and batches commit side by side.
    std::vector<std::unique_ptr<Database>> writerDbs;
    std::unique_ptr<EventWriter> events;
    std::unique_ptr<WorkPool> work;
    std::unique_ptr<WorkPool> hashing;
    std::unique_ptr<Console> console;
    std::unique_ptr<Dashboard> dashboard;
    std::unique_ptr<Routes> routes;
    std::unique_ptr<HttpServer> http;
    int boundPort = 0;
    std::string pageBase;  // the checked public base address; empty: our origin

    // Whether start() serves https: a certificate is given (it refuses one without a key).
    bool tls() const { return !options.certFile.empty(); }
    SiteAddress address() const {
        SiteAddress site{tls() ? "https" : "http", options.host, boundPort, pageBase};
        if (site.pageBase.empty()) site.pageBase = site.origin();
        return site;
    }

    Result<int> start() {
        if (options.certFile.empty() != options.keyFile.empty())
            return fail("https needs both a certificate and a key file");
        auto base = pageBaseFor(options);
        if (!base.ok()) return fail(base.error());
        pageBase = std::move(base.value());

        auto opened = openDatabase(options);
        if (!opened.ok()) return fail(opened.error());
        db = std::move(opened.value());

        if (auto opened = writerDatabases(); !opened.ok()) return fail(opened.error());
        const auto limit = std::chrono::milliseconds(std::max(options.databaseTimeoutMs, 1));
        db->setTimeLimit(limit);
        std::vector<Database*> writers;
        for (auto& w : writerDbs) {
            w->setTimeLimit(limit);
            writers.push_back(w.get());
        }
        if (writers.empty()) writers.push_back(db.get());
        events = std::make_unique<EventWriter>(std::move(writers));
        work = std::make_unique<WorkPool>(kWorkThreads);
        hashing = std::make_unique<WorkPool>(kHashThreads);

        auto staticRoot = servedFolder(options.staticDir, "static folder");
        if (!staticRoot.ok()) return fail(staticRoot.error());
        auto webRoot = servedFolder(options.webDir, "web build folder");
        if (!webRoot.ok()) return fail(webRoot.error());

        // Bound first: the routes write the port into page addresses. Clients that connect now
        // wait in the listening queue until serve().
        http = std::make_unique<HttpServer>(httpSettings());
        auto port = http->listen();
        if (!port.ok()) return fail(port.error());
        boundPort = port.value();

        auto settings = dashboardSettings();
        if (!settings.ok()) return fail(settings.error());
        const TimeZone zone = settings.value().zone;
        // A change saved in the console is answered by this server at once; the routes exist
        // by the time anyone can save one.
        console = std::make_unique<Console>(
            *db, Console::Settings{staticRoot.value(), address().pageBase, zone, [this] {
                                       if (routes) routes->forgetCachedAnswers();
                                   }});
        dashboard = std::make_unique<Dashboard>(*db, std::move(settings.value()), *work, *hashing,
                                                console.get());
        CacheSettings cache;
        cache.ttl = std::chrono::milliseconds(std::max(options.cacheMilliseconds, 0));
        routes = std::make_unique<Routes>(*db, *events, *dashboard, *work,
                                          std::move(staticRoot.value()), std::move(webRoot.value()),
                                          address(), cache, options.logRequests, zone);
        http->serve(*routes);
        Log::info("adserver: listening on " + address().origin());
        return Result<int>::success(boundPort);
    }

    HttpSettings httpSettings() const {
        HttpSettings s;
        s.host = options.host;
        s.port = options.port;
        s.threads = options.threads > 0 ? options.threads : usableCores();
        s.maxConnections = connectionCap(options);
        s.keepAlive = std::chrono::seconds(std::max(options.keepAliveSeconds, 1));
        s.certFile = options.certFile;
        s.keyFile = options.keyFile;
        s.defaultHeaders = {{"X-Content-Type-Options", "nosniff"}};
        return s;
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
        // The dashboard's forms come from pages at our own address, or at the public one.
        const SiteAddress site = address();
        s.origins = {site.origin(), originOfBase(site.pageBase)};
        s.scheme = site.pageBase.starts_with("https://") ? "https" : site.scheme;
        return Result<DashboardSettings>::success(std::move(s));
    }

    // SQLite serves everything through the one connection (a memory database exists only in
    // it); PostgreSQL gets connections of their own for the event writer.
    Result<bool> writerDatabases() {
        if (db->dialect() != Dialect::PostgreSQL) return Result<bool>::success(true);
        for (std::size_t i = 0; i < kWriterConnections; ++i) {
            Database::OpenOptions more;
            more.path = options.dbPath;
            more.create = false;
            auto opened = Database::open(more);
            if (!opened.ok()) return Result<bool>::failure(opened.error());
            writerDbs.push_back(std::move(opened.value()));
        }
        return Result<bool>::success(true);
    }

    Result<int> fail(std::string why) {
        Log::error("adserver: cannot start: " + why);
        shutDown();
        return Result<int>::failure(std::move(why));
    }

    // Stops serving and drops the routes and the database.
    void shutDown() {
        // The transport stops taking requests and waits for the ones it has read; their events
        // are written (and answered) before the writer ends, and what waits on the work pools
        // (a refused login's delay) ends before the transport goes.
        if (http) http->stop();
        if (events) events->stop();
        if (hashing) hashing->stop();
        if (work) work->stop();
        http.reset();
        routes.reset();
        dashboard.reset();
        console.reset();
        hashing.reset();
        work.reset();
        events.reset();
        writerDbs.clear();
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

Result<int> Server::start() {
    if (impl_->http)
        return Result<int>::failure("already running on port " + std::to_string(impl_->boundPort));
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
    return impl_->http != nullptr;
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
