#include "adserver/server.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "adserver/app_configuration.hpp"
#include "adserver/campaign_catalogue.hpp"
#include "adserver/database.hpp"
#include "adserver/event_log.hpp"
#include "adserver/query_values.hpp"
#include "adserver/static_files.hpp"
#include "engine/core/log.hpp"

namespace adserver {

namespace fs = std::filesystem;
using engine::Log;
using nlohmann::ordered_json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr std::size_t kMaxCategories = 64;
constexpr std::uintmax_t kMaxStaticFile = 8u << 20;

// Seed text and operator data should be UTF-8, but a bad byte must not turn an answer into an
// exception.
std::string dumpJson(const ordered_json& j) {
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json errorObject(std::string_view code, std::string_view message) {
    ordered_json e;
    e["error"] = code;
    e["message"] = message;
    return e;
}

// Keeps log lines one line long and of bounded size whatever the path held.
std::string printablePath(std::string_view path) {
    std::string out = printable(std::string(path.substr(0, 200)));
    if (path.size() > 200) out += "...";
    return out;
}

// A refused request: the reason goes to the client and to the log.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

// Reads one required query value; a missing or oversized value becomes a refusal.
std::optional<Refusal> required(const QueryParams& query, const char* key, std::string& out) {
    auto it = query.find(key);
    if (it == query.end()) {
        return Refusal{400, "bad_request", std::string("missing query value \"") + key + "\""};
    }
    out = it->second;
    if (out.size() > kMaxQueryValue) {
        return Refusal{400, "bad_request", std::string("query value \"") + key + "\" is too long"};
    }
    return std::nullopt;
}

std::optional<Refusal> requiredAppId(const QueryParams& query, std::int64_t& out) {
    std::string text;
    if (auto r = required(query, "id", text)) return r;
    auto id = parseAppId(text);
    if (!id) {
        return Refusal{
            400, "bad_request",
            "query value \"id\" must be a decimal app id, not \"" + printablePath(text) + "\""};
    }
    out = *id;
    return std::nullopt;
}

// A host as it stands in an address: IPv6 literals go in brackets.
std::string hostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

struct Server::Impl {
    Options options;
    std::unique_ptr<Database> db;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    fs::path staticRoot;  // canonical; empty when there is no static folder
    int boundPort = 0;

    // Whether start() serves https: a certificate is given (it refuses one without a key).
    bool tls() const { return !options.certFile.empty(); }
    std::string scheme() const { return tls() ? "https" : "http"; }

    // Where the client reached us, for the page addresses in campaign documents.
    std::string pageBase(const httplib::Request& req) const {
        if (!options.publicUrl.empty()) {
            std::string base = options.publicUrl;
            while (!base.empty() && base.back() == '/') base.pop_back();
            return base;
        }
        const std::string host = req.get_header_value("Host");
        if (isPlainHost(host)) return scheme() + "://" + host;
        return scheme() + "://" + hostForUrl(options.host) + ":" + std::to_string(boundPort);
    }

    void refuse(httplib::Response& res, const httplib::Request& req, const Refusal& r,
                bool wrapped) {
        Log::warning("adserver: refused " + printablePath(req.path) + ": " + r.message);
        res.status = r.status;
        ordered_json body = errorObject(r.code, r.message);
        if (wrapped) body = ordered_json::array({std::move(body)});
        res.set_content(dumpJson(body), kJsonType);
    }

    void appConfigurationRequest(const httplib::Request& req, httplib::Response& res) {
        const QueryParams query = parseQuery(req.target);
        std::int64_t appId = 0;
        std::string version;
        if (auto r = requiredAppId(query, appId)) return refuse(res, req, *r, true);
        if (auto r = required(query, "version", version)) return refuse(res, req, *r, true);
        std::optional<ordered_json> config;
        {
            auto guard = db->lock();
            config = appConfiguration(*db, appId);
        }
        if (!config) {
            return refuse(res, req, {404, "unknown_app", "no app with id " + std::to_string(appId)},
                          true);
        }
        res.set_content(dumpJson(ordered_json::array({std::move(*config)})), kJsonType);
    }

    void campaignsRequest(const httplib::Request& req, httplib::Response& res) {
        const QueryParams query = parseQuery(req.target);
        CampaignRequest q;
        std::string version;
        if (auto r = requiredAppId(query, q.appId)) return refuse(res, req, *r, false);
        for (auto [key, out] :
             {std::pair{"pais", &q.pais}, std::pair{"idioma", &q.idioma},
              std::pair{"plataforma", &q.plataforma}, std::pair{"version", &version}}) {
            if (auto r = required(query, key, *out)) return refuse(res, req, *r, false);
        }
        // PHP-style repeated keys, as the game sends them; the bare key is taken too.
        for (const char* key : {"categorias[]", "categorias"}) {
            auto range = query.equal_range(key);
            for (auto it = range.first; it != range.second; ++it) {
                if (it->second.size() > kMaxQueryValue || q.categorias.size() >= kMaxCategories) {
                    return refuse(res, req, {400, "bad_request", "too many or too long categories"},
                                  false);
                }
                q.categorias.push_back(it->second);
            }
        }
        ordered_json list;
        {
            auto guard = db->lock();
            if (!appExists(*db, q.appId)) {
                guard.unlock();
                return refuse(res, req,
                              {404, "unknown_app", "no app with id " + std::to_string(q.appId)},
                              false);
            }
            list = campaignsFor(*db, q, pageBase(req));
        }
        res.set_content(dumpJson(list), kJsonType);
    }

    void eventRequest(const httplib::Request& req, httplib::Response& res) {
        // Pages report from wherever they were loaded (a packaged page is a local file).
        res.set_header("Access-Control-Allow-Origin", "*");
        res.set_header("Cache-Control", "no-store");
        const QueryParams query = parseQuery(req.target);
        TrackingEvent e;
        e.receivedMs = nowMs();
        for (auto [key, out] :
             {std::pair{"evento", &e.evento}, std::pair{"id_campanya", &e.idCampanya},
              std::pair{"id_recurso", &e.idRecurso}}) {
            if (auto r = required(query, key, *out)) return refuse(res, req, *r, false);
            if (out->empty()) {
                return refuse(
                    res, req,
                    {400, "bad_request", std::string("query value \"") + key + "\" is empty"},
                    false);
            }
        }
        if (!isEventName(e.evento)) {
            return refuse(res, req,
                          {400, "bad_request", "\"evento\" must be a short lower-case word"},
                          false);
        }
        for (auto [key, out] :
             {std::pair{"app_origen", &e.appOrigen}, std::pair{"version_app", &e.versionApp},
              std::pair{"app_destino", &e.appDestino}, std::pair{"id_ubicacion", &e.idUbicacion},
              std::pair{"idioma", &e.idioma}, std::pair{"pais", &e.pais},
              std::pair{"plataforma", &e.plataforma},
              std::pair{"id_dispositivo", &e.idDispositivo}}) {
            if (!query.contains(key)) continue;
            if (auto r = required(query, key, *out)) return refuse(res, req, *r, false);
        }
        {
            auto guard = db->lock();
            recordEvent(*db, e);
        }
        ordered_json ok;
        ok["ok"] = true;
        res.set_content(dumpJson(ok), kJsonType);
    }

    void staticRequest(const httplib::Request& req, httplib::Response& res) {
        std::optional<fs::path> file;
        if (!staticRoot.empty()) file = resolveStaticFile(staticRoot, req.path);
        std::error_code ec;
        if (file && fs::file_size(*file, ec) > kMaxStaticFile) file.reset();
        std::string bytes;
        if (file) {
            std::ifstream in(*file, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            if (in.bad()) file.reset();
            bytes = std::move(ss).str();
        }
        if (!file) {
            res.status = 404;
            res.set_content("not found\n", "text/plain; charset=utf-8");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(bytes), std::string(contentTypeFor(*file)));
    }

    // All GET and HEAD requests end here, before httplib's own (regex) routing: exact paths for
    // the endpoints, the static folder for everything else.
    httplib::Server::HandlerResponse route(const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            return httplib::Server::HandlerResponse::Unhandled;  // answered 405 by onError
        }
        try {
            if (req.path == "/get_app_cliente") {
                appConfigurationRequest(req, res);
            } else if (req.path == "/get_campanas_cliente") {
                campaignsRequest(req, res);
            } else if (req.path == "/publi/eventos") {
                eventRequest(req, res);
            } else {
                staticRequest(req, res);
            }
        } catch (const std::exception& e) {
            Log::error("adserver: " + printablePath(req.path) + " failed: " + e.what());
            res = httplib::Response();
            res.status = 500;
            res.set_content(dumpJson(errorObject("internal", "the server could not answer")),
                            kJsonType);
        }
        return httplib::Server::HandlerResponse::Handled;
    }

    // Statuses httplib sets by itself (unroutable methods, malformed requests) get a body too.
    httplib::Server::HandlerResponse onError(const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 404 && !req.method.empty() && req.method != "GET" &&
            req.method != "HEAD") {
            res.status = 405;
            res.set_header("Allow", "GET, HEAD");
            res.set_content(dumpJson(errorObject("method_not_allowed", "only GET and HEAD")),
                            kJsonType);
        } else {
            res.set_content(dumpJson(errorObject("bad_request", "the request was not understood")),
                            kJsonType);
        }
        return httplib::Server::HandlerResponse::Handled;
    }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

Server::~Server() {
    stop();
}

Server::StartResult Server::start() {
    Impl& m = *impl_;
    if (m.http) return {0, "already running on port " + std::to_string(m.boundPort)};
    const Options& o = m.options;

    auto fail = [&](std::string why) {
        Log::error("adserver: cannot start: " + why);
        m.http.reset();
        m.db.reset();
        return StartResult{0, std::move(why)};
    };

    try {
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
        m.db = Database::open(db);
        if (m.db->seeded()) Log::info("adserver: created " + o.dbPath + " from " + db.seedName);
    } catch (const std::exception& e) {
        return fail(e.what());
    }

    m.staticRoot.clear();
    if (!o.staticDir.empty()) {
        std::error_code ec;
        m.staticRoot = fs::canonical(o.staticDir, ec);
        if (ec || !fs::is_directory(m.staticRoot, ec)) {
            return fail("static folder " + o.staticDir + " is not a folder");
        }
    }

    if (o.certFile.empty() != o.keyFile.empty()) {
        return fail("https needs both a certificate and a key file");
    }
    if (m.tls()) {
        m.http = std::make_unique<httplib::SSLServer>(o.certFile.c_str(), o.keyFile.c_str());
        if (!m.http->is_valid()) {
            return fail("cannot load certificate " + o.certFile + " with key " + o.keyFile);
        }
    } else {
        m.http = std::make_unique<httplib::Server>();
    }

    httplib::Server& http = *m.http;
    const int threads = o.threads > 0 ? o.threads : 1;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_keep_alive_timeout(o.keepAliveSeconds > 0 ? o.keepAliveSeconds : 0);
    http.set_read_timeout(2, 0);
    http.set_write_timeout(5, 0);
    http.set_payload_max_length(64 * 1024);
    http.set_pre_routing_handler(
        [&m](const httplib::Request& req, httplib::Response& res) { return m.route(req, res); });
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [&m](const httplib::Request& req, httplib::Response& res) { return m.onError(req, res); }));
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            Log::error("adserver: " + printablePath(req.path) + " failed");
            res.status = 500;
            res.set_content(dumpJson(errorObject("internal", "the server could not answer")),
                            kJsonType);
        });
    http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // Paths only: queries carry device identities.
        Log::info("adserver: " + req.method + " " + printablePath(req.path) + " " +
                  std::to_string(res.status));
    });

    int port = 0;
    if (o.port == 0) {
        port = http.bind_to_any_port(o.host);
    } else if (http.bind_to_port(o.host, o.port)) {
        port = o.port;
    } else {
        port = -1;
    }
    if (port <= 0) {
        return fail("cannot listen on " + o.host + ":" + std::to_string(o.port));
    }
    m.boundPort = port;

    m.listenEnded = false;
    m.thread = std::thread([&m] {
        m.http->listen_after_bind();
        m.listenEnded = true;
    });
    // httplib's stop() only acts once the accept loop is running; wait for it so that a stop
    // right after start cannot be lost. The socket is already bound, so clients are not refused
    // meanwhile.
    while (!http.is_running() && !m.listenEnded) std::this_thread::yield();
    if (m.listenEnded) {
        m.thread.join();
        m.boundPort = 0;
        return fail("the accept loop ended at once");
    }
    Log::info("adserver: listening on " + baseUrl());
    return {port, ""};
}

void Server::stop() {
    Impl& m = *impl_;
    if (!m.http) return;
    m.http->stop();
    if (m.thread.joinable()) m.thread.join();
    m.http.reset();
    m.db.reset();
    m.boundPort = 0;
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
    return impl_->scheme() + "://" + hostForUrl(impl_->options.host) + ":" +
           std::to_string(impl_->boundPort);
}

std::string Server::report() {
    if (!impl_->db) return "";
    try {
        auto guard = impl_->db->lock();
        return adserver::report(*impl_->db);
    } catch (const std::exception& e) {
        Log::error(std::string("adserver: report failed: ") + e.what());
        return "";
    }
}

}  // namespace adserver
