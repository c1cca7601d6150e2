// Fuzz target of the frame layer: any bytes, cut into chunks of any size, go through a socket into a
// Connection, which gives up messages until it has none. The messages must be exactly the whole frames
// of a plain parse of the same bytes, and the ring must never grow.
// Input: 8 bytes of chunk sizes (each 1 to 256, used once each; the rest of the stream comes in one
// piece), then the byte stream. One socket pair serves every input, each Connection reading a
// duplicate of its end; an input whose first size byte is 0 gets a pair of its own whose
// writing end is closed after the stream, and the Connection must see the end.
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

  // A pair per input costs more than the rest of the input together.
  static int shared[2] = {-1, -1};
  if (shared[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM, 0, shared) != 0) return 0;
  const bool ends = data[0] == 0;
  int own[2] = {-1, -1};
  if (ends && socketpair(AF_UNIX, SOCK_STREAM, 0, own) != 0) return 0;
  const int reading = ends ? own[0] : dup(shared[0]);
  const int writing = ends ? own[1] : shared[1];
  std::size_t taken = 0;
  {
    Connection conn(reading);
    std::size_t at = 0;
    for (std::size_t chunk = 0; at < length; ++chunk) {
      std::size_t n = chunk < kPattern ? std::min<std::size_t>(data[chunk] + 1u, length - at) : length - at;
      Expect(write(writing, stream + at, n) == static_cast<ssize_t>(n));
      at += n;
      Drain(conn, expected, taken);
    }
    if (ends) {
      close(writing);
      Drain(conn, expected, taken);
      // The end of the stream is seen whenever the ring has room to read it.
      if (length < 65537) Expect(!conn.Ok());
    }
  }
  Expect(taken == expected.size());
  return 0;
}
