// Starting, stopping and restarting; the database is seeded once and kept.

#include "adserver/storage/database.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

// These tests keep the database in a file, so that one server can be stopped and another started
// on the same data. Servers are mostly made by hand instead of through startServer, because the
// results of start and stop are what is being checked.
class LifecycleTest : public AdServerTest {
  protected:
    adserver::Server::Options fileOptions() {
        adserver::Server::Options options;
        options.dbPath = dbPath();
        options.seedPath = (assetsFolder() / "seed.sql").string();
        options.staticDir = (assetsFolder() / "static").string();
        return options;
    }
};

TEST_F(LifecycleTest, StartStopAndStartAgain) {
    adserver::Server s(fileOptions());
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.port(), 0);
    s.stop();  // before any start: nothing to do

    auto first = s.start();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.baseUrl(), "http://127.0.0.1:" + std::to_string(first.value()));
    // A refused second start must leave the running server alone: the client below still connects
    // to the port the first start returned.
    auto again = s.start();
    EXPECT_FALSE(again.ok());  // already running

    // A client holding a kept-alive connection does not keep the server from stopping.
    TestClient c("127.0.0.1", first.value());
    c.setKeepAlive(true);
    auto res =
        c.get("/publi/eventos?evento=impresion&id_campanya=crest-carreras-mini&id_recurso=r");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // c is still in scope with its connection open, so a stop that waited for clients to leave
    // would hang here.
    s.stop();
    EXPECT_FALSE(s.running());
    EXPECT_EQ(s.port(), 0);
    s.stop();

    // The second start finds the database made by the first: same data, events kept.
    auto second = s.start();
    ASSERT_TRUE(second.ok()) << second.error();
    TestClient c2("127.0.0.1", second.value());
    auto config = c2.get("/get_app_cliente?id=1&version=1&user=admin");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200);
    const std::string report = s.report();
    // The leading newline and trailing space tie the search to a row that begins with exactly this
    // campaign id; the text before that row is dropped.
    const std::string kept = report.substr(report.find("\ncrest-carreras-mini "));
    // The 1 is the impression sent before the stop, so it can only have come from the database
    // file.
    EXPECT_NE(kept.find("  1       0\n"), std::string::npos) << report;
}

TEST_F(LifecycleTest, AnExistingDatabaseIsNotSeededAgain) {
    {
        // The inner block destroys this server before the test opens the same database directly.
        adserver::Server s(fileOptions());
        ASSERT_TRUE(s.start().ok());
    }
    // Edit the data as an operator would; a restart must keep the change.
    {
        auto db = openDatabase();
        ASSERT_TRUE(db);
        // The first server has already filled the file, so opening it again must not report a
        // seeding.
        EXPECT_FALSE(db->seeded());
        // Held while the statement runs. Being declared after db, the guard is released before db
        // is destroyed at the end of the block.
        auto guard = db->lock();
        auto renamed = db->execute("UPDATE apps SET nombre = 'Renamed' WHERE id = 1;");
        ASSERT_TRUE(renamed.ok()) << renamed.error();
    }
    startServer(fileOptions());
    ordered_json body = getJson("/get_app_cliente?id=1&version=1&user=admin");
    ASSERT_TRUE(body.is_array() && !body.empty());
    EXPECT_EQ(body[0]["nombre"], "Renamed");
}

TEST_F(LifecycleTest, ABrokenSeedIsReportedAndLeavesNothingHalfDone) {
    auto options = fileOptions();
    options.seedPath.clear();
    // The first statement is valid and only the second fails, so without a rollback app 1 would
    // stay behind under the name 'A'.
    options.seedText =
        "INSERT INTO apps (id, codigo, nombre, version) VALUES (1, 'A', 'A', '1');\n"
        "INSERT INTO no_such_table VALUES (1);";
    {
        adserver::Server s(options);
        auto result = s.start();
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error().find("no_such_table"), std::string::npos) << result.error();
        EXPECT_FALSE(s.running());
    }
    // The failed seed was rolled back, so a good one can still fill the same file.
    startServer(fileOptions());
    // App 1 carrying the name from the good seed shows that the row from the broken one is gone.
    EXPECT_EQ(getJson("/get_app_cliente?id=1&version=1&user=admin")[0]["nombre"], "Laberinto 3D");
}

TEST_F(LifecycleTest, StartFailuresAreReportedNotThrown) {
    struct Case {
        const char* what;
        adserver::Server::Options options;
    };
    // Each case copies these working options and changes one setting, so the failure can be put
    // down to that setting.
    auto base = fileOptions();
    std::vector<Case> cases;
    {
        auto o = base;
        o.seedPath = (temp.path() / "missing.sql").string();
        cases.push_back({"a new database without a readable seed", o});
    }
    {
        auto o = base;
        o.dbPath = (temp.path() / "no" / "such" / "folder" / "ads.db").string();
        cases.push_back({"a database that cannot be created", o});
    }
    {
        auto o = base;
        o.staticDir = (temp.path() / "no-static").string();
        cases.push_back({"a missing static folder", o});
    }
    {
        auto o = base;
        o.certFile = (temp.path() / "cert.pem").string();
        cases.push_back({"a certificate without a key", o});
    }
    {
        auto o = base;
        o.host = "203.0.113.1";  // not an address of this machine
        cases.push_back({"an address we cannot bind", o});
    }
    // Listening on every address gives no single address to build client links from, and publicUrl
    // is left unset here, so start has to refuse.
    for (const char* host : {"0.0.0.0", "::", ""}) {
        auto o = base;
        o.host = host;
        cases.push_back({"every address, and no public address to hand to clients", o});
    }
    {
        auto o = base;
        o.publicUrl = "https://ads.example.org/?campaign=1";
        cases.push_back({"a public address that is no base", o});
    }
    for (auto& c : cases) {
        adserver::Server s(c.options);
        auto result = s.start();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_FALSE(result.error().empty()) << c.what;
        EXPECT_FALSE(s.running()) << c.what;
        // A failed start must leave no address behind, just like a server that was never started.
        EXPECT_EQ(s.baseUrl(), "") << c.what;
    }
}

TEST_F(LifecycleTest, TwoServersOnFreePortsDoNotMeet) {
    // With no dbPath each server has a database of its own, so an event counted by one must not
    // show up in the other.
    adserver::Server::Options options;
    options.seedText = committedSeed();  // both in memory
    adserver::Server a(options);
    adserver::Server b(options);
    auto ra = a.start();
    auto rb = b.start();
    ASSERT_TRUE(ra.ok() && rb.ok());
    EXPECT_NE(ra.value(), rb.value());
    TestClient(a.baseUrl())
        .get("/publi/eventos?evento=impresion&id_campanya=crest-torre-bloques&id_recurso=r");
    // The total line: one impression on a, none on b.
    EXPECT_NE(a.report().find("  1       0\n", a.report().rfind("\ntotal ")), std::string::npos)
        << a.report();
    // rfind finds the last line starting with "total " and the search begins there, so a campaign
    // row above with the same numbers cannot match.
    EXPECT_NE(b.report().find("  0       0\n", b.report().rfind("\ntotal ")), std::string::npos)
        << b.report();
}

}  // namespace
}  // namespace adserver_test
