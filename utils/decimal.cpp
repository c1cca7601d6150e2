#include "utils/decimal.h"

namespace utils {

size_t WriteDecimal(int64_t value, char* out) {
  // The magnitude in unsigned arithmetic: -INT64_MIN has no int64_t.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char digits[kMaxDecimalChars];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  size_t used = 0;
  if (value < 0) out[used++] = '-';
  while (count > 0) out[used++] = digits[--count];
  return used;
}

}  // namespace utils
