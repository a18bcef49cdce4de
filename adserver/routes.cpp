#include "adserver/routes.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "adserver/app_configuration.hpp"
#include "adserver/base/query_values.hpp"
#include "adserver/base/work_pool.hpp"
#include "adserver/campaign_catalogue.hpp"
#include "adserver/reports/dashboard.hpp"
#include "adserver/reports/terminal_text.hpp"
#include "adserver/static_files.hpp"
#include "adserver/storage/activations.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "adserver/storage/event_writer.hpp"
#include "adserver/web_build.hpp"
#include "engine/core/log.hpp"

namespace adserver {

namespace fs = std::filesystem;
using engine::Log;
using nlohmann::ordered_json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr std::size_t kMaxCategories = 64;
constexpr std::uintmax_t kMaxStaticFile = 8u << 20;
// A request that waited this long for a worker is answered 503 at once: the database is not
// keeping up, and the client is better told so than kept waiting longer.
constexpr std::chrono::milliseconds kMostQueued{1500};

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

void refuse(Response& res, const Request& req, const Refusal& r, bool wrapped) {
    Log::warning("adserver: refused " + printablePath(req.path) + ": " + r.message);
    res.status = r.status;
    ordered_json body = errorObject(r.code, r.message);
    if (wrapped) body = ordered_json::array({std::move(body)});
    res.setContent(dumpJson(body), kJsonType);
}

Routes::Outcome refused(Response& res, const Request& req, const Refusal& r, bool wrapped) {
    refuse(res, req, r, wrapped);
    return Routes::Outcome::Answered;
}

// The database is not answering (in time): a passing state the client may retry after.
void answerUnavailable(Response& res) {
    res = Response();
    res.status = 503;
    res.setHeader("Retry-After", "1");
    res.setContent(dumpJson(errorObject("unavailable", "the database is not answering; try again")),
                   kJsonType);
}

// A request the server could not answer: the reason goes to the log, the client learns only that
// it failed (503 while the database is not answering, which passes; else 500), and nothing a
// handler had set on the response so far goes out.
void answerInternalError(const Request& req, Response& res, const std::string& why,
                         bool unavailable) {
    Log::error("adserver: " + printablePath(req.path) + " failed: " + why);
    if (unavailable) return answerUnavailable(res);
    res = Response();
    res.status = 500;
    res.setContent(dumpJson(errorObject("internal", "the server could not answer")), kJsonType);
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

// Only GET and HEAD are served (and the dashboard's forms). The answer closes the connection: a
// body the request may carry is never read, so nothing after it could be taken for the next
// request.
void refuseMethod(Response& res) {
    res.status = 405;
    res.setHeader("Allow", "GET, HEAD");
    res.close = true;
    res.setContent(dumpJson(errorObject("method_not_allowed", "only GET and HEAD")), kJsonType);
}

// The machine-readable name of a status the transport refuses with.
std::string_view refusalCode(int status) {
    switch (status) {
        case 411:
            return "length_required";
        case 413:
            return "too_large";
        case 414:
            return "target_too_long";
        case 431:
            return "head_too_large";
        case 503:
            return "unavailable";
        default:
            return "bad_request";
    }
}

// The one range of a file that `range` asks for ("bytes=0-99", "bytes=100-", "bytes=-100"), as
// first and last byte; nothing for a header we do not serve ranges for (the whole file goes).
struct ByteRange {
    std::uintmax_t first = 0;
    std::uintmax_t last = 0;
    bool satisfiable = true;
};
std::optional<ByteRange> byteRange(std::string_view range, std::uintmax_t size) {
    if (!range.starts_with("bytes=")) return std::nullopt;
    range.remove_prefix(6);
    const auto dash = range.find('-');
    if (dash == std::string_view::npos || range.find(',') != std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view text, std::uintmax_t& out) {
        if (text.empty() || text.size() > 18) return false;
        out = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + std::uintmax_t(c - '0');
        }
        return true;
    };
    std::uintmax_t a = 0, b = 0;
    const bool hasFirst = number(range.substr(0, dash), a);
    const bool hasLast = number(range.substr(dash + 1), b);
    if (!hasFirst) {
        if (!hasLast || !range.substr(0, dash).empty() || b == 0) return std::nullopt;
        if (size == 0) return ByteRange{0, 0, false};
        return ByteRange{size - std::min(b, size), size - 1, true};
    }
    if (!range.substr(dash + 1).empty() && (!hasLast || b < a)) return std::nullopt;
    if (a >= size) return ByteRange{0, 0, false};
    return ByteRange{a, hasLast ? std::min(b, size - 1) : size - 1, true};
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

Routes::Routes(Database& db, EventWriter& events, Dashboard& dashboard, WorkPool& work,
               fs::path staticRoot, fs::path webRoot, SiteAddress site, CacheSettings cache,
               bool logRequests, TimeZone zone)
    : db_(db),
      events_(events),
      dashboard_(dashboard),
      work_(work),
      staticRoot_(std::move(staticRoot)),
      webRoot_(std::move(webRoot)),
      site_(std::move(site)),
      answers_(cache.ttl, cache.entries),
      campaignIds_(cache.ttl, 1),
      logRequests_(logRequests),
      zone_(std::move(zone)) {}

void Routes::forgetCachedAnswers() {
    answers_.clear();
    campaignIds_.clear();
}

// The dashboard's forms are the only requests with a body; every other method is refused from
// its head.
Intake Routes::intake(const Request& head) {
    Intake intake;
    if (head.method == "POST") {
        if (std::optional<Intake> form = dashboard_.intake(head)) return std::move(*form);
    }
    if (head.method != "GET" && head.method != "HEAD") {
        Response res;
        refuseMethod(res);
        intake.refusal = std::move(res);
    }
    return intake;
}

void Routes::handle(const Request& req, Reply reply) {
    if (req.method == "POST") return dashboard_.post(req, std::move(reply));
    Response res;
    const Outcome now = route(req, res, reply, false);
    if (now == Outcome::Answered) return reply(std::move(res));
    if (now == Outcome::Later) return;
    const auto queued = std::chrono::steady_clock::now();
    work_.post([this, &req, reply = std::move(reply), queued]() mutable {
        Response res;
        if (std::chrono::steady_clock::now() - queued > kMostQueued) {
            Log::warning("adserver: " + printablePath(req.path) +
                         " waited too long for the database");
            answerUnavailable(res);
            return reply(std::move(res));
        }
        if (route(req, res, reply, true) == Outcome::Answered) reply(std::move(res));
    });
}

Response Routes::refusal(int status, std::string_view message) {
    Response res;
    res.status = status;
    res.setContent(dumpJson(errorObject(refusalCode(status), message)), kJsonType);
    return res;
}

void Routes::answered(const Request& req, int status) {
    if (!logRequests_) return;
    // Paths only: queries carry device identities.
    Log::info("adserver: " + (req.method.empty() ? std::string("-") : printablePath(req.method)) +
              " " + printablePath(req.path) + " " + std::to_string(status));
}

// Exact paths for the endpoints, the static folder for everything else.
Routes::Outcome Routes::route(const Request& req, Response& res, Reply& reply, bool mayWait) {
    // The handlers return their own failures; what still throws comes from the JSON and standard
    // libraries, and must not reach the transport.
    try {
        if (gameRequestPath(req.path))
            res.setHeader(std::string(kCorsHeader.first), std::string(kCorsHeader.second));
        if (req.path == "/get_app_cliente") return appConfigurationRequest(req, res, mayWait);
        if (req.path == "/get_campanas_cliente") return campaignsRequest(req, res, mayWait);
        if (req.path == "/publi/eventos") return eventRequest(req, res, reply, mayWait);
        if (req.path == "/analitica/activacion") {
            if (!mayWait) return Outcome::MustWait;
            activationRequest(req, res);
        } else if (dashboard_.owns(req.path)) {
            if (!mayWait) return Outcome::MustWait;
            dashboard_.get(req, res);
        } else if (std::optional<std::string> file = webBuildFilePath(req.path)) {
            if (!webRoot_.empty() && *file == "/" + std::string(kAdServerMarker))
                res.setContent(std::string(kAdServerMarkerBody), kJsonType);
            else
                staticRequest(webRoot_, *file, req, res);
        } else if (webBuildRedirect(req.path)) {
            res.status = 301;
            res.setHeader("Location", std::string(kWebBuildPath));
            res.setContent("moved\n", "text/plain; charset=utf-8");
        } else {
            staticRequest(staticRoot_, req.path, req, res);
        }
    } catch (const std::exception& e) {
        answerInternalError(req, res, e.what(), false);
    }
    return Outcome::Answered;
}

Routes::Outcome Routes::appConfigurationRequest(const Request& req, Response& res, bool mayWait) {
    const QueryParams query = parseQuery(req.target);
    std::int64_t appId = 0;
    std::string version;
    if (auto r = requiredAppId(query, appId)) return refused(res, req, *r, true);
    if (auto r = required(query, "version", version)) return refused(res, req, *r, true);

    // Every release of an app gets the same answer: the version is not part of the key.
    std::string key = "app " + std::to_string(appId);
    std::shared_ptr<const Answer> answer = answers_.find(key);
    if (!answer && !mayWait) return Outcome::MustWait;
    std::unique_lock<std::mutex> guard;
    if (!answer) answer = cachedOrLocked(answers_, key, db_, guard);
    if (!answer) {
        auto config = appConfigurationAnswer(db_, appId);
        if (!config.ok()) {
            guard.unlock();
            answerInternalError(req, res, config.error(), db_.unavailable());
            return Outcome::Answered;
        }
        auto made = std::make_shared<Answer>();
        made->found = config.value().has_value();
        if (made->found) made->body = std::move(*config.value());
        answers_.store(std::move(key), made);
        guard.unlock();
        answer = std::move(made);
    }
    if (!answer->found) {
        refuse(res, req, {404, "unknown_app", "no app with id " + std::to_string(appId)}, true);
        return Outcome::Answered;
    }
    res.setContent(answer->body, kJsonType);
    return Outcome::Answered;
}

Routes::Outcome Routes::campaignsRequest(const Request& req, Response& res, bool mayWait) {
    const QueryParams query = parseQuery(req.target);
    CampaignRequest q;
    std::string version;
    if (auto r = requiredAppId(query, q.appId)) return refused(res, req, *r, false);
    for (auto [key, out] :
         {std::pair{"pais", &q.pais}, std::pair{"idioma", &q.idioma},
          std::pair{"plataforma", &q.plataforma}, std::pair{"version", &version}}) {
        if (auto r = required(query, key, *out)) return refused(res, req, *r, false);
    }
    // PHP-style repeated keys, as the game sends them; the bare key is taken too.
    for (const char* key : {"categorias[]", "categorias"}) {
        auto range = query.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.size() > kMaxQueryValue || q.categorias.size() >= kMaxCategories ||
                !isStorableText(it->second)) {
                refuse(res, req, {400, "bad_request", "too many or too long categories"}, false);
                return Outcome::Answered;
            }
            q.categorias.push_back(it->second);
        }
    }

