/*
 * Wraps one TCP descriptor in the stream interface, from connecting or adopting it to the close in
 * the destructor. Read and Write turn the system's results into counts of 0 or more and record a
 * hard failure in ok, so after a 0 a caller asks Ok whether the stream is idle or finished. Once
 * ok is false, only Connect or Attach sets it again.
 */
#include "network/sockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Keeps a count in the range of the int results.
std::size_t Clamp(std::size_t size) {
  // Without the cap, a count above INT_MAX would not fit the int that Read and Write return.
  return std::min<std::size_t>(size, INT_MAX);
}

}  // namespace

// The stream takes the descriptor over: the destructor closes it.
SimpleSocketStream::SimpleSocketStream(int descriptor) : fd(descriptor), ok(descriptor != -1) {}

SimpleSocketStream::SimpleSocketStream(const std::string& host, int port) : fd(-1), ok(false) {
  Connect(host, port);
}

SimpleSocketStream::~SimpleSocketStream() {
  if (fd != -1) close(fd);
}

void SimpleSocketStream::Connect(const std::string& host, int port) {
  Close();
  // The result lies in storage the resolver reuses, so the address is copied out below before
  // another lookup can overwrite it.
  hostent* he = gethostbyname(host.c_str());
  if (!he || !he->h_addr_list || !he->h_addr_list[0]) {
    error = "cant resolve host " + host;
    return;
  }
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = static_cast<sa_family_t>(he->h_addrtype);
  address.sin_port = htons(static_cast<uint16_t>(port));
  std::memcpy(&address.sin_addr, he->h_addr_list[0],
              std::min(sizeof address.sin_addr, static_cast<std::size_t>(he->h_length)));
  fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd == -1) {
    error = "cant create socket";
    return;
  }
  // After a failed connect the descriptor stays open with ok false; the next Connect, Close or the
  // destructor closes it.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = "cant connect socket";
    return;
  }
  ok = true;
}

void SimpleSocketStream::Attach(int descriptor) {
  fd = descriptor;
  ok = true;
}

void SimpleSocketStream::Close() {
  if (fd != -1) {
    close(fd);
    fd = -1;
  }
  ok = false;
}

int SimpleSocketStream::Read(char* buffer, std::size_t size) {
  if (fd == -1) {
    ok = false;
    return 0;
  }
  // MSG_DONTWAIT covers this one call, so even a blocking socket returns at once.
  ssize_t got = recv(fd, buffer, Clamp(size), MSG_DONTWAIT);
  if (got < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) ok = false;
    return 0;
  }
  // Nothing from a read that asked for bytes: the peer has closed its end.
  if (got == 0 && size > 0) ok = false;
  return static_cast<int>(got);
}

int SimpleSocketStream::Write(const char* data, std::size_t size) {
  if (fd == -1) return 0;
  // A peer that has gone must not end the process with SIGPIPE.
  ssize_t sent = send(fd, data, Clamp(size), MSG_NOSIGNAL);
  if (sent < 0) {
    // A full send buffer on a non-blocking socket is no failure: the count is 0 and ok stays as it
    // was.
    if (errno != EAGAIN && errno != EWOULDBLOCK) ok = false;
    return 0;
  }
  return static_cast<int>(sent);
}

bool SimpleSocketStream::WriteAll(const std::string& text) {
  int written = Write(text.data(), text.size());
  if (static_cast<std::size_t>(written) == text.size()) return true;
  // The part already written stays sent, so repeating the whole text would send its beginning
  // twice.
  error = "write failed: want to write " + std::to_string(text.size()) + " but only wrote " +
          std::to_string(written);
  return false;
}

bool SimpleSocketStream::Ok() {
  return fd != -1 && ok;
}
