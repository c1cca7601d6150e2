/*
 * Checks SmoothStep against 3t^2 - 2t^3, also outside 0 to 1, where t = 2 gives 12 - 16 = -4.
 */
#include "utils/smoothstep.h"

#include <gtest/gtest.h>

#include <vector>

namespace smoothstep_test {

struct Case {
  float t;
  float expected;
};

TEST(SmoothStep, CurveWithoutClamping) {
  const std::vector<Case> cases = {
      {0, 0}, {1, 1}, {0.5f, 0.5f}, {0.25f, 0.15625f}, {2, -4}, {-1, 5},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(SmoothStep(c.t), c.expected) << "t = " << c.t;
}

}  // namespace smoothstep_test
