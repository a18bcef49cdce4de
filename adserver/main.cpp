// maze-adserver: the reference ad server on its own.
//
//   maze-adserver --db FILE|URL [--port N] [--host ADDR] [--static DIR] [--seed FILE]
//                 [--cert FILE --key FILE] [--public-url URL] [--keep-alive SECONDS]
//                 [--cache-seconds SECONDS] [--admin-hash-file FILE] [--time-zone ZONE]
//                 [--threads N] [--max-connections N] [--log-requests] [--web DIR]
//       Serves until SIGINT or SIGTERM, then stops accepting, answers the requests in flight and
//       writes their events before it exits. --db is a SQLite file or a "postgresql://" address
//       that several servers may share. Port 0 (the default) picks a free port; the first line
//       on standard output is "listening on URL" either way, for scripts that start it. Page
//       addresses in campaign documents start with --public-url (the address clients reach the
//       server at), else with the address it listens on; a --host that listens on every address
//       (0.0.0.0, ::) needs --public-url. --keep-alive: how long an idle connection is kept
//       (default 1 s); --cache-seconds: how long configurations and campaigns read from the
//       database are reused (default 2 s; 0: never); --threads: I/O threads (default: one per
//       core it may run on); --max-connections: connections open at once, past which new ones
//       are refused with 503 (default 20000, within the open-file limit); --log-requests: a
//       line on standard error for every answer (off: at full load that is megabytes a
//       second). The dashboard at /admin is on when a password hash is given: the first line
//       of --admin-hash-file (an empty file leaves it off, as a service's unset credential
//       does), else the environment's MAZE_ADMIN_PASSWORD_HASH. Its days, and the report's,
//       are those of --time-zone (a name of the time zone database, default UTC). --web serves
//       the game's web build (the web/ folder of a `cmake --preset web` build) at /play/, as
//       its ad server (web_build.hpp).
//   maze-adserver --db FILE|URL --report [--time-zone ZONE]
//       Prints impressions and clicks per campaign, per campaign, resource and placement, and
//       per day.
//   maze-adserver --hash-password
//       Reads a password from standard input and prints its hash for --admin-hash-file.
//
// --static and --seed default to the ad server's folder of the assets (see assets_folder.hpp).
// Values go as --opt value or --opt=value; --help lists the options, --version names the build.

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "adserver/assets_folder.hpp"
#include "adserver/reports/admin_access.hpp"
#include "adserver/reports/report.hpp"
#include "adserver/server.hpp"
#include "adserver/storage/database.hpp"
#include "adserver/storage/event_log.hpp"
#include "adserver/storage/time_zone.hpp"
#include "engine/core/command_line.hpp"
#include "engine/core/log.hpp"

namespace {

constexpr const char* kOtherUses =
    "Also:\n"
    "  maze-adserver --db FILE|URL --report [--time-zone ZONE]\n"
    "  maze-adserver --hash-password < password\n";

// A whole number from `least` to `most`, in at most `digits` digits.
bool parseWhole(std::string_view text, int least, int most, std::size_t digits, int& out) {
    if (text.empty() || text.size() > digits) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < least || value > most) return false;
    out = value;
    return true;
}

// What the command line asks for.
struct Command {
    adserver::Server::Options server;
    bool report = false;
    bool hashPassword = false;
    std::string adminHashFile;
    bool staticGiven = false;
    bool seedGiven = false;
};

// Every option of maze-adserver, in the order --help lists them: the one place to add one.
void declare(engine::CommandLine& line, Command& c) {
    adserver::Server::Options& o = c.server;
    auto whole = [&line](const std::string& name, const std::string& valueName,
                         const std::string& help, const std::string& error, int least, int most,
                         std::size_t digits, int& out) {
        line.option(name, valueName, help, error,
                    [error, least, most, digits, &out](const std::string& value) {
                        return parseWhole(value, least, most, digits, out) ? std::string() : error;
                    });
    };
    line.text("--db", "FILE|URL", "a SQLite file, or a postgresql:// address several servers share",
              "--db needs a file", o.dbPath);
    whole("--port", "N", "the port to listen on (default 0: any free port)",
          "--port needs a number from 0 to 65535", 0, 65535, 5, o.port);
    line.text("--host", "ADDR", "the address to listen on (default 127.0.0.1)",
              "--host needs an address", o.host);
    line.option("--static", "DIR",
                "the pages and pictures served (default: the assets' adserver folder)",
                "--static needs a folder", [&c](const std::string& value) {
                    c.server.staticDir = value;
                    c.staticGiven = true;
                    return std::string();
                });
    line.option("--seed", "FILE", "the sample data a new database starts with",
                "--seed needs a file", [&c](const std::string& value) {
                    c.server.seedPath = value;
                    c.seedGiven = true;
                    return std::string();
                });
    line.text("--cert", "FILE", "the certificate chain for https (PEM), with --key",
              "--cert needs a file", o.certFile);
    line.text("--key", "FILE", "the private key for https (PEM)", "--key needs a file", o.keyFile);
    line.text("--public-url", "URL", "the address clients reach the server at",
              "--public-url needs an address", o.publicUrl);
    whole("--keep-alive", "SECONDS", "how long an idle connection is kept (default 1)",
          "--keep-alive needs a number of seconds from 1 to 86400", 1, 86400, 5,
          o.keepAliveSeconds);
    line.option(
        "--cache-seconds", "SECONDS",
        "how long what is read from the database is reused (default 2; 0: never)",
        "--cache-seconds needs a number of seconds from 0 to 86400",
        [&o](const std::string& value) {
            int seconds = 0;
            if (!parseWhole(value, 0, 86400, 5, seconds))
                return std::string("--cache-seconds needs a number of seconds from 0 to 86400");
            o.cacheMilliseconds = seconds * 1000;
            return std::string();
        });
    line.text("--admin-hash-file", "FILE",
              "the dashboard's password hash, the file's first line (--hash-password makes one)",
              "--admin-hash-file needs a file", c.adminHashFile);
    line.text("--time-zone", "ZONE", "the days of the dashboard and the report (default UTC)",
              "--time-zone needs a zone name", o.timeZone);
    whole("--threads", "N", "I/O threads (default: one per core)",
          "--threads needs a number from 1 to 256", 1, 256, 7, o.threads);
    whole("--max-connections", "N", "connections open at once (default 20000)",
          "--max-connections needs a number from 1 to 1000000", 1, 1000000, 7, o.maxConnections);
    line.flag("--log-requests", o.logRequests, "a line on standard error for every answer");
    line.text("--web", "DIR", "serve the game's web build at /play/", "--web needs a folder",
              o.webDir);
    line.flag("--report", c.report, "print the impressions and clicks, then exit");
    line.flag("--hash-password", c.hashPassword,
              "read a password from standard input and print its hash");
    line.footer(kOtherUses);
}

