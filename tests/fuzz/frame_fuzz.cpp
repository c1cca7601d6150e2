// Fuzz target of the frame layer: any bytes, cut into chunks of any size, go through a socket into a
// Connection. After each chunk it must give exactly the frames whose bytes have all been written, in
// order and equal to a plain parse of the same bytes, then none more; the ring must never grow.
// Input: 8 bytes of chunk sizes (each 1 to 256, used once each; the rest of the stream comes in one
// piece), then the byte stream. The socket keeps the chunks apart (one record each), so that all of
// them go out in one call and every read of the Connection takes exactly one. One socket pair serves
// every input, each Connection reading a duplicate of its end; an input whose first size byte is 0
// gets a pair of its own whose writing end is closed after the stream, and the Connection must see
// the end.
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "network/connection.h"

namespace {

constexpr std::size_t kRing = 65537;

void Expect(bool condition) {
  if (!condition) __builtin_trap();
}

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::size_t kPattern = 8;
  if (size < kPattern) return 0;
  const uint8_t* stream = data + kPattern;
  // A record longer than the ring's free run would be cut short: the stream stops at the ring's size.
  std::size_t length = std::min(size - kPattern, kRing);

  // A pair per input costs more than the rest of the input together.
  static int shared[2] = {-1, -1};
  if (shared[0] < 0 && socketpair(AF_UNIX, SOCK_SEQPACKET, 0, shared) != 0) return 0;
  const bool ends = data[0] == 0;
  int own[2] = {-1, -1};
  if (ends && socketpair(AF_UNIX, SOCK_SEQPACKET, 0, own) != 0) return 0;
  const int reading = ends ? own[0] : dup(shared[0]);
  const int writing = ends ? own[1] : shared[1];

  iovec pieces[kPattern + 1];
  mmsghdr records[kPattern + 1] = {};
  std::size_t ends_at[kPattern + 1];
  std::size_t chunks = 0;
  for (std::size_t at = 0; at < length; ++chunks) {
    std::size_t n = chunks < kPattern ? std::min<std::size_t>(data[chunks] + 1u, length - at) : length - at;
    pieces[chunks] = {const_cast<uint8_t*>(stream + at), n};
    records[chunks].msg_hdr.msg_iov = &pieces[chunks];
    records[chunks].msg_hdr.msg_iovlen = 1;
    at += n;
    ends_at[chunks] = at;
  }
  Expect(chunks == 0 || sendmmsg(writing, records, chunks, 0) == static_cast<int>(chunks));
  Connection conn(reading);
  PlainFrames plain{stream};
  bool none_more = false;
  for (std::size_t chunk = 0; chunk < chunks; ++chunk) none_more = Take(conn, plain, ends_at[chunk]);
  if (ends) close(writing);
  if (ends || !none_more) Take(conn, plain, length);
  // The end of the stream is seen whenever the ring has room to read it.
  if (ends && length < kRing) Expect(!conn.Ok());
  return 0;
}
