/*
 * Drives a temporary PostgreSQL cluster through its command-line programs, and through libpq for
 * creating databases. The constructor calls start(), which finds the programs, makes the folder,
 * runs initdb and then pg_ctl, and sets port_ only once the server is up. A positive port_ is
 * therefore the sign of a running server that the destructor, newDatabase(), freeze() and thaw()
 * go by. A step that fails leaves its reason in whyNot_, and the constructor then removes what was
 * made so far. Commands that must not run as root pass through asOwner().
 */
#include "scratch_postgres.hpp"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/command.hpp"

namespace adserver_test {
namespace {

namespace fs = std::filesystem;
using testing_support::runCommand;
using testing_support::shellQuote;

// Debian keeps each major version's programs apart; MAZE_PG_BIN may name another folder.
std::string postgresPrograms() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("MAZE_PG_BIN"); dir && *dir) return dir;
    return "/usr/lib/postgresql/15/bin";
}

// The address is bound with port 0, which makes the kernel choose a free port, and getsockname
// reads the choice back. Closing the socket frees the port for PostgreSQL. Returns 0 if any step
// fails.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Steps back one line break at a time and returns the text from the last one reached, that line
// break included: "a\nb\nc" with 2 gives "\nb\nc". A line break at the very end uses up one step.
// Text with too few line breaks comes back whole.
std::string lastLines(const std::string& text, std::size_t lines) {
    std::size_t at = text.size();
    while (lines-- > 0 && at > 0) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) return text;
    }
    return text.substr(at);
}

}  // namespace

