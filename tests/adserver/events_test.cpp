// Page events: what is stored, and the report of impressions per campaign.

#include "adserver/reports/terminal_text.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "server_fixture.hpp"

namespace adserver_test {
namespace {

using nlohmann::ordered_json;

class EventsTest : public AdServerTest {
  protected:
    // Sends one event and checks the answer as well as the status: a 200 must carry exactly {"ok":
    // true}, and any other expected status a body with an "error" key.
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
    // rfind() with position 0 can only match at the start, so this tests for a prefix; the other
    // tests here use it in the same way.
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << response;
    server->stop();

    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    // The columns are in the order of `expected`, whose eleven texts are columns 0 to 10;
    // recibido_ms is column 11 and is checked on its own.
    auto st = db->prepare(
        "SELECT evento, app_origen, version_app, app_destino, id_ubicacion, id_recurso, "
        "id_campanya, idioma, pais, plataforma, id_dispositivo, recibido_ms FROM eventos;");
    ASSERT_TRUE(st.step()) << st.error();
    // The last value shows the decoding: "+" became a space, %C3%B1 became "ñ", and the "=="
    // stayed in the value although "=" also separates a name from its value.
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
    // 1.6e12 milliseconds is September 2020, while a present time in seconds is only about 1.7e9
    // and would fail here.
    EXPECT_GT(st.integer(11), 1'600'000'000'000);  // milliseconds, not seconds
    // The request must have stored one row and no more. Since step() is also false on an error,
    // ok() is what tells the end of the rows from a failure.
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
    // The game's built-in default banner names its campaign "defecto": the same default pages.
    send("evento=click&id_campanya=defecto&id_recurso=bannerDefecto");
    // A campaign nobody offered is not counted; one that looks like SQL is only compared.
    send("evento=impresion&id_campanya=x');%20DROP%20TABLE%20eventos;--&id_recurso=r", 404);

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
    EXPECT_EQ(find("CampanyaPorDefecto")->clicks, 1);
    EXPECT_FALSE(find("defecto"));
    EXPECT_EQ(find("CampanyaPorDefecto")->nombre, "");
    EXPECT_FALSE(find("x'); DROP TABLE eventos;--"));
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
    // The total line: three impressions and two clicks.
    const auto totalAt = text.rfind("\ntotal ");
    ASSERT_NE(totalAt, std::string::npos) << text;
    EXPECT_NE(text.find("3       2\n", totalAt), std::string::npos) << text;
}

// Five events fall into three groups: tb-banner at B-1 with two impressions and a click, tb-banner
// at B-2 with one impression, and tb-inter at I-1 with one. The order of the rows is part of what
// is checked.
TEST_F(EventsTest, TheReportCountsPerCampaignResourceAndPlacement) {
    startServer();
    const std::string banner = "&id_campanya=crest-torre-bloques&id_recurso=tb-banner";
    send("evento=impresion" + banner + "&id_ubicacion=B-1");
    send("evento=impresion" + banner + "&id_ubicacion=B-1");
    send("evento=click" + banner + "&id_ubicacion=B-1");
    send("evento=impresion" + banner + "&id_ubicacion=B-2");
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=tb-inter&id_ubicacion=I-1");
    auto db = openDatabase();
    ASSERT_TRUE(db);
    std::vector<adserver::ResourceTally> rows;
    {
        auto guard = db->lock();
        auto tally = adserver::tallyByResource(*db);
        ASSERT_TRUE(tally.ok()) << tally.error();
        rows = std::move(tally.value());
    }
    ASSERT_EQ(rows.size(), 3u);
    // Joins the four fields into one text, so that a single comparison checks them and a failure
    // shows the whole row.
    auto row = [](const adserver::ResourceTally& r) {
        return r.recurso + " " + r.ubicacion + " " + std::to_string(r.impresiones) + " " +
               std::to_string(r.clicks);
    };
    EXPECT_EQ(row(rows[0]), "tb-banner B-1 2 1");
    EXPECT_EQ(row(rows[1]), "tb-banner B-2 1 0");
    EXPECT_EQ(row(rows[2]), "tb-inter I-1 1 0");
    const std::string text = server->report();
    // The first table's heading opens the text with no newline before it, so this finds the
    // heading of the second table. The searches below start from there, because the first table
    // has a line for the same campaign.
    const auto table = text.find("\ncampaign ", 1);
    ASSERT_NE(table, std::string::npos) << text;
    EXPECT_NE(text.find("resource", table), std::string::npos) << text;
    const auto line = text.find("\ncrest-torre-bloques  tb-banner  B-1", table);
    ASSERT_NE(line, std::string::npos) << text;
    // `line` points at the newline before the row, so the search for its end starts one further
    // on.
    EXPECT_TRUE(text.substr(line, text.find('\n', line + 1) - line).ends_with(" 2       1"))
        << text;
}

// A client sends an event again when it got no answer (its server died, the network dropped the
// answer): with the page's impression id the event is kept once, whatever reached the database.
TEST_F(EventsTest, AnEventSentAgainWithItsImpressionIdIsKeptOnce) {
    startServer();
    const std::string tb = "&id_campanya=crest-torre-bloques&id_recurso=tb-banner&id_impresion=";
    for (int i = 0; i < 3; ++i) {
        send("evento=impresion" + tb + "0123456789abcdef0123456789abcdef");
        send("evento=click" + tb + "0123456789abcdef0123456789abcdef");
    }
    send("evento=impresion" + tb + "another-page_1");
    // Clients that send no id are counted as before, every time.
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=tb-banner");
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=tb-banner");
    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    auto counted = adserver::tallyByCampaign(*db);
    ASSERT_TRUE(counted.ok()) << counted.error();
    for (const auto& t : counted.value()) {
        if (t.campanya != "crest-torre-bloques") continue;
        EXPECT_EQ(t.impresiones, 4);
        EXPECT_EQ(t.clicks, 1);
    }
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
    // Well formed, but naming no campaign of the catalogue.
    EXPECT_EQ(getJson("/publi/eventos?evento=impresion" + ok, 404).value("error", ""),
              "unknown_campaign");
    send("evento=click&id_campanya=%E2%80%AEsenoloc&id_recurso=r", 404);
    // A NUL or a byte that is not UTF-8 would be stored by one storage and refused by another.
    send("evento=impresion&id_campanya=crest-torre-bloques%00&id_recurso=r", 400);
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=r&pais=%FF", 400);
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=r&id_impresion=a%20b", 400);
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=r&id_impresion=", 400);
    send("evento=impresion&id_campanya=crest-torre-bloques&id_recurso=r&id_impresion=" +
             std::string(65, 'a'),
         400);
    EXPECT_EQ(server->report().find("\nc "), std::string::npos);
    auto db = openDatabase();
    ASSERT_TRUE(db);
    auto guard = db->lock();
    auto st = db->prepare("SELECT count(*) FROM eventos;");
    ASSERT_TRUE(st.step()) << st.error();
    EXPECT_EQ(st.integer(0), 0);
}

// Names and ids that a terminal would show wide, narrow, or not at all, or that would take it
// over: every row still lines up, and nothing reorders or colours the line.
constexpr const char* kReportSeed = R"sql(
    INSERT INTO apps (id, codigo, nombre, version) VALUES (1, 'Uno', 'Uno', '1');
    INSERT INTO campanyas (id, id_app, nombre, activa) VALUES
        ('ancho', 1, '迷路ゲーム', 1),
        ('marcas', 1, 'Cafe' || char(0x301) || ' cre' || char(0x300) || 'me', 1),
        ('inversa', 1, 'gpj' || char(0x202E) || '.exe', 1),
        ('aislada' || char(0x2067), 1, 'x' || char(0x2066) || 'y' || char(0x2069), 1),
        ('color', 1, char(27) || '[31mrojo' || char(27) || '[0m' || char(0x9B) || '2J', 1),
        ('simple', 1, 'Torre', 1);
)sql";

// The seed replaces the usual catalogue with names that are awkward to print. Only one campaign
// gets an event; the others appear in the report with zeros, which is enough to test their lines.
TEST_F(EventsTest, TheReportLinesUpByTerminalColumnsAndNeutralisesWhatWouldTakeItOver) {
    startServer(kReportSeed);
    send("evento=impresion&id_campanya=ancho&id_recurso=r");
    const std::string text = server->report();
    for (const char* forbidden : {"\u202E", "\u2066", "\u2067", "\u2069", "\x1b", "\u009B"})
        EXPECT_EQ(text.find(forbidden), std::string::npos) << text;
    // Wide characters and combining accents are harmless and must come through unchanged; only
    // what would act on the terminal is replaced, one "?" for the U+202E below.
    EXPECT_NE(text.find("迷路ゲーム"), std::string::npos) << text;
    EXPECT_NE(text.find("Cafe\u0301 cre\u0300me"), std::string::npos) << text;
    EXPECT_NE(text.find("gpj?.exe"), std::string::npos) << text;

    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    // The campaign table: the head, six campaigns, the total; then the table per resource.
    ASSERT_GE(lines.size(), 8u) << text;
    EXPECT_TRUE(lines[7].starts_with("total ")) << text;
    lines.resize(8);
    // The numbers are right-aligned at the end of each line: equal widths mean aligned columns.
    const std::size_t width = adserver::terminalColumns(lines[0]);
    for (const std::string& line : lines) EXPECT_EQ(adserver::terminalColumns(line), width) << line;
    // The name column starts at the same column on every line.
    const std::size_t nameAt = adserver::terminalColumns(lines[0].substr(0, lines[0].find("name")));
    for (const std::string& line : lines) {
        if (line.starts_with("ancho ")) {
            EXPECT_EQ(adserver::terminalColumns(line.substr(0, line.find("迷路"))), nameAt) << line;
        }
    }
}

// Neither bytes nor code points give the answer: "español" is 8 bytes in 7 columns, each of the
// two ideographs takes 2 columns, an accent that combines with its letter takes none, and neither
// does the zero-width space.
TEST(TerminalText, CountsColumnsAsATerminalShowsThem) {
    struct Case {
        const char* text;
        std::size_t columns;
    } cases[] = {
        {"abc", 3},        {"español", 7},  {"迷路", 4}, {"e\u0301", 1},
        {"\U0001F600", 2}, {"a\u200Bb", 2}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(adserver::terminalColumns(c.text), c.columns) << c.text;
}

TEST(TerminalText, ReplacesWhatATerminalWouldActOn) {
    struct Case {
        // A std::string and not a char pointer, because one case contains a zero byte; its length,
        // 7, is given by hand for the same reason.
        std::string text;
        const char* safe;
    } cases[] = {
        {"plain ñ 迷", "plain ñ 迷"},
        {"a\x1b[2Jb", "a?[2Jb"},
        {"tab\there\r\n", "tab?here??"},
        {"c1\u0085\u009B", "c1??"},
        {"rtl\u202Eevil", "rtl?evil"},
        {"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u200E\u200F\u061C", "???????????"},
        {"bad \xff \xc3 \xc0\xaf \xed\xa0\x80", "bad ? ? ?? ???"},
        {std::string("nul\0end", 7), "nul?end"},
    };
    for (const Case& c : cases) EXPECT_EQ(adserver::terminalSafe(c.text), c.safe) << c.text;
}

}  // namespace
}  // namespace adserver_test
