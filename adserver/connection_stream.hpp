#pragma once
// One client connection of the plain http server, as httplib reads and writes it. The bytes read
// from the socket but not yet taken by a request stay with the connection, so a connection can be
// set aside between requests (idle_connections.hpp) and picked up by another thread without
// losing a request the client sent early.

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <string>

namespace adserver {

struct Connection {
    explicit Connection(int socket) : fd(socket) {}
    ~Connection();  // closes the socket
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    std::string buffered;      // read from the socket, not yet taken by httplib
    std::size_t offset = 0;    // where the untaken bytes of `buffered` begin
    std::size_t answered = 0;  // requests answered on this connection
    // While idle: when it is closed, and its place among the idle ones.
    std::chrono::steady_clock::time_point idleUntil;
    std::list<std::shared_ptr<Connection>>::iterator idlePlace;

    bool hasBuffered() const { return offset < buffered.size(); }
};

// httplib's view of a connection for one request, with the read and write time limits.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(Connection& connection, std::chrono::milliseconds readTimeout,
                     std::chrono::milliseconds writeTimeout)
        : c_(connection), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return c_.fd; }

  private:
    Connection& c_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
};

// Whether the socket has bytes to read (or was closed by the peer) within `wait`.
bool readableWithin(int fd, std::chrono::milliseconds wait);

}  // namespace adserver
