// The campaign catalogue: reading campaign documents, the request, and drawing resources.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/house/house_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace house_test {
namespace {

using ads::InCampanya;
using ads::InNuestraController;

// What a catalogue looks like, position by position: "-" for an empty position, else
// "id:id_app:banners/inters/incentivados".
std::vector<std::string> shape(const std::optional<InNuestraController::Catalogue>& c) {
    std::vector<std::string> out;
    // Keeps a missing catalogue apart from one that exists but has no positions, which gives an
    // empty list.
    if (!c) return {"absent"};
    for (const auto& campaign : *c) {
        if (!campaign) {
            out.push_back("-");
            continue;
        }
        // The three counts are of the kind lists, not of recursos, so a resource of unknown kind
        // or without an address does not show up in them.
        out.push_back(campaign->id.value_or("<none>") + ":" + std::to_string(campaign->id_app) +
                      ":" + std::to_string(campaign->banners.size()) + "/" +
                      std::to_string(campaign->inters.size()) + "/" +
                      std::to_string(campaign->incentivados.size()));
    }
    return out;
}

// A missing _id reads as "0" but a null one as no id. A missing id_app gives -1, the string "12"
// gives 12, 12.9 is cut to 12 and true gives 0. Kinds are matched by exact case. A campaign
// without a proper resource list ends the reading: its position and those after it stay empty,
// even where a later campaign is well formed. Objects are accepted in place of arrays, and their
// members are read in order.
TEST(Catalogue, DocumentsAreReadAsTheCampaignEndpointDescribesThem) {
    const std::string banner = R"({"id": "b", "url": "https://x/b.html", "tipo": "Banner"})";
    const std::string inter = R"({"id": "i", "url": "https://x/i.html", "tipo": "Interstitial"})";
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> expected;
    } cases[] = {
        {"an empty array", "[]", {"absent"}},
        {"an empty object", "{}", {"absent"}},
        {"a number", "12", {"absent"}},
        {"no _id, no id_app", "[{\"recursos\": [" + banner + "]}]", {"0:-1:1/0/0"}},
        {"id_app as a string",
         "[{\"_id\": \"a\", \"id_app\": \"12\", \"recursos\": [" + banner + "]}]",
         {"a:12:1/0/0"}},
        {"id_app as 12.9",
         "[{\"_id\": \"a\", \"id_app\": 12.9, \"recursos\": [" + banner + "]}]",
         {"a:12:1/0/0"}},
        {"id_app as true",
         "[{\"_id\": \"a\", \"id_app\": true, \"recursos\": [" + banner + "]}]",
         {"a:0:1/0/0"}},
        {"_id as null",
         "[{\"_id\": null, \"id_app\": 3, \"recursos\": [" + banner + "]}]",
         {"<none>:3:1/0/0"}},
        {"a lower-case kind",
         "[{\"_id\": \"a\", \"recursos\": [{\"id\": \"x\", \"url\": \"https://x\", \"tipo\": "
         "\"banner\"}]}]",
         {"a:-1:0/0/0"}},
        {"the third of four lacks resources",
         "[{\"_id\": \"a\", \"recursos\": [" + banner + "]}, {\"_id\": \"b\", \"recursos\": [" +
             inter + "]}, {\"_id\": \"c\"}, {\"_id\": \"d\", \"recursos\": [" + banner + "]}]",
         {"a:-1:1/0/0", "b:-1:0/1/0", "-", "-"}},
        {"resources that are no array", "[{\"_id\": \"a\", \"recursos\": \"b\"}]", {"-"}},
        {"an object at the top level",
         "{\"x\": {\"_id\": \"a\", \"recursos\": {\"r\": " + inter +
             "}}, \"y\": {\"_id\": \"b\", "
             "\"recursos\": [" +
             banner + "," + banner + "]}}",
         {"a:-1:0/1/0", "b:-1:2/0/0"}},
        // A resource without a page address can never be shown: it enters no kind list.
        {"urls that are null or empty",
         "[{\"_id\": \"a\", \"recursos\": [{\"id\": \"n\", \"url\": null, \"tipo\": \"Banner\"}, "
         "{\"id\": \"e\", \"tipo\": \"Banner\"}]}]",
         {"a:-1:0/0/0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shape(catalogueOf(c.json)), c.expected) << c.what;
}

// Numbers become text and null becomes no value, while an entry that is not an object still takes
// a place in recursos.
TEST(Catalogue, ResourceTextsFollowTheReadersConversions) {
    auto c = catalogueOf(R"([{"_id": 7, "recursos": [
        {"id": 5, "url": "https://x/a b.html", "tipo": "Incentivado", "plataforma": null},
        "not an object"]}])");
    ASSERT_TRUE(c && (*c)[0]);
    const InCampanya& campaign = *(*c)[0];
    EXPECT_EQ(campaign.id, "7");
    ASSERT_EQ(campaign.recursos.size(), 2u);
    // The space in the address is kept as it came; reading does not encode it.
    EXPECT_EQ(campaign.recursos[0],
              ads::InRecurso("5", "https://x/a b.html", "Incentivado", std::nullopt));
    // All four texts are empty strings here, unlike the null platform above, which has no value.
    EXPECT_EQ(campaign.recursos[1], ads::InRecurso("", "", "", ""));
    EXPECT_EQ(campaign.incentivados.size(), 1u);
}

