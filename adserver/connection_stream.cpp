/*
 * Moves bytes between one client socket and httplib, with poll() enforcing the time limits. Reads
 * go through the connection's own buffer: it is refilled with one recv() when empty, and later
 * reads are served from it without a system call. Writes are not buffered. The buffer and its
 * offset live in Connection, not in the stream, so they outlast the stream of a single request.
 */
#include "adserver/connection_stream.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace adserver {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

// A hang-up or socket error also makes poll() return a positive count, so true means that the next
// call will not block, not that it will succeed. A signal restarts the wait.
bool waitFor(int fd, short what, std::chrono::milliseconds wait) {
    pollfd p{fd, what, 0};
    for (;;) {
        const int n = ::poll(&p, 1, int(wait.count()));
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

void addressOf(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {};
    char serv[NI_MAXSERV] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                      sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(serv);
    }
}

}  // namespace

Connection::~Connection() {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

bool readableWithin(int fd, std::chrono::milliseconds wait) {
    return waitFor(fd, POLLIN, wait);
}

bool ConnectionStream::is_readable() const {
    return c_.hasBuffered() || waitFor(c_.fd, POLLIN, readTimeout_);
}

bool ConnectionStream::is_writable() const {
    return waitFor(c_.fd, POLLOUT, writeTimeout_);
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (!c_.hasBuffered()) {
        // httplib reads a request line a byte at a time: read what the socket has in one go.
        if (!waitFor(c_.fd, POLLIN, readTimeout_)) return -1;
        c_.buffered.resize(kReadChunk);
        c_.offset = 0;
        ssize_t n;
        do {
            n = ::recv(c_.fd, c_.buffered.data(), kReadChunk, 0);
        } while (n < 0 && errno == EINTR);
        // After a close or an error the buffer is left empty, so hasBuffered() stays false and the
        // next read asks the socket again. The 0 or -1 goes to httplib as it is.
        c_.buffered.resize(n > 0 ? std::size_t(n) : 0);
        if (n <= 0) return n;
    }
    // May hand over less than was asked for: with 100 bytes left and a size of 4096 it returns
    // 100.
    const std::size_t n = std::min(size, c_.buffered.size() - c_.offset);
    std::memcpy(ptr, c_.buffered.data() + c_.offset, n);
    c_.offset += n;
    return ssize_t(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default. The count may be less than `size`.
        n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, len, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, len, ip, port);
}

}  // namespace adserver
