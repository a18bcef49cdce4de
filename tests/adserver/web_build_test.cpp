// The game's web build served by its ad server: its files at /play/ under the static host's
// rules, the marker that tells its page this is its ad server, and the CORS header on the game's
// own requests only.

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

class WebBuildTest : public AdServerTest {
  protected:
    // A web build folder of a few files, one hidden, and a secret beside it.
    adserver::Server::Options withWebBuild() {
        fs::path web = temp.path() / "web";
        fs::create_directories(web);
        writeFile(web / "index.html", "<!doctype html><title>game</title>\n");
        writeFile(web / "maze3d.wasm", std::string("\0asm\1\0\0\0", 8));
        writeFile(web / "manifest.webmanifest", "{}\n");
        writeFile(web / ".hidden", "no\n");
        writeFile(temp.path() / "secret.txt", "no\n");
        adserver::Server::Options options;
        options.dbPath = dbPath();
        options.seedText = committedSeed();
        options.staticDir = (assetsFolder() / "static").string();
        options.webDir = web.string();
        return options;
    }
};

TEST_F(WebBuildTest, ServesTheBuildsFilesAtPlayWithTheirTypes) {
    startServer(withWebBuild());
    struct Case {
        std::string path;
        int status;
        std::string type;
    } cases[] = {
        {"/play/", 200, "text/html; charset=utf-8"},
        {"/play/index.html?autoplay=1-3", 200, "text/html; charset=utf-8"},
        {"/play/maze3d.wasm", 200, "application/wasm"},
        {"/play/manifest.webmanifest", 200, "application/manifest+json"},
        {"/play/ad-server.json", 200, "application/json; charset=utf-8"},
        {"/play/.hidden", 404, ""},
        {"/play/../secret.txt", 404, ""},
        {"/play/%2e%2e/secret.txt", 404, ""},
        {"/play/nothing.js", 404, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (!c.type.empty()) EXPECT_EQ(res->header("Content-Type"), c.type);
    }
    EXPECT_EQ(nlohmann::json::parse(get("/play/ad-server.json")->body),
              nlohmann::json::parse(R"({"adServer":true})"));
    auto bare = get("/play");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 301);
    EXPECT_EQ(bare->header("Location"), "/play/");
}

// Without a build the page finds no marker: the site does not claim to be its ad server.
TEST_F(WebBuildTest, WithoutABuildThereIsNoMarker) {
    startServer();
    EXPECT_EQ(get("/play/ad-server.json")->status, 404);
    EXPECT_EQ(get("/play/")->status, 404);
}

TEST_F(WebBuildTest, OnlyTheGamesRequestsMayBeReadFromAnotherSite) {
    startServer(withWebBuild());
    for (std::string path : {"/get_app_cliente?id=1&version=1&user=admin",
                             "/get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&user=x"
                             "&id_app=1&version=1",
                             "/analitica/activacion?id=1&version=1", "/publi/eventos?evento=x"}) {
        SCOPED_TRACE(path);
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->header("Access-Control-Allow-Origin"), "*");
    }
    for (std::string path : {"/admin", "/publi/crest.js", "/play/", "/play/ad-server.json"}) {
        SCOPED_TRACE(path);
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_FALSE(res->hasHeader("Access-Control-Allow-Origin"));
    }
}

}  // namespace
}  // namespace adserver_test