ScratchPostgres::ScratchPostgres(Options options) {
    // Nothing is thrown when the start fails; callers ask running(). folder_ is still empty if the
    // failure came before the folder was made, and clearing it afterwards leaves the destructor
    // nothing to do.
    if (!start(options) && !folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

ScratchPostgres::~ScratchPostgres() {
    // The server must be gone before its folder is: -w waits for that. Immediate mode skips the
    // orderly shutdown, which costs nothing because the data is deleted next.
    if (port_ > 0)
        runCommand(asOwner(shellQuote(bin_ + "/pg_ctl") + " -D " + shellQuote(folder_ + "/data") +
                           " -m immediate -w stop") +
                   " >/dev/null 2>&1");
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

ScratchPostgres& ScratchPostgres::shared() {
    // Built once, even when several threads ask at the same time, and destroyed at normal process
    // exit, which stops the server.
    static ScratchPostgres instance(Options{});
    return instance;
}

// The whole command is quoted again to become the single argument of sh -c, so the quoting already
// inside it survives. Redirections that callers append after this call are carried out by the
// outer shell, not by the postgres user.
std::string ScratchPostgres::asOwner(const std::string& command) const {
    if (!runAsPostgres_) return command;
    return "runuser -u postgres -- sh -c " + shellQuote(command);
}

bool ScratchPostgres::start(const Options& options) {
    bin_ = postgresPrograms();
    if (!fs::exists(bin_ + "/initdb") || !fs::exists(bin_ + "/pg_ctl")) {
        whyNot_ = "PostgreSQL 15 is not installed (no " + bin_ +
                  "/initdb; Debian's postgresql-15, see scripts/setup.sh)";
        return false;
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/maze-postgres-XXXXXX";
    if (!::mkdtemp(pattern)) {
        whyNot_ = "cannot make a temporary folder";
        return false;
    }
    folder_ = pattern;
    if (::geteuid() == 0) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg) {
            whyNot_ = "PostgreSQL refuses to run as root and there is no postgres user";
            return false;
        }
        // mkdtemp makes a folder that only its creator can enter, here root, while initdb runs as
        // postgres and has to write in it.
        if (::chown(folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            whyNot_ = "cannot hand " + folder_ + " to the postgres user";
            return false;
        }
        runAsPostgres_ = true;
    }
    const std::string data = folder_ + "/data";
    // "trust" asks for no password, which is why address() carries none.
    auto init = runCommand(asOwner(shellQuote(bin_ + "/initdb") + " -D " + shellQuote(data) +
                                   " -A trust -U postgres -E UTF8 --no-locale --no-sync") +
                           " 2>&1");
    if (init.exitCode != 0) {
        whyNot_ = "initdb failed: " + lastLines(init.output, 5);
        return false;
    }
    // -k puts the Unix socket in our folder as well, so it is removed with the rest.
    std::string settings = "-c listen_addresses=127.0.0.1 -c max_connections=200 -k " + folder_;
    if (!options.durable)
        settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    // A port that was free a moment ago may have been taken since: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int port = freeLoopbackPort();
        // The options after -o are quoted once for pg_ctl and once more by asOwner(). With -w, an
        // exit status of 0 means that the server is ready, so port_ can be set at once.
        auto started = runCommand(
            asOwner(shellQuote(bin_ + "/pg_ctl") + " -D " + shellQuote(data) + " -l " +
                    shellQuote(folder_ + "/server.log") + " -w -t 60 -o " +
                    shellQuote("-p " + std::to_string(port) + " " + settings) + " start") +
            " 2>&1");
        if (started.exitCode == 0) {
            port_ = port;
            return true;
        }
        auto log = runCommand("tail -n 5 " + shellQuote(folder_ + "/server.log") + " 2>&1");
        // Each attempt overwrites the reason, so the last one is what a caller sees.
        whyNot_ = "pg_ctl start failed: " + lastLines(started.output, 3) + log.output;
    }
    return false;
}

std::string ScratchPostgres::address(const std::string& name) const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

// A database already under this name is dropped first, so using a name again gives an empty one.
// The connection goes to "postgres", since a database cannot be dropped from a session inside it.
std::string ScratchPostgres::newDatabase(const std::string& name) {
    if (!running()) return "";
    PGconn* conn = PQconnectdb(address("postgres").c_str());
    // Dropping a database that does not exist raises a notice, which libpq would print to standard
    // error.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    std::string why;
    if (PQstatus(conn) != CONNECTION_OK) {
        why = PQerrorMessage(conn);
    } else {
        // Names are ours (letters, digits and "_"): nothing to quote. Each statement on its own:
        // neither may run inside a transaction.
        for (const std::string sql :
             {"DROP DATABASE IF EXISTS " + name + ";", "CREATE DATABASE " + name + ";"}) {
            PGresult* r = PQexec(conn, sql.c_str());
            // Only the first error is kept. CREATE is still tried after a failed DROP, and its own
            // complaint would hide the cause.
            if (PQresultStatus(r) != PGRES_COMMAND_OK && why.empty()) why = PQresultErrorMessage(r);
            PQclear(r);
        }
    }
    // Needed after a failed connection too. The error text was copied into why beforehand, because
    // libpq's copy goes with the connection.
    PQfinish(conn);
    if (!why.empty()) {
        whyNot_ = "cannot create database " + name + ": " + why;
        return "";
    }
    return address(name);
}

namespace {

// The server's processes: the postmaster (the first line of its pid file) and its children.
std::vector<pid_t> serverProcesses(const std::string& dataFolder) {
    std::vector<pid_t> pids;
    std::ifstream pidFile(dataFolder + "/postmaster.pid");
    long postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 0) return pids;
    pids.push_back(pid_t(postmaster));
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the folders of /proc named by a number are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces, so read after its ")".
        const auto close = line.rfind(')');
        // A process may end between the listing and the read; its line is then empty and it is
        // skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        // From "812 (a b) S 800 ..." this reads state S and parent 800, so 812 is kept when the
        // postmaster is 800.
        if (rest >> state >> parent && parent == postmaster) pids.push_back(pid_t(std::stol(name)));
    }
    return pids;
}

bool signalAll(const std::vector<pid_t>& pids, int signal) {
    bool all = !pids.empty();
    // kill stands left of && so that the remaining processes are still signalled after one has
    // failed. An empty list counts as failure.
    for (pid_t pid : pids) all = ::kill(pid, signal) == 0 && all;
    return all;
}

}  // namespace

bool ScratchPostgres::freeze() {
    return running() && signalAll(serverProcesses(folder_ + "/data"), SIGSTOP);
}

// The list is built afresh, which works on a stopped server because the pid file and /proc stay
// readable. A server left frozen cannot act on the destructor's stop command until it is
// continued.
bool ScratchPostgres::thaw() {
    return running() && signalAll(serverProcesses(folder_ + "/data"), SIGCONT);
}

}  // namespace adserver_test
