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
//   maze-adserver --db FILE|URL --add-user NAME --role editor|viewer
//       Adds a named user of the dashboard (or gives an existing one a new password and role,
//       ending their sessions). The password is read from the terminal without echo, twice, or
//       from the first line of standard input when that is not a terminal.
//
// --static and --seed default to the ad server's folder of the assets (see assets_folder.hpp).
// Values go as --opt value or --opt=value; --help lists the options, --version names the build.

#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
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
    "  maze-adserver --hash-password < password\n"
    "  maze-adserver --db FILE|URL --add-user NAME --role editor|viewer\n";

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

// A named user of the dashboard to add: --add-user NAME --role editor|viewer.
struct UserToAdd {
    bool wanted = false;
    std::string name;
    std::string role;
};

// What the command line asks for.
struct Command {
    adserver::Server::Options server;
    bool report = false;
    bool hashPassword = false;
    std::string adminHashFile;
    bool staticGiven = false;
    bool seedGiven = false;
    UserToAdd userToAdd;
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
    line.option("--add-user", "NAME",
                "add a named user of the dashboard (or renew one), with --role",
                "--add-user needs a name", [&c](const std::string& value) {
                    c.userToAdd.name = value;
                    c.userToAdd.wanted = true;
                    return std::string();
                });
    line.text("--role", "ROLE", "the added user's role: editor or viewer",
              "--role needs editor or viewer", c.userToAdd.role);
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

// One line typed at the terminal without echo, after `prompt` on standard error.
// Echo goes off before the prompt shows, so nothing typed after the prompt is ever shown.
std::optional<std::string> typedSecretly(const char* prompt) {
    termios before{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
    if (quiet) {
        termios silent = before;
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::cerr << prompt << std::flush;
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    std::cerr << "\n";
    if (!read) return std::nullopt;
    return line;
}

// The new user's password: typed twice at a terminal, else the first line of standard input.
std::optional<std::string> newPassword(const std::string& name, std::string& problem) {
    std::string password;
    if (::isatty(STDIN_FILENO)) {
        const std::string prompt = "Password for " + name + ": ";
        auto first = typedSecretly(prompt.c_str());
        auto again = first ? typedSecretly("The same again: ") : std::nullopt;
        if (!first || !again) {
            problem = "no password typed";
            return std::nullopt;
        }
        if (*first != *again) {
            problem = "the two passwords differ";
            return std::nullopt;
        }
        password = *first;
    } else if (!std::getline(std::cin, password)) {
        password.clear();
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        problem = "no password given";
        return std::nullopt;
    }
    return password;
}

// A refusal of the command line found after it was read: the line, the options, exit status 2.
int refused(const engine::CommandLine& line, const std::string& why) {
    std::cerr << "maze-adserver: " << why << "\n" << line.help();
    return 2;
}

int addUser(const engine::CommandLine& line, const adserver::Server::Options& options,
            const UserToAdd& user) {
    if (user.name == adserver::kBuiltInUser)
        return failed("\"" + user.name +
                      "\" is the built-in user (the --admin-hash-file password)");
    if (!adserver::isUserName(user.name))
        return refused(line,
                       "--add-user needs a name of 1 to 64 letters, digits, \".\", \"_\" or \"-\"");
    const std::optional<adserver::Role> role = adserver::parseRole(user.role);
    if (!role) return refused(line, "--add-user needs --role editor or --role viewer");
    std::string problem;
    const std::optional<std::string> password = newPassword(user.name, problem);
    if (!password) return failed(problem);
    const std::string hash = adserver::hashPassword(*password);
    if (hash.empty()) return failed("this system cannot make a password hash");

    adserver::Database::OpenOptions open;
    open.path = options.dbPath;
    open.seedName = options.seedPath;
    std::ifstream seed(options.seedPath, std::ios::binary);
    open.seedSql.assign(std::istreambuf_iterator<char>(seed), std::istreambuf_iterator<char>());
    auto opened = adserver::Database::open(open);
    if (!opened.ok()) return failed(opened.error());
    adserver::Database& db = *opened.value();
    auto guard = db.lock();
    bool replaced = false;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const adserver::Status stored =
        adserver::storeUser(db, user.name, *role, hash, now.count(), replaced);
    if (!stored.ok()) return failed(stored.error());
    std::cout << "user " << user.name << (replaced ? " replaced" : " added") << " ("
              << adserver::roleName(*role) << ")" << (replaced ? "; their sessions have ended" : "")
              << "\n";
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
    if (!command.seedGiven) options.seedPath = adserver::defaultSeedFile().string();
    if (command.userToAdd.wanted) return addUser(line, options, command.userToAdd);
    if (!command.userToAdd.role.empty()) return refused(line, "--role goes with --add-user");
    if (command.adminHashFile.empty()) {
        if (const char* hash = std::getenv("MAZE_ADMIN_PASSWORD_HASH"))
            options.adminPasswordHash = hash;
    }

    if (!command.staticGiven) options.staticDir = adserver::defaultStaticFolder().string();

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
    if (!started.ok()) return failed(started.error());
    std::cout << "listening on " << server.baseUrl() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    engine::Log::info("adserver: signal " + std::to_string(received) + ", stopping");
    server.stop();
    return 0;
}
