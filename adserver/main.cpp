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
//       second). The dashboard at /admin is on when a
//       password hash is given: the first line of --admin-hash-file, else the environment's
//       MAZE_ADMIN_PASSWORD_HASH. Its days, and the report's, are those of --time-zone (a name of
//       the time zone database, default UTC). --web serves the game's web build (the web/
//       folder of a `cmake --preset web` build) at /play/, as its ad server (web_build.hpp).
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
#include "engine/core/log.hpp"

namespace {

constexpr const char* kUsage =
    "usage: maze-adserver --db FILE|URL [--port N] [--host ADDR] [--static DIR] [--seed FILE]\n"
    "                     [--cert FILE --key FILE] [--public-url URL] [--keep-alive SECONDS]\n"
    "                     [--cache-seconds SECONDS] [--admin-hash-file FILE] [--time-zone ZONE]\n"
    "                     [--threads N] [--max-connections N] [--log-requests] [--web DIR]\n"
    "       maze-adserver --db FILE|URL --report [--time-zone ZONE]\n"
    "       maze-adserver --hash-password < password\n"
    "       maze-adserver --db FILE|URL --add-user NAME --role editor|viewer\n";

int usage(const std::string& problem) {
    std::cerr << "maze-adserver: " << problem << "\n" << kUsage;
    return 2;
}

bool parsePort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    port = value;
    return true;
}

// A whole number from 1 to `most`.
bool parseCount(std::string_view text, int most, int& count) {
    if (text.empty() || text.size() > 7) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > most) return false;
    count = value;
    return true;
}

// A whole number of seconds from 0 to a day.
bool parseSeconds(std::string_view text, int& seconds) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > 86400) return false;
    seconds = value;
    return true;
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

// ----- Named users: --add-user NAME --role editor|viewer -----

struct UserToAdd {
    bool wanted = false;
    std::string name;
    std::string role;
};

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

int addUser(const adserver::Server::Options& options, const UserToAdd& user) {
    if (user.name == adserver::kBuiltInUser)
        return failed("\"" + user.name +
                      "\" is the built-in user (the --admin-hash-file password)");
    if (!adserver::isUserName(user.name))
        return usage("--add-user needs a name of 1 to 64 letters, digits, \".\", \"_\" or \"-\"");
    const std::optional<adserver::Role> role = adserver::parseRole(user.role);
    if (!role) return usage("--add-user needs --role editor or --role viewer");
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

// The first line of `path`, without its line end; empty when the file cannot be read.
std::string firstLineOf(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::toStandardError();
    adserver::Server::Options options;
    options.dbPath.clear();
    options.logRequests = false;
    bool report = false;
    bool staticGiven = false;
    bool seedGiven = false;
    UserToAdd userToAdd;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--report") {
            report = true;
        } else if (arg == "--hash-password") {
            return printPasswordHash();
        } else if (arg == "--admin-hash-file") {
            if (!value(text)) return usage("--admin-hash-file needs a file");
            options.adminPasswordHash = firstLineOf(text);
            if (options.adminPasswordHash.empty())
                return failed("cannot read a password hash from " + text);
        } else if (arg == "--time-zone") {
            if (!value(options.timeZone)) return usage("--time-zone needs a zone name");
        } else if (arg == "--db") {
            if (!value(options.dbPath)) return usage("--db needs a file");
        } else if (arg == "--port") {
            if (!value(text) || !parsePort(text, options.port)) {
                return usage("--port needs a number from 0 to 65535");
            }
        } else if (arg == "--host") {
            if (!value(options.host)) return usage("--host needs an address");
        } else if (arg == "--web") {
            if (!value(options.webDir)) return usage("--web needs a folder");
        } else if (arg == "--static") {
            if (!value(options.staticDir)) return usage("--static needs a folder");
            staticGiven = true;
        } else if (arg == "--seed") {
            if (!value(options.seedPath)) return usage("--seed needs a file");
            seedGiven = true;
        } else if (arg == "--cert") {
            if (!value(options.certFile)) return usage("--cert needs a file");
        } else if (arg == "--key") {
            if (!value(options.keyFile)) return usage("--key needs a file");
        } else if (arg == "--public-url") {
            if (!value(options.publicUrl)) return usage("--public-url needs an address");
        } else if (arg == "--keep-alive") {
            if (!value(text) || !parseSeconds(text, options.keepAliveSeconds) ||
                options.keepAliveSeconds == 0)
                return usage("--keep-alive needs a number of seconds from 1 to 86400");
        } else if (arg == "--threads") {
            if (!value(text) || !parseCount(text, 256, options.threads))
                return usage("--threads needs a number from 1 to 256");
        } else if (arg == "--max-connections") {
            if (!value(text) || !parseCount(text, 1000000, options.maxConnections))
                return usage("--max-connections needs a number from 1 to 1000000");
        } else if (arg == "--log-requests") {
            options.logRequests = true;
        } else if (arg == "--cache-seconds") {
            int seconds = 0;
            if (!value(text) || !parseSeconds(text, seconds))
                return usage("--cache-seconds needs a number of seconds from 0 to 86400");
            options.cacheMilliseconds = seconds * 1000;
        } else if (arg == "--add-user") {
            // Named users of the dashboard, in one place: --add-user NAME --role ROLE.
            if (!value(userToAdd.name)) return usage("--add-user needs a name");
            userToAdd.wanted = true;
        } else if (arg == "--role") {
            if (!value(userToAdd.role)) return usage("--role needs editor or viewer");
        } else {
            return usage("unknown argument " + std::string(arg));
        }
    }
    if (options.dbPath.empty()) return usage("--db is required");
    if (report) return printReport(options.dbPath, options.timeZone);
    if (!seedGiven) options.seedPath = adserver::defaultSeedFile().string();
    if (userToAdd.wanted) return addUser(options, userToAdd);
    if (!userToAdd.role.empty()) return usage("--role goes with --add-user");
    if (options.adminPasswordHash.empty()) {
        if (const char* hash = std::getenv("MAZE_ADMIN_PASSWORD_HASH"))
            options.adminPasswordHash = hash;
    }

    if (!staticGiven) options.staticDir = adserver::defaultStaticFolder().string();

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
