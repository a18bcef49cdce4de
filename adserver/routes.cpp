#include "adserver/routes.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "adserver/activations.hpp"
#include "adserver/app_configuration.hpp"
#include "adserver/campaign_catalogue.hpp"
#include "adserver/dashboard.hpp"
#include "adserver/database.hpp"
#include "adserver/event_log.hpp"
#include "adserver/event_writer.hpp"
#include "adserver/query_values.hpp"
#include "adserver/static_files.hpp"
#include "adserver/terminal_text.hpp"
#include "adserver/web_build.hpp"
#include "engine/core/log.hpp"

namespace adserver {

namespace fs = std::filesystem;
using engine::Log;
using nlohmann::ordered_json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
const std::pair<std::string, std::string> kNoSniff{"X-Content-Type-Options", "nosniff"};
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

// Keeps log lines one line long, of bounded size and unable to act on a terminal, whatever the
// path held.
std::string printablePath(std::string_view path) {
    std::string out = terminalSafe(path.substr(0, 200));
    if (path.size() > 200) out += "...";
    return out;
}

// A refused request: the reason goes to the client and to the log.
struct Refusal {
    int status;
    std::string code;
    std::string message;
};

void refuse(httplib::Response& res, const httplib::Request& req, const Refusal& r, bool wrapped) {
    Log::warning("adserver: refused " + printablePath(req.path) + ": " + r.message);
    res.status = r.status;
    ordered_json body = errorObject(r.code, r.message);
    if (wrapped) body = ordered_json::array({std::move(body)});
    res.set_content(dumpJson(body), kJsonType);
}

// A request the server could not answer: the reason goes to the log, the client learns only that
// it failed, and nothing a handler had set on the response so far goes out.
void answerInternalError(const httplib::Request& req, httplib::Response& res,
                         const std::string& why) {
    Log::error("adserver: " + printablePath(req.path) + " failed: " + why);
    res = httplib::Response();
    res.set_header(kNoSniff.first, kNoSniff.second);
    res.status = 500;
    res.set_content(dumpJson(errorObject("internal", "the server could not answer")), kJsonType);
}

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
    if (!isStorableText(out)) {
        return Refusal{400, "bad_request",
                       std::string("query value \"") + key + "\" is not UTF-8 text"};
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

// Only GET and HEAD are served. The answer closes the connection: a body the request may carry is
// never read, so nothing after it could be taken for the next request.
void refuseMethod(httplib::Response& res) {
    res.status = 405;
    res.set_header("Allow", "GET, HEAD");
    res.set_header("Connection", "close");
    res.set_content(dumpJson(errorObject("method_not_allowed", "only GET and HEAD")), kJsonType);
}

// A request line of some method other than ours, which httplib refuses before routing
// ("PROPFIND / HTTP/1.1"): its method is a word of capitals and its version one we speak.
bool otherMethodLine(const httplib::Request& req) {
    if (req.method.empty() || req.method == "GET" || req.method == "HEAD") return false;
    if (req.version != "HTTP/1.1" && req.version != "HTTP/1.0") return false;
    for (char c : req.method) {
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

// A host as it stands in an address: IPv6 literals go in brackets.
std::string hostForUrl(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The cached value, else null with the database's lock taken into `guard` for loading it (store
// the entry before letting go of the lock). Threads that miss an entry together (the moment it
// expires, under load) queue for the one connection: the first to get it refreshes the entry and
// the others find it fresh, instead of each querying the database again in turn while every
// request behind them waits.
template <class Value>
std::shared_ptr<const Value> cachedOrLocked(TimedCache<Value>& cache, const std::string& key,
                                            Database& db, std::unique_lock<std::mutex>& guard) {
    if (auto value = cache.find(key)) return value;
    guard = db.lock();
    auto value = cache.find(key);
    if (value) guard.unlock();
    return value;
}

}  // namespace

std::string SiteAddress::origin() const {
    return scheme + "://" + hostForUrl(host) + ":" + std::to_string(port);
}

Routes::Routes(Database& db, EventWriter& events, Dashboard& dashboard, fs::path staticRoot,
               fs::path webRoot, SiteAddress site, CacheSettings cache)
    : db_(db),
      events_(events),
      dashboard_(dashboard),
      staticRoot_(std::move(staticRoot)),
      webRoot_(std::move(webRoot)),
      site_(std::move(site)),
      answers_(cache.ttl, cache.entries),
      campaignIds_(cache.ttl, 1) {}

void Routes::install(httplib::Server& http, AfterAnswer afterAnswer) {
    http.set_default_headers({kNoSniff});
    // The dashboard's forms are the only requests whose body is read (route() lets them through
    // to httplib, which reads at most the payload limit).
    for (const char* path : {"/admin/login", "/admin/logout"}) {
        http.Post(path, [this](const httplib::Request& req, httplib::Response& res) {
            try {
                dashboard_.post(req, res);
            } catch (const std::exception& e) {
                answerInternalError(req, res, e.what());
            }
        });
    }
    http.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return route(req, res); });
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) { return onError(req, res); }));
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            Log::error("adserver: " + printablePath(req.path) + " failed");
            res.status = 500;
            res.set_content(dumpJson(errorObject("internal", "the server could not answer")),
                            kJsonType);
        });
    http.set_logger([afterAnswer = std::move(afterAnswer)](const httplib::Request& req,
                                                           const httplib::Response& res) {
        // Paths only: queries carry device identities.
        Log::info("adserver: " + req.method + " " + printablePath(req.path) + " " +
                  std::to_string(res.status));
        if (afterAnswer) afterAnswer(req, res);
    });
}

