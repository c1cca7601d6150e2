/*
 * Checks the bridges that tie shared data values together: a slider position to a value in a
 * range, a target to its source, and a target to one of several choices. The tests write through
 * one DataRef and read through another, so a result appears only if the bridge reacted. For the
 * slider, the fixture puts its inputs into the style section first; the bridge built afterwards
 * puts its own slider data in place of the "value" entry.
 */
#include "glhelper/gu_controllers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "glhelper/gu_manager.h"
#include "tests/support/capture.h"

namespace {

using DataPtr = StrongPtr<gu::DataAbstract>;
using Color = math3::Color<float>;

template <class T>
DataPtr Shared(const T& v) {
  return DataPtr(new gu::DataUncached<T>(v));
}

// A manager inside the section "slider", with the given range values when they are set.
class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
    mgr->style.EnterSection("slider");
  }
  void TearDown() override {
    testsupport::CaptureStreams cap;
    // The bridge is released before the manager it was built from.
    bridge = nullptr;
    mgr.reset();
  }
  // A null pointer is not inserted, so the bridge has to do without that entry.
  void Build(const DataPtr& value) {
    if (value) mgr->style.InsertValue("value", value);
    if (low) mgr->style.InsertValue("low", low);
    if (high) mgr->style.InsertValue("high", high);
    bridge = StrongPtr<gu::SliderValueBridge>(new gu::SliderValueBridge(*mgr));
  }
  // The slider position the bridge published for the slider node.
  float Slider() { return gu::DataRef<float>(mgr->style.GetData("value")).Get(); }
  void DragTo(float pos) { bridge->slider.Set(pos); }

  std::unique_ptr<gu::UIManager> mgr;
  DataPtr low = Shared<float>(10), high = Shared<float>(20);
  StrongPtr<gu::SliderValueBridge> bridge;
};

TEST_F(Bridge, MapsRangeBothWays) {
  DataPtr value = Shared<float>(15);
  Build(value);
  gu::DataRef<float> v(value);
  EXPECT_FLOAT_EQ(Slider(), 0.5f);
  EXPECT_EQ(mgr->style.GetData("value").get(), bridge->slider.data.get());

  // 10 + 0.25 * (20 - 10) = 12.5.
  DragTo(0.25f);
  EXPECT_FLOAT_EQ(v.Get(), 12.5f);
  // Values outside the range are not clamped: (30 - 10) / (20 - 10) = 2.
  v.Set(30);
  EXPECT_FLOAT_EQ(Slider(), 2.0f);

  DragTo(0.5f);
  // A changed range keeps the position and moves the value: 10 + 0.5 * (30 - 10) = 20.
  gu::DataRef<float>(high).Set(30);
  EXPECT_FLOAT_EQ(v.Get(), 20.0f);
  EXPECT_FLOAT_EQ(Slider(), 0.5f);
}

TEST_F(Bridge, WithoutRangeValueEqualsSlider) {
  // Without limits the range acts as 0 to 1, so value and position are the same number.
  low = nullptr;
  high = nullptr;
  DataPtr value = Shared<float>(0.75f);
  Build(value);
  EXPECT_FLOAT_EQ(Slider(), 0.75f);
  DragTo(0.2f);
  EXPECT_FLOAT_EQ(gu::DataRef<float>(value).Get(), 0.2f);
}

TEST_F(Bridge, IntegerValueKeepsTruncatedResultAndSliderStays) {
  low = Shared<int>(0);
  high = Shared<int>(10);
  DataPtr value = Shared<int>(4);
  Build(value);
  EXPECT_FLOAT_EQ(Slider(), 0.4f);
  // 0.57 * 10 = 5.7 is stored as 5. Working the position out again from 5 would give 0.5 and make
  // the slider jump back.
  DragTo(0.57f);
  EXPECT_EQ(gu::DataRef<int>(value).Get(), 5);
  EXPECT_FLOAT_EQ(Slider(), 0.57f);
}

