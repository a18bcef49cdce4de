// The app configuration as the game reads it: the body is one character, an object, one
// character, and the object has the keys and types the mediation controller expects.

#include <map>
#include <regex>
#include <set>

#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

// Fetches the app configuration over HTTP and checks its shape, its order and its error form. One
// test loads its own SQL so that exact list values can be compared; the others use the fixture's
// default data. Where the wrapping matters the body goes through unwrap, otherwise getJson reads
// it as an ordinary array of one object. ordered_json keeps the keys as sent, which the key order
// check needs.
class ConfigurationTest : public AdServerTest {};

// Reads the body the way the game does: drop the first and the last character, parse the rest.
ordered_json unwrap(const std::string& body) {
    // EXPECT is used because a gtest ASSERT cannot return from a function with a result. It does
    // not stop the function, hence the separate return on the next line: front() needs a character
    // and size() - 2 would wrap round.
    EXPECT_GE(body.size(), 2u);
    if (body.size() < 2) return nullptr;
    EXPECT_EQ(body.front(), '[');
    EXPECT_EQ(body.back(), ']');
    // For [{}] the size is 4 and substr(1, 2) gives {}. The last argument turns parse exceptions
    // off, so bad JSON comes back as a discarded value and fails the is_object check.
    auto doc = ordered_json::parse(body.substr(1, body.size() - 2), nullptr, false);
    EXPECT_TRUE(doc.is_object()) << body;
    return doc;
}

TEST_F(ConfigurationTest, EveryAppOfTheSeedAnswersWithTheKeysAndTypesTheGameReads) {
    startServer();
    const std::set<std::string> networks = {"Admob", "Unity", "Nuestra"};
    const std::regex size(R"(^[0-9]+x[0-9]+px$)");
    for (int app : {1, 2, 3}) {
        // Names the app in each failure below. An ASSERT that fails inside the loop ends the whole
        // test, so later apps are then not checked.
        SCOPED_TRACE("app " + std::to_string(app));
        auto res = get("/get_app_cliente?id=" + std::to_string(app) + "&version=1&user=admin");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        ordered_json config = unwrap(res->body);
        ASSERT_TRUE(config.is_object());

        // The keys in the order the client reads them.
        std::vector<std::string> keys;
        for (auto& [key, value] : config.items()) keys.push_back(key);
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"id", "tiempo_entre_inter", "nombre",
                                            "tiempo_entre_inters", "categories", "ubicaciones"}));
        EXPECT_EQ(config["id"], app);
        EXPECT_TRUE(config["tiempo_entre_inter"].is_number_integer());
        EXPECT_TRUE(config["nombre"].is_string());
        ASSERT_TRUE(config["tiempo_entre_inters"].is_array());
        EXPECT_FALSE(config["tiempo_entre_inters"].empty());
        for (auto& gap : config["tiempo_entre_inters"]) EXPECT_TRUE(gap.is_number_integer());
        ASSERT_TRUE(config["categories"].is_array());
        EXPECT_FALSE(config["categories"].empty());
        for (auto& c : config["categories"]) {
            EXPECT_TRUE(c.is_string() && !c.get<std::string>().empty());
        }

        ASSERT_TRUE(config["ubicaciones"].is_array());
        ASSERT_FALSE(config["ubicaciones"].empty());
        std::map<std::string, int> perKind;
        for (auto& p : config["ubicaciones"]) {
            SCOPED_TRACE(p.dump());
            // value() below throws on anything but an object, so this has to stop the test first.
            ASSERT_TRUE(p.is_object());
            const std::string kind = p.value("nombre_ubicacion", "");
            ASSERT_TRUE(kind == "Banner" || kind == "Interstitial" || kind == "Incentivado" ||
                        kind == "Nativo");
            // Numbered from 1 within the kind, in order: the client's slot is the number - 1.
            const int number = ++perKind[kind];
            const std::string id = p.value("id_ubicacion", "");
            const std::string suffix = "-" + std::to_string(number);
            // Without this the subtraction below could wrap and substr would throw. The dash in
            // the suffix matters: for number 1, an id ending in -11 ends with 1 but not with -1.
            ASSERT_GE(id.size(), suffix.size());
            EXPECT_EQ(id.substr(id.size() - suffix.size()), suffix);
            EXPECT_TRUE(std::regex_match(p.value("resolucion_ubicacion", ""), size));
            ASSERT_TRUE(p["orden_redes"].is_array());
            EXPECT_FALSE(p["orden_redes"].empty());
            for (auto& n : p["orden_redes"]) {
                // is_string comes first because get throws for another type.
                EXPECT_TRUE(n.is_string() && networks.count(n.get<std::string>())) << n;
            }
            // Our own network always has a page, so it closes every waterfall.
            EXPECT_EQ(p["orden_redes"].back(), "Nuestra");
            EXPECT_TRUE(p["descripcion"].is_string());
            EXPECT_TRUE(p["ignorarTiempos"].is_boolean());
        }
    }
}

