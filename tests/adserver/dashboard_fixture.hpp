#pragma once
// A server with the dashboard on (its password, the maker's zone), logging in over HTTP, and the
// figures the dashboard tests seed.

#include <regex>
#include <string>

#include "adserver/reports/admin_access.hpp"
#include "server_fixture.hpp"

namespace adserver_test {

inline const std::string kPassword = "correct horse battery";

class DashboardTest : public AdServerTest {
  protected:
    adserver::Server::Options dashboardOptions() {
        if (hash_.empty()) hash_ = adserver::hashPassword(kPassword);
        adserver::Server::Options o;
        o.dbPath = dbPath();
        o.seedText = committedSeed();
        o.staticDir = (assetsFolder() / "static").string();
        o.adminPasswordHash = hash_;
        o.timeZone = "Europe/Madrid";
        return o;
    }
    static TestResult login(const std::string& base, const std::string& password) {
        // As the browser sends the dashboard's own form.
        return TestClient(base).post("/admin/login", "password=" + password,
                                     "application/x-www-form-urlencoded", {{"Origin", base}});
    }
    static std::string sessionCookie(const TestResult& r) {
        std::smatch m;
        const std::string header = r->header("Set-Cookie");
        return std::regex_search(header, m, std::regex("maze_admin=([0-9a-f]{64})")) ? m[1].str()
                                                                                     : "";
    }
    static TestResult dashboard(const std::string& base, const std::string& token) {
        return TestClient(base).get("/admin", {{"Cookie", "maze_admin=" + token}});
    }

    // Impressions and clicks at known instants. Madrid is UTC+1 in winter and UTC+2 in summer:
    // 23:30 UTC on 28 March 2026 is already the 29th there, and 22:30 UTC on 1 July is 00:30 on
    // 2 July. Per day there: 3/1, 6/1, 5/1; per campaign: crest-torre-bloques 7/2,
    // crest-carreras-mini 4/1, CampanyaPorDefecto 3/0; per placement: B-1 7/2, I-1 4/1, I-2 3/0.
    void seedFigures() {
        auto db = openDatabase();
        ASSERT_TRUE(db);
        auto guard = db->lock();
        const std::int64_t winter = 1774737000000;  // 2026-03-28 22:30 UTC
        const std::int64_t justAfter = winter + 3600'000;
        const std::int64_t summer = 1782945000000;  // 2026-07-01 22:30 UTC
        struct Event {
            std::int64_t at;
            const char* evento;
            const char* campanya;
            const char* ubicacion;
            int times;
        } events[] = {
            {winter, "impresion", "crest-torre-bloques", "B-1", 3},
            {winter, "click", "crest-torre-bloques", "B-1", 1},
            {justAfter, "impresion", "crest-torre-bloques", "B-1", 2},
            {justAfter, "impresion", "crest-carreras-mini", "I-1", 4},
            {justAfter, "click", "crest-carreras-mini", "I-1", 1},
            {summer, "impresion", "crest-torre-bloques", "B-1", 2},
            {summer, "click", "crest-torre-bloques", "B-1", 1},
            {summer, "impresion", "CampanyaPorDefecto", "I-2", 3},
        };
        for (const Event& e : events) {
            for (int i = 0; i < e.times; ++i) {
                auto st = db->prepare(
                    "INSERT INTO eventos (recibido_ms, evento, id_campanya, id_recurso, "
                    "id_ubicacion) VALUES (?1, ?2, ?3, 'r', ?4);");
                st.bind(1, e.at).bind(2, e.evento).bind(3, e.campanya).bind(4, e.ubicacion);
                ASSERT_TRUE(st.run().ok()) << st.error();
            }
        }
    }

    std::string hash_;
};

}  // namespace adserver_test