    q.today = zone_.date(nowMs() / 1000);
    // The parts of the request the answer depends on, each ended by a byte no value holds.
    std::string key = "campaigns " + std::to_string(q.appId) + '\0' + q.pais + '\0' + q.idioma +
                      '\0' + q.plataforma + '\0' + q.today;
    for (const std::string& c : q.categorias) key += '\0' + c;
    std::shared_ptr<const Answer> answer = answers_.find(key);
    if (!answer && !mayWait) return Outcome::MustWait;
    std::unique_lock<std::mutex> guard;
    if (!answer) answer = cachedOrLocked(answers_, key, db_, guard);
    if (!answer) {
        const auto known = appExists(db_, q.appId);
        if (!known.ok()) {
            guard.unlock();
            answerInternalError(req, res, known.error(), db_.unavailable());
            return Outcome::Answered;
        }
        auto made = std::make_shared<Answer>();
        made->found = known.value();
        if (made->found) {
            auto list = campaignsFor(db_, q, site_.pageBase);
            if (!list.ok()) {
                guard.unlock();
                answerInternalError(req, res, list.error(), db_.unavailable());
                return Outcome::Answered;
            }
            made->body = documentText(list.value());
        }
        answers_.store(std::move(key), made);
        guard.unlock();
        answer = std::move(made);
    }
    if (!answer->found) {
        refuse(res, req, {404, "unknown_app", "no app with id " + std::to_string(q.appId)}, false);
        return Outcome::Answered;
    }
    res.setContent(answer->body, kJsonType);
    return Outcome::Answered;
}

