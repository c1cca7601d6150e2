// Reading an input stream straight into the free memory of a byte ring.
#pragma once

#include "network/circular_buffer.h"
#include "network/sockets.h"

// One read into the ring's next free run; the count read (0 when the stream ended, failed or had
// nothing, or the ring is full).
int ReadStreamIntoRing(SimpleIStream& stream, circular_buffer& ring);
// Reads until the stream has nothing more now or the ring is full; a run that ended at the end of
// the storage is followed by a read into the front. The total count read.
int DrainStreamIntoRing(SimpleIStream& stream, circular_buffer& ring);
