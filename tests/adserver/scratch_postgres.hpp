#pragma once
// A PostgreSQL 15 server of our own for the tests and the load benchmark: a fresh cluster in a
// temporary folder, listening on a free loopback port, stopped and removed at the end. PostgreSQL
// refuses to run as root, so under root initdb and pg_ctl run as the "postgres" system user
// (Debian's package creates it). When it cannot start here, whyNot() says why, for a skip.

#include <memory>
#include <string>

namespace adserver_test {

class ScratchPostgres {
  public:
    struct Options {
        // Off for the tests (a crash of the machine loses nothing they need); the benchmark keeps
        // PostgreSQL's default, so every commit reaches the disk.
        bool durable = false;
    };

    explicit ScratchPostgres(Options options);
    ~ScratchPostgres();  // stops the server and removes its folder
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    // The one the tests of this process share, started on first use.
    static ScratchPostgres& shared();

    bool running() const { return port_ > 0; }
    const std::string& whyNot() const { return whyNot_; }
    int port() const { return port_; }

    // Creates an empty database and returns its address ("postgresql://..."); "" on failure,
    // with the reason in whyNot().
    std::string newDatabase(const std::string& name);
    // The address of database `name`.
    std::string address(const std::string& name) const;

    // Stops every process of the server with SIGSTOP (it answers nothing, closes nothing), and
    // lets them go on again with SIGCONT. True when every process was signalled.
    bool freeze();
    bool thaw();

  private:
    bool start(const Options& options);
    std::string asOwner(const std::string& command) const;

    std::string folder_;
    std::string bin_;
    bool runAsPostgres_ = false;
    int port_ = 0;
    std::string whyNot_;
};

}  // namespace adserver_test
