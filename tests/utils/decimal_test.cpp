#include "utils/decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Written(int64_t value) {
  char out[utils::kMaxDecimalChars + 1];
  // A byte past the room the writer may use: never touched.
  out[utils::kMaxDecimalChars] = '#';
  const size_t count = utils::WriteDecimal(value, out);
  EXPECT_LE(count, utils::kMaxDecimalChars);
  EXPECT_EQ(out[utils::kMaxDecimalChars], '#');
  return std::string(out, count);
}

TEST(WriteDecimalTest, WritesWhatTheLibraryWritesForEveryRange) {
  std::vector<int64_t> values = {0,       1,       -1,       9,         -9,        10,           -10,
                                 INT_MAX, INT_MIN, UINT_MAX, INT64_MAX, INT64_MIN, INT64_MIN + 1};
  // Each power of ten and its neighbours, both signs: where the digit count changes.
  for (int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
    for (int64_t v : {p - 1, p, p + 1, 10 * p - 1}) values.insert(values.end(), {v, -v});
  for (int64_t value : values) EXPECT_EQ(Written(value), std::to_string(value)) << value;
}

}  // namespace
