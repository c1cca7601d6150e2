// An input stream that hands out what the test fed it, and is OK until told otherwise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "network/sockets.h"

class FedStream : public SimpleIStream {
 public:
  int Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, pending.size());
    std::copy(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    pending.erase(0, n);
    return static_cast<int>(n);
  }
  bool Ok() override { return ok; }

  std::string pending;
  bool ok = true;
};
