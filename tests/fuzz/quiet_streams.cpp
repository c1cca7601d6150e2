// Linked into every fuzz target: the program's own log and parse-error lines would drown the fuzzer's
// report and cost a write each. Sanitizer reports do not go through these streams.
#include <iostream>

namespace {

struct QuietStreams {
  QuietStreams() {
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
  }
} quiet_streams;

}  // namespace
