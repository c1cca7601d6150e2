// Real sockets for the network tests: a TCP listener on a free loopback port, raw peers, and waiting
// until bytes have arrived.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

// Owns one descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    if (fd_ != -1) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

inline sockaddr_in Loopback(int port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

inline int PortOf(int fd) {
  sockaddr_in a;
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// A socket bound to a free loopback port; listening unless told otherwise.
struct Listener {
  explicit Listener(bool listening = true) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a = Loopback(0);
    bind(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (listening) listen(fd.get(), 5);
    port = PortOf(fd.get());
  }
  int Accept() { return accept(fd.get(), nullptr, nullptr); }
  Fd fd;
  int port = 0;
};

// A raw TCP peer with Nagle's delay off, so that every write leaves at once.
inline int ConnectRaw(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = Loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

inline bool WaitReadable(int fd, int ms = 2000) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
}

inline int Pending(int fd) {
  int n = 0;
  ioctl(fd, FIONREAD, &n);
  return n;
}

inline void WriteRaw(int fd, const std::vector<unsigned char>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads exactly n bytes (fewer only when the peer closes or nothing comes for two seconds).
inline std::vector<unsigned char> ReadRaw(int fd, std::size_t n) {
  std::vector<unsigned char> out(n);
  std::size_t done = 0;
  while (done < n && WaitReadable(fd)) {
    ssize_t got = recv(fd, out.data() + done, n - done, 0);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  out.resize(done);
  return out;
}

inline void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

using Bytes = std::vector<unsigned char>;

// A frame as it goes on the wire: id and payload length, both 16-bit little-endian, then the payload.
inline Bytes Frame(int id, const Bytes& payload) {
  Bytes out{static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8),
            static_cast<unsigned char>(payload.size() & 0xFF),
            static_cast<unsigned char>(payload.size() >> 8)};
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// The same of a payload held as text or as chars.
template <class Payload, class = decltype(std::declval<const Payload&>().begin())>
Bytes Frame(int id, const Payload& payload) {
  return Frame(id, Bytes(payload.begin(), payload.end()));
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace nettest
