// Which campaigns an app is offered, and the shape of the campaign document.

#include <set>

#include "adserver/public_url.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

// App 10 asks; 20 and 30 are the promoted apps. Each campaign is targeted one way.
constexpr const char* kTargetingSeed = R"sql(
    INSERT INTO apps (id, codigo, nombre, version) VALUES
        (10, 'Diez', 'Diez', '1'), (20, 'Veinte', 'Veinte', '1'), (30, 'Treinta', 'Treinta', '1');
    INSERT INTO campanyas (id, id_app, nombre, activa) VALUES
        ('any', 20, 'untargeted', 1),
        ('own', 10, 'promotes the asking app', 1),
        ('es-only', 20, 'Spain', 1),
        ('lang-es', 20, 'Spanish', 1),
        ('cat-puzzle', 20, 'puzzle apps', 1),
        ('ios-only', 20, 'iOS', 1),
        ('paused', 20, 'paused', 0),
        ('mixed', 30, 'both platforms', 1);
    INSERT INTO campanya_paises VALUES ('es-only', 'ES');
    INSERT INTO campanya_idiomas VALUES ('lang-es', 'es');
    INSERT INTO campanya_categorias VALUES ('cat-puzzle', 'puzzle');
    INSERT INTO recursos (id, campanya, orden, url, tipo, plataforma) VALUES
        ('any-b', 'any', 1, '/publi/a.html', 'Banner', 'Android'),
        ('own-b', 'own', 1, '/publi/o.html', 'Banner', 'Android'),
        ('es-b', 'es-only', 1, '/publi/e.html', 'Banner', 'Android'),
        ('lang-b', 'lang-es', 1, '/publi/l.html', 'Banner', 'Android'),
        ('cat-b', 'cat-puzzle', 1, '/publi/c.html', 'Banner', 'Android'),
        ('ios-b', 'ios-only', 1, '/publi/i.html', 'Banner', 'iOS'),
        ('paused-b', 'paused', 1, '/publi/p.html', 'Banner', 'Android'),
        ('mixed-i', 'mixed', 2, 'https://cdn.example.org/m.html', 'Interstitial', 'Android'),
        ('mixed-x', 'mixed', 3, 'packaged_page.html', 'Incentivado', 'Android'),
        ('mixed-ios', 'mixed', 1, '/publi/m-ios.html', 'Banner', 'iOS'),
        ('mixed-odd', 'mixed', 4, '/publi/odd.html', 'Nativo', 'Android');
)sql";

// Adds a shortcut for tests that care only about which campaigns come back, not about their
// contents.
class CampaignsTest : public AdServerTest {
  protected:
    // Returns the ids in the order the server sent them. It uses ADD_FAILURE because the ASSERT
    // macros need a function returning void. A campaign without an id becomes "?", so it shows up
    // in the comparison instead of vanishing.
    std::vector<std::string> campaignIds(const std::string& query) {
        ordered_json list = getJson("/get_campanas_cliente?" + query);
        std::vector<std::string> ids;
        if (!list.is_array()) {
            ADD_FAILURE() << "not an array: " << list.dump();
            return ids;
        }
        for (auto& c : list) ids.push_back(c.value("_id", "?"));
        return ids;
    }
};

// The expected ids are compared as a vector, so their order counts as well. It is the order of the
// seed's inserts, not the alphabet: "lang-es" comes before "cat-puzzle".
struct TargetingCase {
    const char* what;
    const char* query;
    std::vector<std::string> expected;
};