TEST_F(Bridge, EmptyRangeDoesNotDivideByZero) {
  // Both limits are 10, so the width is 0: the position reads 0 for any value, and a drag gives 10
  // + 0.5 * 0 = 10.
  high = Shared<float>(10);
  DataPtr value = Shared<float>(10);
  Build(value);
  EXPECT_EQ(Slider(), 0.0f);
  gu::DataRef<float>(value).Set(12);
  EXPECT_EQ(Slider(), 0.0f);
  DragTo(0.5f);
  EXPECT_EQ(gu::DataRef<float>(value).Get(), 10.0f);
}

TEST_F(Bridge, WithoutValueSliderStillMoves) {
  Build(nullptr);
  // The missing value counts as 0: (0 - 10) / (20 - 10) = -1.
  EXPECT_FLOAT_EQ(Slider(), -1.0f);
  DragTo(0.5f);
  EXPECT_FLOAT_EQ(bridge->value.Get(), 15.0f);
}

TEST(OneWayBridge, FollowsSourceAndUndoesForeignWrites) {
  DataPtr in = Shared<int>(0), out = Shared<int>(0);
  StrongPtr<gu::OneWayBridge<int>> bridge(new gu::OneWayBridge<int>(in, out));
  gu::DataRef<int> src(in), dst(out);
  {
    testsupport::CaptureStreams cap;
    src.Set(1);
    EXPECT_EQ(cap.Out(), "out was set to 1\n");
  }
  EXPECT_EQ(dst.Get(), 1);
  {
    testsupport::CaptureStreams cap;
    // The bridge also listens to its target: it finds 0 against the source's 1 and writes 1 back.
    // That write is reported too, and as both sides now agree the chain ends.
    dst.Set(0);
    EXPECT_EQ(cap.Out(), "out was set to 0\nout changed, setting to 1\nout was set to 1\n");
  }
  EXPECT_EQ(dst.Get(), 1);
  {
    testsupport::CaptureStreams cap;
    // The target already holds 1, so the bridge does not write it again.
    src.Set(1);
    EXPECT_EQ(cap.Out(), "");
  }
}

TEST(OneWayBridge, CopiesNothingAtConstruction) {
  DataPtr in = Shared<int>(3), out = Shared<int>(0);
  testsupport::CaptureStreams cap;
  // The target keeps 0 until the source changes for the first time.
  StrongPtr<gu::OneWayBridge<int>> bridge(new gu::OneWayBridge<int>(in, out));
  EXPECT_EQ(gu::DataRef<int>(out).Get(), 0);
  EXPECT_EQ(cap.Out(), "");
}

TEST(SelectorBridge, PicksChoiceByIndexAndLastWhenOutOfRange) {
  const Color red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  struct Case {
    int index;
    Color expected;
  };
  // Both 7 and -1 lie outside the three choices and take the last one, blue.
  const Case cases[] = {{0, red}, {1, green}, {2, blue}, {7, blue}, {-1, blue}};
  DataPtr index = Shared<int>(5), target = Shared<Color>(Color());
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  sel->choices = {Shared<Color>(red), Shared<Color>(green), Shared<Color>(blue)};
  gu::DataRef<int> i(index);
  gu::DataRef<Color> out(target);
  for (const Case& c : cases) {
    i.Set(c.index);
    EXPECT_EQ(out.Get(), c.expected) << c.index;
  }
}

TEST(SelectorBridge, ReadsChoicesOfOtherTypesThroughText) {
  DataPtr index = Shared<int>(0), target = Shared<Color>(Color());
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  sel->choices = {Shared<std::string>("0.5 0.25 1")};
  // The index is 0 already, yet setting it again makes the bridge choose; the choices were filled
  // in only after construction.
  gu::DataRef<int>(index).Set(0);
  EXPECT_EQ(gu::DataRef<Color>(target).Get(), Color(0.5f, 0.25f, 1));
}

TEST(SelectorBridge, WithoutChoicesLeavesTarget) {
  DataPtr index = Shared<int>(0), target = Shared<Color>(Color(1, 1, 1));
  StrongPtr<gu::SelectorBridge<Color>> sel(new gu::SelectorBridge<Color>(index, target));
  // With an empty list there is no last choice to fall back on, so the target stays white.
  gu::DataRef<int>(index).Set(2);
  EXPECT_EQ(gu::DataRef<Color>(target).Get(), Color(1, 1, 1));
}

}  // namespace
