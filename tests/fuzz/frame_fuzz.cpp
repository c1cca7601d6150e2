// Fuzz target of the frame layer: any bytes, cut into chunks of any size, reach a Connection one chunk
// per receive of its socket. After each chunk it must give exactly the frames whose bytes have all
// arrived, in order and equal to a plain parse of the same bytes, then none more; the ring must never
// grow. Input: 8 bytes of chunk sizes (each 1 to 256, used once each; the rest of the stream comes in
// one piece), then the byte stream; when the first size byte is 0 the peer then closes its end, and
// the Connection must see the end.
// The socket's receives are answered here, as the system answers them on a stream whose chunks arrive
// one by one: the next chunk (as much of it as fits), else "would block", or the end of the stream once
// the peer has closed. A system call per chunk would cost more than all the rest of an input.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/connection.h"
#include "tests/fuzz/fuzz_expect.h"

namespace {

constexpr std::size_t kRing = 65537;
constexpr std::size_t kPattern = 8;

// What the peer has sent and not yet been received: chunks [next, count), the first from offset at.
struct Peer {
  const uint8_t* pieces[kPattern + 1];
  std::size_t sizes[kPattern + 1];
  std::size_t count = 0;
  std::size_t next = 0;
  std::size_t at = 0;
  bool closed = false;
};

Peer peer;
// The socket of every input's Connection.
int reading = -1;

void ExpectRingKept(const Connection& conn) {
  Expect(conn.Buffer().capacity() == kRing);
}

// The plain parse, one frame at a time: the frames before `next` have been taken.
struct PlainFrames {
  const uint8_t* stream;
  std::size_t next = 0;

  std::size_t Id() const { return stream[next] + 256u * stream[next + 1]; }
  std::size_t Size() const { return stream[next + 2] + 256u * stream[next + 3]; }
  // Whether the frame at next lies whole within the first `written` bytes.
  bool Whole(std::size_t written) const { return written - next >= 4 && written - next - 4 >= Size(); }
};

// Takes the frames that the bytes written so far complete, or checks that none is given when they
// complete none (then true). A message is asked for only when one is due: a further call would read
// the next chunk.
bool Take(Connection& conn, PlainFrames& plain, std::size_t written) {
  if (!plain.Whole(written)) {
    Expect(!conn.ReceiveMsg());
    ExpectRingKept(conn);
    return true;
  }
  do {
    StrongPtr<NetMessage> m = conn.ReceiveMsg();
    Expect(m && m->id == static_cast<int>(plain.Id()) && m->data.size() == plain.Size());
    Expect(m->data.empty() ||
           std::memcmp(m->data.data(), plain.stream + plain.next + 4, m->data.size()) == 0);
    ExpectRingKept(conn);
    plain.next += 4 + plain.Size();
  } while (plain.Whole(written));
  return false;
}

}  // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags) {
  // Receiving never blocks.
  Expect(fd == reading && (flags & MSG_DONTWAIT) != 0);
  if (peer.next == peer.count) {
    if (peer.closed) return 0;
    errno = EAGAIN;
    return -1;
  }
  std::size_t n = std::min(size, peer.sizes[peer.next] - peer.at);
  std::memcpy(buffer, peer.pieces[peer.next] + peer.at, n);
  peer.at += n;
  if (peer.at == peer.sizes[peer.next]) {
    ++peer.next;
    peer.at = 0;
  }
  return static_cast<ssize_t>(n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPattern) return 0;
  const uint8_t* stream = data + kPattern;
  // A chunk longer than the ring's free run would take two reads: the stream stops at the ring's size,
  // which only a full ring reaches.
  std::size_t length = std::min(size - kPattern, kRing);

  if (reading < 0) reading = socket(AF_UNIX, SOCK_STREAM, 0);
  Connection conn(reading);
  peer = Peer();
  for (std::size_t at = 0; at < length; ++peer.count) {
    std::size_t n =
        peer.count < kPattern ? std::min<std::size_t>(data[peer.count] + 1u, length - at) : length - at;
    peer.pieces[peer.count] = stream + at;
    peer.sizes[peer.count] = n;
    at += n;
  }
  PlainFrames plain{stream};
  bool none_more = false;
  std::size_t written = 0;
  for (std::size_t chunk = 0; chunk < peer.count; ++chunk) {
    written += peer.sizes[chunk];
    none_more = Take(conn, plain, written);
  }
  peer.closed = data[0] == 0;
  if (peer.closed || !none_more) Take(conn, plain, length);
  // The end of the stream is seen whenever the ring has room to read it.
  if (peer.closed && length < kRing) Expect(!conn.Ok());
  // The socket outlives the Connection, for the next input.
  conn.Attach(-1);
  return 0;
}
