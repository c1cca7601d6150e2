/*
 * Moves bytes from a stream into a ring without a buffer in between. Each read covers one
 * contiguous free run and is then committed with after_write.
 */
#include "network/ringfill.h"

#include <cstddef>

#include "utils/check.h"

int ReadStreamIntoRing(SimpleIStream& stream, circular_buffer& ring) {
  if (!stream.Ok()) return 0;
  std::size_t n = ring.write_size();
  if (n == 0) {
    VCHECK(ring.size() == ring.capacity(), "m_buffer.size()==m_buffer.capacity()");
    return 0;
  }
  int got = stream.Read(ring.write_begin(), n);
  if (got <= 0) return 0;
  ring.after_write(static_cast<std::size_t>(got));
  return got;
}

int DrainStreamIntoRing(SimpleIStream& stream, circular_buffer& ring) {
  int total = 0;
  for (;;) {
    std::size_t run = ring.write_size();
    if (run == 0) break;
    VCHECK(ring.is_consistent(), "m_buffer.is_consistent()");
    int got = ReadStreamIntoRing(stream, ring);
    VCHECK(ring.is_consistent(), "m_buffer.is_consistent()");
    if (got <= 0) break;
    total += got;
    // A short read means the stream has no more for now. With free runs of 10 and 6 bytes and 12
    // waiting, it reads 10, then 2, and stops.
    if (static_cast<std::size_t>(got) != run) break;
  }
  return total;
}
