// A number's decimal text written into a buffer of fixed size, for code that may not allocate (a signal
// handler, a thread whose peers may hold the allocator's lock).
#pragma once

#include <cstddef>
#include <cstdint>

namespace utils {

// The most characters WriteDecimal writes: the sign and the 19 digits of INT64_MIN.
constexpr size_t kMaxDecimalChars = 20;

// Writes the value's decimal text, '-' first when it is negative (the lowest value included), into out,
// which holds at least kMaxDecimalChars; no terminating 0. Returns the count written.
size_t WriteDecimal(int64_t value, char* out);

}  // namespace utils
