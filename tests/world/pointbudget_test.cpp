// The point budget of point-drawn objects: density over the seen size, within its limits.
#include "world/pointbudget.h"

#include <gtest/gtest.h>

namespace pointbudget_test {

TEST(PointBudgetTest, FollowsDensityAndDistanceWithinItsLimits) {
  // A view 100 pixels wide with a field of view of 1 sees an object of size 1 as 100 pixels across.
  struct Case {
    const char* what;
    double density;
    int width;
    double fov;
    float size;
    double distance2;
    int points;
  } cases[] = {
      {"near", 5, 100, 1, 1, 99, 500},
      {"the flower's density", 0.2, 100, 1, 1, 99, 20},
      {"a fraction is cut off", 5, 100, 1, 1, 299, 166},
      {"at the most", 60, 100, 1, 1, 99, 6000},
      {"above the most", 100, 100, 1, 1, 99, 6000},
      {"far", 5, 100, 1, 1, 1e9, 10},
      {"no viewport", 5, 0, 1, 1, 99, 10},
      {"undefined: no size at the eye", 5, 0, 1, 0, 0, 10},
      {"no field of view", 5, 100, 0, 1, 99, 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PointBudget(c.density, c.width, c.fov, c.size, c.distance2), c.points);
  }
}

}  // namespace pointbudget_test
