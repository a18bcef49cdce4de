#pragma once
// The reference ad server. It answers the two requests of the game's ad layer and hosts the
// house-ad pages:
//
//   GET /get_app_cliente?id=APP&version=V&user=U
//       200: the app configuration as a one-element array, "[{...}]" (the client drops the first
//            and the last character and reads the object). See app_configuration.hpp.
//       400: a missing "id" or "version", or an id that is not a decimal 32-bit number.
//       404: no app with that id.
//       Errors have the same shape, "[{"error": CODE, "message": TEXT}]", so a client that
//       unwraps the body finds an object without configuration keys and gives up.
//   GET /get_campanas_cliente?pais=&idioma=&categorias[]=...&plataforma=&user=&id=&version=
//       200: the array of campaigns this app may show (campaign_catalogue.hpp); [] when none.
//       400 / 404: as above (missing "pais", "idioma", "plataforma", "id" or "version"; an
//            unknown app), as a plain object {"error": CODE, "message": TEXT}.
//   GET /publi/eventos?evento=E&id_campanya=C&id_recurso=R[&tracking parameters]
//       Records one page event (event_log.hpp); 200 {"ok": true}, 400 when "evento" is not a
//       short lower-case word or the campaign or resource is missing, 404 when the campaign is
//       neither in the catalogue nor the default pages' one.
//   GET /analitica/activacion?id=APP&version=V
//       Records one app activation, as the apps' analytics SDK reports it (activations.hpp);
//       204, 400 when "id" or "version" is missing or the id is not decimal.
//   GET (or HEAD) /play/...: a file of the game's web build (web_build.hpp), with
//       /play/ad-server.json telling its page that this is its ad server.
//   GET (or HEAD) any other path: a file of the static folder (static_files.hpp), else 404.
//       The folder holds the default pages /publi/htmls/default{Banner,Inter,Incentivado}
//       Android.html, the ad-policy pages /admob_gdpr.html, /unity_gdpr.html and
//       /crestpicks_gdpr.html, the campaign pages under /publi/campanyas/ and their shared
//       script and style under /publi/.
//   Any other method: 405 (its body, if any, is never read; the connection is closed).
//
// Every answer names its content type and carries "X-Content-Type-Options: nosniff".
// Query values longer than 256 bytes are refused (400). Every request is answered; nothing a
// client sends ends the server, and the limits of http/http_server.hpp hold for every
// connection. While the database does not answer (within the time limit below) what needs it
// is answered 503 with Retry-After; a confirmed event is stored once, whatever happened. The
// server runs on its own threads and touches nothing of the game: a game that embeds it only
// starts and stops it and requests from it over loopback. start(), stop() and report() belong to
// the thread that owns the Server object.

#include <memory>
#include <string>

#include "engine/core/result.hpp"

namespace adserver {

class Database;

class Server {
  public:
    struct Options {
        // A file, ":memory:" for a fresh copy each start, or a "postgresql://" address that
        // several servers may share (database.hpp).
        std::string dbPath = ":memory:";
        std::string seedPath;   // read when seedText is empty
        std::string seedText;   // seed SQL, run only into a database without schema
        std::string staticDir;  // empty: no static pages
        std::string webDir;  // the game's web build, served at /play/ (web_build.hpp); empty: none
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        // Both set: https with this certificate chain and private key (PEM files).
        std::string certFile;
        std::string keyFile;
        // Base of the page addresses written into campaign documents, e.g.
        // "https://ads.example.org" (public_url.hpp). Empty: the address the server listens on,
        // which start() refuses for a host that listens on every address. Never what a request
        // says (its Host header).
        std::string publicUrl;
        // I/O threads, each serving its share of the connections (0: one for each core this
        // process may run on). Connections past maxConnections are refused (503).
        int threads = 0;
        int maxConnections = 20000;
        // How long an idle kept-alive connection is held.
        int keepAliveSeconds = 1;
        // How long a statement may wait for the database before the request is answered 503.
        int databaseTimeoutMs = 1000;
        // A log line for every answer ("adserver: GET /publi/eventos 200"). The command
        // (main.cpp) turns it off unless asked: at full load it is megabytes a second.
        bool logRequests = true;
        // How long a server keeps the configurations, campaign lists and campaign ids it read
        // (timed_cache.hpp): a change in the database reaches every server within this time.
        // 0: every request reads the database.
        int cacheMilliseconds = 2000;
        // The dashboard's password, as a crypt(3) hash (admin_access.hpp); empty: no dashboard.
        std::string adminPasswordHash;
        // The maker's time zone, for the days of the dashboard and the report.
        std::string timeZone = "UTC";
    };

    explicit Server(Options options);
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens (and on first use seeds) the database, binds and starts serving on its own threads.
    // Returns once connections are being accepted, with the bound port, or why it did not
    // start. Never throws.
    engine::Result<int> start();
    // Stops accepting, finishes the requests in flight and joins the threads. Safe to call
    // twice or without start().
    void stop();

    bool running() const;
    int port() const;             // 0 unless running
    std::string baseUrl() const;  // "http://127.0.0.1:PORT" (https with a certificate)

    // Impressions and clicks per campaign, then per campaign, resource and placement, and per
    // day (event_log.hpp's report); empty unless running.
    std::string report();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace adserver
