// Fuzz target of the frame layer: any bytes, cut into chunks of any size, go through a socket pair
// into a Connection, which gives up messages until it has none. The messages must be exactly the
// whole frames of a plain parse of the same bytes, and the ring must never grow.
// Input: 8 bytes of chunk sizes (each 1 to 256, used in turn), then the byte stream.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/connection.h"

namespace {

struct Frame {
  int id;
  std::vector<char> payload;
};

std::vector<Frame> WholeFrames(const uint8_t* data, std::size_t size) {
  std::vector<Frame> frames;
  std::size_t at = 0;
  while (size - at >= 4) {
    int id = data[at] + 256 * data[at + 1];
    std::size_t len = data[at + 2] + 256u * data[at + 3];
    if (size - at - 4 < len) break;
    frames.push_back({id, std::vector<char>(data + at + 4, data + at + 4 + len)});
    at += 4 + len;
  }
  return frames;
}

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

// Takes messages until none is left, checking each against the next expected frame.
void Drain(Connection& conn, const std::vector<Frame>& expected, std::size_t& taken) {
  while (StrongPtr<NetMessage> m = conn.ReceiveMsg()) {
    Expect(taken < expected.size());
    Expect(m->id == expected[taken].id && m->data == expected[taken].payload);
    ++taken;
    Expect(conn.Buffer().capacity() == 65537);
  }
  Expect(conn.Buffer().capacity() == 65537);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::size_t kPattern = 8;
  if (size < kPattern) return 0;
  const uint8_t* stream = data + kPattern;
  std::size_t length = size - kPattern;
  std::vector<Frame> expected = WholeFrames(stream, length);

  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  std::size_t taken = 0;
  {
    Connection conn(sv[0]);
    std::size_t at = 0;
    for (std::size_t chunk = 0; at < length; ++chunk) {
      std::size_t n = std::min<std::size_t>(data[chunk % kPattern] + 1u, length - at);
      Expect(write(sv[1], stream + at, n) == static_cast<ssize_t>(n));
      at += n;
      Drain(conn, expected, taken);
    }
    close(sv[1]);
    Drain(conn, expected, taken);
    // The end of the stream is seen whenever the ring has room to read it.
    if (length < 65537) Expect(!conn.Ok());
  }
  Expect(taken == expected.size());
  return 0;
}
