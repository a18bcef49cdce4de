// Page events: what is stored, and the report of impressions per campaign.

#include "adserver/database.hpp"
#include "adserver/event_log.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

class EventsTest : public AdServerTest {
  protected:
    void send(const std::string& query, int expectedStatus = 200) {
        ordered_json body = getJson("/publi/eventos?" + query, expectedStatus);
        if (expectedStatus == 200) {
            EXPECT_EQ(body, ordered_json::parse(R"({"ok": true})"));
        } else {
            EXPECT_TRUE(body.contains("error")) << body.dump();
        }
    }
};

TEST_F(EventsTest, StoresEachTrackingParameterInItsOwnColumn) {
    startServer();
    // As a page's URLSearchParams writes it: a space as "+", other bytes escaped, "=" as is.
    const std::string response = rawRequest(
        server->port(),
        "GET /publi/eventos?evento=impresion&app_origen=1&version_app=1.3&app_destino=2&"
        "id_ubicacion=Laberinto3D-Banner-320x50px-1&id_recurso=tb-banner&id_campanya=crest-torre-"
        "bloques&idioma=es&pais=ES&plataforma=Android&id_dispositivo=device+%C3%B1== HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << response;
    server->stop();

    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    auto st = db->prepare(
        "SELECT evento, app_origen, version_app, app_destino, id_ubicacion, id_recurso, "
        "id_campanya, idioma, pais, plataforma, id_dispositivo, recibido_ms FROM eventos;");
    ASSERT_TRUE(st.step()) << st.error();
    const std::vector<std::string> expected = {"impresion",
                                               "1",
                                               "1.3",
                                               "2",
                                               "Laberinto3D-Banner-320x50px-1",
                                               "tb-banner",
                                               "crest-torre-bloques",
                                               "es",
                                               "ES",
                                               "Android",
                                               "device ñ=="};
    for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
        EXPECT_EQ(st.text(i), expected[static_cast<std::size_t>(i)]) << "column " << i;
    }
    EXPECT_GT(st.integer(11), 1'600'000'000'000);  // milliseconds, not seconds
    EXPECT_FALSE(st.step());
    EXPECT_TRUE(st.ok()) << st.error();
}

TEST_F(EventsTest, TheReportCountsImpressionsAndClicksPerCampaign) {
    startServer();
    const std::string tb = "&id_campanya=crest-torre-bloques&id_recurso=tb-banner";
    send("evento=impresion" + tb);
    send("evento=impresion" + tb);
    send("evento=click" + tb);
    // A default page's campaign is not in the catalogue but is counted all the same.
    send("evento=impresion&id_campanya=CampanyaPorDefecto&id_recurso=interPorDefecto");
    // Values that look like SQL are only values.
    send("evento=impresion&id_campanya=x');%20DROP%20TABLE%20eventos;--&id_recurso=r");

    auto db = openDatabase();
    ASSERT_TRUE(db);
    std::vector<adserver::CampaignTally> tally;
    {
        auto guard = db->lock();
        auto counted = adserver::tallyByCampaign(*db);
        ASSERT_TRUE(counted.ok()) << counted.error();
        tally = std::move(counted.value());
    }
    auto find = [&](const std::string& id) -> const adserver::CampaignTally* {
        for (const auto& t : tally) {
            if (t.campanya == id) return &t;
        }
        return nullptr;
    };
    ASSERT_TRUE(find("crest-torre-bloques"));
    EXPECT_EQ(find("crest-torre-bloques")->impresiones, 2);
    EXPECT_EQ(find("crest-torre-bloques")->clicks, 1);
    EXPECT_EQ(find("crest-torre-bloques")->nombre, "Torre de Bloques");
    ASSERT_TRUE(find("CampanyaPorDefecto"));
    EXPECT_EQ(find("CampanyaPorDefecto")->impresiones, 1);
    EXPECT_EQ(find("CampanyaPorDefecto")->nombre, "");
    ASSERT_TRUE(find("x'); DROP TABLE eventos;--"));
    // Campaigns nobody has seen yet are listed with zeros.
    ASSERT_TRUE(find("crest-carreras-mini"));
    EXPECT_EQ(find("crest-carreras-mini")->impresiones, 0);

    const std::string text = server->report();
    EXPECT_EQ(text.rfind("campaign", 0), 0u) << text;
    const auto lineAt = text.find("\ncrest-torre-bloques ");
    ASSERT_NE(lineAt, std::string::npos) << text;
    const std::string line = text.substr(lineAt + 1, text.find('\n', lineAt + 1) - lineAt - 1);
    EXPECT_NE(line.find(" Torre de Bloques "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with(" 2       1")) << line;
    // The total line: four impressions and one click.
    const auto totalAt = text.rfind("\ntotal ");
    ASSERT_NE(totalAt, std::string::npos) << text;
    EXPECT_NE(text.find("4       1\n", totalAt), std::string::npos) << text;
}

TEST_F(EventsTest, RefusesEventsItCannotAttribute) {
    startServer();
    const std::string ok = "&id_campanya=c&id_recurso=r";
    send("id_campanya=c&id_recurso=r", 400);  // no event
    send("evento=" + ok, 400);                // event empty
    send("evento=Impresion" + ok, 400);       // not a lower-case word
    send("evento=impresion;drop" + ok, 400);
    send("evento=impresion&id_recurso=r", 400);               // no campaign
    send("evento=impresion&id_campanya=&id_recurso=r", 400);  // empty campaign
    send("evento=impresion&id_campanya=c", 400);              // no resource
    send("evento=impresion" + ok + "&id_dispositivo=" + std::string(300, 'd'), 400);
    EXPECT_EQ(server->report().find("\nc "), std::string::npos);
}

}  // namespace
}  // namespace adserver_test
