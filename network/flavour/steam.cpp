// The Steam build's flavour.
#include "network/flavour.h"

const std::size_t kAuthSize = 12;
