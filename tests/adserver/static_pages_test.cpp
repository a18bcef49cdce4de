// The static host: the pages the game opens, and nothing outside the static folder.

#include <unistd.h>

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

class StaticPagesTest : public AdServerTest {};

TEST_F(StaticPagesTest, ServesTheDefaultAndPolicyPagesWhateverTheirQuery) {
    startServer();
    // The literals join into one query string of the kind the game adds to a page's address; the
    // server must find the same file with it or without it.
    const char* tracking =
        "?enviar_eventos=true&app_origen=1&version_app=1&app_destino=-1&id_ubicacion="
        "Laberinto3D-Interstitial-720x1080px-1&id_recurso=interPorDefecto&id_campanya="
        "CampanyaPorDefecto&idioma=es&pais=ES&plataforma=Android&id_dispositivo=abc";
    for (std::string path :
         {"/publi/htmls/defaultBannerAndroid.html", "/publi/htmls/defaultInterAndroid.html",
          "/publi/htmls/defaultIncentivadoAndroid.html", "/admob_gdpr.html", "/unity_gdpr.html",
          "/crestpicks_gdpr.html"}) {
        // Six pages with two queries each make twelve requests, the first of each pair with
        // nothing after the path.
        for (std::string query : {"", tracking}) {
            SCOPED_TRACE(path + query);
            auto res = get(path + query);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200);
            EXPECT_EQ(res->header("Content-Type"), "text/html; charset=utf-8");
            // rfind from position 0 can match only at the start, so it gives 0 for a body that
            // begins with the doctype and npos for any other.
            EXPECT_EQ(res->body.rfind("<!doctype html>", 0), 0u);
        }
    }
    auto script = get("/publi/crest.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->header("Content-Type"), "text/javascript; charset=utf-8");
    auto index = get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
}

TEST_F(StaticPagesTest, HeadAnswersHeadersWithoutTheBody) {
    startServer();
    auto c = client();
    auto res = c.head("/admob_gdpr.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->body.empty());
    EXPECT_EQ(res->header("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(StaticPagesTest, RefusesPathsThatLeaveTheFolder) {
    // The static folder sits beside the seed, so a step up would reach it.
    startServer();
    // The list spells the step up in several ways. "/publi/../../seed.sql" enters one folder and
    // climbs two; %2e, %2f and %5c are the escaped dot, slash and backslash, and %00 is a NUL
    // byte.
    for (std::string path :
         {"/../seed.sql", "/publi/../../seed.sql", "/%2e%2e/seed.sql",
          "/publi/%2E%2E/%2e%2e/seed.sql", "/publi/htmls/..%2f..%2f..%2fseed.sql", "/..%5cseed.sql",
          "/./../seed.sql", "//../seed.sql", "/%00/../seed.sql",
          "/static/../../adserver/seed.sql"}) {
        SCOPED_TRACE(path);
        // The request is written by hand so that dots, escapes and double slashes go out exactly
        // as listed. "Connection: close" asks the server to end the connection after its answer.
        std::string response = rawRequest(server->port(), "GET " + path +
                                                              " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                              "Connection: close\r\n\r\n");
        // Any status but 200 will do, but there must be an answer: an empty response gives npos
        // here and fails.
        EXPECT_EQ(response.rfind("HTTP/1.1 ", 0), 0u) << response;
        EXPECT_EQ(response.find("HTTP/1.1 200"), std::string::npos) << response;
        EXPECT_EQ(response.find("INSERT INTO"), std::string::npos);
    }
    // And the server is still there.
    auto res = get("/admob_gdpr.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(StaticPagesTest, RefusesHiddenFilesAndLinksOutOfTheFolder) {
    const fs::path root = temp.path() / "static";
    fs::create_directories(root / "sub");
    writeFile(temp.path() / "secret.txt", "secret outside the folder");
    writeFile(root / "page.html", "<!doctype html>inside");
    writeFile(root / ".hidden", "hidden");
    fs::create_symlink(temp.path() / "secret.txt", root / "escape.txt");
    // This link is a folder in the middle of the path, so in /sub/up/secret.txt the last part is
    // an ordinary file. A check of the last part alone would let it through.
    fs::create_symlink(temp.path(), root / "sub" / "up");
    // A link whose target stays inside the folder is still served: what counts is where it leads,
    // not that it is a link.
    fs::create_symlink(root / "page.html", root / "alias.html");

    adserver::Server::Options options;
    options.seedText = committedSeed();
    options.staticDir = root.string();
    startServer(std::move(options));

    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c :
         {Case{"/page.html", 200}, Case{"/alias.html", 200}, Case{"/escape.txt", 404},
          Case{"/sub/up/secret.txt", 404}, Case{"/.hidden", 404}, Case{"/sub", 404},
          Case{"/sub/", 404}, Case{"/missing.html", 404}}) {
        auto res = get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        // The body of a 404 is searched as well. Since two of the paths contain "secret"
        // themselves, an error page that repeated the requested path would fail here.
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.path;
    }
}

TEST_F(StaticPagesTest, WithoutAStaticFolderEveryPageIsMissing) {
    adserver::Server::Options options;
    // Only the seed is set and staticDir keeps its default, so the server must still start and
    // answer, with a 404.
    options.seedText = committedSeed();
    startServer(std::move(options));
    auto res = get("/admob_gdpr.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace adserver_test
