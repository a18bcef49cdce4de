#pragma once
// A server with the maker's console on, on SQLite (a file) or on a scratch PostgreSQL: the
// committed sample data, a copy of the static folder of its own (uploads go there), the named
// users alice and bob (editors) and victor (a viewer), and their sessions over plain HTTP.

#include <cctype>
#include <regex>
#include <string>

#include "adserver/reports/admin_access.hpp"
#include "scratch_postgres.hpp"
#include "server_fixture.hpp"

namespace adserver_test {

enum class Storage { SQLite, PostgreSQL };

inline std::string storageName(const ::testing::TestParamInfo<Storage>& info) {
    return info.param == Storage::SQLite ? "SQLite" : "PostgreSQL";
}

// A session as a browser holds it: the cookie's token and the form token its pages carry.
struct Session {
    std::string token;
    std::string csrf;
};

class ConsoleTest : public ::testing::TestWithParam<Storage> {
  protected:
    static constexpr const char* kEditorPassword = "alice's long passphrase";
    static constexpr const char* kOtherEditorPassword = "bob's long passphrase";
    static constexpr const char* kViewerPassword = "victor's long passphrase";

    void SetUp() override {
        if (GetParam() == Storage::SQLite) {
            db_ = (temp.path() / "ads.db").string();
        } else {
            ScratchPostgres& pg = ScratchPostgres::shared();
            if (!pg.running()) GTEST_SKIP() << "PostgreSQL cannot start here: " << pg.whyNot();
            std::string name = "c_";
            for (char c :
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
            db_ = pg.newDatabase(name.substr(0, 60));
            ASSERT_FALSE(db_.empty()) << pg.whyNot();
        }
        staticDir_ = temp.path() / "static";
        fs::copy(assetsFolder() / "static", staticDir_, fs::copy_options::recursive);
        auto db = adserver::Database::open(
            {.path = db_, .seedSql = committedSeed(), .seedName = "the seed", .create = true});
        ASSERT_TRUE(db.ok()) << db.error();
        auto guard = db.value()->lock();
        for (auto [name, role, password] :
             {std::tuple{"alice", adserver::Role::Editor, kEditorPassword},
              std::tuple{"bob", adserver::Role::Editor, kOtherEditorPassword},
              std::tuple{"victor", adserver::Role::Viewer, kViewerPassword}}) {
            bool replaced = false;
            auto stored = adserver::storeUser(*db.value(), name, role,
                                              adserver::hashPassword(password), 0, replaced);
            ASSERT_TRUE(stored.ok()) << stored.error();
        }
    }
    void TearDown() override {
        if (server) server->stop();
        server.reset();
    }

    adserver::Server::Options options() const {
        adserver::Server::Options o;
        o.dbPath = db_;
        o.seedText = committedSeed();
        o.staticDir = staticDir_.string();
        o.host = "127.0.0.1";
        o.timeZone = "Europe/Madrid";
        return o;
    }
    void startServer(adserver::Server::Options o) {
        server = std::make_unique<adserver::Server>(std::move(o));
        auto started = server->start();
        ASSERT_TRUE(started.ok()) << started.error();
    }
    void startServer() { startServer(options()); }
    std::string base() const { return server->baseUrl(); }

    // A login over HTTP, as the login form sends it.
    static Session login(const std::string& base, const std::string& user,
                         const std::string& password) {
        auto in =
            TestClient(base).post("/admin/login", "username=" + user + "&password=" + password,
                                  "application/x-www-form-urlencoded", {{"Origin", base}});
        std::smatch m;
        const std::string cookie = in ? in->header("Set-Cookie") : "";
        if (!std::regex_search(cookie, m, std::regex("maze_admin=([0-9a-f]{64})"))) return {};
        return {m[1].str(), adserver::csrfToken(m[1].str())};
    }
    // A form posted from the dashboard's own page with `session`'s cookie.
    static TestResult postForm(const std::string& base, const Session& s, const std::string& path,
                               const std::string& body,
                               const std::string& type = "application/x-www-form-urlencoded") {
        return TestClient(base).post(path, body, type,
                                     {{"Origin", base}, {"Cookie", "maze_admin=" + s.token}});
    }
    static TestResult getPage(const std::string& base, const Session& s, const std::string& path) {
        return TestClient(base).get(path, {{"Cookie", "maze_admin=" + s.token}});
    }

    // The configuration answer app 1 gets, byte for byte.
    std::string configuration(const std::string& from) const {
        auto r = TestClient(from).get("/get_app_cliente?id=1&version=1&user=admin");
        return r ? r->body : "";
    }
    std::string configuration() const { return configuration(base()); }

    // The integer in the first column of the first row of `sql`, read on the database as it is.
    std::int64_t count(const std::string& sql) const {
        auto opened = adserver::Database::open({.path = db_, .create = false});
        if (!opened.ok()) {
            ADD_FAILURE() << opened.error();
            return -1;
        }
        auto& db = *opened.value();
        auto guard = db.lock();
        auto st = db.prepare(sql);
        const std::int64_t n = st.step() ? st.integer(0) : -1;
        EXPECT_TRUE(st.ok()) << st.error();
        return n;
    }

    std::unique_ptr<adserver::Server> server;
    TempFolder temp;
    std::string db_;
    fs::path staticDir_;
};

}  // namespace adserver_test