void Routes::activationRequest(const Request& req, Response& res) {
    const QueryParams query = parseQuery(req.target);
    std::int64_t appId = 0;
    std::string version;
    if (auto r = requiredAppId(query, appId)) return refuse(res, req, *r, false);
    if (auto r = required(query, "version", version)) return refuse(res, req, *r, false);
    auto guard = db_.lock();
    const Status recorded = recordActivation(db_, nowMs(), appId, version);
    guard.unlock();
    if (!recorded.ok()) return answerInternalError(req, res, recorded.error(), db_.unavailable());
    res.status = 204;
}

std::optional<engine::Result<bool>> Routes::reportable(const std::string& campanya, bool mayWait) {
    if (campanya == kDefaultPageCampaign) return engine::Result<bool>::success(true);
    std::shared_ptr<const CampaignIds> ids = campaignIds_.find("ids");
    if (!ids && !mayWait) return std::nullopt;
    std::unique_lock<std::mutex> guard;
    if (!ids) ids = cachedOrLocked(campaignIds_, "ids", db_, guard);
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

Routes::Outcome Routes::eventRequest(const Request& req, Response& res, Reply& reply,
                                     bool mayWait) {
    // Pages report from wherever they were loaded (a packaged page is a local file).
    res.setHeader("Access-Control-Allow-Origin", "*");
    res.setHeader("Cache-Control", "no-store");
    const QueryParams query = parseQuery(req.target);
    TrackingEvent e;
    e.receivedMs = nowMs();
    for (auto [key, out] : {std::pair{"evento", &e.evento}, std::pair{"id_campanya", &e.idCampanya},
                            std::pair{"id_recurso", &e.idRecurso}}) {
        if (auto r = required(query, key, *out)) return refused(res, req, *r, false);
        if (out->empty()) {
            refuse(res, req,
                   {400, "bad_request", std::string("query value \"") + key + "\" is empty"},
                   false);
            return Outcome::Answered;
        }
    }
    if (!isEventName(e.evento)) {
        refuse(res, req, {400, "bad_request", "\"evento\" must be a short lower-case word"}, false);
        return Outcome::Answered;
    }
    for (auto [key, out] :
         {std::pair{"app_origen", &e.appOrigen}, std::pair{"version_app", &e.versionApp},
          std::pair{"app_destino", &e.appDestino}, std::pair{"id_ubicacion", &e.idUbicacion},
          std::pair{"idioma", &e.idioma}, std::pair{"pais", &e.pais},
          std::pair{"plataforma", &e.plataforma}, std::pair{"id_dispositivo", &e.idDispositivo},
          std::pair{"id_impresion", &e.idImpresion}}) {
        if (!query.contains(key)) continue;
        if (auto r = required(query, key, *out)) return refused(res, req, *r, false);
    }
    if (query.contains("id_impresion") && !isImpressionId(e.idImpresion)) {
        refuse(res, req,
               {400, "bad_request",
                "\"id_impresion\" must be 1 to 64 letters, digits, \"-\" or \"_\""},
               false);
        return Outcome::Answered;
    }

    if (e.idCampanya == kDefaultBannerCampaign) e.idCampanya = kDefaultPageCampaign;
    // An event for a campaign nobody offered is not counted: the report would list whatever
    // ids a client made up.
    const auto known = reportable(e.idCampanya, mayWait);
    if (!known) return Outcome::MustWait;
    if (!known->ok()) {
        answerInternalError(req, res, known->error(), db_.unavailable());
        return Outcome::Answered;
    }
    if (!known->value()) {
        refuse(res, req,
               {404, "unknown_campaign",
                "no campaign with id \"" + printablePath(e.idCampanya) + "\""},
               false);
        return Outcome::Answered;
    }
    // Answered once its batch is committed, from the writer's thread.
    events_.record(std::move(e), [this, &req, res = std::move(res),
                                  reply = std::move(reply)](const Status& recorded) mutable {
        if (recorded.ok())
            res.setContent(R"({"ok":true})", kJsonType);
        else
            answerInternalError(req, res, recorded.error(), events_.unavailable());
        reply(std::move(res));
    });
    return Outcome::Later;
}

void Routes::staticRequest(const fs::path& root, const std::string& path, const Request& req,
                           Response& res) {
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
        res.setContent("not found\n", "text/plain; charset=utf-8");
        return;
    }
    res.setHeader("Cache-Control", "no-cache");
    res.setHeader("Accept-Ranges", "bytes");
    const std::uintmax_t size = bytes.size();
    if (auto range = byteRange(req.header("Range"), size)) {
        if (!range->satisfiable) {
            res.status = 416;
            res.setHeader("Content-Range", "bytes */" + std::to_string(size));
            res.setContent("", std::string(contentTypeFor(*file)));
            return;
        }
        res.status = 206;
        res.setHeader("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                           std::to_string(range->last) + "/" +
                                           std::to_string(size));
        bytes = bytes.substr(range->first, range->last - range->first + 1);
    }
    res.setContent(std::move(bytes), std::string(contentTypeFor(*file)));
}

}  // namespace adserver
