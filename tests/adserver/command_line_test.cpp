// The maze-adserver command, and the server seen through independent tools (curl and jq).

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <tuple>

#include "server_fixture.hpp"
#include "server_process.hpp"

namespace adserver_test {
namespace {

// Resolved once, when the program starts, and shared by every test here. ServerProcess and execl
// take it as a plain argument, while each command built for runCommand has to pass it through
// shellQuote first.
const std::string kBinary = adserverBinary();

// The server and the report are two runs of the binary that share nothing but the database file,
// so the counts must have reached that file by the time the first run has exited.
TEST(CommandLineTest, ServesUntilSignalledAndThenReports) {
    TempFolder temp;
    const std::string db = (temp.path() / "ads.db").string();
    std::string url;
    {
        // No --static or --seed: the binary finds the committed ones itself.
        ServerProcess server({kBinary, "--port", "0", "--db", db});
        // Port 0 lets the system pick a free port, so the line the server prints is the one place
        // to learn which port it got.
        const std::string line = server.firstLine();
        const std::string prefix = "listening on http://127.0.0.1:";
        // rfind from position 0 can match at index 0 alone, which makes this a test for a prefix.
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const int port = std::stoi(line.substr(prefix.size()));
        ASSERT_GT(port, 0);

        TestClient c("127.0.0.1", port);
        auto config = c.get("/get_app_cliente?id=1&version=1&user=admin");
        ASSERT_TRUE(config);
        EXPECT_EQ(config->status, 200);
        auto policy = c.get("/crestpicks_gdpr.html");
        ASSERT_TRUE(policy);
        EXPECT_EQ(policy->status, 200);
        // These three impressions are the 3 expected at the end of the report line below; the two
        // numbers have to change together.
        for (int i = 0; i < 3; ++i) {
            auto e = c.get(
                "/publi/"
                "eventos?evento=impresion&id_campanya=crest-carreras-mini&id_recurso=cm-inter");
            ASSERT_TRUE(e);
            EXPECT_EQ(e->status, 200);
        }
        // Exit code 0 shows that the signal led to an orderly exit; a process killed by SIGTERM's
        // default action would have no exit code of its own.
        EXPECT_EQ(server.stopWith(SIGTERM), 0);
    }

    auto report = runCommand(shellQuote(kBinary) + " --db " + shellQuote(db) + " --report");
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.output.rfind("campaign ", 0), 0u) << report.output;
    // The newline ties the id to the start of a line, and the space after it keeps a longer id
    // that begins the same way from matching.
    const auto at = report.output.find("\ncrest-carreras-mini ");
    ASSERT_NE(at, std::string::npos) << report.output;
    // Cuts out the line without its newlines: with at = 40 and the next newline at 90, it takes 49
    // characters from 41. If the report ended without a newline, the length would be huge and
    // substr would stop at the end of the text.
    const std::string line =
        report.output.substr(at + 1, report.output.find('\n', at + 1) - at - 1);
    // The space before the 3 matters, as 13 would otherwise pass too. The column spacing is part
    // of what is checked.
    EXPECT_TRUE(line.ends_with(" 3       0")) << line;
}

// Exit code 2 stands for a command line that is refused as written, 1 for one that reads well but
// cannot be carried out, such as a report on a database that does not exist.
TEST(CommandLineTest, RefusesBadArgumentsAndMissingDatabases) {
    TempFolder temp;
    const std::string bin = shellQuote(kBinary);
    struct Case {
        std::string args;
        int exitCode;
    };
    for (const Case& c : std::vector<Case>{
             {"", 2},
             {"--port 0", 2},
             {"--db x.db --port 70000", 2},
             {"--db x.db --port abc", 2},
             {"--db x.db --frobnicate", 2},
             {"--db", 2},
             {"--db " + shellQuote((temp.path() / "none.db").string()) + " --report", 1},
             {"--db " + shellQuote((temp.path() / "a.db").string()) + " --port 0 --seed " +
                  shellQuote((temp.path() / "none.sql").string()),
              1},
             // Every address, and nothing to tell clients which one to fetch pages from.
             {"--db " + shellQuote((temp.path() / "b.db").string()) + " --host 0.0.0.0", 1},
             {"--db " + shellQuote((temp.path() / "c.db").string()) +
                  " --public-url 'https://ads.example.org/?x=1'",
              1},
         }) {
        // The arguments go to the shell as they stand, so a row must quote whatever the shell
        // would expand, like the question mark in the public URL.
        auto r = runCommand(bin + " " + c.args + " 2>/dev/null");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    }
    // A refused report or address creates no file.
    EXPECT_FALSE(fs::exists(temp.path() / "none.db"));
    EXPECT_FALSE(fs::exists(temp.path() / "b.db"));
    EXPECT_FALSE(fs::exists(temp.path() / "c.db"));
}

// Named users of the dashboard come from the command line, the password from standard input when
// that is not a terminal; each logs in with its own password and role, and the database keeps a
// crypt(3) hash, never the password.
TEST(CommandLineTest, AddsNamedUsersThatLogInWithTheirOwnPasswordAndRole) {
    TempFolder temp;
    const std::string db = (temp.path() / "ads.db").string();
    // The pipe makes standard input something other than a terminal. printf %s adds no newline and
    // leaves percent signs and backslashes in the input alone, so the program reads exactly these
    // bytes. The exit code is that of the last command in the pipe, the binary.
    auto addUser = [&](const std::string& input, const std::string& args) {
        return runCommand("printf %s " + shellQuote(input) + " | " + shellQuote(kBinary) +
                          " --db " + shellQuote(db) + " " + args + " 2>&1");
    };
    auto added = addUser("ana's passphrase\n", "--add-user ana --role editor");
    EXPECT_EQ(added.exitCode, 0) << added.output;
    // Standard error is merged into the output, so this equality also shows that nothing was
    // written there.
    EXPECT_EQ(added.output, "user ana added (editor)\n");
    // A line ending of carriage return and newline: the login further down succeeds only if
    // neither character became part of the password.
    added = addUser("vera's passphrase\r\n", "--add-user vera --role viewer");
    EXPECT_EQ(added.exitCode, 0) << added.output;

    struct Refused {
        const char* input;
        const char* args;
        int exitCode;
    };
    // The last two rows differ in what is read: no input at all, and a line with nothing on it.
    // Both count as an empty password, and a valid command line then fails with 1 instead of 2.
    for (const Refused& c : {
             Refused{"x\n", "--add-user ana", 2},
             Refused{"x\n", "--add-user ana --role admin", 2},
             Refused{"x\n", "--add-user '../ana' --role editor", 2},
             Refused{"x\n", "--role editor", 2},
             Refused{"", "--add-user olga --role editor", 1},
             Refused{"\n", "--add-user olga --role editor", 1},
         }) {
        auto r = addUser(c.input, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.output;
    }

    {
        auto opened = adserver::Database::open({.path = db, .create = false});
        ASSERT_TRUE(opened.ok()) << opened.error();
        // Declared before the statement and after the database, so on leaving the block the
        // statement goes first, still under the lock, and the database last.
        auto guard = opened.value()->lock();
        auto st = opened.value()->prepare(
            "SELECT name, role, password_hash FROM admin_users ORDER BY name;");
        std::vector<std::string> users;
        while (st.step()) {
            users.push_back(st.text(0) + " " + st.text(1));
            // The prefix crypt(3) gives to yescrypt hashes.
            EXPECT_TRUE(st.text(2).starts_with("$y$")) << st.text(2);
            EXPECT_EQ(st.text(2).find("passphrase"), std::string::npos);
        }
        // The loop ends on an error as well as after the last row, so a failed read would
        // otherwise look like a short list.
        EXPECT_TRUE(st.ok()) << st.error();
        // Exactly these two rows: none of the refused commands above left a user behind.
        EXPECT_EQ(users, (std::vector<std::string>{"ana editor", "vera viewer"}));
    }

    ServerProcess server({kBinary, "--port", "0", "--db", db});
    const std::string line = server.firstLine();
    // Shorter than the prefix in the first test, so that what remains is the whole base URL, which
    // also serves as the Origin header of the login.
    const std::string prefix = "listening on ";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string base = line.substr(prefix.size());
    // Gives the session token, or an empty string when there is no answer, no cookie, or a value
    // that does not start with 64 lowercase hex digits. Values go into the body unencoded, so
    // callers pass them form-encoded: "ana%27s+passphrase" stands for "ana's passphrase".
    auto login = [&](const std::string& user, const std::string& password) {
        auto r = TestClient(base).post("/admin/login", "username=" + user + "&password=" + password,
                                       "application/x-www-form-urlencoded", {{"Origin", base}});
        std::smatch m;
        // Kept in a named string because the match holds iterators into it; str() copies the token
        // out before the string is gone.
        const std::string cookie = r ? r->header("Set-Cookie") : "";
        return std::regex_search(cookie, m, std::regex("maze_admin=([0-9a-f]{64})")) ? m[1].str()
                                                                                     : "";
    };
    EXPECT_EQ(login("ana", "vera%27s+passphrase"), "");
    for (auto [user, password, shown] :
         {std::tuple{"ana", "ana%27s+passphrase", "ana (editor)"},
          std::tuple{"vera", "vera%27s+passphrase", "vera (viewer)"}}) {
        const std::string token = login(user, password);
        ASSERT_FALSE(token.empty()) << user;
        // Each request uses a new client, so the session cookie is handed over explicitly.
        auto page = TestClient(base).get("/admin/apps/1", {{"Cookie", "maze_admin=" + token}});
        ASSERT_TRUE(page);
        EXPECT_NE(page->body.find(shown), std::string::npos) << user;
    }
    EXPECT_EQ(server.stopWith(SIGTERM), 0);
}

// The password typed at a terminal: asked twice and never echoed. `answers` are typed one by one,
// each once the prompt before it has been written; what the terminal showed, and the exit code.
std::pair<std::string, int> addUserAtATerminal(const std::string& db,
                                               const std::vector<std::string>& answers) {
    int terminal = -1;
    // The child gets a new pseudo-terminal as its controlling terminal and as standard input,
    // output and error; the parent holds the other end in `terminal`.
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    // execl returns only if it failed. _exit then ends the child without running the exit handlers
    // or flushing the buffers it copied from the test program.
    if (pid == 0) {
        ::execl(kBinary.c_str(), kBinary.c_str(), "--db", db.c_str(), "--add-user", "ana", "--role",
                "editor", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return {"forkpty failed", -1};
    std::string shown;
    std::size_t typed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (char buffer[256]; std::chrono::steady_clock::now() < deadline;) {
        // Typed once the prompt is there (a colon and a space at the end of what is shown).
        if (typed < answers.size() && shown.ends_with(": ")) {
            // The newline stands for the Enter key: a terminal in line mode hands over nothing
            // before it.
            const std::string line = answers[typed++] + "\n";
            if (::write(terminal, line.data(), line.size()) < 0) break;
        }
        pollfd in{terminal, POLLIN, 0};
        // Waits at most 100 ms, so that a silent program still leaves the loop soon after the
        // deadline.
        if (::poll(&in, 1, 100) <= 0) continue;
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        // Once the program's side is closed, Linux fails this read with EIO instead of returning
        // 0, so both count as the end.
        if (n <= 0) break;  // the program ended
        shown.append(buffer, std::size_t(n));
    }
    ::close(terminal);
    // The terminal is closed before this wait: a program still at its prompt after the deadline is
    // hung up on, which by default ends it, and waitpid can return.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit status has a meaning only after a normal exit; -1 stands for an end by a signal.
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CommandLineTest, APasswordTypedAtATerminalIsAskedTwiceAndNeverShown) {
    TempFolder temp;
    const std::string db = (temp.path() / "ads.db").string();
    // Runs first on the same database: the second call can add ana only because this refused
    // attempt stored nothing.
    auto [differ, differExit] = addUserAtATerminal(db, {"first passphrase", "second passphrase"});
    EXPECT_EQ(differExit, 1) << differ;
    EXPECT_NE(differ.find("the two passwords differ"), std::string::npos) << differ;
    auto [shown, exitCode] = addUserAtATerminal(db, {"ana's passphrase", "ana's passphrase"});
    EXPECT_EQ(exitCode, 0) << shown;
    EXPECT_NE(shown.find("Password for ana: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("The same again: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("user ana added (editor)"), std::string::npos) << shown;
    // Every answer typed contains "passphrase" and neither prompt does, so an echoed password
    // would show up here. A program message using that word would fail the check too.
    EXPECT_EQ(shown.find("passphrase"), std::string::npos) << shown;
    EXPECT_EQ(differ.find("passphrase"), std::string::npos) << differ;
}

// Runs each check through curl and jq, so the answers are read by a JSON parser other than the
// tests' own. In curlJq, -e makes jq exit with an error when its last result is false or null, so
// the exit code alone tells whether a condition held.
class ToolsTest : public AdServerTest {
  protected:
    void SetUp() override {
        // A skip in SetUp returns at once and keeps the test body from running, so no server is
        // started for it.
        if (!haveTool("curl") || !haveTool("jq")) GTEST_SKIP() << "curl or jq is not installed";
        startServer();
    }

    // curl's body piped through a jq program; returns jq's output and exit code.
    CommandResult curlJq(const std::string& pathAndQuery, const std::string& jqProgram) {
        // -g: the campaign query's "categorias[]" is not a curl URL pattern.
        return runCommand("curl -sS -g --fail --max-time 5 " +
                          shellQuote(server->baseUrl() + pathAndQuery) + " | jq -e -r " +
                          shellQuote(jqProgram));
    }
};

TEST_F(ToolsTest, JqReadsTheConfigurationAsTheGameDoes) {
    // jq's unique also sorts, which is why the expected placement names are in alphabetical order.
    auto checked = curlJq("/get_app_cliente?id=1&version=1&user=admin", R"(
        length == 1 and (.[0] | (.id | type) == "number"
            and (.tiempo_entre_inter | type) == "number"
            and (.nombre | type) == "string"
            and (.tiempo_entre_inters | type) == "array" and (.tiempo_entre_inters | length) > 0
            and all(.tiempo_entre_inters[]; type == "number")
            and (.categories | type) == "array" and all(.categories[]; type == "string")
            and ([.ubicaciones[].nombre_ubicacion] | unique) == ["Banner", "Incentivado", "Interstitial", "Nativo"]
            and all(.ubicaciones[]; (.id_ubicacion | test("-[1-9][0-9]*$"))
                and (.resolucion_ubicacion | test("^[0-9]+x[0-9]+px$"))
                and (.orden_redes | length) > 0
                and all(.orden_redes[]; . == "Admob" or . == "Unity" or . == "Nuestra")
                and (.descripcion | type) == "string"
                and (.ignorarTiempos | type) == "boolean")))");
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(checked.output, "true\n");

    // The client's own unwrapping: one character off each end leaves one JSON object.
    auto raw = runCommand("curl -sS --max-time 5 " +
                          shellQuote(server->baseUrl() + "/get_app_cliente?id=1&version=1") +
                          " | jq -R -r -s '.[1:-1] | fromjson | .ubicaciones | map(.id_ubicacion) "
                          "| join(\" \")'");
    // The whole body is read as one string. With two objects in the array the cut would leave
    // "{...},{...}", which fromjson rejects, and jq would exit with an error.
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_EQ(raw.output,
              "Laberinto3D-Banner-320x50px-1 Laberinto3D-Interstitial-720x1080px-1 "
              "Laberinto3D-Interstitial-720x1080px-2 Laberinto3D-Incentivado-720x1080px-1 "
              "Laberinto3D-Nativo-720x720px-1\n");
}

TEST_F(ToolsTest, JqSeesTheCampaignsTheGameMayShow) {
    // Begins with an ampersand because each request puts its own country and language first.
    const std::string query =
        "&categorias[]=puzzle&categorias[]=arcade&plataforma=Android&user=admin&id=1&version=1";
    auto spain =
        curlJq("/get_campanas_cliente?pais=ES&idioma=es" + query, "[.[]._id] | join(\",\")");
    EXPECT_EQ(spain.exitCode, 0);
    // Joined into one string, so the order of the campaigns is checked along with their ids.
    EXPECT_EQ(spain.output, "crest-torre-bloques,crest-carreras-mini\n");
    auto elsewhere =
        curlJq("/get_campanas_cliente?pais=00&idioma=00" + query, "[.[]._id] | join(\",\")");
    // Outside Spain crest-carreras-mini drops out, while crest-torre-bloques is still offered.
    EXPECT_EQ(elsewhere.output, "crest-torre-bloques\n");
    // jq's all is true for an empty list, so this check has weight only because the same request
    // returned two campaigns above. The asking app is 1, and no campaign may advertise that app to
    // itself.
    auto shape = curlJq("/get_campanas_cliente?pais=ES&idioma=es" + query,
                        "all(.[]; (._id | type) == \"string\" and (.id_app | type) == \"number\" "
                        "and .id_app != 1 and all(.recursos[]; .plataforma == \"Android\" "
                        "and (.url | startswith(\"http\")) "
                        "and ([.tipo] | inside([\"Banner\", \"Interstitial\", \"Nativo\", "
                        "\"Incentivado\"]))))");
    EXPECT_EQ(shape.exitCode, 0) << shape.output;
}

}  // namespace
}  // namespace adserver_test
