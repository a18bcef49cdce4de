// App activations from the analytics SDK: stored, counted per app and version in the report, and
// kept by a database made before they were.

#include "adserver/storage/activations.hpp"
#include "adserver/storage/database.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

class ActivationsTest : public AdServerTest {
  protected:
    int activate(const std::string& query) {
        TestResult r = get("/analitica/activacion?" + query);
        return r ? r->status : -1;
    }
};

TEST_F(ActivationsTest, TheReportCountsThemPerAppAndVersion) {
    startServer();
    EXPECT_EQ(activate("id=1&version=1"), 204);
    EXPECT_EQ(activate("id=1&version=1"), 204);
    EXPECT_EQ(activate("id=2&version=1.1"), 204);
    EXPECT_EQ(activate("id=99&version=1"), 204);  // an app the server does not know yet
    for (const char* bad : {"version=1", "id=1", "id=abc&version=1"})
        EXPECT_EQ(activate(bad), 400) << bad;

    auto db = openDatabase();
    ASSERT_TRUE(db);
    std::vector<adserver::ActivationTally> tally;
    {
        auto guard = db->lock();
        auto counted = adserver::tallyActivations(*db);
        ASSERT_TRUE(counted.ok()) << counted.error();
        tally = counted.value();
    }
    ASSERT_EQ(tally.size(), 3u);
    EXPECT_EQ(tally[0].appId, 1);
    EXPECT_EQ(tally[0].nombre, "Laberinto 3D");
    EXPECT_EQ(tally[0].activaciones, 2);
    EXPECT_EQ(tally[1].version, "1.1");
    EXPECT_EQ(tally[2].nombre, "");

    const std::string text = server->report();
    const auto table = text.find("\napp ");
    ASSERT_NE(table, std::string::npos) << text;
    EXPECT_NE(text.find("1 Laberinto 3D", table), std::string::npos) << text;
    EXPECT_NE(text.find("all apps", table), std::string::npos) << text;
    EXPECT_NE(text.find(" 4\n", text.find("all apps", table)), std::string::npos) << text;
}

TEST_F(ActivationsTest, ADatabaseOfTheFirstSchemaIsMigratedAndKeepsItsData) {
    startServer();
    server->stop();
    {
        // What a server of the first schema left: no activations, impression ids, sessions,
        // users, history, revisions, room per kind or campaign dates, version 1.
        auto db = openDatabase();
        ASSERT_TRUE(db);
        auto guard = db->lock();
        std::string sql =
            "DROP TABLE activaciones; DROP TABLE admin_sessions; DROP INDEX eventos_una_vez; "
            "ALTER TABLE eventos DROP COLUMN id_impresion; DROP TABLE admin_users; "
            "DROP TABLE changes; ";
        for (const char* column :
             {"revision", "banner_slots", "interstitial_slots", "rewarded_slots", "native_slots"})
            sql += "ALTER TABLE apps DROP COLUMN " + std::string(column) + "; ";
        for (const char* column : {"revision", "starts_on", "ends_on", "folder"})
            sql += "ALTER TABLE campanyas DROP COLUMN " + std::string(column) + "; ";
        const adserver::Status undone = db->execute(sql + "PRAGMA user_version = 1;");
        ASSERT_TRUE(undone.ok()) << undone.error();
    }
    startServer();
    EXPECT_EQ(activate("id=1&version=1"), 204);
    EXPECT_NE(server->report().find("1 Laberinto 3D"), std::string::npos);
    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    auto st = db->prepare("PRAGMA user_version;");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), adserver::Database::kSchemaVersion);
    auto apps = db->prepare("SELECT count(*) FROM apps;");
    ASSERT_TRUE(apps.step());
    EXPECT_EQ(apps.integer(0), 3);  // the seed was not loaded again, nor lost
    // Each release has room for the placements it was being sent, or it would get no ads now.
    auto room = db->prepare(
        "SELECT id, banner_slots, interstitial_slots, rewarded_slots, native_slots, revision "
        "FROM apps ORDER BY id;");
    std::vector<std::string> rows;
    while (room.step())
        rows.push_back(room.text(0) + ": " + room.text(1) + " " + room.text(2) + " " +
                       room.text(3) + " " + room.text(4) + ", revision " + room.text(5));
    EXPECT_EQ(rows, (std::vector<std::string>{"1: 1 2 1 1, revision 1", "2: 1 1 1 0, revision 1",
                                              "3: 1 1 1 0, revision 1"}));
}

}  // namespace
}  // namespace adserver_test
