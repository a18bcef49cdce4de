#pragma once
// The routing table: every request the server receives ends in one of these handlers, the
// endpoints of server.hpp by exact path and the static folder for everything else, and every
// answer is logged. A handler that cannot answer (the database failed, or a library threw at this
// boundary) logs why and answers 500; nothing a client sends escapes to httplib. Every answer
// names its content type and carries "X-Content-Type-Options: nosniff", so no browser reads a
// page or a JSON answer as something else.

#include <httplib.h>

#include <filesystem>
#include <string>

namespace adserver {

class Database;

// Where clients reach this server.
struct SiteAddress {
    std::string scheme;  // "http" or "https"
    std::string host;    // the address the server listens on
    int port = 0;        // the bound port
    // The base of the page addresses in campaign documents, without a trailing slash: the
    // public base address (public_url.hpp) when one is set, else origin().
    std::string pageBase;
    // "scheme://host:port", an IPv6 host in brackets.
    std::string origin() const;
};

class Routes {
  public:
    // `db` must outlive these routes; `staticRoot` is canonical, or empty for no static pages.
    Routes(Database& db, std::filesystem::path staticRoot, SiteAddress site);
    Routes(const Routes&) = delete;
    Routes& operator=(const Routes&) = delete;

    // Hands every request of `http` to these routes; they must outlive its serving.
    void install(httplib::Server& http);

  private:
    httplib::Server::HandlerResponse route(const httplib::Request& req, httplib::Response& res);
    httplib::Server::HandlerResponse onError(const httplib::Request& req, httplib::Response& res);

    void appConfigurationRequest(const httplib::Request& req, httplib::Response& res);
    void campaignsRequest(const httplib::Request& req, httplib::Response& res);
    void eventRequest(const httplib::Request& req, httplib::Response& res);
    void activationRequest(const httplib::Request& req, httplib::Response& res);
    void staticRequest(const httplib::Request& req, httplib::Response& res);

    Database& db_;
    std::filesystem::path staticRoot_;
    SiteAddress site_;
};

}  // namespace adserver
