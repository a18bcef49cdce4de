// A PostgreSQL server that stops answering (every process of it stopped with SIGSTOP, as a
// machine that hangs does): what needs the database is answered 503 within the time limit, not
// kept waiting, and once it answers again every event a client sent again is stored once.

#include <atomic>
#include <chrono>
#include <thread>

#include "scratch_postgres.hpp"
#include "server_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace adserver_test {
namespace {

using namespace std::chrono_literals;
using testing_support::LogCapture;

// How many rows `sql` counts.
std::int64_t countRows(adserver::Database& db, const std::string& sql) {
    auto guard = db.lock();
    adserver::Statement st = db.prepare(sql);
    return st.step() ? st.integer(0) : -1;
}

std::string eventQuery(const std::string& id) {
    return "/publi/eventos?evento=impresion&id_campanya=crest-torre-bloques&id_recurso=tb-banner"
           "&id_impresion=" +
           id;
}

TEST(FrozenDatabase, RequestsGet503WhileItIsStoppedAndNoEventIsLostOrCountedTwice) {
    ScratchPostgres pg({});
    if (!pg.running()) GTEST_SKIP() << "PostgreSQL cannot start here: " << pg.whyNot();
    const std::string address = pg.newDatabase("frozen");
    ASSERT_FALSE(address.empty()) << pg.whyNot();
    LogCapture::start();
    adserver::Server::Options options;
    options.dbPath = address;
    options.seedText = committedSeed();
    options.cacheMilliseconds = 0;  // every configuration asks the database
    adserver::Server server(options);
    ASSERT_TRUE(server.start().ok());
    TestClient client("127.0.0.1", server.port());
    ASSERT_EQ(client.get(eventQuery("before"))->status, 200);

    ASSERT_TRUE(pg.freeze());
    constexpr int kClients = 4, kEach = 5;
    std::atomic<int> unavailable{0}, other{0};
    std::atomic<long long> slowestMs{0};
    std::vector<std::string> toResend;
    std::mutex resendMutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            TestClient mine("127.0.0.1", server.port());
            mine.setTimeouts(2s, 20s);
            for (int i = 0; i < kEach; ++i) {
                const std::string id = "frozen-" + std::to_string(c) + "-" + std::to_string(i);
                const bool config = i == kEach - 1;
                const auto start = std::chrono::steady_clock::now();
                auto res =
                    config ? mine.get("/get_app_cliente?id=1&version=1") : mine.get(eventQuery(id));
                const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
                for (long long seen = slowestMs;
                     ms > seen && !slowestMs.compare_exchange_weak(seen, ms);) {
                }
                if (res && res->status == 503 && res->header("Retry-After") == "1")
                    ++unavailable;
                else
                    ++other;
                std::lock_guard lock(resendMutex);
                if (!config && (!res || res->status != 200)) toResend.push_back(id);
            }
        });
    }
    for (auto& t : clients) t.join();
    ASSERT_TRUE(pg.thaw());
    EXPECT_EQ(unavailable, kClients * kEach) << other << " answers were not 503";
    // The limit is a second; this bound holds on a loaded machine, where the old server's
    // clients waited for as long as the database was stopped.
    EXPECT_LT(slowestMs, 5000) << "ms for the slowest answer while the database was stopped";

    // The clients send again what was not confirmed, as the game's pages do.
    for (const std::string& id : toResend) {
        bool stored = false;
        for (int attempt = 0; attempt < 100 && !stored; ++attempt) {
            auto res = client.get(eventQuery(id));
            stored = res && res->status == 200;
            if (!stored) std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(stored) << id;
    }
    EXPECT_EQ(client.get("/get_app_cliente?id=1&version=1")->status, 200);
    server.stop();

    adserver::Database::OpenOptions open;
    open.path = address;
    open.create = false;
    auto db = adserver::Database::open(open);
    ASSERT_TRUE(db.ok()) << db.error();
    EXPECT_EQ(
        countRows(*db.value(), "SELECT count(*) FROM eventos WHERE id_impresion LIKE 'frozen-%'"),
        kClients * (kEach - 1));
    EXPECT_EQ(countRows(*db.value(),
                        "SELECT count(DISTINCT id_impresion) FROM eventos WHERE id_impresion LIKE "
                        "'frozen-%'"),
              kClients * (kEach - 1));
    // What the database's client library said about it, one line each.
    for (const engine::LogEntry& e : LogCapture::entries())
        EXPECT_EQ(e.text.find('\n'), std::string::npos) << e.text;
}

}  // namespace
}  // namespace adserver_test
