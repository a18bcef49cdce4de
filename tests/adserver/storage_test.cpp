// The same table of tests on both storages: SQLite (a file) and PostgreSQL 15 (a scratch server of
// our own, scratch_postgres.hpp). Servers that start together on a new database create and seed
// it once; every server answers alike and sees a change within its cache time; and events sent
// to several servers, one of them killed mid-burst and one stopped, are counted exactly once.

#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "scratch_postgres.hpp"
#include "server_fixture.hpp"
#include "server_process.hpp"
#include "tests/support/log_capture.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;
using testing_support::LogCapture;

enum class Storage { SQLite, PostgreSQL };

std::string storageName(const ::testing::TestParamInfo<Storage>& info) {
    return info.param == Storage::SQLite ? "SQLite" : "PostgreSQL";
}

class StorageTest : public ::testing::TestWithParam<Storage> {
  protected:
    void SetUp() override {
        if (GetParam() == Storage::SQLite) {
            db_ = (temp_.path() / "ads.db").string();
            return;
        }
        ScratchPostgres& pg = ScratchPostgres::shared();
        if (!pg.running()) GTEST_SKIP() << "PostgreSQL cannot start here: " << pg.whyNot();
        std::string name = "t_";
        for (char c : std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
        db_ = pg.newDatabase(name.substr(0, 60));
        ASSERT_FALSE(db_.empty()) << pg.whyNot();
    }

    adserver::Server::Options serverOptions(int cacheMilliseconds = 2000) const {
        adserver::Server::Options o;
        o.dbPath = db_;
        o.seedText = committedSeed();
        o.staticDir = (assetsFolder() / "static").string();
        o.publicUrl = "https://ads.example.org";
        o.cacheMilliseconds = cacheMilliseconds;
        return o;
    }

    // SQL of ours run on the database as it is, through the storage's own client library.
    void rawExecute(const std::string& sql) const {
        if (GetParam() == Storage::SQLite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
            char* error = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
                << (error ? error : "");
            sqlite3_free(error);
            sqlite3_close(db);
            return;
        }
        PGconn* conn = PQconnectdb(db_.c_str());
        PGresult* r = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(conn);
    }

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

    TempFolder temp_;
    std::string db_;
};

INSTANTIATE_TEST_SUITE_P(Storages, StorageTest,
                         ::testing::Values(Storage::SQLite, Storage::PostgreSQL), storageName);

TEST_P(StorageTest, ServersStartingTogetherOnANewDatabaseCreateAndSeedItOnce) {
    LogCapture::start();
    constexpr int kServers = 4;
    std::vector<std::unique_ptr<adserver::Server>> servers;
    for (int i = 0; i < kServers; ++i)
        servers.push_back(std::make_unique<adserver::Server>(serverOptions()));
    std::vector<std::thread> starting;
    std::vector<std::string> errors(kServers);
    for (int i = 0; i < kServers; ++i)
        starting.emplace_back(
            [&, i] { errors[std::size_t(i)] = servers[std::size_t(i)]->start().error(); });
    for (auto& t : starting) t.join();
    for (const std::string& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(LogCapture::count("adserver: created "), 1u);
    for (auto& s : servers) s->stop();
    EXPECT_EQ(count("SELECT count(*) FROM apps;"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM campanyas;"), 3);

    // What an operator changed survives a restart: the seed never runs again.
    rawExecute("DELETE FROM app_categorias WHERE app_id = 3;");
    adserver::Server again(serverOptions());
    ASSERT_TRUE(again.start().ok());
    EXPECT_EQ(LogCapture::count("adserver: created "), 1u);
    EXPECT_EQ(count("SELECT count(*) FROM app_categorias;"), 4);
}

TEST_P(StorageTest, ADatabaseHoldingSomethingElseIsLeftAlone) {
    rawExecute("CREATE TABLE something (x INTEGER);");
    adserver::Server s(serverOptions());
    const auto started = s.start();
    EXPECT_FALSE(started.ok());
    EXPECT_NE(started.error().find("holds tables of something else"), std::string::npos)
        << started.error();
    // Nothing of ours was written into it: a table of our schema can still be made.
    rawExecute("CREATE TABLE apps (x INTEGER);");
}

// What every server sends, whatever it stores in: the answers of a server on a fresh SQLite
// database in memory are the reference.
TEST_P(StorageTest, EveryServerAnswersAlikeAndSeesAChangeWithinItsCacheTime) {
    adserver::Server::Options reference = serverOptions();
    reference.dbPath = ":memory:";
    adserver::Server memory(reference);
    adserver::Server a(serverOptions(300));
    adserver::Server b(serverOptions(300));
    ASSERT_TRUE(memory.start().ok());
    ASSERT_TRUE(a.start().ok());
    ASSERT_TRUE(b.start().ok());
    const std::vector<std::string> requests = {
        "/get_app_cliente?id=1&version=1&user=admin",
        "/get_app_cliente?id=3&version=2",
        "/get_app_cliente?id=77&version=1",
        "/get_campanas_cliente?pais=ES&idioma=es&categorias[]=puzzle&categorias[]=arcade&"
        "plataforma=Android&user=admin&id=1&version=1",
        "/get_campanas_cliente?pais=US&idioma=en&plataforma=android&id=2&version=1",
        "/get_campanas_cliente?pais=ES&idioma=es&categorias[]=carreras&plataforma=iOS&id=1&"
        "version=1",
    };
    for (const std::string& r : requests) {
        auto expected = TestClient(memory.baseUrl()).get(r);
        ASSERT_TRUE(expected) << r;
        for (adserver::Server* s : {&a, &b}) {
            auto got = TestClient(s->baseUrl()).get(r);
            ASSERT_TRUE(got) << r;
            EXPECT_EQ(got->status, expected->status) << r;
            EXPECT_EQ(got->body, expected->body) << r;
        }
    }

    rawExecute("UPDATE apps SET nombre = 'Renamed' WHERE id = 1;");
    for (adserver::Server* s : {&a, &b}) {
        bool seen = false;
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (!seen && std::chrono::steady_clock::now() < giveUp) {
            auto got = TestClient(s->baseUrl()).get("/get_app_cliente?id=1&version=1");
            seen = got && got->body.find("\"Renamed\"") != std::string::npos;
            if (!seen) std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(seen) << s->baseUrl() << " never saw the change";
    }
}

// Eight clients send impressions and clicks with their impression ids to three servers. One
// server is killed mid-burst (SIGKILL: no chance to finish anything), one is stopped (SIGTERM:
// it answers what is in flight and writes it). A client whose event got no confirmation sends it
// to the next server, and now and then sends a confirmed one again, as after a lost answer.
TEST_P(StorageTest, EventsAreCountedExactlyOnceWhenAServerIsKilledMidBurst) {
    auto launch = [&] {
        return std::make_unique<ServerProcess>(std::vector<std::string>{
            adserverBinary(), "--db", db_, "--port", "0", "--keep-alive", "5"});
    };
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < 3; ++i) servers.push_back(launch());
    std::vector<int> ports;
    for (auto& s : servers) {
        ports.push_back(s->listeningPort());
        ASSERT_GT(ports.back(), 0);
    }

    constexpr int kClients = 8;
    constexpr int kPages = 250;  // each: one impression, and a click for every fifth
    std::atomic<int> confirmed{0}, failedOver{0};
    std::vector<int> lost(kClients, 0);
    auto client = [&](int c) {
        std::vector<std::unique_ptr<TestClient>> to;
        for (int port : ports) {
            auto h = std::make_unique<TestClient>("127.0.0.1", port);
            h->setKeepAlive(true);
            h->setTimeouts(std::chrono::seconds(1), std::chrono::seconds(5));
            to.push_back(std::move(h));
        }
        // Sends until a server confirms; false when none would.
        auto deliver = [&](const std::string& query, std::size_t first) {
            for (std::size_t k = 0; k < 3 * to.size(); ++k) {
                auto r = to[(first + k) % to.size()]->get("/publi/eventos?" + query);
                if (r && r->status == 200) return true;
                ++failedOver;
            }
            return false;
        };
        for (int page = 0; page < kPages; ++page) {
            const std::string id = "c" + std::to_string(c) + "-p" + std::to_string(page);
            const std::string query =
                "id_campanya=crest-torre-bloques&id_recurso=tb-banner"
                "&id_ubicacion=B-1&id_impresion=" +
                id;
            const std::size_t first = std::size_t(c + page) % to.size();
            if (!deliver("evento=impresion&" + query, first)) ++lost[std::size_t(c)];
            if (page % 5 == 0 && !deliver("evento=click&" + query, first)) ++lost[std::size_t(c)];
            if (page % 7 == 0) deliver("evento=impresion&" + query, first + 1);  // a retry
            ++confirmed;
        }
    };
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) clients.emplace_back(client, c);
    while (confirmed < kClients * kPages / 3) std::this_thread::sleep_for(1ms);
    servers[0]->kill();
    while (confirmed < 2 * kClients * kPages / 3) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(servers[2]->stopWith(SIGTERM), 0) << "a stopped server exits normally";
    for (auto& t : clients) t.join();
    // Every page after the kill whose client tried the dead server first went to another one.
    EXPECT_GT(failedOver, 0);
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(lost[std::size_t(c)], 0) << "client " << c;
    EXPECT_EQ(servers[1]->stopWith(SIGTERM), 0);

    EXPECT_EQ(count("SELECT count(*) FROM eventos WHERE evento = 'impresion';"), kClients * kPages);
    EXPECT_EQ(count("SELECT count(*) FROM eventos WHERE evento = 'click';"), kClients * kPages / 5);
    // The report says the same, whichever server's database it reads.
    auto report =
        runCommand(shellQuote(adserverBinary()) + " --db " + shellQuote(db_) + " --report");
    EXPECT_EQ(report.exitCode, 0);
    const auto total = report.output.find("\ntotal ");
    ASSERT_NE(total, std::string::npos) << report.output;
    EXPECT_NE(report.output.find(" 2000     400\n", total), std::string::npos) << report.output;
}

// SIGTERM mid-burst: the server stops taking connections, answers the requests it has read and
// writes their events before it exits. No client retries here, so the events stored must be
// exactly the ones confirmed: one confirmed and not stored was lost, one stored and not confirmed
// was dropped unanswered.
TEST_P(StorageTest, AServerStoppedMidBurstStoresExactlyTheEventsItConfirmed) {
    ServerProcess server({adserverBinary(), "--db", db_, "--port", "0", "--keep-alive", "5"});
    const int port = server.listeningPort();
    ASSERT_GT(port, 0);

    constexpr int kClients = 16;
    std::atomic<int> confirmed{0}, refused{0};
    std::atomic<bool> stopped{false};
    auto client = [&](int c) {
        TestClient to("127.0.0.1", port);
        to.setKeepAlive(true);
        to.setTimeouts(std::chrono::seconds(1), std::chrono::seconds(10));
        // Until the server is gone, and then a few more: those must find it closed.
        for (int page = 0, after = 0; after < 5; ++page) {
            if (stopped) ++after;
            auto r = to.get(
                "/publi/eventos?evento=impresion&id_campanya=crest-torre-bloques"
                "&id_recurso=tb-banner&id_ubicacion=B-1&id_impresion=s" +
                std::to_string(c) + "-" + std::to_string(page));
            if (r && r->status == 200)
                ++confirmed;
            else if (r)
                ++refused;  // an answer that is not a confirmation: the event is not stored
        }
    };
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) clients.emplace_back(client, c);
    while (confirmed < 1000) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(server.stopWith(SIGTERM), 0);
    stopped = true;
    for (auto& t : clients) t.join();

    EXPECT_EQ(count("SELECT count(*) FROM eventos;"), confirmed.load())
        << refused << " answers refused an event";
}

}  // namespace
}  // namespace adserver_test