// Every request httplib reads ends here, before its own (regex) routing and before it reads a
// body: exact paths for the endpoints, the static folder for everything else.
httplib::Server::HandlerResponse Routes::route(const httplib::Request& req,
                                               httplib::Response& res) {
    if (req.method == "POST" && Dashboard::takesForm(req.path))
        return httplib::Server::HandlerResponse::Unhandled;
    if (req.method != "GET" && req.method != "HEAD") {
        refuseMethod(res);
        return httplib::Server::HandlerResponse::Handled;
    }
    // The handlers return their own failures; what still throws comes from the JSON and standard
    // libraries, and must not reach httplib.
    try {
        if (gameRequestPath(req.path))
            res.set_header(std::string(kCorsHeader.first), std::string(kCorsHeader.second));
        if (req.path == "/get_app_cliente") {
            appConfigurationRequest(req, res);
        } else if (req.path == "/get_campanas_cliente") {
            campaignsRequest(req, res);
        } else if (req.path == "/publi/eventos") {
            eventRequest(req, res);
        } else if (req.path == "/analitica/activacion") {
            activationRequest(req, res);
        } else if (Dashboard::owns(req.path)) {
            dashboard_.get(req, res);
        } else if (std::optional<std::string> file = webBuildFilePath(req.path)) {
            if (!webRoot_.empty() && *file == "/" + std::string(kAdServerMarker))
                res.set_content(std::string(kAdServerMarkerBody), kJsonType);
            else
                staticRequest(webRoot_, *file, res);
        } else if (webBuildRedirect(req.path)) {
            res.status = 301;
            res.set_header("Location", std::string(kWebBuildPath));
            res.set_content("moved\n", "text/plain; charset=utf-8");
        } else {
            staticRequest(staticRoot_, req.path, res);
        }
    } catch (const std::exception& e) {
        answerInternalError(req, res, e.what());
    }
    return httplib::Server::HandlerResponse::Handled;
}

// Statuses httplib sets by itself (unroutable methods, malformed requests) get a body too.
httplib::Server::HandlerResponse Routes::onError(const httplib::Request& req,
                                                 httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    if (otherMethodLine(req)) {
        refuseMethod(res);
    } else {
        res.set_content(dumpJson(errorObject("bad_request", "the request was not understood")),
                        kJsonType);
    }
    return httplib::Server::HandlerResponse::Handled;
}

void Routes::appConfigurationRequest(const httplib::Request& req, httplib::Response& res) {
    const QueryParams query = parseQuery(req.target);
    std::int64_t appId = 0;
    std::string version;
    if (auto r = requiredAppId(query, appId)) return refuse(res, req, *r, true);
    if (auto r = required(query, "version", version)) return refuse(res, req, *r, true);

    // Every release of an app gets the same answer: the version is not part of the key.
    std::string key = "app " + std::to_string(appId);
    std::unique_lock<std::mutex> guard;
    std::shared_ptr<const Answer> answer = cachedOrLocked(answers_, key, db_, guard);
    if (!answer) {
        auto config = appConfiguration(db_, appId);
        if (!config.ok()) {
            guard.unlock();
            return answerInternalError(req, res, config.error());
        }
        auto made = std::make_shared<Answer>();
        made->found = config.value().has_value();
        if (made->found) made->body = dumpJson(ordered_json::array({std::move(*config.value())}));
        answers_.store(std::move(key), made);
        guard.unlock();
        answer = std::move(made);
    }
    if (!answer->found) {
        return refuse(res, req, {404, "unknown_app", "no app with id " + std::to_string(appId)},
                      true);
    }
    res.set_content(answer->body, kJsonType);
}