// Each connection is a descriptor, and a server that keeps thousands of clients' connections
// needs more than the usual soft limit of 1024: take what the hard limit allows.
void allowManyConnections() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A failure the command ends on: one line on standard error, exit status 1.
int failed(const std::string& why) {
    std::cerr << "maze-adserver: " << why << "\n";
    return 1;
}

int printReport(const std::string& dbPath, const std::string& zoneName) {
    auto zone = adserver::TimeZone::load(zoneName);
    if (!zone.ok()) return failed(zone.error());
    adserver::Database::OpenOptions options;
    options.path = dbPath;
    options.create = false;
    auto opened = adserver::Database::open(options);
    if (!opened.ok()) return failed(opened.error());
    adserver::Database& db = *opened.value();
    auto guard = db.lock();
    auto table = adserver::report(db, zone.value());
    if (!table.ok()) return failed(table.error());
    std::cout << table.value();
    return 0;
}

// The first line of standard input (a terminal shows what is typed: pipe it in).
int printPasswordHash() {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) return failed("no password on standard input");
    const std::string hash = adserver::hashPassword(password);
    if (hash.empty()) return failed("this system cannot make a password hash");
    std::cout << hash << "\n";
    return 0;
}

// The first line of `path`, without its line end; none when the file cannot be read.
std::optional<std::string> firstLineOf(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    if (in.bad()) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::toStandardError();
    Command command;
    command.server.dbPath.clear();
    command.server.logRequests = false;
    engine::CommandLine line("maze-adserver", "maze-adserver: the reference ad server");
    declare(line, command);
    const engine::CommandLine::Parsed parsed = line.parse(argc, argv, "unknown argument");
    switch (parsed.outcome) {
        case engine::CommandLine::Outcome::Help:
            std::cout << line.help();
            return 0;
        case engine::CommandLine::Outcome::Version:
            std::cout << line.version() << "\n";
            return 0;
        case engine::CommandLine::Outcome::Refused:
            std::cerr << "maze-adserver: " << parsed.error << "\n" << line.help();
            return 2;
        case engine::CommandLine::Outcome::Run:
            break;
    }
    if (command.hashPassword) return printPasswordHash();
    adserver::Server::Options& options = command.server;
    if (!command.adminHashFile.empty()) {
        // A service's credential that was not set is an empty file: the dashboard stays off.
        const std::optional<std::string> hash = firstLineOf(command.adminHashFile);
        if (!hash) return failed("cannot read a password hash from " + command.adminHashFile);
        if (hash->empty())
            engine::Log::warning("adserver: " + command.adminHashFile +
                                 " holds no password hash: the dashboard is off");
        options.adminPasswordHash = *hash;
    }
    if (options.dbPath.empty()) {
        std::cerr << "maze-adserver: --db is required\n" << line.help();
        return 2;
    }
    if (command.report) return printReport(options.dbPath, options.timeZone);
    if (command.adminHashFile.empty()) {
        if (const char* hash = std::getenv("MAZE_ADMIN_PASSWORD_HASH"))
            options.adminPasswordHash = hash;
    }

    if (!command.staticGiven) options.staticDir = adserver::defaultStaticFolder().string();
    if (!command.seedGiven) options.seedPath = adserver::defaultSeedFile().string();

    // Block the stop signals before any thread exists, so every thread inherits the mask and
    // only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    allowManyConnections();
    adserver::Server server(options);
    const auto started = server.start();
    if (!started.ok()) return failed(started.error);
    std::cout << "listening on " << server.baseUrl() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    engine::Log::info("adserver: signal " + std::to_string(received) + ", stopping");
    server.stop();
    return 0;
}