TEST_F(ConfigurationTest, TheGameHasEveryKindAndASecondInterstitialForMoreApps) {
    startServer();
    ordered_json body = getJson("/get_app_cliente?id=1&version=1&user=admin");
    ASSERT_TRUE(body.is_array());
    ASSERT_EQ(body.size(), 1u);
    std::map<std::string, std::vector<ordered_json>> byKind;
    // push_back keeps the order of the response, so index 1 below is the second interstitial
    // listed.
    for (auto& p : body[0]["ubicaciones"]) byKind[p["nombre_ubicacion"]].push_back(p);
    EXPECT_EQ(byKind["Banner"].size(), 1u);
    ASSERT_EQ(byKind["Interstitial"].size(), 2u);
    EXPECT_EQ(byKind["Incentivado"].size(), 1u);
    EXPECT_EQ(byKind["Nativo"].size(), 1u);
    // The more-apps button shows only our own pages, whenever it is pressed.
    const ordered_json& moreApps = byKind["Interstitial"][1];
    EXPECT_EQ(moreApps["orden_redes"], ordered_json::array({"Nuestra"}));
    EXPECT_EQ(moreApps["ignorarTiempos"], true);
    // The gaps between interstitials grow.
    const auto& gaps = body[0]["tiempo_entre_inters"];
    // With fewer than two gaps the loop would compare nothing and pass.
    ASSERT_GE(gaps.size(), 2u);
    for (std::size_t i = 1; i < gaps.size(); ++i) EXPECT_GT(gaps[i], gaps[i - 1]);
}

TEST_F(ConfigurationTest, ListsKeepTheOrderOfTheDatabase) {
    // The rows go in out of order, so insertion order does not give the expected lists. The gaps
    // 20, 90, 5 have positions 2, 1, 3 and must come out as 90, 20, 5; the nativo row is inserted
    // first and must come last.
    startServer(R"sql(
        INSERT INTO apps (id, codigo, nombre, version) VALUES (7, 'Siete', 'Siete', '3');
        INSERT INTO app_tiempos VALUES (7, 2, 20), (7, 1, 90), (7, 3, 5);
        INSERT INTO app_categorias VALUES (7, 2, 'b'), (7, 1, 'a');
        INSERT INTO ubicaciones VALUES (7, 'nativo', 1, 1, 1, '', 0),
                                       (7, 'banner', 2, 728, 90, 'second', 1),
                                       (7, 'banner', 1, 320, 50, 'first', 0);
        INSERT INTO ubicacion_redes VALUES (7, 'banner', 1, 2, 'Nuestra'),
                                           (7, 'banner', 1, 1, 'Unity'),
                                           (7, 'banner', 2, 1, 'Admob'),
                                           (7, 'nativo', 1, 1, 'Nuestra');
    )sql");
    ordered_json body = getJson("/get_app_cliente?id=7&version=3&user=admin");
    ASSERT_TRUE(body.is_array() && body.size() == 1u);
    const ordered_json& c = body[0];
    EXPECT_EQ(c["tiempo_entre_inter"], 60);  // the column's default
    EXPECT_EQ(c["tiempo_entre_inters"], ordered_json::parse("[90, 20, 5]"));
    EXPECT_EQ(c["categories"], ordered_json::parse(R"(["a", "b"])"));
    ASSERT_EQ(c["ubicaciones"].size(), 3u);
    // Kind 'banner', size 320 by 50 and number 1 become Banner-320x50px-1: the stored kind is
    // lower case, the one sent is capitalised.
    EXPECT_EQ(c["ubicaciones"][0]["id_ubicacion"], "Siete-Banner-320x50px-1");
    EXPECT_EQ(c["ubicaciones"][0]["orden_redes"], ordered_json::parse(R"(["Unity", "Nuestra"])"));
    EXPECT_EQ(c["ubicaciones"][1]["id_ubicacion"], "Siete-Banner-728x90px-2");
    EXPECT_EQ(c["ubicaciones"][1]["descripcion"], "second");
    // Stored as 1 but sent as a JSON boolean; a bare 1 would not compare equal to true.
    EXPECT_EQ(c["ubicaciones"][1]["ignorarTiempos"], true);
    EXPECT_EQ(c["ubicaciones"][2]["nombre_ubicacion"], "Nativo");
}

TEST_F(ConfigurationTest, AnUnknownAppGetsA404WithTheErrorInTheSameWrapping) {
    startServer();
    auto res = get("/get_app_cliente?id=404&version=1&user=admin");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    // A client that strips the outer characters without looking at the status must still get an
    // object, and not one that looks like a configuration.
    ordered_json error = unwrap(res->body);
    EXPECT_EQ(error.value("error", ""), "unknown_app");
    EXPECT_FALSE(error.contains("ubicaciones"));
}

}  // namespace
}  // namespace adserver_test