void Routes::campaignsRequest(const httplib::Request& req, httplib::Response& res) {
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
            if (it->second.size() > kMaxQueryValue || q.categorias.size() >= kMaxCategories ||
                !isStorableText(it->second)) {
                return refuse(res, req, {400, "bad_request", "too many or too long categories"},
                              false);
            }
            q.categorias.push_back(it->second);
        }
    }

    // The parts of the request the answer depends on, each ended by a byte no value holds.
    std::string key = "campaigns " + std::to_string(q.appId) + '\0' + q.pais + '\0' + q.idioma +
                      '\0' + q.plataforma;
    for (const std::string& c : q.categorias) key += '\0' + c;
    std::unique_lock<std::mutex> guard;
    std::shared_ptr<const Answer> answer = cachedOrLocked(answers_, key, db_, guard);
    if (!answer) {
        const auto known = appExists(db_, q.appId);
        if (!known.ok()) {
            guard.unlock();
            return answerInternalError(req, res, known.error());
        }
        auto made = std::make_shared<Answer>();
        made->found = known.value();
        if (made->found) {
            auto list = campaignsFor(db_, q, site_.pageBase);
            if (!list.ok()) {
                guard.unlock();
                return answerInternalError(req, res, list.error());
            }
            made->body = dumpJson(list.value());
        }
        answers_.store(std::move(key), made);
        guard.unlock();
        answer = std::move(made);
    }
    if (!answer->found) {
        return refuse(res, req, {404, "unknown_app", "no app with id " + std::to_string(q.appId)},
                      false);
    }
    res.set_content(answer->body, kJsonType);
}

void Routes::activationRequest(const httplib::Request& req, httplib::Response& res) {
    const QueryParams query = parseQuery(req.target);
    std::int64_t appId = 0;
    std::string version;
    if (auto r = requiredAppId(query, appId)) return refuse(res, req, *r, false);
    if (auto r = required(query, "version", version)) return refuse(res, req, *r, false);
    auto guard = db_.lock();
    const Status recorded = recordActivation(db_, nowMs(), appId, version);
    guard.unlock();
    if (!recorded.ok()) return answerInternalError(req, res, recorded.error());
    res.status = 204;
}

engine::Result<bool> Routes::reportable(const std::string& campanya) {
    if (campanya == kDefaultPageCampaign) return engine::Result<bool>::success(true);
    std::unique_lock<std::mutex> guard;
    std::shared_ptr<const CampaignIds> ids = cachedOrLocked(campaignIds_, "ids", db_, guard);
    if (!ids) {
        auto made = std::make_shared<CampaignIds>();
        Statement st = db_.prepare("SELECT id FROM campanyas;");
        while (st.step()) made->insert(st.text(0));
        if (!st.ok()) return engine::Result<bool>::failure(st.error());
        campaignIds_.store("ids", made);
        guard.unlock();
        ids = std::move(made);
    }
    return engine::Result<bool>::success(ids->contains(campanya));
}

void Routes::eventRequest(const httplib::Request& req, httplib::Response& res) {
    // Pages report from wherever they were loaded (a packaged page is a local file).
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Cache-Control", "no-store");
    const QueryParams query = parseQuery(req.target);
    TrackingEvent e;
    e.receivedMs = nowMs();
    for (auto [key, out] : {std::pair{"evento", &e.evento}, std::pair{"id_campanya", &e.idCampanya},
                            std::pair{"id_recurso", &e.idRecurso}}) {
        if (auto r = required(query, key, *out)) return refuse(res, req, *r, false);
        if (out->empty()) {
            return refuse(res, req,
                          {400, "bad_request", std::string("query value \"") + key + "\" is empty"},
                          false);
        }
    }
    if (!isEventName(e.evento)) {
        return refuse(res, req, {400, "bad_request", "\"evento\" must be a short lower-case word"},
                      false);
    }
    for (auto [key, out] :
         {std::pair{"app_origen", &e.appOrigen}, std::pair{"version_app", &e.versionApp},
          std::pair{"app_destino", &e.appDestino}, std::pair{"id_ubicacion", &e.idUbicacion},
          std::pair{"idioma", &e.idioma}, std::pair{"pais", &e.pais},
          std::pair{"plataforma", &e.plataforma}, std::pair{"id_dispositivo", &e.idDispositivo},
          std::pair{"id_impresion", &e.idImpresion}}) {
        if (!query.contains(key)) continue;
        if (auto r = required(query, key, *out)) return refuse(res, req, *r, false);
    }
    if (query.contains("id_impresion") && !isImpressionId(e.idImpresion)) {
        return refuse(res, req,
                      {400, "bad_request",
                       "\"id_impresion\" must be 1 to 64 letters, digits, \"-\" or \"_\""},
                      false);
    }

    if (e.idCampanya == kDefaultBannerCampaign) e.idCampanya = kDefaultPageCampaign;
    // An event for a campaign nobody offered is not counted: the report would list whatever
    // ids a client made up.
    const auto known = reportable(e.idCampanya);
    if (!known.ok()) return answerInternalError(req, res, known.error());
    if (!known.value()) {
        return refuse(res, req,
                      {404, "unknown_campaign",
                       "no campaign with id \"" + printablePath(e.idCampanya) + "\""},
                      false);
    }
    const Status recorded = events_.record(std::move(e));
    if (!recorded.ok()) return answerInternalError(req, res, recorded.error());
    res.set_content(R"({"ok":true})", kJsonType);
}

void Routes::staticRequest(const fs::path& root, const std::string& path, httplib::Response& res) {
    std::optional<fs::path> file;
    if (!root.empty()) file = resolveStaticFile(root, path);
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

}  // namespace adserver
