/*
 * Checks that two options for opposite directions agree: an axis written to one side puts the
 * reversed axis on the other, while a button only clears an axis there. The fixture ties two
 * options of one style store together with a pair. Each test writes through Set, a loaded text or
 * a reset, then reads the options back.
 */
#include "glhelper/config/controlpair.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/capture.h"

namespace {

using gu::CtrlBinding;

struct ControlPairTest : ::testing::Test {
  std::unique_ptr<gu::StyleManager> store;
  std::unique_ptr<Option<CtrlBinding>> left, right;
  std::unique_ptr<gu::ControlPair> pair;
  void SetUp() override {
    testsupport::CaptureStreams cap;
    store = std::make_unique<gu::StyleManager>();
    left = std::make_unique<Option<CtrlBinding>>(CtrlBinding("-Axis 1"), "c/turn_left", *store);
    right = std::make_unique<Option<CtrlBinding>>(CtrlBinding("Axis 1"), "c/turn_right", *store);
    pair = std::make_unique<gu::ControlPair>(*left, *right);
  }
  // Runs in reverse of construction: the pair was built from both options and they from the store,
  // which goes last, with the fixture.
  void TearDown() override {
    pair.reset();
    left.reset();
    right.reset();
  }
};

TEST_F(ControlPairTest, AxisOnOneSideSetsTheOpposite) {
  left->Set(CtrlBinding("-Axis 1"));
  EXPECT_EQ(right->Get().ToString(), "Axis 1");
  right->Set(CtrlBinding("Axis 3"));
  EXPECT_EQ(left->Get().ToString(), "-Axis 3");
}

TEST_F(ControlPairTest, ButtonClearsAnAxisButLeavesAButton) {
  left->Set(CtrlBinding("Button 2"));
  EXPECT_EQ(right->Get().ToString(), "");
  right->Set(CtrlBinding("Button 4"));
  left->Set(CtrlBinding("Button 2"));
  EXPECT_EQ(right->Get().ToString(), "Button 4");
}

// Axis 2 on the left first puts -Axis 2 on the right; Button 1 on the right then clears the left.
TEST_F(ControlPairTest, LoadingDisagreeingPairLaterWriteWins) {
  std::istringstream in("c{turn_left=Axis 2;turn_right=Button 1;}");
  store->Load(in);
  EXPECT_EQ(left->Get().ToString(), "");
  EXPECT_EQ(right->Get().ToString(), "Button 1");
}

TEST_F(ControlPairTest, ResettingBothLeavesOppositeAxes) {
  left->Set(CtrlBinding("Button 1"));
  left->ResetToDefault();
  right->ResetToDefault();
  EXPECT_EQ(left->Get().ToString(), "-Axis 1");
  EXPECT_EQ(right->Get().ToString(), "Axis 1");
}

}  // namespace