// A campaign has to pass every filter at once. "any" and "mixed" have no targeting rows, so only
// platform and asking app can exclude them: "any" has no iOS resource and drops out of the iOS
// case, while "mixed" stays through "mixed-ios". "paused" is inactive and appears in no case. App
// 20 loses all the campaigns that promote it, which leaves "own" and "mixed". Country, category
// and platform each also appear in another letter case, which must make no difference.
TEST_F(CampaignsTest, OffersOnlyCampaignsWhoseTargetingMatches) {
    startServer(kTargetingSeed);
    const std::vector<TargetingCase> cases = {
        {"nothing targeted matches",
         "pais=FR&idioma=en&categorias[]=arcade&plataforma=Android&user=admin&id=10&version=1",
         {"any", "mixed"}},
        {"country",
         "pais=ES&idioma=en&plataforma=Android&user=admin&id=10&version=1",
         {"any", "es-only", "mixed"}},
        {"country in lower case",
         "pais=es&idioma=en&plataforma=Android&user=admin&id=10&version=1",
         {"any", "es-only", "mixed"}},
        {"unknown country",
         "pais=00&idioma=00&plataforma=Android&user=admin&id=10&version=1",
         {"any", "mixed"}},
        {"language",
         "pais=FR&idioma=es&plataforma=Android&user=admin&id=10&version=1",
         {"any", "lang-es", "mixed"}},
        {"one shared category",
         "pais=FR&idioma=en&categorias[]=arcade&categorias[]=PUZZLE&plataforma=Android&user=admin&"
         "id=10&version=1",
         {"any", "cat-puzzle", "mixed"}},
        {"platform",
         "pais=ES&idioma=es&categorias[]=puzzle&plataforma=iOS&user=admin&id=10&version=1",
         {"ios-only", "mixed"}},
        {"another asking app gets the first one's campaign, not its own",
         "pais=FR&idioma=en&plataforma=Android&user=admin&id=20&version=1",
         {"own", "mixed"}},
        {"everything",
         "pais=ES&idioma=es&categorias[]=puzzle&plataforma=android&user=admin&id=10&version=1",
         {"any", "es-only", "lang-es", "cat-puzzle", "mixed"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(campaignIds(c.query), c.expected) << c.what;
    }
}

TEST_F(CampaignsTest, TheDocumentListsThePlatformsResourcesWithAbsolutePageAddresses) {
    startServer(kTargetingSeed);
    ordered_json list = getJson(
        "/get_campanas_cliente?pais=FR&idioma=en&plataforma=Android&user=admin&id=10&version=1");
    ASSERT_TRUE(list.is_array());
    // With France and English only "any" and "mixed" match, in that order, so index 1 below is
    // "mixed". The assertion has to stop the test here, before a shorter list is indexed.
    ASSERT_EQ(list.size(), 2u);
    const ordered_json& mixed = list[1];
    EXPECT_EQ(mixed["_id"], "mixed");
    EXPECT_EQ(mixed["id_app"], 30);
    // The comparison above would also accept 30.0, since JSON numbers compare by value; this one
    // insists on an integer.
    EXPECT_TRUE(mixed["id_app"].is_number_integer());
    // Only Android resources, in their order; a server path becomes an address on this server,
    // other addresses and packaged file names stay as they are.
    const std::string base = server->baseUrl();
    // "mixed-ios" has the lowest orden, 1, and must still be absent; the others follow as 2, 3 and
    // 4. An ordered_json compares its keys in sequence, so the order of the fields is checked too.
    // The raw string is broken once to insert the server's address.
    EXPECT_EQ(mixed["recursos"], ordered_json::parse(R"([
        {"id": "mixed-i", "url": "https://cdn.example.org/m.html", "tipo": "Interstitial",
         "plataforma": "Android"},
        {"id": "mixed-x", "url": "packaged_page.html", "tipo": "Incentivado", "plataforma": "Android"},
        {"id": "mixed-odd", "url": ")" + base + R"(/publi/odd.html", "tipo": "Nativo",
         "plataforma": "Android"}])"));
}

TEST_F(CampaignsTest, PageAddressesFollowTheConfiguredPublicUrl) {
    adserver::Server::Options options;
    options.seedText = kTargetingSeed;
    // The trailing slash is deliberate: joined to "/publi/a.html" it must not give a double slash.
    options.publicUrl = "https://ads.example.org/";
    startServer(std::move(options));
    ordered_json list = getJson(
        "/get_campanas_cliente?pais=FR&idioma=en&plataforma=Android&user=admin&id=10&version=1");
    ASSERT_TRUE(list.is_array() && !list.empty());
    // The first campaign is "any", whose one resource is "any-b".
    EXPECT_EQ(list[0]["recursos"][0]["url"], "https://ads.example.org/publi/a.html");
}

// A client's Host header never reaches the addresses other clients are handed, however plain it
// looks.
TEST_F(CampaignsTest, PageAddressesNeverComeFromTheHostHeader) {
    startServer(kTargetingSeed);
    // Written out by hand so that the test chooses the Host header itself.
    const std::string response = rawRequest(
        server->port(),
        "GET /get_campanas_cliente?pais=FR&idioma=en&plataforma=Android&user=admin&id=10&"
        "version=1 HTTP/1.1\r\nHost: evil.example.org:80\r\nConnection: close\r\n\r\n");
    ASSERT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << response;
    // Searches the whole response, headers included, not just the page addresses.
    EXPECT_EQ(response.find("evil"), std::string::npos) << response;
    // The quotes on both sides pin the complete JSON string, so nothing may stand before or after
    // the expected address.
    EXPECT_NE(response.find("\"" + server->baseUrl() + "/publi/a.html\""), std::string::npos)
        << response;
}

TEST(PublicUrl, TakesABaseAddressAndRefusesAnythingElse) {
    struct Case {
        const char* url;
        const char* refusal;  // part of the reason; nullptr: taken
    } cases[] = {
        {"https://ads.example.org", nullptr},
        {"https://ads.example.org/", nullptr},
        {"http://127.0.0.1:8080/house/ads", nullptr},
        {"https://[2001:db8::1]:8443", nullptr},
        {"ftp://ads.example.org", "http:// or https://"},
        {"HTTPS://ads.example.org", "http:// or https://"},
        {"javascript:alert(1)", "http:// or https://"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"https://user:pw@ads.example.org", "user name"},
        {"https://ads.example.org/?a=1", "query or fragment"},
        {"https://ads.example.org#top", "host holds"},
        {"https://ads.example.org/#top", "query or fragment"},
        {"https://ads.example.org/a b", "path holds"},
        {"https://ads.example.org/\"><script>", "path holds"},
        {"https://ads.example.org/\n", "path holds"},
        {"https://ads.exa mple.org", "host holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto refusal = adserver::publicUrlRefusal(c.url);
        if (!c.refusal) {
            // The message is built only on failure, when there is a reason to read.
            EXPECT_FALSE(refusal) << *refusal;
        } else {
            ASSERT_TRUE(refusal);
            EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        }
    }
    // Both slashes go, not just one, so a path starting with "/" can be appended directly.
    EXPECT_EQ(adserver::publicBase("https://ads.example.org//"), "https://ads.example.org");
}

TEST_F(CampaignsTest, NoMatchingCampaignIsAnEmptyList) {
    startServer(kTargetingSeed);
    // No resource in the seed is for "Web", so even the untargeted campaigns drop out. The answer
    // must still be an array, as campaignIds reports anything else as a failure.
    EXPECT_EQ(campaignIds("pais=FR&idioma=en&plataforma=Web&user=admin&id=10&version=1"),
              std::vector<std::string>{});
}

TEST_F(CampaignsTest, TheSeedOffersTheGameOtherAppsCampaignsWithEveryKindOfResource) {
    startServer();
    std::set<std::string> kinds;
    std::set<std::string> seen;
    // The kinds and ids are gathered over all three places, so no single place has to offer every
    // kind.
    for (const char* where : {"pais=00&idioma=00", "pais=ES&idioma=es", "pais=US&idioma=en"}) {
        ordered_json list =
            getJson(std::string("/get_campanas_cliente?") + where +
                    "&categorias[]=puzzle&categorias[]=arcade&plataforma=Android&user=admin&id=1&"
                    "version=1");
        ASSERT_TRUE(list.is_array());
        EXPECT_FALSE(list.empty()) << where;
        for (auto& c : list) {
            EXPECT_NE(c["id_app"], 1) << "the game is offered its own campaign " << c["_id"];
            seen.insert(c["_id"]);
            for (auto& r : c["recursos"]) kinds.insert(r["tipo"]);
        }
    }
    // Equality of sets works both ways: a missing kind fails, and so does an unknown one.
    EXPECT_EQ(kinds, (std::set<std::string>{"Banner", "Interstitial", "Nativo", "Incentivado"}));
    // Spanish-speaking countries see one more campaign.
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(CampaignsTest, EveryPageOfTheSeedIsServed) {
    startServer();
    // Another app of ours sees the game's own campaign too.
    for (int app : {1, 2, 3}) {
        ordered_json list = getJson(
            "/get_campanas_cliente?pais=ES&idioma=es&categorias[]=puzzle&categorias[]=arcade&"
            "categorias[]=casual&plataforma=Android&user=admin&id=" +
            std::to_string(app) + "&version=1");
        ASSERT_TRUE(list.is_array());
        for (auto& c : list) {
            for (auto& r : c["recursos"]) {
                const std::string url = r["url"];
                SCOPED_TRACE(url);
                // Stops before the cut below, which removes the base by its length and would leave
                // a wrong path for an address on another host.
                ASSERT_EQ(url.rfind(server->baseUrl() + "/", 0), 0u);
                // The client wants a path, so the base is cut off. The query resembles what an app
                // adds to a page's address.
                auto res = get(
                    url.substr(server->baseUrl().size()) +
                    "?enviar_eventos=true&app_origen=1&id_recurso=" + r["id"].get<std::string>());
                // The result is empty when the request itself failed, so it is tested before it is
                // dereferenced.
                ASSERT_TRUE(res);
                EXPECT_EQ(res->status, 200);
                // A status of 200 alone could come from any page; the reference to this script
                // ties the body to the ad pages.
                EXPECT_NE(res->body.find("/publi/crest.js"), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace adserver_test