TEST(Catalogue, EachResponseReplacesTheCatalogueAndTheCursorStays) {
    HouseRun run;
    InNuestraController& house = run.house();
    house.readCampaigns(R"([{"_id": "a", "recursos": [{"url": "https://x", "tipo": "Banner"}]},
                            {"_id": "b", "recursos": [{"url": "https://x", "tipo": "Banner"}]},
                            {"_id": "c", "recursos": [{"url": "https://x", "tipo": "Banner"}]}])");
    // Set by hand to the last of the three campaigns, so that the one-campaign catalogue read next
    // leaves the cursor out of range.
    house.indiceCampanya = 2;
    house.readCampaigns(R"([{"_id": "z", "recursos": [{"url": "https://x", "tipo": "Banner"}]}])");
    EXPECT_EQ(shape(house.campanyas), std::vector<std::string>{"z:-1:1/0/0"});
    EXPECT_EQ(house.indiceCampanya, 2);
    // Past the end of the shorter catalogue: the search faults and the cursor stays.
    EXPECT_EQ(house.searchCatalogue(&InCampanya::getBanner).end,
              InNuestraController::SearchEnd::Fault);
    EXPECT_EQ(house.indiceCampanya, 2);
    // A body the reader rejects leaves the catalogue; an empty one (a failed request) removes it.
    house.readCampaigns("[{");
    // "[{" is not valid JSON, so the earlier catalogue must survive whole.
    EXPECT_EQ(shape(house.campanyas), std::vector<std::string>{"z:-1:1/0/0"});
    house.readCampaigns("");
    EXPECT_FALSE(house.campanyas);
}

TEST(Catalogue, DrawsAreUniformAndIndependent) {
    HouseRun run;
    auto seeded = std::make_shared<std::mt19937>(42);
    // The source of random numbers is shared by all campaigns. The lambda owns its engine through
    // the shared pointer, and the fixed seed makes the draws repeatable. It expects n to be at
    // least 1, since n - 1 would wrap around for 0.
    InCampanya::random = [seeded](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(*seeded);
    };
    InCampanya c("c", 1,
                 {{"uno", "https://x/1", "Banner", "Android"},
                  {"dos", "https://x/2", "Banner", "Android"},
                  {"otro", "https://x/3", "Interstitial", "Android"}});
    std::map<std::string, int> drawn;
    // Each banner is expected 2000 times with a standard deviation of about 32, so the limits of
    // 1800 and 2200 below lie some six deviations away and still catch a skewed draw.
    const int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) ++drawn[*c.getBanner()->id];
    // Only the two banners may turn up; "otro" is of another kind and must not be drawn.
    EXPECT_EQ(drawn.size(), 2u);
    for (const char* id : {"uno", "dos"}) {
        EXPECT_GT(drawn[id], kDraws * 45 / 100) << id;
        EXPECT_LT(drawn[id], kDraws * 55 / 100) << id;
    }
    EXPECT_EQ(c.getInter()->id, "otro");
    // A kind with no resources gives no value instead of drawing from an empty list.
    EXPECT_FALSE(c.getIncentivado());
    EXPECT_FALSE(c.getNativo());
}

// The path has no leading slash; the endpoint adds it when joining. Names such as categorias[]
// stay unencoded, while the values are percent-encoded.
TEST(CampaignRequest, ValuesAreEncodedAndFixedPartsStayAsWritten) {
    ads::TrackingContext c{.idApp = 12, .version = "1.3", .idioma = "es", .pais = "ES"};
    EXPECT_EQ(engine::ServerEndpoint::parse("https://ads.example.org")
                  .value()
                  .at(ads::campaignRequestPath(c, {"puzzle", "arcade"})),
              "https://ads.example.org/get_campanas_cliente?pais=ES&idioma=es&categorias[]=puzzle"
              "&categorias[]=arcade&plataforma=Android&user=admin&id=12&version=1.3");
    // With no categories the parameter is left out altogether.
    EXPECT_EQ(ads::campaignRequestPath(c, {}),
              "get_campanas_cliente?pais=ES&idioma=es&plataforma=Android&user=admin&id=12"
              "&version=1.3");
    // A missing language or category, by contrast, keeps its name with nothing after the equals
    // sign.
    ads::TrackingContext odd{
        .idApp = -3, .version = "1 b&c", .idioma = std::nullopt, .pais = "E=S"};
    // Encoding goes byte by byte over UTF-8, so "ñ" becomes %C3%B1. Encoding & and = inside a
    // value keeps it from being read as a further parameter.
    EXPECT_EQ(ads::campaignRequestPath(odd, {"a&b=c#d", std::nullopt, "ñ"}),
              "get_campanas_cliente?pais=E%3DS&idioma=&categorias[]=a%26b%3Dc%23d&categorias[]="
              "&categorias[]=%C3%B1&plataforma=Android&user=admin&id=-3&version=1%20b%26c");
}

TEST(CampaignRequest, TheRoutineFetchesTheEmbeddedServersCampaigns) {
    HouseRun run({.embeddedServer = true});
    // The configuration step builds the registry, which starts the request.
    for (int i = 0; i < 600 && !run.house().campanyas; ++i) run.frames();
    // The wait above is bounded, so a request that brings nothing ends in a failure here and not
    // in an endless loop.
    ASSERT_TRUE(run.house().campanyas);
    // The text stops before the port, which is left open, and the rest of the address is checked
    // separately below.
    EXPECT_TRUE(
        testing_support::LogCapture::contains("aaa InNuestraController-70: http://127.0.0.1:"));
    EXPECT_TRUE(testing_support::LogCapture::contains(
        "/get_campanas_cliente?pais=US&idioma=en&categorias[]=puzzle&categorias[]=arcade"
        "&plataforma=Android&user=admin&id=1&version=1"));
    // The maze game is offered the two campaigns that are not its own and speak English.
    EXPECT_EQ(shape(run.house().campanyas),
              std::vector<std::string>{"crest-torre-bloques:2:1/1/1"});
}

}  // namespace
}  // namespace house_test
