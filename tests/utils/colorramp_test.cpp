/*
 * Compares the colour ramp and the blackbody colour with tabulated values, channel by channel.
 * Both tables share one row type and one relative comparison.
 */
#include "utils/colorramp.h"

#include <gtest/gtest.h>

#include <vector>

namespace colorramp_test {

struct Case {
  double in;
  float r, g, b;
};

// The tolerance scales with the expected value, since the channels run from about 1e-9 to several
// thousand. An expected zero would leave no tolerance at all.
static void ExpectNearRelative(const math3::Color<float>& c, const Case& want) {
  EXPECT_NEAR(c.r, want.r, 1e-5 * want.r) << "red at " << want.in;
  EXPECT_NEAR(c.g, want.g, 1e-5 * want.g) << "green at " << want.in;
  EXPECT_NEAR(c.b, want.b, 1e-5 * want.b) << "blue at " << want.in;
}

TEST(ColorRamp, ThreeBandsPeakAtTheirCentres) {
  const std::vector<Case> cases = {
      {0, 0.1063992f, 0.01315111f, 1.605228e-9f}, {0.25, 1.001f, 0.4548581f, 1.234098e-4f},
      {0.4, 0.4458581f, 1.01f, 0.01215518f},      {0.75, 0.001123410f, 0.02215518f, 1.f},
      {1, 0.001000002f, 0.01000235f, 0.1053992f},
  };
  for (const auto& c : cases) ExpectNearRelative(ColorRamp(c.in), c);
}

TEST(BlackbodyColor, PlanckAtThreeWavelengths) {
  const std::vector<Case> cases = {
      {1500, 1.522137e-5f, 2.060910e-6f, 1.135682e-7f},
      {6500, 1.339410f, 1.405712f, 1.510393f},
      {10000, 4.788050f, 6.092035f, 8.743755f},
      {1e6, 1743.001f, 2914.415f, 6314.921f},
  };
  for (const auto& c : cases) ExpectNearRelative(BlackbodyColor(c.in), c);

  // Cold bodies underflow to black rather than to a non-finite value.
  EXPECT_EQ(BlackbodyColor(10), math3::Color<float>(0, 0, 0));
  // At such heat the radiance grows about linearly with temperature, so ten times the heat must
  // give at least 9.9 times the blue.
  EXPECT_GT(BlackbodyColor(1e7).b, 10 * BlackbodyColor(1e6).b * 0.99f);
}

}  // namespace colorramp_test
