// Our ad pages in a real browser: Debian's headless Chromium loads each page from the server
// with the tracking parameters and the impression id an app puts in its address; the page reports
// its impression with all of them, and writes nothing to the browser's console (no script error, no
// missing file).

#include "adserver/storage/database.hpp"
#include "devtools_browser.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

// One page to load and the event row it should leave. The campaign and resource are sent in the
// page's address and later compared with the stored row, so each serves as both input and
// expectation.
struct PageCase {
    std::string path;
    std::string campaign;  // the impression's campaign; empty: the page reports none
    std::string resource;
};

class BrowserPages : public AdServerTest {};

TEST_F(BrowserPages, EveryPageLoadsCleanlyAndReportsItsImpressionWithEveryParameter) {
    ASSERT_TRUE(haveTool("chromium")) << "Debian's chromium is needed (scripts/setup.sh)";
    startServer();
    const std::vector<PageCase> pages = {
        // The game names its built-in default banner's campaign "defecto" (counted as the default
        // pages' campaign).
        {"/publi/htmls/defaultBannerAndroid.html", "defecto", "bannerDefecto"},
        {"/publi/htmls/defaultInterAndroid.html", "CampanyaPorDefecto", "interPorDefecto"},
        {"/publi/htmls/defaultIncentivadoAndroid.html", "CampanyaPorDefecto", "interPorDefecto"},
        {"/publi/campanyas/torre-bloques/banner.html", "crest-torre-bloques", "tb-banner"},
        {"/publi/campanyas/torre-bloques/inter.html", "crest-torre-bloques", "tb-inter"},
        {"/publi/campanyas/torre-bloques/nativo.html", "crest-torre-bloques", "tb-nativo"},
        {"/publi/campanyas/torre-bloques/incentivado.html", "crest-torre-bloques",
         "tb-incentivado"},
        {"/publi/campanyas/carreras-mini/banner.html", "crest-carreras-mini", "cm-banner"},
        {"/publi/campanyas/carreras-mini/inter.html", "crest-carreras-mini", "cm-inter"},
        {"/publi/campanyas/carreras-mini/incentivado.html", "crest-carreras-mini",
         "cm-incentivado"},
        {"/publi/campanyas/laberinto-3d/banner.html", "crest-laberinto-3d", "l3d-banner"},
        {"/publi/campanyas/laberinto-3d/inter.html", "crest-laberinto-3d", "l3d-inter"},
        {"/publi/campanyas/laberinto-3d/nativo.html", "crest-laberinto-3d", "l3d-nativo"},
        {"/publi/campanyas/laberinto-3d/incentivado.html", "crest-laberinto-3d", "l3d-incentivado"},
        {"/crestpicks_gdpr.html", "", ""},
        {"/admob_gdpr.html", "", ""},
        {"/unity_gdpr.html", "", ""},
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(server->port());
    int n = 0;
    for (const PageCase& page : pages) {
        // As the app writes it; the placement names the page so each impression is told apart.
        std::string query =
            page.campaign.empty()
                ? ""
                : "?enviar_eventos=true&app_origen=1&version_app=1.3&app_destino=2&id_ubicacion=P" +
                      std::to_string(n) + "&id_recurso=" + page.resource +
                      "&id_campanya=" + page.campaign +
                      "&idioma=es&pais=ES&plataforma=Android&id_dispositivo=0123456789abcdef"
                      "&id_impresion=imp" +
                      std::to_string(n);
        std::vector<std::string> console = testing_support::pageConsole(
            base + page.path + query, temp.path() / ("profile-" + std::to_string(n)));
        EXPECT_TRUE(console.empty()) << page.path << ":\n" << console.front();
        ++n;
    }
    server->stop();
    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    n = 0;
    for (const PageCase& page : pages) {
        auto st = db->prepare(
            "SELECT evento, app_origen, version_app, app_destino, id_recurso, id_campanya, idioma, "
            "pais, plataforma, id_dispositivo, id_impresion FROM eventos WHERE id_ubicacion = ?1;");
        st.bind(1, "P" + std::to_string(n++));
        if (page.campaign.empty()) {
            EXPECT_FALSE(st.step()) << page.path;
            continue;
        }
        ASSERT_TRUE(st.step()) << page.path << " reported no impression";
        const std::vector<std::string> expected = {
            "impresion",
            "1",
            "1.3",
            "2",
            page.resource,
            page.campaign == "defecto" ? "CampanyaPorDefecto" : page.campaign,
            "es",
            "ES",
            "Android",
            "0123456789abcdef",
            "imp" + std::to_string(n - 1)};
        for (int i = 0; i < int(expected.size()); ++i)
            EXPECT_EQ(st.text(i), expected[std::size_t(i)]) << page.path << " column " << i;
        EXPECT_FALSE(st.step()) << page.path << " reported twice";
    }
}

}  // namespace
}  // namespace adserver_test
