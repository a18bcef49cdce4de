// The console's forms over plain HTTP: a change is taken only from an editor's session, with the
// form token of that session, from the dashboard's own pages; anything else is refused before it
// is read and leaves the database and the static folder as they were.

#include "console_fixture.hpp"

namespace adserver_test {
namespace {

class ConsoleForms : public ConsoleTest {};

INSTANTIATE_TEST_SUITE_P(Storages, ConsoleForms,
                         ::testing::Values(Storage::SQLite, Storage::PostgreSQL), storageName);

TEST_P(ConsoleForms, OnlyAnEditorsSessionWithItsTokenChangesAnything) {
    startServer();
    const Session editor = login(base(), "alice", kEditorPassword);
    const Session viewer = login(base(), "victor", kViewerPassword);
    ASSERT_FALSE(editor.token.empty());
    ASSERT_FALSE(viewer.token.empty());
    const std::string before = configuration();

    struct Sender {
        const char* who;
        Session session;
        std::string origin;
    };
    const Sender senders[] = {
        {"a viewer", viewer, base()},
        {"an editor without the form token", {editor.token, ""}, base()},
        {"an editor with another session's token", {editor.token, viewer.csrf}, base()},
        {"an editor's session from another site", editor, "https://elsewhere.example"},
        {"no session", {"", editor.csrf}, base()},
    };
    for (const char* path :
         {"/admin/apps/1", "/admin/campaigns/crest-torre-bloques", "/admin/campaigns",
          "/admin/campaigns/crest-torre-bloques/creatives", "/admin/history/1/revert"}) {
        for (const Sender& s : senders) {
            auto r = TestClient(base()).post(
                path,
                "csrf=" + s.session.csrf +
                    "&action=save&revision=1&name=Renamed&id=new-campaign&app=2",
                "application/x-www-form-urlencoded",
                {{"Origin", s.origin}, {"Cookie", "maze_admin=" + s.session.token}});
            ASSERT_TRUE(r) << path;
            EXPECT_EQ(r->status, 403) << s.who << " " << path << ": " << r->body;
        }
    }
    // The same form from the editor's own session is read (and refused for what it says).
    auto read = postForm(base(), editor, "/admin/apps/1",
                         "csrf=" + editor.csrf + "&action=save&revision=1&name=Renamed");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 422) << read->body;
    EXPECT_EQ(configuration(), before);
    EXPECT_EQ(count("SELECT count(*) FROM changes;"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM campanyas WHERE id = 'new-campaign';"), 0);
    EXPECT_EQ(count("SELECT revision FROM apps WHERE id = 1;"), 1);
}

}  // namespace
}  // namespace adserver_test
