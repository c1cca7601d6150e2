// What differs between the standalone and the Steam build inside the network layer. Each program
// links exactly one flavour library, which defines these.
#pragma once

#include <cstddef>

// Payload length of the auth message: 16 bytes standalone (with 4 bytes of padding), 12 in the
// Steam build.
extern const std::size_t kAuthSize;
