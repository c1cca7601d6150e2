// The background effect's point queue.
#include "render/acideffect.h"

#include <gtest/gtest.h>

namespace {

TEST(AcidEffect, KeepsAddedPointsInOrder) {
  AcidEffect* effect = GetAcidEffect();
  ASSERT_EQ(effect, GetAcidEffect());
  size_t before = effect->points.size();
  effect->AddPoint({1, 2, 3});
  effect->AddPoint({-1, 0, 0.5f});
  ASSERT_EQ(effect->points.size(), before + 2);
  EXPECT_EQ(effect->points[before].z, 3.0f);
  EXPECT_EQ(effect->points[before + 1].x, -1.0f);
}

}  // namespace
